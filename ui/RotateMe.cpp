#include "ui/RotateMe.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

void RotateMe::update() {
    const float angle = glm::radians(rotationSpeed * world().time().deltaTime);
    eng::Quat q = object().localRotation();
    // About the object's own axes: each turn is applied on the right.
    if (AxisX) q = q * glm::angleAxis(angle, eng::kRight);
    if (AxisY) q = q * glm::angleAxis(angle, eng::kUp);
    if (AxisZ) q = q * glm::angleAxis(angle, eng::kForward);
    object().setLocalRotation(glm::normalize(q));
}
