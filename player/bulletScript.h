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

    // A bullet of `prefab` at `at` facing along `facing`, launched with
    // `velocity`; it never touches `shooter`.
    static eng::Object& Launch(eng::World& world, const eng::Template& prefab, eng::Vec3 at, eng::Quat facing,
                               eng::Vec3 velocity, eng::Object& shooter);

    void awake() override;
    void update() override;
    void onCollisionEnter(eng::Object& other) override;
};
