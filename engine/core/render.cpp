#include "engine/core/render.h"

#include <cmath>

#include "engine/core/object.h"

namespace eng {

Vec3 screenToWorldPoint(const Object& cameraObject, const Camera& camera, Vec2 screen, float depth,
                        int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float nx = (2.f * screen.x / static_cast<float>(width) - 1.f) * tanHalf * aspect;
    const float ny = (1.f - 2.f * screen.y / static_cast<float>(height)) * tanHalf;
    const Vec3 local(nx * depth, ny * depth, depth);
    return cameraObject.position() + cameraObject.rotation() * local;
}

Vec3 worldToScreenPoint(const Object& cameraObject, const Camera& camera, Vec3 world, int width,
                        int height) {
    const Vec3 local = glm::inverse(cameraObject.rotation()) * (world - cameraObject.position());
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    if (std::abs(local.z) < 1e-6f) return Vec3(0.f, 0.f, local.z);
    const float nx = local.x / (local.z * tanHalf * aspect);
    const float ny = local.y / (local.z * tanHalf);
    return Vec3((nx + 1.f) * 0.5f * static_cast<float>(width), (1.f - ny) * 0.5f * static_cast<float>(height),
                local.z);
}

}  // namespace eng
