#pragma once
// The window's frame loop: events in, one game frame, the scene mirrored
// and the controls drawn, one rendered frame out.
#include <memory>
#include <optional>
#include <string>

#include "app/sdl_input.h"

namespace eng {
class World;
}

namespace tolvane::app {

class AppWindow;
class SceneMirror;
class UiPainter;

// What the window plays: the game's run, or a world of our own.
class GameHost : public InputSink {
public:
    virtual eng::World& world() = 0;
    virtual void frame(float dt) = 0;
    virtual bool finished() const = 0;
    // The run ends as closing the window does: the quit notification, once.
    virtual void quit() = 0;
    // A frame of it is on the screen.
    virtual void frameDrawn() {}
};

struct LoopOptions {
    // Reproducible runs step by `frameTime` whatever the clock says.
    bool fixedStep = false;
    float frameTime = 1.f / 60.f;
    // Off in scripted runs: the script alone drives the game.
    bool acceptInput = true;
    std::string screenshot;
    // After the run: this many frames timed in the last scene and then in
    // an empty one.
    std::optional<int> benchFrames;
};

class FrameLoop {
public:
    FrameLoop(AppWindow& window, SceneMirror& mirror, UiPainter& painter);
    // Plays until the host is finished or the window is closed; the exit status.
    int run(GameHost& host, const LoopOptions& options);

private:
    void drawFrame(eng::World& world);
    // The window size and mode the game asked for, if it asked this frame.
    void applyDisplayRequest(GameHost& host);
    // Frames per second over `frames` frames of `host`.
    double timeFrames(GameHost& host, int frames, float dt);
    void benchmark(GameHost& host, int frames, float dt);

    AppWindow& window_;
    SceneMirror& mirror_;
    UiPainter& painter_;
};

}  // namespace tolvane::app
