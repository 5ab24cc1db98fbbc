#pragma once
// Opponents that hurt by touch: the guard dog at its post, the hopping
// hazard that runs along z, and the object gliding between two points. The
// player's contact handling does the damage, so each needs a body on its own
// tagged object: a dog a kinematic Rigidbody and a solid collider; a hazard a
// trigger (added first) for bullets and the player, inside a solid collider
// on a kinematic Rigidbody that reaches the player first by more than the two
// close in per physics step (a ball of radius 0.36, a capsule trigger of 0.26).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
class AudioClip;
class AudioSource;
class Object;
}  // namespace eng

enum class dogState { Wait = 0, Attack = 1, Bite = 2, MoveBack = 3 };

class DogController : public eng::ComponentOf<DogController> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    float AttackRange = 3.f;
    float MaxAttackRange = 5.f;
    float biteDistance = 0.8f;
    bool biting = false;
    dogState State = dogState::Wait;
    bool Stop = false;  // set when the player dies
    Clip ClipBark;

    void onEnable() override;
    void start() override;
    void update() override;

    // Waits 2 s, then the dog watches its post again; started once each
    // time the dog is back home.
    eng::Task WaitAttackAgain(float _i);
    // biteDistance < AttackRange < MaxAttackRange.
    static bool UsableRanges(float bite, float attack, float maxAttack);
    // "Idle"/"Run" by the boolean "Moving", "Bite" on the trigger "Bite".
    static void SetUpAnimator(eng::Animator& anim);

private:
    eng::Task Bite();
    void FacePoint(eng::Vec3 p);

    eng::Vec3 StartPosition{0.f};
    eng::Quat StartRotation{1.f, 0.f, 0.f, 0.f};
    eng::Ref<eng::Object> player;
    eng::Ref<eng::Animator> anim;
    eng::Ref<eng::AudioSource> m_audio;
    bool homeWaitStarted_ = false;
};

class BouncingDog : public eng::ComponentOf<BouncingDog> {
public:
    float speed = 2.f;
    float hight = 1.f;
    float bounceHeight = 3.f;
    float d = 0.6f;
    float gravity = 8.f;
    bool Stop = false;  // set when the player dies

    void update() override;
    void onTriggerEnter(eng::Object& other) override;

private:
    [[maybe_unused]] float bounceStart = 0.f;  // declared by the class, read by nothing
};

class BallBouncing : public eng::ComponentOf<BallBouncing> {
public:
    eng::Vec3 pos1{0.f};
    eng::Vec3 pos2{0.f};
    float MoveSpeed = 1.f;

    void update() override;
    // Two distinct points; equal ones stand still.
    static bool UsablePoints(eng::Vec3 a, eng::Vec3 b);

private:
    float startTime = 0.f;
    bool forward = false;
};
