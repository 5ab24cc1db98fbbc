/*
 * Swings two legs in opposition along a sine of the animator's state time, scaled by an amount
 * that moves between 0 and 1. The animator found in awake drives it all; without one, lateUpdate
 * does nothing.
 */
#include "player/WalkAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

void WalkAnimation::awake() {
    m_anim = object().getComponent<eng::Animator>();
    // One swing per pass of the walking state.
    if (const eng::AnimState* walk = m_anim ? m_anim->findState(walkState) : nullptr)
        period_ = std::max(walk->duration, 0.05f);
}

void WalkAnimation::lateUpdate() {
    if (!m_anim) return;
    const bool walking = m_anim->isInState(walkState);
    const float dt = world().time().deltaTime;
    // Ease in and out over about a tenth of a second.
    amount_ += (walking ? 1.f : -1.f) * dt * 10.f;
    amount_ = std::clamp(amount_, 0.f, 1.f);
    const float phase = walking ? m_anim->stateTime() : 0.f;
    // At full amount with 28 degrees and a period of 0.8 s, the angle is 28 at 0.2 s and -28 at
    // 0.6 s.
    const float angle = swingDegrees * amount_ * std::sin(phase * 2.f * std::numbers::pi_v<float> / period_);
    for (size_t i = 0; i < Legs.size(); ++i) {
        if (!Legs[i]) continue;
        const float a = i == 0 ? angle : -angle;
        Legs[i]->setLocalRotation(glm::angleAxis(glm::radians(a), eng::Vec3(1.f, 0.f, 0.f)));
    }
}
