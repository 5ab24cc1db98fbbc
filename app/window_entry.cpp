// The window module's entry: the game's run in a window, with OGRE drawing,
// SDL input and OpenAL sound (see window_module.h).
#include <iostream>
#include <memory>

#include "app/openal_backend.h"
#include "app/play_windowed.h"
#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "app/window_module.h"
#include "engine/core/world.h"
#include "ui/GameSettings.h"

namespace {

using tolvane::app::GameHost;

// Passes the window's frames and events on to a GameRun. Keys and the main mouse button go through
// the run, which also records them; the other input goes straight to its Input.
class GameRunHost final : public GameHost {
public:
    explicit GameRunHost(const tolvane::PlayOptions& options) : run_(options, makeOpenALBackendOrSilent()) {}

    bool ok() const { return run_.ok(); }
    const std::string& error() const { return run_.error(); }

    eng::World& world() override { return run_.world(); }
    void frame(float dt) override { run_.frame(dt); }
    bool finished() const override { return run_.finished(); }
    void quit() override { run_.quit(); }
    // Called for each drawn frame; the run itself acts on the first alone.
    void frameDrawn() override { run_.frameShown(); }

    void keyDown(const std::string& key) override { run_.keyDown(key); }
    void keyUp(const std::string& key) override { run_.keyUp(key); }
    // Keeps the position, since a button event comes without one and a recorded press needs its
    // point.
    void mouseMove(eng::Vec2 p) override {
        pointer_ = p;
        run_.mouseMove(p.x, p.y);
    }
    void mouseButton(int button, bool down) override {
        // Script events have no button number, so press and release stand for button 0 and the
        // others bypass the record.
        if (button == 0) {
            run_.mouseButton(down, pointer_.x, pointer_.y);
        } else if (down) {
            run_.input().mouseButtonDown(button);
        } else {
            run_.input().mouseButtonUp(button);
        }
    }
    void mouseWheel(float steps) override { run_.input().mouseWheel(steps); }
    void screenResized(int width, int height) override { run_.input().setScreenSize(width, height); }
    void focusLost() override {
        run_.input().releaseAll();
        pause_.focusLost(run_.world());
    }
    void focusGained() override { pause_.focusGained(run_.world()); }
    void paused(bool minimized) override { pause_.minimized(run_.world(), minimized); }

private:
    tolvane::GameRun run_;
    WindowPause pause_;
    eng::Vec2 pointer_{0.f};
};

// The callback builds the host and hands over its ownership. A run that is not ok has its reason
// printed here and gives null, so no refused run is ever returned as a host.
int playWindowed(const tolvane::PlayOptions& options) {
    return tolvane::app::playInWindow(options, [](const tolvane::PlayOptions& o) -> std::unique_ptr<GameHost> {
        auto host = std::make_unique<GameRunHost>(o);
        if (!host->ok()) {
            std::cerr << "tolvane: " << host->error() << "\n";
            return nullptr;
        }
        return host;
    });
}

}  // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by that plain name, and
// default visibility exports it even when the module is built with hidden symbols. The pointer is
// dereferenced unchecked and must not be null; the result is the exit status.
extern "C" __attribute__((visibility("default"))) int tolvanePlayWindowed(const tolvane::PlayOptions* options) {
    return playWindowed(*options);
}
