// The detective's items: picking up, the item keys, the health pack, the box,
// the inventory panel and the riddle finds.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/folders.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "player/Inventory.h"
#include "player/MovableBox.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "tests/support/detective_scene.h"
#include "tests/support/env_guard.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "world/RoomController.h"

using eng::log::Capture;
using testing_support::SceneDriver;
using Cell = std::vector<int32_t>;

namespace {

// A player in a room at cell (3, 4), facing +z, with the HUD's panel, health
// icons, gun button and the not-possible notice.
class PlayerItems : public ::testing::Test {
protected:
    // Builds the scene by hand in dependency order: the world's systems, the room, the HUD, then
    // the player, whose fields point back at the HUD objects made before. A new field of the
    // controller that a test relies on has to be wired here as well.
    void SetUp() override {
        auto& w = driver.world();
        w.addSystem<eng::PhysicsWorld>();
        w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        testing_support::addFloor(w);

        // The game and its room start at cell (3, 4), which is why the tests read that entry of
        // the rooms table to see whether a pick-up was recorded.
        const auto mapless = testing_support::addMaplessGame(w, dir, assets, {3, 4});
        rc = &mapless.rc;
        game = &mapless.game;
        room = &mapless.room;

        eng::Object& hud = w.createObject("HUD");
        eng::Object& notice = w.createObject("NotUsable", &hud);
        // Hidden from the start, so that noticeShown() turns true only after something has shown
        // the notice.
        notice.setActive(false);
        ui = &hud.addComponent<DialogueUI>();
        ui->NotUsableDisplay = &notice;
        inv = &w.createObject("Inventory", &hud).addComponent<Inventory>();
        // Each slot gets a world position and a rect offset that follow from its index, 100 apart
        // in x. An icon's place therefore tells which slot it was given: slot 1 has x = 100 in
        // both.
        for (int i = 0; i < Inventory::kSlots; ++i) {
            eng::Object& slot = w.createObject("Slot" + std::to_string(i), &hud);
            slot.setPosition({100.f * float(i), 0.f, 0.f});
            slot.addComponent<eng::UiImage>().rect.offset = {100.f * float(i), 600.f};
            slot.setActive(false);
            inv->slots.push_back(&slot);
        }
        // One icon for each kind of item, in the order of the Items enum, since icon() uses the
        // enum value as an index. There are fewer icons than slots because two health packs share
        // one icon.
        for (int i = 0; i < 6; ++i) {
            eng::Object& icon = w.createObject("Icon" + std::to_string(i), &hud);
            icon.addComponent<eng::UiImage>();
            // The text has to be the icon's first child, because label() reads the front of the
            // list of children.
            w.createObject("Label", &icon).addComponent<eng::UiText>();
            icon.setActive(false);
            inv->Items.push_back(&icon);
        }
        inv->InvPanel = &w.createObject("InvPanel", &hud);
        inv->ActiveInv = &w.createObject("ActiveInv", &hud);
        inv->DeactiveInv = &w.createObject("DeactiveInv", &hud);

        eng::Object& p = testing_support::addDetective(w).object;
        anim = &p.addComponent<eng::Animator>();
        p.addComponent<eng::AudioSource>();
        riddle = &p.addComponent<riddleController>();
        pc = &p.addComponent<PlayerController>();
        pc->Inventory = inv;
        inv->Player = &p;
        pc->bulletAnchor = &testing_support::addBulletAnchor(w, p);
        // Loops over the addresses of the three fields, so the assignment through the pointer
        // fills the controller's own references. Which of them is active tells the health shown.
        for (auto* icon : {&pc->HPFull, &pc->HPHalf, &pc->HPempty}) *icon = &w.createObject("HP", &hud);
        pc->GunButtom = &w.createObject("GunButton", &hud);
        // Again the first child of its parent, so that label() can read the bullet count from the
        // button as it does from an icon.
        w.createObject("Count", pc->GunButtom.get()).addComponent<eng::UiText>();
        pc->GunButtom->setActive(false);

        // The template a dropped box is made from. Its body begins kinematic, which gives the
        // tests of dropping and pushing a known state to compare with.
        boxPrefab = std::make_shared<eng::Template>("Box");
        boxPrefab->root().setTag("Collectable");
        boxPrefab->root().addComponent<collectable>().Name = "Box";
        boxPrefab->root().addComponent<MovableBox>();
        boxPrefab->root().addComponent<eng::BoxCollider>().size = {0.6f, 1.1f, 0.6f};
        boxPrefab->root().addComponent<eng::Rigidbody>().isKinematic = true;
        pc->boxPrefab = boxPrefab;
        player = &p;
        // One frame passes on the finished scene before the body of a test begins.
        driver.step();
    }
    // The override is set through a free function and is not a member of the fixture, so it would
    // outlive this test if it were not emptied here.
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // A pick-up of this name in the room, right in front of the player.
    eng::Object& place(const std::string& name) {
        // A child of the room. With the collider set below, the object fills z from 0.5 to 0.9 and
        // y from 0 to 1.4, straight ahead of a player who stands at the origin and faces +z.
        eng::Object& o = driver.world().createObject(name, room);
        o.setTag("Collectable");
        o.setPosition({0.f, 0.f, 0.7f});
        auto& box = o.addComponent<eng::BoxCollider>();
        box.size = {0.4f, 1.4f, 0.4f};
        box.center = {0.f, 0.7f, 0.f};
        // The component's name decides which item this is; the object gets the same name just to
        // match.
        o.addComponent<collectable>().Name = name;
        driver.step();  // the collider is in the physics world from the next step
        return o;
    }
    // Acting on what lies in front, and the pick-up's wait. (The key would
    // only close the panel that the previous pick-up opened.)
    void pickUp() {
        // Calls the action directly and then runs 0.9 seconds, 45 frames of 0.02. That outlasts
        // the wait, which ends somewhere between 0.5 and 0.9 seconds after the action.
        pc->Action();
        driver.run(0.9);
    }
    // For tests that don't need the object afterwards. Those that do call place() themselves, keep
    // what it returns, and then use the overload without a name.
    void pickUp(const std::string& name) {
        place(name);
        pickUp();
    }
    // Returns a copy, so a list fetched before a change does not follow it; call it again after
    // each step that may alter the items.
    std::vector<Items> items() const { return *pc->ActiveItems; }
    bool noticeShown() const { return ui->NotUsableDisplay->activeSelf(); }
    eng::Object& icon(Items item) const { return *inv->Items[static_cast<size_t>(item)]; }
    std::string label(eng::Object& o) const { return o.children().front()->getComponent<eng::UiText>()->text; }
    int32_t roomValue(int c, int r) const { return game->rooms[c][r]; }

    // Members are destroyed in reverse order, so the driver and its world go before the temporary
    // folder and the environment guard. Keep the driver declared after both. The raw pointers
    // below point into that world and own nothing.
    testing_support::TempDir dir;
    testing_support::EnvGuard assets;
    SceneDriver driver{1.f / 50.f};
    RoomController* rc = nullptr;
    Game* game = nullptr;
    eng::Object* room = nullptr;
    DialogueUI* ui = nullptr;
    Inventory* inv = nullptr;
    eng::Animator* anim = nullptr;
    riddleController* riddle = nullptr;
    PlayerController* pc = nullptr;
    eng::Object* player = nullptr;
    // Shared with the controller, and kept here too so that a test can instantiate a box without
    // going through a drop.
    eng::TemplatePtr boxPrefab;
};

}  // namespace

// --- picking up ----------------------------------------------------------------------------

namespace {

// One row per pick-up name, holding what is expected after a single pick-up from an empty list
// with the panel closed.
struct PickUpCase {
    std::string name;
    // The whole list afterwards. It is empty for the gun, which shows on its own button and takes
    // no entry.
    std::vector<Items> added;
    bool toggles;        // the panel opens
    const char* object;  // "destroyed", "hidden" or "kept"
    bool roomState;      // the cell records the item as taken
};

// Joins the scene of PlayerItems with a row of the table, so each test below runs once per name on
// a scene of its own.
class EachPickUp : public PlayerItems, public ::testing::WithParamInterface<PickUpCase> {};

}  // namespace

TEST_P(EachPickUp, AddsItsItemTogglesThePanelOnceAndLeavesTheObjectAsItsNameSays) {
    const PickUpCase& c = GetParam();
    eng::Object& o = place(c.name);
    // A reference that turns false when the object is destroyed. The plain reference above must
    // not be touched after the pick-up, as some rows destroy the object.
    eng::Ref<eng::Object> ref = &o;
    driver.tap("F");
    // Looks in on the wait halfway: at 0.5 seconds the trigger is set and the list is still empty,
    // and 0.4 seconds later both have changed. A change to the length of the wait has to stay
    // between these two moments or this test must move with it.
    driver.run(0.5);
    EXPECT_TRUE(items().empty()) << "nothing before the animation is over";
    EXPECT_TRUE(anim->getTrigger("PickUp"));
    driver.run(0.4);
    EXPECT_FALSE(anim->getTrigger("PickUp"));
    EXPECT_EQ(items(), c.added);
    EXPECT_EQ(inv->InvActive, c.toggles);
    // The reference is tested first, because asking a destroyed object whether it is active would
    // not be valid.
    const std::string state = !ref ? "destroyed" : (ref->activeSelf() ? "kept" : "hidden");
    EXPECT_EQ(state, c.object);
    EXPECT_EQ(roomValue(3, 4), c.roomState ? 1 : 0);
}

// A second press on the object while its pick-up waits out the animation
// adds nothing: one bill is counted once, one notebook reports its password
// once, and nothing is left to find the object gone.
TEST_P(EachPickUp, ASecondPressDuringTheWaitIsIgnored) {
    // The second press comes 0.4 seconds into the first wait. The 1.2 seconds after it are long
    // enough for a second pick-up to finish as well, so one started by mistake would show in the
    // list, the trace or the log.
    const PickUpCase& c = GetParam();
    const auto file = dir.path() / "trace.jsonl";
    // The trace is opened before the object is placed, so that its file holds all the pick-ups and
    // milestones of this test.
    ASSERT_TRUE(driver.world().addSystem<eng::Trace>(driver.world()).open(file.string()));
    driver.world().createObject("Events").addComponent<ExternalServiceManager>();
    place(c.name);
    Capture log;
    driver.tap("F");
    driver.run(0.4);
    driver.tap("F");
    driver.run(1.2);
    EXPECT_EQ(items(), c.added);
    EXPECT_EQ(inv->InvActive, c.toggles) << "toggled once";
    EXPECT_EQ(testing_support::traceEvents(file, "pickup").size(), 1u);
    // This message is what a wait logs when its object is gone at the end, so a second wait on a
    // destroyed object would give itself away here.
    EXPECT_EQ(log.count("Collectable already collected"), 0);
    std::vector<std::string> milestones;
    for (const auto& m : testing_support::traceEvents(file, "milestone")) milestones.push_back(m["kind"]);
    // The names that report a milestone. Gun, Money and Box are missing from the map, and for them
    // the comparison below expects an empty list.
    const std::map<std::string, std::vector<std::string>> once = {
        {"Healthpack", {"CollectHealthPack"}}, {"Notizbuch1", {"GetPassword1"}},
        {"Notizbuch2", {"GetPassword2"}},      {"Platte", {"FindRecord"}}};
    EXPECT_EQ(milestones, once.contains(c.name) ? once.at(c.name) : std::vector<std::string>{});
    EXPECT_EQ(riddle->MoneyFound, c.name == "Money" ? 1 : 0);
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores. Two rows stand out: the box leaves the cell's value alone, as it can be
// put down again, and the second notebook stays visible although it counts as taken.
INSTANTIATE_TEST_SUITE_P(
    Names, EachPickUp,
    ::testing::Values(PickUpCase{"Gun", {}, false, "destroyed", true},
                      PickUpCase{"Money", {Items::Money}, true, "hidden", true},
                      PickUpCase{"Platte", {Items::Vinyl}, true, "destroyed", true},
                      PickUpCase{"Box", {Items::Box}, true, "destroyed", false},
                      PickUpCase{"Healthpack", {Items::Healthpack}, true, "destroyed", true},
                      PickUpCase{"Notizbuch1", {Items::Notepad}, true, "hidden", true},
                      PickUpCase{"Notizbuch2", {Items::Notepad}, true, "kept", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlayerItems, TheRiddleFindsSetTheirFlags) {
    pickUp("Notizbuch1");
    EXPECT_TRUE(riddle->BouncePasswordfound);
    // Placed apart from the pick-up because the object is needed again: it is kept in the scene
    // and has to be destroyed by hand before the record can be reached.
    eng::Object& second = place("Notizbuch2");
    pickUp();
    EXPECT_TRUE(riddle->SavePasswordfound);
    driver.world().destroy(second);  // it stays where it lay, in the way of the next
    EXPECT_EQ(items(), std::vector<Items>{Items::Notepad}) << "one notepad for both passwords";
    eng::Object& record = place("Platte");
    auto* c = record.getComponent<collectable>();
    EXPECT_FALSE(c->taken);
    pickUp();
    EXPECT_TRUE(riddle->PlatteFound);
}

TEST_F(PlayerItems, TwoMoneyPickUpsCountTwoInOneItem) {
    pickUp("Money");
    pickUp("Money");
    EXPECT_EQ(riddle->MoneyFound, 2);
    EXPECT_EQ(items(), std::vector<Items>{Items::Money});
    // Each of the two pick-ups may have toggled the panel, so it is opened only if it is closed
    // now. The count is then read from an icon that has been drawn.
    if (!inv->InvActive) inv->ToggleInv();
    EXPECT_EQ(label(icon(Items::Money)), "2");
}

// Only the same object waits its turn: another one in front gets its own pick-up.
TEST_F(PlayerItems, TwoBillsPressedWithinOneWaitBothCount) {
    // The first bill is moved behind the player while its wait is running, so the second press
    // meets the new bill. The last second of the run covers what is left of the first wait and the
    // whole of the second, which gives a count of 2.
    eng::Object& first = place("Money");
    driver.tap("F");
    driver.run(0.2);
    first.setPosition({0.f, 0.f, -3.f});
    place("Money");
    driver.tap("F");
    driver.run(1.0);
    EXPECT_EQ(riddle->MoneyFound, 2);
}

TEST_F(PlayerItems, APickUpThatOutlastsItsRoomWritesTheCellItBeganIn) {
    place("Money");
    driver.tap("F");
    driver.run(0.3);
    // The pointer is replaced and the old cell is not written to, so whoever kept the old pointer
    // still reads (3, 4). The pick-up, then 0.3 seconds old, must use the cell from its beginning
    // and not look up the current one at its end.
    rc->currRoom = std::make_shared<Cell>(Cell{4, 4});  // as a room change replaces it
    driver.run(0.6);
    EXPECT_EQ(riddle->MoneyFound, 1) << "the pick-up still takes effect";
    EXPECT_EQ(roomValue(3, 4), 1);
    EXPECT_EQ(roomValue(4, 4), 0);
}

TEST_F(PlayerItems, APickUpWhoseObjectWentAwayOnlyLogs) {
    // The object disappears during the wait. The pick-up must still clear the animation trigger
    // when it ends, or the trigger would stay set, but it may neither add an item nor mark the
    // cell.
    eng::Object& o = place("Healthpack");
    driver.tap("F");
    driver.run(0.3);
    driver.world().destroy(o);
    Capture cap;
    driver.run(0.6);
    EXPECT_EQ(cap.count("Collectable already collected"), 1);
    EXPECT_TRUE(items().empty());
    EXPECT_FALSE(anim->getTrigger("PickUp"));
    EXPECT_EQ(roomValue(3, 4), 0);
}

TEST_F(PlayerItems, NothingCollectableInFrontPicksNothingUp) {
    eng::Object& o = place("Money");
    // The collider and the collectable component stay in place; the tag alone makes the
    // difference.
    o.setTag("Untagged");
    pickUp();
    EXPECT_EQ(riddle->MoneyFound, 0);
    EXPECT_FALSE(anim->getTrigger("PickUp"));
}

// --- the gun -------------------------------------------------------------------------------

TEST_F(PlayerItems, PickingUpTheGunFillsItOnlyWhenItIsNewOrHasBulletsLeft) {
    // Calls PickUpGun() directly, with no object and no wait. A gun not owned yet is filled to 6,
    // one with 2 bullets left is filled to 6 too, and one that is owned and empty stays at 0.
    struct Case {
        bool collected;
        int bullets;
        int after;
    };
    for (const Case c : {Case{false, 0, 6}, Case{true, 2, 6}, Case{true, 0, 0}}) {
        pc->GunCollected = c.collected;
        pc->GunCurrBullets = c.bullets;
        pc->PickUpGun();
        EXPECT_EQ(pc->GunCurrBullets, c.after) << c.collected << " " << c.bullets;
        EXPECT_TRUE(pc->GunCollected);
    }
}

TEST_F(PlayerItems, TheGunButtonShowsTheBulletsAfterThePickUp) {
    pickUp("Gun");
    EXPECT_TRUE(pc->GunButtom->activeSelf());
    EXPECT_EQ(label(*pc->GunButtom), "6");
    EXPECT_FALSE(inv->InvActive) << "the gun leaves the panel alone";
}

// --- the health pack -----------------------------------------------------------------------

TEST_F(PlayerItems, AHealthPackAtFullHealthIsKeptAndAtHalfHealthHeals) {
    // Health counts in halves: 2 is full and 1 is half. The first press at 2 is refused with the
    // notice and the pack stays in the list; after the health is set to 1 the same key heals back
    // to 2 and uses the pack up.
    pickUp("Healthpack");
    ASSERT_EQ(items(), std::vector<Items>{Items::Healthpack});
    driver.tap("1");
    driver.step();
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(items(), std::vector<Items>{Items::Healthpack});
    EXPECT_EQ(pc->PlayerCurrHP, 2);

    pc->PlayerCurrHP = 1;
    driver.tap("1");
    driver.step();
    EXPECT_EQ(pc->PlayerCurrHP, 2);
    EXPECT_TRUE(items().empty());
    EXPECT_FALSE(pc->Healthpack);
    EXPECT_TRUE(pc->HPFull->activeSelf());
    EXPECT_FALSE(pc->HPHalf->activeSelf());
    EXPECT_FALSE(pc->HPempty->activeSelf());
}

TEST_F(PlayerItems, ASecondHealthPackWhileOneIsCarriedVanishesWithoutEffect) {
    pickUp("Healthpack");
    // Remembered after the first pick-up, which toggled the panel, so the comparison below sees
    // just what the second one does.
    const bool open = inv->InvActive;
    eng::Ref<eng::Object> second = &place("Healthpack");
    pickUp();
    EXPECT_FALSE(second);
    EXPECT_EQ(items(), std::vector<Items>{Items::Healthpack});
    EXPECT_EQ(inv->InvActive, open) << "no toggle";
}

// Continued again with the two, the flag is clear once more: a third pack
// is used up without effect, so the list keeps within the panel's slots.
TEST_F(PlayerItems, AThirdHealthPackBesideTwoVanishesWithoutEffect) {
    GameData d;
    d.HP = 1;
    // Two packs in the list with the flag clear, so the flag alone would let a third one in. The
    // length of the list must stay at two all the same.
    d.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Healthpack, Items::Healthpack});
    pc->LoadState(d);
    eng::Ref<eng::Object> third = &place("Healthpack");
    pickUp();
    EXPECT_FALSE(third);
    EXPECT_EQ(items(), (std::vector<Items>{Items::Healthpack, Items::Healthpack}));
    EXPECT_FALSE(inv->InvActive) << "no toggle";
}

TEST_F(PlayerItems, AfterContinuingWithAPackASecondCanBeTakenAndOneUseRemovesBoth) {
    GameData d;
    d.HP = 1;
    d.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Healthpack});
    pc->LoadState(d);
    // The flag is not restored from the list. That is why the next pack is accepted here, while
    // one found in the same run of play as the first is not.
    EXPECT_FALSE(pc->Healthpack);
    pickUp("Healthpack");
    EXPECT_EQ(items(), (std::vector<Items>{Items::Healthpack, Items::Healthpack}));
    pc->UseHealthPack();
    EXPECT_EQ(pc->PlayerCurrHP, 2);
    EXPECT_TRUE(items().empty());
}

// --- the box -------------------------------------------------------------------------------

TEST_F(PlayerItems, PickingUpTheBoxRecordsItCarriedAndLeavesTheRoomStateAlone) {
    game->rooms[3][4] = 8;  // a beaten bouncer stays beaten
    pickUp("Box");
    EXPECT_EQ(roomValue(3, 4), 8);
    EXPECT_TRUE(pc->CarryingBox);
    // Cell (0, 0) stands for a box that lies in no room because it is being carried.
    EXPECT_EQ(*game->boxRoom, (Cell{0, 0}));

    const bool open = inv->InvActive;
    pc->PickUpBox();  // a second box
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(items(), std::vector<Items>{Items::Box});
    EXPECT_EQ(inv->InvActive, open);
}

TEST_F(PlayerItems, ADroppedBoxStaysInsideTheWallsJustAboveTheFloor) {
    struct Case {
        eng::Vec3 at;
        eng::Vec3 facing;
        eng::Vec3 expected;
    };
    // The box lands 0.55 ahead of the player at a fixed height of 0.25, with x and z each held
    // within 3.65 of the middle. In the second case z is 3.5 + 0.55 = 4.05 and is cut to 3.65; in
    // the last, x = 3.9 becomes 3.65 and z = -4.45 becomes -3.65.
    const Case cases[] = {
        {{0.f, 0.022f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.25f, 0.55f}},
        {{0.f, 0.022f, 3.5f}, {0.f, 0.f, 1.f}, {0.f, 0.25f, 3.65f}},
        {{-3.5f, 0.022f, -3.6f}, {-1.f, 0.f, 0.f}, {-3.65f, 0.25f, -3.6f}},
        {{3.9f, 0.022f, -3.9f}, {0.f, 0.f, -1.f}, {3.65f, 0.25f, -3.65f}},
    };
    for (const Case& c : cases) {
        player->setPosition(c.at);
        player->setRotation(eng::lookRotation(c.facing));
        // The drop clears the flag and takes the box off the list, so both are set anew for each
        // case. The money ahead of it shows that no other entry goes.
        pc->CarryingBox = true;
        pc->ActiveItems->assign({Items::Money, Items::Box});
        pc->DropBox();
        ASSERT_TRUE(rc->boxtmp);
        eng::Object& box = *rc->boxtmp;
        EXPECT_NEAR(box.position().x, c.expected.x, 1e-4) << c.at.x << " " << c.at.z;
        EXPECT_NEAR(box.position().y, c.expected.y, 1e-4) << c.at.x << " " << c.at.z;
        EXPECT_NEAR(box.position().z, c.expected.z, 1e-4) << c.at.x << " " << c.at.z;
        EXPECT_EQ(box.parent(), room) << "the box belongs to the room";
        // The template's body is kinematic, so the drop itself must have switched this off; the
        // box starts just above the floor and has to fall the rest.
        EXPECT_FALSE(box.getComponent<eng::Rigidbody>()->isKinematic);
        EXPECT_EQ(game->boxPosition, box.position());
        EXPECT_EQ(*game->boxRoom, (Cell{3, 4}));
        EXPECT_FALSE(pc->CarryingBox);
        EXPECT_EQ(items(), std::vector<Items>{Items::Money});
        // Removed before the next case, so that no earlier box is left in the room when the next
        // one is dropped.
        driver.world().destroy(box);
        driver.step();
    }
}

TEST_F(PlayerItems, TheBoxIsPushedOnlyWhileThePlayerTouchesIt) {
    // Made straight from the template, so the body starts kinematic. The contact callbacks are
    // called by hand, which tests who may release the box without depending on a real collision.
    eng::Object& box = driver.world().instantiate(*boxPrefab, {0.f, 0.25f, 0.7f}, eng::identityRotation(), room);
    auto* body = box.getComponent<eng::Rigidbody>();
    auto* movable = box.getComponent<MovableBox>();
    eng::Object& other = driver.world().createObject("Crate");
    movable->onCollisionEnter(other);
    EXPECT_TRUE(body->isKinematic) << "only the player pushes it";
    movable->onCollisionEnter(*player);
    EXPECT_FALSE(body->isKinematic);
    movable->onCollisionExit(other);
    EXPECT_FALSE(body->isKinematic);
    movable->onCollisionExit(*player);
    EXPECT_TRUE(body->isKinematic);
}

// The item list decides whether the box is carried, whatever the record's flag says.
TEST_F(PlayerItems, ContinuingTakesTheCarriedBoxFromTheItemList) {
    struct Case {
        bool flag;
        bool inList;
    };
    // All four combinations of flag and list. With the flag set but no box in the list, the box
    // lies in (5, 6) as recorded; with the flag clear but the box in the list, it is carried and
    // its room becomes (0, 0).
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        GameData d;
        d.box = c.flag;
        d.inventory = std::make_shared<std::vector<Items>>();
        if (c.inList) d.inventory->push_back(Items::Box);
        d.boxRoom = std::make_shared<Cell>(Cell{5, 6});
        d.boxPostion = {1.f, 0.25f, 2.f};
        pc->LoadState(d);
        game->LoadState(d);
        EXPECT_EQ(pc->CarryingBox, c.inList) << c.flag << c.inList;
        EXPECT_EQ(*game->boxRoom, (c.inList ? Cell{0, 0} : Cell{5, 6})) << c.flag << c.inList;
    }
}

TEST_F(PlayerItems, AContinuedGameOpensThePanelOnTheRestoredItemsHalfASecondLater) {
    GameData d;
    d.HP = 1;
    d.currBullets = 3;
    d.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Money, Items::Vinyl});
    // Loads through the game, which passes the record on to the player. The panel is still closed
    // after 0.4 seconds and open after 0.6, so the delay must end between the two checks.
    game->LoadData(d);
    driver.run(0.4);
    EXPECT_FALSE(inv->InvActive);
    driver.run(0.2);
    EXPECT_TRUE(inv->InvActive);
    EXPECT_TRUE(icon(Items::Money).activeSelf());
    // The vinyl is the second entry, so its icon takes the place of slot 1.
    EXPECT_EQ(icon(Items::Vinyl).position(), inv->slots[1]->position());
    EXPECT_TRUE(pc->HPHalf->activeSelf());
    EXPECT_EQ(label(*pc->GunButtom), "3");
}

TEST_F(PlayerItems, TheDeathSaveWritesTheBoxFlagOfTheLiveItemList) {
    // These saves happen while the list is still empty. A death save that reused their items would
    // have no box, so finding one in the file shows that the list was read at the moment of death.
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    pickUp("Box");
    game->SaveOnDeath();
    const auto saved = GameData::LoadXml(game->path);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->box);
    ASSERT_TRUE(saved->inventory);
    EXPECT_EQ(*saved->inventory, std::vector<Items>{Items::Box});
}

// --- the item keys and the panel -----------------------------------------------------------

TEST_F(PlayerItems, ANumberKeyBeyondTheListDoesNothing) {
    // Two entries, so keys 1 and 2 would act and 3 to 7 point past the end. Such a key must return
    // before it indexes the list, and it neither shows the notice nor opens the panel.
    pc->ActiveItems->assign({Items::Healthpack, Items::Money});
    for (const char* key : {"3", "4", "5", "6", "7"}) {
        driver.tap(key);
        driver.step();
        EXPECT_FALSE(noticeShown()) << key;
        EXPECT_FALSE(inv->InvActive) << key;
    }
}

// The fullest list play can make: six kinds and a second health pack after
// a continue. The sixth and the seventh entry have their slots and keys.
TEST_F(PlayerItems, EveryEntryOfAFullListHasASlotAndANumberKey) {
    pc->ActiveItems->assign({Items::Healthpack, Items::Healthpack, Items::Box, Items::Notepad, Items::Money,
                             Items::Vinyl, Items::Evidence});
    // The box and notepad icons are drawn only when the state behind them agrees, so being in the
    // list is not enough to make them visible.
    pc->CarryingBox = true;
    riddle->BouncePasswordfound = true;
    riddle->MoneyFound = 1;
    inv->ToggleInv();
    ASSERT_EQ(inv->slots.size(), 7u);
    // Entry 1 is skipped: it is the second health pack, and the one icon for packs sits at the
    // slot of the first.
    for (size_t j : {0u, 2u, 3u, 4u, 5u, 6u}) {
        EXPECT_TRUE(icon(items()[j]).activeSelf()) << j;
        EXPECT_EQ(icon(items()[j]).position(), inv->slots[j]->position()) << "entry " << j + 1;
    }
    inv->ToggleInv();
    // The record and the evidence play at the gramophone; there is none here.
    for (const char* key : {"6", "7"}) {
        // Hidden before each key, so that a notice left over from the key before cannot pass for a
        // new one.
        ui->NotPossibleHide();
        driver.tap(key);
        driver.step();
        EXPECT_TRUE(noticeShown()) << key;
    }
    // Keys 1 to 5 keep their entries: the second pack heals at half health.
    ui->NotPossibleHide();
    pc->PlayerCurrHP = 1;
    driver.tap("2");
    driver.step();
    EXPECT_EQ(pc->PlayerCurrHP, 2);
    EXPECT_EQ(items().size(), 5u) << "both packs go with one use";
}

TEST_F(PlayerItems, RemovingAnEntryMovesTheLaterOnesOneSlotAndOneKeyDown) {
    pc->ActiveItems->assign({Items::Healthpack, Items::Money, Items::Vinyl});
    riddle->MoneyFound = 1;
    pc->Healthpack = true;
    pc->PlayerCurrHP = 1;
    driver.tap("1");  // heals and opens the panel
    driver.step();
    EXPECT_EQ(items(), (std::vector<Items>{Items::Money, Items::Vinyl}));
    ASSERT_TRUE(inv->InvActive);
    // With the pack gone, the money moves from slot 1 to slot 0 and the vinyl from slot 2 to slot
    // 1. The world position and the rect offset must both follow, so both are checked.
    EXPECT_EQ(icon(Items::Money).position(), inv->slots[0]->position());
    EXPECT_EQ(icon(Items::Vinyl).position(), inv->slots[1]->position());
    EXPECT_EQ(icon(Items::Vinyl).getComponent<eng::UiImage>()->rect.offset, (eng::Vec2{100.f, 600.f}));

    driver.tap("1");  // now the money: no informant here
    driver.step();
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(riddle->MoneyFound, 1);
}

TEST_F(PlayerItems, TheNotepadIconShowsThePasswordsInHandAndHidesWithNone) {
    pc->ActiveItems->assign({Items::Notepad});
    // Counts the passwords held from 0 to 2: the first flag is set from 1 on and the second at 2.
    // The list holds the notepad all the time, so hiding it at 0 comes from the flags.
    for (int held = 0; held <= 2; ++held) {
        riddle->BouncePasswordfound = held >= 1;
        riddle->SavePasswordfound = held >= 2;
        pc->UpdateUI();
        EXPECT_EQ(icon(Items::Notepad).activeSelf(), held > 0) << held;
        if (held > 0) {
            EXPECT_EQ(label(icon(Items::Notepad)), std::to_string(held));
        }
    }
}

TEST_F(PlayerItems, TheBoxIconShowsOnlyWhileTheBoxIsCarried) {
    // The list names the box in both halves of the test; CarryingBox is what changes the icon.
    pc->ActiveItems->assign({Items::Box});
    pc->UpdateUI();
    EXPECT_FALSE(icon(Items::Box).activeSelf());
    pc->CarryingBox = true;
    pc->UpdateUI();
    EXPECT_TRUE(icon(Items::Box).activeSelf());
}

TEST_F(PlayerItems, ThePanelOpensWithItsSlotsAndClosesWithItsIcons) {
    pc->ActiveItems->assign({Items::Vinyl});
    driver.tap("I");
    driver.step();
    EXPECT_TRUE(inv->InvActive);
    // All the slots show, including those past the single entry, while icons show just for items
    // in the list.
    for (const auto& slot : inv->slots) EXPECT_TRUE(slot->activeSelf());
    EXPECT_TRUE(icon(Items::Vinyl).activeSelf());
    EXPECT_TRUE(inv->InvPanel->activeSelf());
    EXPECT_TRUE(inv->ActiveInv->activeSelf());
    EXPECT_FALSE(inv->DeactiveInv->activeSelf());

    inv->ToggleInv();
    inv->ToggleInv();  // two calls redraw and leave it open
    EXPECT_TRUE(inv->InvActive);

    driver.tap("I");
    driver.step();
    EXPECT_FALSE(inv->InvActive);
    for (const auto& slot : inv->slots) EXPECT_FALSE(slot->activeSelf());
    for (const auto& i : inv->Items) EXPECT_FALSE(i->activeSelf());
    EXPECT_FALSE(inv->InvPanel->activeSelf());
    EXPECT_FALSE(inv->ActiveInv->activeSelf());
    EXPECT_TRUE(inv->DeactiveInv->activeSelf());
}

TEST_F(PlayerItems, TheActionKeyWithThePanelOpenOnlyClosesIt) {
    // The bill lies within reach and the run after the key lasts as long as a full pick-up, so a
    // count of 0 means that none was started.
    place("Money");
    inv->ToggleInv();
    driver.tap("Return");
    driver.run(0.9);
    EXPECT_FALSE(inv->InvActive);
    EXPECT_EQ(riddle->MoneyFound, 0);
}

TEST_F(PlayerItems, TheActionKeyDoesNothingWhileADialogueChoiceIsOpen) {
    place("Money");
    // Stands in for an open choice in a dialogue, during which the action key belongs to the
    // dialogue.
    ui->decisionActive = true;
    driver.tap("F");
    driver.run(0.9);
    EXPECT_EQ(riddle->MoneyFound, 0);
}

TEST_F(PlayerItems, ADirectionKeyClosesThePanelAndOtherwiseHidesTheNotice) {
    // Both the panel and the notice are open, and each press deals with one of them: D closes the
    // panel and leaves the notice, then A, with the panel closed, hides the notice.
    inv->ToggleInv();
    ui->NotPossibleDisplay();
    driver.tap("D");
    driver.step();
    EXPECT_FALSE(inv->InvActive);
    EXPECT_TRUE(noticeShown()) << "the panel is closed first";
    driver.tap("A");
    driver.step();
    EXPECT_FALSE(noticeShown());
}

// --- the riddle items ----------------------------------------------------------------------

TEST_F(PlayerItems, RiddleItemsWithNoOneInReachShowTheNoticeAndChangeNothing) {
    // The player holds all that the items need, so the refusal can only come from nobody being in
    // reach. A refused use must not spend money or clear a password.
    riddle->BouncePasswordfound = riddle->SavePasswordfound = true;
    riddle->MoneyFound = 2;
    pc->ActiveItems->assign({Items::Notepad, Items::Money, Items::Vinyl, Items::Evidence});
    for (const char* key : {"1", "2", "3", "4"}) {
        ui->NotPossibleHide();
        driver.tap(key);
        driver.step();
        EXPECT_TRUE(noticeShown()) << key;
    }
    EXPECT_TRUE(riddle->BouncePasswordfound && riddle->SavePasswordfound);
    EXPECT_EQ(riddle->MoneyFound, 2);
    EXPECT_EQ(items().size(), 4u);
}

// --- the trace -----------------------------------------------------------------------------

TEST_F(PlayerItems, TheTraceShowsEachPickUpWithItsCellAndEachChangeOfTheList) {
    const std::string file = (dir.path() / "trace.jsonl").string();
    ASSERT_TRUE(driver.world().addSystem<eng::Trace>(driver.world()).open(file));
    pickUp("Money");
    // Written straight to the field, which leaves no line in the trace; the single health event
    // expected below is the one from the heal.
    pc->PlayerCurrHP = 1;
    pickUp("Healthpack");
    pc->UseHealthPack();
    std::vector<nlohmann::json> events, health;
    // Read while the trace is still open, so the test needs the events to have reached the file by
    // now and not wait in a buffer until it closes.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "pickup" || j["event"] == "inventory") events.push_back(j);
        if (j["event"] == "hp") health.push_back(j);
    }
    // The heal is traced as a hit is: the health after it.
    ASSERT_EQ(health.size(), 1u);
    EXPECT_EQ(health[0]["hp"], 2);
    // In order: the money's pick-up and the list after it, the pack's pick-up and the list after
    // it, then the list once more when the pack is used. A pick-up is written before the change of
    // the list it causes.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0]["event"], "pickup");
    EXPECT_EQ(events[0]["item"], "Money");
    EXPECT_EQ(events[0]["cell"], nlohmann::json::array({3, 4}));
    EXPECT_EQ(events[1]["items"], nlohmann::json::array({"Money"}));
    EXPECT_EQ(events[2]["item"], "Healthpack");
    EXPECT_EQ(events[3]["items"], nlohmann::json::array({"Money", "Healthpack"}));
    EXPECT_EQ(events[4]["items"], nlohmann::json::array({"Money"}));
}
