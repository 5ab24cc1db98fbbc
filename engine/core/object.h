#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a place in a
// hierarchy, a transform and components. Objects live in a World (the
// running scene) or in a Template (kept outside every scene).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class World;
class Template;

// An object's world transform, all three parts found in one walk up the hierarchy.
struct WorldPose {
    Vec3 position{0.f};
    Quat rotation = identityRotation();
    Vec3 scale{1.f};
    Vec3 transformPoint(Vec3 local) const { return position + rotation * (scale * local); }
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    // Identity and classification.
    uint64_t id() const { return id_; }  // creation order: the engine's look-up order
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // Activation: hooks fire as the active state of the hierarchy changes.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Hierarchy. Children are listed in the order they were attached.
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Re-parents, keeping the world transform when `keepWorld` is set.
    void setParent(Object* parent, bool keepWorld = true);
    Object* findChild(std::string_view name) const;  // direct children only
    bool isDescendantOf(const Object* ancestor) const;
    Object& root();

    // Transform. Local values are relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touchTransform();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = q;
        touchTransform();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touchTransform();
    }
    Vec3 position() const;  // world
    Quat rotation() const;  // world
    Vec3 lossyScale() const;
    WorldPose worldPose() const;
    // When this object's own transform or its parent last changed, on a clock
    // that all objects share: a world pose found at clock value T still holds
    // while no object from here up to the root has a later stamp.
    uint64_t transformStamp() const { return transformStamp_; }
    // The latest transformStamp of this object and every object under it:
    // no world pose in the subtree changed since T while this is at most T
    // and no object above has a later transformStamp.
    uint64_t subtreeStamp() const { return subtreeStamp_; }
    static uint64_t transformClock() { return transformClock_.load(std::memory_order_relaxed); }
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 transformPoint(Vec3 local) const;  // local point to world
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Components, in the order they were added.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive children are skipped unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (Object* child : children_) {
            if (!includeInactive && !child->activeSelf()) continue;
            if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Calls f on each component there now that is still alive, active and
    // enabled when its turn comes: a hook may add or remove components.
    template <class F>
    void forEachLiveComponent(F&& f) const {
        std::vector<Ref<Component>> now;
        now.reserve(components_.size());
        for (const auto& c : components_) now.emplace_back(c.get());
        for (const auto& ref : now)
            if (Component* c = ref.get(); c && c->isActiveAndEnabled()) f(*c);
    }
    // Removes a component at once (its disable and destroy hooks run).
    void removeComponent(Component& component);

    World* world() const { return world_; }
    Template* owningTemplate() const { return template_; }
    bool destroyRequested() const { return destroyRequested_; }
    Lifetime& lifetime() { return lifetime_; }
    const Lifetime& lifetime() const { return lifetime_; }

private:
    friend class World;
    friend class Template;
    Object(uint64_t id, std::string name, World* world, Template* tmpl);
    void attach(std::unique_ptr<Component> component);
    void refreshActive(bool parentActive);
    void markActive(std::vector<Object*>& woken);  // this and its shown descendants, pre-order
    void touchTransform() {
        transformStamp_ = transformClock_.fetch_add(1, std::memory_order_relaxed) + 1;
        for (Object* o = this; o; o = o->parent_) o->subtreeStamp_ = transformStamp_;
    }

    static inline std::atomic<uint64_t> transformClock_{0};

    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vec3 localPosition_{0.f};
    Quat localRotation_ = identityRotation();
    Vec3 localScale_{1.f};
    uint64_t transformStamp_ = 0;
    uint64_t subtreeStamp_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    World* world_ = nullptr;
    Template* template_ = nullptr;
    Lifetime lifetime_;
};

}  // namespace eng
