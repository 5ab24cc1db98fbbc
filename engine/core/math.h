#pragma once
// Vector and rotation types of the engine. World axes: y up; an object's
// facing direction is its rotation applied to +z.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

inline Quat identityRotation() { return Quat(1.f, 0.f, 0.f, 0.f); }

// The rotation that turns +z onto `forward` with `up` kept as near as
// possible to +y. A zero direction gives the identity.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

// Normalised linear interpolation of two rotations, taking the short way.
Quat nlerp(Quat a, Quat b, float t);

// Rotation about y by `degrees`.
Quat yawRotation(float degrees);

// The rotation of Euler angles in degrees: about z by `degrees.z`, then
// about x by `degrees.x`, then about y by `degrees.y` (all world axes).
Quat eulerRotation(Vec3 degrees);

}  // namespace eng
