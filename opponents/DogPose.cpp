#include "opponents/DogPose.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStridesPerSecond = 3.f;
constexpr float kEaseRate = 8.f;  // per second: the gallop and the lunge settle in about half a second

}  // namespace

void DogPose::awake() { m_anim = object().getComponent<eng::Animator>(); }

void DogPose::lateUpdate() {
    if (!m_anim) m_anim = object().getComponent<eng::Animator>();
    if (!m_anim) return;
    if (!rested_) {
        // The pose the dog was built in is its rest, taken once the parts are wired.
        for (size_t i = 0; i < Legs.size(); ++i)
            if (Legs[i]) legRest_[i] = Legs[i]->localRotation();
        if (Head) headRest_ = Head->localPosition();
        rested_ = true;
    }
    const float dt = world().time().deltaTime;
    const float ease = 1.f - std::exp(-kEaseRate * dt);

    const bool running = m_anim->isInState(runState);
    run_ += ((running ? 1.f : 0.f) - run_) * ease;
    if (running) phase_ = std::fmod(phase_ + dt * 2.f * kPi * kStridesPerSecond, 2.f * kPi);
    // A trot: the diagonal pairs swing in opposite phase, about the axis
    // across the body (the dog runs along its local +x).
    constexpr float kLegPhase[4] = {0.f, kPi, kPi, 0.f};
    for (size_t i = 0; i < Legs.size(); ++i) {
        if (!Legs[i]) continue;
        const float angle = gallopDegrees * run_ * std::sin(phase_ + kLegPhase[i]);
        Legs[i]->setLocalRotation(glm::angleAxis(glm::radians(angle), eng::kForward) * legRest_[i]);
    }

    if (m_anim->isInState(biteState)) {
        // Out and back once over the state.
        const eng::AnimState* s = m_anim->findState(biteState);
        const float length = s ? std::max(s->duration, 1e-3f) : 1.f;
        lunge_ = lungeDistance * std::sin(kPi * std::clamp(m_anim->stateTime() / length, 0.f, 1.f));
    } else {
        lunge_ -= lunge_ * ease;
    }
    if (Head) Head->setLocalPosition(headRest_ + eng::kRight * lunge_);
}
