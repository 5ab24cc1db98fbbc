/*
 * Moves an object with the mouse: the press records the object's depth from the camera, and each
 * drag step puts its position at the cursor's world point at that depth, so the press must come
 * first.
 */
#include "ui/Drag.h"

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace {

struct View {
    const eng::Camera* camera = nullptr;
    const eng::Input* input = nullptr;
    // Both are needed: the camera for the projection, the input for the cursor and the screen
    // size.
    explicit operator bool() const { return camera && input; }
    eng::Vec3 toWorld(eng::Vec2 screen, float depth) const {
        return eng::screenToWorldPoint(camera->object(), *camera, screen, depth, input->screenWidth(),
                                       input->screenHeight());
    }
};

View viewOf(const eng::World& world) { return {eng::mainCamera(world), world.system<eng::Input>()}; }

}  // namespace

void Drag::onMouseDown() {
    const View view = viewOf(world());
    if (!view) return;
    screenPoint = eng::worldToScreenPoint(view.camera->object(), *view.camera, object().position(),
                                          view.input->screenWidth(), view.input->screenHeight());
    offset = object().position() - view.toWorld(view.input->mousePosition(), screenPoint.z);
}

void Drag::onMouseDrag() {
    const View view = viewOf(world());
    if (!view) return;
    object().setPosition(view.toWorld(view.input->mousePosition(), screenPoint.z));
}
