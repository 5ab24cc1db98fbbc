#include "tests/support/scene_driver.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace testing_support {

SceneDriver::SceneDriver(float frameTime) : frameTime_(frameTime) {
    if (std::getenv("TOLVANE_QUIET_LOG")) eng::log::setQuiet(true);
    input_ = &world_.addSystem<eng::Input>();
    // File requests finish at their first poll: tests step frames faster
    // than a loaded machine may read a file.
    world_.setRequestsCompleteOnFirstPoll(true);
}

void SceneDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) world_.frame(frameTime_);
}

void SceneDriver::run(double seconds) {
    const double end = world_.time().time + seconds - 1e-9;
    while (world_.time().time < end) world_.frame(frameTime_);
}

bool SceneDriver::runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world_.frame(frameTime_);
    }
    return done();
}

void SceneDriver::tap(const std::string& key) {
    input_->keyDown(key);
    step();
    input_->keyUp(key);
}

}  // namespace testing_support
