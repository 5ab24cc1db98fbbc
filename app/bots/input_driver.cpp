/*
 * Presses keys on a GameRun and steps it forward. The timed calls and tap advance the game solely
 * through frame(), so the time limit and the watch are tested after each frame they run, and a
 * stop from either goes straight back to the caller. A key put down by hold stays down across
 * those calls until release or a different way lifts it.
 */
#include "app/bots/input_driver.h"

#include "app/session/game_run.h"
#include "engine/core/world.h"

namespace tolvane::bots {

namespace {

const char* keyOf(Direction d) {
    constexpr const char* kKeys[] = {"D", "S", "A", "W"};  // by side: +x, -z, -x, +z
    return kKeys[d.side()];
}

double clock(GameRun& run) { return run.world().time().time; }

}  // namespace

InputDriver::InputDriver(GameRun& run, double gameSeconds, float frameTime)
    : run_(run), gameSeconds_(gameSeconds), frameTime_(frameTime) {}

Walked<> InputDriver::frame() {
    run_.frame(frameTime_);
    if (clock(run_) > gameSeconds_) return stop("out of game time");
    if (watch_) return watch_();
    return {};
}

Walked<> InputDriver::frames(int n) {
    for (int k = 0; k < n; ++k)
        if (auto f = frame(); !f) return f;
    return {};
}

Walked<> InputDriver::seconds(double s) {
    const double until = clock(run_) + s;
    while (clock(run_) < until)
        if (auto f = frame(); !f) return f;
    return {};
}

Walked<> InputDriver::waitFor(const std::function<bool()>& ready, double limit, const std::string& what) {
    const double until = clock(run_) + limit;
    // Asked before the first frame, so a condition that already holds costs no game time.
    while (!ready()) {
        if (clock(run_) > until) return stop("waited in vain for " + what);
        if (auto f = frame(); !f) return f;
    }
    return {};
}

void InputDriver::hold(Direction d) {
    const std::string key = keyOf(d);
    // Holding the same way again sends no second key press, so callers may repeat hold before
    // every frame.
    if (held_ == key) return;
    if (!held_.empty()) run_.keyUp(held_);
    run_.keyDown(key);
    held_ = key;
}

void InputDriver::release() {
    if (held_.empty()) return;
    run_.keyUp(held_);
    held_.clear();
}

Walked<> InputDriver::tap(const std::string& key) {
    run_.keyDown(key);
    if (auto f = frame(); !f) return f;
    run_.keyUp(key);
    return frame();
}

}  // namespace tolvane::bots
