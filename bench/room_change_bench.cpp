// The cost of a room change as the game makes one: the door's call, then the
// rest of that frame (the fresh room's first run with its state reapplied,
// the room before it going away), less a frame without a change. One
// benchmark per room set on the map of seed 7, entered where the map first
// places it; then the worst room beside the target and each step's share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "world/RoomController.h"

namespace {

constexpr double kTargetMs = 1.0;

// A headless game of seed 7 whose map is built and first room shown, with a
// data folder of its own that goes with it.
class BenchRun {
public:
    BenchRun() : dataDir_(std::filesystem::temp_directory_path() / "tolvane-room-change-bench") {
        eng::log::setQuiet(true);
        eng::io::setPersistentDataPathOverride(dataDir_);
        tolvane::PlayOptions options;
        options.headless = true;
        options.seed = 7;
        run_ = std::make_unique<tolvane::GameRun>(options, std::make_unique<eng::SilentAudioBackend>());
        for (int i = 0; i < 120; ++i) run_->frame(1.f / 60.f);  // tables fetched, map built, room shown
        rc_ = run_->world().findObjectOfType<RoomController>();
    }
    ~BenchRun() {
        run_.reset();
        std::filesystem::remove_all(dataDir_);
    }
    eng::World& world() { return run_->world(); }
    RoomController* rc() { return rc_; }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<tolvane::GameRun> run_;
    RoomController* rc_ = nullptr;
};

BenchRun& bench() {
    static BenchRun b;
    return b;
}

// Milliseconds per change, summed over a benchmark's iterations.
struct Steps {
    double instance = 0, walling = 0, navMesh = 0, snapshot = 0, restOfChange = 0, reapplication = 0,
           firstRunAndOldRoom = 0;
    double total() const {
        return instance + walling + navMesh + snapshot + restOfChange + reapplication + firstRunAndOldRoom;
    }
};

struct RoomResult {
    double ms = 0;  // per change
    Steps steps;    // per change
};
std::map<std::string, RoomResult> results;

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_RoomChange(benchmark::State& state, std::string name, int column, int row) {
    BenchRun& b = bench();
    RoomController& rc = *b.rc();
    eng::World& w = b.world();
    rc.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{column, row});
    // A frame of the room without a change, to take off the change's frame.
    rc.ChangeRoom(0);
    w.frame(0.f);
    constexpr int kQuietFrames = 50;
    const auto q0 = Clock::now();
    for (int i = 0; i < kQuietFrames; ++i) w.frame(0.f);
    const double quietMs = msBetween(q0, Clock::now()) / kQuietFrames;

    Steps sum;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rc.ChangeRoom(0);
        const auto t1 = Clock::now();
        w.frame(0.f);
        const auto t2 = Clock::now();
        const RoomController::ChangeSteps& s = rc.lastChangeSteps;
        const double change = msBetween(t0, t1);
        const double frame = std::max(0.0, msBetween(t1, t2) - quietMs);
        sum.instance += s.instance;
        sum.walling += s.walling;
        sum.navMesh += s.navMesh;
        sum.snapshot += s.snapshot;
        sum.restOfChange += std::max(0.0, change - s.instance - s.walling - s.navMesh - s.snapshot);
        sum.reapplication += s.reapplication;
        sum.firstRunAndOldRoom += std::max(0.0, frame - s.reapplication);
        state.SetIterationTime((change + frame) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    Steps per = sum;
    for (double* v : {&per.instance, &per.walling, &per.navMesh, &per.snapshot, &per.restOfChange,
                      &per.reapplication, &per.firstRunAndOldRoom})
        *v /= n;
    results[name] = {per.total(), per};
    state.counters["navmesh_us"] = per.navMesh * 1000.0;
    state.counters["instance_us"] = per.instance * 1000.0;
    state.counters["objects"] = static_cast<double>(w.allObjects().size());
}

void registerRooms() {
    BenchRun& b = bench();
    if (!b.rc()) return;
    std::set<const eng::Template*> seen;
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            const auto& room = b.rc()->map[c][r];
            if (!room || !room->dekosetprefab || !seen.insert(room->dekosetprefab.get()).second) continue;
            const std::string name = room->dekosetprefab->root().name();
            benchmark::RegisterBenchmark(("BM_RoomChange/" + name).c_str(), BM_RoomChange, name, c, r)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
}

void printSummary() {
    if (results.empty()) return;
    const auto worst = std::max_element(results.begin(), results.end(),
                                        [](const auto& a, const auto& b) { return a.second.ms < b.second.ms; });
    std::printf("room change, worst room %s: %.3f ms (target at most %.1f ms)\n", worst->first.c_str(),
                worst->second.ms, kTargetMs);
    auto printShares = [](const char* label, const Steps& s) {
        const double t = s.total() > 0 ? s.total() : 1.0;
        std::printf("%s: instance %.0f %%, walling up %.0f %%, nav mesh %.0f %%, snapshot %.0f %%, rest of the call %.0f %%, "
                    "reapplication %.0f %%, first run and the room before %.0f %%\n",
                    label, 100 * s.instance / t, 100 * s.walling / t, 100 * s.navMesh / t, 100 * s.snapshot / t,
                    100 * s.restOfChange / t, 100 * s.reapplication / t, 100 * s.firstRunAndOldRoom / t);
    };
    printShares("  worst room's steps", worst->second.steps);
    Steps all;
    for (const auto& [name, r] : results) {
        all.instance += r.steps.instance;
        all.walling += r.steps.walling;
        all.navMesh += r.steps.navMesh;
        all.snapshot += r.steps.snapshot;
        all.restOfChange += r.steps.restOfChange;
        all.reapplication += r.steps.reapplication;
        all.firstRunAndOldRoom += r.steps.firstRunAndOldRoom;
    }
    printShares("  all rooms' steps", all);
}

}  // namespace

int main(int argc, char** argv) {
    registerRooms();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
