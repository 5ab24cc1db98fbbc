#pragma once
// A bullet (tagged "bullet"): flies straight along its facing at `speed` and
// goes away on touching anything but the player, an opponent or a character.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"

namespace eng {
class Rigidbody;
}

class bulletScript : public eng::ComponentOf<bulletScript> {
public:
    float speed = 6.f;  // units per second
    eng::Ref<eng::Rigidbody> rb;
    eng::Vec3 launchedFrom{0.f};  // world point where Launch set it off

    // A bullet of `prefab` at `at` facing along `facing`, launched with
    // `velocity`; it never touches `shooter`. The muzzle flashes.
    static eng::Object& Launch(eng::World& world, const eng::Template& prefab, eng::Vec3 at, eng::Quat facing,
                               eng::Vec3 velocity, eng::Object& shooter);
    // Takes the bullet out of play without a spark (a room left behind).
    static void Discard(eng::Object& bullet);

    void awake() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;
    void onCollisionEnter(eng::Object& other) override;

private:
    void Spark();

    bool sparked_ = false;  // its spark is shown, or it went without one
};
