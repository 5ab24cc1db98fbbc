#include "app/play_windowed.h"

#include <OgreException.h>

#include <iostream>
#include <optional>
#include <string>

#include "app/app_window.h"
#include "app/display_lost.h"
#include "app/imgui_ui.h"
#include "app/ogre_renderer.h"
#include "ui/GameSettings.h"

namespace tolvane::app {

namespace {

// A benchmark run without --frames warms up this long first.
constexpr long kBenchWarmUpFrames = 60;

// The window as the player's settings say, unless the command line said
// otherwise. A stored size the screen cannot hold (the game moved to a
// smaller screen) gives way to the largest offered size that fits.
void takeStoredDisplay(PlayOptions& options, const std::optional<ScreenSize>& screen) {
    if (options.displayGiven) return;
    Resolution size = WindowResolution();
    auto fits = [&](Resolution r) { return !screen || (r.width <= screen->width && r.height <= screen->height); };
    if (!fits(size))
        for (const Resolution& r : kResolutions)
            if (fits(r)) size = r;
    options.width = size.width;
    options.height = size.height;
    options.fullscreen = Fullscreen();
}

// While the game plays: a lost display quits it, and so saves, before the
// program ends with status 1.
class QuitOnLostDisplay {
public:
    explicit QuitOnLostDisplay(GameHost& host) {
        whenDisplayLost([&host] { host.quit(); });
    }
    ~QuitOnLostDisplay() { whenDisplayLost({}); }
    QuitOnLostDisplay(const QuitOnLostDisplay&) = delete;
    QuitOnLostDisplay& operator=(const QuitOnLostDisplay&) = delete;
};

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int playInWindow(const PlayOptions& given, const HostFactory& game) {
    PlayOptions options = given;
    if (options.benchRenderFrames && !options.frames) options.frames = kBenchWarmUpFrames;

    // Said here, since OGRE's own errors for these name neither the screen nor the size.
    std::string noScreen;
    const std::optional<ScreenSize> screen = screenSize(&noScreen);
    if (!noScreen.empty()) {
        std::cerr << "tolvane: there is no screen to open a window on (" << oneLine(noScreen)
                  << "); --headless plays without one\n";
        return 1;
    }
    takeStoredDisplay(options, screen);
    if (screen && (options.width > screen->width || options.height > screen->height)) {
        std::cerr << "tolvane: a " << options.width << "x" << options.height << " window does not fit the "
                  << screen->width << "x" << screen->height << " screen; choose a smaller --resolution\n";
        return 2;
    }

    LoopOptions loop;
    loop.fixedStep = options.frames.has_value() || !options.inputScript.empty();
    loop.frameTime = options.frameTime;
    loop.acceptInput = options.inputScript.empty();
    loop.screenshot = options.screenshot;
    loop.benchFrames = options.benchRenderFrames;

    WindowOptions window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    window.vsync = !loop.fixedStep && !options.benchRenderFrames;

    try {
        AppWindow app(window);
        UiPainter painter;
        app.open([&] { painter.loadFonts(); });
        std::unique_ptr<GameHost> host = game(options);
        if (!host) return 1;
        int status = 0;
        {
            QuitOnLostDisplay lost(*host);
            SceneMirror mirror(app.sceneManager(), app.camera(), app.cameraNode(), app.viewport());
            FrameLoop frames(app, mirror, painter);
            status = frames.run(*host, loop);
        }
        host.reset();  // the game goes before the window that shows it
        app.close();
        return status;
    } catch (const Ogre::Exception& e) {
        std::cerr << "tolvane: the window could not be opened (" << oneLine(e.getDescription())
                  << "); --headless plays without one\n";
    } catch (const std::exception& e) {
        std::cerr << "tolvane: " << oneLine(e.what()) << "\n";
    }
    return 1;
}

}  // namespace tolvane::app
