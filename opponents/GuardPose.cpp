/*
 * Tips a guard's child parts over backwards as one piece once its animator enters the death state.
 * start() records each child's resting pose, and lateUpdate() turns that record rather than the
 * last frame's pose, so errors don't build up.
 */
#include "opponents/GuardPose.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

void GuardPose::start() {
    m_anim = object().getComponent<eng::Animator>();
    for (eng::Object* child : object().children())
        parts_.push_back({child, child->localPosition(), child->localRotation()});
}

void GuardPose::lateUpdate() {
    if (!m_anim || !m_anim->isInState(deadState) || fallen_ >= 1.f) return;
    fallen_ = std::min(1.f, fallen_ + world().time().deltaTime / std::max(fallSeconds, 1e-3f));
    // Eased, so that the body hits the floor rather than stops in the air.
    const float t = fallen_ * fallen_;
    // Halfway through the fall fallen_ is 0.5 and t is 0.25, so 84 degrees gives a tilt of 21.
    const eng::Quat tilt = glm::angleAxis(glm::radians(-fallDegrees * t), eng::kRight);
    for (const Part& p : parts_) {
        if (!p.object) continue;
        p.object->setLocalPosition(tilt * p.position);
        p.object->setLocalRotation(tilt * p.rotation);
    }
}
