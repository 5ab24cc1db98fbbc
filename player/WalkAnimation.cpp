#include "player/WalkAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

void WalkAnimation::awake() { m_anim = object().getComponent<eng::Animator>(); }

void WalkAnimation::lateUpdate() {
    if (!m_anim) return;
    const bool walking = m_anim->currentState() == walkState;
    const float dt = world().time().deltaTime;
    // Ease in and out over about a tenth of a second.
    amount_ += (walking ? 1.f : -1.f) * dt * 10.f;
    amount_ = std::clamp(amount_, 0.f, 1.f);
    const float phase = walking ? m_anim->stateTime() : 0.f;
    const float angle = swingDegrees * amount_ * std::sin(phase * 2.f * 3.14159265f / 0.8f);
    for (size_t i = 0; i < Legs.size(); ++i) {
        if (!Legs[i]) continue;
        const float a = i == 0 ? angle : -angle;
        Legs[i]->setLocalRotation(glm::angleAxis(glm::radians(a), eng::Vec3(1.f, 0.f, 0.f)));
    }
}
