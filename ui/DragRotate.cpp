/*
 * Gathers mouse movement into two angles while the button is held and eases the rotation towards
 * them; releasing stops the easing partway and keeps the angles.
 */
#include "ui/DragRotate.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

void DragRotate::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input || !input->getMouseButton()) return;
    // At the defaults a movement of 2 takes off 0.5 * (2 * 3) = 3 degrees.
    xDeg -= friction * (input->getAxis("Mouse X") * static_cast<float>(speed));
    yDeg -= friction * (input->getAxis("Mouse Y") * static_cast<float>(speed));
    fromRotation = object().rotation();
    toRotation = eng::eulerRotation({yDeg, xDeg, 0.f});
    // Past 1 the ease would overshoot: a long frame arrives, no further.
    const float t = std::min(world().time().deltaTime * lerpSpeed, 1.f);
    object().setRotation(eng::nlerp(fromRotation, toRotation, t));
}
