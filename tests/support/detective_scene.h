#pragma once
// What the detective's tests stand on: a floor, the detective's object as
// the game scene builds it (before the sound, animation and control
// components each test adds as it needs them), and a fight's scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/Game.h"
#include "tests/support/env_guard.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "world/RoomController.h"

namespace testing_support {

// 40 x 40, its top at y = 0.
inline eng::Object& addFloor(eng::World& w) {
    eng::Object& floor = w.createObject("Floor");
    floor.setPosition({0.f, -0.5f, 0.f});
    floor.addComponent<eng::BoxCollider>().size = {40.f, 1.f, 40.f};
    return floor;
}

struct DetectiveBody {
    eng::Object& object;
    eng::Rigidbody& body;
    eng::CapsuleCollider& capsule;
};

inline DetectiveBody addDetective(eng::World& w) {
    eng::Object& p = tolvane::addDetectiveBody(w);
    return {p, *p.getComponent<eng::Rigidbody>(), *p.getComponent<eng::CapsuleCollider>()};
}

// Where the detective's bullets leave the gun.
inline eng::Object& addBulletAnchor(eng::World& w, eng::Object& detective) {
    eng::Object& anchor = w.createObject("BulletAnchor", &detective);
    anchor.setLocalPosition({0.f, 0.95f, 0.55f});
    return anchor;
}

// A game without a map: its files in `dir` and no map tables there, so that
// the room manager (in `cell`, over one empty room) and the game beside it
// build none and that room is the only one.
struct MaplessGame {
    RoomController& rc;
    Game& game;
    eng::Object& room;
};

inline MaplessGame addMaplessGame(eng::World& w, const TempDir& dir, EnvGuard& env, std::vector<int32_t> cell) {
    eng::io::setPersistentDataPathOverride(dir.path());
    env.set("TOLVANE_ASSETS_DIR", dir.str());
    eng::Object& ctl = w.createObject("GameController");
    auto& rc = ctl.addComponent<RoomController>();
    auto& game = ctl.addComponent<Game>();
    eng::Object& room = w.createObject("Room");
    rc.activeRoom = &room;
    rc.currRoom = std::make_shared<std::vector<int32_t>>(std::move(cell));
    return {rc, game, room};
}

// A fight's scene at 50 frames a second: physics, silent sound that keeps
// time, the trace, the floor, the room manager in cell (3, 4) and the game
// apart from it (without a room manager beside it the game builds no map).
// Fixtures call SetUpFightScene first, then add the detective and the rest.
class FightSceneTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.f / 50.f;

protected:
    void SetUpFightScene() {
        auto& w = driver.world();
        w.addSystem<eng::PhysicsWorld>();
        audio = &w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>(true));
        ASSERT_TRUE(w.addSystem<eng::Trace>(w).open(traceFile().string()));
        addFloor(w);
        rc = &w.createObject("GameController").addComponent<RoomController>();
        rc->currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{3, 4});
        game = &w.createObject("Saves").addComponent<Game>();
    }

    std::filesystem::path traceFile() const { return dir / "trace.jsonl"; }
    // The trace's events of one name, in order.
    std::vector<nlohmann::json> events(const std::string& name) const { return traceEvents(traceFile(), name); }
    double now() { return driver.world().time().time; }

    TempDir dir;
    SceneDriver driver{kFrame};
    eng::AudioSystem* audio = nullptr;
    RoomController* rc = nullptr;
    Game* game = nullptr;
};

}  // namespace testing_support
