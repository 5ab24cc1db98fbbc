/*
 * Turns a gunman's aiming state into movement and light on his parts. start records how the arm,
 * hand and band look at rest; lateUpdate then asks GunmanAiming about the parent object, moves
 * raised_ towards 1 or 0 and redraws the parts from those records. Because poses come from the
 * recorded rest and not from the previous frame, errors do not add up.
 */
#include "opponents/FoeAlert.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "opponents/OpponentSupport.h"
#include "opponents/Patroll.h"

namespace {

eng::MeshRenderer* shapeOf(const eng::Ref<eng::Object>& o) {
    return o ? o->getComponent<eng::MeshRenderer>() : nullptr;
}

}  // namespace

void FoeAlert::start() {
    if (Arm) {
        arm_ = {Arm->localPosition(), Arm->localRotation()};
        // A capsule's length includes its round ends: the shoulder is the
        // centre of the upper one.
        const eng::MeshRenderer* r = shapeOf(Arm);
        // Half the length less the radius: a capsule 0.6 long and 0.2 wide gives 0.5 * (0.6 - 0.2)
        // = 0.2 from its centre up to the shoulder.
        const float reach = r ? std::max(0.f, 0.5f * (r->size.y - r->size.x)) : 0.f;
        shoulder_ = arm_.position + arm_.rotation * eng::Vec3(0.f, reach, 0.f);
    }
    if (Hand) hand_ = {Hand->localPosition(), Hand->localRotation()};
    if (const eng::MeshRenderer* r = shapeOf(Band)) {
        restGlow_ = r->emissive;
        restColor_ = r->color;
    }
}

void FoeAlert::onEnable() {
    if (!started()) return;
    // Shown again: whatever shot was under way is gone with the room.
    raised_ = 0.f;
    aimedFor_ = 0.f;
    Glow(restGlow_);
    if (!Down()) Pose();
}

const eng::Object* FoeAlert::Gunman() const { return object().parent(); }

// A dead guard's body is his fall's to move.
bool FoeAlert::Down() const {
    const auto* guard = Gunman() ? Gunman()->getComponent<Patroll>() : nullptr;
    return guard && guard->IsDead();
}

void FoeAlert::lateUpdate() {
    if (Down()) {
        Glow(restGlow_);
        return;
    }
    const bool aiming = Gunman() && GunmanAiming(*Gunman());
    // The clamp brings raised_ to exactly 0, so this equality holds once the arm is down.
    if (!aiming && raised_ == 0.f && rested_) return;
    const float dt = world().time().deltaTime;
    aimedFor_ = aiming ? aimedFor_ + dt : 0.f;
    // With raiseSeconds at 0.12, a frame of 0.03 s moves the arm a quarter of the way, up or down
    // alike.
    raised_ = std::clamp(raised_ + (aiming ? dt : -dt) / std::max(raiseSeconds, 1e-3f), 0.f, 1.f);
    Pose();
    const bool flash = aiming && aimedFor_ <= flashSeconds;
    Glow(!aiming ? restGlow_ : flash ? flashGlow : aimGlow, flash);
}

void FoeAlert::Pose() {
    rested_ = raised_ == 0.f;
    if (!Arm) return;
    // The inverse cancels the arm's own rest rotation, so fully raised it stands at raisedPitch
    // however it hung before; at 0 the lift is the identity.
    const eng::Quat lift = glm::slerp(eng::identityRotation(),
                                      glm::angleAxis(glm::radians(raisedPitch), eng::kRight) * glm::inverse(arm_.rotation),
                                      raised_);
    Arm->setLocalRotation(lift * arm_.rotation);
    Arm->setLocalPosition(shoulder_ + lift * (arm_.position - shoulder_));
    if (Hand) {
        Hand->setLocalRotation(lift * hand_.rotation);
        Hand->setLocalPosition(shoulder_ + lift * (hand_.position - shoulder_));
    }
}

void FoeAlert::Glow(float emissive, bool flash) {
    eng::MeshRenderer* r = shapeOf(Band);
    if (!r) return;
    r->emissive = emissive;
    r->color = flash ? flashColor : restColor_;
}
