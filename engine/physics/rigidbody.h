#pragma once
// A body moved by the physics simulation. Its colliders are those on its
// object and on descendants that carry no body of their own. Without a
// PhysicsWorld in the scene it is plain data.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/physics_link.h"

namespace eng {

class PhysicsWorld;

// Axes a body may not move along or turn about (world axes), as a bit mask.
enum BodyConstraint : uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

// Settings are read at every physics step, so changing them takes effect at
// the next one. The centre of mass is the object's origin.
class Rigidbody final : public ComponentOf<Rigidbody> {
public:
    ~Rigidbody() override;

    float mass = 1.f;           // kg; tiny values are raised to 0.001
    bool isKinematic = false;   // moved only by its transform; pushes, is never pushed
    bool useGravity = true;
    float drag = 0.f;           // share of velocity lost per second, 0..1
    float angularDrag = 0.05f;  // likewise for spin
    uint32_t constraints = FreezeNone;  // BodyConstraint bits
    // Sweeps the body along each step's motion, so that a body faster than
    // its own size per step stops at the first solid collider in its way
    // (and touches it) instead of passing through. For small fast bodies
    // such as bullets: the sweep is a sphere of the body's smallest half-extent.
    bool continuousCollision = false;
    // [opt] Never touches this object's body or colliders (a bullet and whoever
    // fired it): no contact, no push and no stop in a sweep.
    Ref<Object> ignoreCollisionsWith;

    // Metres per second, world axes. A velocity written by game code is the one
    // the body moves with during the next physics step: gravity for that step
    // is added at its end, so writing a vertical 0 every frame keeps the height
    // and writing back the read value keeps a fall accelerating. Frozen axes
    // are dropped; kinematic bodies ignore writes and report how they moved.
    Vec3 velocity() const { return velocity_; }
    void setVelocity(Vec3 v);
    // Radians per second about world axes.
    Vec3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(Vec3 w);
    // Applied over the next physics step (newtons) or at once (newton seconds).
    void addForce(Vec3 force) { force_ += force; }
    void addImpulse(Vec3 impulse) { impulse_ += impulse; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    Vec3 velocity_{0.f};
    Vec3 angularVelocity_{0.f};
    Vec3 force_{0.f};
    Vec3 impulse_{0.f};
    bool velocityWritten_ = false;
    bool angularVelocityWritten_ = false;
    PhysicsLink link_;
};

}  // namespace eng
