/*
 * Folds queued keyboard and mouse events into per-frame state. The feeding calls for keys,
 * buttons, movement and the wheel only append to one queue, so the getters don't see them until
 * the next beginFrame. That call clears the one-frame sets, replays the queue in arrival order and
 * empties it; the getters then read the result unchanged until the following call.
 */
#include "engine/input/input.h"

#include <map>

namespace eng {

void Input::keyDown(std::string_view key) { queue_.push_back({Event::KeyDown, std::string(key)}); }
void Input::keyUp(std::string_view key) { queue_.push_back({Event::KeyUp, std::string(key)}); }
void Input::mouseButtonDown(int button) { queue_.push_back({Event::ButtonDown, {}, button}); }
void Input::mouseButtonUp(int button) { queue_.push_back({Event::ButtonUp, {}, button}); }
void Input::mouseMove(Vec2 p) { queue_.push_back({Event::Move, {}, 0, p}); }
void Input::mouseWheel(float steps) { queue_.push_back({Event::Wheel, {}, 0, {steps, 0.f}}); }

void Input::click(Vec2 p, int button) {
    mouseMove(p);
    mouseButtonDown(button);
    mouseButtonUp(button);
}

void Input::setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

// Queues ordinary releases rather than clearing the held sets, so the next beginFrame also reports
// them as released.
void Input::releaseAll() {
    for (const auto& k : held_) queue_.push_back({Event::KeyUp, k});
    for (int b : buttonsHeld_) queue_.push_back({Event::ButtonUp, {}, b});
}

void Input::beginFrame(World&) {
    down_.clear();
    up_.clear();
    buttonsDown_.clear();
    buttonsUp_.clear();
    lastMouse_ = mouse_;
    wheel_ = 0.f;
    // Taps kept held through the last frame end here, before the replay, so that a new press of
    // the same button inserts again and counts as down.
    for (int b : releaseNextFrame_) buttonsHeld_.erase(b);
    releaseNextFrame_.clear();
    std::map<int, bool> lastWasPress;  // per button, the kind of its last event this frame
    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::KeyDown:
                // A repeated press of a key already held inserts nothing, so it isn't reported as
                // down again.
                if (held_.insert(e.key).second) down_.insert(e.key);
                break;
            case Event::KeyUp:
                if (held_.erase(e.key)) up_.insert(e.key);
                break;
            case Event::ButtonDown:
                if (buttonsHeld_.insert(e.button).second) buttonsDown_.insert(e.button);
                lastWasPress[e.button] = true;
                break;
            case Event::ButtonUp:
                // A tap within one frame still counts as held for that frame.
                if (buttonsHeld_.count(e.button)) buttonsUp_.insert(e.button);
                lastWasPress[e.button] = false;
                break;
            case Event::Move:
                mouse_ = e.pos;
                break;
            case Event::Wheel:
                // The steps travel in pos.x; several events in one frame add up, so 1 and 2 give
                // 3.
                wheel_ += e.pos.x;
                break;
        }
    }
    // Settled after the replay because the last event decides: down then up stays held until the
    // next beginFrame, while a button held from earlier is dropped now.
    for (int b : buttonsUp_) {
        if (lastWasPress[b]) continue;  // released and pressed again: still down
        if (buttonsDown_.count(b))
            releaseNextFrame_.insert(b);
        else
            buttonsHeld_.erase(b);
    }
    queue_.clear();
    delta_ = mouse_ - lastMouse_;
}

bool Input::getKey(std::string_view key) const { return held_.count(std::string(key)) > 0; }
bool Input::getKeyDown(std::string_view key) const { return down_.count(std::string(key)) > 0; }
bool Input::getKeyUp(std::string_view key) const { return up_.count(std::string(key)) > 0; }
bool Input::getMouseButton(int button) const { return buttonsHeld_.count(button) > 0; }
bool Input::getMouseButtonDown(int button) const { return buttonsDown_.count(button) > 0; }
bool Input::getMouseButtonUp(int button) const { return buttonsUp_.count(button) > 0; }

float Input::getAxis(std::string_view axis) const {
    // Moving 20 pixels right and 10 down gives 2 for X and -1 for Y.
    if (axis == "Mouse X") return delta_.x * 0.1f;
    if (axis == "Mouse Y") return -delta_.y * 0.1f;
    return 0.f;
}

}  // namespace eng
