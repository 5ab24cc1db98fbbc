#pragma once
// The window's events, translated for the game: keys by their SDL names
// ("A", "Left", "Return", "Space", "Escape", "1"; those of keyNames() and
// no others), mouse buttons as
// 0 left, 1 right, 2 middle, positions in window pixels from the top left.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace tolvane::app {

class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void keyDown(const std::string& key) = 0;
    virtual void keyUp(const std::string& key) = 0;
    virtual void mouseMove(eng::Vec2 position) = 0;
    virtual void mouseButton(int button, bool down) = 0;
    // Notches of the wheel, positive turned away from the player.
    virtual void mouseWheel(float /*steps*/) {}
    virtual void screenResized(int width, int height) = 0;
    // Keys held while the window lost focus would otherwise stay down.
    virtual void focusLost() = 0;
    virtual void focusGained() = 0;
    // The window was minimised (true) or restored.
    virtual void paused(bool paused) = 0;
};

struct WindowEvents {
    bool quit = false;     // the window was closed
    bool resized = false;  // OGRE must follow the new size
};

// Reads every pending event. With `acceptInput` off (a scripted run) only
// the window itself is handled, so the script alone drives the game.
WindowEvents pumpEvents(InputSink& sink, bool acceptInput);

// 0 left, 1 right, 2 middle; -1 for other buttons.
int engineMouseButton(uint8_t sdlButton);

}  // namespace tolvane::app
