#include "player/bulletScript.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

void bulletScript::awake() { rb = object().getComponent<eng::Rigidbody>(); }

void bulletScript::update() {
    if (rb) rb->setVelocity(object().forward() * speed);
}

void bulletScript::onCollisionEnter(eng::Object& other) {
    // What it hits among these decides what becomes of the bullet.
    if (other.compareTag("Player") || other.compareTag("Enemy") || other.compareTag("NPC")) return;
    world().destroy(object());
}
