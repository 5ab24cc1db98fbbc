#pragma once
// A footprint on the floor (x, z) and how far a point stands from it, for
// checking that walkers keep clear of furniture.
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace testing_support {

struct FloorRect {
    float x0, z0, x1, z1;
    // Horizontal distance from the rectangle, 0 inside.
    float distance(eng::Vec3 p) const {
        const float dx = std::max({x0 - p.x, 0.f, p.x - x1});
        const float dz = std::max({z0 - p.z, 0.f, p.z - z1});
        return std::hypot(dx, dz);
    }
};

}  // namespace testing_support
