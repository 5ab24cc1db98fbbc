// The cast's script: what every class builds, the lines whose blanks and
// breaks are easy to lose, and when a character builds its stages.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/Cast.h"
#include "dialogue/InfpormantDialogue.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "tools/cast_commands.h"
#include "tools/commands.h"

using testing_support::SceneDriver;
using Lines = std::vector<std::string>;

namespace {

const std::string kFixture = testing_support::sourceDir() + "/tests/fixtures/cast.json";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `tolvane <args...>` through the program's own command registry and
// returns what it printed; `exitCode` gets the command's status.
std::string runTool(std::vector<std::string> args, int& exitCode) {
    CLI::App app("tolvane");
    exitCode = -1;
    tolvane::addToolCommands(app, exitCode);
    args.insert(args.begin(), "tolvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (...) {
        std::cout.rdbuf(old);
        throw;
    }
    std::cout.rdbuf(old);
    return out.str();
}

// A fresh component of the class, with the stages it builds.
std::unique_ptr<DialogueTrigger> built(std::string_view name) {
    for (const CastClass& c : CastClasses()) {
        if (c.name != name) continue;
        auto t = c.make();
        t->EnsureStages();
        return t;
    }
    ADD_FAILURE() << "no cast class " << name;
    return nullptr;
}

}  // namespace

TEST(CastShow, PrintsTheWholeScriptExactlyAsTheWritersFixtureHoldsIt) {
    int exitCode = 0;
    const std::string printed = runTool({"cast", "show"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::string fixture = readFile(kFixture);
    ASSERT_FALSE(fixture.empty()) << kFixture;
    // Byte for byte: curly apostrophes unescaped, a line feed as \n, one
    // trailing line feed.
    EXPECT_EQ(printed, fixture);

    // One member per class, in the script's order.
    const auto j = nlohmann::ordered_json::parse(printed);
    std::vector<std::string> members;
    for (const auto& [key, value] : j.items()) members.push_back(key);
    std::vector<std::string> classes;
    for (const CastClass& c : CastClasses()) classes.emplace_back(c.name);
    EXPECT_EQ(members, classes);
    EXPECT_NE(printed.find("that’s not my sport"), std::string::npos);
    EXPECT_NE(printed.find("password. \\nFinally"), std::string::npos);
}

TEST(CastShow, WantsASubcommand) {
    int exitCode = 0;
    EXPECT_THROW(runTool({"cast"}, exitCode), CLI::RequiredError);
}

// --- every class, as the cast table lists it ---------------------------------

namespace {

struct StageShape {
    bool playerStarting;
    int rightSentence;
    std::vector<size_t> lines;  // lines of each exchange; four entries: a stage with choices
};

// Speakers, right answers and line counts per exchange, stage by stage.
const std::map<std::string, std::vector<StageShape>, std::less<>> kShapes = {
    {"npc1", {{true, 0, {2}}}},
    {"npc2", {{true, 0, {2}}}},
    {"npc3", {{true, 0, {2}}}},
    {"npc4", {{true, 0, {2}}}},
    {"npc5", {{true, 0, {2}}}},
    {"npc6", {{true, 0, {2}}}},
    {"npc7", {{true, 0, {2}}}},
    {"npc8", {{true, 0, {2}}}},
    {"npc9", {{true, 0, {2}}}},
    {"npc10", {{true, 0, {2}}}},
    {"InfromantDialogue", {{true, 3, {2, 2, 2, 2}}, {true, 1, {2, 2, 2, 2}}}},
    {"InformantDialogueMoney", {{true, 0, {3}}, {true, 0, {2}}}},
    {"NegZwilling", {{true, 3, {2, 2, 2, 2}}}},
    {"PosZwillingDialogue", {{true, 3, {2, 2, 2, 2}}, {true, 2, {2, 2, 2, 2}}, {true, 1, {2, 2, 2, 2}}}},
    {"PosZwillingPWDialogue", {{true, 2, {2, 2, 2, 2}}, {true, 4, {2, 2, 2, 2}}}},
    {"PosZwillingAfterPW", {{false, 0, {1}}}},
    {"Password1Found", {{true, 1, {1}}}},
    {"Plattedialogue", {{true, 1, {1}}}},
    {"PlattenDialogue", {{true, 0, {1}}}},
    {"SaveDialogue", {{true, 1, {1}}}},
    {"SaveNotizbuch", {{true, 1, {1}}}},
    {"SaveOpend", {{true, 1, {1}}}},
    {"SkelettDialogue", {{false, 0, {1}}}},
    {"SkelettNotizbuch", {{false, 0, {3}}}},
    {"GramophonDialogue", {{true, 1, {1}}, {true, 1, {1}}, {true, 1, {1}}}},
};

class CastClassTable : public ::testing::TestWithParam<CastClass> {};

}  // namespace

TEST_P(CastClassTable, BuildsItsStagesWithTheirSpeakersRightAnswersAndLines) {
    const CastClass& c = GetParam();
    const auto shape = kShapes.find(c.name);
    ASSERT_NE(shape, kShapes.end()) << c.name << " is not in the cast table";
    const auto t = built(c.name);
    ASSERT_EQ(t->dialogues.size(), shape->second.size());
    for (size_t s = 0; s < t->dialogues.size(); ++s) {
        SCOPED_TRACE("stage " + std::to_string(s));
        const Dialogue& d = *t->dialogues[s];
        const StageShape& want = shape->second[s];
        EXPECT_FALSE(d.name.has_value());
        EXPECT_FALSE(d.rightSentenceFound);
        EXPECT_EQ(d.playerStarting, want.playerStarting);
        EXPECT_EQ(d.rightSentence, want.rightSentence);
        if (want.lines.size() == 4) {
            ASSERT_EQ(d.Choices.size(), 4u);
            for (const std::string& label : d.Choices) EXPECT_FALSE(label.empty());
        } else {
            EXPECT_EQ(d.Choices, Lines{""});
        }
        ASSERT_EQ(d.Sentences.size(), want.lines.size());
        for (size_t e = 0; e < d.Sentences.size(); ++e) EXPECT_EQ(d.Sentences[e].size(), want.lines[e]) << e;
    }
}

TEST_P(CastClassTable, APlayerStartedExchangeOpensWithItsChoiceLabel) {
    // The player says what the button says: a label that drifted from its
    // exchange shows one line on the button and types another.
    const auto t = built(GetParam().name);
    for (const DialoguePtr& d : t->dialogues) {
        if (!d->HasChoices() || !d->playerStarting) continue;
        for (size_t i = 0; i < d->Choices.size(); ++i) {
            const std::string& first = d->Sentences[i].front();
            EXPECT_EQ(first.substr(0, d->Choices[i].size()), d->Choices[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, CastClassTable, ::testing::ValuesIn(CastClasses().begin(), CastClasses().end()),
                         [](const ::testing::TestParamInfo<CastClass>& info) { return std::string(info.param.name); });

// --- lines whose blanks, apostrophes and breaks are the script's own ------------

namespace {

struct AuthoredLines {
    const char* character;
    size_t stage;
    size_t choice;
    Lines lines;
};

const AuthoredLines kAuthored[] = {
    // Trailing blanks on the player's lines; the bad twin's has none.
    {"PosZwillingPWDialogue", 1, 3,
     {"I am solving a crime. ", "Yesterday I found a notepad. Maybe you find something valuable inside."}},
    {"PosZwillingDialogue", 1, 3, {"Can I bribe you? ", "No. I am already on the right side!"}},
    {"PosZwillingDialogue", 0, 3, {"I am looking for someone to trust. ", "Maybe we should work together!"}},
    {"PosZwillingPWDialogue", 0, 3, {"I am looking for someone to trust. ", "Maybe we should work together!"}},
    {"NegZwilling", 0, 3, {"I am looking for someone to trust.", "Maybe we should work together!"}},
    {"InfromantDialogue", 1, 0,
     {"The secret password is gramophone. ", "Yes, right. Do you have the money? Give it to me!"}},
    // Two blanks before the full stop of the password.
    {"PosZwillingDialogue", 2, 0,
     {"Great. Where can I find the evidences?",
      "There's a room with a safe. You can find a whistleblower in one of the northern Rooms. If you give him "
      "some Money and tell him the right Password, he will give your some more hints. The Password is: "
      "Gramophone  ."}},
    // Three lines, the last one opening with a blank.
    {"InformantDialogueMoney", 0, 0,
     {"Here is the money. What can you tell me?",
      "Search for the twins. There’s a good one and a bad one. Find out, which one is the good one.She can tell "
      "you details about the evidence. Beware of the bad one; she will try to get you killed. ",
      " Ok.Thank you."}},
    // One line that holds a line feed.
    {"SaveNotizbuch", 0, 0, {"This was the right password. \nFinally I found the most important evidence."}},
    {"SkelettNotizbuch", 0, 0, {"What’s the password? ", "The Password is TOLVANE", "Correct"}},
    // Curly and straight apostrophes side by side.
    {"PosZwillingPWDialogue", 1, 0, {"I don't want to hurt you.", "I am not afraid of you!"}},
    {"PosZwillingPWDialogue", 1, 1, {"Because I am your friend.", "I don’t know you well enough yet."}},
    {"npc2", 0, 0, {"Do you know the latest soccer results?", "No, that’s not my sport."}},
    {"npc6", 0, 0, {"Do you know the password?", "Ken sent me, but maybe I am wrong and heard it anywhere!"}},
    {"GramophonDialogue", 0, 0, {"Finally I have found all the important evidence. Case Closed!"}},
    {"SkelettDialogue", 0, 0, {"You Need A Password"}},
};

}  // namespace

TEST(CastLines, KeepTheirBlanksApostrophesAndLineFeedsAsAuthored) {
    for (const AuthoredLines& a : kAuthored) {
        SCOPED_TRACE(std::string(a.character) + " stage " + std::to_string(a.stage) + " choice " +
                     std::to_string(a.choice + 1));
        const auto t = built(a.character);
        ASSERT_LT(a.stage, t->dialogues.size());
        const Dialogue& d = *t->dialogues[a.stage];
        ASSERT_LT(a.choice, d.Sentences.size());
        EXPECT_EQ(d.Sentences[a.choice], a.lines);
    }
}

// --- when the stages are built ----------------------------------------------------

TEST(CastBuilding, TheRecordReplacesTheEntryTheRoomGaveItOrAppendsToAnEmptyList) {
    SceneDriver d;
    eng::Object& room = d.world().createObject("Record");
    auto authored = std::make_shared<Dialogue>();
    authored->name = "placeholder";
    auto second = std::make_shared<Dialogue>();
    second->name = "kept";

    auto& given = room.addComponent<PlattenDialogue>();
    given.dialogues = {authored, second};
    auto& empty = d.world().createObject("Record2").addComponent<PlattenDialogue>();
    d.step();

    ASSERT_EQ(given.dialogues.size(), 2u);
    EXPECT_FALSE(given.dialogues[0]->name.has_value());
    EXPECT_EQ(given.dialogues[0]->Sentences, (std::vector<Lines>{
        {"A vinyl. This might be an evidence. I have to inspect it later in my office."}}));
    EXPECT_EQ(given.dialogues[1], second);

    ASSERT_EQ(empty.dialogues.size(), 1u);
    EXPECT_EQ(empty.dialogues[0]->Sentences, given.dialogues[0]->Sentences);
}

TEST(CastBuilding, BuildsOnceHoweverOftenItStarts) {
    SceneDriver d;
    auto& twin = d.world().createObject("Twin").addComponent<PosZwillingDialogue>();
    d.step(3);
    ASSERT_EQ(twin.dialogues.size(), 3u);
    twin.start();
    twin.EnsureStages();
    EXPECT_EQ(twin.dialogues.size(), 3u);
}

TEST(CastBuilding, ThePaidInformantHasHisStagesBeforeHeIsEnabledOrRuns) {
    SceneDriver d;
    eng::Object& informant = d.world().createObject("Informant");
    informant.addComponent<InfromantDialogue>();
    auto& paid = informant.addComponent<InformantDialogueMoney>();
    paid.setEnabled(false);
    // Talked to at once when enabled: no frame between.
    ASSERT_EQ(paid.dialogues.size(), 2u);
    paid.setEnabled(true);
    d.step(2);
    EXPECT_EQ(paid.dialogues.size(), 2u);
}

TEST(CastBuilding, ACopyOfABuiltCharacterKeepsItsOwnStagesAndDoesNotBuildAgain) {
    SceneDriver d;
    // A template whose character was built (the listing, or the room data
    // reading its stages), and a live character already talked to.
    eng::Template tmpl("Informant");
    auto& inTemplate = tmpl.root().addComponent<InfromantDialogue>();
    inTemplate.EnsureStages();
    eng::Object& live = d.world().createObject("Twin");
    auto& twin = live.addComponent<PosZwillingDialogue>();
    d.step();
    twin.ActiveDialogue = 1;

    auto* fromTemplate = d.world().instantiate(tmpl).getComponent<InfromantDialogue>();
    auto* fromLive = d.world().instantiate(live).getComponent<PosZwillingDialogue>();
    d.step(2);

    ASSERT_NE(fromTemplate, nullptr);
    ASSERT_NE(fromLive, nullptr);
    EXPECT_EQ(fromTemplate->dialogues.size(), 2u);
    EXPECT_EQ(fromLive->dialogues.size(), 3u);
    EXPECT_EQ(fromLive->ActiveDialogue, 1);
    // Stages of its own: a right answer in one room instance leaves the other alone.
    ASSERT_FALSE(fromLive->dialogues.empty());
    EXPECT_NE(fromLive->dialogues[0], twin.dialogues[0]);
    EXPECT_EQ(fromLive->dialogues[0]->Sentences, twin.dialogues[0]->Sentences);
}

// The older holder of the informant's stages moves past a stage answered
// right, and gives an empty stage rather than reading past its list.
TEST(InfpormantDialogue, MovesPastARightAnswerAndNeverReadsOutOfItsList) {
    InfpormantDialogue holder;
    EXPECT_TRUE(holder.GetDialogue()->Choices.empty());  // no stages at all

    auto first = std::make_shared<Dialogue>();
    auto second = std::make_shared<Dialogue>();
    holder.Sentences = {first, second};
    EXPECT_EQ(holder.GetDialogue(), first);
    EXPECT_EQ(holder.activeSentence, 0);

    first->rightSentenceFound = true;
    EXPECT_EQ(holder.GetDialogue(), second);
    EXPECT_EQ(holder.activeSentence, 1);

    second->rightSentenceFound = true;
    const DialoguePtr past = holder.GetDialogue();
    EXPECT_NE(past, second);
    EXPECT_TRUE(past->Sentences.empty());
    EXPECT_EQ(holder.activeSentence, 2);

    holder.activeSentence = -3;
    EXPECT_TRUE(holder.GetDialogue()->Sentences.empty());
}
