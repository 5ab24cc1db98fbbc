#include "app/play_windowed.h"

#include <OgreException.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/app_window.h"
#include "app/imgui_ui.h"
#include "app/ogre_renderer.h"

namespace tolvane::app {

namespace {

constexpr int kDefaultBenchFrames = 300;
// A benchmark run without --frames warms up this long first.
constexpr long kBenchWarmUpFrames = 60;

}  // namespace

DeveloperFlags takeDeveloperFlags(int& argc, char** argv) {
    DeveloperFlags flags;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bench-render") {
            flags.benchFrames = kDefaultBenchFrames;
        } else if (arg.starts_with("--bench-render=")) {
            flags.benchFrames = std::max(1, std::atoi(arg.c_str() + std::strlen("--bench-render=")));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return flags;
}

int playInWindow(const PlayOptions& given, const DeveloperFlags& flags, const HostFactory& game) {
    PlayOptions options = given;
    if (flags.benchFrames && !options.frames) options.frames = kBenchWarmUpFrames;

    LoopOptions loop;
    loop.fixedStep = options.frames.has_value() || !options.inputScript.empty();
    loop.frameTime = options.frameTime;
    loop.acceptInput = options.inputScript.empty();
    loop.screenshot = options.screenshot;
    loop.benchFrames = flags.benchFrames;

    WindowOptions window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    window.vsync = !loop.fixedStep && !flags.benchFrames;

    try {
        AppWindow app(window);
        UiPainter painter;
        app.open([&] { painter.loadFonts(); });
        std::unique_ptr<GameHost> host = game(options);
        if (!host) return 1;
        int status = 0;
        {
            SceneMirror mirror(app.sceneManager(), app.camera(), app.cameraNode(), app.viewport());
            FrameLoop frames(app, mirror, painter);
            status = frames.run(*host, loop);
        }
        host.reset();  // the game goes before the window that shows it
        app.close();
        return status;
    } catch (const Ogre::Exception& e) {
        std::cerr << "tolvane: the window could not be opened: " << e.getDescription()
                  << "\n(without a screen, --headless plays with no window)\n";
    } catch (const std::exception& e) {
        std::cerr << "tolvane: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace tolvane::app
