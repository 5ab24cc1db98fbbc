/*
 * Parses the command line, then either returns a tool command's exit status or starts the game.
 * The play options are registered on the program itself and on `play`, and both sets write to the
 * same locals, so `--seed 5` works with or without the subcommand. Tool commands run inside the
 * parse call and leave their status in exitCode; the game starts only afterwards, once its options
 * are checked and copied into PlayOptions.
 */
#include "tools/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "engine/core/log.h"
#include "engine/io/folders.h"
#include "tools/map_commands.h"
#include "tools/save_commands.h"

namespace tolvane {

namespace {

bool parseResolution(const std::string& text, int& w, int& h) {
    // Both numbers must be read and positive: "1280" gives only one and "0x720" a zero width, so
    // both are refused. w and h may have changed even when the result is false.
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

}  // namespace

int runCommandLine(int argc, char** argv, const PlayFunction& windowed) {
    CLI::App app{"Tolvane: a detective adventure in the gangster underworld of the 1920s"};
    app.require_subcommand(0, 1);

    PlayOptions play;
    std::string resolution;
    std::string dataDir;
    bool windowedFlag = false;
    // -1 means the option was not given, which leaves the default in PlayOptions alone; a seed of
    // 0 does count as given.
    long frames = -1;
    int seed = -1;
    auto addPlayOptions = [&](CLI::App& cmd) {
        cmd.add_option("--resolution", resolution, "window size, WxH (default 1280x720)");
        cmd.add_flag("--fullscreen", play.fullscreen, "fill the screen");
        cmd.add_flag("--windowed", windowedFlag, "play in a window (the default)");
        cmd.add_flag("--headless", play.headless, "no window and no sound device");
        cmd.add_option("--frames", frames, "stop after this many frames");
        cmd.add_option("--seed", seed, "map seed of a new game (1 to 999; 0 chooses one)");
        cmd.add_option("--screenshot", play.screenshot, "write a PNG of the last frame");
        cmd.add_option("--input-script", play.inputScript, "replay timed input events from a file");
        cmd.add_option("--record", play.record, "write the input of this run to a file");
        cmd.add_flag("--continue", play.continueGame, "continue the saved game");
        cmd.add_option("--data-dir", dataDir, "folder of the save file (default $XDG_DATA_HOME/tolvane)");
    };
    addPlayOptions(app);
    CLI::App* playCmd = app.add_subcommand("play", "play the game (the default)");
    addPlayOptions(*playCmd);

    int exitCode = 0;
    addSaveCommands(app, exitCode);
    addMapCommands(app, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives here as a ParseError; exit prints the text and returns
        // the matching status, 0 for help.
        return app.exit(e);
    }
    if (!dataDir.empty()) eng::io::setPersistentDataPathOverride(dataDir);

    const bool playing = app.get_subcommands().empty() || playCmd->parsed();
    if (!playing) return exitCode;

    if (!resolution.empty() && !parseResolution(resolution, play.width, play.height)) {
        std::cerr << "tolvane: --resolution wants WxH, for example 1280x720\n";
        return 2;
    }
    // Applied after parsing, so --windowed wins over --fullscreen whatever their order.
    if (windowedFlag) play.fullscreen = false;
    if (frames >= 0) play.frames = frames;
    if (seed >= 0) play.seed = seed;
    if (play.headless || !windowed) {
        if (!play.headless) std::cerr << "tolvane: this build has no window; running headless\n";
        return playHeadless(play);
    }
    return windowed(play);
}

}  // namespace tolvane
