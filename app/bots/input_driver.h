#pragma once
// The hands of the walker: keys pressed and let go through GameRun, the
// events an input script holds, and frames run one by one up to a limit of
// game time. After every frame a watch may stop the walk (an end shown, the
// detective dead).
#include <functional>
#include <string>

#include "app/bots/walked.h"
#include "world/Direction.h"

namespace tolvane {
class GameRun;
}

namespace tolvane::bots {

class InputDriver {
public:
    // Frames of `frameTime` seconds; the walk stops when the game clock passes `gameSeconds`.
    InputDriver(GameRun& run, double gameSeconds, float frameTime);

    // Checked after every frame, once the time limit has held.
    void watch(std::function<Walked<>()> check) { watch_ = std::move(check); }

    Walked<> frame();
    Walked<> frames(int n);
    // Frames until `s` more seconds of game time have passed.
    Walked<> seconds(double s);
    // Frames until `ready`; stops naming `what` after `limit` seconds of game time.
    Walked<> waitFor(const std::function<bool()>& ready, double limit, const std::string& what);

    // The walking key of a way held down (W A S D); another one held is let go first.
    void hold(Direction d);
    void release();
    // Pressed for a frame, let go for a frame.
    Walked<> tap(const std::string& key);

private:
    GameRun& run_;
    double gameSeconds_;
    float frameTime_;
    std::function<Walked<>()> watch_;
    std::string held_;  // the direction key held down
};

}  // namespace tolvane::bots
