/*
 * Holds the state of the running game that belongs to no single room (the grid of room values, the
 * box, the removed opponents, the story facts) and moves it to and from save records. Loading runs
 * from start() through LoadSavedRecord and LoadData, which hands one record to this class, the
 * room controller, the player and the riddle in turn. Saving gathers a snapshot from the same four
 * and writes it as XML. Play changes the grid through PickUp and NPCGone, at the cell the room
 * controller currently stands in. The casebook is told of events under that same cell, and calls
 * without a usable cell are dropped.
 */
#include "game/Game.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "dialogue/riddleController.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "game/DebugLabel.h"
#include "game/RoomState.h"
#include "player/PlayerController.h"
#include "ui/UIMain.h"
#include "world/RoomController.h"

namespace {

constexpr std::array<int32_t, 2> kBoxStartCell{Game::kBoxStartColumn, Game::kBoxStartRow};
const eng::Vec3 kBoxStartPosition{0.f, 0.25f, 0.f};

// Makes a new vector on each call, because cells are handed around by shared pointer: SaveState
// and DropBox pass on the pointer, not a copy. Moving the box by replacing the pointer leaves
// earlier snapshots as they were; writing into the old vector would change them too.
GameData::IntArray newCell(int32_t column, int32_t row) {
    return std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{column, row});
}

}  // namespace

void Game::start() {
    casebook.onEntry = [this](std::string_view page, const std::string& text) {
        if (auto* t = eng::traceOf(world())) t->emit("journal", {{"page", page}, {"text", text}});
    };
    rc = object().getComponent<RoomController>();
    player = world().findObjectOfType<PlayerController>();
    riddle = world().findObjectOfType<riddleController>();

    (*boxRoom)[0] = kBoxStartCell[0];
    (*boxRoom)[1] = kBoxStartCell[1];
    // The start cell and position are set before any load, so they stand for a new game and when
    // no record can be read; LoadState replaces both otherwise.
    boxPosition = kBoxStartPosition;
    showDebugText(DebugText, "Start1");
    path = SaveFilePath();

    const UIMain* menu = world().findObjectOfType<UIMain>();
    if (menu && menu->LoadGame) {
        CurrRoom = LoadSavedRecord(path);
        if (!eng::World::isEditor()) {
            eng::log::error("Lade SPIELSTAND MOBILE");
            showDebugText(DebugText, "Lade SPIELSTAND MOBILE");
        }
        if (auto* t = eng::traceOf(world())) t->emit("load", {{"ok", CurrRoom != nullptr}});
        if (CurrRoom) LoadData(*CurrRoom);
    }
    // Runs for new and continued games alike, and after LoadData, so that the room controller
    // starts with the restored grid and its own restored state.
    if (rc) rc->StartRoomController();
}

std::string Game::SaveFilePath() {
    return eng::World::isEditor() ? eng::io::dataPath() + "/StreamingAssets/GameData.xml"
                                  : eng::io::joinPath(eng::io::persistentDataPath(), "SaveFile.xml");
}

// The record to continue from: the save file, else its backup. An unreadable
// file is left where it is; the next save moves it aside before writing.
Game::Record Game::LoadSavedRecord(const std::string& file) {
    // Tries the main file first, then the same path with ".bak" added. A missing main file ends
    // the search with a new game; the backup is reached only when the main file exists but gives
    // no usable record.
    for (const std::string& candidate : {file, file + ".bak"}) {
        const bool backup = candidate != file;
        if (backup && !eng::io::fileExists(candidate)) break;
        try {
            if (auto data = GameData::LoadXml(candidate)) {
                // Read but out of play's reach: as damaged as a file that does not read.
                if (const auto why = ValuesPlayCannotReach(*data)) {
                    eng::log::problem(eng::log::Channel::Error, "The save file " + candidate + " is damaged: " + *why);
                    // Set only for a main file that reads but fails the range check.
                    // WriteSaveStats passes it on as Previous::Damaged, and clears it once a save
                    // has succeeded.
                    if (!backup) slotDamaged_ = true;
                    continue;
                }
                if (backup) eng::log::info("Continuing from the backup save " + candidate);
                return std::make_shared<GameData>(std::move(*data));
            }
            // No file (LoadXml has said so) is a new game; a file that is
            // not a record is as unreadable as a damaged one.
            if (!eng::io::fileExists(candidate)) return nullptr;
        } catch (const std::exception& e) {
            eng::log::problem(eng::log::Channel::Error, "The save file " + candidate + " cannot be read: " + e.what());
        }
    }
    eng::log::error("No readable save; starting a new game");
    return nullptr;
}

// Returns the reason for refusing the record, or nullopt to accept it. The limits come from the
// live player, so without one nothing is checked. With a maximum health of 100, for example, 1 and
// 100 pass while 0 and 101 are refused; an empty gun, 0 bullets, is accepted.
std::optional<std::string> Game::ValuesPlayCannotReach(const GameData& data) const {
    if (!player) return std::nullopt;
    // A living detective has at least one point of health; no gun holds more than its load.
    if (data.HP < 1 || data.HP > player->PlayerMaxHP)
        return "its health " + std::to_string(data.HP) + " lies outside 1 to " + std::to_string(player->PlayerMaxHP);
    if (data.currBullets < 0 || data.currBullets > player->GunMaxBullets)
        return "its bullets " + std::to_string(data.currBullets) + " lie outside 0 to " +
               std::to_string(player->GunMaxBullets);
    return std::nullopt;
}

void Game::LoadData(const GameData& _data) {
    gameData = std::make_shared<GameData>(_data);
    LoadState(_data);
    if (rc) rc->LoadState(_data);
    if (player) player->LoadState(_data);
    if (riddle) riddle->LoadState(_data);
    // The panels are refreshed later by a coroutine, once all parts have taken their state from
    // the record.
    startCoroutine(WaitForUILoad());
}

void Game::LoadState(const GameData& data) {
    // A record may lack parts or hold too few entries: what is missing reads
    // as nothing recorded, and the file itself is left as it is.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            // The grid is stored column by column, in the layout SaveState writes. If kRows were
            // 5, column 2, row 3 would be entry 2 * 5 + 3 = 13. Changing the order in one place
            // only would scramble the rooms of existing saves.
            const size_t i = static_cast<size_t>(column * kRows + row);
            rooms[column][row] = (data.rooms && i < data.rooms->size()) ? (*data.rooms)[i] : 0;
        }

    // The box is carried exactly when the item list holds it, whatever the
    // record's box flag says.
    const bool carried = data.inventory && ListHolds(*data.inventory, Items::Box);
    if (carried) {
        // Carried, as PickBox records it: a cell in the record would show a
        // second box in that room.
        boxRoom = newCell(0, 0);
        boxPosition = eng::Vec3(0.f);
    } else {
        boxPosition = data.boxPostion;
        // A cell that is null or otherwise unusable falls back to the start cell, so boxRoom can
        // be indexed afterwards. The position is still taken from the record.
        boxRoom = RoomController::UsableCell(data.boxRoom) ? data.boxRoom : newCell(kBoxStartCell[0], kBoxStartCell[1]);
    }
    NotepadGiven = data.StoryFacts.NotepadGiven;
    ArmorPassed = data.StoryFacts.ArmorPassed;
    InformantPaid = data.StoryFacts.InformantPaid;
    caseClosed_ = false;
    // The story is read from the record, not through CurrentStory: LoadData restores the riddle
    // only after this method, so its flags would still be those from before the load.
    casebook.Load(data.Casebook, StoryOf(data));
    OpponentsRemoved.clear();
    for (const GameData::RemovedOpponents& room : data.StoryFacts.OpponentsRemoved) {
        if (!RoomController::InsideGrid(room.column, room.row)) continue;
        // Going through KeepRemoved gives loaded names the same checks as names added in play:
        // duplicates within a room are merged, and names a save could not keep are left out.
        for (const std::string& name : room.names) KeepRemoved({room.column, room.row}, name);
    }
}

void Game::SaveState(GameData& data) const {
    data.rooms = std::make_shared<std::vector<int32_t>>(kColumns * kRows);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            (*data.rooms)[static_cast<size_t>(column * kRows + row)] = rooms[column][row];
    // Shares the live cell instead of copying it; the box is moved later by giving boxRoom another
    // pointer, not by writing here.
    data.boxRoom = boxRoom;
    data.boxPostion = boxPosition;
    data.StoryFacts.NotepadGiven = NotepadGiven;
    data.StoryFacts.ArmorPassed = ArmorPassed;
    data.StoryFacts.InformantPaid = InformantPaid;
    data.Casebook = casebook.Save();
    data.StoryFacts.OpponentsRemoved.clear();
    for (const auto& [cell, names] : OpponentsRemoved)
        data.StoryFacts.OpponentsRemoved.push_back({cell[0], cell[1], names});
}

namespace {

// The armoured bouncer's pass, which an older save holds only as a room value.
template <class Grid>
bool gridHoldsPass(const Grid& rooms) {
    for (const auto& column : rooms)
        for (int32_t v : column)
            if (v == RoomState::ArmouredBouncerPassed) return true;
    return false;
}

}  // namespace

// Gathers the story from live play. Without a riddle controller its flags stay false and the money
// 0. StoryOf builds the same picture from a record, so a field added to one is needed in the other
// as well.
Casebook::Story Game::CurrentStory() const {
    Casebook::Story s;
    if (riddle) {
        s.bouncerPassword = riddle->BouncePasswordfound;
        s.savePassword = riddle->SavePasswordfound;
        s.saveOpened = riddle->SaveOpened;
        s.platteFound = riddle->PlatteFound;
        s.money = riddle->MoneyFound;
    }
    s.notepadGiven = NotepadGiven;
    // Either source is enough: after loading an older save the fact may be false while a room
    // still holds ArmouredBouncerPassed, and the pass counts all the same.
    s.armorPassed = ArmorPassed || gridHoldsPass(rooms);
    s.informantPaid = InformantPaid;
    s.caseClosed = caseClosed_;
    return s;
}

// Needs no live objects, so it can run in the middle of a load. A record without a grid is judged
// by the stored fact alone, and caseClosed keeps its default of false.
Casebook::Story Game::StoryOf(const GameData& data) {
    Casebook::Story s;
    s.bouncerPassword = data.BouncerPassword;
    s.savePassword = data.SavePassword;
    s.saveOpened = data.SaveOpened;
    s.platteFound = data.PlatteFound;
    s.money = data.Money;
    s.notepadGiven = data.StoryFacts.NotepadGiven;
    s.armorPassed = data.StoryFacts.ArmorPassed ||
                    (data.rooms && std::find(data.rooms->begin(), data.rooms->end(),
                                             int32_t{RoomState::ArmouredBouncerPassed}) != data.rooms->end());
    s.informantPaid = data.StoryFacts.InformantPaid;
    return s;
}

std::string Game::CurrentSetName() const { return rc && rc->activeRoom ? rc->activeRoom->name() : std::string(); }

// Files the visit under the room controller's current cell, so currRoom must already name the room
// being shown when this is called. The same holds for the three methods below.
void Game::NoteRoomShown(const std::string& set, int32_t doors, bool opponents) {
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return;
    casebook.NoteVisit((*rc->currRoom)[0], (*rc->currRoom)[1], set, doors, opponents);
}

void Game::NotePeopleSeen(bool people) {
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return;
    casebook.NotePeopleSeen((*rc->currRoom)[0], (*rc->currRoom)[1], people);
}

void Game::NoteMet(std::string_view name) {
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return;
    casebook.NoteMet(name, (*rc->currRoom)[0], (*rc->currRoom)[1], CurrentSetName());
}

void Game::NoteShot(std::string_view name) {
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return;
    casebook.NoteShot(name, (*rc->currRoom)[0], (*rc->currRoom)[1]);
}

void Game::KeepRemoved(std::array<int32_t, 2> cell, const std::string& name) {
    // A name the save could not give back would hide nobody after a continue.
    if (!GameDataKeepsName(name)) return;
    // The subscript creates the room's list on its first removal. It comes after the name check,
    // so a refused name leaves no empty list behind to be saved.
    std::vector<std::string>& names = OpponentsRemoved[cell];
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

eng::Task Game::WaitForUILoad() {
    // The wait lets start() go on to StartRoomController before the player's panels are touched.
    co_await eng::WaitSeconds(0.5);
    if (player) {
        player->UpdateUI();
        player->ToggleInventory();  // opens the panel on the restored items
    }
}

// Keeps two snapshots, the newest in CurrRoom and the one before in LastRoom. After snapshots A, B
// and C, LastRoom is B and CurrRoom is C; after the first of a new game LastRoom is still null. A
// new object is filled each time, so the older one is not overwritten. GameSave shifts the pair
// too.
void Game::SaveCurrRoomStats() {
    LastRoom = CurrRoom;
    auto snap = std::make_shared<GameData>();
    SaveState(*snap);
    if (rc) rc->SaveState(*snap);
    if (player) player->SaveState(*snap);
    if (riddle) riddle->SaveState(*snap);
    CurrRoom = snap;
}

bool Game::GameSave() {
    SaveCurrRoomStats();
    return WriteSaveStats(*CurrRoom);
}

// Once an ending has begun its own save stands: a snapshot now would
// overwrite it with the player at the end of the game.
bool Game::EndingBegun() const { return player && player->GameOver; }

void Game::onApplicationPause(bool pause) {
    // Only going into the pause saves; the call with false, on resuming, does nothing.
    if (pause && !EndingBegun()) GameSave();
}

void Game::onApplicationQuit() {
    if (!EndingBegun()) GameSave();
}

bool Game::WriteSaveStats(const GameData& _data) {
    eng::log::error("Start writing save file");
    if (!eng::World::isEditor()) {
        eng::log::error("IS NOT EDITOR");
        eng::log::error("IS NOT STANDALONE");
        showDebugText(DebugText, "save6");
    }
    const bool saved = _data.SaveXml(path, slotDamaged_ ? GameData::Previous::Damaged : GameData::Previous::AsRead);
    // Cleared only on success: after a failed write the damaged file may still be in place, so the
    // next attempt must report it as damaged again.
    if (saved) slotDamaged_ = false;
    if (!eng::World::isEditor()) showDebugText(DebugText, "save7");
    // Only a save that reached the disk is reported as one.
    if (saved) eng::log::error("Successfully wrote save file");
    if (auto* t = eng::traceOf(world()))
        t->emit("save", {{"ok", saved}, {"file", std::filesystem::path(path).filename().string()}});
    LastSaveWritten = saved;
    return saved;
}

// Writes the snapshot before the newest one, so the player continues from an earlier state than
// the one he died in. With fewer than two snapshots there may be none, and the result is false
// with no file written.
bool Game::SaveOnDeath() {
    if (!LastRoom) {
        eng::log::info("No Last Room");
        LastSaveWritten = false;
        return false;
    }
    // The box may have moved since that snapshot. With the old cell, a box dropped elsewhere in
    // the meantime would be back in its former room after a continue.
    LastRoom->boxRoom = boxRoom;
    LastRoom->boxPostion = boxPosition;
    // The items are the live list, so the box flag follows it, not the older snapshot.
    if (player) LastRoom->box = player->CarryingBox;
    return WriteSaveStats(*LastRoom);
}

// Changes the newest snapshot along with the live state, since that snapshot can later become
// LastRoom. Without a room controller only the position changes and the cell stays as it was.
void Game::DropBox(eng::Vec3 pos) {
    boxPosition = pos;
    if (rc) boxRoom = rc->currRoom;
    if (CurrRoom) {
        CurrRoom->boxPostion = pos;
        if (rc) CurrRoom->boxRoom = rc->currRoom;
        CurrRoom->box = false;
    }
}

void Game::PickBox() {
    // Cell (0, 0) with a zero position is the record of a carried box, the same pair LoadState
    // sets when the item list holds it.
    boxRoom = newCell(0, 0);
    boxPosition = eng::Vec3(0.f);
    if (CurrRoom) {
        CurrRoom->boxPostion = eng::Vec3(0.f);
        CurrRoom->boxRoom = newCell(0, 0);
        CurrRoom->box = true;
    }
}

// For a box that moves within its room: the cell and the carried flag are left alone.
void Game::KeepBoxPosition(eng::Vec3 pos) {
    boxPosition = pos;
    if (CurrRoom) CurrRoom->boxPostion = pos;
}

// Points into the grid itself, so writing through it changes the room's value. Null when there is
// no usable cell, which callers must check first.
int32_t* Game::CurrentCellValue() {
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return nullptr;
    return &rooms[(*rc->currRoom)[0]][(*rc->currRoom)[1]];
}

std::vector<int32_t> Game::CurrentCell() const {
    return rc && rc->currRoom ? *rc->currRoom : std::vector<int32_t>{};
}

int32_t Game::CurrentRoomValue() const {
    // Without a usable cell the answer is 0, the value LoadState also gives rooms with nothing
    // recorded.
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return 0;
    return rooms[(*rc->currRoom)[0]][(*rc->currRoom)[1]];
}

void Game::PickUp() {
    if (int32_t* v = CurrentCellValue()) *v = RoomState::Taken;
}

void Game::PickUp(const GameData::IntArray& cell) {
    if (RoomController::UsableCell(cell)) rooms[(*cell)[0]][(*cell)[1]] = RoomState::Taken;
}

void Game::NPCGone(int id, const std::string& opponent) {
    // Also ensures that rc and its cell exist for the lines below, which use them unchecked.
    if (!CurrentCellValue()) return;
    NPCGone(id);
    // Only a removal the grid records is kept by name: these ids write a value.
    if (id == Gone::Character || id == Gone::Opponent || id == Gone::SkeletonBouncer || id == Gone::ArmouredBouncer)
        KeepRemoved({(*rc->currRoom)[0], (*rc->currRoom)[1]}, opponent);
}

// Null means no names are kept for this room. The pointer leads into OpponentsRemoved, which
// LoadState clears, so it must not be held across a load.
const std::vector<std::string>* Game::OpponentsRemovedHere() const {
    if (!rc || !RoomController::UsableCell(rc->currRoom)) return nullptr;
    const auto it = OpponentsRemoved.find({(*rc->currRoom)[0], (*rc->currRoom)[1]});
    return it == OpponentsRemoved.end() ? nullptr : &it->second;
}

void Game::NPCGone(int id) {
    int32_t* v = CurrentCellValue();
    if (!v) return;
    switch (id) {
        case Gone::Character: *v = RoomState::Taken; break;
        // Counts by stepping the room value: from 0, the first removal gives OneOpponentRemoved
        // and the second TwoOpponentsRemoved.
        case Gone::Opponent:
            *v = *v == RoomState::OneOpponentRemoved ? RoomState::TwoOpponentsRemoved : RoomState::OneOpponentRemoved;
            break;
        case Gone::SkeletonBouncer: *v = RoomState::SkeletonHit; break;
        case Gone::ArmouredBouncer: *v = RoomState::ArmouredBouncerPassed; break;
        // An unknown id leaves the room value alone, and the overload with a name then keeps no
        // name either. A new id that writes a value must be added to the list there.
        default: break;
    }
}
