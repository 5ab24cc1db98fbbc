#pragma once
// The detective's casebook for this case: the steps of the story reached,
// the clues learnt, the people met, the evidence, every line typed and the
// rooms walked. Written on events (a flag set, a line typed, a room
// entered), never each frame; the panels only read it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameData.h"

class Casebook {
public:
    using Record = GameData::CaseRecord;

    // What the story stands at, gathered from the riddle's flags, the items
    // held, the story facts and the room grid. The steps, the notebooks'
    // clues, the evidence and the next move are all worked out from it.
    struct Story {
        bool bouncerPassword = false;  // the first notebook is carried
        bool savePassword = false;     // the twin's notepad is carried
        bool saveOpened = false;
        bool platteFound = false;
        int32_t money = 0;
        bool notepadGiven = false;
        bool armorPassed = false;  // the fact, or the vault's room value
        bool informantPaid = false;
        bool caseClosed = false;  // only play knows it; no save holds it
        friend bool operator==(const Story&, const Story&) = default;
    };

    // Called with each entry added in play: its page ("case", "clues",
    // "people", "evidence") and its text. Not called while loading.
    std::function<void(std::string_view page, const std::string& text)> onEntry;

    // ---- reading, for the panels ----
    const std::vector<std::string>& CaseLines() const { return book_.steps; }
    // The one line of what to do next.
    std::string WhatNext() const { return WhatNext(story_); }
    static std::string WhatNext(const Story& story);
    const std::vector<Record::Clue>& Clues() const { return book_.clues; }
    const std::vector<Record::Person>& People() const { return book_.people; }
    const std::vector<Record::Exhibit>& Evidence() const { return book_.evidence; }
    const std::vector<Record::Line>& History() const { return book_.history; }
    const std::vector<Record::Cell>& Map() const { return book_.map; }
    // The visited cell, or null.
    const Record::Cell* Visited(int32_t column, int32_t row) const;
    // Whether this line was typed before in this case (among the lines kept).
    bool Heard(std::string_view who, std::string_view text) const;
    const Record& Book() const { return book_; }

    // What the panels print for a stored value.
    static std::string_view StandingText(Record::Standing standing);  // "CAN BE SPOKEN TO", "GONE", ...
    static std::string_view ExhibitText(std::string_view kind);       // empty for a kind this game does not know
    static std::optional<Items> ExhibitIcon(std::string_view kind);   // the item whose icon it shows
    static constexpr std::string_view kDetective = "DETECTIVE DREVIN";  // the player's name plate, and his name in the history

    // ---- writing, on events ----
    // The story has moved (or may have): adds the steps, clues and evidence
    // it now holds, and marks who is gone or paid.
    void Sync(const Story& story);
    // A line typed in the dialogue panel: by `who` (a name plate), of the
    // character of class `character`. Kept in the history; a clue when it is
    // one. History().back().heard then tells whether it was heard before.
    void NoteLine(std::string_view character, std::string_view who, std::string_view text);
    // The player picked an answer: the next line typed is marked as chosen.
    void NoteChoice() { choicePending_ = true; }
    // A character talked to, standing in that cell and set.
    void NoteMet(std::string_view name, int32_t column, int32_t row, std::string_view set);
    // A character shot in that cell: the cell holds nobody to find until seen again.
    void NoteShot(std::string_view name, int32_t column, int32_t row);
    // A room entered: its set, the doors it shows, whether opponents wait there.
    void NoteVisit(int32_t column, int32_t row, std::string_view set, int32_t doors, bool opponents);
    // A visited room as it stands once its state is applied: whether someone
    // of the cast stands there. Each sight replaces the last.
    void NotePeopleSeen(int32_t column, int32_t row, bool people);
    // Whether someone can still be found in that cell: one met there who still
    // talks, or one seen there when no one met there is gone or shot since.
    bool PeopleIn(const Record::Cell& cell) const;

    // ---- the save ----
    // One copy shared by every snapshot until the book changes: most room
    // changes revisit a known room and change nothing.
    GameData::Book Save() const {
        if (!saved_) saved_ = std::make_shared<Record>(book_);
        return saved_;
    }
    // Starts from a record's book, or, without one, from what the story
    // holds (visited rooms unknown). Entries the story lacks are dropped.
    void Load(const GameData::Book& book, const Story& story);

private:
    void Add(std::string_view page, const std::string& text);
    void AddStep(const std::string& text);
    void AddClue(std::string_view who, std::string_view text);
    void Rebuild();
    static std::string HeardKey(std::string_view who, std::string_view text);

    Record book_;
    Story story_;
    bool choicePending_ = false;
    bool loading_ = false;
    std::map<std::string, int, std::less<>> heard_;  // lines of the history by speaker and text
    mutable GameData::Book saved_;  // the copy the last snapshot took; null once the book changes
};
