#pragma once
// The detective's walk cycle: swings the legs while the animator is in its
// walking state and lets them come to rest when it is not.
#include <array>

#include "engine/core/component.h"

namespace eng {
class Animator;
}

class WalkAnimation : public eng::ComponentOf<WalkAnimation> {
public:
    std::array<eng::Ref<eng::Object>, 2> Legs{};  // left, right
    float swingDegrees = 28.f;
    const char* walkState = "Walk";

    void awake() override;
    void lateUpdate() override;

private:
    eng::Ref<eng::Animator> m_anim;
    float amount_ = 0.f;  // 0 standing .. 1 walking
    float period_ = 0.8f;  // seconds per swing
};
