/*
 * Walks a guard back and forth along his route and has him shoot the detective when he notices
 * her, until a bullet kills him. update places him by the time since startTime on the leg from
 * moveStartPosition to the point currPoint, so TurnToNextPoint, StartShooting and onEnable restart
 * that clock before he walks on. The pauses and the shot are coroutines that steer update through
 * Walking, Shooting and shootingWait. The bullet itself leaves when the animator calls
 * ShootPhysicalBullet.
 */
#include "opponents/Patroll.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "opponents/OpponentSupport.h"
#include "player/PlayerController.h"

namespace {

// About 1e-5 units apart. UsableRoute and the arrival test in update share it: a shorter leg would
// count as walked at its very start.
constexpr float kSameSpot = 9.99999944e-11f;  // squared distance
constexpr float kEyeHeight = 1.f;

}  // namespace

bool Patroll::UsableRoute(const std::vector<eng::Vec3>& points) {
    if (points.size() < 2) return false;
    for (size_t i = 1; i < points.size(); ++i) {
        const eng::Vec3 d = points[i] - points[i - 1];
        if (glm::dot(d, d) < kSameSpot) return false;
    }
    return true;
}

void Patroll::SetUpAnimator(eng::Animator& a) {
    a.addState("Idle", 1.f, true);
    a.addState("Walk", 0.8f, true);
    a.addState("Shoot", 0.6f).event(kBulletLeavesAt, "ShootPhysicalBullet");
    a.addState("Dead", 1.f);
    // Death first: it ends a shot as well as a walk.
    a.addTransition(eng::AnimTransition::onTrigger("", "Dead", "GameOver"));
    // A trigger starts the shot and the state's own end closes it, while the line gunman's
    // animator follows a boolean.
    a.addTransition(eng::AnimTransition::onTrigger("", "Shoot", "shooting"));
    a.addTransition(eng::AnimTransition::atEnd("Shoot", "Idle"));
    a.addTransition(eng::AnimTransition::onBool("Idle", "Walk", "moving", true));
    a.addTransition(eng::AnimTransition::onBool("Walk", "Idle", "moving", false));
}

void Patroll::awake() {
    // From the run's generator, so that a replayed run rolls the same.
    rng.seed(world().random().nextU32());
}

void Patroll::onEnable() {
    Walking = true;
    Shooting = false;
    Rotating = false;
    // On the first showing start has yet to run and sets up the route itself.
    if (!started()) return;
    // Shown again after the room was left mid-sequence: the sequences are
    // gone, so their flags and the gun go with them, and the leg starts
    // again from where the guard stands, facing where it walks.
    m_cShooting = {};
    shootingWait = false;
    bulletSpawned = false;
    if (Gun) Gun->setActive(false);
    if (!routeUsable_ || dead) return;
    FacePoint(currPoint);
    moveStartPosition = object().position();
    startTime = static_cast<float>(world().time().time);
}

void Patroll::start() {
    player = PlayerController::FindPlayerObject(world());
    anim = object().getComponent<eng::Animator>();
    if (anim) anim->bindEvent("ShootPhysicalBullet", [this] { ShootPhysicalBullet(); });
    m_audio = object().getComponent<eng::AudioSource>();
    // A guard from the room data shoots the detective's kind of bullet.
    if (auto* pc = player ? player->getComponent<PlayerController>() : nullptr) {
        if (!bulletPrefab) bulletPrefab = pc->bulletPrefab;
        if (!ClipBullet) ClipBullet = pc->Clipbullet;
    }

    routeUsable_ = UsableRoute(PatrollPoints);
    if (!routeUsable_) {
        eng::log::error("Patrol guard \"" + object().name() + "\" has no usable route; it stands still");
        Walking = false;
    } else {
        // The first point overrides wherever he was placed, because the first leg is measured from
        // it.
        object().setPosition(PatrollPoints[0]);
        FacePoint(1);
        Walking = true;
    }
    currPoint = 1;
    startTime = static_cast<float>(world().time().time);
    moveStartPosition = routeUsable_ ? PatrollPoints[0] : object().position();
    m_cShooting = {};
    pathForward = true;
}

void Patroll::update() {
    // A stopped guard neither walks nor looks; a sequence already started is not cancelled here.
    if (stop) {
        if (anim) anim->setBool("moving", false);
        return;
    }
    if (Walking && !Shooting && !dead && routeUsable_) {
        if (anim) anim->setBool("moving", true);
        const eng::Vec3 target = PatrollPoints[static_cast<size_t>(currPoint)];
        const float length = glm::distance(moveStartPosition, target);
        const float now = static_cast<float>(world().time().time);
        // On a leg of 4 units at MoveSpeed 2, one second gives 1 * 2 / 4 = 0.5, the midpoint. A
        // leg of no length, as when he is shown again right on his target, counts as finished
        // instead of dividing by zero.
        const float t = length > 0.f ? std::clamp((now - startTime) * MoveSpeed / length, 0.f, 1.f) : 1.f;
        object().setPosition(moveStartPosition + (target - moveStartPosition) * t);
        const eng::Vec3 d = object().position() - target;
        if (glm::dot(d, d) < kSameSpot) startCoroutine(TurnToNextPoint());
    }
    if ((!shootingWait || Shooting) && !dead) SearchPlayer();
}

eng::Task Patroll::TurnToNextPoint() {
    if (anim) anim->setBool("moving", false);
    // Keeps update from starting a second turn while this one waits.
    Walking = false;
    Rotating = true;
    lastPoint = currPoint;
    const int last = static_cast<int>(PatrollPoints.size()) - 1;
    int step;
    // The route is walked to and fro, not in a circle: with three points the targets run 1, 2, 1,
    // 0, 1, 2.
    if (pathForward) {
        step = 1;
        if (currPoint == last) {
            pathForward = false;
            step = -1;
        }
    } else {
        step = -1;
        if (currPoint == 0) {
            pathForward = true;
            step = 1;
        }
    }
    // Set before the wait, so that if the room is left during the pause onEnable already heads for
    // the next point.
    currPoint = lastPoint + step;
    moveStartPosition = PatrollPoints[static_cast<size_t>(lastPoint)];
    co_await eng::WaitSeconds(1.5);
    FacePoint(currPoint);
    Walking = true;
    Rotating = false;
    // Taken after the pause, or the 1.5 seconds would count as walked and he would jump ahead.
    startTime = static_cast<float>(world().time().time);
}

bool Patroll::PlayerSeen(eng::Vec3 eye, eng::Vec3 direction) const {
    auto* physics = world().system<eng::PhysicsWorld>();
    if (!physics) return false;
    // No player mask as in the line gunman's ray: whatever is hit first decides, so a wall in
    // between hides the detective.
    const auto hit = physics->raycast(eye, direction);
    if (!hit) return false;
    const eng::Object* seen = hit->rigidbody ? &hit->rigidbody->object() : hit->object;
    return seen->compareTag("Player") || hit->object->compareTag("Player");
}

void Patroll::SearchPlayer() {
    if (shootingWait) return;
    const eng::Vec3 eye = object().position() + eng::Vec3(0.f, kEyeHeight, 0.f);
    const eng::Vec3 forward = object().forward(), right = object().right();
    struct Look {
        eng::Vec3 direction;
        int above;  // a roll above this shoots; -1 always shoots
        float turn;
    };
    // She is always noticed in front; behind him about one roll in ten succeeds, at either side
    // about three in ten.
    const Look looks[] = {{forward, -1, 0.f}, {-forward, 90, 180.f}, {right, 70, 90.f}, {-right, 70, -90.f}};
    for (const Look& look : looks) {
        // A shot in progress looks nowhere, so it casts no rays either.
        if (m_cShooting) return;
        if (!PlayerSeen(eye, look.direction)) continue;
        if (look.above < 0 || rng.range(0, 100) > look.above) {
            m_cShooting = startCoroutine(StartShooting({0.f, look.turn, 0.f}));
            return;
        }
        // A failed roll blinds him for a second. Rolled again each frame, even the small chance
        // from behind would soon come up.
        shootingWait = true;
        startCoroutine(ShootTimer());
    }
}

eng::Task Patroll::ShootTimer() {
    co_await eng::WaitSeconds(1.0);
    shootingWait = false;
}

eng::Task Patroll::StartShooting(eng::Vec3 _targetPos) {
    if (anim) anim->setBool("moving", false);
    Shooting = true;
    if (Gun) Gun->setActive(true);
    // The turn is relative to his present facing: 90 makes what was on his right his new front.
    object().setRotation(object().rotation() * eng::Quat(glm::radians(_targetPos)));
    if (anim) anim->setTrigger("shooting");
    co_await eng::WaitSeconds(0.6);
    // A trigger still pending here could start the Shoot state again after this shot.
    if (anim) anim->resetTrigger("shooting");
    co_await eng::WaitSeconds(1.5);
    bulletSpawned = false;
    shootingWait = true;
    if (Gun) Gun->setActive(false);
    startCoroutine(ShootTimer());
    if (routeUsable_) FacePoint(currPoint);
    // Walking stays set through a shot that interrupts a leg. The leg restarts from where he
    // stands, since the 2.1 seconds of the shot would otherwise carry him forward at once. If he
    // was pausing at a point, TurnToNextPoint restarts the clock.
    if (Walking) {
        if (anim) anim->setBool("moving", true);
        moveStartPosition = object().position();
        startTime = static_cast<float>(world().time().time);
    }
    Shooting = false;
    m_cShooting = {};
}

// Runs from the event that start binds to the Shoot state, so the animation times the bullet.
void Patroll::ShootPhysicalBullet() {
    // One bullet a shot, and none outside one.
    if (!Shooting || bulletSpawned || !bulletPrefab || !bulletAnchor) return;
    ShootOpponentBullet(object(), *bulletPrefab, bulletAnchor->position(), bulletSpeed, m_audio.get(), ClipBullet);
    bulletSpawned = true;
}

void Patroll::onCollisionEnter(eng::Object& other) {
    eng::log::info("Collider");
    if (!other.compareTag("bullet")) return;
    eng::log::info("bullet");
    world().destroy(other);
    // Two bullets in one physics step both arrive here: one death.
    if (!dead) GotHit();
}

void Patroll::GotHit() {
    // The body stays in the world, unlike the line gunman's, so its capsule is switched off to
    // stop it colliding.
    if (auto* capsule = object().getComponent<eng::CapsuleCollider>()) capsule->setEnabled(false);
    Game* game = world().findObjectOfType<Game>();
    if (game) game->NPCGone(Gone::Opponent, object().name());
    dead = true;
    if (anim) anim->setTrigger("GameOver");
    TraceOpponentRemoved(world(), object());
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::ShootOpponent);
}

void Patroll::FacePoint(int index) {
    if (index < 0 || index >= static_cast<int>(PatrollPoints.size())) return;
    eng::Vec3 d = PatrollPoints[static_cast<size_t>(index)] - object().position();
    d.y = 0.f;
    // Points straight above one another make a usable leg but give no heading once flattened; he
    // then keeps his rotation.
    if (glm::dot(d, d) > kSameSpot) object().setRotation(eng::lookRotation(d));
}
