#pragma once
// Direct movers: the gunman on a straight line who sees the player through
// anything, the wanderer on the room's floor, and the stabber that does
// nothing. None reports to the room state.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"

namespace eng {
class Animator;
class AudioClip;
class AudioSource;
class Object;
class Rigidbody;
}  // namespace eng

class Enemy_Patrouling : public eng::ComponentOf<Enemy_Patrouling> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    float moveSpeed = 1.f;
    eng::Vec3 pPoint1{0.f};
    eng::Vec3 pPoint2{0.f};
    int PatrollPosition = 0;
    bool forward = false;
    eng::Ref<eng::Animator> m_anim;
    float shootDuration = 0.5f;
    eng::Ref<eng::Object> bulletAnchor;
    eng::TemplatePtr bulletPrefab;
    float bulletSpeed = 6.f;
    Clip ClipBullet;

    static constexpr float kSightRange = 100.f;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onCollisionEnter(eng::Object& other) override;

    void Fire(int _direction);
    // Two points that differ in x or z; another line stands still.
    static bool UsableLine(eng::Vec3 a, eng::Vec3 b);
    // "Idle"/"Walk" by the boolean "moving", "Shoot" while the boolean "shoot".
    static void SetUpAnimator(eng::Animator& anim);

private:
    // Turns to look along `direction` (flattened); a zero one keeps the rotation.
    void Face(eng::Vec3 direction);
    void FaceWalkingDirection();
    bool PlayerSeen(eng::Vec3 direction) const;

    eng::SeededRandom rnd;
    eng::Ref<eng::Rigidbody> rb;
    bool moving = false;
    uint32_t layerPlayer = 0;
    float startTime = 0.f;
    float pathLength = 0.f;
    bool shooting = false;
    float shootingStart = 0.f;
    bool spawnedBullet = false;
    float hiddenAt_ = 0.f;
    eng::Ref<eng::AudioSource> m_audio;
    bool lineUsable_ = false;
};

class EnemyController : public eng::ComponentOf<EnemyController> {
public:
    enum class Direction { North = 0, East = 1, South = 2, West = 3 };

    float speed = 1.f;

    void start() override;
    void update() override;
    void onCollisionEnter(eng::Object& other) override;
    void Fire(Direction) {}

    static constexpr float kBound = 4.5f;  // half the floor it walks on

    // The heading for a draw k in [0, 3]: nearest integer, halves to even,
    // so West and South get half the chance of North and East.
    static Direction DirectionForDraw(float k);
    // Facing about the vertical axis in degrees (0 along +z, positive to the right).
    static float FacingOf(Direction d);

private:
    float tRotate = 0.f;
    float tMove = 0.f;
    eng::Vec3 playerPos{0.f};
    eng::Ref<eng::Rigidbody> rb;
    bool move = false;
    Direction direction = Direction::North;
};

class EnemyStabbing : public eng::ComponentOf<EnemyStabbing> {
public:
    void start() override {}
    void update() override {}
};
