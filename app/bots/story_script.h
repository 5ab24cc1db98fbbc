#pragma once
// The case as a script of steps: the good twin, money, the informant and
// his pay, the first notebook, the armoured bouncer, the second notebook
// (from the good twin, else a pick-up), the safe, the record, the
// gramophone. Each step goes to the nearest room whose set holds what it
// wants, acts there, and checks what the act must have changed. The script
// only decides what comes next; a CaseWalker does the walking.
#include <functional>
#include <string>

#include "app/bots/walked.h"
#include "game/Items.h"

namespace eng {
class Object;
}

namespace tolvane {

// Picks objects, of a room set (a template) as of a shown room.
using ObjectTest = std::function<bool(const eng::Object&)>;
// The object carries a collectable of this name ("Gun", "Money", "Platte" ...).
ObjectTest collectableNamed(std::string name);
// The object carries a dialogue trigger of the cast class of this name
// ("PosZwillingDialogue", "SaveNotizbuch" ...), enabled or not.
ObjectTest castMember(std::string className);

}  // namespace tolvane

namespace tolvane::bots {

// What the steps' checks read of the game, as it stands after an act.
struct CaseFacts {
    bool twinAtLastStage = false;  // the good twin of the shown room is at her last stage
    bool informantAsked = false;   // the informant of the shown room is past his first stage
    bool bouncerShown = false;     // the armoured bouncer stands in the shown room
    int moneyFound = 0;
    bool bouncePassword = false, savePassword = false, safeOpened = false, recordFound = false;
    bool holdsMoney = false, holdsEvidence = false, holdsVinyl = false;
};

// What the script asks of the walker; each act as its public piece does it.
class CaseWalker {
public:
    virtual ~CaseWalker() = default;
    // Waits for the map and the first room.
    virtual Walked<> start() = 0;
    // A step begins: its name for a failure, and a health pack fetched when hurt.
    virtual Walked<> beginStep(const std::string& name) = 0;
    virtual Walked<> goToRoomWith(const ObjectTest& test, const std::string& what) = 0;
    virtual Walked<> pickUp(const ObjectTest& test, const std::string& what) = 0;
    virtual Walked<> talkTo(const ObjectTest& test, const std::string& what) = 0;
    virtual Walked<> useItemNear(Items item, const ObjectTest& test, const std::string& what) = 0;
    virtual Walked<> backToMenuAndContinue() = 0;
    // A room reachable now holds a matching object.
    virtual bool hasRoomWith(const ObjectTest& test) = 0;
    // Passages found closed may be open again (a bouncer left).
    virtual void reopenPassages() = 0;
    // From here on the game may end without the walk stopping.
    virtual void expectEnd() = 0;
    // Up to `frames` frames until an end screen shows; its end id (0 none).
    virtual Walked<int> awaitEnd(int frames) = 0;
    virtual CaseFacts facts() = 0;
    // Where the detective is, for a message ("[15,11] (detective_office)").
    virtual std::string where() = 0;
    virtual void stepDone(const std::string& name) = 0;
    virtual void note(const std::string& line) = 0;
};

// The case from the start room to the closed case. With `menuAfter` steps
// done, back to the menu and the saved game continued, then the rest.
Walked<> playCase(CaseWalker& walker, int menuAfter = -1);

}  // namespace tolvane::bots
