#pragma once
// The physics simulation of a scene: add it with world.addSystem<PhysicsWorld>()
// and components find it with world.system<PhysicsWorld>().
//
// At every fixed step (after the components' fixedUpdate) it copies the
// transforms of scenery, kinematic bodies and bodies that game code moved
// into the simulation, advances it by exactly one step of the fixed length,
// writes the dynamic bodies back to their objects and then delivers contact
// hooks, ordered by object id:
//   onCollisionEnter / onTriggerEnter   the first step two colliders touch
//   onCollisionStay                     each later step they still touch
//   onCollisionExit / onTriggerExit     the first step they no longer do
// Each call goes to the enabled components of the collider's object and, when
// the collider sits on a child of a body, of the body's object too; `other` is
// the other collider's object. One call per touching pair of colliders.
// Contacts need a dynamic body on one side (triggers: any body).
//
// A collider that leaves the simulation (disabled, or its object hidden)
// ends its pairs with an exit at the next step, sent to whichever side is
// still active. A destroyed object's pairs end silently: no exit, to either side.
//
// Queries work on the colliders as they are placed right now, so they see
// objects created or moved since the last step. Objects destroyed this frame
// are already gone for them.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"

namespace eng {

struct RaycastHit {
    Object* object = nullptr;        // the collider's object
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
};

// Whether a query reports triggers.
enum class TriggerQuery { UseWorldSetting, Ignore, Include };

class PhysicsWorld final : public System {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const;
    void setGravity(Vec3 gravity);  // (0, -9.81, 0) to start with
    // Whether queries report triggers by default (they do not to start with:
    // room triggers should not block a line of sight).
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // --- queries ----------------------------------------------------------
    // The first collider along the ray. Rays that start inside a collider do
    // not hit it. A zero direction hits nothing.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                      uint32_t layerMask = kDefaultQueryLayers,
                                      TriggerQuery triggers = TriggerQuery::UseWorldSetting) const;
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                       uint32_t layerMask = kDefaultQueryLayers,
                                       TriggerQuery triggers = TriggerQuery::UseWorldSetting) const;
    // The first collider between two points (line of sight).
    std::optional<RaycastHit> linecast(Vec3 from, Vec3 to, uint32_t layerMask = kDefaultQueryLayers,
                                       TriggerQuery triggers = TriggerQuery::UseWorldSetting) const;
    // Objects with a collider within `radius` of `center`, each once, by object id.
    std::vector<Object*> overlapSphere(Vec3 center, float radius,
                                       uint32_t layerMask = kDefaultQueryLayers,
                                       TriggerQuery triggers = TriggerQuery::UseWorldSetting) const;

    struct Stats {
        size_t colliders = 0;       // registered (enabled and active)
        size_t bodies = 0;
        size_t touchingPairs = 0;   // after the last step
    };
    Stats stats() const;

    // --- the frame loop ---------------------------------------------------
    void beginFrame(World& world) override;
    void fixedStep(World& world, float dt) override;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void adoptExisting(World& world);
    std::vector<RaycastHit> castRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                    TriggerQuery triggers, bool firstOnly) const;

    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = false;
    bool adopted_ = false;
};

}  // namespace eng
