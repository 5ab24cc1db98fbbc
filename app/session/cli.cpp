/*
 * Turns the command line into one run of the program and returns its exit status. Options are
 * bound to local variables first, then the parse fills them, and only then are values that depend
 * on each other checked and a branch chosen: soak, solve, a tool command or play. Play is the
 * default, and it ends in either the caller's windowed function or the headless one. A refusal
 * prints one reason to the error stream and returns a nonzero status, so checks stand before the
 * work they guard.
 */
#include "app/session/cli.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/session/game_run.h"
#include "app/session/scratch_folder.h"
#include "app/bots/soak.h"
#include "app/bots/solve.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"
#include "tools/commands.h"

namespace tolvane {

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kCannotPlay = 1;
constexpr int kDefaultBenchFrames = 300;

// Hands the status back so that a caller can print and leave in one return statement. The default
// suits a wrong command line; kCannotPlay is for a sound one that cannot be carried out.
int refuse(const std::string& why, int status = kBadCommandLine) {
    std::cerr << "tolvane: " << why << "\n";
    return status;
}

// "WxH", both whole numbers above zero, and nothing after them.
bool parseResolution(const std::string& text, int& w, int& h) {
    const char* end = text.data() + text.size();
    auto [x, e1] = std::from_chars(text.data(), end, w);
    // For "1280x720" the first number stops at the x, and x + 1 starts the second. The test for
    // the end comes before the dereference, so "1280" alone is refused without reading past the
    // text.
    if (e1 != std::errc() || x == end || *x != 'x') return false;
    auto [rest, e2] = std::from_chars(x + 1, end, h);
    // "800x600px" leaves rest at "px" and is refused. A minus sign does parse, hence the tests
    // above zero. w and h may already be overwritten when this returns false, so the caller must
    // not use them then.
    return e2 == std::errc() && rest == end && w > 0 && h > 0;
}

// The number options' checks. CLI11's own ranges let NaN through (no
// comparison holds for it, so a gate or a time limit of NaN is never reached)
// and name their bounds with every digit of the largest double.
CLI::Validator number(bool positive) {
    // An empty string from the check accepts the value. Other text makes CLI11 throw a ParseError,
    // which runCommandLine catches and prints.
    return CLI::Validator(
        [positive](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // An end still at the start means no number was read, and a leftover character refuses
            // input such as "5s". "1e999" overflows to infinity and fails isfinite. Without
            // `positive`, zero and negative numbers pass.
            if (end != text.c_str() && *end == '\0' && std::isfinite(value) && (!positive || value > 0)) return {};
            return std::string(positive ? "wants a finite number above 0" : "wants a finite number") + ", not " +
                   eng::log::oneLine(text);
        },
        positive ? "POSITIVE" : "NUMBER");
}

CLI::Validator wholeNumberFromOne() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            long value = 0;
            const char* end = text.data() + text.size();
            const auto [at, error] = std::from_chars(text.data(), end, value);
            // from_chars takes neither leading spaces nor a plus sign, so "+3" is refused. "2.5"
            // stops at the point, and a number too large for long sets the error.
            if (error == std::errc() && at == end && value >= 1) return {};
            return "wants a whole number of 1 or more, not " + eng::log::oneLine(text);
        },
        "1 OR MORE");
}

// Why these options cannot be played, or empty. `hasWindow` is false for a
// headless run, whether asked for or the only kind this build has.
std::string refusal(const PlayOptions& play, bool hasWindow, bool headlessAsked) {
    // The checks run in order and the first that fails gives the message. An option that was not
    // given is an empty optional and passes, which keeps it apart from a given 0.
    if (play.seed && (*play.seed < 1 || *play.seed > 999))
        return "--seed wants a whole number from 1 to 999, not " + std::to_string(*play.seed);
    if (play.seed && play.continueGame)
        return "--seed starts a new game and --continue the saved one: give one of them";
    // Zero frames is accepted here, while the render bench needs at least one.
    if (play.frames && *play.frames < 0) return "--frames wants a number of frames, not " + std::to_string(*play.frames);
    if (play.benchRenderFrames && *play.benchRenderFrames < 1) return "--bench-render wants 1 or more frames";
    if (play.traceStartup && play.trace.empty()) return "--trace-startup wants --trace FILE to write to";
    const std::pair<const char*, bool> windowOnly[] = {{"--screenshot", !play.screenshot.empty()},
                                                       {"--bench-render", play.benchRenderFrames.has_value()}};
    for (const auto& [option, given] : windowOnly) {
        // Passes over options that were not given, and over both when there is a window. The
        // message then depends on why there is none.
        if (!given || hasWindow) continue;
        return std::string(option) +
               (headlessAsked ? " needs a window, and --headless plays without one"
                              : " needs a window, and this build has none");
    }
    if (!play.inputScript.empty()) {
        std::string why;
        // Loaded here only for its error, as the result is dropped. A bad script is thus refused
        // before a window opens.
        if (!loadInputScript(play.inputScript, &why)) return why;
    }
    return {};
}

// The soak plays with the save, settings and log of its own folder, never
// the player's: it saves, changes settings and starts anew at random.
int soakInFolder(const SoakOptions& soak, std::string dir) {
    namespace fs = std::filesystem;
    // Remembers who owns the folder: only one made here is deleted at the end, never one named
    // with --dir.
    const bool scratch = dir.empty();
    if (scratch) {
        dir = makeScratchFolder("soak");
        if (dir.empty()) return refuse("cannot make a scratch folder for the soak", kCannotPlay);
    }
    keepRunFilesIn(dir);
    std::error_code made;
    // This overload reports through the error code instead of throwing, so a failure here does not
    // end the soak. A log that cannot be opened is likewise only a warning.
    fs::create_directories(fs::path(dir) / "state", made);
    if (std::string why; !eng::log::openFile(fs::path(dir) / "state" / "tolvane.log", &why))
        std::cerr << "tolvane: cannot write the log file in " << dir << " (" << why << ")\n";
    eng::log::setTerminal(eng::log::Terminal::Problems);
    if (auto missing = missingGameData(); !missing.empty()) return refuse(missing, kCannotPlay);
    // The caller's options are const, so a copy carries the trace path into the soak's own folder.
    SoakOptions traced = soak;
    traced.trace = (fs::path(dir) / "state" / "soak-trace.jsonl").string();
    const int status = runSoak(traced, std::cout);
    // Closed before the folder is removed, since some platforms refuse to delete a file that is
    // still open.
    eng::log::closeFile();
    // A failed soak leaves its save, settings and log to look at.
    if (status == 0 && scratch) {
        // A folder that cannot be deleted does not turn a passed soak into a failed one.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    } else if (status != 0) {
        std::cout << "soak: its files are in " << dir << "\n";
    }
    return status;
}

}  // namespace

// An empty `windowed` stands for a build without a window. CLI11 keeps references to the option
// variables declared here, so they must outlive the parse, and their values mean something only
// after it.
int runCommandLine(int argc, char** argv, const PlayFunction& windowed) {
    CLI::App app{"Tolvane: a detective adventure in the gangster underworld of the 1920s"};
    // No subcommand at all is allowed and means play; two at once are refused.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string("tolvane ") + gameVersion());

    PlayOptions play;
    std::string resolution;
    std::string dataDir;
    bool windowedFlag = false;
    bool verbose = false;
    // Called for the bare program and for "play", binding both to the same variables, so "--seed
    // 5" and "play --seed 5" have the same effect. A play option added here works in both places.
    auto addPlayOptions = [&](CLI::App& cmd) {
        cmd.add_option("--resolution", resolution, "window size, WxH (default 1280x720)");
        cmd.add_flag("--fullscreen", play.fullscreen, "fill the screen");
        cmd.add_flag("--windowed", windowedFlag, "play in a window (the default)");
        cmd.add_flag("--headless", play.headless, "no window and no sound device");
        cmd.add_option("--frames", play.frames, "stop after this many frames");
        cmd.add_option("--seed", play.seed, "map seed of a new game, 1 to 999 (default: one is drawn)");
        cmd.add_option("--screenshot", play.screenshot, "write a PNG of the last frame");
        cmd.add_option("--input-script", play.inputScript, "replay timed input events from a file");
        cmd.add_option("--record", play.record, "write the input of this run to a file");
        cmd.add_flag("--continue", play.continueGame, "continue the saved game");
        cmd.add_option("--data-dir", dataDir, "folder of the save file (default $XDG_DATA_HOME/tolvane)");
        cmd.add_option("--trace", play.trace, "write the run's events to a file, one JSON object a line");
        cmd.add_flag("--verbose", verbose, "show every log line on the terminal, not only problems");
        // No group: kept out of the help.
        cmd.add_option("--bench-render", play.benchRenderFrames)
            ->expected(0, 1)
            ->default_str(std::to_string(kDefaultBenchFrames))
            ->group("");
        cmd.add_flag("--trace-startup", play.traceStartup)->group("");
    };
    addPlayOptions(app);
    CLI::App* playCmd = app.add_subcommand("play", "play the game (the default)");
    addPlayOptions(*playCmd);

    int exitCode = 0;
    addToolCommands(app, exitCode);

    // For maintainers: no group, so kept out of the help.
    SoakOptions soak;
    std::string soakDir;
    CLI::App* soakCmd = app.add_subcommand("soak", "random input for a stretch of game time")->group("");
    soakCmd->add_option("--seconds", soak.seconds, "game time (default 600)")->check(number(true));
    soakCmd->add_option("--seed", soak.seed, "seed of the input and the run (default 1)");
    soakCmd->add_option("--warm-up", soak.warmUpMinutes, "minutes before memory must stay flat (default 5)")
        ->check(wholeNumberFromOne());
    soakCmd->add_option("--growth", soak.growthPercent, "allowed RSS growth after the warm-up, percent")
        ->check(number(false));
    bool randomOnly = false;
    soakCmd->add_flag("--random-only", randomOnly, "no run walked to an ending first, random input alone");
    soakCmd->add_option("--dir", soakDir, "folder for the save, settings and log (default: a new scratch folder)");

    SolveOptions solve;
    // Kept apart from solve.seeds, which is a list, until the parse is over and the two ways of
    // giving seeds can be compared.
    std::optional<int> solveSeed;
    std::string solveSeeds;
    CLI::App* solveCmd = app.add_subcommand(
        "solve", "Close the case through the game's own input, as a player would, on a seed or a range of seeds");
    solveCmd->add_option("--seed", solveSeed, "the map seed, 1 to 999");
    solveCmd->add_option("--seeds", solveSeeds, "seeds A-B (or N, or a list of them), played at once");
    solveCmd->add_option("--record", solve.record, "write the input of the run as an input script (--seed only)");
    solveCmd->add_option("--trace", solve.trace, "write the run's trace (--seed only)");
    solveCmd->add_option("--seconds", solve.seconds, "game time the case may take (default 1800)")
        ->check(number(true));
    solveCmd->add_option("--jobs", solve.jobs, "seeds played at once with --seeds (default: one per processor)")
        ->check(wholeNumberFromOne());
    // For recording the replays the tests keep; off the help.
    solveCmd->add_option("--play", solve.play, "case, menu, twin or guard")->group("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return refuse(std::string(e.what()) + " (see --help)");
    }
    // Set before the soak, solve and play branches, so that whichever runs starts with the
    // override in place.
    if (!dataDir.empty()) eng::io::setPersistentDataPathOverride(dataDir);
    if (soakCmd->parsed()) {
        soak.walks = !randomOnly;
        return soakInFolder(soak, soakDir);
    }
    if (solveCmd->parsed()) {
        // True when both are given or neither is: a seed with no range compares true with false
        // and goes on.
        if (solveSeed.has_value() == !solveSeeds.empty()) return refuse("solve wants --seed N or --seeds A-B");
        std::string why;
        if (solveSeed && (*solveSeed < 1 || *solveSeed > 999))
            return refuse("--seed wants a whole number from 1 to 999, not " + std::to_string(*solveSeed));
        // A single seed becomes a list of one, so runSolve receives both forms the same way.
        if (solveSeed) solve.seeds = {*solveSeed};
        if (!solveSeeds.empty() && !parseSeeds(solveSeeds, solve.seeds, &why)) return refuse(why);
        return runSolve(solve, std::cout);
    }

    const bool playing = app.get_subcommands().empty() || playCmd->parsed();
    // What remains is a command from addToolCommands, whose status is in exitCode.
    if (!playing) return exitCode;

    // A run keeps its log in a file; the terminal shows the problems only.
    const std::string logFile = eng::io::joinPath(eng::io::statePath(), "tolvane.log");
    // A log that cannot be written is reported but does not keep the game from starting.
    if (std::string why; !eng::log::openFile(logFile, &why))
        std::cerr << "tolvane: cannot write the log file " << logFile << " (" << why << ")\n";
    if (!verbose) eng::log::setTerminal(eng::log::Terminal::Problems);

    // Without --resolution the width and height keep the defaults of PlayOptions.
    if (!resolution.empty() && !parseResolution(resolution, play.width, play.height))
        return refuse("--resolution wants WxH, for example 1280x720, not " + resolution);
    // Records that the player chose a display mode at all, even the default one. When both flags
    // are given, --windowed wins over --fullscreen.
    play.displayGiven = !resolution.empty() || play.fullscreen || windowedFlag;
    if (windowedFlag) play.fullscreen = false;
    // Headless is either asked for or forced by the build. refusal gets both facts, so its message
    // can name the right cause.
    const bool headless = play.headless || !windowed;
    if (auto why = refusal(play, !headless, play.headless); !why.empty()) return refuse(why);
    // Before any window opens: without its data the game would play a black void.
    if (auto missing = missingGameData(); !missing.empty()) return refuse(missing, kCannotPlay);
    if (headless) {
        if (!play.headless) std::cerr << "tolvane: this build has no window; running headless\n";
        return playHeadless(play);
    }
    return windowed(play);
}

}  // namespace tolvane
