// Recorded runs that guard what a player sees: each input script under
// tests/replays/ is replayed by the program's own command line, as
// `tolvane --headless --seed N --input-script FILE` plays it, and must give
// its trace line for line. After a change meant to alter those runs,
// `bash scripts/record-replays.sh` records them anew.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "engine/io/folders.h"
#include "game/GameData.h"
#include "tests/support/env_guard.h"
#include "tests/support/read_lines.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

using nlohmann::json;
using testing_support::readLines;
using testing_support::TempDir;

namespace {

const std::filesystem::path kReplays = std::filesystem::path(testing_support::sourceDir()) / "tests" / "replays";

struct Replay {
    const char* name;
    int end;  // the end id the run reaches
};

// The header's "# seed N"; 0 when there is none.
int seedOf(const std::vector<std::string>& script) {
    for (const std::string& line : script)
        if (line.rfind("# seed ", 0) == 0) return std::stoi(line.substr(7));
    return 0;
}

// The first line where the two traces part, or empty when they agree.
std::string firstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(the trace ends)";
        const std::string g = i < got.size() ? got[i] : "(the trace ends)";
        if (w != g) return "line " + std::to_string(i + 1) + "\n  recorded: " + w + "\n  replayed: " + g;
    }
    return {};
}

// Plays the kept script `name` as the recording did, in `dir`, and gives its trace.
std::vector<std::string> replay(const char* name, const TempDir& dir, long frameLimit) {
    const auto script = kReplays / (std::string(name) + ".txt");
    testing_support::EnvGuard env;
    env.set("TOLVANE_CONFIG_DIR", (dir.path() / "config").string());
    env.set("TOLVANE_STATE_DIR", (dir.path() / "state").string());
    const std::string trace = (dir.path() / "replay.jsonl").string();
    std::vector<std::string> args = {"tolvane", "--headless", "--seed", std::to_string(seedOf(readLines(script))),
                                     "--input-script", script.string(), "--trace", trace, "--data-dir", dir.str(),
                                     "--frames", std::to_string(frameLimit)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(tolvane::runCommandLine(static_cast<int>(argv.size()), argv.data(), {}), 0);
    eng::io::setPersistentDataPathOverride({});
    return readLines(trace);
}

class Replays : public ::testing::TestWithParam<Replay> {};

TEST_P(Replays, TheRecordedRunGivesItsTraceLineForLine) {
    const Replay r = GetParam();
    const auto script = kReplays / (std::string(r.name) + ".txt");
    const auto lines = readLines(script);
    ASSERT_FALSE(lines.empty()) << "no replay " << script;
    EXPECT_EQ(lines[0], std::string("# tolvane ") + tolvane::gameVersion()) << "recorded with another version";
    const int seed = seedOf(lines);
    ASSERT_GT(seed, 0) << "the script names no seed";
    const auto want = readLines(kReplays / (std::string(r.name) + ".jsonl"));
    ASSERT_FALSE(want.empty());

    TempDir dir;
    // Settings of a fresh player, as the recording had: the shared test
    // folders hold whatever other tests stored (the sound switched off ...).
    testing_support::EnvGuard env;
    env.set("TOLVANE_CONFIG_DIR", (dir.path() / "config").string());
    env.set("TOLVANE_STATE_DIR", (dir.path() / "state").string());
    const std::string trace = (dir.path() / "replay.jsonl").string();
    // The run quits by the menu's exit button; the frame limit only stops a
    // run that no longer gets there.
    const long limit = json::parse(want.back())["frame"].get<long>() + 600;
    std::vector<std::string> args = {"tolvane", "--headless", "--seed", std::to_string(seed), "--input-script",
                                     script.string(), "--trace", trace, "--data-dir", dir.str(),
                                     "--frames", std::to_string(limit)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ASSERT_EQ(tolvane::runCommandLine(static_cast<int>(argv.size()), argv.data(), {}), 0);
    eng::io::setPersistentDataPathOverride({});

    const auto got = readLines(trace);
    const std::string difference = firstDifference(want, got);
    EXPECT_TRUE(difference.empty()) << r.name << " differs from its recording at " << difference
                                    << "\n(an intended change: bash scripts/record-replays.sh)";
    int end = 0;
    for (const std::string& line : got)
        if (const json e = json::parse(line); e["event"] == "end") end = e["id"];
    EXPECT_EQ(end, r.end);
}

INSTANTIATE_TEST_SUITE_P(Kept, Replays,
                         ::testing::Values(Replay{"case_seed2", 3}, Replay{"case_seed7", 3},
                                           Replay{"menu_continue_seed12", 3}, Replay{"twin_shot_seed3", 2},
                                           Replay{"guard_death_seed1", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole case played through: the casebook's pages fill in story order as
// the case is worked, and the save the closing writes carries its book.
TEST(ReplayedCase, TheCasebookFillsInStoryOrder) {
    TempDir dir;
    const auto trace = replay("case_seed2", dir, 30000);
    std::vector<std::string> steps, evidence, people;
    size_t clues = 0;
    for (const std::string& line : trace) {
        const json e = json::parse(line);
        if (e["event"] != "journal") continue;
        const std::string page = e["page"], text = e["text"];
        if (page == "case") steps.push_back(text);
        else if (page == "evidence") evidence.push_back(text);
        else if (page == "people") people.push_back(text);
        else if (page == "clues") ++clues;
        else ADD_FAILURE() << "a journal line of no page: " << line;
    }
    const std::vector<std::string> story = {
        "FOUND A FAT ROLL OF BILLS. IN THIS TOWN MONEY OPENS MOUTHS.",
        "PAID THE INFORMANT. HE SENT ME AFTER THE TWINS.",
        "FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT.",
        "THE BOUNCER AT THE VAULT HEARD THE PASSWORD AND STEPPED ASIDE.",
        "THE GOOD TWIN HANDED ME HER NOTEPAD.",
        "OPENED THE SAFE IN THE VAULT. THE EVIDENCE IS IN MY POCKET.",
        "FOUND A RECORD. A GRAMOPHONE MIGHT TELL WHAT IS ON IT.",
        "PLAYED THE RECORD IN MY OFFICE. CASE CLOSED.",
    };
    EXPECT_EQ(steps, story);
    EXPECT_EQ(evidence, (std::vector<std::string>{"A FAT ROLL OF BILLS", "A NOTEBOOK WITH A PASSWORD IN IT",
                                                  "THE GOOD TWIN'S NOTEPAD", "THE PAPERS FROM THE SAFE",
                                                  "A GRAMOPHONE RECORD"}));
    EXPECT_EQ(people, (std::vector<std::string>{"THE TWIN", "THE INFORMANT", "THE BOUNCER", "THE TWIN"}));
    EXPECT_GE(clues, 8u);

    // The closing writes the snapshot of the gramophone's room: all but the last step.
    const auto saved = GameData::LoadXml((dir.path() / "SaveFile.xml").string());
    ASSERT_TRUE(saved && saved->Casebook);
    const GameData::CaseRecord& book = *saved->Casebook;
    EXPECT_EQ(book.steps, std::vector<std::string>(story.begin(), story.end() - 1));
    ASSERT_FALSE(book.history.empty());
    EXPECT_EQ(book.history.front().who, "DETECTIVE DREVIN");
    EXPECT_EQ(book.history.front().text, "DO YOU HAVE A SISTER?");
    EXPECT_TRUE(book.history.front().chosen);
    EXPECT_TRUE(std::any_of(book.history.begin(), book.history.end(),
                            [](const auto& l) { return l.who == "THE INFORMANT" && !l.chosen; }));
    EXPECT_GE(book.map.size(), 30u);
    EXPECT_TRUE(std::any_of(book.map.begin(), book.map.end(), [](const auto& c) { return c.set == "vault"; }));
    for (const auto& p : book.people)
        if (p.name == "THE BOUNCER") EXPECT_EQ(p.standing, GameData::CaseRecord::Standing::Gone);
        else if (p.name == "THE INFORMANT") EXPECT_EQ(p.standing, GameData::CaseRecord::Standing::Paid);
}

TEST(ReplayDifference, NamesTheFirstLineThatParts) {
    EXPECT_EQ(firstDifference({"a", "b"}, {"a", "b"}), "");
    EXPECT_EQ(firstDifference({"a", "b", "c"}, {"a", "x", "c"}), "line 2\n  recorded: b\n  replayed: x");
    EXPECT_EQ(firstDifference({"a"}, {"a", "b"}), "line 2\n  recorded: (the trace ends)\n  replayed: b");
}

}  // namespace
