#pragma once
// A bullet (tagged "bullet"): flies straight along its facing at `speed` and
// goes away on touching anything but the player, an opponent or a character.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Rigidbody;
}

class bulletScript : public eng::ComponentOf<bulletScript> {
public:
    float speed = 6.f;  // units per second
    eng::Ref<eng::Rigidbody> rb;

    void awake() override;
    void update() override;
    void onCollisionEnter(eng::Object& other) override;
};
