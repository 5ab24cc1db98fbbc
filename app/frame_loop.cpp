#include "app/frame_loop.h"

#include <OgreImGuiOverlay.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/app_window.h"
#include "app/imgui_ui.h"
#include "app/ogre_renderer.h"
#include "app/session/quit_signals.h"
#include "engine/core/display.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace tolvane::app {

namespace {

using Clock = std::chrono::steady_clock;

// Long stalls (a dragged window, a breakpoint) must not turn into one
// giant step of game time.
constexpr float kLongestRealFrame = 0.25f;

// A camera and nothing else: the cost of the window, the overlay and the loop.
class EmptyHost final : public GameHost {
public:
    // The camera stands at (0, 6, -7) and looks along (0, -6, 7), which is straight at the origin.
    EmptyHost(int width, int height) {
        world_.addSystem<eng::Input>().setScreenSize(width, height);
        world_.addSystem<eng::UiSystem>(world_);
        auto& cam = world_.createObject("Main Camera");
        cam.addComponent<eng::Camera>();
        cam.setPosition({0.f, 6.f, -7.f});
        cam.setRotation(eng::lookRotation(eng::Vec3(0.f, -6.f, 7.f)));
    }
    eng::World& world() override { return world_; }
    void frame(float dt) override { world_.frame(dt); }
    bool finished() const override { return false; }
    void quit() override {}
    void keyDown(const std::string&) override {}
    void keyUp(const std::string&) override {}
    void mouseMove(eng::Vec2) override {}
    void mouseButton(int, bool) override {}
    void screenResized(int, int) override {}
    void focusLost() override {}
    void focusGained() override {}
    void paused(bool) override {}

private:
    eng::World world_;
};

}  // namespace

FrameLoop::FrameLoop(AppWindow& window, SceneMirror& mirror, UiPainter& painter)
    : window_(window), mirror_(mirror), painter_(painter) {}

// The ImGui frame has to be opened before the painter adds to its draw list, and rendering comes
// last because it shows what both steps prepared. A world without input gets the pointer at (-1,
// -1), outside the screen.
void FrameLoop::drawFrame(eng::World& world) {
    mirror_.sync(world);
    Ogre::ImGuiOverlay::NewFrame();
    if (const auto* ui = world.system<eng::UiSystem>()) {
        const eng::Vec2 screen(static_cast<float>(window_.width()), static_cast<float>(window_.height()));
        const auto* input = world.system<eng::Input>();
        painter_.paint(*ui, screen, input ? input->mousePosition() : eng::Vec2(-1.f));
    }
    window_.renderFrame();
}

int FrameLoop::run(GameHost& host, const LoopOptions& options) {
    host.screenResized(window_.width(), window_.height());
    bool closed = false;
    auto last = Clock::now();
    while (!host.finished()) {
        const WindowEvents events = pumpEvents(host, options.acceptInput);
        if (events.resized) window_.resized();
        // A quit signal closes the window, between frames like the close button.
        if (events.quit || QuitSignals::caught()) {
            closed = true;
            break;
        }
        const auto now = Clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        host.frame(options.fixedStep ? options.frameTime : std::clamp(real, 0.f, kLongestRealFrame));
        applyDisplayRequest(host);
        drawFrame(host.world());
        host.frameDrawn();
    }
    if (!options.screenshot.empty() && !window_.writeScreenshot(options.screenshot)) {
        std::cerr << "tolvane: could not write the screenshot " << options.screenshot << "\n";
        host.quit();
        return 1;
    }
    if (options.benchFrames && !closed) benchmark(host, *options.benchFrames, options.frameTime);
    // A game that asked to quit has had its say; a closed window or a frame
    // limit ends the run the way closing the window does.
    if (closed || !host.world().quitRequested()) host.quit();
    return 0;
}

void FrameLoop::applyDisplayRequest(GameHost& host) {
    auto* display = host.world().system<eng::DisplayRequest>();
    const auto mode = display ? display->take() : std::nullopt;
    if (!mode) return;
    window_.setDisplay(mode->width, mode->height, mode->fullscreen);
    // The host is told the size the window really has, which can differ from the one requested.
    host.screenResized(window_.width(), window_.height());
}

double FrameLoop::timeFrames(GameHost& host, int frames, float dt) {
    drawFrame(host.world());  // builds what the first frame needs outside the timing
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        // The returned events are ignored, so closing the window does not cut a measurement short.
        pumpEvents(host, false);
        host.frame(dt);
        drawFrame(host.world());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds > 0.0 ? frames / seconds : 0.0;
}

void FrameLoop::benchmark(GameHost& host, int frames, float dt) {
    frames = std::max(1, frames);
    const double sceneFps = timeFrames(host, frames, dt);
    // The figures are copied before the mirror is cleared for the empty scene.
    const MirrorStats scene = mirror_.stats();
    const std::string sceneName = host.world().sceneName().empty() ? "(unnamed)" : host.world().sceneName();
    mirror_.clear();

    EmptyHost empty(window_.width(), window_.height());
    const double emptyFps = timeFrames(empty, frames, dt);
    // The empty host's world dies with this function, so what was mirrored from it is dropped
    // first.
    mirror_.clear();

    // Each figure beside its target: the scene at 60 frames/s or better, and
    // at least 0.7 of the window's own cost (the empty scene) in the same run.
    const double ratio = emptyFps > 0.0 ? sceneFps / emptyFps : 0.0;
    auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    std::printf("render bench %dx%d, %d frames each\n", window_.width(), window_.height(), frames);
    std::printf("  scene \"%s\": %.1f frames/s (%d shapes drawn of %d, %d of them in %d batches, %d contact "
                "shadows, %d lights), target >= 60: %s\n",
                sceneName.c_str(), sceneFps, scene.drawn, scene.meshes, scene.batched, scene.batches, scene.shadows,
                scene.lights, verdict(sceneFps >= 60.0));
    std::printf("  empty scene: %.1f frames/s\n", emptyFps);
    std::printf("  scene / empty: %.2f, target >= 0.70: %s\n", ratio, verdict(ratio >= 0.7));
    std::fflush(stdout);
}

}  // namespace tolvane::app
