#pragma once
// Collision shapes. A collider on an object without a Rigidbody above it is
// static scenery that follows its object's transform. A trigger reports
// overlaps (onTriggerEnter / onTriggerExit) and never blocks. Sizes are in
// the object's local units and scale with it; `center` is a local offset.
// A disabled collider, or one on a hidden object, is left out of contacts
// and queries.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_link.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.f};
    // Surface response; two touching surfaces multiply their values. A body
    // made of several colliders uses the first one's.
    float friction = 0.5f;
    float bounciness = 0.f;

    // The active body this collider moves with, or null for scenery.
    Rigidbody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsLink link_;
};

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
public:
    Vec3 size{1.f};
};

class SphereCollider final : public ComponentOf<SphereCollider, Collider> {
public:
    float radius = 0.5f;
};

// Upright along the object's y axis; `height` includes both rounded ends.
class CapsuleCollider final : public ComponentOf<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;
    float height = 2.f;
};

}  // namespace eng
