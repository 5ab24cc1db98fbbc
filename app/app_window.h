#pragma once
// The window, the OGRE root and the shader generator of the program. Built
// on OGRE's SDL application context, minus its configuration dialog (which
// would wait for a click forever under a virtual screen) and its sample media.
#include <OgreApplicationContext.h>

#include <functional>
#include <optional>
#include <string>

namespace Ogre {
class Camera;
class ImGuiOverlay;
class SceneManager;
class SceneNode;
class Viewport;
}  // namespace Ogre

namespace tolvane::app {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The size of the screen a window opens on. Without a screen: nothing, and
// the reason in *noScreen; nothing with *noScreen left empty when there is a
// screen whose size cannot be told.
std::optional<ScreenSize> screenSize(std::string* noScreen);

class AppWindow : public OgreBites::ApplicationContext {
public:
    explicit AppWindow(const WindowOptions& options);
    ~AppWindow() override;

    // Opens the window and sets up the scene manager, camera, viewport and
    // the ImGui overlay. `fontSetup` runs once the overlay exists and before
    // it is first shown, the only moment ImGui fonts can be added.
    void open(const std::function<void()>& fontSetup);
    void close();

    Ogre::SceneManager* sceneManager() const { return scene_; }
    Ogre::Camera* camera() const { return camera_; }
    Ogre::SceneNode* cameraNode() const { return cameraNode_; }
    Ogre::Viewport* viewport() const { return viewport_; }
    int width() const;
    int height() const;
    // The window changed size: let OGRE follow.
    void resized();
    // Windowed at width x height (kept inside the screen), or filling the
    // screen in the display mode nearest that size.
    void setDisplay(int width, int height, bool fullscreen);
    // Draws one frame of whatever the scene manager and overlay hold now.
    void renderFrame();
    bool writeScreenshot(const std::string& path);

    // --- ApplicationContext -------------------------------------------------
    void createRoot() override;
    bool oneTimeConfig() override;
    void locateResources() override;
    // Events are read by the frame loop, not by the context.
    void pollEvents() override {}

private:
    WindowOptions options_;
    Ogre::SceneManager* scene_ = nullptr;
    Ogre::Camera* camera_ = nullptr;
    Ogre::SceneNode* cameraNode_ = nullptr;
    Ogre::Viewport* viewport_ = nullptr;
    bool open_ = false;
};

}  // namespace tolvane::app
