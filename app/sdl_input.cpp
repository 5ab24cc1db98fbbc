/*
 * Drains SDL's event queue on each call and turns the events the game cares about into calls on an
 * InputSink, in the order SDL queued them. Quit and resize also come back as flags, which start
 * false on each call and add up over the events drained. Keyboard, mouse and focus events pass
 * only while input is accepted; size, minimise and close events pass either way.
 */
#include "app/sdl_input.h"

#include <SDL.h>

#include "app/session/key_names.h"

namespace tolvane::app {

// SDL numbers left 1, middle 2 and right 3, so this is a remapping and not a subtraction: right
// (3) becomes 1, middle (2) stays 2.
int engineMouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

WindowEvents pumpEvents(InputSink& sink, bool acceptInput) {
    WindowEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.resized = true;
                        // For this event data1 and data2 hold the new width and height. SDL sends
                        // it for sizes set by the program as well as by the user.
                        sink.screenResized(e.window.data1, e.window.data2);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (acceptInput) sink.focusLost();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (acceptInput) sink.focusGained();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        sink.paused(true);
                        break;
                    // SDL also sends this when a maximised window returns to its normal size, so
                    // paused(false) can arrive without a paused(true) before it.
                    case SDL_WINDOWEVENT_RESTORED:
                        sink.paused(false);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        out.quit = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Held keys repeat; the game wants one press.
                if (!acceptInput || e.key.repeat) break;
                // Only the keys a script can name, so that every recorded run replays.
                const char* name = SDL_GetKeyName(e.key.keysym.sym);
                // The name comes from the key's symbol, so it follows the keyboard layout and not
                // the key's place on the board.
                if (!name || !isKeyName(name)) break;
                if (e.type == SDL_KEYDOWN)
                    sink.keyDown(name);
                else
                    sink.keyUp(name);
                break;
            }
            case SDL_MOUSEMOTION:
                if (acceptInput) sink.mouseMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (!acceptInput) break;
                const int button = engineMouseButton(e.button.button);
                // Leaving before mouseMove means that an unmapped button does not move the pointer
                // either.
                if (button < 0) break;
                // The press lands where the button went down, even without a motion event first.
                sink.mouseMove({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                sink.mouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (!acceptInput) break;
                const float steps = e.wheel.preciseY;
                // A flipped wheel reports its steps with the opposite sign, so a flipped -1
                // reaches the sink as 1. Steps can be fractions of a notch.
                sink.mouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
                break;
            }
            default:
                break;
        }
    }
    return out;
}

}  // namespace tolvane::app
