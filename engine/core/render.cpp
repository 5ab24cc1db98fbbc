/*
 * Picks the camera to draw through and converts points between screen pixels and world space. Both
 * conversions scale by the view's half-height at the point's depth, so with the same depth and
 * screen size one undoes the other. The y axis is flipped because pixel rows count downwards.
 */
#include "engine/core/render.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// Half the view's extent at `depth` in camera units, vertically; a parallel
// view has the same extent at every depth.
float halfHeightAt(const Camera& camera, float depth) {
    if (camera.orthographic) return camera.orthographicSize;
    // With a 90 degree field of view at depth 10, tan(45 degrees) * 10 gives 10 units from centre
    // to edge.
    return std::tan(glm::radians(camera.fieldOfView) * 0.5f) * depth;
}
}  // namespace

Camera* mainCamera(const World& world) {
    for (Camera* c : world.findObjectsOfType<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}

Vec3 screenToWorldPoint(const Object& cameraObject, const Camera& camera, Vec2 screen, float depth,
                        int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const float half = halfHeightAt(camera, depth);
    const float nx = (2.f * screen.x / static_cast<float>(width) - 1.f) * half * aspect;
    const float ny = (1.f - 2.f * screen.y / static_cast<float>(height)) * half;
    const Vec3 local(nx, ny, depth);
    return cameraObject.position() + cameraObject.rotation() * local;
}

Vec3 worldToScreenPoint(const Object& cameraObject, const Camera& camera, Vec3 world, int width,
                        int height) {
    const Vec3 local = glm::inverse(cameraObject.rotation()) * (world - cameraObject.position());
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const float half = halfHeightAt(camera, local.z);
    // A perspective view has no extent at depth zero, so the divisions below would fail; the depth
    // is still returned.
    if (std::abs(half) < 1e-6f) return Vec3(0.f, 0.f, local.z);
    const float nx = local.x / (half * aspect);
    const float ny = local.y / half;
    return Vec3((nx + 1.f) * 0.5f * static_cast<float>(width), (1.f - ny) * 0.5f * static_cast<float>(height),
                local.z);
}

}  // namespace eng
