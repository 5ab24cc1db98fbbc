/*
 * Creates a bullet with a first velocity and then steers it along its own forward axis until a
 * collision removes it.
 */
#include "player/bulletScript.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

eng::Object& bulletScript::Launch(eng::World& world, const eng::Template& prefab, eng::Vec3 at, eng::Quat facing,
                                  eng::Vec3 velocity, eng::Object& shooter) {
    eng::Object& bullet = world.instantiate(prefab, at, facing);
    if (auto* body = bullet.getComponent<eng::Rigidbody>()) {
        body->setVelocity(velocity);
        // Set at launch, because the bullet may start out touching the shooter.
        body->ignoreCollisionsWith = &shooter;
    }
    return bullet;
}

void bulletScript::awake() { rb = object().getComponent<eng::Rigidbody>(); }

void bulletScript::update() {
    // Replaces the launch velocity on every update, so from then on facing and speed alone decide
    // the flight.
    if (rb) rb->setVelocity(object().forward() * speed);
}

void bulletScript::onCollisionEnter(eng::Object& other) {
    // What it hits among these decides what becomes of the bullet.
    if (other.compareTag("Player") || other.compareTag("Enemy") || other.compareTag("NPC")) return;
    world().destroy(object());
}
