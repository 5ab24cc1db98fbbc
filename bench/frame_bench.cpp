// The headless cost of one frame of the game scene: the start room with the
// detective walking up and down in it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"

namespace {

void BM_HeadlessFrame(benchmark::State& state) {
    eng::log::setQuiet(true);
    const auto dataDir = std::filesystem::temp_directory_path() / "tolvane-frame-bench";
    eng::io::setPersistentDataPathOverride(dataDir);
    tolvane::PlayOptions options;
    options.headless = true;
    options.seed = 7;
    tolvane::GameRun run(options, std::make_unique<eng::SilentAudioBackend>());
    for (int i = 0; i < 120; ++i) run.frame(1.f / 60.f);  // tables fetched, map built, room shown
    long frame = 0;
    for (auto _ : state) {
        // Walk up and down so that the physics, the footsteps and the turns all run.
        if (frame % 120 == 0) run.keyDown("W");
        if (frame % 120 == 50) run.keyUp("W");
        if (frame % 120 == 60) run.keyDown("S");
        if (frame % 120 == 110) run.keyUp("S");
        run.frame(1.f / 60.f);
        ++frame;
    }
    state.counters["objects"] = static_cast<double>(run.world().allObjects().size());
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
