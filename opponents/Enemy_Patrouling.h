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

    float moveSpeed = 1.f;           // units per second
    eng::Vec3 pPoint1{0.f};          // the two ends of his line, world coordinates
    eng::Vec3 pPoint2{0.f};
    int PatrollPosition = 0;         // never read
    bool forward = false;            // walking from pPoint1 to pPoint2
    eng::Ref<eng::Animator> m_anim;  // his animator
    float shootDuration = 0.5f;      // seconds to the bullet; the shot lasts twice that
    eng::Ref<eng::Object> bulletAnchor;  // the muzzle
    eng::TemplatePtr bulletPrefab;       // his bullet
    float bulletSpeed = 6.f;             // units per second
    Clip ClipBullet;                     // the shot

    static constexpr float kSightRange = 100.f;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onCollisionEnter(eng::Object& other) override;

    void Fire(int _direction);
    bool IsShooting() const { return shooting; }  // from the look that saw the player to the shot's end
    // Two points that differ in x or z; another line stands still.
    static bool UsableLine(eng::Vec3 a, eng::Vec3 b);
    // "Idle"/"Walk" by the boolean "moving", "Shoot" while the boolean "shoot".
    static void SetUpAnimator(eng::Animator& anim);

private:
    // Turns to look along `direction` (flattened); a zero one keeps the rotation.
    void Face(eng::Vec3 direction);
    void FaceWalkingDirection();
    bool PlayerSeen(eng::Vec3 direction) const;

    eng::SeededRandom rnd;               // never drawn from
    eng::Ref<eng::Rigidbody> rb;         // on his object; never read
    bool moving = false;                 // never read
    uint32_t layerPlayer = 0;            // the "Player" layer: his rays see only the detective
    float startTime = 0.f;               // game time this leg began, moved on by shots and hidden time
    float pathLength = 0.f;              // from pPoint1 to pPoint2
    bool shooting = false;               // a shot is under way: he stands
    float shootingStart = 0.f;           // game time the shot began
    bool spawnedBullet = false;          // this shot's bullet has left
    float hiddenAt_ = 0.f;               // game time his room was hidden
    eng::Ref<eng::AudioSource> m_audio;  // on his object
    bool lineUsable_ = false;            // UsableLine: otherwise he stands still
};

class EnemyController : public eng::ComponentOf<EnemyController> {
public:
    enum class Direction { North = 0, East = 1, South = 2, West = 3 };

    float speed = 1.f;  // units per second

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
    float tRotate = 0.f;       // seconds to the next change of heading; a bump ends them
    float tMove = 0.f;         // seconds to the next choice between walking and standing
    eng::Vec3 playerPos{0.f};  // never read
    eng::Ref<eng::Rigidbody> rb;  // on its object, taken at start; never read
    bool move = false;            // walking, not standing
    Direction direction = Direction::North;  // the heading
};

class EnemyStabbing : public eng::ComponentOf<EnemyStabbing> {
public:
    void start() override {}
    void update() override {}
};
