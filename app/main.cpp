// The windowed program: the command line, then the game's session in a window.
#include <iostream>
#include <memory>

#include "app/openal_backend.h"
#include "app/play_windowed.h"
#include "engine/core/world.h"
#include "tools/cli.h"
#include "tools/session.h"

namespace {

using tolvane::app::GameHost;

class SessionHost final : public GameHost {
public:
    explicit SessionHost(const tolvane::PlayOptions& options) : session_(options, makeOpenALBackendOrSilent()) {}

    bool ok() const { return session_.ok(); }
    const std::string& error() const { return session_.error(); }

    eng::World& world() override { return session_.world(); }
    void frame(float dt) override { session_.frame(dt); }
    bool finished() const override { return session_.finished(); }
    void quit() override { session_.quit(); }

    void keyDown(const std::string& key) override { session_.keyDown(key); }
    void keyUp(const std::string& key) override { session_.keyUp(key); }
    void mouseMove(eng::Vec2 p) override {
        pointer_ = p;
        session_.mouseMove(p.x, p.y);
    }
    void mouseButton(int button, bool down) override {
        if (button == 0) {
            session_.mouseButton(down, pointer_.x, pointer_.y);
        } else if (down) {
            session_.input().mouseButtonDown(button);
        } else {
            session_.input().mouseButtonUp(button);
        }
    }
    void screenResized(int width, int height) override { session_.input().setScreenSize(width, height); }
    void focusLost() override { session_.input().releaseAll(); }
    void paused(bool paused) override { session_.world().notifyPause(paused); }

private:
    tolvane::Session session_;
    eng::Vec2 pointer_{0.f};
};

tolvane::app::DeveloperFlags g_flags;

int playWindowed(const tolvane::PlayOptions& options) {
    return tolvane::app::playInWindow(options, g_flags, [](const tolvane::PlayOptions& o) -> std::unique_ptr<GameHost> {
        auto host = std::make_unique<SessionHost>(o);
        if (!host->ok()) {
            std::cerr << "tolvane: " << host->error() << "\n";
            return nullptr;
        }
        return host;
    });
}

}  // namespace

int main(int argc, char** argv) {
    g_flags = tolvane::app::takeDeveloperFlags(argc, argv);
    return tolvane::runCommandLine(argc, argv, playWindowed);
}
