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

    float AttackRange = 3.f;     // the player this close to the dog sets it running
    float MaxAttackRange = 5.f;  // the player this far from its post sends it home
    float biteDistance = 0.8f;   // the player this close is bitten
    bool biting = false;         // a bite is under way
    dogState State = dogState::Wait;
    bool Stop = false;           // set when the player dies: it freezes
    Clip ClipBark;               // as it starts to run; without one, the sound bank's "bark"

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

    eng::Vec3 StartPosition{0.f};                 // its post: where it stood at start
    eng::Quat StartRotation{1.f, 0.f, 0.f, 0.f};  // and how it faced
    eng::Ref<eng::Object> player;                 // found at start
    eng::Ref<eng::Animator> anim;                 // on its object
    eng::Ref<eng::AudioSource> m_audio;           // on its object
    bool homeWaitStarted_ = false;                // back at the post, WaitAttackAgain runs
};

class BouncingDog : public eng::ComponentOf<BouncingDog> {
public:
    float speed = 2.f;         // along world z, units per second; the sign is the way it runs
    float hight = 1.f;         // up or down, units per second; turns at the floor and the hop's top
    float bounceHeight = 3.f;  // never read
    float d = 0.6f;            // never read
    float gravity = 8.f;       // never read
    bool Stop = false;         // set when the player dies: it freezes

    void update() override;
    void onTriggerEnter(eng::Object& other) override;

private:
    [[maybe_unused]] float bounceStart = 0.f;  // declared by the class, read by nothing
};

class BallBouncing : public eng::ComponentOf<BallBouncing> {
public:
    eng::Vec3 pos1{0.f};    // the two ends it glides between, world coordinates
    eng::Vec3 pos2{0.f};
    float MoveSpeed = 1.f;  // units per second

    void update() override;
    // Two distinct points; equal ones stand still.
    static bool UsablePoints(eng::Vec3 a, eng::Vec3 b);

private:
    float startTime = 0.f;  // game time this leg began
    bool forward = false;   // gliding from pos1 to pos2; the first leg goes the other way
};
