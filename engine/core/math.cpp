/*
 * Builds rotations from directions, blends and Euler angles, falling back to the identity where no
 * direction can be found.
 */
#include "engine/core/math.h"

#include <cmath>

namespace eng {

Quat lookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return identityRotation();
    const Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    // The cross product vanishes when forward lies along up. For straight up, z.y = 1 and this
    // gives x = (1, 0, 0).
    if (glm::length(x) < 1e-6f) x = glm::cross(Vec3(0.f, 0.f, -1.f) * z.y, z);
    if (glm::length(x) < 1e-6f) return identityRotation();
    x = glm::normalize(x);
    const Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);  // columns: the images of +x, +y, +z
    return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(Quat a, Quat b, float t) {
    // q and -q are the same rotation, and a negative dot product marks the longer way round.
    if (glm::dot(a, b) < 0.f) b = -b;
    return glm::normalize(a + (b - a) * t);  // a zero length gives the identity
}

Quat yawRotation(float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp);
}

Quat eulerRotation(Vec3 degrees) {
    const Quat pitch = glm::angleAxis(glm::radians(degrees.x), kRight);
    const Quat roll = glm::angleAxis(glm::radians(degrees.z), kForward);
    return yawRotation(degrees.y) * pitch * roll;
}

}  // namespace eng
