/*
 * Lays the case out as an ordered list of steps and drives a CaseWalker through them. playCase
 * wraps each step in a closure and runs them one after another; take carries a step out by going
 * to the room, acting, and checking the game's facts for the change the act should have made. The
 * first step that stops or fails its check ends the script, and its reason is passed up in the
 * returned Walked. The script keeps no game state of its own: later steps build on what earlier
 * ones changed in the game.
 */
#include "app/bots/story_script.h"

#include <utility>
#include <vector>

#include "dialogue/DialogueTrigger.h"
#include "engine/core/object.h"
#include "player/collectable.h"

namespace tolvane {

// The name is moved into the closure, so the test stays valid after the caller's string is gone.
ObjectTest collectableNamed(std::string name) {
    return [name = std::move(name)](const eng::Object& o) {
        const auto* c = o.getComponent<collectable>();
        return c && c->Name == name;
    };
}

// An object may carry several triggers, so all are looked at. The whole name must match:
// "PosZwillingDialogue" does not pick an object that has only "PosZwillingPWDialogue", and
// playCase relies on that to tell the two meetings apart.
ObjectTest castMember(std::string className) {
    return [className = std::move(className)](const eng::Object& o) {
        for (const DialogueTrigger* t : o.getComponents<DialogueTrigger>())
            if (t->className() == className) return true;
        return false;
    };
}

}  // namespace tolvane

namespace tolvane::bots {

namespace {

enum class Act { PickUp, Talk, Use };
// The texts are bare pointers and are meant for literals. The item comes last with a default so
// that a step can leave it out; paying the informant is the one that sets it.
struct Step {
    const char* name;
    Act act;
    ObjectTest where;
    const char* what;
    // What the act must have changed; it may run frames (an end screen awaited).
    std::function<Walked<bool>(CaseWalker&)> done;
    const char* notDone;
    Items item = Items::Notepad;  // what a Use uses
};

// A check of the facts alone.
std::function<Walked<bool>(CaseWalker&)> holds(bool (*check)(const CaseFacts&)) {
    return [check](CaseWalker& w) -> Walked<bool> { return check(w.facts()); };
}

Walked<> take(CaseWalker& w, const Step& s) {
    if (auto r = w.beginStep(s.name); !r) return r;
    if (auto r = w.goToRoomWith(s.where, s.what); !r) return r;
    Walked<> acted;
    switch (s.act) {
        case Act::PickUp: acted = w.pickUp(s.where, s.what); break;
        case Act::Talk: acted = w.talkTo(s.where, s.what); break;
        case Act::Use: acted = w.useItemNear(s.item, s.where, s.what); break;
    }
    if (!acted) return acted;
    // Two answers in one: the Walked tells whether the walk could go on, its value whether the act
    // worked. A stopped check passes on its own reason; a plain false is reported with notDone and
    // the room.
    const Walked<bool> done = s.done(w);
    if (!done) return done.stop();
    if (!*done) return stop(std::string(s.notDone) + " (in " + w.where() + ")");
    w.stepDone(s.name);
    return {};
}

}  // namespace

Walked<> playCase(CaseWalker& w, int menuAfter) {
    std::vector<std::function<Walked<>()>> steps;
    // The checks form a chain. Finding money needs moneyFound above 0 and paying needs it back at
    // 0; the notebook must set bouncePassword and the bouncer must clear it.
    const Step first[] = {
        {"talk to the good twin", Act::Talk, castMember("PosZwillingDialogue"), "the good twin",
         holds([](const CaseFacts& f) { return f.twinAtLastStage; }), "the good twin did not reach her last stage"},
        {"find money", Act::PickUp, collectableNamed("Money"), "money",
         holds([](const CaseFacts& f) { return f.moneyFound > 0; }), "no money was found"},
        {"talk to the informant", Act::Talk, castMember("InfromantDialogue"), "the informant",
         holds([](const CaseFacts& f) { return f.informantAsked; }), "the informant did not ask for money"},
        {"pay the informant", Act::Use, castMember("InfromantDialogue"), "the informant",
         holds([](const CaseFacts& f) { return f.moneyFound == 0 && !f.holdsMoney; }),
         "the informant did not take the money", Items::Money},
        {"find the first notebook", Act::PickUp, collectableNamed("Notizbuch1"), "the first notebook",
         holds([](const CaseFacts& f) { return f.bouncePassword; }), "the first notebook gave no password"},
        {"show the armoured bouncer the password", Act::Use, castMember("SkelettNotizbuch"), "the armoured bouncer",
         holds([](const CaseFacts& f) { return !f.bouncePassword && !f.bouncerShown; }),
         "the armoured bouncer is still there"},
    };
    // Each closure keeps its own copy of the Step but only a reference to the walker, so the list
    // must not outlive this call.
    for (const Step& s : first) steps.push_back([&w, s] { return take(w, s); });
    steps.push_back([&w] {
        w.reopenPassages();  // the bouncer may have stood in a passage
        // The good twin hands the second notebook over; a map without her has it lying somewhere.
        const auto safePassword = holds([](const CaseFacts& f) { return f.savePassword; });
        // Asked when the step runs, not when the list is built: the answer depends on the rooms
        // reachable once the bouncer is gone.
        if (w.hasRoomWith(castMember("PosZwillingPWDialogue")))
            return take(w, {"get the second notebook", Act::Talk, castMember("PosZwillingPWDialogue"),
                             "the good twin with the notepad", safePassword, "no safe password was found"});
        return take(w, {"get the second notebook", Act::PickUp, collectableNamed("Notizbuch2"), "the second notebook",
                         safePassword, "no safe password was found"});
    });
    steps.push_back([&w] {
        return take(w, {"open the safe", Act::Use, castMember("SaveNotizbuch"), "the safe",
                         holds([](const CaseFacts& f) { return f.safeOpened && f.holdsEvidence; }),
                         "the safe did not open"});
    });
    steps.push_back([&w] {
        return take(w, {"find the record", Act::PickUp, collectableNamed("Platte"), "the record",
                         holds([](const CaseFacts& f) { return f.recordFound && f.holdsVinyl; }),
                         "the record was not found"});
    });
    steps.push_back([&w] {
        // Has to come before the talk, because that talk brings on the ending, which would
        // otherwise stop the walk.
        w.expectEnd();
        const auto closed = [](CaseWalker& cw) -> Walked<bool> {
            // The end screen may take some frames to show, so up to 120 are run. None in that time
            // gives 0, which fails the comparison like any wrong ending.
            const Walked<int> end = cw.awaitEnd(120);
            if (!end) return end.stop();
            return *end == 3;
        };
        if (auto r = take(w, {"close the case at the gramophone", Act::Talk, castMember("GramophonDialogue"),
                              "the gramophone", closed, "the end screen of the closed case did not appear"});
            !r)
            return r;
        w.note("case closed");
        return Walked<>{};
    });

    if (auto r = w.start(); !r) return r;
    for (size_t k = 0; k < steps.size(); ++k) {
        // Compared before step k runs, so k steps are done by then: 3 goes to the menu between
        // asking the informant and paying him, 0 before the first step. The default -1 matches
        // nothing.
        if (static_cast<int>(k) == menuAfter)
            if (auto r = w.backToMenuAndContinue(); !r) return r;
        if (auto r = steps[k](); !r) return r;
    }
    return {};
}

}  // namespace tolvane::bots
