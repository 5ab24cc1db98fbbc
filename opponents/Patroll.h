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

    eng::TemplatePtr bulletPrefab;         // his bullet; without one, the detective's
    eng::Ref<eng::Object> bulletAnchor;    // the muzzle: bullets start at its position
    eng::Ref<eng::Object> Gun;             // the gun model, shown only while he shoots
    float bulletSpeed = 6.f;               // units per second
    std::vector<eng::Vec3> PatrollPoints;  // the route, world coordinates, walked back and forth
    int currPoint = 0;                     // the point he walks to
    bool shootingWait = false;             // after a shot or a missed reaction: he looks for nobody
    float MoveSpeed = 1.f;                 // units per second
    bool Walking = false;                  // on a leg of the route (not while pausing at a point)
    bool Shooting = false;                 // a shot is under way
    bool Rotating = false;                 // pausing at a point; never read
    bool stop = false;                     // set when the player dies: he freezes
    Clip ClipStep;                         // never played
    Clip ClipBullet;                       // the shot; without one, the detective's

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

    eng::Ref<eng::Animator> anim;          // on his object
    eng::Ref<eng::Object> player;          // found at start, for the bullet and clip he lacks
    bool bulletSpawned = false;            // this shot's bullet has left
    eng::SeededRandom rng;                 // the reaction rolls
    int lastPoint = 0;                     // the point last reached
    float startTime = 0.f;                 // game time this leg began
    bool pathForward = true;               // walking towards higher indices
    bool dead = false;                     // a bullet hit him: he neither walks nor looks
    eng::Vec3 moveStartPosition{0.f};      // where this leg began
    eng::CoroutineHandle m_cShooting;      // the shot under way, or none
    eng::Ref<eng::AudioSource> m_audio;    // on his object
    bool routeUsable_ = false;             // UsableRoute: otherwise he stands still
};
