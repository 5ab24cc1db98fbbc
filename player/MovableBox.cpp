/*
 * Makes the box's rigidbody dynamic when an object tagged Player starts touching it and kinematic
 * again when that contact ends; other collisions change nothing.
 */
#include "player/MovableBox.h"

#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

void MovableBox::onCollisionEnter(eng::Object& other) {
    if (!other.compareTag("Player")) return;
    if (auto* body = object().getComponent<eng::Rigidbody>()) body->isKinematic = false;
}

void MovableBox::onCollisionExit(eng::Object& other) {
    if (!other.compareTag("Player")) return;
    if (auto* body = object().getComponent<eng::Rigidbody>()) body->isKinematic = true;
}
