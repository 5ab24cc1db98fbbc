#pragma once
// What an object looks like, as data. The program mirrors these components
// into its renderer each frame; tests never draw. An object is drawn while
// it is active in the hierarchy and its renderer component is enabled.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Color&) const = default;
};

enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Cone };
// The shapes by name, as data files write them; indexed by Shape.
inline constexpr std::array<std::string_view, 6> kShapeNames = {"box",      "sphere", "capsule",
                                                                "cylinder", "plane",  "cone"};
static_assert(kShapeNames.size() == static_cast<size_t>(Shape::Cone) + 1);

// The procedural surfaces the program's renderer offers, by name: the one
// list that data files, their checks and the renderer share. Plain has no
// pattern; the renderer draws any other name as plain too.
inline constexpr std::string_view kPlainMaterial = "plain";
inline constexpr std::array<std::string_view, 14> kMaterials = {
    "wood", "brick", "plaster", "wallpaper", "cloth", "metal", "brass",
    "paper", "glass", "leather", "stone", "velvet", "skin", kPlainMaterial};

// A primitive shape centred on the object, sized in local units before the
// object's scale. `material` names one of kMaterials; the colour tints it.
class MeshRenderer final : public ComponentOf<MeshRenderer> {
public:
    Shape shape = Shape::Box;
    Vec3 size{1.f};
    Vec3 offset{0.f};  // local offset of the shape from the object's origin
    Color color;
    std::string material{kPlainMaterial};
    float emissive = 0.f;  // 0..1: glows without light (lamps, neon)
    // 0..1: a soft light round the shape's outline, brightest where its
    // surface turns away from the view; marks what the player may act on.
    float rim = 0.f;
    bool castShadows = true;
};

enum class LightKind { Point, Spot, Directional };

class Light final : public ComponentOf<Light> {
public:
    LightKind kind = LightKind::Point;
    Color color{1.f, 0.85f, 0.6f, 1.f};
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 60.f;  // degrees, for spots (they shine along +z)
    // Multiplies the colour as drawn: a mood laid over the light and taken
    // off again (a room's lamps a shade colder), never its own colour.
    Color tint{1.f, 1.f, 1.f, 1.f};
};

// The view into the scene: the program draws through the first active one
// (mainCamera below).
class Camera final : public ComponentOf<Camera> {
public:
    float fieldOfView = 50.f;  // vertical, degrees; for a perspective view
    // A parallel view shows `orthographicSize` world units from the centre of
    // the screen to its top edge, at every distance.
    bool orthographic = false;
    float orthographicSize = 5.f;  // [> 0]
    float nearClip = 0.1f;
    float farClip = 100.f;
    Color background{0.05f, 0.04f, 0.035f, 1.f};
    Color fogColor{0.12f, 0.09f, 0.07f, 1.f};
    float fogStart = 12.f;
    float fogEnd = 30.f;
    Color ambient{0.25f, 0.2f, 0.16f, 1.f};
    // Laid over the view as drawn, never over the object's transform (what
    // the game converts screen points through): an offset along the view's
    // own right, up and forward axes (units), and a colour washed over the
    // edges of the picture, alpha its share at the border (0: none).
    Vec3 shakeOffset{0.f};
    Color edgeFlash{0.f, 0.f, 0.f, 0.f};
};

}  // namespace eng

namespace eng {
class Object;
class World;
// The camera the program draws through: the first enabled one on an active
// object, in engine order. Null when there is none.
Camera* mainCamera(const World& world);
// Conversions through a camera for a screen of width x height pixels
// (origin top left), perspective or parallel as the camera is set.
// `depth` is the distance in front of the camera.
Vec3 screenToWorldPoint(const Object& cameraObject, const Camera& camera, Vec2 screen, float depth,
                        int width, int height);
// x, y in pixels, z the distance in front of the camera (negative: behind).
Vec3 worldToScreenPoint(const Object& cameraObject, const Camera& camera, Vec3 world, int width,
                        int height);
}  // namespace eng
