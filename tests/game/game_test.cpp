// The game controller: new and continued games, the room state grid, the box,
// snapshots and the save points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "dialogue/riddleController.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "player/PlayerController.h"
#include "tests/support/scene_driver.h"
#include "tests/support/tableless_game.h"
#include "tests/support/temp_dir.h"
#include "ui/UIMain.h"
#include "world/RoomController.h"

namespace fs = std::filesystem;
using eng::log::Capture;
using testing_support::SceneDriver;

namespace {

// A cell as the game keeps it, column first and row second: cell(3, 4) is rooms[3][4] in the live
// grid and entry 3 * 20 + 4 = 64 of a saved one.
std::vector<int32_t> cell(int c, int r) { return {c, r}; }

// A complete record that a continued game accepts: health 1 lies within 1 to 2 and bullets 4
// within 0 to 6. Health, cells and items differ from a new game's, so a check can tell that they
// were read. Every call makes arrays of its own, so two records never share one.
GameData sampleRecord() {
    GameData d;
    d.randomSeed = 417;
    // 30 columns of 20 rows, the size of the whole grid.
    d.rooms = std::make_shared<std::vector<int32_t>>(600, 0);
    (*d.rooms)[3 * 20 + 4] = 9;
    d.HP = 1;
    d.currBullets = 4;
    d.Money = 2;
    d.HealthPacks = 1;
    // Must stay false for the box cell below to count: a carried box is put in no cell when the
    // game continues.
    d.box = false;
    d.SavePassword = true;
    d.BouncerPassword = false;
    d.SaveOpened = false;
    d.PlatteFound = true;
    d.boxRoom = std::make_shared<std::vector<int32_t>>(cell(5, 6));
    d.boxPostion = {1.5f, 0.25f, -2.f};
    d.playerPos = {-3.5f, 0.022f, 0.f};
    d.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Money, Items::Notepad});
    d.currRoom = std::make_shared<std::vector<int32_t>>(cell(3, 4));
    return d;
}

// A game scene without map tables, as the tests of the save need it.
class GameScene : public testing_support::TablelessGame {
protected:
    // Reads the save back from disk, so a test checks what was written and not what the game still
    // holds in memory. ASSERT cannot be used in a function that returns a value, so a failed load
    // is marked with EXPECT and an empty record lets the test run on to its own checks.
    GameData saved() {
        auto d = GameData::LoadXml(savePath);
        EXPECT_TRUE(d.has_value());
        return d.value_or(GameData{});
    }

};

}  // namespace

// Cell (0, 0) with the position at zero stands for a box that lies nowhere because it is carried.
// Picking up and dropping also change the current snapshot, if there is one, so box place and
// carried flag agree in both.
TEST_F(GameScene, NewGamePutsTheBoxInItsStartCell) {
    build(false);
    EXPECT_EQ(*game->boxRoom, cell(12, 15));
    EXPECT_EQ(game->boxPosition, eng::Vec3(0.f, 0.25f, 0.f));
    EXPECT_FALSE(game->CurrRoom);
    EXPECT_FALSE(game->LastRoom);
    EXPECT_EQ(game->path, savePath);

    game->SaveCurrRoomStats();
    game->PickBox();
    EXPECT_EQ(*game->boxRoom, cell(0, 0));
    EXPECT_EQ(game->boxPosition, eng::Vec3(0.f));
    EXPECT_EQ(*game->CurrRoom->boxRoom, cell(0, 0));
    EXPECT_TRUE(game->CurrRoom->box);

    game->DropBox({1.f, 0.25f, 2.f});
    // Comparing shared pointers compares addresses, so this holds only if both names lead to the
    // same array; equal numbers in a copy would fail.
    EXPECT_EQ(game->boxRoom, rc->currRoom);  // the controller's very array
    EXPECT_FALSE(game->CurrRoom->box);
    EXPECT_EQ(game->CurrRoom->boxPostion, eng::Vec3(1.f, 0.25f, 2.f));
}

// A new game has no snapshot until the first SaveCurrRoomStats, so the box calls must cope with a
// null CurrRoom and must not create one.
TEST_F(GameScene, BoxCallsBeforeAnySnapshotTouchOnlyTheBoxPlace) {
    build(false);
    game->PickBox();
    EXPECT_FALSE(game->CurrRoom);
    EXPECT_EQ(*game->boxRoom, cell(0, 0));
}

TEST_F(GameScene, RoomStateValuesFollowTheEventTable) {
    build(false);
    // NPCGone writes to the cell the player stands in, which in a new game is the start cell (12,
    // 15).
    auto value = [&] { return game->rooms[12][15]; };
    struct Case {
        int before;
        int id;
        int after;
    };
    // Each row is the value before, the id and the value after. Id 2 goes from 0 to 2 and then
    // swings between 3 and 2; ids 1, 8 and 9 write their own number. An id outside the table
    // leaves the value alone, shown with 5, which none of the listed events writes.
    const Case cases[] = {
        {0, 1, 1}, {0, 2, 2}, {2, 2, 3}, {3, 2, 2}, {0, 8, 8}, {8, 9, 9}, {9, 8, 8},
        {5, 3, 5}, {5, 4, 5}, {5, 5, 5}, {5, 6, 5}, {5, 7, 5}, {5, 0, 5}, {5, -1, 5},
    };
    for (const Case& c : cases) {
        game->rooms[12][15] = c.before;
        game->NPCGone(c.id);
        EXPECT_EQ(value(), c.after) << "value " << c.before << " with id " << c.id;
    }
    game->rooms[12][15] = 0;
    // The value is not reset between the rounds, so each result is the next one's input: 0 becomes
    // 2, then 3, then 2 again.
    for (int expected : {2, 3, 2}) {
        game->NPCGone(2);
        EXPECT_EQ(value(), expected);
    }
    game->rooms[12][15] = 8;
    // Taking something writes 1 over whatever the cell held, here 8, and leaves the cell beside it
    // as it was.
    game->PickUp();
    EXPECT_EQ(value(), 1);
    EXPECT_EQ(game->rooms[12][14], 0);
}

// The grid is copied into the snapshot, column * 20 + row, so [2][7] lands at 47 and [29][19] at
// 599, the last entry. The current cell, the items and the box cell are shared by pointer instead:
// what is later added to the live item list shows up in snapshots already taken.
TEST_F(GameScene, SnapshotFlattensTheGridColumnMajorAndSharesTheLiveArrays) {
    build(false);
    game->rooms[2][7] = 3;
    game->rooms[29][19] = 9;
    player->PlayerCurrHP = 1;
    riddle->MoneyFound = 2;
    game->SaveCurrRoomStats();
    const auto& snap = *game->CurrRoom;
    ASSERT_EQ(snap.rooms->size(), 600u);
    EXPECT_EQ((*snap.rooms)[2 * 20 + 7], 3);
    EXPECT_EQ((*snap.rooms)[599], 9);
    EXPECT_EQ(snap.currRoom, rc->currRoom);
    EXPECT_EQ(snap.inventory, player->ActiveItems);
    EXPECT_EQ(snap.boxRoom, game->boxRoom);
    EXPECT_EQ(snap.HP, 1);
    EXPECT_EQ(snap.Money, 2);

    // The second call moves the first snapshot to LastRoom as the same object, not as a copy.
    auto first = game->CurrRoom;
    game->SaveCurrRoomStats();
    EXPECT_EQ(game->LastRoom, first);
}

// A death save writes LastRoom, which a new game has only after its second snapshot. With none or
// one taken, the call logs its line and leaves the disk untouched.
TEST_F(GameScene, DyingBeforeTwoSnapshotsSavesNothing) {
    build(false);
    Capture cap;
    game->SaveOnDeath();
    game->SaveCurrRoomStats();  // one room entry
    game->SaveOnDeath();
    EXPECT_EQ(cap.count("No Last Room"), 2);
    EXPECT_FALSE(fs::exists(savePath));
}

TEST_F(GameScene, DeathWritesThePreviousSnapshotWithTheCurrentBoxAndItems) {
    build(false);
    player->PlayerCurrHP = 2;
    riddle->MoneyFound = 1;
    game->rooms[12][15] = 0;
    game->SaveCurrRoomStats();  // entering a room
    game->SaveCurrRoomStats();  // entering the next
    // Everything from here on happens after the last snapshot. Health, money and the room value
    // must come out as they were before; the item list and the box must come out as they are now.
    player->PlayerCurrHP = 1;
    riddle->MoneyFound = 3;
    game->rooms[12][15] = 1;
    player->ActiveItems->push_back(Items::Vinyl);  // picked up after the last entry
    game->DropBox({2.f, 0.25f, 1.f});
    Capture cap;
    game->SaveOnDeath();
    EXPECT_TRUE(cap.contains("Successfully wrote save file"));
    const GameData d = saved();
    EXPECT_EQ(d.HP, 2);
    EXPECT_EQ(d.Money, 1);
    EXPECT_EQ((*d.rooms)[12 * 20 + 15], 0);
    ASSERT_TRUE(d.inventory);
    // The vinyl was added after both snapshots and is still saved, because they hold the player's
    // own list and not a copy.
    EXPECT_EQ(*d.inventory, std::vector<Items>{Items::Vinyl});
    EXPECT_EQ(d.boxPostion, eng::Vec3(2.f, 0.25f, 1.f));
    EXPECT_EQ(*d.boxRoom, cell(12, 15));
}

// The file keeps the numbers older saves hold: each named event, played in a
// room of its own, gives its named value and lands in the save as its number.
TEST_F(GameScene, EachNamedRemovalIsSavedAsTheNumberOlderSavesHold) {
    build(false);
    struct Case {
        int column;
        std::vector<int> events;
        int32_t value;
        int32_t saved;
    };
    // Three opponents give the same value as one, since the third event turns 3 back into 2. The
    // value alone therefore does not tell how many have fallen.
    const Case cases[] = {
        {0, {Gone::Character}, RoomState::Taken, 1},
        {1, {Gone::Opponent}, RoomState::OneOpponentRemoved, 2},
        {2, {Gone::Opponent, Gone::Opponent}, RoomState::TwoOpponentsRemoved, 3},
        {3, {Gone::Opponent, Gone::Opponent, Gone::Opponent}, RoomState::OneOpponentRemoved, 2},
        {4, {Gone::SkeletonBouncer}, RoomState::SkeletonHit, 8},
        {5, {Gone::SkeletonBouncer, Gone::ArmouredBouncer}, RoomState::ArmouredBouncerPassed, 9},
        {6, {Gone::ArmouredBouncer, 4}, RoomState::ArmouredBouncerPassed, 9},  // no name, no change
    };
    for (const Case& c : cases) {
        // Standing in another column of row 3 gives each case a cell that still holds 0, so no
        // case builds on the one before.
        rc->currRoom = std::make_shared<std::vector<int32_t>>(cell(c.column, 3));
        for (int id : c.events) game->NPCGone(id);
        EXPECT_EQ(game->CurrentRoomValue(), c.value) << "column " << c.column;
    }
    // One save at the end holds the results of all the cases side by side; column 6 is read at 6 *
    // 20 + 3 = 123.
    driver.world().notifyQuit();
    const GameData d = saved();
    ASSERT_TRUE(d.rooms);
    for (const Case& c : cases) EXPECT_EQ((*d.rooms)[c.column * 20 + 3], c.saved) << "column " << c.column;
}

// A box pushed about in its room moves its place in the game and the current
// snapshot; the cell, the very array, and the snapshot's carried flag stay.
TEST_F(GameScene, APushedBoxMovesOnlyItsPlace) {
    build(false);
    game->KeepBoxPosition({1.f, 0.25f, 1.f});  // before any snapshot: the place alone
    EXPECT_EQ(game->boxPosition, eng::Vec3(1.f, 0.25f, 1.f));
    EXPECT_FALSE(game->CurrRoom);

    game->SaveCurrRoomStats();
    // Dropping ties the box's cell to the room controller's array and clears the carried flag, the
    // two things a push must leave as they are.
    game->DropBox({2.f, 0.25f, 1.f});
    // Keeps the pointer itself, so the checks below fail if the push replaces the array with an
    // equal one.
    const GameData::IntArray cellBefore = game->boxRoom;
    game->KeepBoxPosition({-2.f, 0.25f, 0.5f});
    EXPECT_EQ(game->boxPosition, eng::Vec3(-2.f, 0.25f, 0.5f));
    EXPECT_EQ(game->CurrRoom->boxPostion, eng::Vec3(-2.f, 0.25f, 0.5f));
    EXPECT_EQ(game->boxRoom, cellBefore);
    EXPECT_EQ(game->CurrRoom->boxRoom, cellBefore);
    EXPECT_FALSE(game->CurrRoom->box);
}

// The names of removed opponents go into each snapshot as the grid does, so
// a death save holds those of the snapshot it writes; only a removal the grid
// records keeps its name.
TEST_F(GameScene, RemovedOpponentsNamesRideInEverySnapshotAsTheGridDoes) {
    build(false);
    using Removed = GameData::RemovedList;
    // Takes the start cell from 0 to 2, a change the grid records, so the name is kept with it.
    game->NPCGone(2, "GunmanB");
    game->NPCGone(5, "Dealer");  // no value written: no name kept
    game->SaveCurrRoomStats();   // entering a room
    game->NPCGone(2, "GunmanA");
    game->NPCGone(2, "GunmanA");  // a name once, however often it falls
    game->SaveCurrRoomStats();    // entering the next
    EXPECT_EQ(game->CurrRoom->StoryFacts.OpponentsRemoved, (Removed{{12, 15, {"GunmanB", "GunmanA"}}}));
    // Columns run from 0 to 29, so column 30 has no entry in the grid.
    rc->currRoom = std::make_shared<std::vector<int32_t>>(cell(30, 2));
    game->NPCGone(2, "Lookout");  // off the grid: nothing recorded
    EXPECT_EQ(game->OpponentsRemoved.size(), 1u);

    // Writes the older snapshot, taken when GunmanB alone had fallen.
    game->SaveOnDeath();
    const GameData d = saved();
    // This 2 is the value after the first removal. The live cell has come round to 2 as well, by
    // way of 3, so it is the names that tell the two moments apart.
    EXPECT_EQ((*d.rooms)[12 * 20 + 15], 2);
    EXPECT_EQ(d.StoryFacts.OpponentsRemoved, (Removed{{12, 15, {"GunmanB"}}}));
}

TEST_F(GameScene, RemovedOpponentsNamesAreContinuedAndSavedAgain) {
    GameData record = sampleRecord();
    // Three kinds of entry in one list: one to keep as it is, one for column 40, outside the grid,
    // which is dropped whole, and one whose repeated and blank names are dropped while BallA
    // stays.
    record.StoryFacts.OpponentsRemoved = {{3, 4, {"DogB"}}, {40, 1, {"Ghost"}}, {5, 6, {"BallA", "BallA", " "}}};
    ASSERT_TRUE(record.SaveXml(savePath));
    build(true);
    using Names = std::vector<std::string>;
    EXPECT_EQ(game->OpponentsRemoved, (std::map<std::array<int32_t, 2>, Names>{{{3, 4}, {"DogB"}},
                                                                               {{5, 6}, {"BallA"}}}));
    // Looks up the room the player is in, (3, 4) in this record. The result is a pointer and is
    // checked before it is read.
    ASSERT_TRUE(game->OpponentsRemovedHere());
    EXPECT_EQ(*game->OpponentsRemovedHere(), Names{"DogB"});
    driver.world().notifyQuit();
    // The map is ordered by column and then row, so the saved list comes out with (3, 4) before
    // (5, 6).
    EXPECT_EQ(saved().StoryFacts.OpponentsRemoved, (GameData::RemovedList{{3, 4, {"DogB"}}, {5, 6, {"BallA"}}}));
}

TEST_F(GameScene, PauseAndQuitSaveTheMomentButResumingWritesNothing) {
    build(false);
    driver.world().notifyPause(false);
    EXPECT_FALSE(fs::exists(savePath));
    // Moved without entering a room, so the position found in the file shows that a pause saves
    // the present moment and not the last snapshot.
    player->object().setPosition({1.f, 0.022f, -2.f});
    Capture cap;
    driver.world().notifyPause(true);
    // The whole list is compared, so a further line on this channel or another order fails. These
    // lines go to the error channel, yet an ordinary save must not count them as problems.
    EXPECT_EQ(cap.texts(eng::log::Channel::Error),
              (std::vector<std::string>{"Start writing save file", "IS NOT EDITOR", "IS NOT STANDALONE",
                                        "Successfully wrote save file"}));
    EXPECT_TRUE(cap.problems().empty()) << "an ordinary save keeps the terminal quiet";
    EXPECT_EQ(saved().playerPos, eng::Vec3(1.f, 0.022f, -2.f));
    // With the first file gone, one found afterwards can only come from quitting.
    fs::remove(savePath);
    driver.world().notifyQuit();
    EXPECT_TRUE(fs::exists(savePath));
}

TEST_F(GameScene, AFailedWriteIsNotReportedAsSuccess) {
    build(false);
    // None of these folders exists, so the file cannot be opened for writing.
    game->path = (dir.path() / "no" / "such" / "folder" / "SaveFile.xml").string();
    Capture cap;
    game->GameSave();
    EXPECT_TRUE(cap.contains("Unable to save file"));
    EXPECT_FALSE(cap.contains("Successfully wrote save file"));
    ASSERT_EQ(cap.problems().size(), 1u);
    EXPECT_NE(cap.problems()[0].find("Unable to save file"), std::string::npos);
}

TEST_F(GameScene, ContinuingRestoresTheRecordIntoTheGame) {
    // The record has to be on disk before build(true), which reads it while setting up the scene.
    ASSERT_TRUE(sampleRecord().SaveXml(savePath));
    Capture cap;
    build(true);
    EXPECT_TRUE(cap.contains("Lade SPIELSTAND MOBILE"));
    EXPECT_EQ(rc->RNGSeed, 417);
    EXPECT_EQ(*rc->currRoom, cell(3, 4));
    EXPECT_EQ(game->rooms[3][4], 9);
    EXPECT_EQ(player->PlayerCurrHP, 1);
    EXPECT_EQ(player->GunCurrBullets, 4);
    EXPECT_EQ(*player->ActiveItems, (std::vector<Items>{Items::Money, Items::Notepad}));
    EXPECT_EQ(player->object().position(), eng::Vec3(-3.5f, 0.022f, 0.f));
    EXPECT_EQ(riddle->MoneyFound, 2);
    EXPECT_TRUE(riddle->SavePasswordfound);
    EXPECT_TRUE(riddle->PlatteFound);
    EXPECT_EQ(*game->boxRoom, cell(5, 6));
    EXPECT_EQ(game->boxPosition, eng::Vec3(1.5f, 0.25f, -2.f));
    ASSERT_TRUE(game->CurrRoom);
    // The loaded record becomes the current snapshot only. The first room entry moves it to
    // LastRoom, so a continued game needs one entry before a death can be saved, where a new game
    // needs two.
    EXPECT_FALSE(game->LastRoom);
    EXPECT_EQ(game->CurrRoom->inventory, player->ActiveItems);
}

// The facts ride along with every snapshot: continued, changed, saved again.
TEST_F(GameScene, TheStoryFactsAreContinuedAndSavedAgain) {
    GameData record = sampleRecord();
    record.StoryFacts.NotepadGiven = true;
    ASSERT_TRUE(record.SaveXml(savePath));
    build(true);
    EXPECT_TRUE(game->NotepadGiven);
    EXPECT_FALSE(game->ArmorPassed);
    game->ArmorPassed = true;
    driver.world().notifyQuit();
    // The facts are compared as a whole, so this also requires that no removed opponent's name has
    // crept in.
    EXPECT_EQ(saved().StoryFacts, (GameData::Facts{.NotepadGiven = true, .ArmorPassed = true}));
}

// A save from before the facts had an element: neither has happened.
TEST_F(GameScene, ASaveWithoutTheStoryFactsContinuesWithNeither) {
    GameData record = sampleRecord();
    // Both are set before the element is taken out, so a fact that still came through would show
    // as true.
    record.StoryFacts = {.NotepadGiven = true, .ArmorPassed = true};
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(record.ToXmlString().c_str()));
    ASSERT_TRUE(doc.child("GameData").remove_child("StoryFacts"));
    ASSERT_TRUE(doc.save_file(savePath.c_str()));
    build(true);
    // A new game has neither fact set either; the 9 proves that the record was read.
    EXPECT_EQ(game->rooms[3][4], 9);
    EXPECT_FALSE(game->NotepadGiven);
    EXPECT_FALSE(game->ArmorPassed);
}

// Saving collects its values from the running game, so whatever continuing failed to restore would
// be lost from the file here.
TEST_F(GameScene, QuittingRightAfterContinuingWritesWhatWasLoaded) {
    ASSERT_TRUE(sampleRecord().SaveXml(savePath));
    build(true);
    driver.world().notifyQuit();
    GameData written = saved();
    // The record held no casebook: one is started from it, the rest is as read.
    EXPECT_TRUE(written.Casebook);
    written.Casebook = nullptr;
    // sampleRecord() builds new arrays, so the two records are equal by what the arrays hold, not
    // by their pointers.
    EXPECT_EQ(written, sampleRecord());
}

TEST_F(GameScene, DeathAfterTheFirstRoomEntryOfAContinuedGameWritesTheLoadedRecord) {
    ASSERT_TRUE(sampleRecord().SaveXml(savePath));
    build(true);
    Capture before;
    game->SaveOnDeath();  // no room entered yet
    EXPECT_TRUE(before.contains("No Last Room"));
    game->SaveCurrRoomStats();
    // Health 0 must not reach the file, because a save holding it would be taken for damaged when
    // continued. The loaded snapshot still has 1.
    player->PlayerCurrHP = 0;
    player->ActiveItems->push_back(Items::Evidence);
    game->SaveOnDeath();
    const GameData d = saved();
    EXPECT_EQ(d.HP, 1);
    EXPECT_EQ(d.inventory->back(), Items::Evidence);
}

// In this and the following tests an empty CurrRoom is the sign of a new game, since continuing a
// record fills it.
TEST_F(GameScene, ContinuingWithoutAFileStartsANewGame) {
    Capture cap;
    build(true);
    EXPECT_TRUE(cap.contains("GameData.LoadXml(" + savePath + ") (Line 52): File does not exists!"));
    EXPECT_FALSE(game->CurrRoom);
    EXPECT_EQ(*game->boxRoom, cell(12, 15));
}

TEST_F(GameScene, AnUnreadableSaveFallsBackToTheBackupAndIsLeftInPlace) {
    ASSERT_TRUE(sampleRecord().SaveXml(savePath));
    GameData newer = sampleRecord();
    newer.HP = 2;
    // SaveXml keeps the file it replaces as the backup. Health 1 in the backup against 2 in the
    // newer save shows which of them was loaded.
    ASSERT_TRUE(newer.SaveXml(savePath));  // the first save is now the backup
    { std::ofstream(savePath) << "<GameData><HP>not a number"; }
    Capture cap;
    build(true);
    EXPECT_TRUE(cap.contains(savePath));
    EXPECT_EQ(player->PlayerCurrHP, 1);  // from the backup
    // Loading does not touch the faulty file; only the next save moves it aside.
    EXPECT_EQ(eng::io::readWholeFile(savePath).value_or(""), "<GameData><HP>not a number");
}

TEST_F(GameScene, AnUnreadableSaveWithoutBackupStartsANewGame) {
    { std::ofstream(savePath) << "garbage"; }
    Capture cap;
    build(true);
    EXPECT_TRUE(cap.contains("cannot be read"));
    ASSERT_EQ(cap.problems().size(), 1u);
    EXPECT_NE(cap.problems()[0].find("cannot be read"), std::string::npos);
    EXPECT_FALSE(game->CurrRoom);
    EXPECT_EQ(eng::io::readWholeFile(savePath).value_or(""), "garbage");
}

// Well-formed XML is not enough: with a root other than GameData the file is treated like one that
// cannot be parsed.
TEST_F(GameScene, ASaveThatIsNoRecordFallsBackToTheBackup) {
    GameData older = sampleRecord();
    older.HP = 2;
    ASSERT_TRUE(older.SaveXml(savePath));
    ASSERT_TRUE(sampleRecord().SaveXml(savePath));  // older is now the backup
    { std::ofstream(savePath) << "<SaveData><HP>5</HP></SaveData>"; }
    Capture cap;
    build(true);
    EXPECT_TRUE(cap.contains("<SaveData>"));
    EXPECT_TRUE(cap.contains("Continuing from the backup save " + savePath + ".bak"));
    // What the game did about the fault, which the line before has reported.
    const auto ordinary = cap.texts(eng::log::Channel::Log);
    // Found on the ordinary log channel.
    EXPECT_NE(std::find(ordinary.begin(), ordinary.end(), "Continuing from the backup save " + savePath + ".bak"),
              ordinary.end());
    ASSERT_TRUE(game->CurrRoom);
    EXPECT_EQ(player->PlayerCurrHP, 2);
}

// The backup stands in for a save that is there but cannot be used. With no save at all the game
// starts anew, even next to a good backup.
TEST_F(GameScene, WithoutASaveTheBackupIsNotTried) {
    ASSERT_TRUE(sampleRecord().SaveXml(savePath + ".bak"));
    Capture cap;
    build(true);
    EXPECT_TRUE(cap.contains("File does not exists!"));
    EXPECT_FALSE(cap.contains("backup"));
    EXPECT_FALSE(game->CurrRoom);
}

TEST_F(GameScene, AnIncompleteRecordTakesNewGameValuesForWhatIsMissing) {
    GameData partial;
    partial.randomSeed = 5;
    partial.HP = 2;  // without it the detective would be dead: a damaged save
    // Three values fill rooms[0][0] to rooms[0][2]; the other 597 cells keep 0.
    partial.rooms = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2, 3});
    // A single number does not make a cell, which needs a column and a row.
    partial.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{40});
    partial.boxRoom = std::make_shared<std::vector<int32_t>>(cell(30, 2));
    ASSERT_TRUE(partial.SaveXml(savePath));
    Capture cap;
    build(true);
    // Both the player's and the box's cell fall back to the start cell, but the line appears once.
    EXPECT_EQ(cap.count("outside the map; using the start cell"), 1);
    EXPECT_EQ(game->rooms[0][0], 1);
    EXPECT_EQ(game->rooms[0][2], 3);
    EXPECT_EQ(game->rooms[0][3], 0);
    EXPECT_EQ(game->rooms[29][19], 0);
    EXPECT_EQ(*rc->currRoom, cell(12, 15));
    EXPECT_EQ(*game->boxRoom, cell(12, 15));
    // The record has no item list, and the player must still get an empty one rather than null.
    ASSERT_TRUE(player->ActiveItems);
    EXPECT_TRUE(player->ActiveItems->empty());
    game->SaveCurrRoomStats();
    // The next snapshot holds the full grid again, not the three values that were read.
    EXPECT_EQ(game->CurrRoom->rooms->size(), 600u);
}

namespace {

class GameSceneOverUnreadableSlot : public GameScene, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(GameSceneOverUnreadableSlot, TheFirstSaveOfTheNewGameKeepsTheOldFileAside) {
    { std::ofstream(savePath) << GetParam(); }
    Capture opening;
    build(true);
    EXPECT_FALSE(game->CurrRoom);  // a new game
    EXPECT_EQ(opening.problems().size(), 1u) << "the unreadable save is shown once";
    Capture cap;
    game->GameSave();
    EXPECT_EQ(eng::io::readWholeFile(savePath + ".unreadable").value_or(""), GetParam());
    EXPECT_EQ(cap.count(savePath + ".unreadable"), 1);
    EXPECT_EQ(cap.problems().size(), 1u) << "and so is where it went";
    // The slot now holds a record that loads, with a grid in it.
    EXPECT_TRUE(saved().rooms);
}

INSTANTIATE_TEST_SUITE_P(NotWellFormedOrAnotherRoot, GameSceneOverUnreadableSlot,
                         ::testing::Values("garbage", "<SaveData><HP>5</HP></SaveData>"));

namespace {

// Health and bullets a continued game takes, at and past the bounds play keeps
// (health 1 to the maximum, bullets 0 to the gun's load).
struct PlayableCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    int32_t hp;
    int32_t bullets;
    // Otherwise the words the report gives after "is damaged: ".
    const char* why;  // nullptr: the save continues
};

// GoogleTest finds this by the argument's type and prints the label in its messages instead of the
// struct's bytes.
void PrintTo(const PlayableCase& c, std::ostream* os) { *os << c.label; }

class GameSceneOverPlayedValues : public GameScene, public ::testing::WithParamInterface<PlayableCase> {};

}  // namespace

// Out of reach, the save is damaged as an unreadable one is: one line, the
// backup continued, and the file moved aside by the next save, the good
// backup kept. `save show` and a rewrite still read it as it is.
TEST_P(GameSceneOverPlayedValues, AValueNoGameReachesMakesTheSaveDamaged) {
    const PlayableCase& c = GetParam();
    GameData backup = sampleRecord();
    // The seeds tell the two files apart: 88 is the backup, 417 the save itself.
    backup.randomSeed = 88;
    ASSERT_TRUE(backup.SaveXml(savePath));
    GameData record = sampleRecord();
    record.HP = c.hp;
    record.currBullets = c.bullets;
    ASSERT_TRUE(record.SaveXml(savePath));  // the first is now the backup
    const std::string written = eng::io::readWholeFile(savePath).value_or("");
    // Reading accepts values such as health -5 unchanged. The bounds apply when a game is
    // continued, not when the file is parsed.
    ASSERT_EQ(GameData::LoadXml(savePath), record);

    Capture opening;
    build(true);
    ASSERT_TRUE(game->CurrRoom);
    if (!c.why) {
        EXPECT_TRUE(opening.problems().empty());
        EXPECT_EQ(rc->RNGSeed, 417);
        EXPECT_EQ(player->PlayerCurrHP, c.hp);
        EXPECT_EQ(player->GunCurrBullets, c.bullets);
        return;
    }
    ASSERT_EQ(opening.problems().size(), 1u);
    EXPECT_NE(opening.problems()[0].find(savePath + " is damaged: " + c.why), std::string::npos)
        << opening.problems()[0];
    EXPECT_TRUE(opening.contains("Continuing from the backup save " + savePath + ".bak"));
    EXPECT_EQ(rc->RNGSeed, 88);
    // A save normally turns the file it replaces into the backup. Here that would put the damaged
    // record over the good one, so the damaged file goes to .unreadable, byte for byte, and the
    // backup stays.
    game->GameSave();
    EXPECT_EQ(eng::io::readWholeFile(savePath + ".unreadable").value_or(""), written);
    EXPECT_EQ(GameData::LoadXml(savePath + ".bak"), backup);
}

// The cases sit on both ends of each range and one step past them: health 1 and 2 continue while 0
// and 3 do not, bullets 0 and 6 continue while -1 and 7 do not.
INSTANTIATE_TEST_SUITE_P(
    HealthAndBullets, GameSceneOverPlayedValues,
    ::testing::Values(PlayableCase{"last_point_and_empty_gun", 1, 0, nullptr},
                      PlayableCase{"full_health_and_load", 2, 6, nullptr},
                      PlayableCase{"dead", 0, 4, "its health 0 lies outside 1 to 2"},
                      PlayableCase{"below_dead", -5, 4, "its health -5 lies outside 1 to 2"},
                      PlayableCase{"beyond_the_maximum", 3, 4, "its health 3 lies outside 1 to 2"},
                      PlayableCase{"bullets_below_none", 1, -1, "its bullets -1 lie outside 0 to 6"},
                      PlayableCase{"bullets_beyond_the_load", 1, 7, "its bullets 7 lie outside 0 to 6"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameScene, ADamagedSaveWithADamagedBackupStartsANewGame) {
    GameData bad = sampleRecord();
    bad.HP = 0;
    ASSERT_TRUE(bad.SaveXml(savePath));
    // Saved twice, so that the backup holds health 0 as well.
    ASSERT_TRUE(bad.SaveXml(savePath));
    Capture cap;
    build(true);
    EXPECT_FALSE(game->CurrRoom);
    // Two problems, where a damaged save with a good backup reports one.
    EXPECT_EQ(cap.problems().size(), 2u);
    EXPECT_TRUE(cap.contains("No readable save; starting a new game"));
    EXPECT_EQ(player->PlayerCurrHP, player->PlayerMaxHP);
}

namespace {

// The cell a record names for a box the player carries (empty: no cell).
class GameSceneCarryingTheBox : public GameScene, public ::testing::WithParamInterface<std::vector<int32_t>> {};

}  // namespace

// Carrying overrides the cell named in the record: the box ends up as PickBox leaves it, at (0, 0)
// with a zero position.
TEST_P(GameSceneCarryingTheBox, ContinuingPutsTheBoxInNoCell) {
    GameData d = sampleRecord();
    d.box = true;
    d.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Money, Items::Box});
    // A null array leaves the record without a box cell.
    d.boxRoom = GetParam().empty() ? nullptr : std::make_shared<std::vector<int32_t>>(GetParam());
    ASSERT_TRUE(d.SaveXml(savePath));
    build(true);
    EXPECT_TRUE(player->CarryingBox);
    EXPECT_EQ(*game->boxRoom, cell(0, 0));
    EXPECT_EQ(game->boxPosition, eng::Vec3(0.f));
}

// For a box that is not carried, (30, 2) would be replaced by the start cell (12, 15). Both are
// tried here, as neither may come out for a carried one.
INSTANTIATE_TEST_SUITE_P(AbsentInsideOrOutsideTheMap, GameSceneCarryingTheBox,
                         ::testing::Values(std::vector<int32_t>{}, cell(5, 6), cell(12, 15), cell(30, 2)));
