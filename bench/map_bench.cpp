// Building the shipped map from its tables and a seed, and changing rooms
// (a fresh instance, walling up, reapplying the room's state, the snapshot).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "content/map_defaults.h"
#include "content/rooms.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/physics/physics_world.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "world/MapBuilder.h"
#include "world/MapTable.h"
#include "world/RoomController.h"

namespace {

struct MapFixture {
    eng::World world;
    RoomController* rc = nullptr;
    Game* game = nullptr;
    std::string ids, doors;

    MapFixture() {
        eng::log::setQuiet(true);
        world.addSystem<eng::PhysicsWorld>();
        world.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        eng::Object& ctl = world.createObject("GameController");
        rc = &ctl.addComponent<RoomController>();
        game = &ctl.addComponent<Game>();
        eng::Object& player = world.createObject("Player");
        player.setTag("Player");
        player.addComponent<PlayerController>();
        player.addComponent<riddleController>();
        rc->player = &player;
        rc->Data = game;
        assignRoomLists(*rc, loadRoomLists(roomsFolder(), nullptr));
        const std::string tables = eng::io::streamingAssetsPath();
        ids = eng::io::readWholeFile(tables + "/Map1_Raeume.csv").value_or("");
        doors = eng::io::readWholeFile(tables + "/Map1_Tueren.csv").value_or("");
    }

    void build(int seed) {
        rc->rng = eng::SeededRandom(static_cast<uint64_t>(seed));
        rc->RoomIDsLoaded(ids);
        rc->RoomDoorsLoaded(doors);
        rc->loadMap();
    }
};

void BM_MapBuild(benchmark::State& state) {
    MapFixture f;
    int seed = 1;
    for (auto _ : state) {
        f.build(seed);
        seed = seed % 999 + 1;
        benchmark::DoNotOptimize(f.rc->map[0][0]);
    }
}
BENCHMARK(BM_MapBuild)->Unit(benchmark::kMicrosecond);

// The same build by the function alone, from the tables' lines.
void BM_MapBuildFunction(benchmark::State& state) {
    MapFixture f;
    const mapbuild::Sets sets{f.rc->EmptyDekosets, f.rc->EnemyDekosets, f.rc->SpecialDekosets, f.rc->NPCDekosets,
                              f.rc->SpezailRooms};
    const auto ids = maptable::splitLines(f.ids), doors = maptable::splitLines(f.doors);
    int seed = 1;
    for (auto _ : state) {
        eng::SeededRandom rng(static_cast<uint64_t>(seed));
        const mapbuild::Built built = mapbuild::build(ids, doors, sets, rng);
        seed = seed % 999 + 1;
        benchmark::DoNotOptimize(built.map[0][0]);
    }
}
BENCHMARK(BM_MapBuildFunction)->Unit(benchmark::kMicrosecond);

// A walk back and forth between the start cell and a neighbour, through
// fresh instances each time (an odd code recreates the room in place).
void BM_RoomChange(benchmark::State& state) {
    MapFixture f;
    f.build(7);
    f.rc->currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{kStartColumn, kStartRow});
    f.rc->LoadRoom(*f.rc->map[kStartColumn][kStartRow]);
    f.world.frame(0.02f);
    for (auto _ : state) {
        f.rc->ChangeRoom(3);  // a fresh instance of the same cell, walled up and reapplied
        f.world.frame(0.02f);  // first run (the reapplication) and the destruction of the old one
    }
    state.counters["objects"] = static_cast<double>(f.world.allObjects().size());
}
BENCHMARK(BM_RoomChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
