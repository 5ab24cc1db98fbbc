// The cost of a room change as the game makes one: the door's call, then the
// rest of that frame (the fresh room's first run with its state reapplied,
// its colliders entering the physics step, the room before it going away),
// less a frame without a change. Each frame is one physics step long, as the
// game's frames are about: frames without a step would leave the colliders
// of every room gone by waiting for one. One
// benchmark per shipped room set, entered where the map of seed 7 first
// places it (a set the map leaves out gets an empty cell with all its
// doors); rooms with walkers also on a first visit, as the game makes one
// (its mesh baked ahead in idle time, on a worker) and as one before that
// bake (its mesh baked by the change). Then the worst room beside the
// target and each step's share, and what an idle frame pays to start a
// mesh's bake ahead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "bench/bench_run.h"
#include "content/rooms.h"
#include "engine/core/world.h"
#include "engine/nav/nav_surface.h"
#include "player/PlayerController.h"
#include "world/MapBuilder.h"
#include "world/RoomController.h"

namespace {

constexpr double kTargetMs = 1.0;

// The seed-7 game and its room controller.
class BenchRun {
public:
    BenchRun() : game_("tolvane-room-change-bench") {
        rc_ = world().findObjectOfType<RoomController>();
        player_ = world().findObjectOfType<PlayerController>();
    }
    // One physics step of game time; the detective is kept alive.
    void frame() {
        if (player_) player_->PlayerCurrHP = player_->PlayerMaxHP;
        world().frame(world().time().fixedDeltaTime);
    }
    eng::World& world() { return (*game_).world(); }
    RoomController* rc() { return rc_; }

private:
    bench_support::BenchRun game_;
    RoomController* rc_ = nullptr;
    PlayerController* player_ = nullptr;
};

BenchRun& bench() {
    static BenchRun b;
    return b;
}

// Milliseconds per change, summed over a benchmark's iterations.
struct Steps {
    double instance = 0, walling = 0, navMesh = 0, snapshot = 0, restOfChange = 0, reapplication = 0,
           restOfFrame = 0;
    // Every step, so that sums and means cannot leave one out.
    auto fields() { return std::tie(instance, walling, navMesh, snapshot, restOfChange, reapplication, restOfFrame); }
    double total() const {
        return instance + walling + navMesh + snapshot + restOfChange + reapplication + restOfFrame;
    }
    Steps& operator+=(Steps o) {
        std::apply([&](auto&... mine) { std::apply([&](auto&... theirs) { ((mine += theirs), ...); }, o.fields()); },
                   fields());
        return *this;
    }
    Steps& operator/=(double n) {
        std::apply([n](auto&... v) { ((v /= n), ...); }, fields());
        return *this;
    }
};

struct RoomResult {
    double ms = 0;  // per change
    Steps steps;    // per change
};
enum class Visit { Repeated, First, FirstUnbaked };
std::map<Visit, std::map<std::string, RoomResult>> results;
// The idle frames' share of the bakes ahead: the set's copy, its walls and
// the gathering, per mesh started.
double aheadMs = 0;
long aheadMeshes = 0;

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_RoomChange(benchmark::State& state, std::string name, int column, int row, Visit visit) {
    BenchRun& b = bench();
    RoomController& rc = *b.rc();
    eng::World& w = b.world();
    rc.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{column, row});
    // A frame of the room without a change, to take off the change's frame.
    rc.ChangeRoom(0);
    b.frame();
    constexpr int kQuietFrames = 50;
    const auto q0 = Clock::now();
    for (int i = 0; i < kQuietFrames; ++i) b.frame();
    const double quietMs = msBetween(q0, Clock::now()) / kQuietFrames;

    Steps sum;
    for (auto _ : state) {
        // The game keeps every mesh it baked for the run: none goes at a
        // first visit, so the rooms' own stay until the change is timed.
        std::vector<std::shared_ptr<eng::NavMesh>> held;
        if (visit != Visit::Repeated) {
            for (eng::Object* room : {rc.activeRoom.get(), rc.lastRoom.get()})
                if (auto* surface = room ? room->getComponent<eng::NavSurface>() : nullptr)
                    held.push_back(surface->sharedMesh());
            rc.ForgetWalkableMeshes();
        }
        if (visit == Visit::First) {
            rc.QueueWalkableMeshesAhead();
            const auto a0 = Clock::now();
            while (rc.BakeNextWalkableMeshAhead()) ++aheadMeshes;
            aheadMs += msBetween(a0, Clock::now());
            rc.FinishWalkableMeshesAhead();
            // The game bakes ahead in its first frames, long before a visit.
            for (int i = 0; i < 3; ++i) b.frame();
        }
        const auto t0 = Clock::now();
        rc.ChangeRoom(0);
        const auto t1 = Clock::now();
        b.frame();
        const auto t2 = Clock::now();
        const RoomController::ChangeSteps& s = rc.lastChangeSteps;
        const double change = msBetween(t0, t1);
        const double frame = std::max(0.0, msBetween(t1, t2) - quietMs);
        sum += Steps{s.instance,
                     s.walling,
                     s.navMesh,
                     s.snapshot,
                     std::max(0.0, change - s.instance - s.walling - s.navMesh - s.snapshot),
                     s.reapplication,
                     std::max(0.0, frame - s.reapplication)};
        state.SetIterationTime((change + frame) / 1000.0);
        held.clear();  // after the clock reads: untimed
    }
    const double n = static_cast<double>(state.iterations());
    Steps per = sum;
    per /= n;
    results[visit][name] = {per.total(), per};
    state.counters["navmesh_us"] = per.navMesh * 1000.0;
    state.counters["instance_us"] = per.instance * 1000.0;
    state.counters["objects"] = static_cast<double>(w.allObjects().size());
}

void registerRoom(const std::string& name, int column, int row, bool walkers) {
    auto add = [&](const char* kind, Visit visit) {
        benchmark::RegisterBenchmark((kind + name).c_str(), BM_RoomChange, name, column, row, visit)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    };
    add("BM_RoomChange/", Visit::Repeated);
    if (!walkers) return;
    add("BM_FirstRoomChange/", Visit::First);
    add("BM_FirstRoomChangeUnbaked/", Visit::FirstUnbaked);
}

void registerRooms() {
    BenchRun& b = bench();
    if (!b.rc()) return;
    RoomController& rc = *b.rc();
    std::set<std::string> placed;
    std::vector<std::pair<int, int>> emptyCells;
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            const auto& room = rc.map[c][r];
            if (!room || !room->dekosetprefab) {
                emptyCells.emplace_back(c, r);
                continue;
            }
            const std::string name = room->dekosetprefab->root().name();
            if (placed.insert(name).second)
                registerRoom(name, c, r, eng::NavSurface::HasAgents(room->dekosetprefab->root()));
        }
    const RoomLists lists = loadRoomLists(roomsFolder(), nullptr);
    for (const eng::TemplatePtr& set : lists.distinct()) {
        if (!placed.insert(set->root().name()).second || emptyCells.empty()) continue;
        const auto [c, r] = emptyCells.back();
        emptyCells.pop_back();
        rc.map[c][r] = std::make_shared<Room>(Room{set, nullptr, mapbuild::maskOf(set)});
        registerRoom(set->root().name(), c, r, eng::NavSurface::HasAgents(set->root()));
    }
}

void printShares(const char* label, const Steps& s) {
    const double t = s.total() > 0 ? s.total() : 1.0;
    std::printf("%s: instance %.0f %%, walling up %.0f %%, nav mesh %.0f %%, snapshot %.0f %%, "
                "rest of the call %.0f %%, reapplication %.0f %%, rest of the frame %.0f %%\n",
                label, 100 * s.instance / t, 100 * s.walling / t, 100 * s.navMesh / t, 100 * s.snapshot / t,
                100 * s.restOfChange / t, 100 * s.reapplication / t, 100 * s.restOfFrame / t);
}

void printWorst(const char* label, const std::map<std::string, RoomResult>& rooms) {
    if (rooms.empty()) return;
    const auto worst = std::max_element(rooms.begin(), rooms.end(),
                                        [](const auto& a, const auto& b) { return a.second.ms < b.second.ms; });
    std::printf("%s, worst room %s: %.3f ms (target at most %.1f ms)\n", label, worst->first.c_str(),
                worst->second.ms, kTargetMs);
    printShares("  its steps", worst->second.steps);
}

void printSummary() {
    printWorst("room change", results[Visit::Repeated]);
    printWorst("first visit of a room with walkers", results[Visit::First]);
    printWorst("first visit before its mesh is baked ahead", results[Visit::FirstUnbaked]);
    if (aheadMeshes > 0)
        std::printf("an idle frame that starts a mesh's bake ahead: %.3f ms more (the bake itself on a worker)\n",
                    aheadMs / static_cast<double>(aheadMeshes));
    if (results[Visit::Repeated].empty()) return;
    Steps all;
    for (const auto& [name, r] : results[Visit::Repeated]) all += r.steps;
    printShares("every room's steps together", all);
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
