#pragma once
// Keyboard and mouse state per frame. Events are queued by the program (from
// SDL) or by scripts in tests, and folded in at the start of each frame, so
// "pressed this frame" and "released this frame" hold for exactly one frame.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace eng {

// Keys are named as SDL names them: "A", "Left", "Return", "Space", "Escape", "1".
class Input final : public System {
public:
    // --- feeding --------------------------------------------------------
    void keyDown(std::string_view key);
    void keyUp(std::string_view key);
    void mouseButtonDown(int button = 0);
    void mouseButtonUp(int button = 0);
    void mouseMove(Vec2 screenPosition);  // pixels, origin top left
    void mouseWheel(float steps);         // notches this frame, positive away from the player
    // A press and release at a point within one frame, as an on-screen tap.
    void click(Vec2 screenPosition, int button = 0);
    void setScreenSize(int width, int height);
    void releaseAll();  // the window lost focus

    // --- reading (valid for the current frame) ----------------------------
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;
    bool getKeyUp(std::string_view key) const;
    bool getMouseButton(int button = 0) const;
    bool getMouseButtonDown(int button = 0) const;
    bool getMouseButtonUp(int button = 0) const;
    Vec2 mousePosition() const { return mouse_; }
    // The wheel's notches this frame: positive turned away from the player (up).
    float mouseWheel() const { return wheel_; }
    // "Mouse X" and "Mouse Y": movement since the last frame, scaled as the
    // usual mouse axes (one unit per 10 pixels); y grows upwards.
    float getAxis(std::string_view axis) const;
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    void beginFrame(World&) override;

private:
    struct Event {
        enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Move, Wheel } kind;
        std::string key;
        int button = 0;
        Vec2 pos{0.f};
    };
    std::vector<Event> queue_;
    std::set<std::string> held_, down_, up_;
    std::set<int> buttonsHeld_, buttonsDown_, buttonsUp_, releaseNextFrame_;
    Vec2 mouse_{0.f}, lastMouse_{0.f}, delta_{0.f};
    float wheel_ = 0.f;
    int width_ = 1280, height_ = 720;
};

}  // namespace eng
