// The headless cost of one frame of the game scene: the start room with the
// detective walking up and down in it, and the busiest gunmen's room with the
// guards shooting at him.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "opponents/Patroll.h"
#include "player/PlayerController.h"
#include "tests/support/busiest_guard_room.h"
#include "world/RoomController.h"

namespace {

// A headless game of seed 7 whose map is built and first room shown, with a
// data folder of its own that goes with it.
class BenchRun {
public:
    explicit BenchRun(const char* folder) : dataDir_(std::filesystem::temp_directory_path() / folder) {
        eng::log::setQuiet(true);
        eng::io::setPersistentDataPathOverride(dataDir_);
        tolvane::PlayOptions options;
        options.headless = true;
        options.seed = 7;
        run_ = std::make_unique<tolvane::GameRun>(options, std::make_unique<eng::SilentAudioBackend>());
        for (int i = 0; i < 120; ++i) run_->frame(1.f / 60.f);  // tables fetched, map built, room shown
    }
    ~BenchRun() {
        run_.reset();
        std::filesystem::remove_all(dataDir_);
    }
    tolvane::GameRun& operator*() { return *run_; }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<tolvane::GameRun> run_;
};

void BM_HeadlessFrame(benchmark::State& state) {
    BenchRun bench("tolvane-frame-bench");
    tolvane::GameRun& run = *bench;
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
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The room with the most gunmen, the detective standing where two of them
// walk toward him; he is kept alive so that the shooting goes on.
void BM_HeadlessFrameGunmenShooting(benchmark::State& state) {
    BenchRun bench("tolvane-frame-bench-gunmen");
    tolvane::GameRun& run = *bench;
    eng::World& w = run.world();
    auto* rc = w.findObjectOfType<RoomController>();
    auto* pc = w.findObjectOfType<PlayerController>();
    if (!rc || !pc) {
        state.SkipWithError("no game scene");
        return;
    }
    testing_support::goToBusiestGuardRoom(*rc);  // shown in place
    rc->ChangeRoom(0);
    for (int i = 0; i < 5; ++i) run.frame(1.f / 60.f);
    pc->object().setPosition({-2.6f, 0.022f, -2.6f});
    double inFlight = 0;
    for (auto _ : state) {
        pc->PlayerCurrHP = pc->PlayerMaxHP;
        run.frame(1.f / 60.f);
        inFlight += static_cast<double>(w.findObjectsWithTag("bullet").size());
    }
    state.counters["guards"] = static_cast<double>(w.findObjectsOfType<Patroll>().size());
    state.counters["bullets"] = benchmark::Counter(inFlight, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeadlessFrameGunmenShooting)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
