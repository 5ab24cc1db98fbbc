/*
 * Turns the primary button into mouse hooks on scene objects. On a press, beginFrame picks the
 * object under the cursor and remembers it, along with the object of its rigidbody if that is
 * another one. Drags and the release go to those remembered objects without a new pick.
 */
#include "engine/input/pointer.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {

enum class Hook { Down, Drag, Up };

void send(Object* object, Hook hook) {
    // Checked on every send, so if the first object's hook hides the second one, the second hears
    // nothing.
    if (!object || !object->activeInHierarchy()) return;
    object->forEachLiveComponent([hook](Component& c) {
        switch (hook) {
            case Hook::Down: c.onMouseDown(); break;
            case Hook::Drag: c.onMouseDrag(); break;
            case Hook::Up: c.onMouseUp(); break;
        }
    });
}

bool overControl(const World& world, Vec2 screen) {
    const auto* ui = world.system<UiSystem>();
    if (!ui) return false;
    for (const auto& placed : ui->layout())
        if (placed.control->catchesPointer() && placed.rect.contains(screen)) return true;
    return false;
}

}  // namespace

std::optional<RaycastHit> ObjectPointer::pick(World& world, Vec2 screen) const {
    const auto* input = world.system<Input>();
    const auto* physics = world.system<PhysicsWorld>();
    const Camera* camera = mainCamera(world);
    if (!input || !physics || !camera || overControl(world, screen)) return std::nullopt;
    const int w = input->screenWidth(), h = input->screenHeight();
    const Object& eye = camera->object();
    // The ray spans the near to the far clip plane under the cursor, which ties the pick to the
    // camera's depth range.
    const Vec3 from = screenToWorldPoint(eye, *camera, screen, camera->nearClip, w, h);
    const Vec3 to = screenToWorldPoint(eye, *camera, screen, camera->farClip, w, h);
    return physics->raycast(from, to - from, glm::length(to - from));
}

void ObjectPointer::beginFrame(World& world) {
    const auto* input = world.system<Input>();
    if (!input) return;
    if (input->getMouseButtonDown()) {
        const auto hit = pick(world, input->mousePosition());
        // A press that hits nothing empties both references, so no drag or release hooks follow
        // it.
        pressed_.reset(hit ? hit->object : nullptr);
        Object* body = hit && hit->rigidbody ? &hit->rigidbody->object() : nullptr;
        // Left empty when the collider sits on the body's own object, which would otherwise get
        // each hook twice.
        pressedBody_.reset(body != pressed_.get() ? body : nullptr);
        send(pressed_.get(), Hook::Down);
        send(pressedBody_.get(), Hook::Down);
    } else if (input->getMouseButton()) {
        send(pressed_.get(), Hook::Drag);
        send(pressedBody_.get(), Hook::Drag);
    }
    // Not an else branch: a tap within one frame reports pressed and released together, and then
    // both onMouseDown and onMouseUp run in this call.
    if (input->getMouseButtonUp() && (pressed_ || pressedBody_)) {
        send(pressed_.get(), Hook::Up);
        send(pressedBody_.get(), Hook::Up);
        pressed_.reset();
        pressedBody_.reset();
    }
}

}  // namespace eng
