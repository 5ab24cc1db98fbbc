// What the camera's see-through scenery costs a frame on its own: the game's
// frames run with it switched off, and after each one its late hook is timed
// by itself. The start room with the detective walking up and down, and the
// room with the most opponents, all of them moving, while he walks a square.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/session/game_run.h"
#include "bench/bench_run.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "player/PlayerController.h"
#include "tests/support/busiest_guard_room.h"
#include "ui/SeeThrough.h"
#include "world/RoomController.h"

namespace {

using bench_support::BenchRun;

void timeSeeThrough(benchmark::State& state, bool busiestRoom) {
    BenchRun bench("tolvane-see-through-bench");
    tolvane::GameRun& run = *bench;
    eng::World& w = run.world();
    auto* rc = w.findObjectOfType<RoomController>();
    auto* pc = w.findObjectOfType<PlayerController>();
    auto* fade = w.findObjectOfType<SeeThrough>();
    if (!rc || !pc || !fade) return state.SkipWithError("no game scene");
    if (busiestRoom) {
        testing_support::goToBusiestOpponentRoom(*rc);
        rc->ChangeRoom(0);
        for (int i = 0; i < 5; ++i) run.frame(1.f / 60.f);
    }
    fade->setEnabled(false);  // called here instead, on its own
    const char* keys[] = {"W", "D", "S", "A"};
    long frame = 0;
    for (auto _ : state) {
        pc->PlayerCurrHP = pc->PlayerMaxHP;
        if (busiestRoom) {
            if (frame % 60 == 0) run.keyDown(keys[(frame / 60) % 4]);
            if (frame % 60 == 40) run.keyUp(keys[(frame / 60) % 4]);
        } else {
            if (frame % 120 == 0) run.keyDown("W");
            if (frame % 120 == 50) run.keyUp("W");
            if (frame % 120 == 60) run.keyDown("S");
            if (frame % 120 == 110) run.keyUp("S");
        }
        run.frame(1.f / 60.f);
        ++frame;
        const auto t0 = std::chrono::steady_clock::now();
        fade->lateUpdate();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["faded"] = 0;
    for (const eng::Object* o : w.allObjects())
        for (const eng::MeshRenderer* r : o->getComponents<eng::MeshRenderer>())
            state.counters["faded"] += fade->fadeOf(*r) < 1.f;
}

void BM_SeeThroughStartRoom(benchmark::State& state) { timeSeeThrough(state, false); }
BENCHMARK(BM_SeeThroughStartRoom)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3000);

void BM_SeeThroughBusiestOpponentRoom(benchmark::State& state) { timeSeeThrough(state, true); }
BENCHMARK(BM_SeeThroughBusiestOpponentRoom)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
