// The casebook on the screen: J, H, Tab and the HUD's book open it and stop
// the game; its keys only turn and scroll pages; J, Escape and CLOSE shut
// it, and Escape goes home only with no panel open; each page shows what the
// casebook holds and the `screen` trace reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "game/Casebook.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "tests/support/headless_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/CasebookPanel.h"
#include "ui/GameSettings.h"
#include "ui/PausePanel.h"
#include "ui/UIControllStript.h"

namespace {

testing_support::TempDir ownFolder;
const bool ownFolderSet = [] {
    setenv("TOLVANE_CONFIG_DIR", (ownFolder / "config").c_str(), 1);
    return true;
}();

constexpr float kFrame = 1.f / 60.f;
using Page = CasebookPanel::Page;

// Map seed 7 played headless from its start, as `--seed 7 --headless` does.
class CasebookScreen : public testing_support::HeadlessRun {
public:
    void SetUp() override {
        startRun(7);
        if (HasFatalFailure()) return;
        panel = CasebookOf(w());
        pc = w().findObjectOfType<PlayerController>();
        game = w().findObjectOfType<Game>();
        ASSERT_TRUE(panel && pc && game);
    }

    Casebook& book() { return game->casebook; }
    const eng::UiSystem::Placed* placedOf(const eng::Object& o) {
        placed_ = w().system<eng::UiSystem>()->layout();
        for (const auto& p : placed_)
            if (&p.control->object() == &o) return &p;
        return nullptr;
    }
    eng::Object& part(const char* name) {
        eng::Object* o = nullptr;
        for (eng::Object* each : w().allObjects())
            if (each->name() == name && each->activeInHierarchy()) o = each;
        if (!o) throw std::runtime_error(std::string("nothing shown called ") + name);
        return *o;
    }
    eng::Object& tab(Page page) { return panel->Tabs[static_cast<int>(page)]->object(); }
    std::vector<nlohmann::json> events(const std::string& name) const {
        return testing_support::traceEvents(dir / "trace.jsonl", name);
    }
    std::vector<std::string> screens() const {
        std::vector<std::string> names;
        for (const auto& e : events("screen")) names.push_back(e["name"]);
        return names;
    }
    std::string lastScreenText() const {
        const auto all = events("screen");
        return all.empty() ? std::string() : all.back()["text"].get<std::string>();
    }
    bool open() { return panel->IsOpen() && w().paused() && panel->Screen->activeInHierarchy(); }
    // Lines typed in a talk, numbered so that each can be found.
    void hearLines(int n) {
        for (int i = 1; i <= n; ++i) book().NoteLine("npc1", "A STRANGER", "LINE NUMBER " + std::to_string(i) + ".");
    }

    CasebookPanel* panel = nullptr;
    PlayerController* pc = nullptr;
    Game* game = nullptr;
    std::vector<eng::UiSystem::Placed> placed_;
};

}  // namespace

// --- open, still, closed -----------------------------------------------------------------

// The room behind the paper is not drawn while the book is open, and is
// again once it closes.
TEST_F(CasebookScreen, JOpensAtTheCaseAndTheGameStandsStillUntilJAgain) {
    auto* camera = w().findObjectOfType<eng::Camera>();
    ASSERT_NE(camera, nullptr);
    tap("J");
    ASSERT_TRUE(open());
    EXPECT_EQ(panel->CurrentPage(), Page::Case);
    EXPECT_TRUE(run->audio().paused());
    EXPECT_FALSE(camera->enabled());
    const eng::Time then = w().time();
    seconds(2.0);
    EXPECT_EQ(w().time().time, then.time);
    EXPECT_EQ(w().fixedStepCount(), then.fixedStepCount);
    tap("J");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(w().paused());
    EXPECT_FALSE(run->audio().paused());
    EXPECT_TRUE(camera->enabled());
    seconds(0.5);
    EXPECT_GT(w().time().time, then.time);
    EXPECT_EQ(screens(), (std::vector<std::string>{"casebook", "game"}));
    EXPECT_EQ(events("screen")[0]["text"],
              "THE CASE\nNOTHING YET. THE CASE HAS ONLY BEGUN.\nNEXT: " + Casebook::WhatNext(Casebook::Story{}));
    EXPECT_TRUE(events("save").empty()) << "reading the book writes nothing";
}

struct Way {
    const char* name;
    std::function<void(CasebookScreen&)> how;
};
void PrintTo(const Way& c, std::ostream* os) { *os << c.name; }

class CloseWay : public CasebookScreen, public ::testing::WithParamInterface<Way> {
};

// Whatever closes does only that: Escape does not also go home.
TEST_P(CloseWay, ClosesAndPlayGoesOnInTheGame) {
    clickOn(*w().find("CasebookButton"));
    frames(1);
    ASSERT_TRUE(open());
    GetParam().how(*this);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->Screen->activeInHierarchy());
    seconds(1.0);
    EXPECT_FALSE(w().paused());
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    EXPECT_TRUE(events("save").empty());
    EXPECT_EQ(screens(), (std::vector<std::string>{"casebook", "game"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseWay,
    ::testing::Values(Way{"J", [](CasebookScreen& t) { static_cast<CloseWay&>(t).tap("J"); }},
                      Way{"Escape", [](CasebookScreen& t) { static_cast<CloseWay&>(t).tap("Escape"); }},
                      Way{"Close", [](CasebookScreen& t) {
                              auto& c = static_cast<CloseWay&>(t);
                              c.clickOn(c.part("Close"));
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CasebookScreen, EscapeWithNoPanelOpenStillSavesAndGoesHome) {
    tap("J");
    tap("J");
    tap("Escape");
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_FALSE(w().paused());
}

// The keys of the open book are its own: the walking keys turn pages, F,
// Space and P reach neither the detective nor the pause.
TEST_F(CasebookScreen, WhileOpenTheGameKeysReachNothingButThePages) {
    pc->GunCurrBullets = 3;
    pc->GunCollected = true;
    pc->UpdateUI();
    const eng::Vec3 at = pc->object().position();
    tap("J");
    for (const char* key : {"D", "Space", "F", "P", "Return", "I"}) tap(key);
    EXPECT_TRUE(open());
    EXPECT_FALSE(w().findObjectOfType<PausePanel>()->IsPaused());
    EXPECT_EQ(panel->CurrentPage(), Page::Clues);
    tap("J");
    seconds(0.5);
    EXPECT_EQ(pc->GunCurrBullets, 3);
    EXPECT_TRUE(events("fire").empty());
    EXPECT_LT(glm::length(pc->object().position() - at), 0.05f);
}

// The pause, a story screen and an ending stand over the book; the pause
// of a lost focus takes over from it, and its end leaves the game going.
TEST_F(CasebookScreen, ThePauseTheStoryAndAnEndingKeepItShutAndAFocusLossHandsOverToThePause) {
    auto* pause = w().findObjectOfType<PausePanel>();
    tap("P");
    tap("J");
    EXPECT_FALSE(panel->IsOpen());
    tap("P");
    auto* hud = w().findObjectOfType<UIControllStript>();
    hud->ShowStory();
    frames(1);
    tap("J");
    EXPECT_FALSE(panel->IsOpen());
    hud->StoryFinish();
    frames(1);

    SetPauseOnFocusLoss(w(), true);
    tap("H");
    ASSERT_TRUE(open());
    WindowPause window;
    window.focusLost(w());
    frames(2);
    window.focusGained(w());
    frames(2);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(w().findObjectOfType<eng::Camera>()->enabled()) << "the pause shows the room";
    tap("P");
    EXPECT_FALSE(w().paused());

    ASSERT_TRUE(pc->BeginEnding());
    tap("J");
    EXPECT_FALSE(panel->IsOpen());
}

// --- the pages --------------------------------------------------------------------------

class TurnWay : public CasebookScreen, public ::testing::WithParamInterface<Way> {
};

// One way on, the same way back, each turn traced; the ends stop the turning.
TEST_P(TurnWay, TurnsOnAPageAndBackAndStopsAtTheFirst) {
    tap("J");
    GetParam().how(*this);
    EXPECT_EQ(panel->CurrentPage(), Page::Case) << "no page before the first";
    const auto turns = events("screen");
    ASSERT_EQ(turns.size(), 3u) << "open, on, back: a turn past the first shows nothing new";
    EXPECT_EQ(turns[1]["text"], "CLUES\nNO CLUES YET.");
    EXPECT_EQ(turns[2]["text"], turns[0]["text"]);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TurnWay,
    ::testing::Values(
        Way{"Arrows",
            [](CasebookScreen& t) {
                auto& c = static_cast<TurnWay&>(t);
                c.tap("Left");
                c.tap("Right");
                EXPECT_EQ(c.panel->CurrentPage(), Page::Clues);
                c.tap("Left");
            }},
        Way{"AD",
            [](CasebookScreen& t) {
                auto& c = static_cast<TurnWay&>(t);
                c.tap("A");
                c.tap("D");
                EXPECT_EQ(c.panel->CurrentPage(), Page::Clues);
                c.tap("A");
            }},
        Way{"PageArrows",
            [](CasebookScreen& t) {
                auto& c = static_cast<TurnWay&>(t);
                c.clickOn(c.part("PageBack"));
                c.clickOn(c.part("PageOn"));
                EXPECT_EQ(c.panel->CurrentPage(), Page::Clues);
                c.clickOn(c.part("PageBack"));
            }},
        Way{"Tabs", [](CasebookScreen& t) {
                auto& c = static_cast<TurnWay&>(t);
                c.clickOn(c.tab(Page::Clues));
                EXPECT_EQ(c.panel->CurrentPage(), Page::Clues);
                c.clickOn(c.tab(Page::Case));
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CasebookScreen, EveryPageTurnIsTracedUnderItsScreenNameAndTheLastStops) {
    tap("J");
    for (int i = 0; i < CasebookPanel::kPages + 1; ++i) tap("Right");
    EXPECT_EQ(panel->CurrentPage(), Page::Map);
    tap("Tab");  // the key of the page shown closes it
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(screens(), (std::vector<std::string>{"casebook", "casebook", "casebook", "casebook", "history", "map",
                                                   "game"}));
    const auto all = events("screen");
    EXPECT_EQ(all[1]["text"], "CLUES\nNO CLUES YET.");
    EXPECT_EQ(all[2]["text"], "PEOPLE\nNOBODY MET YET.");
    EXPECT_EQ(all[3]["text"], "EVIDENCE\nNOTHING IN HAND YET.");
    EXPECT_EQ(all[4]["text"], "EVERY LINE HEARD\nNOT A WORD HEARD YET.");
    // J opens where the four pages were left; H and Tab go to their own.
    tap("J");
    EXPECT_EQ(panel->CurrentPage(), Page::Evidence);
    tap("H");
    EXPECT_EQ(panel->CurrentPage(), Page::History);
    tap("Tab");
    EXPECT_EQ(panel->CurrentPage(), Page::Map);
    tap("J");
    EXPECT_FALSE(panel->IsOpen());
}

// What the case reached shows on its pages: the steps and the next move,
// the clue as the cast said it, who was met with portrait, room and
// standing, the items with their icons.
TEST_F(CasebookScreen, ThePagesShowTheStepsCluesPeopleAndEvidenceOfTheBook) {
    Casebook::Story story;
    story.money = 1;
    story.bouncerPassword = true;
    book().Sync(story);
    book().NoteMet("THE INFORMANT", 4, 2, "informant_hideaway");
    book().NoteLine("InfromantDialogue", "THE INFORMANT", "YES, RIGHT. DO YOU HAVE THE MONEY? GIVE IT TO ME!");
    story.informantPaid = true;
    story.money = 0;
    book().Sync(story);

    tap("J");
    const std::string caseText = lastScreenText();
    EXPECT_EQ(caseText, "THE CASE\n" + book().CaseLines()[0] + "\n" + book().CaseLines()[1] + "\n" +
                            book().CaseLines()[2] + "\nNEXT: " + Casebook::WhatNext(story));
    tap("D");
    EXPECT_NE(lastScreenText().find("THE INFORMANT\nYES, RIGHT. DO YOU HAVE THE MONEY? GIVE IT TO ME!"),
              std::string::npos)
        << lastScreenText();
    tap("D");
    EXPECT_EQ(lastScreenText(), "PEOPLE\nTHE INFORMANT\nTHE INFORMANT'S HIDEAWAY. PAID.");
    EXPECT_EQ(panel->Rows[0].icon->picture, "portrait_informant");
    EXPECT_TRUE(panel->Rows[0].icon->object().activeInHierarchy());
    tap("D");
    EXPECT_EQ(lastScreenText(), "EVIDENCE\nA FAT ROLL OF BILLS\nUSED.\nA NOTEBOOK WITH A PASSWORD IN IT\nIN MY POCKET.");
    EXPECT_EQ(panel->Rows[0].icon->picture, "money");
    EXPECT_EQ(panel->Rows[1].icon->picture, "notepad");
}

// --- every line heard -------------------------------------------------------------------

TEST_F(CasebookScreen, HOpensTheHistoryAtItsNewestLineAndKeysWheelAndDragScrollIt) {
    hearLines(40);
    tap("H");
    ASSERT_TRUE(open());
    ASSERT_EQ(panel->CurrentPage(), Page::History);
    const int end = panel->LastTop();
    ASSERT_GT(end, 0) << "forty lines fill more than a page";
    EXPECT_EQ(panel->TopEntry(), end);
    const std::string text = lastScreenText();
    EXPECT_NE(text.find("LINE NUMBER 40."), std::string::npos);
    EXPECT_EQ(text.find("LINE NUMBER 1."), std::string::npos);
    EXPECT_NE(text.find(std::to_string(end + 1) + " - 40 OF 40"), std::string::npos) << text;

    tap("Down");
    EXPECT_EQ(panel->TopEntry(), end) << "nothing below the newest";
    tap("Up");
    tap("W");
    EXPECT_EQ(panel->TopEntry(), end - 2);
    tap("S");
    EXPECT_EQ(panel->TopEntry(), end - 1);
    run->input().mouseWheel(3.f);  // away from the player: older lines
    frames(1);
    EXPECT_EQ(panel->TopEntry(), end - 4);
    run->input().mouseWheel(-1.f);
    frames(1);
    EXPECT_EQ(panel->TopEntry(), end - 3);

    // A finger drawn down the page brings older lines, drawn up newer ones.
    const auto* list = placedOf(panel->List->object());
    ASSERT_NE(list, nullptr);
    const eng::Vec2 from = list->rect.center();
    const float entry = 40.f * list->scale;
    run->mouseButton(true, from.x, from.y);
    frames(1);
    run->mouseMove(from.x, from.y + 2.f * entry);
    frames(1);
    EXPECT_EQ(panel->TopEntry(), end - 5);
    run->mouseMove(from.x, from.y - 1.f * entry);
    frames(1);
    run->mouseButton(false, from.x, from.y - 1.f * entry);
    frames(1);
    EXPECT_EQ(panel->TopEntry(), end - 2);
    run->mouseMove(from.x, from.y + 6.f * entry);
    frames(1);
    EXPECT_EQ(panel->TopEntry(), end - 2) << "the drag ended with the release";
    EXPECT_EQ(screens(), (std::vector<std::string>{"history"}));
}

// The answer the player chose is marked and in the stamp's red; a wrong
// answer's lines stay with the rest, oldest first.
TEST_F(CasebookScreen, TheChosenAnswerIsMarkedAmongTheLinesOldestFirst) {
    book().NoteLine("SkelettDialogue", "THE BOUNCER", "WHAT DO YOU WANT?");
    book().NoteChoice();
    book().NoteLine("SkelettDialogue", std::string(Casebook::kDetective), "Can I bribe you? ");
    book().NoteLine("SkelettDialogue", "THE BOUNCER", "GET LOST.");
    tap("H");
    EXPECT_EQ(lastScreenText(),
              "EVERY LINE HEARD\nTHE BOUNCER\nWHAT DO YOU WANT?\nDETECTIVE DREVIN\nMY ANSWER\nCAN I BRIBE YOU? \n"
              "THE BOUNCER\nGET LOST.");
    EXPECT_NE(panel->Rows[1].text->color, panel->Rows[0].text->color);
    EXPECT_FALSE(panel->Rows[0].mark->object().activeSelf());
}
