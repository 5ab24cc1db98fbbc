// The program's command line: what it refuses, with which status and line,
// and that a refused line never starts a game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "content/sounds.h"
#include "engine/core/log.h"
#include "engine/core/program_clock.h"
#include "engine/io/folders.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"

namespace {

struct Outcome {
    int status = -1;
    std::string err;
    std::optional<tolvane::PlayOptions> windowed;  // what the window was asked to play
};

// Runs command lines in-process, against a folder of the test's own. The tests compare stderr with
// exact text or with the empty string, so the log is set quiet before a run. GoogleTest makes a
// new fixture for each test, so no save or script carries over from one to the next.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { eng::log::setQuiet(true); }
    // The override belongs to the process, not to this fixture: left set, it would point later
    // tests at this test's folder.
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // Runs `tolvane ARGS --data-dir DIR` with "{dir}" in ARGS standing for
    // the test's folder; the window is a stand-in that plays nothing.
    Outcome run(const std::vector<std::string>& given, bool hasWindow = true) {
        // Before a subcommand, so that `soak` and `solve` lines take it too.
        std::vector<std::string> args{"tolvane", "--data-dir", (dir / "data").string()};
        // Takes each argument by value, since the replacement edits it and `given` is const. The 5
        // is the length of "{dir}", and only the first one in an argument is replaced:
        // "{dir}/shot.png" becomes the folder's path followed by "/shot.png".
        for (std::string a : given) {
            if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir.str());
            args.push_back(a);
        }
        // The pointers lead into the strings of `args`, so `args` has to be complete by now: one
        // more push_back could move the strings and leave these dangling. The closing null follows
        // the convention for argv and is not counted in the size passed below.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        Outcome out;
        tolvane::PlayFunction window;
        // Without a window the function stays empty, which is how runCommandLine learns that the
        // build has none.
        if (hasWindow)
            window = [&out](const tolvane::PlayOptions& o) {
                // Copies the options, so that the test can look at them after the call. Capturing
                // `out` by reference is sound because the window is called, if at all, before
                // `run` returns.
                out.windowed = o;
                return 0;
            };
        ::testing::internal::CaptureStderr();
        // GoogleTest allows one capture of stderr at a time, so a test must not wrap `run` in
        // another. A capture of stdout around it is fine, as the version test shows.
        out.status = tolvane::runCommandLine(static_cast<int>(args.size()), argv.data(), window);
        out.err = ::testing::internal::GetCapturedStderr();
        return out;
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before a run
    // reads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    bool saved() const { return std::filesystem::exists(dir / "data" / "SaveFile.xml"); }

    // Must stay above `stateFolder`, whose initialiser uses it: members are built in the order
    // they are declared.
    testing_support::TempDir dir;
    // A run opens its log file: here, not in the player's home.
    testing_support::EnvGuard stateFolder{"TOLVANE_STATE_DIR", (dir / "state").string()};
};

// One command line to be refused. `args` may use "{dir}", as `run` expands it. `line` is searched
// for anywhere in the text, so a row can quote just the part that matters, down to the bare option
// name.
struct Refused {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* line;  // part of the one line on stderr
};

// GoogleTest finds this by its argument type and shows the case's name in its messages; otherwise
// it would dump the struct's bytes.
void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

// Adds the parameter to the fixture by a second base, so that CommandLine itself stays usable with
// TEST_F.
class CommandLineRefusal : public CommandLine, public ::testing::WithParamInterface<Refused> {};

TEST_P(CommandLineRefusal, SaysWhyInOneLineAndPlaysNothing) {
    write("unknown-key.txt", "0.5 down D\n1.0 down d\n");
    write("backwards.txt", "2 down D\n1 up D\n");
    testing_support::EnvGuard env;
    // The row's name decides this: a case about missing game data has to start with "NoGameData",
    // or it runs with the usual assets folder.
    if (std::string(GetParam().name).starts_with("NoGameData")) env.set("TOLVANE_ASSETS_DIR", "/nonexistent");

    const Outcome r = run(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.err.rfind("tolvane: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().line), std::string::npos) << r.err;
    // The first line feed must be the last character, so there is exactly one line. Empty text
    // would pass too, since 0 - 1 wraps round to npos, but the prefix check above has already
    // failed it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_FALSE(r.windowed);
    EXPECT_FALSE(saved());
}

// Status 2 stands for a line that cannot be accepted, 1 for a good line whose game data cannot be
// read. The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Play, CommandLineRefusal,
    ::testing::Values(
        Refused{"SeedBelowOne", {"--headless", "--seed", "-5"}, 2, "--seed wants a whole number from 1 to 999, not -5"},
        Refused{"SeedZero", {"--seed", "0"}, 2, "from 1 to 999, not 0"},
        Refused{"SeedAboveTheMap", {"--headless", "--seed", "5000"}, 2, "from 1 to 999, not 5000"},
        Refused{"SeedNotANumber", {"--seed", "five"}, 2, "--seed"},
        Refused{"FramesNegative", {"--headless", "--frames", "-3"}, 2, "--frames wants a number of frames, not -3"},
        Refused{"ResolutionMalformed", {"--resolution", "1280x720p"}, 2, "--resolution wants WxH"},
        Refused{"ScreenshotHeadless", {"--headless", "--frames", "5", "--screenshot", "{dir}/shot.png"}, 2,
                "--screenshot needs a window, and --headless plays without one"},
        Refused{"BenchHeadless", {"--headless", "--bench-render"}, 2, "--bench-render needs a window"},
        Refused{"ScriptMissing", {"--headless", "--input-script", "{dir}/none.txt"}, 2,
                "cannot read the input script"},
        Refused{"ScriptUnknownKey", {"--headless", "--input-script", "{dir}/unknown-key.txt"}, 2,
                "unknown-key.txt line 2: unknown key \"d\"; did you mean \"D\"?"},
        Refused{"ScriptOutOfOrder", {"--input-script", "{dir}/backwards.txt", "--frames", "5"}, 2,
                "backwards.txt line 2: time 1 comes before 2"},
        Refused{"UnknownOption", {"--bogus"}, 2, "--bogus"},
        Refused{"StartupWithoutTrace", {"--headless", "--frames", "1", "--trace-startup"}, 2,
                "--trace-startup wants --trace FILE"},
        Refused{"NoGameDataHeadless", {"--headless", "--frames", "5"}, 1,
                "the game data is missing: cannot read /nonexistent/StreamingAssets/Map1_Raeume.csv"},
        Refused{"NoGameDataWindowed", {"--frames", "5"}, 1, "the game data is missing"},
        Refused{"SeedWithContinue", {"--seed", "5", "--continue", "--frames", "5"}, 2,
                "--seed starts a new game and --continue the saved one: give one of them"}),
    [](const auto& info) { return std::string(info.param.name); });

// No NaN or infinity gets into a number option: a gate or a time limit of
// NaN is never reached. The ranges are said in a few words.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CommandLineRefusal,
    ::testing::Values(
        Refused{"SoakGrowthNan", {"soak", "--growth", "nan"}, 2, "--growth: wants a finite number, not nan"},
        Refused{"SoakGrowthTooLarge", {"soak", "--growth", "1e999"}, 2, "--growth: wants a finite number, not 1e999"},
        Refused{"SoakSecondsInfinite", {"soak", "--seconds", "inf"}, 2, "--seconds: wants a finite number above 0"},
        Refused{"SoakWarmUpZero", {"soak", "--warm-up", "0"}, 2, "--warm-up: wants a whole number of 1 or more, not 0"},
        Refused{"SolveSecondsNan", {"solve", "--seed", "3", "--seconds", "nan"}, 2,
                "--seconds: wants a finite number above 0, not nan"},
        Refused{"SolveSecondsNegative", {"solve", "--seed", "3", "--seconds", "-inf"}, 2,
                "--seconds: wants a finite number above 0, not -inf"},
        Refused{"SolveJobsZero", {"solve", "--seeds", "1-2", "--jobs", "0"}, 2,
                "--jobs: wants a whole number of 1 or more, not 0 (see --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(CommandLine, VersionPrintsTheVersionTheRecordsCarry) {
    ::testing::internal::CaptureStdout();
    const Outcome r = run({"--version"});
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(said, std::string("tolvane ") + tolvane::gameVersion() + "\n");
    // regex_match has to cover the whole string, so a suffix after the third number fails.
    EXPECT_TRUE(std::regex_match(tolvane::gameVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << tolvane::gameVersion();
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.windowed);
}

// The counterpart of the refusals: it shows that a played game does leave a save where `saved`
// looks, so the checks for no save mean something.
TEST_F(CommandLine, AGoodHeadlessLinePlaysAndSaves) {
    const Outcome r = run({"--headless", "--seed", "5", "--frames", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(saved());
}

// The start-up's end is traced only when asked: its seconds differ from run
// to run, and a trace is otherwise the same for the same input.
TEST_F(CommandLine, TheStartupIsTracedOnceAfterTheFirstFrameWhenAsked) {
    // Read before the run, to give the traced clock time a lower bound; the clock read after the
    // run gives the upper one.
    const double before = eng::unixSeconds();
    ASSERT_EQ(run({"--headless", "--seed", "5", "--frames", "3", "--trace", "{dir}/asked.jsonl", "--trace-startup"})
                  .status,
              0);
    const auto startup = testing_support::traceEvents(dir / "asked.jsonl", "startup");
    ASSERT_EQ(startup.size(), 1u);
    EXPECT_EQ(startup[0]["frame"], 1);
    EXPECT_GT(startup[0]["seconds"].get<double>(), 0.0);
    EXPECT_LT(startup[0]["seconds"].get<double>(), eng::secondsSinceProgramStart());
    EXPECT_GE(startup[0]["unix"].get<double>(), before - 1e-3);
    EXPECT_LE(startup[0]["unix"].get<double>(), eng::unixSeconds());

    ASSERT_EQ(run({"--headless", "--seed", "5", "--frames", "3", "--trace", "{dir}/plain.jsonl"}).status, 0);
    EXPECT_TRUE(testing_support::traceEvents(dir / "plain.jsonl", "startup").empty());
    // The trace does hold a "start" event, so the missing "startup" above is not just an empty or
    // unwritten file.
    EXPECT_FALSE(testing_support::traceEvents(dir / "plain.jsonl", "start").empty());
}

TEST_F(CommandLine, SoundsRenderWritesEveryClipIntoTheFolderGiven) {
    // Calls the program directly because `run` would add --data-dir and a window. The list is
    // taken by value, as argv needs characters that may be written to.
    auto sounds = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return tolvane::runCommandLine(static_cast<int>(args.size()), argv.data(), {});
    };
    const std::string out = (dir / "sounds").string();
    ::testing::internal::CaptureStdout();
    const int status = sounds({"tolvane", "sounds", "render", "--out", out});
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_NE(said.find("rendered 15 sounds into " + out), std::string::npos) << said;
    // Looks for each file by its name as well, since the count in the message alone would not
    // prove that anything was written.
    for (const std::string& name : gameSoundNames())
        EXPECT_TRUE(std::filesystem::exists(gameSoundFile(out, name))) << name;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sounds({"tolvane", "sounds", "render"}), 2) << "the folder is never guessed";
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--out"), std::string::npos);
}

TEST_F(CommandLine, TheWindowGetsTheOptionsAsGiven) {
    const Outcome r = run({"play", "--seed", "999", "--resolution", "800x600", "--frames", "4", "--bench-render=50",
                           "--screenshot", "{dir}/shot.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Stops the test here if the window was never called, because the lines below read through the
    // optional.
    ASSERT_TRUE(r.windowed);
    EXPECT_EQ(r.windowed->seed, 999);
    EXPECT_EQ(r.windowed->width, 800);
    EXPECT_EQ(r.windowed->height, 600);
    EXPECT_EQ(r.windowed->frames, 4);
    EXPECT_EQ(r.windowed->benchRenderFrames, 50);
    EXPECT_EQ(r.windowed->screenshot, (dir / "shot.png").string());
    // A bare --bench-render means 300 frames; a count is joined to the option with "=", like the
    // 50 above.
    EXPECT_EQ(run({"--bench-render"}).windowed->benchRenderFrames, 300);
}

TEST_F(CommandLine, ABuildWithoutAWindowRefusesWhatNeedsOne) {
    const Outcome r = run({"--frames", "3", "--screenshot", "{dir}/shot.png"}, /*hasWindow=*/false);
    EXPECT_EQ(r.status, 2);
    // The whole text is compared, as the reason differs from the one --headless gives for the same
    // option.
    EXPECT_EQ(r.err, "tolvane: --screenshot needs a window, and this build has none\n");
    EXPECT_FALSE(saved());
}
