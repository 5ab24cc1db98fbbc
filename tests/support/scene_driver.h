#pragma once
// Headless test driver: a world with the engine's systems, stepped at a fixed
// frame time, with scripted input.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace testing_support {

class SceneDriver {
public:
    explicit SceneDriver(float frameTime = 1.f / 60.f);

    eng::World& world() { return world_; }
    eng::Input& input() { return *input_; }
    float frameTime() const { return frameTime_; }

    void step(int frames = 1);
    // Steps until `seconds` of game time have passed.
    void run(double seconds);
    // Steps until the predicate holds; false if it did not within maxFrames.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 10000);

    // Scripted key presses, folded in at the next frame.
    void press(const std::string& key) { input_->keyDown(key); }
    void release(const std::string& key) { input_->keyUp(key); }
    void tap(const std::string& key);  // down for one frame, then up

private:
    eng::World world_;
    eng::Input* input_ = nullptr;
    float frameTime_;
};

}  // namespace testing_support
