// The case played through the game's own input, on the shipped map: the
// walker plans from what the game shows and acts only by keys, so what it
// did is an input script that replays as the same run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bots/story_walker.h"
#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/io/folders.h"
#include "player/PlayerController.h"
#include "tests/support/read_lines.h"
#include "tests/support/save_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"

using nlohmann::json;
using testing_support::readLines;
using testing_support::TempDir;
using tolvane::collectableNamed;
using tolvane::StoryWalker;

namespace {

// Game seconds a walk of the whole case may take: a fair walk of these maps
// takes about 400, one that wanders longer.
constexpr double kCaseSeconds = 600.0;

// What the walker did, for a failure's message.
std::string told(const StoryWalker& w) {
    std::string s = w.failure();
    for (const std::string& line : w.log()) s += "\n  " + line;
    return s;
}

using testing_support::SaveFolder;

class StoryRun : public ::testing::Test {
protected:
    StoryRun() { eng::log::setQuiet(true); }

    // Plays the case on `seed`; the run's trace and record are NAME.jsonl and
    // NAME.txt. The frames it took.
    long closeCase(int seed, const std::string& name) {
        auto run = game(seed, name);
        StoryWalker walker(*run, {.gameSeconds = kCaseSeconds});
        EXPECT_TRUE(walker.playStory()) << told(walker);
        EXPECT_EQ(walker.endId(), 3);
        EXPECT_EQ(walker.guardRoomsEntered(), 0) << told(walker);
        return run->framesRun();
    }

    // As `tolvane --headless --seed N --trace NAME.jsonl --record NAME.txt` starts it.
    std::unique_ptr<tolvane::GameRun> game(int seed, const std::string& name) {
        tolvane::PlayOptions o;
        o.headless = true;
        o.seed = seed;
        o.trace = path(name + ".jsonl");
        o.record = path(name + ".txt");
        auto run = std::make_unique<tolvane::GameRun>(o, std::make_unique<eng::SilentAudioBackend>());
        EXPECT_TRUE(run->ok()) << run->error();
        return run;
    }
    std::string path(const std::string& file) const { return (dir / file).string(); }

    std::vector<json> events(const std::string& name, const std::string& kind) const {
        return testing_support::traceEvents(dir / (name + ".jsonl"), kind);
    }

    TempDir dir;
    SaveFolder saves{dir.path()};
};

}  // namespace

// Money and the first notebook from two rooms of the map, then the money's
// key where no informant stands: the game's refusal, and the money kept.
TEST_F(StoryRun, TheWalkerPicksUpAndUsesItemsThroughTheKeys) {
    auto run = game(3, "walk");
    StoryWalker walker(*run);
    ASSERT_TRUE(walker.start()) << told(walker);
    std::vector<json> cells;
    for (const std::string name : {"Money", "Notizbuch1"}) {
        ASSERT_TRUE(walker.goToRoomWith(collectableNamed(name), name)) << told(walker);
        cells.push_back({walker.cell().column, walker.cell().row});
        ASSERT_TRUE(walker.pickUp(collectableNamed(name), name)) << told(walker);
    }
    ASSERT_TRUE(walker.useItem(Items::Money)) << told(walker);

    const auto picks = events("walk", "pickup");
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0]["item"], "Money");
    EXPECT_EQ(picks[0]["cell"], cells[0]);
    EXPECT_EQ(picks[1]["item"], "Notizbuch1");
    EXPECT_EQ(picks[1]["cell"], cells[1]);
    eng::World& w = run->world();
    const auto* panel = w.findObjectOfType<DialogueUI>();
    ASSERT_TRUE(panel && panel->NotUsableDisplay);
    EXPECT_TRUE(panel->NotUsableDisplay->activeSelf());
    const auto* pc = w.findObjectOfType<PlayerController>();
    EXPECT_TRUE(pc->HasItem(Items::Money) && pc->HasItem(Items::Notepad));
    EXPECT_EQ(pc->riddleC->MoneyFound, 1);
    EXPECT_TRUE(pc->riddleC->BouncePasswordfound);
    EXPECT_EQ(walker.opponentRoomsEntered(), 0);
}

TEST_F(StoryRun, AStepThatCannotBeReachedIsNamedAndEndsTheWalk) {
    auto run = game(3, "walk");
    StoryWalker walker(*run);
    ASSERT_TRUE(walker.start());
    EXPECT_FALSE(walker.pickUp(collectableNamed("Money"), "money"));
    EXPECT_EQ(walker.failure(), "step \"pick up money\": no money to pick up in [15,11] (detective_office)");
    // Nothing more is done after a failure, and the first one stays.
    const long frames = run->framesRun();
    EXPECT_FALSE(walker.goToRoomWith(collectableNamed("Money"), "money"));
    EXPECT_EQ(run->framesRun(), frames);
    EXPECT_EQ(walker.failure().rfind("step \"pick up money\"", 0), 0u);

    auto other = game(3, "other");
    StoryWalker again(*other);
    ASSERT_TRUE(again.start());
    EXPECT_FALSE(again.goToRoomWith(collectableNamed("Crown jewels"), "the crown jewels"));
    EXPECT_EQ(again.failure(),
              "step \"go to the crown jewels\": no room on the map holds the crown jewels (or none can be reached)");
}

// Seeds whose maps let the whole case be walked without entering a room of
// gunmen (on every map the record shop lies past dogs or rolling balls, and
// the vault past the skeleton bouncer, whom the walker shoots out of the
// way), chosen so that between them the informant, the money and the vault
// each stand in two different cells.
class CaseClosed : public StoryRun, public ::testing::WithParamInterface<int> {};

TEST_P(CaseClosed, TheCaseClosesThroughTheGamesOwnInput) {
    closeCase(GetParam(), "case");
    const auto ends = events("case", "end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["id"], 3);
    EXPECT_EQ(ends[0]["title"], "CASE CLOSED");
    EXPECT_LT(ends[0]["t"].get<double>(), kCaseSeconds);

    // The riddle's steps, in the story's order.
    std::vector<json> flags;
    for (const json& e : events("case", "riddle")) flags.push_back({e["flag"], e["value"]});
    EXPECT_EQ(flags, (std::vector<json>{{"MoneyFound", 1},
                                        {"MoneyFound", 0},
                                        {"BouncePasswordfound", true},
                                        {"BouncePasswordfound", false},
                                        {"SavePasswordfound", true},
                                        {"SavePasswordfound", false},
                                        {"SaveOpened", true},
                                        {"PlatteFound", true}}));
    std::vector<std::string> milestones;
    // Those of the walk's own detours (the skeleton shot, a pack taken along, a gunman shot) aside.
    for (const json& e : events("case", "milestone"))
        if (e["kind"] != "KillBouncerSkeleton" && e["kind"] != "CollectHealthPack" && e["kind"] != "ShootOpponent")
            milestones.push_back(e["kind"]);
    EXPECT_EQ(milestones, (std::vector<std::string>{"FindInformantGetInfo", "GetPassword1", "KillBouncerArmor",
                                                    "GetPassword2", "GetEvidence", "FindRecord", "SolveGame"}));
    // Every answer right at the first try: the keys reached the panel.
    std::vector<std::pair<std::string, int>> answers;
    std::string asked;
    for (const std::string& line : readLines(dir / "case.jsonl")) {
        const json e = json::parse(line);
        if (e["event"] == "choices") asked = e["character"];
        if (e["event"] == "choice") answers.push_back({asked, e["index"]});
    }
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"PosZwillingDialogue", 3},
                                                                 {"PosZwillingDialogue", 2},
                                                                 {"PosZwillingDialogue", 1},
                                                                 {"InfromantDialogue", 3},
                                                                 {"InfromantDialogue", 1},
                                                                 {"PosZwillingPWDialogue", 2},
                                                                 {"PosZwillingPWDialogue", 4}}));
}

INSTANTIATE_TEST_SUITE_P(ShippedMap, CaseClosed, ::testing::Values(2, 7, 12, 15),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// The walk's record replayed by the program's own command line, as
// `tolvane --headless --seed 2 --input-script FILE` plays it: the same run,
// to the same end; the two traces agree line for line, times and frames
// included.
TEST_F(StoryRun, TheRecordedCaseReplaysToTheSameEnd) {
    const long frames = closeCase(2, "case");
    std::vector<std::string> args = {"tolvane", "--headless", "--seed", "2", "--frames", std::to_string(frames),
                                     "--input-script", path("case.txt"), "--trace", path("replay.jsonl"),
                                     "--data-dir", dir.str()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ASSERT_EQ(tolvane::runCommandLine(static_cast<int>(argv.size()), argv.data(), {}), 0);

    ASSERT_EQ(events("replay", "end").size(), 1u);
    EXPECT_EQ(events("replay", "end")[0]["id"], 3);
    EXPECT_EQ(readLines(dir / "replay.jsonl"), readLines(dir / "case.jsonl"));
}
