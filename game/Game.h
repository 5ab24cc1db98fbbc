#pragma once
// The game scene's controller: opens a new or continued game, keeps the
// room state grid, the box's place and the two snapshots, and writes the
// single save file.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/Casebook.h"
#include "game/GameData.h"

namespace eng {
class UiText;
}
class RoomController;
class PlayerController;
class riddleController;

class Game : public eng::ComponentOf<Game> {
public:
    static constexpr int kColumns = 30;
    static constexpr int kRows = 20;
    // Where a new game's box lies.
    static constexpr int kBoxStartColumn = 12;
    static constexpr int kBoxStartRow = 15;
    using Record = std::shared_ptr<GameData>;  // null: no snapshot yet

    eng::Ref<RoomController> rc;          // on this object
    eng::Ref<PlayerController> player;    // found at start
    eng::Ref<riddleController> riddle;    // found at start
    Record gameData;  // the record last continued from; only whether there is one is read (the start trace)
    Record LastRoom;  // the snapshot before CurrRoom, which a death writes
    Record CurrRoom;  // the snapshot of the last room entry or save; at first the continued record
    eng::Ref<eng::UiText> DebugText;   // diagnostic: the start, the load and the write
    eng::Ref<eng::UiText> DebugText2;  // never written
    // The cell the box lies in ({0, 0} while carried); replaced, never changed in place.
    GameData::IntArray boxRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 0});
    eng::Vec3 boxPosition{0.f};  // where in that room, world coordinates
    std::string tmp;             // never read
    std::string path;            // the save slot, SaveFilePath()
    // The room state grid, values in game/RoomState.h.
    std::array<std::array<int32_t, kRows>, kColumns> rooms{};  // [column][row]
    // Facts the room state values cannot hold, saved in an element of their own.
    bool NotepadGiven = false;  // the good twin has handed over her notepad
    bool ArmorPassed = false;   // the armoured bouncer has let the player pass
    bool InformantPaid = false;  // the informant has taken the money
    // The opponents each cell has lost, by name, where a removal recorded a
    // value; a cell without names (an older save's) goes by its value.
    std::map<std::array<int32_t, 2>, std::vector<std::string>> OpponentsRemoved;
    // Whether the latest save of this visit reached the disk; false before
    // any, and after a death save that had no snapshot to write.
    bool LastSaveWritten = false;

    void start() override;
    void onApplicationPause(bool pause) override;
    void onApplicationQuit() override;

    void PickUp();
    // The same for the cell {column, row} a pick-up began in; nothing for a
    // cell off the grid.
    void PickUp(const GameData::IntArray& cell);
    void NPCGone(int id);
    // The same for a removed opponent, whose name the cell then keeps.
    void NPCGone(int id, const std::string& opponent);
    void LoadData(const GameData& _data);
    eng::Task WaitForUILoad();
    void DropBox(eng::Vec3 pos);
    void PickBox();
    // The box, pushed about in the room it lies in, is now at `pos`: its cell
    // and the snapshot's box flag stay.
    void KeepBoxPosition(eng::Vec3 pos);
    // The story facts, set once in a game: the notepad handed over, the
    // armoured bouncer passed.
    void RecordNotepadGiven() {
        NotepadGiven = true;
        NoteStory();
    }
    void RecordArmorPassed() {
        ArmorPassed = true;
        NoteStory();
    }
    void RecordInformantPaid() {
        InformantPaid = true;
        NoteStory();
    }
    // The gramophone has closed the case: its last page, which no save holds.
    void RecordCaseClosed() {
        caseClosed_ = true;
        NoteStory();
    }

    // The casebook of this case, copied into every snapshot with the grid.
    Casebook casebook;
    // The story as it stands now, and as a record holds it (flags, facts, grid).
    Casebook::Story CurrentStory() const;
    static Casebook::Story StoryOf(const GameData& data);
    // The story may have moved: the casebook catches up.
    void NoteStory() { casebook.Sync(CurrentStory()); }
    // A room is shown in the current cell: the map keeps it.
    void NoteRoomShown(const std::string& set, int32_t doors, bool opponents);
    // The room shown, its state applied: whether someone of the cast stands there.
    void NotePeopleSeen(bool people);
    // A character talked to or shot in the current cell, by name plate.
    void NoteMet(std::string_view name);
    void NoteShot(std::string_view name);
    // The current room's set name; empty without one.
    std::string CurrentSetName() const;
    void SaveCurrRoomStats();
    // Each returns whether the file was written.
    bool GameSave();
    bool SaveOnDeath();
    bool WriteSaveStats(const GameData& _data);
    // The slot a save goes to and a continue reads: the editor's file, else the player's.
    static std::string SaveFilePath();

    // The room state value of the current cell (0 outside the grid).
    int32_t CurrentRoomValue() const;
    // The names of the opponents the current cell has lost; null where none
    // were kept.
    const std::vector<std::string>* OpponentsRemovedHere() const;
    // The current cell {column, row} for traces; empty without a room controller.
    std::vector<int32_t> CurrentCell() const;
    // Game's own part of a save record: the room state grid (copied), the
    // box's place (the cell array itself) and the story facts. A record whose
    // player carries the box puts it in no cell, whatever cell the record names.
    void SaveState(GameData& data) const;
    void LoadState(const GameData& data);

private:
    bool EndingBegun() const;
    Record LoadSavedRecord(const std::string& file);
    // Why play could not have left this record, or nothing when it could.
    std::optional<std::string> ValuesPlayCannotReach(const GameData& data) const;
    // The save file holds a record play cannot reach: the next write moves it aside.
    bool slotDamaged_ = false;
    bool caseClosed_ = false;
    int32_t* CurrentCellValue();
    void KeepRemoved(std::array<int32_t, 2> cell, const std::string& name);
};
