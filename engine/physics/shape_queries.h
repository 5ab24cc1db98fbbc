#pragma once
// Exact ray and distance tests against the collider primitives, in world
// units. Queries run on these rather than on the simulation's copy, so they
// always see where objects are now, even between physics steps.
#include <optional>

#include "engine/core/math.h"

namespace eng {

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's primitive placed in the world, sizes already scaled.
struct PlacedShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 position{0.f};            // the shape's centre
    Quat rotation = identityRotation();
    Vec3 halfExtents{0.5f};        // box
    float radius = 0.5f;           // sphere, capsule
    float halfSegment = 0.f;       // capsule: half the distance between its cap centres (local y)
};

struct ShapeHit {
    float distance = 0.f;  // along the (unit) ray direction
    Vec3 normal{0.f};      // outward, unit length
};

// Where a ray enters the shape within maxDistance. A ray that starts inside
// or on the surface does not hit it: a character's own rays ignore its body.
// `direction` must be unit length.
std::optional<ShapeHit> intersectRay(const PlacedShape& shape, Vec3 origin, Vec3 direction,
                                     float maxDistance);

// Distance from a point to the shape's surface; 0 inside.
float distanceToShape(const PlacedShape& shape, Vec3 point);

}  // namespace eng
