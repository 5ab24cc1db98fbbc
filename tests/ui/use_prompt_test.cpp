// The use prompt in the game scene: shown exactly where F would act, naming
// what F then does, gone just out of reach and while the key would do
// something else; the mark on the thing and the trace of each prompt.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue/DialogueTrigger.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/physics/collider.h"
#include "engine/ui/controls.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "tests/support/game_scene.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/UIControllStript.h"
#include "ui/UsePrompt.h"
#include "world/RoomController.h"

using nlohmann::json;
using Act = ActionTarget::Act;

namespace {

class Talker final : public TriggerOf<Talker> {
public:
    void BuildStages() override { dialogues.push_back(Stage(false, 1, {""}, {"Evening.*Evening, detective."})); }
};

// The detective's office of map seed 5, with the open floor south of the desk
// for the test's own characters and items.
class UsePromptScene : public testing_support::GameScene {
protected:
    void SetUp() override {
        loadGameScene();
        pc = w().findObjectOfType<PlayerController>();
        rc = w().findObjectOfType<RoomController>();
        prompt = w().findObjectOfType<UsePrompt>();
        ASSERT_TRUE(pc && rc && prompt && prompt->panel && prompt->text);
        ASSERT_TRUE(driver.runUntil([&] { return rc->MapBuilt() && rc->activeRoom; }, 600));
        ASSERT_TRUE(trace->open((dir.path() / "trace.jsonl").string()));
        standAt({0.f, 0.f, -1.5f}, {1.f, 0.f, 0.f});
    }

    void standAt(eng::Vec3 at, eng::Vec3 facing) {
        pc->object().setPosition(at);
        pc->object().setRotation(eng::lookRotation(facing));
        driver.step(2);
    }
    Talker& talker(const char* name, eng::Vec3 at) {
        eng::Object& o = w().createObject(name, rc->activeRoom.get());
        o.setTag("NPC");
        o.setPosition(at);
        o.addComponent<eng::MeshRenderer>().shape = eng::Shape::Capsule;
        return o.addComponent<Talker>();
    }
    // A pick-up whose box faces the detective `face` units in front of his centre.
    eng::Object& item(const char* name, float face, float side = 0.f) {
        const eng::Vec3 ahead = pc->object().forward(), across{ahead.z, 0.f, -ahead.x};
        eng::Object& o = w().createObject(name, rc->activeRoom.get());
        o.setTag("Collectable");
        o.setPosition(pc->object().position() + ahead * (face + 0.2f) + across * side);
        auto& box = o.addComponent<eng::BoxCollider>();
        box.size = {0.4f, 1.4f, 0.4f};
        box.center = {0.f, 0.7f, 0.f};
        o.addComponent<collectable>().Name = "Money";
        o.addComponent<eng::MeshRenderer>();
        return o;
    }
    void press(const char* key = "F") {
        driver.input().keyDown(key);
        driver.step();
        driver.input().keyUp(key);
        driver.step();
    }
    std::vector<json> prompts() const { return testing_support::traceEvents(dir.path() / "trace.jsonl", "prompt"); }
    const DialogueUI& panel() const { return *pc->dialogueUI; }

    testing_support::TempDir dir;
    PlayerController* pc = nullptr;
    RoomController* rc = nullptr;
    UsePrompt* prompt = nullptr;
};

// --- reach ----------------------------------------------------------------------------------

struct ReachCase {
    const char* name;
    float talkerAt;  // along the detective's facing; 0 for no talker
    float itemFace;  // the item's face ahead of him; 0 for no item
    float itemSide;  // the item moved this far to his side
    Act act;         // what the prompt names and F does
    const char* on;  // the object's name, or "" for none
};

class Reach : public UsePromptScene, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(Reach, ThePromptNamesWhatFThenDoesAndNothingOutOfReach) {
    const ReachCase& c = GetParam();
    const eng::Vec3 me = pc->object().position();
    // The talker stands to his side, so that the pick-up ray never meets him.
    if (c.talkerAt > 0.f) talker("Talker", me + eng::Vec3(0.f, 0.f, -c.talkerAt));
    if (c.itemFace > 0.f) item("Bill", c.itemFace, c.itemSide);
    driver.step(2);

    const ActionTarget shown = prompt->Prompted();
    EXPECT_EQ(shown.act, c.act);
    EXPECT_EQ(shown.object ? shown.object->name() : "", c.on);
    EXPECT_EQ(prompt->panel->activeInHierarchy(), c.act != Act::None);
    if (c.act != Act::None) {
        EXPECT_EQ(prompt->text->text, c.act == Act::Take ? "F  TAKE" : "F  TALK");
    }

    press();
    driver.run(1.0);
    const auto picks = testing_support::traceEvents(dir.path() / "trace.jsonl", "pickup");
    EXPECT_EQ(picks.size(), c.act == Act::Take ? 1u : 0u);
    const auto lines = testing_support::traceEvents(dir.path() / "trace.jsonl", "dialogue");
    EXPECT_EQ(!lines.empty(), c.act == Act::Talk);
    if (c.act == Act::Talk) {
        ASSERT_TRUE(panel().activeTrigger);
        EXPECT_EQ(panel().activeTrigger->object().name(), "Talker");
    }
}

// The talk reaches 2.0 from the detective's centre, the pick-up ray 1.0
// ahead of him at the height of 1.0.
INSTANTIATE_TEST_SUITE_P(
    UsePrompt, Reach,
    ::testing::Values(ReachCase{"TalkerJustInReach", 1.95f, 0.f, 0.f, Act::Talk, "Talker"},
                      ReachCase{"TalkerJustOutOfReach", 2.05f, 0.f, 0.f, Act::None, ""},
                      ReachCase{"ItemJustInReach", 0.f, 0.95f, 0.f, Act::Take, "Bill"},
                      ReachCase{"ItemJustBeyondTheRay", 0.f, 1.05f, 0.f, Act::None, ""},
                      ReachCase{"ItemBesideTheRay", 0.f, 0.5f, 0.35f, Act::None, ""},
                      ReachCase{"ItemAheadBeforeATalkerInReach", 1.f, 0.6f, 0.f, Act::Take, "Bill"},
                      ReachCase{"TalkerInReachPastAnItemBeyondTheRay", 1.f, 1.05f, 0.f, Act::Talk, "Talker"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsePromptScene, TheFirstTalkerInEngineOrderIsNamedNotTheNearest) {
    const eng::Vec3 me = pc->object().position();
    talker("Far", me + eng::Vec3(0.f, 0.f, -1.9f));
    talker("Near", me + eng::Vec3(0.f, 0.f, 0.8f));
    driver.step(2);
    EXPECT_EQ(prompt->Prompted().object->name(), "Far");
    press();
    ASSERT_TRUE(panel().activeTrigger);
    EXPECT_EQ(panel().activeTrigger->object().name(), "Far");
}

// The characters are looked up again only when something comes or goes; a
// change between two frames is in the next frame's prompt and in F's talk.
struct ChangeCase {
    const char* name;
    std::function<void(eng::World&, eng::Object& early, Talker& first)> change;
    const char* named;  // the prompt's object after the change, "" for none
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangeBetweenFrames : public UsePromptScene, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeBetweenFrames, IsSeenInTheNextChoice) {
    const eng::Vec3 me = pc->object().position();
    // Made before the talkers, so first in the engine order once it can talk.
    eng::Object& early = w().createObject("Early", rc->activeRoom.get());
    early.setPosition(me + eng::Vec3(0.f, 0.f, 1.2f));
    early.addComponent<eng::MeshRenderer>().shape = eng::Shape::Capsule;
    eng::Object& group = w().createObject("Group", rc->activeRoom.get());
    Talker& first = talker("First", me + eng::Vec3(0.f, 0.f, -1.9f));
    first.object().setParent(&group);
    talker("Second", me + eng::Vec3(0.f, 0.f, 0.8f));
    driver.step(2);
    ASSERT_EQ(prompt->Prompted().object->name(), "First");

    GetParam().change(w(), early, first);
    // A destroyed one goes at the end of the frame: the one after chooses.
    driver.step(2);
    const std::string named = GetParam().named;
    EXPECT_EQ(prompt->Prompted().object ? prompt->Prompted().object->name() : "", named);
    press();
    EXPECT_EQ(panel().activeTrigger ? panel().activeTrigger->object().name() : "", named);
}

INSTANTIATE_TEST_SUITE_P(
    UsePrompt, ChangeBetweenFrames,
    ::testing::Values(
        ChangeCase{"TalkerAddedToAnEarlierObject",
                   [](eng::World&, eng::Object& early, Talker&) { early.addComponent<Talker>(); }, "Early"},
        ChangeCase{"TalkerAddedToAHiddenObject",
                   [](eng::World&, eng::Object& early, Talker&) {
                       early.setActive(false);
                       early.addComponent<Talker>();
                   },
                   "First"},
        ChangeCase{"ObjectDestroyed", [](eng::World& w, eng::Object&, Talker& t) { w.destroy(t.object()); }, "Second"},
        ChangeCase{"TriggerDestroyed", [](eng::World& w, eng::Object&, Talker& t) { w.destroy(t); }, "Second"},
        ChangeCase{"TriggerDisabled", [](eng::World&, eng::Object&, Talker& t) { t.setEnabled(false); }, "Second"},
        ChangeCase{"ObjectDeactivated",
                   [](eng::World&, eng::Object&, Talker& t) { t.object().setActive(false); }, "Second"},
        ChangeCase{"ParentDeactivated",
                   [](eng::World&, eng::Object&, Talker& t) { t.object().parent()->setActive(false); }, "Second"},
        ChangeCase{"EveryTalkerDisabled",
                   [](eng::World& w, eng::Object&, Talker&) {
                       for (auto* t : w.findObjectsOfType<DialogueTrigger>()) t->setEnabled(false);
                   },
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- when the key would do something else --------------------------------------------------

TEST_F(UsePromptScene, ThePromptGoesWhileTheInventoryIsOpenTheGameIsPausedAndDuringATalk) {
    talker("Talker", pc->object().position() + eng::Vec3(0.f, 0.f, -1.f));
    driver.step(2);
    ASSERT_EQ(prompt->Prompted().act, Act::Talk);

    // F would close the inventory, not talk.
    press("I");
    ASSERT_TRUE(pc->Inventory->InvActive);
    EXPECT_EQ(prompt->Prompted().act, Act::None);
    EXPECT_FALSE(prompt->panel->activeInHierarchy());
    press("I");
    EXPECT_EQ(prompt->Prompted().act, Act::Talk);

    // The pause panel stands over the game: no key reaches the detective.
    press("P");
    ASSERT_TRUE(w().paused());
    EXPECT_EQ(prompt->Prompted().act, Act::None);
    EXPECT_FALSE(prompt->panel->activeInHierarchy());
    press("P");
    EXPECT_EQ(prompt->Prompted().act, Act::Talk);

    press();
    ASSERT_TRUE(panel().DialogueActive);
    for (int k = 0; k < 200 && panel().DialogueActive; ++k) {
        EXPECT_EQ(prompt->Prompted().act, Act::None);
        EXPECT_FALSE(prompt->panel->activeInHierarchy());
        press("Space");
    }
    EXPECT_FALSE(panel().DialogueActive);
    // Back in reach after the talk: the prompt is there again.
    EXPECT_EQ(prompt->Prompted().act, Act::Talk);

    const std::vector<json> expected{{{"name", "Talker"}, {"act", "talk"}}, {{"name", "Talker"}, {"act", ""}},
                                     {{"name", "Talker"}, {"act", "talk"}}, {{"name", "Talker"}, {"act", ""}},
                                     {{"name", "Talker"}, {"act", "talk"}}, {{"name", "Talker"}, {"act", ""}},
                                     {{"name", "Talker"}, {"act", "talk"}}};
    std::vector<json> seen;
    for (const json& e : prompts()) seen.push_back({{"name", e["name"]}, {"act", e["act"]}});
    EXPECT_EQ(seen, expected);
}

TEST_F(UsePromptScene, WithBothFindsTheGramophonePromptsToCloseTheCaseAndFDoesIt) {
    eng::Object* gramophone = nullptr;
    for (eng::Object* o : rc->activeRoom->children())
        if (o->name() == "Gramophone") gramophone = o;
    ASSERT_TRUE(gramophone);
    standAt(gramophone->position() + eng::Vec3(-1.2f, 0.f, 0.f), {0.f, 0.f, -1.f});
    EXPECT_EQ(prompt->Prompted().act, Act::Talk);
    EXPECT_EQ(prompt->text->text, "F  TALK");

    pc->riddleC->SaveOpened = true;
    pc->riddleC->PlatteFound = true;
    driver.step();
    EXPECT_EQ(prompt->Prompted().act, Act::CloseCase);
    EXPECT_EQ(prompt->text->text, "F  CLOSE THE CASE");
    const json last = prompts().back();
    EXPECT_EQ(last["name"], "Gramophone");
    EXPECT_EQ(last["act"], "close case");

    press();
    EXPECT_TRUE(pc->GameOver);
    const auto* hud = w().findObjectOfType<UIControllStript>();
    ASSERT_TRUE(hud && hud->EndScreen);
    EXPECT_TRUE(hud->EndScreen->activeInHierarchy());
    EXPECT_EQ(prompt->Prompted().act, Act::None);
}

// --- the mark -------------------------------------------------------------------------------

TEST_F(UsePromptScene, OnlyThePromptedThingIsMarkedAndTheMarkGoesWithThePrompt) {
    Talker& near = talker("Talker", pc->object().position() + eng::Vec3(0.f, 0.f, -1.f));
    eng::Object& hat = w().createObject("Hat", &near.object());
    hat.addComponent<eng::MeshRenderer>();
    Talker& far = talker("Other", pc->object().position() + eng::Vec3(0.f, 0.f, -3.f));
    driver.step(2);
    auto rim = [](const eng::Object& o) { return o.getComponent<eng::MeshRenderer>()->rim; };
    EXPECT_GT(rim(near.object()), 0.f);
    EXPECT_GT(rim(hat), 0.f);
    EXPECT_EQ(rim(far.object()), 0.f);

    standAt(pc->object().position() + eng::Vec3(0.f, 0.f, 3.f), {1.f, 0.f, 0.f});
    EXPECT_EQ(prompt->Prompted().act, Act::None);
    EXPECT_EQ(rim(near.object()), 0.f);
    EXPECT_EQ(rim(hat), 0.f);
}

// Beside the thing as the camera shows it, and inside the screen even when
// the thing stands at its edge.
TEST_F(UsePromptScene, ThePromptStandsOverTheThingInsideTheScreen) {
    Talker& t = talker("Talker", pc->object().position() + eng::Vec3(0.f, 0.f, -1.f));
    driver.step(2);
    const auto shown = placed(*prompt->panel);
    ASSERT_TRUE(shown);
    const eng::Camera* camera = eng::mainCamera(w());
    ASSERT_TRUE(camera);
    const eng::Vec3 feet = eng::worldToScreenPoint(camera->object(), *camera, t.object().position(), 1280, 720);
    EXPECT_LT(shown->y + shown->h, feet.y);               // above his feet
    EXPECT_LT(std::abs(shown->center().x - feet.x), 40.f);  // and over him

    // Far off to the side the prompt keeps to the screen.
    t.object().setPosition({40.f, 0.f, -1.5f});
    pc->riddleC->DialogueDistance = 100.f;
    driver.step(2);
    ASSERT_EQ(prompt->Prompted().act, Act::Talk);
    const auto kept = placed(*prompt->panel);
    ASSERT_TRUE(kept);
    EXPECT_GE(kept->x, 0.f);
    EXPECT_LE(kept->x + kept->w, 1280.f);
    EXPECT_GE(kept->y, 0.f);
    EXPECT_LE(kept->y + kept->h, 720.f);
}

}  // namespace
