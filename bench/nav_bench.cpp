// Cost of building a furnished room's walkable mesh (done whenever a room is
// entered, so it must stay well under a millisecond) and of a path across it;
// then the same for every shipped room set, as the game builds it.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "content/rooms.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "world/RoomController.h"

namespace {

// The order of the members matters: root is created from world, and members are built in the order
// they are declared, so world has to stay above it.
struct Room {
    eng::World world;
    eng::Object& root;
    eng::NavMesh mesh;

    explicit Room(int furniture) : root(world.createObject("room")) {
        auto box = [&](const char* name, eng::Vec3 at, eng::Vec3 size) {
            eng::Object& o = world.createObject(name, &root);
            o.setPosition(at);
            o.addComponent<eng::BoxCollider>().size = size;
        };
        // The floor is one unit thick and centred at -0.5, so its top lies at y = 0; the chairs,
        // 0.8 high and centred at 0.4, stand exactly on it.
        box("floor", {0.f, -0.5f, 0.f}, {8.f, 1.f, 8.f});
        box("north", {0.f, 1.5f, 4.f}, {8.f, 3.f, 0.2f});
        box("south", {0.f, 1.5f, -4.f}, {8.f, 3.f, 0.2f});
        box("east", {4.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
        box("west", {-4.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
        // Chairs fill rows of five, 1.5 units apart. Chair 7 is column 2 of row 1, at x = -3 + 2 *
        // 1.5 = 0 and z = -3 + 1.5 = -1.5; fifteen chairs fill the three rows from z = -3 to z =
        // 0.
        for (int i = 0; i < furniture; ++i) {
            const float x = -3.f + static_cast<float>(i % 5) * 1.5f;
            const float z = -3.f + static_cast<float>(i / 5) * 1.5f;
            box("chair", {x, 0.4f, z}, {0.5f, 0.8f, 0.5f});
        }
    }
};

void BM_BuildFurnishedRoom(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(room.mesh.build(room.root));
    // Read after the loop, so these counters describe the last build alone, while the benchmark's
    // own time is a mean over the iterations.
    state.counters["colliders"] = room.mesh.stats().colliders;
    state.counters["polygons"] = room.mesh.stats().polygons;
    state.counters["build_ms"] = room.mesh.stats().buildMs;
}
BENCHMARK(BM_BuildFurnishedRoom)->Arg(0)->Arg(15)->Unit(benchmark::kMicrosecond);

void BM_PathAcrossFurnishedRoom(benchmark::State& state) {
    Room room(15);
    // Built once ahead of the loop, so that the timing holds the path search and not the mesh.
    room.mesh.build(room.root);
    // From corner to corner: both ends lie 0.3 from the inner faces of the walls, which are at
    // 3.9, and outside the chairs.
    for (auto _ : state) benchmark::DoNotOptimize(room.mesh.findPath({-3.6f, 0.f, -3.6f}, {3.6f, 0.f, 3.6f}));
}
BENCHMARK(BM_PathAcrossFurnishedRoom)->Unit(benchmark::kMicrosecond);

// One shipped set, shown with all its doors, its mesh built as a room
// change builds it (opponents left out).
void BM_BuildShippedRoom(benchmark::State& state, eng::TemplatePtr set) {
    eng::World world;
    eng::Object& room = world.instantiate(*set);
    room.setActive(true);
    auto& surface = room.addComponent<eng::NavSurface>();
    // The filter has to be in place before the first build, which would otherwise gather the
    // opponents too.
    surface.leaveOut = &RoomController::MovesWithoutABody;
    for (auto _ : state) benchmark::DoNotOptimize(surface.build());
    const eng::NavMeshStats& stats = surface.mesh()->stats();
    state.counters["colliders"] = stats.colliders;
    state.counters["polygons"] = stats.polygons;
    state.counters["walkers"] = eng::NavSurface::HasAgents(room);
}

void registerShippedRooms() {
    eng::log::setQuiet(true);
    const RoomLists lists = loadRoomLists(roomsFolder(), nullptr);
    // The names come from the room files, so these benchmarks can only be registered at run time.
    // Each registration keeps its own pointer to the set, which therefore outlives the list.
    for (const eng::TemplatePtr& set : lists.distinct())
        benchmark::RegisterBenchmark(("BM_BuildShippedRoom/" + set->root().name()).c_str(), BM_BuildShippedRoom, set)
            ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Registration has to come before the run, which picks from the benchmarks known by then.
    registerShippedRooms();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
