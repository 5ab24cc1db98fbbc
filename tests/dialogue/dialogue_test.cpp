// The dialogue panel in the game scene: stages with and without choices, the
// judging of answers, the chaining of stages, the notepad hand-over, the keys
// and buttons that drive it, content it cannot play, and its trace.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "dialogue/Cast.h"
#include "dialogue/DialogueTrigger.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "game/Game.h"
#include "player/Inventory.h"
#include "player/collectable.h"
#include "player/PlayerController.h"
#include "tests/support/game_scene.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "world/RoomController.h"


namespace {

using Lines = std::vector<std::string>;

// A character whose stages the test writes.
class Talker final : public TriggerOf<Talker> {
public:
    using DialogueTrigger::Stage;
};

// A stage that goes straight to its lines still carries one label entry, not an empty vector;
// stage() is given this list wherever a test wants no choosing.
const std::vector<std::string> kNoChoices{""};
// Position matters: label n belongs to the number key n, to button "Choice" n and to exchange n of
// fourExchanges(). The mixed case lets the tests see that the panel upper-cases what it shows.
const std::vector<std::string> kFour{"Hi, how are you?", "Can you help me?", "Do you have a sister?",
                                     "I am looking for someone to trust."};
// Four exchanges of two lines each, told apart by their number.
std::vector<std::string_view> fourExchanges() { return {"q1*a1", "q2*a2", "q3*a3", "q4*a4"}; }

// Runs the panel inside the loaded game scene rather than on its own, so keys, items, gun and
// rooms react as they do in play. The tests build a character, trigger it, drive it with keys or
// taps, and then compare the visible state through speaking(), choosing() and closed().
class DialoguePanel : public testing_support::GameScene {
protected:
    // The order counts: the scene must be loaded before the lookups, and the lookups done before
    // the map can be waited for. The trace opens last, so events() counts from the start of the
    // test body and not from the loading.
    void SetUp() override {
        loadGameScene();
        pc = w().findObjectOfType<PlayerController>();
        ASSERT_NE(pc, nullptr);
        ASSERT_TRUE(pc->dialogueUI);
        panel = pc->dialogueUI.get();
        rc = w().findObjectOfType<RoomController>();
        game = w().findObjectOfType<Game>();
        ASSERT_TRUE(rc && game);
        // character() parents its object to activeRoom, and HandOver copies currRoom, so neither
        // may run before the map is built. The 600 bounds the wait, and running out of it fails
        // the setup.
        ASSERT_TRUE(driver.runUntil([&] { return rc->MapBuilt() && rc->activeRoom; }, 600));
        ASSERT_TRUE(trace->open((dir / "trace.jsonl").string()));
    }
    // A character in the current room with these stages; T's own are built first and dropped.
    template <class T = Talker>
    T& character(std::vector<DialoguePtr> stages, const char* name = "Character") {
        // The character hangs under the room the player is in. The stages given are moved in, so a
        // test that needs them again has to build them anew.
        eng::Object& o = w().createObject(name, rc->activeRoom.get());
        o.setTag("NPC");
        T& t = o.addComponent<T>();
        t.EnsureStages();
        t.dialogues = std::move(stages);
        return t;
    }
    // The right answer counts from 1, and 0 means that none is right. Exchange n is played for
    // answer n, and '*' separates its lines: "One.*Two.*Three." gives three lines whose speakers
    // alternate, starting with the player if playerFirst is set.
    static DialoguePtr stage(bool playerFirst, int right, std::vector<std::string> choices,
                             const std::vector<std::string_view>& exchanges) {
        return Talker::Stage(playerFirst, right, std::move(choices), exchanges);
    }

    // The line as it stands once typed out.
    std::string typedOut() {
        // Typing adds one character a frame, so 300 frames finish any line shorter than that.
        // Raise the number before using longer lines, or the helper returns a cut-off text.
        driver.step(300);
        return panel->DialogueText->text;
    }
    void space() { driver.tap("Space"); }
    // Space until the panel closes or a choice opens; the lines typed meanwhile.
    Lines spaceThrough() {
        // The first entry is the line already on show, so call this while a line is being spoken
        // and not during a choice.
        Lines shown{typedOut()};
        // The limit of 20 keeps a panel that fails to close from hanging the test; it also caps
        // how many lines an exchange may have here.
        for (int i = 0; i < 20 && panel->DialogueActive && !panel->decisionActive; ++i) {
            space();
            // The Space after the last line closes the panel or opens a choice, and then no new
            // line has come, so nothing is added. For "q1*a1" the list starts with Q1, the first
            // Space adds A1, and the second ends the loop with two entries.
            if (panel->DialogueActive && !panel->decisionActive) shown.push_back(typedOut());
        }
        return shown;
    }

    // A null reference counts as not shown. activeInHierarchy() is asked because a part can be
    // switched on itself and still be hidden by a parent.
    static bool shown(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }
    bool textShown() const { return panel->DialogueText && panel->DialogueText->object().activeInHierarchy(); }
    // Speaking: the bubble, the line and one portrait on the background.
    bool speaking() const {
        // The != between the two portraits demands exactly one of them: both shown, or neither,
        // fails.
        return panel->DialogueActive && !panel->decisionActive && shown(panel->BGPanel) && shown(panel->PlayerBubble) &&
               textShown() && shown(panel->PlayerIcon) != shown(panel->NPCIcon) && !shown(panel->SelectPanel);
    }
    // Choosing: the four answers on the background, nothing else.
    bool choosing() const {
        // A choice is part of a running talk, so DialogueActive stays true here and decisionActive
        // tells it apart from speaking.
        return panel->DialogueActive && panel->decisionActive && shown(panel->BGPanel) && shown(panel->SelectPanel) &&
               !shown(panel->PlayerBubble) && !textShown() && !shown(panel->PlayerIcon) && !shown(panel->NPCIcon);
    }
    // Checks the flags and the visible parts together, so a panel that clears its state but leaves
    // a portrait or the answers on screen does not pass.
    bool closed() const {
        return !panel->DialogueActive && !panel->decisionActive && !shown(panel->BGPanel) &&
               !shown(panel->SelectPanel) && !shown(panel->PlayerBubble) && !textShown() &&
               !shown(panel->PlayerIcon) && !shown(panel->NPCIcon);
    }

    // Looks at direct children only. A missing name is recorded as a failure without stopping the
    // test; since a reference has to be returned, some other object of the world stands in for it,
    // and later checks on it mean nothing.
    eng::Object& child(const eng::Object& parent, const std::string& name) {
        for (eng::Object* c : parent.children())
            if (c->name() == name) return *c;
        ADD_FAILURE() << "no " << name << " under " << parent.name();
        return *w().allObjects().front();
    }
    // Numbers run from 1 to 4, like the keys and the "index" in the trace.
    eng::Object& choiceButton(int number) { return child(*panel->SelectPanel, "Choice" + std::to_string(number)); }
    std::string answerLabel(int number) {
        return child(choiceButton(number), "Answer").getComponent<eng::UiText>()->text;
    }
    // Returns what has been traced under this name since SetUp, so the counts grow over a test
    // with several talks.
    std::vector<nlohmann::json> events(const std::string& name) const {
        return testing_support::traceEvents(dir / "trace.jsonl", name);
    }

    testing_support::TempDir dir;
    // These point into the loaded scene and own nothing; they hold only as long as that scene
    // stays loaded.
    PlayerController* pc = nullptr;
    DialogueUI* panel = nullptr;
    RoomController* rc = nullptr;
    Game* game = nullptr;
};

// --- stages without choices, the speakers and the typing ----------------------------------------

TEST_F(DialoguePanel, AStageWithoutChoicesPlaysAtOnceWithTheSpeakersAlternatingFromTheFirst) {
    // Both rounds share one scene and one trace file, so the check for no "choice" events in the
    // second round covers the first as well.
    for (const bool playerFirst : {true, false}) {
        SCOPED_TRACE(playerFirst ? "player first" : "character first");
        Talker& t = character({stage(playerFirst, 0, kNoChoices, {"One.*Two.*Three."})});
        t.TriggerDialogue();
        std::vector<bool> playerSpoke;
        std::vector<std::string> lines;
        // speaking() is asked right after the trigger and after each Space, with no extra frame
        // between, so the bubble and the portrait have to be in place at once.
        while (speaking()) {
            lines.push_back(typedOut());
            playerSpoke.push_back(shown(panel->PlayerIcon));
            space();
        }
        EXPECT_EQ(lines, (Lines{"ONE.", "TWO.", "THREE."}));
        // With the player first, the three lines give true, false, true; with the character first,
        // false, true, false.
        EXPECT_EQ(playerSpoke, (std::vector<bool>{playerFirst, !playerFirst, playerFirst}));
        EXPECT_TRUE(closed());
        EXPECT_EQ(t.ActiveDialogue, 0);  // no right answer: it never moves on
        EXPECT_TRUE(events("choice").empty()) << "the automatic pick is not the player's";
        // Removes this round's character before the next round adds its own to the same room.
        w().destroy(t.object());
    }
}

TEST_F(DialoguePanel, TypesOneCharacterAFrameInUpperCaseKeepingBlanksLineFeedsAndWholeCharacters) {
    // Chosen for its awkward places: a curly apostrophe of several bytes, a blank before the line
    // feed, and two blanks at the end that trimming would lose.
    const std::string line = "What\u2019s the password? \nThe Password is tolvane  ";
    Talker& t = character({stage(true, 0, kNoChoices, {line})});
    t.TriggerDialogue();
    const std::string whole = eng::upperCase(line);
    // Taken before any frame has passed, so the first entry shows what the trigger itself puts on
    // the panel.
    std::vector<std::string> seen{panel->DialogueText->text};
    // The bound of 200 ends the loop if the whole line never appears; the check on the last entry
    // then fails.
    while (seen.back() != whole && seen.size() < 200) {
        driver.step();
        seen.push_back(panel->DialogueText->text);
    }
    EXPECT_EQ(seen.back(), "WHAT\u2019S THE PASSWORD? \nTHE PASSWORD IS TOLVANE  ");
    // The first character shows when the line starts; then one a frame, the
    // curly apostrophe's three bytes at once.
    EXPECT_EQ(seen.front(), "W");
    // There is one entry per character, not per byte. The line has 49 bytes, and the apostrophe
    // uses three of them for one character, so 47 entries are expected.
    EXPECT_EQ(seen.size(), line.size() - 2);
    // Each entry has to be a true beginning of the final text and longer than the one before. This
    // catches half an apostrophe only together with the count above, as a partial character is
    // still a byte prefix.
    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_TRUE(whole.starts_with(seen[i])) << seen[i];
        ASSERT_GT(seen[i].size(), seen[i - 1].size());
    }
}

TEST_F(DialoguePanel, SpaceDuringTypingCutsTheLineOffAndTypesTheNextFromTheStart) {
    Talker& t = character({stage(true, 0, kNoChoices, {"A rather long first line.*Second."})});
    t.TriggerDialogue();
    // Three frames leave the 25 characters of the first line far from finished, so the Space that
    // follows falls in the middle of the typing.
    driver.step(3);
    space();
    // A single letter shows that the old text was cleared and that the cut-off line's typing no
    // longer adds to the new one.
    EXPECT_EQ(panel->DialogueText->text, "S");
    EXPECT_EQ(typedOut(), "SECOND.");
    const auto lines = events("dialogue");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["text"], "A RATHER LONG FIRST LINE.") << "a line is traced whole, also when cut off";
}

TEST_F(DialoguePanel, TheCharactersPortraitIsItsOwnKindOrTheOneItWasGiven) {
    // NegZwilling sets no portrait here and shows the one of its kind, while the Talker below is
    // given its own by name.
    auto& twin = character<NegZwilling>({stage(false, 0, kNoChoices, {"Hello."})});
    Talker& bouncer = character({stage(false, 0, kNoChoices, {"Hello."})});
    bouncer.portrait = "portrait_bouncer";
    const auto picture = [&] { return panel->NPCIcon->getComponent<eng::UiImage>()->picture; };
    twin.TriggerDialogue();
    EXPECT_EQ(picture(), "portrait_twin");
    EXPECT_TRUE(shown(panel->NPCIcon));
    // The twin's stage has one line, so this Space closes the panel before the second character is
    // triggered.
    space();
    bouncer.TriggerDialogue();
    EXPECT_EQ(picture(), "portrait_bouncer");
    EXPECT_EQ(panel->PlayerIcon->getComponent<eng::UiImage>()->picture, "portrait");
}

// --- choices and their judging --------------------------------------------------------------------

TEST_F(DialoguePanel, TheChoicesShowUpperCasedOnTheBackgroundAndSpaceLeavesThemAlone) {
    // The gun is collected and loaded so that Space could fire it; without bullets the unchanged
    // count below would prove nothing.
    pc->GunCurrBullets = 6;
    pc->GunCollected = true;
    Talker& t = character({stage(true, 3, kFour, fourExchanges())});
    t.TriggerDialogue();
    ASSERT_TRUE(choosing());
    EXPECT_EQ((Lines{answerLabel(1), answerLabel(2), answerLabel(3), answerLabel(4)}),
              (Lines{"HI, HOW ARE YOU?", "CAN YOU HELP ME?", "DO YOU HAVE A SISTER?",
                     "I AM LOOKING FOR SOMEONE TO TRUST."}));
    // Had Space picked an answer, choosing() would turn false and a line would be traced.
    space();
    driver.step(5);
    EXPECT_TRUE(choosing());
    EXPECT_EQ(pc->GunCurrBullets, 6) << "Space during a talk never fires";
    EXPECT_TRUE(events("dialogue").empty());
}

// One row sets the right answer of the first stage against the key pressed, and says whether the
// talk goes on.
struct Judging {
    const char* name;
    int right;       // of the first stage
    int picked;      // from 1
    bool advances;   // the second stage opens
};

class Answers : public DialoguePanel, public ::testing::WithParamInterface<Judging> {};

TEST_P(Answers, ARightAnswerOpensTheNextStageWhenItsExchangeEndsAndAnyOtherClosesThePanel) {
    const Judging& c = GetParam();
    // Both stages carry the same labels, so ActiveDialogue is what tells them apart after the
    // exchange.
    Talker& t = character({stage(true, c.right, kFour, fourExchanges()), stage(true, 1, kFour, fourExchanges())});
    t.TriggerDialogue();
    driver.tap(std::to_string(c.picked));
    const std::string q = "Q" + std::to_string(c.picked), a = "A" + std::to_string(c.picked);
    // The picked answer's own exchange plays in full whether it was right or wrong. With 3 right
    // and 1 picked, Q1 and A1 are heard before the panel closes.
    EXPECT_EQ(spaceThrough(), (Lines{q, a}));
    if (c.advances) {
        EXPECT_TRUE(choosing()) << "the next stage's choices, on at once";
        EXPECT_EQ(t.ActiveDialogue, 1);
    } else {
        EXPECT_TRUE(closed());
        EXPECT_EQ(t.ActiveDialogue, 0);
        // Triggering again shows that a wrong answer leaves the character ready for another try,
        // with nothing kept from the failed one.
        t.TriggerDialogue();
        EXPECT_TRUE(choosing()) << "the next talk offers the same stage";
        EXPECT_EQ(answerLabel(1), "HI, HOW ARE YOU?");
    }
}

// With 0 as the right answer, both ends of the range, 1 and 4, are tried, so neither a zero-based
// index nor a wrap past the end may count as right. The names passed to the lambda become test
// names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Judged, Answers,
                         ::testing::Values(Judging{"Right", 3, 3, true}, Judging{"Wrong", 3, 1, false},
                                           Judging{"RightIsTheFourth", 4, 4, true},
                                           Judging{"NoneIsRight", 0, 1, false}, Judging{"NoneIsRightNotEvenZero", 0, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last stage opened by a right answer keeps the talk going: the player
// stays held, Space does not fire, and its own right answer ends the talk.
TEST_F(DialoguePanel, ALastStageOpenedByARightAnswerKeepsTheTalkActiveUntilItsExchangeEnds) {
    pc->GunCurrBullets = 6;
    pc->GunCollected = true;
    // The second stage differs in its first speaker and its right answer, so settings left over
    // from the first stage would show.
    Talker& t = character({stage(true, 1, kFour, fourExchanges()), stage(false, 2, kFour, fourExchanges())});
    t.TriggerDialogue();
    driver.tap("1");
    spaceThrough();
    ASSERT_TRUE(choosing());

    // D is held for several frames and then released, with one more frame after it, to show that
    // the walking keys stay without effect between the two stages.
    driver.press("D");
    driver.step(3);
    driver.release("D");
    driver.step();
    EXPECT_FALSE(pc->playerMoving);
    space();
    EXPECT_EQ(pc->GunCurrBullets, 6);
    EXPECT_TRUE(choosing());

    driver.tap("2");
    EXPECT_TRUE(speaking());
    EXPECT_TRUE(shown(panel->NPCIcon)) << "this stage lets the character speak first";
    EXPECT_EQ(spaceThrough(), (Lines{"Q2", "A2"}));
    EXPECT_TRUE(closed());
    // Answering the last stage right does not push ActiveDialogue past the end: with two stages it
    // stays at 1, and the next trigger offers that stage again.
    EXPECT_EQ(t.ActiveDialogue, 1) << "the last stage stays the active one";
    t.TriggerDialogue();
    EXPECT_TRUE(choosing());
}

TEST_F(DialoguePanel, ALastStageWithoutChoicesOpenedByARightAnswerSpeaksWithItsPortraits) {
    // The last stage names 1 as right although it has no choices and no successor, so the talk
    // must end there and not look for a third stage.
    Talker& t = character({stage(true, 2, kFour, fourExchanges()), stage(true, 1, kNoChoices, {"Then go.*I will."})});
    t.TriggerDialogue();
    driver.tap("2");
    // Neither Space waits for the typing: the first cuts q2 off, the second a2.
    space();  // past q2
    space();  // past a2: the last stage speaks at once
    EXPECT_TRUE(speaking());
    EXPECT_TRUE(shown(panel->PlayerIcon));
    EXPECT_EQ(spaceThrough(), (Lines{"THEN GO.", "I WILL."}));
    EXPECT_TRUE(closed());
}

// --- keys and pointer -------------------------------------------------------------------------------

// Every item in the list would show the notice or open the inventory if its
// key got through.
TEST_F(DialoguePanel, NumberKeysDuringTheChoicesAnswerAndNeverReachTheItems) {
    *pc->ActiveItems = {Items::Notepad, Items::Money, Items::Vinyl, Items::Evidence, Items::Vinyl};
    const std::vector<Items> items = *pc->ActiveItems;
    Talker& t = character({stage(true, 0, kFour, fourExchanges())});
    // No answer is right, so the character stays on its one stage and can be triggered afresh in
    // each round.
    for (int key = 1; key <= 5; ++key) {
        SCOPED_TRACE("key " + std::to_string(key));
        t.TriggerDialogue();
        ASSERT_TRUE(choosing());
        driver.tap(std::to_string(key));
        EXPECT_FALSE(pc->Inventory->InvActive);
        EXPECT_FALSE(shown(panel->NotUsableDisplay));
        EXPECT_EQ(*pc->ActiveItems, items);
        // Key 5 must leave the choice open. Answering with 4 then ends this round like the others,
        // and that is why the picks below read 1, 2, 3, 4, 4.
        if (key == 5) {
            EXPECT_TRUE(choosing()) << "5 is no answer";
            driver.tap("4");
        } else {
            EXPECT_EQ(typedOut(), "Q" + std::to_string(key));
        }
        spaceThrough();
        ASSERT_TRUE(closed());
    }
    std::vector<int> picked;
    for (const auto& e : events("choice")) picked.push_back(e["index"]);
    EXPECT_EQ(picked, (std::vector<int>{1, 2, 3, 4, 4}));

    // Once the talk is over the keys are the items' again.
    *pc->ActiveItems = {Items::Healthpack};
    // Starting at 1 makes the use of the pack visible as the step to 2.
    pc->PlayerCurrHP = 1;
    driver.tap("1");
    EXPECT_EQ(pc->PlayerCurrHP, 2);
}

TEST_F(DialoguePanel, TwoNumberKeysInOneFrameGiveOneAnswer) {
    Talker& t = character({stage(true, 0, kFour, fourExchanges())});
    t.TriggerDialogue();
    // Both keys go down before a single frame is stepped, so the panel sees them together. 2 is
    // both the first pressed and the lower number; the test does not tell which of the two
    // decides.
    driver.press("2");
    driver.press("3");
    driver.step();
    EXPECT_EQ(typedOut(), "Q2");
    EXPECT_EQ(events("choice").size(), 1u);
}

TEST_F(DialoguePanel, TheChoiceButtonsShowTheirKeysAndAClickAnswersAsTheKeyWould) {
    Talker& t = character({stage(true, 0, kFour, fourExchanges())});
    t.TriggerDialogue();
    for (int n = 1; n <= 4; ++n) {
        // Compares places as laid out on screen, since the numbers are children of SelectPanel
        // beside the buttons, not of the buttons themselves.
        const auto button = placed(choiceButton(n));
        ASSERT_TRUE(button);
        // The number sits on its own button.
        bool numbered = false;
        for (eng::Object* c : panel->SelectPanel->children())
            if (const auto* label = c->getComponent<eng::UiText>(); label && label->text == std::to_string(n)) {
                // It is enough that the middle of the number lies within the button; its edges may
                // reach beyond.
                const auto r = placed(*c);
                numbered = r && button->contains(r->center());
            }
        EXPECT_TRUE(numbered) << "choice " << n;
    }
    // The click has to leave the same marks as key 3: the third exchange, and one traced "choice"
    // with index 3.
    tapOn(choiceButton(3));
    EXPECT_EQ(typedOut(), "Q3");
    ASSERT_EQ(events("choice").size(), 1u);
    EXPECT_EQ(events("choice")[0]["index"], 3);

    // The continue prompt advances for those without a keyboard.
    tapOn(*w().find("DialogueContinue"));
    EXPECT_EQ(typedOut(), "A3");
    tapOn(*w().find("DialogueContinue"));
    EXPECT_TRUE(closed());
}

// The keys' outline over the answers: where a row of presses leaves it, and
// the answer E then takes, the same as that answer's number key.
struct OutlineWalk {
    const char* name;
    std::vector<std::string> keys;
    int answer;  // from 1
};

class AnswerOutline : public DialoguePanel, public ::testing::WithParamInterface<OutlineWalk> {
protected:
    // Gives the first focused button from 1 to 4, or 0 when none has the outline. Focus is read
    // from the buttons, so it can also be asked after the choice has closed.
    int outlined() {
        for (int n = 1; n <= 4; ++n)
            if (choiceButton(n).getComponent<eng::UiButton>()->focused) return n;
        return 0;
    }
};

TEST_P(AnswerOutline, TheArrowsAndWSMoveItWithoutWalkingAndETakesTheOutlinedAnswer) {
    const OutlineWalk& c = GetParam();
    Talker& t = character({stage(true, 0, kFour, fourExchanges())});
    t.TriggerDialogue();
    // One frame passes before the outline is read.
    driver.step();
    ASSERT_TRUE(choosing());
    EXPECT_EQ(outlined(), 1) << "the outline starts on the first answer";
    // Position is compared as well as playerMoving, so a short step that is already over by the
    // time of the check is still noticed.
    const eng::Vec3 stood = pc->object().position();
    for (const std::string& key : c.keys) driver.tap(key);
    driver.step(10);
    EXPECT_EQ(outlined(), c.answer);
    EXPECT_FALSE(pc->playerMoving);
    EXPECT_LT(glm::length(pc->object().position() - stood), 1e-4f) << "the keys never walk him during a choice";
    // Return and Space still leave a choice alone.
    driver.tap("Return");
    driver.tap("Space");
    EXPECT_TRUE(choosing());
    EXPECT_TRUE(events("choice").empty());

    driver.tap("E");
    EXPECT_EQ(typedOut(), "Q" + std::to_string(c.answer));
    ASSERT_EQ(events("choice").size(), 1u);
    EXPECT_EQ(events("choice")[0]["index"], c.answer);
    EXPECT_EQ(outlined(), 0) << "no outline once the answers are gone";
}

// The outline stops at both ends and does not wrap. Four times Right from 1 goes 2, 3, 4, 4, where
// wrapping would end on 1. Left, S, S, S stays on 1 and then reaches 4, where wrapping would end
// on 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerOutline,
    ::testing::Values(OutlineWalk{"Untouched", {}, 1}, OutlineWalk{"Down", {"Down"}, 2},
                      OutlineWalk{"STwice", {"S", "S"}, 3}, OutlineWalk{"RightStopsAtTheLast", {"Right", "Right", "Right", "Right"}, 4},
                      OutlineWalk{"DownDownUp", {"Down", "Down", "Up"}, 2}, OutlineWalk{"WStopsAtTheFirst", {"W", "W"}, 1},
                      OutlineWalk{"LeftThenS", {"Left", "S", "S", "S"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialoguePanel, TheOutlineStartsOnTheFirstAnswerOfEveryChoice) {
    Talker& t = character({stage(true, 3, kFour, fourExchanges()), stage(true, 1, kFour, fourExchanges())});
    t.TriggerDialogue();
    // Two steps down put the outline on answer 3, the right one, and E takes it. The next choice
    // must then start on 1 again, not where the outline was left.
    driver.tap("S");
    driver.tap("S");
    driver.tap("E");
    spaceThrough();
    ASSERT_TRUE(choosing()) << "the right answer opens the second stage";
    driver.step();
    EXPECT_TRUE(choiceButton(1).getComponent<eng::UiButton>()->focused);
    EXPECT_FALSE(choiceButton(3).getComponent<eng::UiButton>()->focused);
}

// Each side of the panel names its speaker on a plate shown with the portrait.
TEST_F(DialoguePanel, ThePlateBesideTheShownPortraitNamesWhoSpeaks) {
    // Looks through what is laid out at this screen size, so a hidden plate is not found and gives
    // "none". The cast relies on the object named "SpeakerName" being a text control; giving that
    // name to another kind of control would break it.
    auto named = [&]() -> std::string {
        for (const auto& p : ui->layout({1280.f, 720.f}))
            if (p.control->object().name() == "SpeakerName") return static_cast<eng::UiText*>(p.control)->text;
        return "none";
    };
    auto& twin = character<NegZwilling>({stage(true, 1, kFour, fourExchanges())}, "Twin");
    twin.TriggerDialogue();
    EXPECT_EQ(named(), "none") << "no plate while choosing";
    driver.tap("1");
    driver.step();
    EXPECT_EQ(named(), "DETECTIVE DREVIN");
    // Space moves from the player's q1 to the character's a1, so the plate must change along with
    // the portrait.
    space();
    EXPECT_EQ(named(), "THE TWIN");
    spaceThrough();
    ASSERT_TRUE(closed());

    auto& stranger = character({stage(false, 0, kNoChoices, {"Evening."})}, "Stranger");
    stranger.TriggerDialogue();
    driver.step();
    EXPECT_EQ(named(), "A STRANGER");
}

// --- the notepad hand-over -----------------------------------------------------------------------------

class HandOver : public DialoguePanel {
protected:
    // Puts two talks on one object: the one that hands over the notepad, and the one that replaces
    // it and starts disabled. Only the hand-over may enable the second, which is how the tests see
    // that it took place.
    void SetUp() override {
        DialoguePanel::SetUp();
        twin = &character<PosZwillingPWDialogue>(
            {stage(true, 2, kFour, fourExchanges()), stage(true, 1, kFour, fourExchanges())}, "Twin");
        after = &twin->object().addComponent<PosZwillingAfterPW>();
        after->EnsureStages();
        after->dialogues = {stage(true, 0, kNoChoices, {"Good luck."})};
        after->setEnabled(false);
        // The twin gets an animator here so that its "Give" trigger can be read; the player's own
        // comes from the scene.
        twinAnim = &twin->object().addComponent<eng::Animator>();
        playerAnim = pc->object().getComponent<eng::Animator>();
        riddle = w().findObjectOfType<riddleController>();
        ASSERT_TRUE(playerAnim && riddle);
        // A copy, because currRoom changes once the player leaves, and the tests need the cell
        // where the talk was held.
        twinCell = *rc->currRoom;
    }
    // Both stages answered right, up to the last line of the last exchange.
    void answerBoth() {
        // The path is 2, Q2, A2, then 1, Q1, A1. It stops with A1 typed out and the panel still
        // open, so the caller's next Space is what ends the talk and sets off the hand-over.
        twin->TriggerDialogue();
        driver.tap("2");
        spaceThrough();
        ASSERT_TRUE(choosing());
        driver.tap("1");
        typedOut();
        space();
        typedOut();
    }
    // The cell holds the two indices into the game's room grid, in that order.
    int roomValue(const std::vector<int32_t>& cell) const { return game->rooms[static_cast<size_t>(cell[0])][static_cast<size_t>(cell[1])]; }

    PosZwillingPWDialogue* twin = nullptr;
    PosZwillingAfterPW* after = nullptr;
    eng::Animator* twinAnim = nullptr;
    eng::Animator* playerAnim = nullptr;
    riddleController* riddle = nullptr;
    std::vector<int32_t> twinCell;
};

TEST_F(HandOver, TheEffectsComeAtOnceInTheTwinsRoomAndOnlyTheAnimationWaits) {
    eng::log::Capture log;
    answerBoth();
    // Answering right is not enough: until the last line is left, nothing has been handed over.
    EXPECT_FALSE(riddle->SavePasswordfound);
    space();  // the exchange ends
    EXPECT_TRUE(closed());
    EXPECT_TRUE(riddle->SavePasswordfound);
    EXPECT_TRUE(pc->HasItem(Items::Notepad));
    EXPECT_FALSE(twin->enabled());
    EXPECT_TRUE(after->enabled());
    EXPECT_EQ(roomValue(twinCell), 1);
    EXPECT_TRUE(game->NotepadGiven);
    EXPECT_TRUE(twinAnim->getTrigger("Give"));
    EXPECT_TRUE(playerAnim->getTrigger("PickUp"));
    // While the wait runs, its name stands in debugText; the log gets it only when the wait is
    // over, so the log entry marks the end.
    EXPECT_EQ(panel->debugText->text, "NoteBookWait");
    EXPECT_FALSE(log.contains("NoteBookWait"));

    // Straight out of the room: the state stays with the twin's cell.
    rc->ChangeRoom(1);
    driver.step();
    ASSERT_NE(*rc->currRoom, twinCell);
    EXPECT_NE(roomValue(*rc->currRoom), 1);
    EXPECT_EQ(roomValue(twinCell), 1);

    // The two runs bracket the end of the wait: after 0.45 seconds the trigger is still set, and
    // 0.1 seconds later both are cleared. Leaving the room must not cut it short.
    driver.run(0.45);
    EXPECT_TRUE(playerAnim->getTrigger("PickUp"));
    driver.run(0.1);
    EXPECT_FALSE(twinAnim->getTrigger("Give"));
    EXPECT_FALSE(playerAnim->getTrigger("PickUp"));
    EXPECT_EQ(log.count("NoteBookWait"), 1);
}

TEST_F(HandOver, ANewLineDuringTheWaitEndsTheAnimationAtOnce) {
    eng::log::Capture log;
    answerBoth();
    space();
    ASSERT_TRUE(playerAnim->getTrigger("PickUp"));
    after->TriggerDialogue();
    EXPECT_EQ(typedOut(), "GOOD LUCK.");
    EXPECT_FALSE(twinAnim->getTrigger("Give"));
    EXPECT_FALSE(playerAnim->getTrigger("PickUp"));
    // Runs well past the time the wait would have needed. A second log entry would mean that the
    // old wait had gone on after being ended early.
    driver.run(1.0);
    EXPECT_EQ(log.count("NoteBookWait"), 1);
}

TEST_F(HandOver, AWrongLastAnswerKeepsTheNotepad) {
    twin->TriggerDialogue();
    driver.tap("2");
    spaceThrough();
    // The second stage has 1 as its right answer, so 3 is wrong even though the first stage was
    // passed.
    driver.tap("3");
    spaceThrough();
    EXPECT_TRUE(closed());
    EXPECT_FALSE(riddle->SavePasswordfound);
    EXPECT_TRUE(twin->enabled());
    EXPECT_FALSE(after->enabled());
    // The room keeps the value 0; the hand-over would have set it to 1.
    EXPECT_EQ(roomValue(twinCell), 0);
    EXPECT_FALSE(twinAnim->getTrigger("Give"));
}

// --- characters that are not like the others ------------------------------------------------------------

TEST_F(DialoguePanel, TheGramophonePlaysOnlyTheEntryItWasSetTo) {
    // Each entry names 1 as right and a third one follows the chosen entry, yet the talk has to
    // end after entry two.
    auto& gramophone = character<GramophonDialogue>({stage(false, 1, kNoChoices, {"Entry one."}),
                                                     stage(false, 1, kNoChoices, {"Entry two.*Still two."}),
                                                     stage(false, 1, kNoChoices, {"Entry three."})});
    gramophone.ActiveDialogue = 1;
    gramophone.TriggerDialogue();
    EXPECT_EQ(spaceThrough(), (Lines{"ENTRY TWO.", "STILL TWO."}));
    EXPECT_TRUE(closed());
    EXPECT_EQ(events("dialogue").size(), 2u);
}

TEST_F(DialoguePanel, ACharacterDestroyedDuringTheTalkLetsItsLinesEndAndThenClosesThePanel) {
    Talker& t = character({stage(true, 1, kNoChoices, {"Found it.*A record."}), stage(true, 0, kNoChoices, {"Next."})});
    t.TriggerDialogue();
    // The frame after the destroy lets it take effect, so that the panel's reference to its
    // trigger is empty before the lines go on.
    w().destroy(t.object());
    driver.step();
    ASSERT_FALSE(panel->activeTrigger);
    // The stage has a right answer and a successor, but with its character gone "Next." is not
    // played. The lines already under way do not depend on the character.
    EXPECT_EQ(spaceThrough(), (Lines{"FOUND IT.", "A RECORD."}));
    EXPECT_TRUE(closed());
}

// Each row is sound except for one flaw, so that a failure points to the check concerned.
struct Malformed {
    const char* name;
    int stages;      // 0 for an empty list
    int active;      // ActiveDialogue
    int choices;     // labels of the stage (0: a stage without choices)
    int exchanges;   // exchanges of the stage
    bool nullStage;
};

class MalformedContent : public DialoguePanel, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedContent, ClosesThePanelWithOneProblemLine) {
    const Malformed& c = GetParam();
    std::vector<DialoguePtr> stages;
    for (int i = 0; i < c.stages; ++i) {
        // A count above 0 takes that many labels from the front of kFour; 0 stands for a stage
        // without choices, not for an empty label list.
        std::vector<std::string> labels = c.choices ? std::vector<std::string>(kFour.begin(), kFour.begin() + c.choices)
                                                    : kNoChoices;
        std::vector<std::string_view> exchanges = fourExchanges();
        // Shrinks the four exchanges to the count wanted, apart from the labels, so that the two
        // can disagree.
        exchanges.resize(static_cast<size_t>(c.exchanges));
        stages.push_back(c.nullStage ? nullptr : stage(true, 1, labels, exchanges));
    }
    Talker& t = character(stages);
    t.ActiveDialogue = c.active;
    // Capturing starts after the character is built, so the single problem counted below comes
    // from the trigger and what follows it.
    eng::log::Capture log;
    t.TriggerDialogue();
    driver.step(3);
    EXPECT_TRUE(closed());
    EXPECT_EQ(log.problems().size(), 1u);
    space();  // and nothing is left behind to advance
    // Called directly as well, since a closed panel may not pass Space on. It must neither reopen
    // anything nor report the problem a second time.
    panel->DisplayNextSentence();
    EXPECT_TRUE(closed());
    EXPECT_EQ(log.problems().size(), 1u);
}

// Valid positions run from 0 to the number of stages less one: with two stages, 2 is just past the
// end, and -1 lies before the start. Labels and exchanges are each tried one short of the other.
INSTANTIATE_TEST_SUITE_P(
    Content, MalformedContent,
    ::testing::Values(Malformed{"NoStages", 0, 0, 4, 4, false}, Malformed{"ActivePastTheEnd", 2, 2, 4, 4, false},
                      Malformed{"ActiveBelowZero", 1, -1, 4, 4, false},
                      Malformed{"ThreeExchanges", 1, 0, 4, 3, false}, Malformed{"ThreeChoices", 1, 0, 3, 4, false},
                      Malformed{"NoExchangeWithoutChoices", 1, 0, 0, 0, false},
                      Malformed{"NullStage", 1, 0, 4, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the trace ----------------------------------------------------------------------------------------------

TEST_F(DialoguePanel, TracesTheChoicesTheAnswerAndEachLineWithItsCharacterAndSpeaker) {
    // Only the third exchange is played; the others are fillers whose text would stand out if the
    // wrong one were traced.
    auto& twin = character<NegZwilling>({stage(true, 3, kFour,
                                                {"a*b", "c*d", "Do you have a sister?*Why do you want to know that?",
                                                 "e*f"})});
    twin.TriggerDialogue();
    driver.tap("3");
    spaceThrough();

    const auto choices = events("choices");
    ASSERT_EQ(choices.size(), 1u);
    // The trace gives the type of the character, not its object's name, which is "Character" here.
    EXPECT_EQ(choices[0]["character"], "NegZwilling");
    EXPECT_EQ(choices[0]["options"], nlohmann::json({"HI, HOW ARE YOU?", "CAN YOU HELP ME?", "DO YOU HAVE A SISTER?",
                                                     "I AM LOOKING FOR SOMEONE TO TRUST."}));
    const auto choice = events("choice");
    ASSERT_EQ(choice.size(), 1u);
    EXPECT_EQ(choice[0]["index"], 3);
    const auto lines = events("dialogue");
    ASSERT_EQ(lines.size(), 2u);
    // Time and frame differ from run to run, so they are copied from the event itself. Comparing
    // the whole object still shows that it has no other fields than these.
    EXPECT_EQ(lines[0], (nlohmann::json{{"t", lines[0]["t"]}, {"frame", lines[0]["frame"]}, {"event", "dialogue"},
                                        {"character", "NegZwilling"}, {"speaker", "player"},
                                        {"text", "DO YOU HAVE A SISTER?"}}));
    EXPECT_EQ(lines[1]["speaker"], "character");
    EXPECT_EQ(lines[1]["text"], "WHY DO YOU WANT TO KNOW THAT?");
}

}  // namespace

// The first notebook speaks its own line when it is picked up: it is taken
// and still in place when the talk is asked for, and hidden after.
TEST_F(DialoguePanel, TheFirstNotebookSpeaksItsOwnLineWhenPickedUp) {
    eng::Object& book = w().createObject("Notizbuch1", rc->activeRoom.get());
    book.setTag("Collectable");
    // Places the book in front of the player and at a height of one unit above his position, for
    // the F key to pick it up.
    book.setPosition(pc->object().position() + pc->object().forward() * 0.6f + eng::Vec3(0.f, 1.f, 0.f));
    book.addComponent<eng::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    book.addComponent<collectable>().Name = "Notizbuch1";
    // The stages are not replaced as character() does, so the line expected below is the
    // notebook's own content.
    auto& text = book.addComponent<Password1Found>();
    driver.step();
    driver.tap("F");
    driver.run(1.0);
    // The trigger has to stay the panel's active one although its object is hidden by now;
    // otherwise the talk would lose its character while the line is still on show.
    EXPECT_EQ(panel->activeTrigger.get(), &text);
    EXPECT_TRUE(book.getComponent<collectable>()->taken);
    EXPECT_FALSE(book.activeSelf());
    EXPECT_TRUE(pc->riddleC->BouncePasswordfound);
    EXPECT_EQ(spaceThrough(),
              (Lines{"I FOUND A NOTEBOOK WITH A PASSWORD WRITTEN DOWN. I WONDER IF I CAN USE THIS LATER."}));
    EXPECT_TRUE(closed());
}
