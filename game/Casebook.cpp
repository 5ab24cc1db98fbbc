/*
 * Turns the state of the story and the things the player meets into a written casebook: steps,
 * clues, exhibits, people, visited cells and spoken lines, held together in book_. Sync reads a
 * Story against the constant tables below and adds what it newly proves, while the Note methods
 * add what happens in play. New steps, clues, exhibits and people are announced through Add, which
 * stays silent while Load runs. Load must trim the stored book to the story and rebuild heard_
 * before it syncs, since heard_ is a count over the history and has to match it. Changes to the
 * book also reset saved_.
 */
#include "game/Casebook.h"

#include <algorithm>
#include <array>

namespace {

using Story = Casebook::Story;
using Record = Casebook::Record;

// Having passed the door counts as having found the notebook, so a story with armorPassed but no
// bouncerPassword still yields the step, the clue and the exhibit.
bool notebookFound(const Story& s) { return s.bouncerPassword || s.armorPassed; }
bool notepadFound(const Story& s) { return s.notepadGiven || s.savePassword || s.saveOpened; }
// Money alone would not do: once the informant is paid the sum may be back at 0, and Load would
// then strike the bills from the book. With money 0 and informantPaid set they stay held and are
// shown as used.
bool moneyFound(const Story& s) { return s.money > 0 || s.informantPaid; }

// The steps of the story in the order the case tells them; each is written
// once, when the story first holds it.
struct Step {
    const char* text;
    bool (*reached)(const Story&);
};
// The order matters when one Sync finds several steps at once: an empty book and a story with only
// saveOpened gets the notepad step first, then the safe. The text is also the step's identity in a
// stored book. After rewording one, an old book keeps the former sentence as an unknown step and
// gains the new one beside it.
constexpr std::array kSteps{
    Step{"FOUND A FAT ROLL OF BILLS. IN THIS TOWN MONEY OPENS MOUTHS.", moneyFound},
    Step{"FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT.", notebookFound},
    Step{"THE BOUNCER AT THE VAULT HEARD THE PASSWORD AND STEPPED ASIDE.", [](const Story& s) { return s.armorPassed; }},
    Step{"PAID THE INFORMANT. HE SENT ME AFTER THE TWINS.", [](const Story& s) { return s.informantPaid; }},
    Step{"THE GOOD TWIN HANDED ME HER NOTEPAD.", notepadFound},
    Step{"OPENED THE SAFE IN THE VAULT. THE EVIDENCE IS IN MY POCKET.", [](const Story& s) { return s.saveOpened; }},
    Step{"FOUND A RECORD. A GRAMOPHONE MIGHT TELL WHAT IS ON IT.", [](const Story& s) { return s.platteFound; }},
    Step{"PLAYED THE RECORD IN MY OFFICE. CASE CLOSED.", [](const Story& s) { return s.caseClosed; }},
};

// What the notebooks are for: the cast speaks no password aloud, so neither
// does the casebook; it says which door or safe each opens.
struct Fact {
    const char* who;
    const char* text;
    bool (*known)(const Story&);
};
constexpr std::array kFacts{
    Fact{"THE NOTEBOOK", "THE NOTEBOOK I FOUND OPENS THE DOOR THE BOUNCER AT THE VAULT KEEPS.", notebookFound},
    Fact{"THE NOTEPAD", "THE GOOD TWIN'S NOTEPAD OPENS THE SAFE IN THE VAULT.", notepadFound},
};

// The lines of the cast that tell a fact, by the speaking class and a piece
// of the line as the panel types it; the clue quotes the whole line.
struct Spoken {
    std::string_view character;
    std::string_view piece;
};
// Pieces are matched byte for byte, so the apostrophes must be those of the spoken line: some
// entries here use the curly one and others the straight one.
constexpr std::array kSpokenClues{
    Spoken{"InfromantDialogue", "WHAT’S THE SECRET PASSWORD?"},
    Spoken{"InfromantDialogue", "DO YOU HAVE THE MONEY?"},
    Spoken{"InformantDialogueMoney", "SEARCH FOR THE TWINS."},
    Spoken{"InformantDialogueMoney", "THERE’S A GOOD AND A BAD."},
    Spoken{"NegZwilling", "I HAVE A SISTER WHO IS TOO GOOD"},
    Spoken{"PosZwillingDialogue", "I HAVE A SISTER WHO IS NOT A GOOD ONE"},
    Spoken{"PosZwillingDialogue", "I KNOW A PLACE WHERE THEY DEPOSIT SOME EVIDENCE"},
    Spoken{"PosZwillingDialogue", "THERE'S A ROOM WITH A SAFE."},
    Spoken{"PosZwillingPWDialogue", "YESTERDAY I FOUND A NOTEPAD."},
    Spoken{"PosZwillingAfterPW", "YESTERDAY I FOUND A NOTEPAD."},
    Spoken{"SaveDialogue", "TO OPEN THIS SAFE I WILL NEED A PASSWORD."},
    Spoken{"SkelettDialogue", "YOU NEED A PASSWORD"},
    Spoken{"GramophonDialogue", "I NEED ONE LAST IMPORTANT EVIDENCE"},
    Spoken{"GramophonDialogue", "I NEED TO FIND AT LEAST SOME EVIDENCE."},
};

// The story items the evidence page keeps, when each is held and when used.
struct Kind {
    std::string_view kind;
    // Looked up at display time by kind, as the book stores the kind alone; this wording can
    // change without touching stored books, the kind cannot.
    std::string_view text;
    Items icon;
    bool (*held)(const Story&);
    bool (*used)(const Story&);
};
constexpr std::array kKinds{
    Kind{"Money", "A FAT ROLL OF BILLS", Items::Money, moneyFound, [](const Story& s) { return s.informantPaid; }},
    Kind{"Notebook", "A NOTEBOOK WITH A PASSWORD IN IT", Items::Notepad, notebookFound,
         [](const Story& s) { return s.armorPassed; }},
    Kind{"Notepad", "THE GOOD TWIN'S NOTEPAD", Items::Notepad, notepadFound, [](const Story& s) { return s.saveOpened; }},
    Kind{"Evidence", "THE PAPERS FROM THE SAFE", Items::Evidence, [](const Story& s) { return s.saveOpened; },
         [](const Story& s) { return s.caseClosed; }},
    Kind{"Vinyl", "A GRAMOPHONE RECORD", Items::Vinyl, [](const Story& s) { return s.platteFound; },
         [](const Story& s) { return s.caseClosed; }},
};

const Kind* kindOf(std::string_view kind) {
    for (const Kind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Null means the text is in no table entry, which Load takes as a reason to keep it rather than to
// drop it.
const Step* stepOf(std::string_view text) {
    for (const Step& s : kSteps)
        if (s.text == text) return &s;
    return nullptr;
}

const Fact* factOf(std::string_view who, std::string_view text) {
    for (const Fact& f : kFacts)
        if (f.who == who && f.text == text) return &f;
    return nullptr;
}

bool isSpokenClue(std::string_view character, std::string_view text) {
    return std::any_of(kSpokenClues.begin(), kSpokenClues.end(), [&](const Spoken& s) {
        return s.character == character && text.find(s.piece) != std::string_view::npos;
    });
}

}  // namespace

// The first matching test wins, so the order carries the logic and later tests lean on earlier
// ones having failed. With armorPassed set, no notepad and money 50, the answer is the informant;
// once he is paid, the same story gives the line about the twins. A record found before the safe
// is open changes nothing here, because the second test needs both.
std::string Casebook::WhatNext(const Story& s) {
    if (s.caseClosed) return "THE CASE IS CLOSED. TIME FOR A DRINK.";
    if (s.saveOpened && s.platteFound) return "BOTH PIECES OF EVIDENCE ARE IN HAND. THE GRAMOPHONE IN MY OFFICE WILL DO THE REST.";
    if (!s.armorPassed && !s.bouncerPassword)
        return "THE BOUNCER AT THE VAULT WANTS A PASSWORD. A NOTEBOOK SOMEWHERE IN TOWN MUST HOLD IT.";
    if (!s.armorPassed) return "THE BOUNCER AT THE VAULT WANTS A PASSWORD. THE NOTEBOOK I FOUND HAS ONE.";
    if (!s.saveOpened && !notepadFound(s)) {
        if (s.money > 0 && !s.informantPaid)
            return "THE INFORMANT UP NORTH TALKS FOR MONEY AND THE RIGHT PASSWORD. I HAVE THE MONEY.";
        return "THE SAFE IN THE VAULT WANTS A PASSWORD OF ITS OWN. ONE OF THE TWINS MAY HAVE IT.";
    }
    if (!s.saveOpened) return "THE TWIN'S NOTEPAD WILL OPEN THE SAFE IN THE VAULT.";
    return "ONE LAST PIECE OF EVIDENCE IS OUT THERE. A RECORD, MAYBE. I KEEP LOOKING.";
}

std::string_view Casebook::StandingText(Record::Standing standing) {
    switch (standing) {
        case Record::Standing::Talks: return "CAN BE SPOKEN TO";
        case Record::Standing::Gone: return "GONE";
        case Record::Standing::Shot: return "SHOT";
        case Record::Standing::Paid: return "PAID";
    }
    // Reached only by a value outside the four standings, which the switch lets through.
    return "";
}

// An unknown kind, such as one Load kept from a newer game, gives an empty text here and no icon
// from ExhibitIcon.
std::string_view Casebook::ExhibitText(std::string_view kind) {
    const Kind* k = kindOf(kind);
    return k ? k->text : std::string_view();
}

std::optional<Items> Casebook::ExhibitIcon(std::string_view kind) {
    const Kind* k = kindOf(kind);
    return k ? std::optional<Items>(k->icon) : std::nullopt;
}

// The result points into book_.map, so do not keep it across NoteVisit, which may append a cell,
// or Load, which replaces the book.
const Record::Cell* Casebook::Visited(int32_t column, int32_t row) const {
    for (const Record::Cell& c : book_.map)
        if (c.column == column && c.row == row) return &c;
    return nullptr;
}

// The NUL between the parts keeps pairs apart that would otherwise join to the same key, such as
// "AB" with "C" and "A" with "BC".
std::string Casebook::HeardKey(std::string_view who, std::string_view text) {
    std::string key(who);
    key += '\0';
    key += text;
    return key;
}

bool Casebook::Heard(std::string_view who, std::string_view text) const {
    return heard_.find(HeardKey(who, text)) != heard_.end();
}

void Casebook::Add(std::string_view page, const std::string& text) {
    if (!loading_ && onEntry) onEntry(page, text);
}

// A full page drops the step without a word, and a step already written is not announced again,
// which lets Sync run as often as it likes.
void Casebook::AddStep(const std::string& text) {
    if (book_.steps.size() >= Record::kMaxSteps) return;
    if (std::find(book_.steps.begin(), book_.steps.end(), text) != book_.steps.end()) return;
    book_.steps.push_back(text);
    Add("case", text);
}

// Duplicates are judged by the text alone, so the same sentence from a second speaker adds nothing
// and the first speaker keeps the clue.
void Casebook::AddClue(std::string_view who, std::string_view text) {
    if (book_.clues.size() >= Record::kMaxClues) return;
    for (const Record::Clue& c : book_.clues)
        if (c.text == text) return;
    book_.clues.push_back({std::string(who), std::string(text)});
    // Bound works on a whole Record, so the new entry goes through it alone in a temporary one and
    // the stored entries are left as they are. The entry is announced afterwards, in the form the
    // book keeps. NoteMet and NoteVisit do the same.
    Record bounded;
    bounded.clues = {book_.clues.back()};
    bounded.Bound();
    book_.clues.back() = bounded.clues.front();
    Add("clues", book_.clues.back().text);
}

void Casebook::Sync(const Story& story) {
    // Kept so that NoteMet can apply the latest story to a person who enters the book later.
    story_ = story;
    saved_.reset();
    for (const Step& s : kSteps)
        if (s.reached(story)) AddStep(s.text);
    for (const Fact& f : kFacts)
        if (f.known(story)) AddClue(f.who, f.text);
    for (const Kind& k : kKinds) {
        if (!k.held(story)) continue;
        auto it = std::find_if(book_.evidence.begin(), book_.evidence.end(),
                               [&](const Record::Exhibit& e) { return e.kind == k.kind; });
        if (it == book_.evidence.end()) {
            // A full page only bars new exhibits; the loop goes on, so those already listed still
            // get their used mark.
            if (book_.evidence.size() >= Record::kMaxEvidence) continue;
            book_.evidence.push_back({std::string(k.kind), false});
            // Appending may move the elements, so the iterator is taken afresh before it is used
            // below.
            it = book_.evidence.end() - 1;
            Add("evidence", std::string(k.text));
        }
        it->used = k.used(story);
    }
    // Who the story says is gone or paid; a shot stays a shot.
    for (Record::Person& p : book_.people) {
        if (p.standing == Record::Standing::Shot) continue;
        if (p.name == "THE BOUNCER" && story.armorPassed) p.standing = Record::Standing::Gone;
        if (p.name == "THE INFORMANT" && story.informantPaid) p.standing = Record::Standing::Paid;
    }
}

// Appends a spoken line to the history, marks whether it was heard before, and makes it a clue if
// the cast table knows it. A pending choice marks exactly one line, as the flag is cleared once
// read.
void Casebook::NoteLine(std::string_view character, std::string_view who, std::string_view text) {
    saved_.reset();
    Record::Line line{std::string(who), std::string(text), choicePending_, false};
    choicePending_ = false;
    Record bounded;
    bounded.history = {std::move(line)};
    bounded.Bound();
    line = std::move(bounded.history.front());
    // The key is made from the bounded text, the same that Rebuild reads from the history, so
    // counts agree before and after a load.
    const std::string key = HeardKey(line.who, line.text);
    // Asked before the oldest line leaves and before this one is counted: a line whose sole
    // earlier copy is about to be dropped still counts as heard, and a new line does not find
    // itself.
    line.heard = heard_.find(key) != heard_.end();
    if (book_.history.size() >= Record::kMaxHistory) {
        const Record::Line& oldest = book_.history.front();
        // Forgets a line only when its last copy leaves the history. With two copies the count
        // goes from 2 to 1 and Heard stays true; the next removal brings it to 0 and erases the
        // key.
        if (auto it = heard_.find(HeardKey(oldest.who, oldest.text)); it != heard_.end() && --it->second == 0)
            heard_.erase(it);
        book_.history.erase(book_.history.begin());
    }
    ++heard_[key];
    book_.history.push_back(line);
    if (isSpokenClue(character, line.text)) AddClue(who, line.text);
}

// A person is known by name and cell together, so the same name met in another cell is a second
// entry.
void Casebook::NoteMet(std::string_view name, int32_t column, int32_t row, std::string_view set) {
    for (const Record::Person& p : book_.people)
        if (p.name == name && p.column == column && p.row == row) return;
    if (book_.people.size() >= Record::kMaxPeople) return;
    saved_.reset();
    book_.people.push_back({std::string(name), column, row, std::string(set), Record::Standing::Talks});
    Record bounded;
    bounded.people = {book_.people.back()};
    bounded.Bound();
    book_.people.back() = bounded.people.front();
    Sync(story_);  // a bouncer met after he stepped aside is gone already
    Add("people", book_.people.back().name);
}

void Casebook::NoteShot(std::string_view name, int32_t column, int32_t row) {
    for (Record::Person& p : book_.people)
        if (p.name == name && p.column == column && p.row == row) {
            p.standing = Record::Standing::Shot;
            saved_.reset();
        }
    // Clears the cell's own flag even if others stand there; PeopleIn still finds them by their
    // entries in the book.
    NotePeopleSeen(column, row, false);
}

void Casebook::NotePeopleSeen(int32_t column, int32_t row, bool people) {
    for (Record::Cell& c : book_.map)
        if (c.column == column && c.row == row && c.people != people) {
            c.people = people;
            saved_.reset();
        }
}

// People in the book outweigh the cell's flag. One who talks or was paid makes the cell peopled;
// if all those listed are gone or shot it is empty, even with the flag still set, as when Sync
// marks the bouncer gone without touching the cell. The flag decides only for a cell with nobody
// listed.
bool Casebook::PeopleIn(const Record::Cell& cell) const {
    bool lost = false;
    for (const Record::Person& p : book_.people) {
        if (p.column != cell.column || p.row != cell.row) continue;
        if (p.standing != Record::Standing::Gone && p.standing != Record::Standing::Shot) return true;
        lost = true;
    }
    return cell.people && !lost;
}

void Casebook::NoteVisit(int32_t column, int32_t row, std::string_view set, int32_t doors, bool opponents) {
    for (Record::Cell& c : book_.map) {
        if (c.column != column || c.row != row) continue;
        if (c.doors != doors || (opponents && !c.opponents)) saved_.reset();
        c.doors = doors;
        // Opponents once seen stay noted: a later visit with none leaves the mark, whereas doors
        // takes the newest value.
        c.opponents = c.opponents || opponents;
        return;
    }
    if (book_.map.size() >= Record::kMaxCells) return;
    saved_.reset();
    book_.map.push_back({column, row, std::string(set), doors, opponents});
    Record bounded;
    bounded.map = {book_.map.back()};
    bounded.Bound();
    book_.map.back() = bounded.map.front();
}

void Casebook::Load(const GameData::Book& book, const Story& story) {
    // A save without a book starts an empty one, which the Sync below fills with what the story
    // already proves.
    book_ = book ? *book : Record{};
    saved_.reset();
    book_.Bound();
    choicePending_ = false;
    // Nothing the story lacks: a step, a notebook's clue or an exhibit it
    // does not hold goes (unknown ones, from a newer game, stay).
    std::erase_if(book_.steps, [&](const std::string& t) {
        const Step* s = stepOf(t);
        return s && !s->reached(story);
    });
    std::erase_if(book_.clues, [&](const Record::Clue& c) {
        // Clues from the cast's spoken lines are no facts, so they come back null here and stay
        // whatever the story says.
        const Fact* f = factOf(c.who, c.text);
        return f && !f->known(story);
    });
    std::erase_if(book_.evidence, [&](const Record::Exhibit& e) {
        const Kind* k = kindOf(e.kind);
        return k && !k->held(story);
    });
    Rebuild();
    // Entries that Sync adds now are old news to the player, so onEntry must not fire for them.
    loading_ = true;
    Sync(story);
    loading_ = false;
}

void Casebook::Rebuild() {
    heard_.clear();
    for (const Record::Line& l : book_.history) ++heard_[HeardKey(l.who, l.text)];
}
