// Hooks of the physics components: they join the scene's simulation while
// active and enabled, and leave it otherwise.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {

// --- Rigidbody ---------------------------------------------------------------

Rigidbody::~Rigidbody() {
    // The simulation must not keep a pointer to a body that is gone, even if neither onDisable()
    // nor onDestroy() ran before.
    if (link_.world) link_.world->removeBody(*this);
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    velocityWritten_ = true;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    angularVelocityWritten_ = true;
}

void Rigidbody::onEnable() {
    // A body that has already joined is not added twice, and an object outside a world joins
    // nothing.
    if (link_.world || !object().world()) return;
    if (auto* physics = world().system<PhysicsWorld>()) physics->addBody(*this);
}

void Rigidbody::onDisable() {
    if (link_.world) link_.world->removeBody(*this);
    // A body shown again starts at rest.
    velocity_ = angularVelocity_ = force_ = impulse_ = Vec3(0.f);
    // Otherwise a velocity written just before hiding would still be marked as written when the
    // body returns.
    velocityWritten_ = angularVelocityWritten_ = false;
}

void Rigidbody::onDestroy() {
    if (link_.world) link_.world->removeBody(*this);
}

// --- Collider ----------------------------------------------------------------

Collider::~Collider() {
    if (link_.world) link_.world->removeCollider(*this);
}

// Searches from the collider's own object upwards, and the first active body found wins. A
// disabled body is passed over: with one on an arm and an active one on the root, the root's is
// returned. With no other body the collider counts as scenery, also for the navigation mesh.
Rigidbody* Collider::attachedRigidbody() const {
    if (!attached()) return nullptr;
    for (const Object* o = &object(); o; o = o->parent())
        for (Rigidbody* rb : o->getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (link_.world || !object().world()) return;
    if (auto* physics = world().system<PhysicsWorld>()) physics->addCollider(*this);
}

void Collider::onDisable() {
    if (link_.world) link_.world->removeCollider(*this);
}

void Collider::onDestroy() {
    if (link_.world) link_.world->removeCollider(*this);
}

}  // namespace eng
