#include "opponents/PatrollingEnemy.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "opponents/OpponentSupport.h"
#include "opponents/Patroll.h"
#include "player/PlayerController.h"
#include "player/bulletScript.h"

namespace {

constexpr float kSameSpot = 9.99999944e-11f;  // squared distance
// His pivot is at his feet, like the detective's, whose capsule starts a
// hair above the floor: a ray along the floor would pass under her.
constexpr float kEyeHeight = 1.f;
constexpr float kAimFactor = 0.3f;  // of the rest of the turn, every frame

eng::Vec3 flat(eng::Vec3 v) { return {v.x, 0.f, v.z}; }

bool isPlayer(const eng::RaycastHit& hit) {
    return hit.object->compareTag("Player") || (hit.rigidbody && hit.rigidbody->object().compareTag("Player"));
}

eng::Object& hitObject(const eng::RaycastHit& hit) {
    return hit.object->compareTag("Player") || !hit.rigidbody ? *hit.object : hit.rigidbody->object();
}

}  // namespace

// The patrol guard's rule: a walk needs somewhere to go at every step.
bool PatrollingEnemy::UsableRoute(const std::vector<eng::Vec3>& points) { return Patroll::UsableRoute(points); }

void PatrollingEnemy::SetUpAnimator(eng::Animator& a) { SetUpGunmanAnimator(a); }

void PatrollingEnemy::awake() {
    // From the run's generator, so that a replayed run rolls the same.
    rng.seed(world().random().nextU32());
}

void PatrollingEnemy::onEnable() {
    if (!started()) return;
    // Shown again after the room was left mid-sequence: the pause and the
    // waits are gone, so their flags go with them, and he walks on to the
    // point he was heading for.
    Turning = false;
    Shooting = false;
    shotwait = false;
    shotBullet = false;
    Patrolling = true;
    if (anim) {
        anim->setBool("shoot", false);
        anim->setBool("moving", routeUsable_);
    }
    if (!nav) return;
    nav->resume();
    if (routeUsable_) nav->setDestination(Points[static_cast<size_t>(currPoint)]);
}

void PatrollingEnemy::start() {
    Player = PlayerController::FindPlayerObject(world());
    nav = object().getComponent<eng::NavAgent>();
    anim = object().getComponent<eng::Animator>();
    m_audio = object().getComponent<eng::AudioSource>();
    // A gunman from the room data shoots the detective's kind of bullet.
    if (auto* pc = Player ? Player->getComponent<PlayerController>() : nullptr) {
        if (!bulletPrefab) bulletPrefab = pc->bulletPrefab;
        if (!ClipBullet) ClipBullet = pc->Clipbullet;
    }
    Patrolling = true;
    forward = true;

    routeUsable_ = UsableRoute(Points);
    if (!routeUsable_) {
        eng::log::error("Gunman \"" + object().name() + "\" has no usable route; it stands still");
        return;
    }
    currPoint = std::clamp(currPoint, 0, static_cast<int>(Points.size()) - 1);
    object().setPosition(Points[0]);
    if (nav) nav->setDestination(Points[static_cast<size_t>(currPoint)]);
    if (anim) anim->setBool("moving", true);
}

void PatrollingEnemy::update() {
    if (routeUsable_ && nav && nav->remainingDistance() < kArrived && !Turning) {
        Turning = true;
        startCoroutine(GoToNextPoint());
    }
    SeeingPlayer();
    if (Turning && !Shooting) {
        FacePoint(currPoint);
        return;
    }
    if (!Shooting) return;

    const eng::Vec3 toTarget = flat(targetPos - object().position());
    if (glm::dot(toTarget, toTarget) > kSameSpot)
        object().setRotation(glm::slerp(object().rotation(), eng::lookRotation(toTarget), kAimFactor));

    const float now = static_cast<float>(world().time().time);
    if (now - shootStartTime >= 0.5f * shootduration && !shotBullet) {
        LaunchBullet();
        shotBullet = true;
    }
    if (now - shootStartTime >= shootduration) {
        if (anim) {
            anim->setBool("moving", routeUsable_);
            anim->setBool("shoot", false);
        }
        SeeingPlayer();  // still shooting: can make him hesitate, cannot fire
        shotBullet = false;
        Patrolling = true;
        Shooting = false;
        if (nav) {
            nav->resetPath();
            nav->resume();
            if (routeUsable_) nav->setDestination(Points[static_cast<size_t>(currPoint)]);
        }
    }
}

eng::Task PatrollingEnemy::GoToNextPoint() {
    co_await eng::WaitSeconds(1.0);
    lastPoint = currPoint;
    const int count = static_cast<int>(Points.size());
    if (forward) {
        if (++currPoint == count) {
            forward = false;
            currPoint = count - 2;
        }
    } else {
        if (--currPoint < 0) {
            forward = true;
            currPoint = 1;
        }
    }
    Turning = false;
    if (nav) nav->setDestination(Points[static_cast<size_t>(currPoint)]);
}

eng::Task PatrollingEnemy::shootwait() {
    shotwait = true;
    co_await eng::WaitSeconds(2.0);
    shotwait = false;
}

void PatrollingEnemy::SeeingPlayer() {
    if (Turning || shotwait) return;
    auto* physics = world().system<eng::PhysicsWorld>();
    if (!physics) return;
    const eng::Vec3 eye = object().position() + eng::Vec3(0.f, kEyeHeight, 0.f);
    const eng::Vec3 ahead = object().forward(), right = object().right();
    struct Look {
        eng::Vec3 direction;
        int above;  // a roll above this fires; -1 fires without a roll
    };
    const Look looks[] = {{ahead, -1}, {-ahead, 80}, {-right, 50}, {right, 50}};
    for (const Look& look : looks) {
        // Walls do not stop his sight: every collider along the ray counts.
        for (const eng::RaycastHit& hit : physics->raycastAll(eye, look.direction, kSightRange, eng::kDefaultQueryLayers)) {
            if (!isPlayer(hit)) continue;
            if (look.above < 0 || rng.range(0, 100) > look.above) {
                Fire(hitObject(hit));
                break;
            }
            startCoroutine(shootwait());
        }
    }
}

void PatrollingEnemy::Fire(eng::Object& _target) {
    if (Shooting) return;
    if (anim) {
        anim->setBool("moving", false);
        anim->setBool("shoot", true);
    }
    Patrolling = false;
    Shooting = true;
    shootStartTime = static_cast<float>(world().time().time);
    targetPos = _target.position();
    startCoroutine(shootwait());
    if (nav) nav->halt();
}

void PatrollingEnemy::LaunchBullet() {
    if (!bulletPrefab || !bulletAnchor) return;
    // Launched free, not under the anchor, so his later turning cannot bend
    // its flight; a template with its own flight speed keeps it.
    const auto* flight = bulletPrefab->root().getComponent<bulletScript>();
    const float speed = flight ? flight->speed : bulletSpeed;
    ShootOpponentBullet(object(), *bulletPrefab, bulletAnchor->position(), speed, m_audio.get(), ClipBullet);
}

void PatrollingEnemy::FacePoint(int index) {
    if (index < 0 || index >= static_cast<int>(Points.size())) return;
    const eng::Vec3 d = flat(Points[static_cast<size_t>(index)] - object().position());
    if (glm::dot(d, d) > kSameSpot) object().setRotation(eng::lookRotation(d));
}

void NavMovement::start() {
    player = PlayerController::FindPlayerObject(world());
    nav = object().getComponent<eng::NavAgent>();
    anim = object().getComponent<eng::Animator>();
}

void NavMovement::update() {
    if (!player || !nav) return;
    nav->setDestination(player->position());
    if (anim) anim->setBool("moving", nav->hasPath() && !nav->arrived());
}
