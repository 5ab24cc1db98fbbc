#pragma once
// The game scene, headless, with the systems its HUD needs (physics, silent
// sound, the UI's hit-test, the trace), for tests that play it through its
// controls.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_driver.h"

namespace testing_support {

class GameScene : public ::testing::Test {
protected:
    GameScene() {
        w().addSystem<eng::PhysicsWorld>();
        w().addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        ui = &w().addSystem<eng::UiSystem>(w());
        trace = &w().addSystem<eng::Trace>(w());
    }
    // Loads the game scene of map seed 5 and runs its first frame.
    void loadGameScene() {
        tolvane::registerScenes(w(), {.seed = 5});
        w().loadSceneNow(tolvane::kGameScene);
        driver.step();
    }
    eng::World& w() { return driver.world(); }

    // Where a control lies on the 1280 x 720 screen; null rect when not shown.
    std::optional<eng::ScreenRect> placed(const eng::Object& o) const {
        for (const auto& p : ui->layout({1280.f, 720.f}))
            if (&p.control->object() == &o) return p.rect;
        return std::nullopt;
    }
    // A tap in the middle of a shown control, then the frame that reads the keys.
    void tapOn(const eng::Object& o) {
        const auto r = placed(o);
        ASSERT_TRUE(r) << o.name() << " is not shown";
        driver.input().click(r->center());
        driver.step(2);
    }

    SceneDriver driver;
    eng::UiSystem* ui = nullptr;
    eng::Trace* trace = nullptr;
};

}  // namespace testing_support
