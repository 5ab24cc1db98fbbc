#pragma once
// Mouse presses on scene objects. When the primary button goes down, a ray
// from the main camera through the cursor picks the nearest collider (as the
// physics queries see them); its object's enabled components get onMouseDown,
// then onMouseDrag each later frame while the button is held, then onMouseUp
// on release, wherever the cursor is by then. An object hidden or destroyed
// meanwhile hears nothing more of that press. A collider on a child
// of a body also tells the body's object, as contact hooks do. A press that
// lands on an on-screen control that catches the pointer goes to the control
// alone.
//
// Add it after Input (it reads the state Input has just folded in) and with
// a PhysicsWorld; the hooks then run at the start of the frame, before the
// fixed steps, like the on-screen controls' callbacks.
#include <optional>

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace eng {

struct RaycastHit;

class ObjectPointer final : public System {
public:
    // The object held down by the primary button now, if any.
    Object* pressed() const { return pressed_.get(); }

    void beginFrame(World& world) override;

private:
    std::optional<RaycastHit> pick(World& world, Vec2 screen) const;

    Ref<Object> pressed_;
    Ref<Object> pressedBody_;  // the body's object when the collider sits on its child
};

}  // namespace eng
