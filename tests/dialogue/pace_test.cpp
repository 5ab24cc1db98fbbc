// Text at the player's pace: a press of Space advances one line, Space held
// fast-forwards over the lines heard before in this case and stops at a new
// line and at every choice, and the repeated-lines setting shows a heard line
// whole at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue/DialogueTrigger.h"
#include "dialogue/DialogueUI.h"
#include "engine/core/object.h"
#include "engine/io/folders.h"
#include "engine/io/settings.h"
#include "engine/ui/controls.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "tests/support/game_scene.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/GameSettings.h"
#include "world/RoomController.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class Speaker final : public TriggerOf<Speaker> {
public:
    using DialogueTrigger::Stage;
};

const std::vector<std::string> kNoChoices{""};
const std::vector<std::string> kFour{"One?", "Two?", "Three?", "Four?"};

class Pace : public testing_support::GameScene {
protected:
    void SetUp() override {
        eng::io::Settings::instance().useFile(dir / "settings.json");
        loadGameScene();
        pc = w().findObjectOfType<PlayerController>();
        ASSERT_NE(pc, nullptr);
        ASSERT_TRUE(pc->dialogueUI);
        panel = pc->dialogueUI.get();
        rc = w().findObjectOfType<RoomController>();
        ASSERT_TRUE(rc && w().findObjectOfType<Game>());
        ASSERT_TRUE(driver.runUntil([&] { return rc->MapBuilt() && rc->activeRoom; }, 600));
        ASSERT_TRUE(trace->open((dir / "trace.jsonl").string()));
        talker = &w().createObject("Character", rc->activeRoom.get()).addComponent<Speaker>();
        talker->object().setTag("NPC");
        talker->EnsureStages();
        pc->GunCollected = true;
        pc->GunCurrBullets = 6;
    }
    void TearDown() override {
        eng::io::Settings::instance().useFile(fs::path(eng::io::configPath()) / "settings.json");
    }

    static DialoguePtr stage(int right, std::vector<std::string> choices,
                             const std::vector<std::string_view>& exchanges) {
        return Speaker::Stage(true, right, std::move(choices), exchanges);
    }
    // A talk of one exchange, the detective first.
    void talk(std::string_view exchange) {
        talker->dialogues = {stage(0, kNoChoices, {exchange})};
        talker->ActiveDialogue = 0;
        talker->TriggerDialogue();
    }
    // The whole talk by single presses, each line typed out first.
    void tapThrough() {
        for (int i = 0; i < 20 && panel->DialogueActive && !panel->decisionActive; ++i) {
            driver.step(60);
            driver.tap("Space");
        }
    }
    void hold(const char* key, double seconds) {
        driver.press(key);
        driver.run(seconds);
        driver.release(key);
        driver.step();
    }
    Lines traced() const {
        Lines lines;
        for (const auto& e : testing_support::traceEvents(dir / "trace.jsonl", "dialogue")) lines.push_back(e["text"]);
        return lines;
    }
    std::string shownText() const { return panel->DialogueText->text; }

    testing_support::TempDir dir;
    PlayerController* pc = nullptr;
    DialogueUI* panel = nullptr;
    RoomController* rc = nullptr;
    Speaker* talker = nullptr;
};

struct HoldCase {
    const char* name;
    const char* before;  // a talk played through by presses first; "" for none
    const char* exchange;
    const char* key;
    double seconds;
    Lines traced;  // by the second talk, the first line included
    bool open;     // the talk still goes on after the key is let go
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class Holding : public Pace, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(Holding, SpaceHeldSkipsOnlyHeardLinesAndAPressOrReturnKeepItsMeaning) {
    const HoldCase& c = GetParam();
    if (*c.before) {
        talk(c.before);
        tapThrough();
        ASSERT_FALSE(panel->DialogueActive);
    }
    const size_t before = traced().size();
    talk(c.exchange);
    driver.step(2);
    hold(c.key, c.seconds);
    const Lines all = traced();
    EXPECT_EQ(Lines(all.begin() + static_cast<ptrdiff_t>(before), all.end()), c.traced);
    EXPECT_EQ(panel->DialogueActive, c.open);
    if (c.open) {
        driver.step(60);
        EXPECT_EQ(shownText(), c.traced.back());
    }
    EXPECT_EQ(pc->GunCurrBullets, 6) << "Space during a talk never fires";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Holding,
    ::testing::Values(
        HoldCase{"APressAdvancesOneLine", "", "One.*Two.*Three.", "Space", 0.05, {"ONE.", "TWO."}, true},
        HoldCase{"APressOverHeardLinesStillAdvancesOne", "One.*Two.*Three.", "One.*Two.*Three.", "Space", 0.25,
                 {"ONE.", "TWO."}, true},
        HoldCase{"HeldOverHeardLinesToTheEnd", "One.*Two.*Three.", "One.*Two.*Three.", "Space", 1.0,
                 {"ONE.", "TWO.", "THREE."}, false},
        HoldCase{"HeldStopsAtANewLine", "One.*Two.", "One.*Two.*Something new.*Two.", "Space", 2.0,
                 {"ONE.", "TWO.", "SOMETHING NEW."}, true},
        HoldCase{"HeldWithNothingHeardAdvancesOnce", "", "One.*Two.*Three.", "Space", 2.0, {"ONE.", "TWO."}, true},
        // Heard is by who said it: the same words from the other side are new.
        HoldCase{"TheSameWordsFromTheOtherSpeakerAreNew", "Two.*One.", "One.*Two.*Three.", "Space", 2.0,
                 {"ONE.", "TWO."}, true},
        HoldCase{"ReturnDoesNothingDuringATalk", "One.*Two.*Three.", "One.*Two.*Three.", "Return", 1.0, {"ONE."},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// A choice stops the hold, and the answer picked while Space is still down
// types its heard lines rather than running on past them.
TEST_F(Pace, SpaceHeldStopsAtEveryChoiceAndStaysStoppedUntilPressedAgain) {
    const auto stages = [&] {
        return std::vector<DialoguePtr>{stage(1, kNoChoices, {"Hello.*Hello to you."}),
                                        stage(0, kFour, {"q1*a1*b1", "q2*a2", "q3*a3", "q4*a4"})};
    };
    for (int round = 0; round < 2; ++round) {
        talker->dialogues = stages();
        talker->ActiveDialogue = 0;
        talker->TriggerDialogue();
        if (round == 0) {
            tapThrough();
            ASSERT_TRUE(panel->decisionActive);
            driver.tap("1");
            tapThrough();
            ASSERT_FALSE(panel->DialogueActive);
            continue;
        }
        driver.step(2);
        driver.press("Space");
        driver.run(1.0);
        EXPECT_TRUE(panel->decisionActive) << "the hold runs over the heard greeting up to the choice";
        driver.tap("1");
        driver.run(1.0);
        EXPECT_TRUE(panel->DialogueActive);
        EXPECT_EQ(shownText(), "Q1") << "still held: the answer's heard line stays";
        driver.release("Space");
        driver.step();
        driver.press("Space");
        driver.run(1.0);
        driver.release("Space");
        driver.step();
        EXPECT_FALSE(panel->DialogueActive) << "pressed and held anew, it skips again";
    }
    const Lines all = traced();
    const Lines second(all.begin() + 5, all.end());
    EXPECT_EQ(second, (Lines{"HELLO.", "HELLO TO YOU.", "Q1", "A1", "B1"}));
}

// With SHOW a line heard before in the case shows whole on its first frame;
// with TYPE, and for a new line either way, it types a letter at a time.
TEST_F(Pace, TheRepeatedLinesSettingShowsAHeardLineAtOnceOrTypesIt) {
    talk("A line heard before.*A reply.");
    tapThrough();
    struct Case {
        bool show;
        const char* exchange;
        bool heard;
        std::string firstFrame;
    };
    for (const Case& c : {Case{false, "A line heard before.*A reply.", true, "A"},
                          Case{true, "A line heard before.*A reply.", true, "A LINE HEARD BEFORE."},
                          Case{true, "A line never heard.*A reply.", false, "A"}}) {
        SCOPED_TRACE(c.exchange + std::string(c.show ? " with SHOW" : " with TYPE"));
        ASSERT_TRUE(SetShowRepeatedLines(w(), c.show));
        talk(c.exchange);
        EXPECT_EQ(shownText(), c.firstFrame);
        EXPECT_EQ(panel->ShownLineHeard(), c.heard);
        driver.tap("Space");
        EXPECT_EQ(shownText(), c.show ? "A REPLY." : "A") << "the reply was heard too";
        tapThrough();
    }
}

}  // namespace
