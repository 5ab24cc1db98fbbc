// The case played through the game's own input, on the shipped map.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"
#include "tests/support/read_lines.h"
#include "tests/support/story_walker.h"
#include "tests/support/temp_dir.h"

using testing_support::TempDir;
using tolvane::StoryWalker;

// Plays a headless run with seed 5 and has the walker fetch five collectables in a fixed order,
// printing its log and the trace for reading. The only verdict on the walk itself is the single
// flag checked at the end.
TEST(StoryWalk, Explore) {
    TempDir dir;
    // Set before the run is built, so the run starts with the temporary directory as its data
    // path.
    eng::io::setPersistentDataPathOverride(dir.path());
    tolvane::PlayOptions o;
    o.headless = true;
    o.seed = 5;
    o.trace = (dir / "trace.jsonl").string();
    tolvane::GameRun run(o, std::make_unique<eng::SilentAudioBackend>());
    ASSERT_TRUE(run.ok());
    StoryWalker walker(run);
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = walker.start();
    for (const char* name : {"Gun", "Money", "Notizbuch1", "Notizbuch2", "Platte"}) {
        // The && chain stops at the first failure: later names are skipped and the walker is not
        // moved on from where it got stuck.
        ok = ok && walker.goToRoomWith(tolvane::collectableNamed(name), name) &&
             walker.pickUp(tolvane::collectableNamed(name), name);
    }
    for (const auto& l : walker.log()) std::cout << l << "\n";
    std::cout << "failure: " << walker.failure() << "\n";
    std::cout << "game " << walker.gameSeconds() << " s, wall "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s, opponents "
              << walker.opponentRoomsEntered() << "\n";
    // Lines holding the quoted word room are left out of the printout.
    for (const auto& l : testing_support::readLines(dir / "trace.jsonl"))
        if (l.find("\"room\"") == std::string::npos) std::cout << l << "\n";
    EXPECT_TRUE(ok);
    eng::io::setPersistentDataPathOverride({});
}
