#pragma once
// A gunman that walks his route by path-finding, looks four ways through
// walls up to 10 units, swings onto the player and fires one bullet a shot.
// He cannot be killed. NavMovement: a chaser that heads for the player.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"

namespace eng {
class Animator;
class AudioClip;
class AudioSource;
class NavAgent;
class Object;
}  // namespace eng

class PatrollingEnemy : public eng::ComponentOf<PatrollingEnemy> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    std::vector<eng::Vec3> Points;  // the route, world coordinates, walked back and forth
    int currPoint = 0;              // the point he heads for; the scene's value is his first
    int lastPoint = 0;              // the point last reached; never read
    bool forward = true;            // walking towards higher indices
    bool Patrolling = false;        // cleared while he shoots; never read
    bool Shooting = false;          // a shot is under way: the agent halts
    bool Turning = false;           // pausing 1 s at a point reached: he looks for nobody
    bool shotwait = false;          // 2 s after a shot or a missed reaction: he looks for nobody
    eng::Ref<eng::Object> bulletAnchor;  // the muzzle
    eng::TemplatePtr bulletPrefab;       // his bullet; without one, the detective's
    float shootduration = 1.f;           // seconds of a shot; the bullet leaves at half
    float bulletSpeed = 6.f;  // the template's flight speed when it has none
    Clip ClipBullet;          // the shot; without one, the detective's

    static constexpr float kSightRange = 10.f;
    static constexpr float kArrived = 0.2f;  // remaining distance that counts as there

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

    // At least two points, none twice in a row; another route stands still.
    static bool UsableRoute(const std::vector<eng::Vec3>& points);
    // "Idle"/"Walk" by the boolean "moving", "Shoot" while the boolean "shoot".
    static void SetUpAnimator(eng::Animator& anim);
    void SeedReactions(uint64_t seed) { rng.seed(seed); }

private:
    eng::Task GoToNextPoint();
    eng::Task shootwait();
    void SeeingPlayer();
    void Fire(eng::Object& _target);
    void FacePoint(int index);
    void LaunchBullet();

    eng::SeededRandom rng;               // the reaction rolls
    eng::Vec3 TargetPoint{0.f};          // never read
    eng::Ref<eng::Object> Player;        // found at start, for the bullet and clip he lacks
    eng::Ref<eng::NavAgent> nav;         // on his object
    eng::Ref<eng::Animator> anim;        // on his object
    eng::Ref<eng::AudioSource> m_audio;  // on his object
    eng::Vec3 targetPos{0.f};            // where the player stood when the shot began: he swings onto it
    float shootStartTime = 0.f;          // game time the shot began
    bool shotBullet = false;             // this shot's bullet has left
    bool routeUsable_ = false;           // UsableRoute: otherwise he stands still
};

class NavMovement : public eng::ComponentOf<NavMovement> {
public:
    eng::Ref<eng::Object> player;  // the one he heads for; found again at start
    eng::Ref<eng::NavAgent> nav;   // on his object, taken at start

    void start() override;
    void update() override;

private:
    // An animator on the chaser hears "moving" while it still has ground to
    // cover, so that its legs walk.
    eng::Ref<eng::Animator> anim;
};
