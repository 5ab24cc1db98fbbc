#pragma once
namespace eng {

class PhysicsWorld;

// A component's registration with the simulation. Copies (templates,
// instantiation) start unregistered; their own onEnable registers them.
struct PhysicsLink {
    PhysicsWorld* world = nullptr;
    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) { return *this; }
};

}  // namespace eng
