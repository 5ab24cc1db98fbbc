#pragma once
// Mirrors the scene into OGRE once per frame: every MeshRenderer becomes a
// scene node with a procedural mesh and material, every Light an OGRE light,
// and the first active Camera sets the view, fog and ambient light.
//
// The engine's axes are y up with +z forward (left-handed); OGRE's are
// right-handed with cameras looking down -z, so positions flip z and
// rotations flip their x and y components. Engine +z then lands on OGRE's -z,
// which is where OGRE's cameras and spot lights already look.
//
// Shapes fill the box `MeshRenderer::size` (local units, before the
// object's scale): box; ellipsoid; capsule and cylinder along y with the
// full height size.y; cone from its base at -size.y/2 to the tip at
// +size.y/2; plane in x-z facing +y (one-sided). Sizes are baked into the
// meshes, so textures repeat once per unit whatever the size.
//
// Materials: `MeshRenderer::material` picks a procedural surface, one of
// eng::kMaterials (others read as plain). A white colour shows the surface
// in its own hue; any other colour replaces the hue and keeps the pattern.
// Alpha below 1 blends.
//
// Shapes that have stood still a while are merged, one batch per material,
// and drawn in one call: a software rasteriser pays for every draw call and
// state change on the main thread before a single pixel is drawn. A shape
// that moves or changes leaves its batch again at once. Shapes that stand on
// the floor lay a soft contact shadow, itself a shape that can be batched. TOLVANE_UNBATCHED=1
// in the environment draws every shape on its own.
#include <OgreAxisAlignedBox.h>
#include <OgreColourValue.h>
#include <OgreMaterial.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"  // before render.h, which needs it complete
#include "engine/core/render.h"

namespace Ogre {
class Camera;
class Entity;
class Light;
class ManualObject;
class SceneManager;
class SceneNode;
class Viewport;
}  // namespace Ogre

namespace eng {
class World;
}

namespace tolvane::app {

inline Ogre::Vector3 toOgre(eng::Vec3 v) { return {v.x, v.y, -v.z}; }
inline Ogre::Quaternion toOgre(eng::Quat q) { return {q.w, -q.x, -q.y, q.z}; }
inline Ogre::ColourValue toOgre(eng::Color c) { return Ogre::ColourValue(c.r, c.g, c.b, c.a); }

struct MirrorStats {
    int meshes = 0;  // mirrored renderers
    int drawn = 0;   // of those, visible
    int batched = 0;  // of those drawn, in a batch of still shapes
    int batches = 0;
    int shadows = 0;  // contact shadows laid
    int lights = 0;  // visible lights
    bool camera = false;
    float gamma = 1.f;  // the picture's, as applied
};

class SceneMirror {
public:
    SceneMirror(Ogre::SceneManager* scene, Ogre::Camera* camera, Ogre::SceneNode* cameraNode,
                Ogre::Viewport* viewport);
    ~SceneMirror();
    SceneMirror(const SceneMirror&) = delete;
    SceneMirror& operator=(const SceneMirror&) = delete;

    void sync(const eng::World& world);
    // Drops every node and light, as when another world is shown.
    void clear();
    const MirrorStats& stats() const { return stats_; }

private:
    struct MeshItem {
        Ogre::SceneNode* node = nullptr;
        Ogre::Entity* entity = nullptr;
        std::string mesh, material;
        // What the mesh and material were found for, so that an unchanged
        // renderer costs no name lookups.
        eng::Shape shape = eng::Shape::Box;
        eng::Vec3 size{-1.f};
        std::string kind;
        eng::Color color;
        float emissive = -1.f;
        float rim = -1.f;
        uint8_t queue = 0;  // render queue group, 0 until set
        uint64_t seen = 0;
        // The pose last given to the node, and for how many frames it held.
        Ogre::Vector3 position = Ogre::Vector3::ZERO, scale = Ogre::Vector3::UNIT_SCALE;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        bool visible = false;  // the renderer's, last frame
        bool shown = true;     // the node's own
        int still = 0;
        int settle = 0;  // frames still before it joins a batch; doubles each time it leaves one
        std::string batch;  // the key of the batch it is merged into, if any
        bool batched() const { return !batch.empty(); }
        Ogre::AxisAlignedBox box;  // in the world, as last posed; for a shadow, its caster's
    };
    struct Batch {
        Ogre::ManualObject* object = nullptr;
        bool dirty = false;
    };
    struct LightItem {
        Ogre::SceneNode* node = nullptr;
        Ogre::Light* light = nullptr;
        uint64_t seen = 0;
    };
    // An object may carry several renderers or lights: key by id and index.
    using Key = std::pair<uint64_t, int>;

    const std::string& meshFor(const eng::MeshRenderer& r);
    const std::string& materialFor(const eng::MeshRenderer& r);
    void updateMesh(MeshItem& item, const eng::Object& obj, const eng::MeshRenderer& r);
    // What stands on the floor lays a soft dark patch under it.
    static bool castsShadow(const Ogre::AxisAlignedBox& box);
    void layShadows();
    void updateShadow(MeshItem& shadow, const Ogre::AxisAlignedBox& box);
    const std::string& shadowMesh();
    void hide(MeshItem& item);
    // Counts the frames an item holds still, and moves it into or out of its batch.
    void settle(MeshItem& item, bool changed);
    void updateLight(LightItem& item, const eng::Object& obj, const eng::Light& l);
    void updateCamera(const eng::Object& obj, const eng::Camera& c, float gamma);
    void destroy(MeshItem& item);
    void destroy(LightItem& item);
    static std::string batchKey(const MeshItem& item);
    void joinBatch(MeshItem& item);
    void leaveBatch(MeshItem& item);
    void rebuildBatches();
    void build(Batch& batch, const std::vector<const MeshItem*>& members);

    Ogre::SceneManager* scene_;
    Ogre::Camera* camera_;
    Ogre::SceneNode* cameraNode_;
    Ogre::Viewport* viewport_;
    std::map<Key, MeshItem> meshes_;
    std::map<Key, LightItem> lights_;
    std::map<std::string, Batch> batches_;  // material and queue -> batch
    // This frame's world boxes of each object's own shapes, and of all shapes below each object.
    std::unordered_map<const eng::Object*, Ogre::AxisAlignedBox> ownBoxes_, groups_;
    std::unordered_map<std::string, std::string> meshNames_;      // shape and size -> mesh
    std::unordered_map<std::string, std::string> materialNames_;  // look -> material
    bool batching_;
    uint64_t frame_ = 0;
    uint64_t nextName_ = 0;
    MirrorStats stats_;
};

}  // namespace tolvane::app
