// The HUD of the game scene: its wiring to the player and the panels, the
// buttons that stand for keys, the not-possible notice and the end screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "content/hud.h"
#include "content/scene_tolvane.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/trace.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "tests/support/game_scene.h"
#include "tests/support/read_lines.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "ui/EndId.h"
#include "ui/GameSettings.h"
#include "ui/GameOverScript.h"
#include "ui/UIControllStript.h"

using testing_support::SceneDriver;

namespace {

// Loads the game scene afresh for each test and finds the three components the tests talk to: the
// player, the HUD controller and the end screen's script. A fatal ASSERT in SetUp makes gtest skip
// the test body, so the tests use pc, hud and end without null checks of their own.
class Hud : public testing_support::GameScene {
protected:
    void SetUp() override {
        loadGameScene();
        pc = w().findObjectOfType<PlayerController>();
        ASSERT_NE(pc, nullptr);
        hud = w().findObjectOfType<UIControllStript>();
        ASSERT_NE(hud, nullptr);
        // EndScreen is a reference held by the HUD, so it has to be set before the next line
        // reaches through it for the component.
        ASSERT_TRUE(hud->EndScreen);
        end = hud->EndScreen->getComponent<GameOverScript>();
        ASSERT_NE(end, nullptr);
    }

    // Borrowed pointers: the objects belong to the world. The tests that leave for the menu ask
    // just the world afterwards and no longer touch these.
    PlayerController* pc = nullptr;
    UIControllStript* hud = nullptr;
    GameOverScript* end = nullptr;
};

// An unset reference counts as not shown, so a false result does not tell a hidden object from a
// missing one. Tests that go on to use the object assert the reference separately.
bool shown(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }

// Looks at direct children alone, in their order, and takes the first that carries a UiText. The
// "(none)" marker keeps a missing label apart from a label whose text is empty, which the test of
// the item counts relies on.
std::string firstLabel(const eng::Object& o) {
    for (const eng::Object* child : o.children())
        if (const auto* t = child->getComponent<eng::UiText>()) return t->text;
    return "(none)";
}

TEST_F(Hud, StartsWithFullHealthNoGunAClosedPanelAndNoNoticeOrEndScreen) {
    EXPECT_TRUE(shown(pc->HPFull));
    EXPECT_FALSE(shown(pc->HPHalf));
    EXPECT_FALSE(shown(pc->HPempty));
    EXPECT_FALSE(shown(pc->GunButtom));
    EXPECT_FALSE(shown(pc->DeathCountinueTxt));
    ASSERT_TRUE(pc->Inventory);
    const Inventory& inv = *pc->Inventory;
    EXPECT_FALSE(inv.InvActive);
    EXPECT_TRUE(shown(inv.DeactiveInv));
    EXPECT_FALSE(shown(inv.ActiveInv));
    EXPECT_FALSE(shown(inv.InvPanel));
    ASSERT_TRUE(pc->dialogueUI);
    EXPECT_FALSE(shown(pc->dialogueUI->NotUsableDisplay));
    EXPECT_FALSE(shown(pc->dialogueUI->BGPanel));
    EXPECT_FALSE(shown(hud->EndScreen));
    // Compares addresses: the inventory must point to the very object that carries the controller,
    // not to another one of the same name.
    EXPECT_EQ(inv.Player.get(), &pc->object());
}

// Six kinds, and a second health pack after a continue: seven entries, each
// with a slot, laid side by side within the screen.
TEST_F(Hud, ThePanelHasSevenSlotsAndAnIconPerItemKindWithCountsOnNotepadAndMoney) {
    Inventory& inv = *pc->Inventory;
    ASSERT_EQ(inv.slots.size(), 7u);
    // The slots are measured while the panel is open, and the second toggle below closes it again
    // before the icons are looked at.
    inv.ToggleInv();
    std::optional<eng::ScreenRect> last;
    for (const auto& slot : inv.slots) {
        const auto r = placed(*slot);
        ASSERT_TRUE(r) << slot->name();
        EXPECT_GE(r->x, 0.f) << slot->name();
        // Slots are compared in the order of the vector, so this also fixes that order as left to
        // right. A slot may touch the one before it but not start earlier: after one at x 10 with
        // width 50, the next must start at 60 or beyond.
        if (last) {
            EXPECT_GE(r->x, last->x + last->w) << slot->name() << " overlaps the slot before it";
        }
        last = r;
    }
    const auto beside = placed(*w().find("UIButtonMovement"));  // the rightmost of the top left's buttons
    ASSERT_TRUE(beside);
    EXPECT_GT(placed(*inv.InvPanel)->x, beside->x + beside->w) << "the panel reaches over the top left's buttons";
    inv.ToggleInv();
    ASSERT_EQ(inv.Items.size(), 6u);
    // One index runs through inv.Items, this table and the values of the Items enum, which the
    // casts below turn into positions. A new or moved kind has to keep the same place in all
    // three.
    const char* pictures[] = {"healthpack", "box", "notepad", "money", "vinyl", "evidence"};
    for (size_t kind = 0; kind < 6; ++kind) {
        ASSERT_TRUE(inv.Items[kind]);
        const auto* icon = inv.Items[kind]->getComponent<eng::UiImage>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->picture, pictures[kind]);
        const bool counted = kind == static_cast<size_t>(Items::Notepad) || kind == static_cast<size_t>(Items::Money);
        // Both sides are booleans: the notepad and the money must have a labelled child, and the
        // other four must come back as "(none)".
        EXPECT_EQ(firstLabel(*inv.Items[kind]) != "(none)", counted) << pictures[kind];
    }
}

// With every kind carried, each slot's key number stands clear of every icon
// shown, inside the panel.
TEST_F(Hud, TheSlotNumbersStayReadableBesideTheIcons) {
    ASSERT_TRUE(pc->riddleC);
    // The finds, the box and the list below are set before the panel is toggled, so that it opens
    // with all six kinds carried. The count of six icons further down depends on this.
    pc->riddleC->BouncePasswordfound = true;
    pc->riddleC->MoneyFound = 2;
    pc->CarryingBox = true;
    *pc->ActiveItems = {Items::Healthpack, Items::Box, Items::Notepad, Items::Money, Items::Vinyl, Items::Evidence};
    Inventory& inv = *pc->Inventory;
    inv.ToggleInv();
    // One layout pass serves the whole test, so the panel, the icons and the numbers are measured
    // in the same 1280 by 720 space.
    const auto layout = ui->layout({1280.f, 720.f});
    std::vector<eng::ScreenRect> icons, numbers;
    std::optional<eng::ScreenRect> panel;
    // Picks the controls out of the layout. The panel and the icons are known by address, but the
    // seven numbers share the name "Key", so they are taken by name together with their parent.
    for (const auto& p : layout) {
        const eng::Object& o = p.control->object();
        if (&o == inv.InvPanel.get()) panel = p.rect;
        for (const auto& icon : inv.Items)
            if (&o == icon.get()) icons.push_back(p.rect);
        if (o.name() == "Key" && o.parent() == inv.InvPanel.get()) numbers.push_back(p.rect);
    }
    ASSERT_TRUE(panel);
    EXPECT_EQ(icons.size(), 6u);
    ASSERT_EQ(numbers.size(), 7u);
    for (size_t n = 0; n < numbers.size(); ++n) {
        const eng::ScreenRect& k = numbers[n];
        // Containment includes the border: a number may touch the panel's edge but not cross it.
        EXPECT_TRUE(k.x >= panel->x && k.y >= panel->y && k.x + k.w <= panel->x + panel->w &&
                    k.y + k.h <= panel->y + panel->h)
            << "number " << n + 1;
        // Two rectangles overlap when their spans cross on both axes. The comparisons are strict,
        // so touching edges are allowed: beside an icon from x 100 to 140, a number starting at
        // 140 is clear, because 140 < 140 is false.
        for (const eng::ScreenRect& i : icons)
            EXPECT_FALSE(k.x < i.x + i.w && i.x < k.x + k.w && k.y < i.y + i.h && i.y < k.y + k.h)
                << "an icon covers number " << n + 1;
    }
}

TEST_F(Hud, TheGunButtonShowsTheCountItsLabelHolds) {
    // Writes the count straight into the field and calls UpdateUI by hand, without stepping a
    // frame. The button is hidden when the scene starts, so being shown is already a result of
    // that call.
    pc->GunCurrBullets = 4;
    pc->UpdateUI();
    ASSERT_TRUE(shown(pc->GunButtom));
    EXPECT_EQ(firstLabel(*pc->GunButtom), "4");
    EXPECT_TRUE(placed(*pc->GunButtom));
}

// An icon that the player moves to a slot takes the slot's rectangle; it must
// then lie exactly over the slot and let a press reach the slot's button.
TEST_F(Hud, AnIconMovedOntoASlotCoversItAndPassesPressesToIt) {
    Inventory& inv = *pc->Inventory;
    // The panel, the slots and the icons are switched on directly, so that all the slots are
    // reached whatever the player carries.
    inv.InvPanel->setActive(true);
    for (size_t j = 0; j < inv.slots.size(); ++j) {
        inv.slots[j]->setActive(true);
        // There are more slots than icons, seven to six, so the index wraps: slot index 6 uses
        // icon 0 again. The reuse works because each pass hides its icon at the end.
        eng::Object& icon = *inv.Items[j % inv.Items.size()];
        // Copies the control's own rect, while the comparison below uses the places the layout
        // gives both on the screen. Equal rects alone therefore do not pass the test.
        icon.getComponent<eng::UiImage>()->rect = inv.slots[j]->getComponent<eng::UiControl>()->rect;
        icon.setActive(true);
        const auto slotRect = placed(*inv.slots[j]), iconRect = placed(icon);
        ASSERT_TRUE(slotRect && iconRect);
        EXPECT_EQ(*iconRect, *slotRect);
        // The icon lies over the same area at this moment, yet the control found at the slot's
        // centre must be the slot's own.
        EXPECT_EQ(&ui->targetAt(slotRect->center())->object(), inv.slots[j].get()) << "slot " << j + 1;
        icon.setActive(false);
    }
}

// Pairs the name of a scene object with the key its tap must produce. The object's name also
// becomes the suffix of the test's name, so it must be unique among the cases and hold just
// letters, digits or underscores.
struct KeyButton {
    const char* object;
    const char* key;
};

class HudKeys : public Hud, public ::testing::WithParamInterface<KeyButton> {};

TEST_P(HudKeys, ATapPressesTheKeyTheButtonStandsFor) {
    Inventory& inv = *pc->Inventory;
    // The slot buttons need the open panel to have a place on the screen. The other two buttons do
    // not depend on it, but opening it in all cases keeps one test body for them all.
    inv.InvPanel->setActive(true);
    for (const auto& slot : inv.slots) slot->setActive(true);
    eng::Object* button = w().find(GetParam().object);
    ASSERT_NE(button, nullptr);
    const auto r = placed(*button);
    ASSERT_TRUE(r);
    driver.input().click(r->center());
    driver.step();  // the button takes the tap
    EXPECT_FALSE(driver.input().getKeyDown(GetParam().key));
    driver.step();  // the key comes in with the next frame
    EXPECT_TRUE(driver.input().getKeyDown(GetParam().key));
    driver.step();
    // Asks getKey rather than getKeyDown, so that a key left held after its press would fail here
    // too.
    EXPECT_FALSE(driver.input().getKey(GetParam().key));
}

// The lambda names each case after its button, so a failure reads as one ending in /Slot3, for
// example, and not in a bare index.
INSTANTIATE_TEST_SUITE_P(Buttons, HudKeys,
                         ::testing::Values(KeyButton{"ActionButton", "F"}, KeyButton{"DeactiveInv", "I"},
                                           KeyButton{"Slot1", "1"}, KeyButton{"Slot2", "2"}, KeyButton{"Slot3", "3"},
                                           KeyButton{"Slot4", "4"}, KeyButton{"Slot5", "5"}, KeyButton{"Slot6", "6"},
                                           KeyButton{"Slot7", "7"}),
                         [](const auto& info) { return std::string(info.param.object); });

TEST_F(Hud, TheNoticeShowsOnDemandAndItsButtonHidesIt) {
    DialogueUI& d = *pc->dialogueUI;
    d.NotPossibleDisplay();
    EXPECT_TRUE(shown(d.NotUsableDisplay));
    // The notice is separate from a conversation: showing it must not mark a dialogue as running.
    EXPECT_FALSE(d.DialogueActive);
    tapOn(*w().find("NotUsableOk"));
    EXPECT_FALSE(shown(d.NotUsableDisplay));
    // Shown a second time, so that NotPossibleHide is tested on its own, apart from the button
    // that has just hidden the notice.
    d.NotPossibleDisplay();
    d.NotPossibleHide();
    EXPECT_FALSE(shown(d.NotUsableDisplay));
}

// Wherever the detective stands in a room, hat to shoes, the notice lies
// elsewhere on the screen, and clear of the open satchel's slots, at every
// window size the settings offer.
TEST_F(Hud, TheNoticeNeverCoversTheDetectiveNorTheOpenSatchel) {
    DialogueUI& d = *pc->dialogueUI;
    // The notice and the satchel are opened once, ahead of the loop. Each window size then needs
    // no more than a new layout pass.
    d.NotPossibleDisplay();
    pc->Inventory->ToggleInv();
    ASSERT_TRUE(pc->Inventory->InvActive);
    const eng::Camera* camera = eng::mainCamera(w());
    ASSERT_NE(camera, nullptr);
    // Gives an empty optional for an object the layout does not place, which the ASSERT in the
    // loop turns into a failure. Both returns spell out the optional's type because the lambda
    // declares none and its returns must agree.
    auto rectOf = [&](const std::vector<eng::UiSystem::Placed>& layout, const eng::Object* o) {
        for (const auto& p : layout)
            if (&p.control->object() == o) return std::optional<eng::ScreenRect>(p.rect);
        return std::optional<eng::ScreenRect>();
    };
    // Strict comparisons again, so two rectangles that share an edge do not count as overlapping.
    auto overlap = [](const eng::ScreenRect& a, const eng::ScreenRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (const Resolution& res : kResolutions) {
        SCOPED_TRACE(std::to_string(res.width) + "x" + std::to_string(res.height));
        const auto layout = ui->layout({static_cast<float>(res.width), static_cast<float>(res.height)});
        const auto notice = rectOf(layout, d.NotUsableDisplay.get());
        const auto slots = rectOf(layout, pc->Inventory->InvPanel.get());
        ASSERT_TRUE(notice && slots);
        EXPECT_FALSE(overlap(*notice, *slots));
        EXPECT_TRUE(notice->x >= 0.f && notice->y >= 0.f && notice->x + notice->w <= res.width &&
                    notice->y + notice->h <= res.height);
        // The floor inside the walls, a little wider than the detective can
        // walk; his body a column as wide as his shoulders and taller than his hat.
        int covered = 0;
        // Each grid position tests fifteen points: three heights times the centre and four offsets
        // of 0.4. At x 4.0 the body thus reaches from 3.6 to 4.4. Hits are added up and compared
        // once after the loops, so a badly placed notice gives one message per window size rather
        // than thousands.
        for (float x = -4.3f; x <= 4.3f; x += 0.1f)
            for (float z = -4.3f; z <= 4.3f; z += 0.1f)
                for (float y : {0.f, 0.9f, 1.9f})
                    for (const eng::Vec2 side : {eng::Vec2{0.f}, eng::Vec2{0.4f, 0.f}, eng::Vec2{-0.4f, 0.f},
                                                 eng::Vec2{0.f, 0.4f}, eng::Vec2{0.f, -0.4f}}) {
                        // Projects with the same width and height as the layout above, so the
                        // point and the notice share one pixel space. The offset is a pair on the
                        // floor, which is why its y goes into the world's z.
                        const eng::Vec3 at = eng::worldToScreenPoint(camera->object(), *camera,
                                                                     {x + side.x, y, z + side.y}, res.width, res.height);
                        if (notice->contains({at.x, at.y})) ++covered;
                    }
        EXPECT_EQ(covered, 0) << "notice at " << notice->x << "," << notice->y << " " << notice->w << "x" << notice->h;
    }
}

// --- the end screen -------------------------------------------------------------

struct EndCase {
    const char* name;
    // Handed to GameOverScreen and expected back unchanged in the log and the trace, also for 7,
    // which has no ending text of its own.
    int id;
    const char* text;      // as shown
    const char* headline;  // as shown after 3 s
};

class EndScreens : public Hud, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndScreens, ShowTheEndingInUpperCaseAndTheHeadlineAndPromptAfterThreeSeconds) {
    const EndCase& c = GetParam();
    testing_support::TempDir dir;
    // The trace is opened and the log captured before GameOverScreen is called, as the checks
    // below read what is written from that call on.
    ASSERT_TRUE(trace->open((dir / "trace.jsonl").string()));
    eng::log::Capture log;
    hud->GameOverScreen(c.id);
    EXPECT_TRUE(shown(hud->EndScreen));
    EXPECT_TRUE(log.contains("endid" + std::to_string(c.id)));
    EXPECT_EQ(end->text->text, c.text);
    auto* button = hud->EndScreen->getComponent<eng::UiButton>();
    ASSERT_NE(button, nullptr);

    // Brackets the three seconds from both sides: at 2.9 s the button, the headline and the prompt
    // are still hidden, and another 0.2 s takes the run past the limit.
    driver.run(2.9);
    EXPECT_FALSE(end->a);
    EXPECT_FALSE(button->shown());
    EXPECT_FALSE(end->countinueText->object().activeInHierarchy());
    EXPECT_FALSE(end->PresstoCountinueText->object().activeInHierarchy());
    driver.tap("Return");  // too early: nothing
    EXPECT_FALSE(w().quitRequested());

    driver.run(0.2);
    EXPECT_TRUE(end->a);
    EXPECT_TRUE(button->shown());
    EXPECT_TRUE(end->countinueText->object().activeInHierarchy());
    EXPECT_EQ(end->countinueText->text, c.headline);
    EXPECT_TRUE(end->PresstoCountinueText->object().activeInHierarchy());

    // The trace holds one JSON object per line. Events are collected rather than searched for, so
    // that a second report of the ending or of the screen fails the size checks below.
    std::vector<nlohmann::json> ends, screens;
    for (const auto& line : testing_support::readLines(dir / "trace.jsonl")) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "end") ends.push_back(j);
        if (j["event"] == "screen") screens.push_back(j);
    }
    ASSERT_EQ(ends.size(), 1u);
    // The trace must carry the number it was called with and the texts as shown. For 7 that means
    // id 7, an empty text and the title GAME OVER.
    EXPECT_EQ(ends[0]["id"], c.id);
    EXPECT_EQ(ends[0]["title"], c.headline);
    EXPECT_EQ(ends[0]["text"], c.text);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]["name"], "end");
    EXPECT_EQ(screens[0]["text"], c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndScreens,
    ::testing::Values(EndCase{"Killed", 1,
                              "YOU WERE KILLED. BEWARE OF THE GANGSTERS AND KEEP AN EYE ON YOUR HEALTH.THERE ARE "
                              "HEALTH PACKS IN THE ROOMS. USE THEM TACTICALLY!",
                              "GAME OVER"},
                      EndCase{"WitnessShot", 2,
                              "YOU KILLED ONE OF THE MAIN CONFEDERATE AND KEY WITNESSES. YOU WOULD HAVE BETTER SAFED "
                              "HER LIFE.",
                              "GAME OVER"},
                      EndCase{"CaseClosed", 3,
                              "YOU FOUND ALL EVIDENCE AND CAN CLOSE THAT CASE. PLAY IT AGAIN WITH ANOTHER RANDOM "
                              "OPTICAL GENERATED MAP.",
                              "CASE CLOSED"},
                      EndCase{"UnknownKeepsTheScenesTexts", 7, "", "GAME OVER"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each named ending's sequence: the witness's comes sooner, and the screen
// shows the ending kept under the number the trace and the log carry.
struct EndSequenceCase {
    const char* name;
    // Goes into PlayDeathLoop, while number is what the log and the trace must show. Keeping the
    // two apart means that a renumbered EndId constant fails here instead of changing both sides
    // at once.
    int endId;
    int number;
    double seconds;  // until the end screen
    const char* opening;
};

class EndSequences : public Hud, public ::testing::WithParamInterface<EndSequenceCase> {};

TEST_P(EndSequences, ShowTheirOwnEndingAfterTheirWait) {
    const EndSequenceCase& c = GetParam();
    testing_support::TempDir dir;
    ASSERT_TRUE(trace->open((dir / "trace.jsonl").string()));
    eng::log::Capture log;
    // Starts the sequence directly instead of bringing the player to that ending in play, so that
    // just the wait and its outcome are under test.
    pc->startCoroutine(pc->PlayDeathLoop(c.endId));
    // Stops a tenth of a second short of the wait, then runs a tenth past it: 1.4 s and 1.6 s for
    // the witness, 5.9 s and 6.1 s for the other two.
    driver.run(c.seconds - 0.1);
    EXPECT_FALSE(shown(hud->EndScreen));
    driver.run(0.2);
    EXPECT_TRUE(shown(hud->EndScreen));
    EXPECT_TRUE(log.contains("endid" + std::to_string(c.number)));
    // With start position 0, rfind can match at the very beginning alone, so 0 means the text
    // starts with the opening. Any other text gives npos.
    EXPECT_EQ(end->text->text.rfind(c.opening, 0), 0u) << end->text->text;
    int ends = 0;
    for (const auto& line : testing_support::readLines(dir / "trace.jsonl")) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] != "end") continue;
        ++ends;
        EXPECT_EQ(j["id"], c.number);
    }
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Endings, EndSequences,
                         ::testing::Values(EndSequenceCase{"Killed", EndId::Killed, 1, 6.0, "YOU WERE KILLED."},
                                           EndSequenceCase{"WitnessShot", EndId::WitnessShot, 2, 1.5,
                                                           "YOU KILLED ONE OF THE MAIN CONFEDERATE"},
                                           EndSequenceCase{"CaseClosed", EndId::CaseClosed, 3, 6.0,
                                                           "YOU FOUND ALL EVIDENCE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hud, ReturnOnAReadyEndScreenGoesToTheMenu) {
    hud->GameOverScreen(1);
    // The screen ignores Return until its three seconds are over, so the run has to pass them
    // first.
    driver.run(3.1);
    driver.tap("Return");
    EXPECT_FALSE(w().quitRequested());
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
}

TEST(EndScreenWithoutMenu, LeavingItEndsTheRun) {
    SceneDriver driver;
    // A bare driver and an object with nothing but the script: with no menu scene set up,
    // backtoMain must fall back to asking the world to quit.
    auto& end = driver.world().createObject("EndScreen").addComponent<GameOverScript>();
    end.backtoMain();
    EXPECT_TRUE(driver.world().quitRequested());
}

TEST_F(Hud, TheEndScreensButtonsGoToTheMenuWhenThereIsOne) {
    // Gives the menu's name a scene with a single object, since this test looks at the scene's
    // name and not at its contents.
    w().registerScene(tolvane::kMenuScene, [](eng::World& world) { world.createObject("MenuCamera"); });
    hud->GameOverScreen(2);
    driver.run(3.1);
    // The player's own way back shows later, with the end sequence; here it is shown by hand.
    pc->DeathCountinueTxt->setActive(true);
    tapOn(*pc->DeathCountinueTxt);
    EXPECT_FALSE(w().quitRequested());
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
}

// After a death the whole screen is the one panel: the headline, the text,
// the prompt and the way back all lie inside it, at every window size.
TEST_F(Hud, TheEndPanelHoldsEverythingTheDeathScreenShowsItsWayBackIncluded) {
    hud->GameOverScreen(EndId::Killed);
    driver.run(3.1);
    pc->DeathCountinueTxt->setActive(true);  // as the death sequence does 4 s later
    const eng::Object* panel = hud->EndScreen->findChild("EndPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(pc->DeathCountinueTxt->isDescendantOf(panel));
    // 1366 by 768 is not quite 16:9 (1.779 against 1.778), so it is not an even scaling of the
    // other two sizes.
    for (const eng::Vec2 screen : {eng::Vec2{1280.f, 720.f}, eng::Vec2{1366.f, 768.f}, eng::Vec2{3840.f, 2160.f}}) {
        SCOPED_TRACE(std::to_string(screen.x));
        const auto layout = ui->layout(screen);
        std::optional<eng::ScreenRect> frame;
        for (const auto& p : layout)
            if (&p.control->object() == panel) frame = p.rect;
        ASSERT_TRUE(frame);
        int inside = 0;
        for (const auto& p : layout) {
            const eng::Object& o = p.control->object();
            // Leaves out the end screen, the panel itself and whatever lies outside the end
            // screen. The rest is counted, and the fixed number at the end keeps the loop from
            // passing with nothing looked at: a control missing from the layout would lower it.
            if (&o == hud->EndScreen.get() || &o == panel || !o.isDescendantOf(hud->EndScreen.get())) continue;
            const eng::ScreenRect& r = p.rect;
            EXPECT_TRUE(r.x >= frame->x && r.y >= frame->y && r.x + r.w <= frame->x + frame->w &&
                        r.y + r.h <= frame->y + frame->h)
                << o.name() << " lies outside the end panel";
            ++inside;
        }
        EXPECT_EQ(inside, 4) << "headline, text, prompt and the way back";
    }
}

TEST_F(Hud, AClickAnywhereLeavesTheEndScreenOnlyOnceItIsReady) {
    hud->GameOverScreen(3);
    driver.run(1.0);
    // The same point is clicked twice, so that time is the one difference: first after 1.0 s, when
    // the game scene must stay, then after 2.1 s more, past the three seconds.
    driver.input().click({200.f, 200.f});
    driver.step(2);
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    driver.run(2.1);
    driver.input().click({200.f, 200.f});
    driver.step(2);
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
}

}  // namespace

// Works on bytes of UTF-8 text: the curly apostrophe and the small a with dots must come through
// unchanged, as must the digit and the line break. In the second string the b alone changes.
TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(eng::upperCase("What\u2019s the password? "), "WHAT\u2019S THE PASSWORD? ");
    EXPECT_EQ(eng::upperCase("\u00e4b1\n"), "\u00e4B1\n");
}

// The position counts bytes, not letters: 0 gives 1, 1 gives 3 and 4 gives 2. Position 6 is the
// end of the text and gives 0. The last case cuts the text to three bytes, so the dash that starts
// at 1 has two bytes left and the answer is 2, not 3.
TEST(LetterLength, TakesAWholeUtf8SequenceAndNeverRunsPastTheText) {
    const std::string text = "a\u2013\u00e4";  // 1, 3 and 2 bytes
    // The cases hold views into text, which therefore has to stay alive and unchanged through the
    // loop.
    const struct {
        std::string_view text;
        size_t at, bytes;
    } cases[] = {{text, 0, 1}, {text, 1, 3}, {text, 4, 2}, {text, 6, 0}, {std::string_view(text).substr(0, 3), 1, 2}};
    for (const auto& c : cases) EXPECT_EQ(eng::letterLength(c.text, c.at), c.bytes) << "at " << c.at;
}
