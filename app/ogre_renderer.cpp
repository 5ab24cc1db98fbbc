#include "app/ogre_renderer.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/lit_programs.h"
#include "app/procedural_materials.h"
#include "app/procedural_meshes.h"
#include "engine/core/display.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace tolvane::app {

namespace {

MaterialLibrary& materials() {
    static MaterialLibrary library;
    return library;
}

const char* shapeName(eng::Shape s) {
    switch (s) {
        case eng::Shape::Box: return "box";
        case eng::Shape::Sphere: return "sphere";
        case eng::Shape::Capsule: return "capsule";
        case eng::Shape::Cylinder: return "cylinder";
        case eng::Shape::Plane: return "plane";
        case eng::Shape::Cone: return "cone";
    }
    return "box";
}

// Render queues after OGRE's main one, where the small opaque shapes go; the
// contact shadows darken the floors once they are drawn.
constexpr uint8_t kLargeSurfaceQueue = Ogre::RENDER_QUEUE_MAIN + 1;
constexpr uint8_t kShadowQueue = Ogre::RENDER_QUEUE_MAIN + 2;
constexpr uint8_t kBlendingQueue = Ogre::RENDER_QUEUE_MAIN + 3;
// The programs ease strong light (lit_programs.h), so a lamp is given this
// much more than its intensity says to light its pool as it was meant to.
constexpr float kLampGain = 4.6f;
// Above this bounding radius (units) a shape counts as a floor or a wall.
constexpr float kLargeSurfaceRadius = 2.5f;

// Contact shadows (units): under shapes whose foot is this near the floor,
// at least this tall and at most this wide (half), laid this far above the
// floor (over rugs and mats), and wider than the foot by this factor and rim.
constexpr float kShadowFloorReach = 0.05f;
constexpr float kShadowLeastHeight = 0.15f;
constexpr float kShadowLargestHalf = 1.6f;
constexpr float kShadowLift = 0.03f;
constexpr float kShadowSpread = 1.15f;
constexpr float kShadowRim = 0.2f;
// The key index of an object's shadow; its renderers count from 0.
constexpr int kShadowIndex = -1;

// Frames a shape must stand still before it joins a batch; a shape that
// keeps stopping and starting waits longer each time, up to the longest.
constexpr int kFirstSettle = 10;
constexpr int kLongestSettle = 600;

// Centimetres are as fine as a size needs to be told apart.
long centi(float v) { return std::lround(std::abs(v) * 100.f); }

}  // namespace

SceneMirror::SceneMirror(Ogre::SceneManager* scene, Ogre::Camera* camera, Ogre::SceneNode* cameraNode,
                         Ogre::Viewport* viewport)
    : scene_(scene),
      camera_(camera),
      cameraNode_(cameraNode),
      viewport_(viewport),
      // Every shape on its own, to compare a batched picture against.
      batching_(std::getenv("TOLVANE_UNBATCHED") == nullptr) {}

SceneMirror::~SceneMirror() { clear(); }

void SceneMirror::clear() {
    for (auto& [key, item] : meshes_) destroy(item);
    for (auto& [key, item] : lights_) destroy(item);
    for (auto& [key, batch] : batches_)
        if (batch.object) scene_->destroyManualObject(batch.object);
    meshes_.clear();
    lights_.clear();
    batches_.clear();
    stats_ = {};
}

void SceneMirror::destroy(MeshItem& item) {
    leaveBatch(item);
    if (item.entity) scene_->destroyEntity(item.entity);
    if (item.node) scene_->destroySceneNode(item.node);
    item = {};
}

void SceneMirror::destroy(LightItem& item) {
    if (item.light) scene_->destroyLight(item.light);
    if (item.node) scene_->destroySceneNode(item.node);
    item = {};
}

const std::string& SceneMirror::meshFor(const eng::MeshRenderer& r) {
    const long sx = centi(r.size.x), sy = centi(r.size.y), sz = centi(r.size.z);
    char key[96];
    std::snprintf(key, sizeof key, "tolvane/mesh/%s/%ld/%ld/%ld", shapeName(r.shape), sx, sy, sz);
    auto it = meshNames_.find(key);
    if (it != meshNames_.end()) return it->second;
    buildPrimitiveMesh(scene_, key, r.shape,
                       {static_cast<float>(sx) / 100.f, static_cast<float>(sy) / 100.f, static_cast<float>(sz) / 100.f});
    return meshNames_[key] = key;
}

const std::string& SceneMirror::materialFor(const eng::MeshRenderer& r) {
    return materials().materialFor(r.material, r.color, r.emissive, r.rim);
}

void SceneMirror::hide(MeshItem& item) {
    leaveBatch(item);
    item.still = 0;
    item.visible = false;
    if (item.shown) item.node->setVisible(false);
    item.shown = false;
}

void SceneMirror::updateMesh(MeshItem& item, const eng::Object& obj, const eng::MeshRenderer& r) {
    const bool visible = obj.activeInHierarchy() && r.enabled();
    if (!item.node) item.node = scene_->getRootSceneNode()->createChildSceneNode();
    if (!visible) {
        hide(item);
        return;
    }

    bool changed = !item.visible;
    item.visible = true;
    const bool sameShape = item.entity && r.shape == item.shape && r.size == item.size;
    const std::string& mesh = sameShape ? item.mesh : meshFor(r);
    item.shape = r.shape;
    item.size = r.size;
    if (item.mesh != mesh) {
        if (item.entity) {
            item.node->detachObject(item.entity);
            scene_->destroyEntity(item.entity);
        }
        item.entity = scene_->createEntity(mesh);
        item.node->attachObject(item.entity);
        item.mesh = mesh;
        item.material.clear();
        changed = true;
    }
    const bool sameLook = !item.material.empty() && r.material == item.kind && r.color == item.color &&
                          r.emissive == item.emissive && r.rim == item.rim;
    const std::string& material = sameLook ? item.material : materialFor(r);
    item.kind = r.material;
    item.color = r.color;
    item.emissive = r.emissive;
    item.rim = r.rim;
    if (item.material != material) {
        item.entity->setMaterialName(material, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
        item.material = material;
        item.queue = 0;
        changed = true;
    }
    item.entity->setCastShadows(r.castShadows);
    const eng::WorldPose pose = obj.worldPose();
    const Ogre::Vector3 position = toOgre(pose.transformPoint(r.offset));
    const Ogre::Quaternion orientation = toOgre(pose.rotation);
    const Ogre::Vector3 scale(std::abs(pose.scale.x), std::abs(pose.scale.y), std::abs(pose.scale.z));
    if (changed || position != item.position || orientation != item.orientation || scale != item.scale) {
        item.node->setPosition(position);
        item.node->setOrientation(orientation);
        item.node->setScale(scale);
        item.position = position;
        item.orientation = orientation;
        item.scale = scale;
        item.box.setNull();
        for (const Ogre::Vector3& corner : item.entity->getMesh()->getBounds().getAllCorners())
            item.box.merge(position + orientation * (scale * corner));
        changed = true;
    }
    // Floors and walls go after what stands on and before them, so that the
    // depth test turns away their hidden pixels before they are shaded;
    // whatever blends goes after every opaque surface.
    const float radius = item.entity->getMesh()->getBoundingSphereRadius() * std::max({scale.x, scale.y, scale.z});
    const uint8_t queue = materials().blends(material) ? kBlendingQueue
                          : radius > kLargeSurfaceRadius ? kLargeSurfaceQueue
                                                         : static_cast<uint8_t>(Ogre::RENDER_QUEUE_MAIN);
    if (item.queue != queue) {
        item.entity->setRenderQueueGroup(queue);
        item.queue = queue;
        changed = true;
    }

    settle(item, changed);
    ++stats_.drawn;
    if (item.batched()) ++stats_.batched;
}

void SceneMirror::settle(MeshItem& item, bool changed) {
    if (changed) {
        leaveBatch(item);
        item.still = 0;
    } else if (++item.still >= item.settle && !item.batched() && item.queue != kBlendingQueue && batching_) {
        // Blended shapes stay apart: they must be sorted back to front.
        joinBatch(item);
    }
    const bool show = !item.batched();
    if (item.shown != show) item.node->setVisible(show);
    item.shown = show;
}

bool SceneMirror::castsShadow(const Ogre::AxisAlignedBox& box) {
    if (box.isNull()) return false;
    const Ogre::Vector3 half = box.getHalfSize();
    // What stands on the floor, is more than a flat mat and smaller than a wall.
    return box.getMinimum().y < kShadowFloorReach && half.y * 2.f >= kShadowLeastHeight &&
           std::max(half.x, half.z) <= kShadowLargestHalf;
}

void SceneMirror::updateShadow(MeshItem& shadow, const Ogre::AxisAlignedBox& box) {
    // The shadow moves when what casts it moved, changed or lost a part.
    bool changed = box != shadow.box;
    if (!shadow.node) {
        shadow.node = scene_->getRootSceneNode()->createChildSceneNode();
        shadow.mesh = shadowMesh();
        shadow.entity = scene_->createEntity(shadow.mesh);
        shadow.material = materials().shadowMaterial();
        shadow.entity->setMaterialName(shadow.material, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
        shadow.entity->setCastShadows(false);
        shadow.queue = kShadowQueue;
        shadow.entity->setRenderQueueGroup(kShadowQueue);
        shadow.node->attachObject(shadow.entity);
        changed = true;
    }
    if (changed) {
        shadow.box = box;
        const Ogre::Vector3 centre = box.getCenter(), size = box.getSize();
        shadow.position = {centre.x, kShadowLift, centre.z};
        shadow.scale = {size.x * kShadowSpread + kShadowRim, 1.f, size.z * kShadowSpread + kShadowRim};
        shadow.node->setPosition(shadow.position);
        shadow.node->setScale(shadow.scale);
    }
    shadow.visible = true;
    settle(shadow, changed);
    ++stats_.shadows;
}

void SceneMirror::layShadows() {
    // Each object's box takes in all of its shapes below it; the shadow goes
    // under the highest object that still stands on the floor on its own,
    // so that a chair lays one and not one per leg.
    groups_.clear();
    for (const auto& [object, own] : ownBoxes_)
        for (const eng::Object* o = object; o; o = o->parent()) groups_[o].merge(own);
    for (const auto& [object, box] : groups_) {
        if (!castsShadow(box)) continue;
        const auto parent = object->parent() ? groups_.find(object->parent()) : groups_.end();
        if (parent != groups_.end() && castsShadow(parent->second)) continue;
        MeshItem& shadow = meshes_[{object->id(), kShadowIndex}];
        shadow.seen = frame_;
        updateShadow(shadow, box);
    }
    ownBoxes_.clear();
}

const std::string& SceneMirror::shadowMesh() {
    static const std::string name = "tolvane/mesh/shadow";
    buildPrimitiveMesh(scene_, name, eng::Shape::Plane, {1.f, 1.f, 1.f});
    return name;
}

std::string SceneMirror::batchKey(const MeshItem& item) { return item.material + '#' + std::to_string(item.queue); }

void SceneMirror::joinBatch(MeshItem& item) {
    if (!primitiveGeometry(item.mesh)) return;  // nothing to merge: it stays on its own
    item.batch = batchKey(item);
    batches_[item.batch].dirty = true;
}

void SceneMirror::leaveBatch(MeshItem& item) {
    if (item.settle == 0) item.settle = kFirstSettle;
    if (!item.batched()) return;
    // The batch it was merged into, whatever its look is now.
    batches_[item.batch].dirty = true;
    item.batch.clear();
    item.settle = std::min(item.settle * 2, kLongestSettle);
}

void SceneMirror::rebuildBatches() {
    std::map<std::string, std::vector<const MeshItem*>> members;
    for (const auto& [key, batch] : batches_)
        if (batch.dirty) members[key];
    if (!members.empty()) {
        for (const auto& [key, item] : meshes_)
            if (auto it = item.batched() ? members.find(item.batch) : members.end(); it != members.end())
                it->second.push_back(&item);
        for (const auto& [key, items] : members) build(batches_[key], items);
    }
    for (auto it = batches_.begin(); it != batches_.end();) it = it->second.object ? std::next(it) : batches_.erase(it);
    stats_.batches = static_cast<int>(batches_.size());
}

void SceneMirror::build(Batch& batch, const std::vector<const MeshItem*>& members) {
    batch.dirty = false;
    if (members.empty()) {
        if (batch.object) scene_->destroyManualObject(batch.object);
        batch.object = nullptr;
        return;
    }
    size_t vertices = 0, indices = 0;
    for (const MeshItem* item : members) {
        const PrimitiveGeometry& g = *primitiveGeometry(item->mesh);
        vertices += g.vertices.size();
        indices += g.indices.size();
    }
    if (!batch.object) {
        batch.object = scene_->createManualObject();
        batch.object->setCastShadows(false);
        scene_->getRootSceneNode()->attachObject(batch.object);
    }
    // Its members share the material and queue its key names.
    Ogre::ManualObject& mo = *batch.object;
    mo.clear();
    mo.estimateVertexCount(vertices);
    mo.estimateIndexCount(indices);
    mo.begin(members.front()->material, Ogre::RenderOperation::OT_TRIANGLE_LIST,
             Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    uint32_t base = 0;
    for (const MeshItem* item : members) {
        const PrimitiveGeometry& g = *primitiveGeometry(item->mesh);
        // The node's own transform, scale first; normals by its inverse transpose.
        for (const PrimitiveGeometry::Vertex& v : g.vertices) {
            mo.position(item->position + item->orientation * (item->scale * v.p));
            mo.normal((item->orientation * (v.n / item->scale)).normalisedCopy());
            mo.textureCoord(v.uv);
        }
        for (const uint32_t i : g.indices) mo.index(base + i);
        base += static_cast<uint32_t>(g.vertices.size());
    }
    mo.end();
    mo.setRenderQueueGroup(members.front()->queue);
}

void SceneMirror::updateLight(LightItem& item, const eng::Object& obj, const eng::Light& l) {
    const bool visible = obj.activeInHierarchy() && l.enabled();
    if (!item.node) {
        item.node = scene_->getRootSceneNode()->createChildSceneNode();
        item.light = scene_->createLight();
        item.node->attachObject(item.light);
    }
    item.light->setVisible(visible);
    if (!visible) return;
    switch (l.kind) {
        case eng::LightKind::Point: item.light->setType(Ogre::Light::LT_POINT); break;
        case eng::LightKind::Spot: item.light->setType(Ogre::Light::LT_SPOTLIGHT); break;
        case eng::LightKind::Directional: item.light->setType(Ogre::Light::LT_DIRECTIONAL); break;
    }
    const eng::Color tinted{l.color.r * l.tint.r, l.color.g * l.tint.g, l.color.b * l.tint.b, l.color.a};
    const Ogre::ColourValue c = toOgre(tinted) * std::max(0.f, l.intensity) * kLampGain;
    item.light->setDiffuseColour(c);
    item.light->setSpecularColour(c * 0.5f);
    if (l.kind != eng::LightKind::Directional) {
        // Soft inverse-square falloff; the programs ease it to nothing at the
        // range, so the cut-off leaves no ring on the floor.
        const float range = std::max(0.01f, l.range);
        item.light->setAttenuation(range, 1.f, 1.f / range, 8.f / (range * range));
    }
    if (l.kind == eng::LightKind::Spot) {
        const float outer = std::clamp(l.spotAngle, 1.f, 179.f);
        item.light->setSpotlightRange(Ogre::Degree(outer * 0.6f), Ogre::Degree(outer), 1.f);
    }
    item.node->setPosition(toOgre(obj.position()));
    item.node->setOrientation(toOgre(obj.rotation()));
    ++stats_.lights;
}

void SceneMirror::updateCamera(const eng::Object& obj, const eng::Camera& c, float gamma) {
    cameraNode_->setPosition(toOgre(obj.position() + obj.rotation() * c.shakeOffset));
    cameraNode_->setOrientation(toOgre(obj.rotation()));
    camera_->setFOVy(Ogre::Degree(std::clamp(c.fieldOfView, 1.f, 170.f)));
    if (c.orthographic) {
        camera_->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
        camera_->setOrthoWindowHeight(2.f * std::max(0.01f, c.orthographicSize));
    } else {
        camera_->setProjectionType(Ogre::PT_PERSPECTIVE);
    }
    camera_->setNearClipDistance(std::max(0.01f, c.nearClip));
    camera_->setFarClipDistance(std::max(c.nearClip + 0.01f, c.farClip));
    // The bare background lies mostly about the edges: it takes part of a flash.
    const float flash = std::isfinite(c.edgeFlash.a) ? std::clamp(c.edgeFlash.a, 0.f, 1.f) * 0.6f : 0.f;
    const eng::Color b = c.background, f = c.edgeFlash;
    const eng::Color background{b.r + (f.r - b.r) * flash, b.g + (f.g - b.g) * flash, b.b + (f.b - b.b) * flash, b.a};
    viewport_->setBackgroundColour(gammaCorrected(toOgre(background), gamma));
    SceneLook look;
    look.fogColour = toOgre(c.fogColor);
    look.fogStart = c.fogStart;
    look.fogEnd = c.fogEnd;
    look.gamma = gamma;
    look.edgeFlash = toOgre(c.edgeFlash);
    setSceneLook(look);
    scene_->setAmbientLight(toOgre(c.ambient));
}

void SceneMirror::sync(const eng::World& world) {
    ++frame_;
    stats_ = {};
    const eng::Object* cameraObject = nullptr;
    const eng::Camera* camera = nullptr;
    for (const eng::Object* obj : world.allObjects()) {
        int meshIndex = 0, lightIndex = 0;
        for (const auto& c : obj->components()) {
            if (auto* r = dynamic_cast<const eng::MeshRenderer*>(c.get())) {
                MeshItem& item = meshes_[{obj->id(), meshIndex++}];
                item.seen = frame_;
                updateMesh(item, *obj, *r);
                ++stats_.meshes;
                if (item.visible && r->castShadows && item.queue != kBlendingQueue) ownBoxes_[obj].merge(item.box);
            } else if (auto* l = dynamic_cast<const eng::Light*>(c.get())) {
                LightItem& item = lights_[{obj->id(), lightIndex++}];
                item.seen = frame_;
                updateLight(item, *obj, *l);
            } else if (auto* cam = dynamic_cast<const eng::Camera*>(c.get())) {
                if (!camera && cam->isActiveAndEnabled()) {
                    camera = cam;
                    cameraObject = obj;
                }
            }
        }
    }
    layShadows();
    // What was not seen belongs to objects that are gone.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        destroy(it->second);
        it = meshes_.erase(it);
    }
    rebuildBatches();
    for (auto it = lights_.begin(); it != lights_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        destroy(it->second);
        it = lights_.erase(it);
    }
    stats_.camera = camera != nullptr;
    const auto* picture = world.system<eng::PictureSettings>();
    materials().setGamma(picture ? picture->gamma : 1.f);  // it keeps 1 for a gamma that is no use
    const float gamma = materials().gamma();
    stats_.gamma = gamma;
    if (camera) {
        updateCamera(*cameraObject, *camera, gamma);
        viewport_->setVisibilityMask(0xFFFFFFFF);
    } else {
        // No camera: nothing of the scene is seen, only the overlay.
        viewport_->setBackgroundColour(Ogre::ColourValue::Black);
        viewport_->setVisibilityMask(0);
    }
}

}  // namespace tolvane::app
