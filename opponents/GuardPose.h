#pragma once
// A guard's body falls over backwards once its animator is in the death
// state. The figure is its child objects, turned together about the feet.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class Animator;
}

class GuardPose : public eng::ComponentOf<GuardPose> {
public:
    const char* deadState = "Dead";  // the animator state he falls in
    float fallDegrees = 84.f;        // backwards, lying at the end
    float fallSeconds = 0.45f;       // the fall's length, eased towards the floor

    void start() override;
    void lateUpdate() override;

private:
    struct Part {
        eng::Ref<eng::Object> object;
        eng::Vec3 position;
        eng::Quat rotation;
    };
    eng::Ref<eng::Animator> m_anim;  // on his object, taken at start
    std::vector<Part> parts_;  // the children as they stand
    float fallen_ = 0.f;       // 0 standing .. 1 lying
};
