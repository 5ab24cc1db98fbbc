#pragma once
// The window the game asks for: a size and whether it fills the screen. The
// game posts a request; the program polls it once a frame and applies the
// newest one, so game code never touches the window itself. Headless runs
// and tests simply leave requests unanswered (or read them).
#include <optional>

#include "engine/core/world.h"

namespace eng {

struct DisplayMode {
    int width = 1280;  // pixels, [> 0]
    int height = 720;
    bool fullscreen = false;
    bool operator==(const DisplayMode&) const = default;
};

class DisplayRequest final : public System {
public:
    // A later request replaces one not yet taken.
    void request(DisplayMode mode) { pending_ = mode; }
    const std::optional<DisplayMode>& pending() const { return pending_; }
    // The request to apply now, once.
    std::optional<DisplayMode> take() {
        auto mode = pending_;
        pending_.reset();
        return mode;
    }

private:
    std::optional<DisplayMode> pending_;
};

// How bright the program draws the scene: a gamma on the 3D picture, where
// above 1 lifts the dark tones (the controls keep their colours). The game
// sets it from the player's setting; the program reads it every frame.
class PictureSettings final : public System {
public:
    float gamma = 1.f;  // [> 0]
};

}  // namespace eng
