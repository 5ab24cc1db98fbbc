#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace eng {

Object::Object(uint64_t id, std::string name, World* world, Template* tmpl)
    : id_(id), name_(std::move(name)), world_(world), template_(tmpl) {
    touchTransform();
}

// Components are destroyed before this destructor ends the object's lifetime, after which Refs to
// the object read as null.
Object::~Object() {
    components_.clear();
    lifetime_.end();
}

void Object::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    if (world_) {
        world_->structureChanged();
        world_->compositionChanged();
    }
    if (world_ && activeInHierarchy_) world_->componentAdded(c);
}

void Object::removeComponent(Component& component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it == components_.end()) return;
    if (world_) {
        if (component.enabledCalled_) {
            component.enabledCalled_ = false;
            component.onDisable();
        }
        world_->stopCoroutinesOf(component);
        if (component.awoken_) component.onDestroy();
    }
    // The hooks above may have added components; find it again.
    it = std::find_if(components_.begin(), components_.end(),
                      [&](const auto& p) { return p.get() == &component; });
    if (it != components_.end()) components_.erase(it);
    if (world_) {
        world_->structureChanged();
        world_->compositionChanged();
    }
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root has no parent to hold it back, so it counts as having an active one.
    if (world_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Switching on an object under an inactive parent changes its own flag but ends here, with no
    // hooks run.
    if (now == activeInHierarchy_) return;
    if (now) {
        // Everything that comes active with this object is active before the
        // first of its hooks runs, so a parent's enable hook sees its
        // children in look-ups; the hooks then run parents first.
        std::vector<Object*> woken;
        markActive(woken);
        world_->runActivationHooks(woken);
        return;
    }
    activeInHierarchy_ = false;
    world_->structureChanged();
    world_->onObjectDeactivated(*this);
    // A hook may have changed our own state; children follow what holds now.
    const std::vector<Object*> kids = children_;
    for (Object* child : kids) child->refreshActive(activeInHierarchy_);
}

void Object::markActive(std::vector<Object*>& woken) {
    activeInHierarchy_ = true;
    world_->structureChanged();
    woken.push_back(this);
    // A child switched off by its own flag keeps its whole subtree out of the list.
    for (Object* child : children_)
        if (child->activeSelf_ && !child->activeInHierarchy_) child->markActive(woken);
}

void Object::setParent(Object* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isDescendantOf(this)) return;  // would make a cycle
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    touchTransform();
    // What lies under which object changed, though maybe not what is active.
    if (world_) world_->structureChanged();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    if (world_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

Object* Object::findChild(std::string_view name) const {
    for (Object* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool Object::isDescendantOf(const Object* ancestor) const {
    for (const Object* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

Object& Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// Each part is composed exactly as the one-part accessors would, so the
// values are the same to the bit; one walk instead of one per part and level.
WorldPose Object::worldPose() const {
    if (!parent_) return {localPosition_, localRotation_, localScale_};
    const WorldPose p = parent_->worldPose();
    return {p.transformPoint(localPosition_), p.rotation * localRotation_, p.scale * localScale_};
}

Vec3 Object::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Object::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Scales multiply axis by axis and ignore rotation, so the skew of a rotated child under an
// unevenly scaled parent is not represented.
Vec3 Object::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Object::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    touchTransform();
}

void Object::setRotation(Quat world) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
    touchTransform();
}

Vec3 Object::transformPoint(Vec3 local) const { return worldPose().transformPoint(local); }

// Undoes the pose in reverse order: position, rotation, then scale. With position x = 1, no
// rotation and scale 2, world x = 5 gives (5 - 1) / 2 = 2. An axis of scale 0 is left undivided.
Vec3 Object::inverseTransformPoint(Vec3 world) const {
    const WorldPose pose = worldPose();
    const Vec3 s = pose.scale;
    const Vec3 v = glm::inverse(pose.rotation) * (world - pose.position);
    return Vec3(s.x != 0 ? v.x / s.x : v.x, s.y != 0 ? v.y / s.y : v.y, s.z != 0 ? v.z / s.z : v.z);
}

}  // namespace eng
