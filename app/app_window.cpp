#include "app/app_window.h"

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreImGuiOverlay.h>
#include <OgreLogManager.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgreRTShaderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/io/folders.h"

namespace tolvane::app {

namespace {

constexpr const char* kRenderSystem = "OpenGL 3+ Rendering Subsystem";

}  // namespace

std::optional<ScreenSize> screenSize(std::string* noScreen) {
    // OGRE's GL renderer draws through GLX, so only an X display will do,
    // whatever else SDL might open (SDL_VIDEODRIVER still has the last word).
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *noScreen = SDL_GetError();
        if (noScreen->empty()) *noScreen = "no video device";
        return std::nullopt;
    }
    std::optional<ScreenSize> size;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) size = ScreenSize{mode.w, mode.h};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window's context starts its own
    return size;
}

// The context's file system layer makes a folder named after the
// application in the account's cache folder as it is built; with no name it
// makes none (nothing of OGRE's is written there). The window keeps its title.
AppWindow::AppWindow(const WindowOptions& options) : OgreBites::ApplicationContextSDL(""), options_(options) {
    mAppName = "tolvane";
}

AppWindow::~AppWindow() { close(); }

void AppWindow::createRoot() {
    // Our own log first, so OGRE's chatter goes to its file and not the
    // terminal: beside ours, not where OGRE's file system layer would put it
    // (a cache folder of the account, or the current folder).
    if (!Ogre::LogManager::getSingletonPtr()) {
        // OGRE opens the file as it finds it, following a link and waiting
        // for a FIFO's reader: anything but a plain file keeps no OGRE log.
        const std::string file = eng::io::joinPath(eng::io::statePath(), "ogre.log");
        std::error_code ec;
        const auto found = std::filesystem::symlink_status(file, ec);
        const bool usable = !std::filesystem::exists(found) || std::filesystem::is_regular_file(found);
        if (!usable)
            eng::log::problem(eng::log::Channel::Error,
                              "OGRE's log " + file + " is not a plain file; OGRE's lines are not kept");
        auto* logs = new Ogre::LogManager();
        logs->createLog(file, true, std::getenv("TOLVANE_OGRE_LOG") != nullptr, !usable);
    }
    // Only the plugins we use: loading every render system listed by the
    // distribution costs start-up time and prints errors without a GPU. No
    // configuration file: oneTimeConfig sets the options each time.
    mRoot = new Ogre::Root("", "", "");
    const std::string plugins = TOLVANE_OGRE_PLUGIN_DIR;
    mRoot->loadPlugin(plugins + "/RenderSystem_GL3Plus");
    mRoot->loadPlugin(plugins + "/Codec_STBI");  // PNG screenshots
    mOverlaySystem = new Ogre::OverlaySystem();
}

bool AppWindow::oneTimeConfig() {
    Ogre::RenderSystem* rs = mRoot->getRenderSystemByName(kRenderSystem);
    if (!rs) throw std::runtime_error(std::string("OGRE has no \"") + kRenderSystem + "\"");
    mRoot->setRenderSystem(rs);
    rs->setConfigOption("Full Screen", options_.fullscreen ? "Yes" : "No");
    rs->setConfigOption("Video Mode",
                        std::to_string(options_.width) + " x " + std::to_string(options_.height));
    rs->setConfigOption("VSync", options_.vsync ? "Yes" : "No");
    return true;
}

void AppWindow::locateResources() {
    // OGRE's own core shaders and the shader generator's GLSL library;
    // nothing else comes from OGRE's media.
    auto& rgm = Ogre::ResourceGroupManager::getSingleton();
    const std::string media = TOLVANE_OGRE_MEDIA_DIR;
    const std::string group = Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME;
    rgm.addResourceLocation(media + "/ShadowVolume", "FileSystem", group);
    rgm.addResourceLocation(media + "/RTShaderLib/GLSL", "FileSystem", group);
    rgm.addResourceLocation(media + "/RTShaderLib/materials", "FileSystem", group);
}

void AppWindow::open(const std::function<void()>& fontSetup) {
    initApp();  // createRoot, oneTimeConfig, window, resources, shader generator

    scene_ = mRoot->createSceneManager();
    Ogre::RTShader::ShaderGenerator& shaders = Ogre::RTShader::ShaderGenerator::getSingleton();
    // The scene's surfaces bring their own programs (lit_programs.h); the
    // generator only makes the overlay's.
    shaders.addSceneManager(scene_);
    scene_->addRenderQueueListener(mOverlaySystem);  // draws the ImGui overlay

    camera_ = scene_->createCamera("view");
    camera_->setAutoAspectRatio(true);
    cameraNode_ = scene_->getRootSceneNode()->createChildSceneNode("view");
    cameraNode_->attachObject(camera_);
    viewport_ = getRenderWindow()->addViewport(camera_);
    // Depth and stencil are cleared together: a software rasteriser clears the
    // depth alone word by word around the stencil's bits, a frame's millisecond.
    viewport_->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL);
    viewport_->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);

    auto* overlay = new Ogre::ImGuiOverlay();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the player's files
    if (fontSetup) fontSetup();
    overlay->setZOrder(300);
    overlay->show();
    Ogre::OverlayManager::getSingleton().addOverlay(overlay);  // owns it from here
    open_ = true;
}

void AppWindow::close() {
    if (!open_) return;
    open_ = false;
    closeApp();
}

int AppWindow::width() const { return static_cast<int>(getRenderWindow()->getWidth()); }
int AppWindow::height() const { return static_cast<int>(getRenderWindow()->getHeight()); }

void AppWindow::resized() { getRenderWindow()->windowMovedOrResized(); }

void AppWindow::setDisplay(int width, int height, bool fullscreen) {
    SDL_Window* window = mWindows.empty() ? nullptr : mWindows.front().native;
    if (!window || width <= 0 || height <= 0) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (fullscreen) {
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode mode{};
        // A screen without a mode near the size (a virtual one) is filled at its own size.
        const bool ownMode = SDL_GetClosestDisplayMode(display, &wanted, &mode) &&
                             SDL_SetWindowDisplayMode(window, &mode) == 0;
        // Without a window manager to honour the fullscreen state, the
        // window is made to cover the screen itself first.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, ownMode ? mode.w : bounds.w, ownMode ? mode.h : bounds.h);
        }
        SDL_SetWindowFullscreen(window, ownMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        // A size larger than the screen would put the window's edges out of reach.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
            width = std::min(width, usable.w);
            height = std::min(height, usable.h);
        }
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    getRenderWindow()->windowMovedOrResized();
}

void AppWindow::renderFrame() { mRoot->renderOneFrame(); }

bool AppWindow::writeScreenshot(const std::string& path) {
    try {
        getRenderWindow()->writeContentsToFile(path);
        return true;
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logError(e.getFullDescription());
        return false;
    }
}

}  // namespace tolvane::app
