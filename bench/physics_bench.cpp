// Cost of a physics step and of the queries in a furnished room: walls,
// furniture and a handful of characters and dogs moving about.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace {

struct Room {
    eng::World world;
    eng::PhysicsWorld* physics = nullptr;
    std::vector<eng::Rigidbody*> walkers;

    explicit Room(int furniture, int characters) {
        physics = &world.addSystem<eng::PhysicsWorld>();
        auto box = [&](const char* name, eng::Vec3 at, eng::Vec3 size) -> eng::Object& {
            eng::Object& o = world.createObject(name);
            o.setPosition(at);
            o.addComponent<eng::BoxCollider>().size = size;
            return o;
        };
        // As the floor's top is at y = 0, the chairs (0.8 high, centred at 0.4) rest on it, while
        // the capsules (1.8 high, centred at 1) start 0.1 above it.
        box("floor", {0.f, -0.5f, 0.f}, {12.f, 1.f, 12.f});
        box("north", {0.f, 1.5f, 6.f}, {12.f, 3.f, 0.2f});
        box("south", {0.f, 1.5f, -6.f}, {12.f, 3.f, 0.2f});
        box("east", {6.f, 1.5f, 0.f}, {0.2f, 3.f, 12.f});
        box("west", {-6.f, 1.5f, 0.f}, {0.2f, 3.f, 12.f});
        for (int i = 0; i < furniture; ++i) {
            // Eight chairs to a row, 1.4 units apart: chair 19 is column 3 of row 2, at x = -5 +
            // 4.2 = -0.8 and z = -5 + 2.8 = -2.2.
            const float x = -5.f + static_cast<float>(i % 8) * 1.4f;
            const float z = -5.f + static_cast<float>(i / 8) * 1.4f;
            box("chair", {x, 0.4f, z}, {0.5f, 0.8f, 0.5f});
        }
        for (int i = 0; i < characters; ++i) {
            eng::Object& o = world.createObject("gunman");
            o.setPosition({-4.f + static_cast<float>(i), 1.f, 0.3f * static_cast<float>(i)});
            auto& capsule = o.addComponent<eng::CapsuleCollider>();
            capsule.radius = 0.3f;
            capsule.height = 1.8f;
            auto& rb = o.addComponent<eng::Rigidbody>();
            // Keeps the capsules upright; without it contacts could tip them over.
            rb.constraints = eng::FreezeRotation;
            walkers.push_back(&rb);
        }
    }
};

void BM_StepFurnishedRoom(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)), 8);
    float t = 0.f;
    for (auto _ : state) {
        // Each walker gets a velocity of 2 units per second whose heading turns by one radian per
        // second, so undisturbed it walks a circle of radius 2. The index shifts the phase, so
        // they don't all move in step. Setting y to 0 also drops any falling speed gained in the
        // last frame.
        for (size_t i = 0; i < room.walkers.size(); ++i) {
            const float a = t + static_cast<float>(i);
            room.walkers[i]->setVelocity({2.f * std::cos(a), 0.f, 2.f * std::sin(a)});
        }
        room.world.frame(0.02f);
        t += 0.02f;
    }
    state.counters["colliders"] = static_cast<double>(room.physics->stats().colliders);
}
BENCHMARK(BM_StepFurnishedRoom)->Arg(20)->Arg(70);

void BM_RaycastAcrossRoom(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)), 8);
    // One untimed frame, so that no ray is cast into a world that has never run.
    room.world.frame(0.02f);
    int i = 0;
    for (auto _ : state) {
        // Cycles through 64 headings: the last is 63 * 0.098 = 6.17 radians, just short of a full
        // turn of 6.28. The slight downward slope takes a ray from height 1 to about 0.7 at the
        // nearest point of a wall, low enough to meet the chairs further out.
        const float a = static_cast<float>(i++ % 64) * 0.098f;
        auto hit = room.physics->raycast({0.f, 1.f, 0.f}, {std::cos(a), -0.05f, std::sin(a)});
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RaycastAcrossRoom)->Arg(20)->Arg(70);

}  // namespace

BENCHMARK_MAIN();
