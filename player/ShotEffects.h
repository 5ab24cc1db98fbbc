#pragma once
// What a shot shows beside its bullet: the flash at the muzzle and the spark
// where the bullet strikes. Both are drawn only: no collider, no body, no
// layer a ray looks at, gone after a few frames.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class Object;
class World;
}  // namespace eng

// Swells or shrinks its object from scale 1 to `endScale` over `seconds` of
// game time, then destroys it.
class ShotGlow : public eng::ComponentOf<ShotGlow> {
public:
    float seconds = 0.1f;  // [> 0]
    float endScale = 1.f;

    void update() override;

private:
    float age_ = 0.f;
};

// A burst of light at `at`, its tongue along `facing`'s forward.
eng::Object& SpawnMuzzleFlash(eng::World& world, eng::Vec3 at, eng::Quat facing);
// A spray of sparks at `at`.
eng::Object& SpawnSpark(eng::World& world, eng::Vec3 at);
