#include "player/bulletScript.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "player/ShotEffects.h"

eng::Object& bulletScript::Launch(eng::World& world, const eng::Template& prefab, eng::Vec3 at, eng::Quat facing,
                                  eng::Vec3 velocity, eng::Object& shooter) {
    eng::Object& bullet = world.instantiate(prefab, at, facing);
    if (auto* body = bullet.getComponent<eng::Rigidbody>()) {
        body->setVelocity(velocity);
        body->ignoreCollisionsWith = &shooter;
    }
    if (auto* flight = bullet.getComponent<bulletScript>()) flight->launchedFrom = at;
    SpawnMuzzleFlash(world, at, facing);
    return bullet;
}

void bulletScript::Discard(eng::Object& bullet) {
    if (auto* flight = bullet.getComponent<bulletScript>()) flight->sparked_ = true;
    if (eng::World* w = bullet.world()) w->destroy(bullet);
}

void bulletScript::awake() { rb = object().getComponent<eng::Rigidbody>(); }

void bulletScript::update() {
    // Replaces the launch velocity on every update, so from then on facing and speed alone decide
    // the flight.
    if (rb) rb->setVelocity(object().forward() * speed);
}

// Whatever it struck took it out of play in a contact hook: destroyed (seen
// here, before the end of the frame) or hidden (seen in onDisable, during the
// physics step). A scene unload hides it outside a physics step.
void bulletScript::lateUpdate() {
    if (object().destroyRequested()) Spark();
}

void bulletScript::onDisable() {
    if (world().time().inFixedStep) Spark();
}

void bulletScript::Spark() {
    if (sparked_) return;
    sparked_ = true;
    SpawnSpark(world(), object().position());
}

void bulletScript::onCollisionEnter(eng::Object& other) {
    // What it hits among these decides what becomes of the bullet.
    if (other.compareTag("Player") || other.compareTag("Enemy") || other.compareTag("NPC")) return;
    world().destroy(object());
}
