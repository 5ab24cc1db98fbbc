// The case's script alone, over a walker that only records what it is asked
// and answers as the game would: the order of the steps, the return to the
// menu, the second notebook's two ways, and where a walk stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/bots/story_script.h"

using namespace tolvane::bots;
using tolvane::ObjectTest;

namespace {

// playCase runs against a walker that moves nobody: requests to act are written to a list, and the
// facts the script reads back change as the act would change them in the game. The tests compare
// that list with the full expected sequence, or look at its last entry and the reason given when a
// walk stops. List and facts build up inside one walker, so each run takes a fresh one, with its
// switches set before playCase is called.
class FakeWalker final : public CaseWalker {
public:
    std::vector<std::string> calls;
    CaseFacts game;
    bool twinHasNotepad = true;
    std::string stopAt;         // an act of this name stops with "blocked"
    // When false, the use still reports success but the money facts stay as they were.
    bool informantTakes = true;

    Walked<> start() override { return record("start"); }
    Walked<> beginStep(const std::string& name) override { return record("step " + name); }
    Walked<> goToRoomWith(const ObjectTest&, const std::string& what) override { return record("go to " + what); }
    // Facts are matched on the script's exact wording, so a renamed item would leave its fact
    // unset. They also change before the call is recorded, even for an act that stopAt then stops.
    Walked<> pickUp(const ObjectTest&, const std::string& what) override {
        // The comma puts both assignments under the one condition.
        if (what == "money") game.moneyFound = 1, game.holdsMoney = true;
        if (what == "the first notebook") game.bouncePassword = true;
        if (what == "the second notebook") game.savePassword = true;
        if (what == "the record") game.recordFound = game.holdsVinyl = true;
        return record("pick up " + what);
    }
    Walked<> talkTo(const ObjectTest&, const std::string& what) override {
        if (what == "the good twin") game.twinAtLastStage = true;
        if (what == "the informant") game.informantAsked = true;
        // Sets the same fact as picking up the second notebook, so the script can go on by either
        // way.
        if (what == "the good twin with the notepad") game.savePassword = true;
        if (what == "the gramophone") ended = true;
        return record("talk to " + what);
    }
    Walked<> useItemNear(Items, const ObjectTest&, const std::string& what) override {
        if (what == "the informant" && informantTakes) game.moneyFound = 0, game.holdsMoney = false;
        if (what == "the armoured bouncer") game.bouncePassword = false;
        if (what == "the safe") game.safeOpened = game.holdsEvidence = true;
        return record("use near " + what);
    }
    Walked<> backToMenuAndContinue() override { return record("menu and back"); }
    // Questions such as this one, facts and where leave no entry in the list, so the tests do not
    // fix how often the script asks them.
    bool hasRoomWith(const ObjectTest&) override { return twinHasNotepad; }
    void reopenPassages() override { calls.push_back("reopen"); }
    void expectEnd() override { calls.push_back("expect the end"); }
    // Gives 3 only after the talk at the gramophone, and 0 before it, whatever number is passed.
    Walked<int> awaitEnd(int) override { return ended ? 3 : 0; }
    CaseFacts facts() override { return game; }
    std::string where() override { return "[1,2] (office)"; }
    void stepDone(const std::string& name) override { calls.push_back("done " + name); }
    void note(const std::string& line) override { calls.push_back("note " + line); }

private:
    bool ended = false;
    // The call is listed before the stop is decided, so a blocked act is the last entry in the
    // list.
    Walked<> record(const std::string& call) {
        calls.push_back(call);
        if (call == stopAt) return stop("blocked");
        return {};
    }
};

// The calls of one step that goes, acts and holds.
std::vector<std::string> step(const std::string& name, const std::string& act, const std::string& what) {
    return {"step " + name, "go to " + what, act + " " + what, "done " + name};
}

// "talk" selects the twin's way to the second notebook; any other value selects the pick-up.
std::vector<std::string> wholeCase(const std::string& secondNotebook) {
    std::vector<std::string> calls{"start"};
    auto add = [&](std::vector<std::string> more) { calls.insert(calls.end(), more.begin(), more.end()); };
    add(step("talk to the good twin", "talk to", "the good twin"));
    add(step("find money", "pick up", "money"));
    add(step("talk to the informant", "talk to", "the informant"));
    add(step("pay the informant", "use near", "the informant"));
    add(step("find the first notebook", "pick up", "the first notebook"));
    add(step("show the armoured bouncer the password", "use near", "the armoured bouncer"));
    // Belongs to no step: it has to come after the bouncer's step is done and before the search
    // for the second notebook begins.
    calls.push_back("reopen");
    add(secondNotebook == "talk" ? step("get the second notebook", "talk to", "the good twin with the notepad")
                                 : step("get the second notebook", "pick up", "the second notebook"));
    add(step("open the safe", "use near", "the safe"));
    add(step("find the record", "pick up", "the record"));
    // Comes before the last step begins, because the talk in that step is what ends the game.
    calls.push_back("expect the end");
    add(step("close the case at the gramophone", "talk to", "the gramophone"));
    calls.push_back("note case closed");
    return calls;
}

// Whole lists are compared, so an extra, missing or swapped call fails as well as a wrong one.
TEST(StoryScript, TheCaseRunsItsStepsInOrderAndTheSecondNotebookComesByEitherWay) {
    for (const bool twin : {true, false}) {
        FakeWalker w;
        w.twinHasNotepad = twin;
        const Walked<> played = playCase(w);
        ASSERT_TRUE(played) << played.why();
        EXPECT_EQ(w.calls, wholeCase(twin ? "talk" : "pick up")) << "twin with the notepad: " << twin;
    }
}

TEST(StoryScript, TheReturnToTheMenuComesAfterTheStepsAskedFor) {
    FakeWalker w;
    // With 3, the return falls after the third step, the talk to the informant, and before the
    // step that pays him.
    ASSERT_TRUE(playCase(w, 3));
    auto expected = wholeCase("talk");
    const auto third = std::find(expected.begin(), expected.end(), "done talk to the informant");
    // Inserting one past the found entry puts the return after that step's "done" line; the name
    // must match an entry exactly.
    expected.insert(third + 1, "menu and back");
    EXPECT_EQ(w.calls, expected);
}

TEST(StoryScript, AWalkStopsAtTheFirstStepThatFailsAndGoesNoFurther) {
    // An act that stops: its reason comes up unchanged.
    FakeWalker blocked;
    // stopAt is compared with the whole recorded text, here that of the walk to the room, so the
    // pick-up itself is never asked for.
    blocked.stopAt = "go to money";
    const Walked<> b = playCase(blocked);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.why(), "blocked");
    EXPECT_EQ(blocked.calls.back(), "go to money");

    // An act that changes nothing it must: the step says what did not happen, and where.
    FakeWalker stingy;
    // The use succeeds while the money is still held, so the script can notice the failure only
    // from the facts. Its reason ends with the text that where() returns.
    stingy.informantTakes = false;
    const Walked<> s = playCase(stingy);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.why(), "the informant did not take the money (in [1,2] (office))");
    // No "done pay the informant" follows, so a step counts as done only once its result has been
    // checked.
    EXPECT_EQ(stingy.calls.back(), "use near the informant");
}

}  // namespace
