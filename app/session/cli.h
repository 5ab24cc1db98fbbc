#pragma once
// The command line of the program: playing (windowed or headless) and the
// tools (save, map). The windowed front end passes in its play function.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tolvane {

struct PlayOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // The size or the mode came from the command line (--resolution,
    // --fullscreen, --windowed); otherwise the window opens as the player's
    // settings say.
    bool displayGiven = false;
    bool headless = false;
    std::optional<long> frames;          // stop after this many frames
    std::optional<int> seed;             // map seed of a new game, 1 to 999
    // Seeds the run's generator without choosing a map (the soak's runs
    // repeat); else --seed seeds it, or the clock.
    std::optional<uint64_t> runSeed;
    std::string screenshot;              // PNG of the last frame (windowed only)
    std::string inputScript;             // timed input events to replay
    std::string record;                  // where to write what the player did
    std::string trace;                   // where to write the trace of the run's events
    float frameTime = 1.f / 60.f;        // fixed frame time of headless runs
    bool continueGame = false;           // continue the saved game
    // For our own measurements, off the help users see (--bench-render[=N]):
    // after the run, time this many frames of the scene and of an empty one.
    std::optional<int> benchRenderFrames;
    // Also for our measurements (--trace-startup): a `startup` line in the
    // trace once the first frame is shown.
    bool traceStartup = false;
};

using PlayFunction = std::function<int(const PlayOptions&)>;

// Parses argv and runs the chosen command; the exit status. A bad command
// line is refused with one line on stderr and status 2; missing game data
// with status 1. `windowed` plays with a window; when it is empty (a build
// without one) every play is headless.
int runCommandLine(int argc, char** argv, const PlayFunction& windowed);

// Plays without window or sound device.
int playHeadless(const PlayOptions& options);

}  // namespace tolvane
