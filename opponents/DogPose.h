#pragma once
// A dog's body moves with its animator: the legs gallop while it runs, the
// head lunges while it bites, and both come to rest when it stands.
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class Animator;
}

class DogPose : public eng::ComponentOf<DogPose> {
public:
    std::array<eng::Ref<eng::Object>, 4> Legs{};  // front left, front right, hind left, hind right
    eng::Ref<eng::Object> Head;   // lunges while it bites
    float gallopDegrees = 35.f;   // a leg's swing either way at a full run
    float lungeDistance = 0.18f;  // along the dog's facing (its local +x)
    const char* runState = "Run";    // the animator state the legs gallop in
    const char* biteState = "Bite";  // and the one the head lunges out and back over

    void awake() override;
    void lateUpdate() override;

private:
    eng::Ref<eng::Animator> m_anim;       // on its object, looked up until found
    std::array<eng::Quat, 4> legRest_{};  // the legs as built, taken at the first late update
    eng::Vec3 headRest_{0.f};             // and the head
    float run_ = 0.f;    // 0 standing .. 1 running
    float phase_ = 0.f;  // of the gallop, radians
    float lunge_ = 0.f;  // the head's way out along +x
    bool rested_ = false;  // the rest pose is taken
};
