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

    std::vector<eng::Vec3> Points;  // world coordinates
    int currPoint = 0;
    int lastPoint = 0;
    bool forward = true;
    bool Patrolling = false;
    bool Shooting = false;
    bool Turning = false;
    bool shotwait = false;
    eng::Ref<eng::Object> bulletAnchor;
    eng::TemplatePtr bulletPrefab;
    float shootduration = 1.f;
    float bulletSpeed = 6.f;  // the template's flight speed when it has none
    Clip ClipBullet;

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

    eng::SeededRandom rng;
    eng::Vec3 TargetPoint{0.f};
    eng::Ref<eng::Object> Player;
    eng::Ref<eng::NavAgent> nav;
    eng::Ref<eng::Animator> anim;
    eng::Ref<eng::AudioSource> m_audio;
    eng::Vec3 targetPos{0.f};
    float shootStartTime = 0.f;
    bool shotBullet = false;
    bool routeUsable_ = false;
};

class NavMovement : public eng::ComponentOf<NavMovement> {
public:
    eng::Ref<eng::Object> player;
    eng::Ref<eng::NavAgent> nav;

    void start() override;
    void update() override;

private:
    // An animator on the chaser hears "moving" while it still has ground to
    // cover, so that its legs walk.
    eng::Ref<eng::Animator> anim;
};
