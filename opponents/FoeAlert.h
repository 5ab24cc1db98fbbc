#pragma once
// A gunman's tell, on an object of his own under the gunman (so that it is no
// kind of his): from the frame his shot begins (he has seen the detective)
// his hat band flares and his gun arm comes up; both settle when the shot is
// over. It moves his parts only: his turn, his looks and the bullet's launch
// are his behaviour's and stay as they are.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/render.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
}

class FoeAlert : public eng::ComponentOf<FoeAlert> {
public:
    eng::Ref<eng::Object> Arm;   // [opt] the gun arm: a capsule hanging from its top end, the shoulder
    eng::Ref<eng::Object> Hand;  // [opt] carried along with the arm
    eng::Ref<eng::Object> Band;  // [opt] the hat band, which flares
    float raisedPitch = -80.f;   // degrees about his right axis: the arm held out ahead
    float raiseSeconds = 0.12f;  // [> 0] shorter than any shot's wait for its bullet
    float flashSeconds = 0.3f;   // the band's first, brightest flare
    float flashGlow = 1.f;       // the band's emissive in the flash ..
    float aimGlow = 0.6f;        // .. and for the rest of the shot
    eng::Color flashColor{1.f, 0.62f, 0.2f, 1.f};  // the band in the flash: red cannot glow redder

    void start() override;
    void onEnable() override;
    void lateUpdate() override;

    float Raised() const { return raised_; }  // 0 at rest .. 1 held out

private:
    struct Rest {
        eng::Vec3 position{0.f};
        eng::Quat rotation = eng::identityRotation();
    };
    const eng::Object* Gunman() const;
    bool Down() const;
    void Pose();
    void Glow(float emissive, bool flash = false);

    Rest arm_, hand_;
    eng::Vec3 shoulder_{0.f};  // where the arm turns, in his local space
    float restGlow_ = 0.f;
    eng::Color restColor_;
    float raised_ = 0.f;
    float aimedFor_ = 0.f;     // seconds of the present shot
    bool rested_ = true;       // the parts stand as they were found
};
