#pragma once
// The patrol guard: walks a route back and forth, watches the four
// directions with rays and shoots the player. One bullet kills it.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"

namespace eng {
class Animator;
class AudioSource;
class AudioClip;
class Object;
}  // namespace eng

class Patroll : public eng::ComponentOf<Patroll> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    eng::TemplatePtr bulletPrefab;
    eng::Ref<eng::Object> bulletAnchor;
    eng::Ref<eng::Object> Gun;
    float bulletSpeed = 6.f;
    std::vector<eng::Vec3> PatrollPoints;  // world coordinates
    int currPoint = 0;
    bool shootingWait = false;
    float MoveSpeed = 1.f;
    bool Walking = false;
    bool Shooting = false;
    bool Rotating = false;
    bool stop = false;  // set when the player dies
    Clip ClipStep;
    Clip ClipBullet;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onCollisionEnter(eng::Object& other) override;

    // Launched by the shooting animation's timed event.
    void ShootPhysicalBullet();

    // At least two points and no two equal neighbours: the walking speed is
    // divided by each leg's length. A guard with another route stands still.
    static bool UsableRoute(const std::vector<eng::Vec3>& points);
    // The guard's animation: "Idle" and "Walk" by the boolean "moving", "Shoot"
    // on the trigger "shooting" (its event launches the bullet
    // kBulletLeavesAt seconds in), "Dead" on the trigger "GameOver".
    static constexpr float kBulletLeavesAt = 0.25f;
    static void SetUpAnimator(eng::Animator& anim);

    // The reaction rolls; each guard is seeded from the run's generator.
    void SeedReactions(uint64_t seed) { rng.seed(seed); }
    bool IsDead() const { return dead; }

private:
    void SearchPlayer();
    eng::Task TurnToNextPoint();
    eng::Task ShootTimer();
    eng::Task StartShooting(eng::Vec3 _targetPos);
    void GotHit();
    void FacePoint(int index);
    bool PlayerSeen(eng::Vec3 eye, eng::Vec3 direction) const;

    eng::Ref<eng::Animator> anim;
    eng::Ref<eng::Object> player;
    bool bulletSpawned = false;
    eng::SeededRandom rng;
    int lastPoint = 0;
    float startTime = 0.f;
    bool pathForward = true;
    bool dead = false;
    eng::Vec3 moveStartPosition{0.f};
    eng::CoroutineHandle m_cShooting;
    eng::Ref<eng::AudioSource> m_audio;
    bool routeUsable_ = false;
};
