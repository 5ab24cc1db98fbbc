// The headless cost of one frame of the game scene: the start room with the
// detective walking up and down in it, the busiest gunmen's room with the
// guards shooting at him, and the room with the most opponents of any kind,
// all of them moving, also as a ratio to the start room timed in the same run.
// The busiest room's frame is printed beside its target, and each room's
// frame as how many times faster than real time (60 frames a second) a
// headless game plays there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "app/session/game_run.h"
#include "bench/bench_run.h"
#include "engine/core/world.h"
#include "opponents/Patroll.h"
#include "player/PlayerController.h"
#include "tests/support/busiest_guard_room.h"
#include "world/RoomController.h"

namespace {

constexpr double kBusiestRoomTargetUs = 20.0;
constexpr double kRealTimeFrameUs = 1e6 / 60.0;

using bench_support::BenchRun;

void BM_HeadlessFrame(benchmark::State& state) {
    BenchRun bench("tolvane-frame-bench");
    tolvane::GameRun& run = *bench;
    long frame = 0;
    const auto t0 = std::chrono::steady_clock::now();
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
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    state.counters["x_real_time"] = kRealTimeFrameUs / us;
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
    if (!rc || !pc) return state.SkipWithError("no game scene");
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

// Every opponent of the busiest room moving: the detective walks a square
// in its middle, kept alive, so that dogs run, gunmen look and shoot, and
// hazards hop and glide around him.
void BM_HeadlessFrameBusiestOpponentRoom(benchmark::State& state) {
    BenchRun bench("tolvane-frame-bench-opponents");
    tolvane::GameRun& run = *bench;
    eng::World& w = run.world();
    auto* rc = w.findObjectOfType<RoomController>();
    auto* pc = w.findObjectOfType<PlayerController>();
    if (!rc || !pc) return state.SkipWithError("no game scene");
    long frame = 0;
    const char* keys[] = {"W", "D", "S", "A"};
    auto walkFrame = [&] {
        pc->PlayerCurrHP = pc->PlayerMaxHP;
        if (frame % 60 == 0) run.keyDown(keys[(frame / 60) % 4]);
        if (frame % 60 == 40) run.keyUp(keys[(frame / 60) % 4]);
        run.frame(1.f / 60.f);
        ++frame;
    };
    // The baseline: the same walk in the start room.
    constexpr int kBaseFrames = 2400;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaseFrames; ++i) walkFrame();
    const double baseUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                          kBaseFrames;

    const size_t opponents = testing_support::goToBusiestOpponentRoom(*rc);
    rc->ChangeRoom(0);
    for (int i = 0; i < 5; ++i) run.frame(1.f / 60.f);
    frame = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (auto _ : state) walkFrame();
    const double busyUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count() /
                          static_cast<double>(state.iterations());
    state.counters["start_room_us"] = baseUs;
    state.counters["vs_start_room"] = busyUs / baseUs;
    state.counters["busiest_us"] = busyUs;
    state.counters["target_us"] = kBusiestRoomTargetUs;
    state.counters["x_real_time"] = kRealTimeFrameUs / busyUs;
    state.counters["start_room_x_real_time"] = kRealTimeFrameUs / baseUs;
    std::printf("busiest room: %.1f us a frame (target at most %.0f us): %s; %.0f x real time, start room %.0f x\n",
                busyUs, kBusiestRoomTargetUs, busyUs <= kBusiestRoomTargetUs ? "met" : "missed",
                kRealTimeFrameUs / busyUs, kRealTimeFrameUs / baseUs);
    size_t left = 0;
    for (const eng::Object* o : w.allObjects()) left += o->activeInHierarchy() && IsOpponent(*o);
    state.counters["opponents"] = static_cast<double>(opponents);
    state.counters["still_there"] = static_cast<double>(left);
    state.counters["objects"] = static_cast<double>(w.allObjects().size());
}
BENCHMARK(BM_HeadlessFrameBusiestOpponentRoom)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
