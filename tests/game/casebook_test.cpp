// The casebook: the steps of the story in the order reached, the next move a
// continued save gives, the lines heard, the people met and the snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/riddleController.h"
#include "engine/io/folders.h"
#include "game/Casebook.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "player/PlayerController.h"
#include "tests/support/scene_driver.h"
#include "tests/support/tableless_game.h"
#include "tests/support/temp_dir.h"
#include "ui/UIMain.h"
#include "world/RoomController.h"

using Record = GameData::CaseRecord;
using Story = Casebook::Story;

namespace {

std::vector<std::string> pagesOf(const std::vector<std::pair<std::string, std::string>>& entries, const char* page) {
    std::vector<std::string> out;
    for (const auto& [p, text] : entries)
        if (p == page) out.push_back(text);
    return out;
}

// A case played in an order of its own: the steps are written as reached,
// each once, and every step's clue and exhibit with it.
TEST(Casebook, StepsAreWrittenOnceEachInTheOrderReached) {
    Casebook book;
    std::vector<std::pair<std::string, std::string>> entries;
    book.onEntry = [&](std::string_view page, const std::string& text) { entries.emplace_back(page, text); };
    Story s;
    book.Sync(s);
    EXPECT_TRUE(entries.empty()) << "nothing found yet";
    s.platteFound = true;  // the record before anything else
    book.Sync(s);
    s.bouncerPassword = true;
    book.Sync(s);
    book.Sync(s);  // again: nothing new
    s.bouncerPassword = false;  // the notebook used ...
    s.armorPassed = true;       // ... on the bouncer
    book.Sync(s);
    EXPECT_EQ(book.CaseLines(), (std::vector<std::string>{
                                    "FOUND A RECORD. A GRAMOPHONE MIGHT TELL WHAT IS ON IT.",
                                    "FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT.",
                                    "THE BOUNCER AT THE VAULT HEARD THE PASSWORD AND STEPPED ASIDE.",
                                }));
    EXPECT_EQ(pagesOf(entries, "case"), book.CaseLines());
    EXPECT_EQ(pagesOf(entries, "clues"),
              (std::vector<std::string>{"THE NOTEBOOK I FOUND OPENS THE DOOR THE BOUNCER AT THE VAULT KEEPS."}));
    EXPECT_EQ(pagesOf(entries, "evidence"),
              (std::vector<std::string>{"A GRAMOPHONE RECORD", "A NOTEBOOK WITH A PASSWORD IN IT"}));
    ASSERT_EQ(book.Evidence().size(), 2u);
    EXPECT_FALSE(book.Evidence()[0].used);
    EXPECT_TRUE(book.Evidence()[1].used) << "the notebook has let me past the bouncer";
}

// Every line typed is kept with its speaker, the answer picked marked and a
// line typed before marked heard; the oldest go past 500, and with them
// their count as heard.
TEST(Casebook, TheHistoryKeepsTheLast500LinesAndWhatWasHeard) {
    Casebook book;
    book.NoteLine("PosZwillingDialogue", Casebook::kDetective, "CAN I BRIBE YOU? ");
    book.NoteChoice();
    book.NoteLine("PosZwillingDialogue", Casebook::kDetective, "DO YOU HAVE A SISTER?");
    book.NoteLine("PosZwillingDialogue", "THE TWIN", "WHY DO YOU WANT TO KNOW THAT?");
    book.NoteLine("PosZwillingDialogue", Casebook::kDetective, "CAN I BRIBE YOU? ");
    ASSERT_EQ(book.History().size(), 4u);
    EXPECT_EQ(book.History()[0], (Record::Line{"DETECTIVE DREVIN", "CAN I BRIBE YOU? ", false, false}));
    EXPECT_EQ(book.History()[1], (Record::Line{"DETECTIVE DREVIN", "DO YOU HAVE A SISTER?", true, false}));
    EXPECT_FALSE(book.History()[2].chosen) << "only the line after the pick";
    EXPECT_TRUE(book.History()[3].heard);
    EXPECT_TRUE(book.Heard("THE TWIN", "WHY DO YOU WANT TO KNOW THAT?"));
    EXPECT_FALSE(book.Heard("DETECTIVE DREVIN", "WHY DO YOU WANT TO KNOW THAT?")) << "the speaker counts";

    for (int i = 0; i < 500; ++i) book.NoteLine("npc1", "A STRANGER", "LINE " + std::to_string(i));
    ASSERT_EQ(book.History().size(), Record::kMaxHistory);
    EXPECT_EQ(book.History().front().text, "LINE 0");
    EXPECT_EQ(book.History().back().text, "LINE 499");
    EXPECT_FALSE(book.Heard("DETECTIVE DREVIN", "CAN I BRIBE YOU? ")) << "gone with its lines";
    EXPECT_TRUE(book.Heard("A STRANGER", "LINE 0"));
}

// A clue is the cast's line word for word, blanks and all; small talk is
// no clue, and the same line heard twice is one clue.
TEST(Casebook, CluesQuoteTheCastAndSmallTalkIsNone) {
    Casebook book;
    const std::string said =
        "SEARCH FOR THE TWINS. THERE’S A GOOD ONE AND A BAD ONE. FIND OUT, WHICH ONE IS THE GOOD ONE.SHE CAN TELL "
        "YOU DETAILS ABOUT THE EVIDENCE. BEWARE OF THE BAD ONE; SHE WILL TRY TO GET YOU KILLED. ";
    book.NoteLine("InformantDialogueMoney", "THE INFORMANT", said);
    book.NoteLine("InformantDialogueMoney", "THE INFORMANT", said);
    book.NoteLine("npc4", "A STRANGER", "NO, SORRY.");
    book.NoteLine("InfromantDialogue", "THE INFORMANT", "GOOD, THANKS!");
    EXPECT_EQ(book.Clues(), (std::vector<Record::Clue>{{"THE INFORMANT", said}}));
}

// Who can still be spoken to: a shot is for good, the bouncer is gone once
// passed (met before or after), the informant paid.
TEST(Casebook, PeopleKeepWhereTheyStandAndWhetherTheyTalk) {
    Casebook book;
    book.NoteMet("THE INFORMANT", 14, 2, "informant_hideaway");
    book.NoteMet("THE INFORMANT", 14, 2, "informant_hideaway");
    book.NoteMet("A STRANGER", 17, 10, "jazz_club");
    book.NoteMet("A STRANGER", 17, 9, "bar");
    book.NoteShot("A STRANGER", 17, 9);
    Story s;
    s.informantPaid = true;
    s.armorPassed = true;
    book.Sync(s);
    book.NoteMet("THE BOUNCER", 8, 9, "vault");
    using S = Record::Standing;
    EXPECT_EQ(book.People(), (std::vector<Record::Person>{{"THE INFORMANT", 14, 2, "informant_hideaway", S::Paid},
                                                           {"A STRANGER", 17, 10, "jazz_club", S::Talks},
                                                           {"A STRANGER", 17, 9, "bar", S::Shot},
                                                           {"THE BOUNCER", 8, 9, "vault", S::Gone}}));
}

// A continued game: a record without a casebook starts one from its flags
// (no rooms known), and a casebook never keeps an entry its record's flags lack.
TEST(Casebook, LoadingKeepsOnlyWhatTheRecordHolds) {
    Story s;
    s.money = 1;
    s.saveOpened = true;
    Casebook fresh;
    int traced = 0;
    fresh.onEntry = [&](std::string_view, const std::string&) { ++traced; };
    fresh.Load(nullptr, s);
    EXPECT_EQ(traced, 0) << "loading is not play";
    EXPECT_EQ(fresh.CaseLines(), (std::vector<std::string>{
                                     "FOUND A FAT ROLL OF BILLS. IN THIS TOWN MONEY OPENS MOUTHS.",
                                     "THE GOOD TWIN HANDED ME HER NOTEPAD.",
                                     "OPENED THE SAFE IN THE VAULT. THE EVIDENCE IS IN MY POCKET.",
                                 }));
    EXPECT_TRUE(fresh.Map().empty());

    auto book = std::make_shared<Record>(fresh.Book());
    book->steps.insert(book->steps.begin(), "FOUND A RECORD. A GRAMOPHONE MIGHT TELL WHAT IS ON IT.");
    book->steps.push_back("A STEP OF A NEWER GAME.");
    book->evidence.push_back({"Vinyl", false});
    book->clues.push_back({"THE NOTEBOOK", "THE NOTEBOOK I FOUND OPENS THE DOOR THE BOUNCER AT THE VAULT KEEPS."});
    book->map.push_back({3, 4, "bar", 5, false});
    Casebook again;
    again.Load(book, s);
    EXPECT_EQ(again.CaseLines(), (std::vector<std::string>{
                                     "FOUND A FAT ROLL OF BILLS. IN THIS TOWN MONEY OPENS MOUTHS.",
                                     "THE GOOD TWIN HANDED ME HER NOTEPAD.",
                                     "OPENED THE SAFE IN THE VAULT. THE EVIDENCE IS IN MY POCKET.",
                                     "A STEP OF A NEWER GAME.",
                                 }));
    EXPECT_EQ(again.Evidence(), fresh.Evidence());
    EXPECT_EQ(again.Clues(), fresh.Clues());
    ASSERT_NE(again.Visited(3, 4), nullptr);
    EXPECT_EQ(again.Visited(3, 4)->set, "bar");
}

// ---- in the game scene ----

class CasebookGame : public testing_support::TablelessGame {
protected:
    static GameData record() {
        GameData d;
        d.randomSeed = 417;
        d.rooms = std::make_shared<std::vector<int32_t>>(600, 0);
        d.HP = 2;
        d.inventory = std::make_shared<std::vector<Items>>();
        d.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{3, 4});
        return d;
    }

};

// A save continued at each step of the case, as a peer's game writes it (no
// casebook), tells the next move from its flags, facts and room grid.
struct NextCase {
    const char* label;
    void (*set)(GameData&);
    const char* next;
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.label; }

class ContinuedSave : public CasebookGame, public ::testing::WithParamInterface<NextCase> {};

TEST_P(ContinuedSave, TellsWhatToDoNext) {
    GameData d = record();
    GetParam().set(d);
    ASSERT_TRUE(d.SaveXml(savePath));
    build(true);
    EXPECT_EQ(game->casebook.WhatNext(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ContinuedSave,
    ::testing::Values(
        NextCase{"NothingYet", [](GameData&) {},
                 "THE BOUNCER AT THE VAULT WANTS A PASSWORD. A NOTEBOOK SOMEWHERE IN TOWN MUST HOLD IT."},
        NextCase{"NotebookFound", [](GameData& d) { d.BouncerPassword = true; },
                 "THE BOUNCER AT THE VAULT WANTS A PASSWORD. THE NOTEBOOK I FOUND HAS ONE."},
        // Passed and the notebook spent: the fact tells it from "no notebook yet".
        NextCase{"BouncerPassed", [](GameData& d) { d.StoryFacts.ArmorPassed = true; },
                 "THE SAFE IN THE VAULT WANTS A PASSWORD OF ITS OWN. ONE OF THE TWINS MAY HAVE IT."},
        // An older save has only the vault's room value.
        NextCase{"BouncerPassedByTheGridAlone", [](GameData& d) { (*d.rooms)[8 * 20 + 9] = RoomState::ArmouredBouncerPassed; },
                 "THE SAFE IN THE VAULT WANTS A PASSWORD OF ITS OWN. ONE OF THE TWINS MAY HAVE IT."},
        NextCase{"MoneyFound",
                 [](GameData& d) {
                     d.StoryFacts.ArmorPassed = true;
                     d.Money = 1;
                     d.inventory->push_back(Items::Money);
                 },
                 "THE INFORMANT UP NORTH TALKS FOR MONEY AND THE RIGHT PASSWORD. I HAVE THE MONEY."},
        // Paid, the money is gone: the fact tells it from "no money found".
        NextCase{"InformantPaid",
                 [](GameData& d) {
                     d.StoryFacts.ArmorPassed = true;
                     d.StoryFacts.InformantPaid = true;
                 },
                 "THE SAFE IN THE VAULT WANTS A PASSWORD OF ITS OWN. ONE OF THE TWINS MAY HAVE IT."},
        NextCase{"NotepadGiven",
                 [](GameData& d) {
                     d.StoryFacts.ArmorPassed = true;
                     d.SavePassword = true;
                     d.StoryFacts.NotepadGiven = true;
                 },
                 "THE TWIN'S NOTEPAD WILL OPEN THE SAFE IN THE VAULT."},
        NextCase{"SafeOpened",
                 [](GameData& d) {
                     d.StoryFacts.ArmorPassed = true;
                     d.SaveOpened = true;
                 },
                 "ONE LAST PIECE OF EVIDENCE IS OUT THERE. A RECORD, MAYBE. I KEEP LOOKING."},
        NextCase{"RecordFoundFirst", [](GameData& d) { d.PlatteFound = true; },
                 "THE BOUNCER AT THE VAULT WANTS A PASSWORD. A NOTEBOOK SOMEWHERE IN TOWN MUST HOLD IT."},
        NextCase{"BothEvidence",
                 [](GameData& d) {
                     d.StoryFacts.ArmorPassed = true;
                     d.SaveOpened = true;
                     d.PlatteFound = true;
                 },
                 "BOTH PIECES OF EVIDENCE ARE IN HAND. THE GRAMOPHONE IN MY OFFICE WILL DO THE REST."}),
    [](const auto& info) { return std::string(info.param.label); });

// Each snapshot carries the book of its moment: a death save writes the
// older snapshot's, without the step found since; the current one has it.
TEST_F(CasebookGame, ADeathSaveCarriesItsSnapshotsBook) {
    build(false);
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    EXPECT_EQ(game->CurrRoom->Casebook, game->LastRoom->Casebook) << "nothing changed: one copy for both";
    riddle->PickUpNotizbuch1();
    ASSERT_EQ(game->casebook.CaseLines().size(), 1u);
    game->SaveCurrRoomStats();  // the next room: the notebook is in this snapshot
    EXPECT_EQ(game->CurrRoom->Casebook->steps, game->casebook.CaseLines());
    ASSERT_TRUE(game->LastRoom->Casebook);
    EXPECT_TRUE(game->LastRoom->Casebook->steps.empty());
    ASSERT_TRUE(game->SaveOnDeath());
    const auto written = GameData::LoadXml(savePath);
    ASSERT_TRUE(written && written->Casebook);
    EXPECT_TRUE(written->Casebook->steps.empty());
    EXPECT_TRUE(written->Casebook->evidence.empty());
}

// Saved and continued, the casebook is the same, history and map included.
TEST_F(CasebookGame, SaveAndContinueGiveTheSameCasebook) {
    GameData d = record();
    auto book = std::make_shared<Record>();
    book->steps = {"FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT."};
    book->clues = {{"THE TWIN", "CAN I BRIBE YOU? "},
                   {"THE NOTEBOOK", "THE NOTEBOOK I FOUND OPENS THE DOOR THE BOUNCER AT THE VAULT KEEPS."}};
    book->people = {{"THE TWIN", 18, 9, "flower_shop", Record::Standing::Talks}};
    book->evidence = {{"Notebook", false}};
    book->history = {{"DETECTIVE DREVIN", "CAN I BRIBE YOU? ", true, false}, {"THE TWIN", " NO. ", false, true}};
    book->map = {{3, 4, "bar", 6, false}, {18, 9, "flower_shop", 1, true}};
    d.BouncerPassword = true;
    d.Casebook = book;
    ASSERT_TRUE(d.SaveXml(savePath));
    build(true);
    EXPECT_EQ(game->casebook.Book(), *book);
    ASSERT_TRUE(game->GameSave());
    const auto written = GameData::LoadXml(savePath);
    ASSERT_TRUE(written && written->Casebook);
    EXPECT_EQ(*written->Casebook, *book);
}

}  // namespace
