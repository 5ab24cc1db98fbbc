// The program's command line: what it refuses, with which status and line,
// and that a refused line never starts a game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/session/cli.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_dir.h"

namespace {

// What one call of the command line left behind. An empty `windowed` means that the window was not
// started.
struct Outcome {
    int status = -1;
    std::string err;
    std::optional<tolvane::PlayOptions> windowed;  // what the window was asked to play
};

class CommandLine : public ::testing::Test {
protected:
    // The refusal tests count the lines on stderr, so the log is quieted before each run.
    void SetUp() override { eng::log::setQuiet(true); }
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // Runs `tolvane ARGS --data-dir DIR` with "{dir}" in ARGS standing for
    // the test's folder; the window is a stand-in that plays nothing.
    Outcome run(const std::vector<std::string>& given, bool hasWindow = true) {
        std::vector<std::string> args{"tolvane"};
        for (std::string a : given) {
            // The cases are built before a test has its folder, so they name it by a mark that is
            // filled in here. Five is the length of "{dir}"; the first mark in an argument is
            // replaced.
            if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir.str());
            args.push_back(a);
        }
        // Added to every line, so that the save lands in the folder saved() looks into.
        args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, which must not change from here on. The
        // closing null follows the convention of main and is not counted in the number passed on.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        Outcome out;
        tolvane::PlayFunction window;
        if (hasWindow)
            window = [&out](const tolvane::PlayOptions& o) {
                out.windowed = o;
                return 0;
            };
        ::testing::internal::CaptureStderr();
        out.status = tolvane::runCommandLine(static_cast<int>(args.size()), argv.data(), window);
        // Fetching the text also ends the capture and gives stderr back, so it has to follow every
        // run.
        out.err = ::testing::internal::GetCapturedStderr();
        return out;
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    bool saved() const { return std::filesystem::exists(dir / "data" / "SaveFile.xml"); }

    // Has to stand before `stateFolder`, whose starting value uses it; members are set up in the
    // order they are declared.
    testing_support::TempDir dir;
    // A run opens its log file: here, not in the player's home.
    testing_support::EnvGuard stateFolder{"TOLVANE_STATE_DIR", (dir / "state").string()};
};

struct Refused {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* line;  // part of the one line on stderr
};

class CommandLineRefusal : public CommandLine, public ::testing::WithParamInterface<Refused> {};

TEST_P(CommandLineRefusal, SaysWhyInOneLineAndPlaysNothing) {
    write("unknown-key.txt", "0.5 down D\n1.0 down d\n");
    write("backwards.txt", "2 down D\n1 up D\n");
    testing_support::EnvGuard env;
    // The case's name decides this: one starting with "NoGameData" runs with a folder that is not
    // there. Renaming such a case changes what it tests.
    if (std::string(GetParam().name).starts_with("NoGameData")) env.set("TOLVANE_ASSETS_DIR", "/nonexistent");

    const Outcome r = run(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.err.rfind("tolvane: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().line), std::string::npos) << r.err;
    // One line exactly: the first line feed is also the last character. "tolvane: x" and its line
    // feed make 11 characters, with the line feed at position 10.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_FALSE(r.windowed);
    EXPECT_FALSE(saved());
}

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
        Refused{"NoGameDataHeadless", {"--headless", "--frames", "5"}, 1,
                "the game data is missing: cannot read /nonexistent/StreamingAssets/Map1_Raeume.csv"},
        Refused{"NoGameDataWindowed", {"--frames", "5"}, 1, "the game data is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(CommandLine, AGoodHeadlessLinePlaysAndSaves) {
    // The counterpart of the refusals: here saved() becomes true, which shows that its being false
    // there means something.
    const Outcome r = run({"--headless", "--seed", "5", "--frames", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(saved());
}

TEST_F(CommandLine, TheWindowGetsTheOptionsAsGiven) {
    const Outcome r = run({"play", "--seed", "999", "--resolution", "800x600", "--frames", "4", "--bench-render=50",
                           "--screenshot", "{dir}/shot.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.windowed);
    EXPECT_EQ(r.windowed->seed, 999);
    EXPECT_EQ(r.windowed->width, 800);
    EXPECT_EQ(r.windowed->height, 600);
    EXPECT_EQ(r.windowed->frames, 4);
    EXPECT_EQ(r.windowed->benchRenderFrames, 50);
    EXPECT_EQ(r.windowed->screenshot, (dir / "shot.png").string());
    // Without a number the option falls back to 300 frames, where the line above gave 50.
    EXPECT_EQ(run({"--bench-render"}).windowed->benchRenderFrames, 300);
}

TEST_F(CommandLine, ABuildWithoutAWindowRefusesWhatNeedsOne) {
    const Outcome r = run({"--frames", "3", "--screenshot", "{dir}/shot.png"}, /*hasWindow=*/false);
    EXPECT_EQ(r.status, 2);
    // The whole text is compared, so nothing may stand before or after this line.
    EXPECT_EQ(r.err, "tolvane: --screenshot needs a window, and this build has none\n");
    EXPECT_FALSE(saved());
}
