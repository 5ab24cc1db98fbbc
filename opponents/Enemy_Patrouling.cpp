#include "opponents/Enemy_Patrouling.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "opponents/OpponentSupport.h"
#include "player/PlayerController.h"

namespace {

// Objects stand on their feet: rays at foot height would pass under the
// detective's capsule.
constexpr float kEyeHeight = 1.f;
constexpr float kNoDirection = 1e-12f;  // squared length

// Exactly `to` at t = 1, so that arrival at an end point can be tested for
// equality whatever its coordinates.
eng::Vec3 PointOnLine(eng::Vec3 from, eng::Vec3 to, float t) {
    if (t >= 1.f) return to;
    return from + (to - from) * t;
}

bool SameSpotOnFloor(eng::Vec3 a, eng::Vec3 b) { return a.x == b.x && a.z == b.z; }

float Now(const eng::World& w) { return static_cast<float>(w.time().time); }

}  // namespace

// --- the line gunman --------------------------------------------------------------

bool Enemy_Patrouling::UsableLine(eng::Vec3 a, eng::Vec3 b) {
    // The distance also has to survive in float: it divides the walked length.
    return !SameSpotOnFloor(a, b) && glm::distance(a, b) > 0.f;
}

void Enemy_Patrouling::SetUpAnimator(eng::Animator& a) { SetUpGunmanAnimator(a); }

void Enemy_Patrouling::start() {
    layerPlayer = eng::Layers::mask({"Player"});
    rb = object().getComponent<eng::Rigidbody>();
    if (!m_anim) m_anim = object().getComponent<eng::Animator>();
    m_audio = object().getComponent<eng::AudioSource>();
    // A gunman from the room data shoots the detective's kind of bullet.
    eng::Object* player = PlayerController::FindPlayerObject(world());
    if (auto* pc = player ? player->getComponent<PlayerController>() : nullptr) {
        if (!bulletPrefab) bulletPrefab = pc->bulletPrefab;
        if (!ClipBullet) ClipBullet = pc->Clipbullet;
    }
    startTime = Now(world());
    lineUsable_ = UsableLine(pPoint1, pPoint2);
    pathLength = lineUsable_ ? glm::distance(pPoint1, pPoint2) : 0.f;
    if (!lineUsable_)
        eng::log::error("Line gunman \"" + object().name() + "\" has both ends on one spot; it stands still");
}

// The walk and the shot run on game time: a room left and entered again
// takes him up where he was, not where the clock would have carried him.
void Enemy_Patrouling::onDisable() { hiddenAt_ = Now(world()); }

void Enemy_Patrouling::onEnable() {
    if (!started()) return;
    const float hidden = Now(world()) - hiddenAt_;
    startTime += hidden;
    shootingStart += hidden;
}

bool Enemy_Patrouling::PlayerSeen(eng::Vec3 direction) const {
    auto* physics = world().system<eng::PhysicsWorld>();
    if (!physics || layerPlayer == 0) return false;
    const eng::Vec3 eye = object().position() + eng::Vec3(0.f, kEyeHeight, 0.f);
    const auto hit = physics->raycast(eye, direction, kSightRange, layerPlayer);
    if (!hit) return false;
    const eng::Object* seen = hit->rigidbody ? &hit->rigidbody->object() : hit->object;
    return seen->compareTag("Player") || hit->object->compareTag("Player");
}

void Enemy_Patrouling::update() {
    // Each look is taken along the facing as it is then: a turn for an
    // earlier look already counts for the later ones.
    if (PlayerSeen(object().forward())) Fire(0);
    if (PlayerSeen(-object().forward())) Fire(180);
    if (PlayerSeen(object().right())) Fire(90);
    if (PlayerSeen(-object().right())) Fire(270);

    const float now = Now(world());
    if (!shooting && lineUsable_) {
        const float d = (now - startTime) * moveSpeed;
        const float t = std::clamp(d / pathLength, 0.f, 1.f);
        // Both legs walk; a shot on the way back would otherwise leave the
        // legs still for the rest of that leg.
        if (m_anim) m_anim->setBool("moving", true);
        const eng::Vec3 from = forward ? pPoint1 : pPoint2;
        const eng::Vec3 to = forward ? pPoint2 : pPoint1;
        const eng::Vec3 at = PointOnLine(from, to, t);
        object().setPosition(at);
        if (SameSpotOnFloor(at, to)) {
            forward = !forward;
            startTime = now;
            Face(from - to);
        }
    }

    if (shooting) {
        if (now >= shootingStart + shootDuration && !spawnedBullet) {
            if (bulletPrefab) {
                const eng::Vec3 at = bulletAnchor ? bulletAnchor->position()
                                                  : object().position() + eng::Vec3(0.f, kEyeHeight, 0.f);
                ShootOpponentBullet(object(), *bulletPrefab, at, bulletSpeed, m_audio.get(), ClipBullet);
            }
            spawnedBullet = true;
        }
        if (now >= shootingStart + 2.f * shootDuration) {
            shooting = false;
            spawnedBullet = false;
            if (m_anim) m_anim->setBool("shoot", false);
            FaceWalkingDirection();
        }
    }
}

void Enemy_Patrouling::Fire(int _direction) {
    if (!shooting) {
        startTime += 2.f * shootDuration;  // the walk goes on from where the shot stopped it
        shooting = true;
        shootingStart = Now(world());
        if (m_anim) {
            m_anim->setBool("moving", false);
            m_anim->setBool("shoot", true);
        }
    }
    if (_direction != 0)
        object().setRotation(eng::yawRotation(static_cast<float>(_direction)) * object().rotation());
}

void Enemy_Patrouling::onCollisionEnter(eng::Object& other) {
    if (!other.compareTag("bullet")) return;
    eng::log::info("Collision Enemy");
    world().destroy(other);
    // Two bullets in one physics step: one removal.
    if (object().destroyRequested()) return;
    world().destroy(object());
    TraceOpponentRemoved(world(), object());
}

void Enemy_Patrouling::Face(eng::Vec3 direction) {
    direction.y = 0.f;  // upright, whatever the heights of the end points
    if (glm::dot(direction, direction) > kNoDirection) object().setRotation(eng::lookRotation(direction));
}

void Enemy_Patrouling::FaceWalkingDirection() { Face(forward ? pPoint2 - pPoint1 : pPoint1 - pPoint2); }

// --- the wanderer -----------------------------------------------------------------

EnemyController::Direction EnemyController::DirectionForDraw(float k) {
    // The default rounding mode rounds halves to even: 0.5 -> 0, 2.5 -> 2.
    switch (std::clamp(static_cast<int>(std::nearbyint(k)), 0, 3)) {
        case 0: return Direction::West;
        case 1: return Direction::North;
        case 2: return Direction::East;
        default: return Direction::South;
    }
}

float EnemyController::FacingOf(Direction d) {
    switch (d) {
        case Direction::North: return 90.f;
        case Direction::East: return 180.f;
        case Direction::South: return -90.f;
        case Direction::West: break;
    }
    return 0.f;
}

void EnemyController::start() { rb = object().getComponent<eng::Rigidbody>(); }

void EnemyController::update() {
    const float dt = world().time().deltaTime;
    eng::SeededRandom& random = world().random();
    const eng::Vec3 was = object().position();

    if (tRotate <= 0.f) {
        tRotate = random.rangeInclusive(2.f, 4.f);
        // Near an edge it heads back toward the middle.
        if (was.x < -3.f)
            direction = Direction::North;
        else if (was.x > 3.f)
            direction = Direction::South;
        else if (was.z < -3.f)
            direction = Direction::West;
        else if (was.z > 3.f)
            direction = Direction::East;
        else
            direction = DirectionForDraw(random.rangeInclusive(0.f, 3.f));
        object().setRotation(eng::yawRotation(FacingOf(direction)));
    } else {
        tRotate -= dt;
    }

    if (tMove <= 0.f) {
        move = std::nearbyint(random.rangeInclusive(0.f, 1.f)) == 1.f;
        tMove = random.rangeInclusive(2.f, 5.f);
    } else {
        tMove -= dt;
    }

    eng::Vec3 at = was;
    if (move) {
        const float step = speed * dt;
        switch (direction) {
            case Direction::North: at.x += step; break;
            case Direction::East: at.z -= step; break;
            case Direction::South: at.x -= step; break;
            case Direction::West: at.z += step; break;
        }
    }
    at.x = std::clamp(at.x, -kBound, kBound);
    at.z = std::clamp(at.z, -kBound, kBound);
    if (at != was) object().setPosition(at);
}

void EnemyController::onCollisionEnter(eng::Object& other) {
    if (other.compareTag("bullet")) {
        if (object().destroyRequested()) return;
        world().destroy(object());
        TraceOpponentRemoved(world(), object());
        return;
    }
    // Lower-case on purpose: the detective ("Player") turns it away too.
    if (!other.compareTag("player")) tRotate = 0.f;
}
