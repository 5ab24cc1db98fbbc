/*
 * Runs the scene's colliders and rigid bodies through a Bullet world, one fixed step at a time,
 * and answers ray and overlap queries from the scene's own transforms instead of from Bullet. A
 * step copies the scene into Bullet, sweeps fast bodies, simulates, writes transforms back and
 * then calls the contact hooks, each stage relying on what the one before left in the state
 * records. Records are keyed by a growing serial, so iteration follows registration order. A
 * removed record leaves Bullet at once but is freed only in the next sync, because other records
 * and compounds may still point into it.
 */
#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/shape_queries.h"

namespace eng {

namespace {

constexpr float kContactOffset = 0.01f;  // colliders this close count as touching
// Floors for sizes and mass. A collider scaled to zero still gets a valid shape, and a body whose
// mass is set to 0 does not turn into Bullet's massless, static kind.
constexpr float kMinSize = 1e-3f;
constexpr float kMinMass = 1e-3f;
// Broadphase groups: scenery never pairs with scenery.
constexpr int kGroupScenery = 1;
constexpr int kGroupBodies = 2;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

Quat unit(Quat q) {
    const float len = std::sqrt(glm::dot(q, q));
    // Written as a negated comparison so that NaN also ends up as the identity. A zero quaternion
    // cannot be normalised and gets the same answer.
    if (!(len > 1e-12f)) return identityRotation();
    q.w /= len;
    q.x /= len;
    q.y /= len;
    q.z /= len;
    return q;
}

btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

Quat toQuat(const btQuaternion& b) {
    Quat q;
    q.w = b.w();
    q.x = b.x();
    q.y = b.y();
    q.z = b.z();
    return q;
}

btTransform toBt(Vec3 position, Quat rotation) { return btTransform(toBt(unit(rotation)), toBt(position)); }

// A collider's primitive at the given absolute scale, centred on its origin.
PlacedShape shapeAtScale(const Collider& c, Vec3 scale) {
    PlacedShape s;
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        s.kind = ShapeKind::Box;
        // Half extents are half the scaled size: size 2 at scale 3 gives 3. The scale passed in
        // must already be absolute, or a mirrored object would collapse to the minimum size.
        s.halfExtents = glm::max(glm::abs(box->size) * scale * 0.5f, Vec3(kMinSize));
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        s.kind = ShapeKind::Sphere;
        // A sphere stays a sphere under uneven scale by following the largest axis: radius 0.5 at
        // scale (1, 2, 1) becomes 1.
        s.radius = std::max(std::abs(sphere->radius) * std::max({scale.x, scale.y, scale.z}), kMinSize);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        s.kind = ShapeKind::Capsule;
        // The capsule stands along Y, so X and Z scale its radius and Y its height. The height
        // includes both caps: radius 0.5 and height 2 leave a half segment of 0.5, while height 1
        // or less leaves 0.
        s.radius = std::max(std::abs(capsule->radius) * std::max(scale.x, scale.z), kMinSize);
        s.halfSegment = std::max(std::abs(capsule->height) * scale.y * 0.5f - s.radius, 0.f);
    }
    return s;
}

// Compares dimensions only. Position and rotation are left out, so a collider that merely moves
// keeps its Bullet shape.
bool sameSize(const PlacedShape& a, const PlacedShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.halfSegment == b.halfSegment;
}

std::unique_ptr<btCollisionShape> makeShape(const PlacedShape& s) {
    switch (s.kind) {
        case ShapeKind::Box:
            return std::make_unique<btBoxShape>(toBt(s.halfExtents));
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeKind::Capsule:
            // A capsule with no straight part is just a ball. Otherwise Bullet wants the full
            // distance between the cap centres, hence twice the half segment.
            if (s.halfSegment <= 0.f) return std::make_unique<btSphereShape>(s.radius);
            return std::make_unique<btCapsuleShape>(s.radius, 2.f * s.halfSegment);
    }
    return std::make_unique<btSphereShape>(s.radius);
}

bool usable(const Object* o) { return o && o->activeInHierarchy() && !o->destroyRequested(); }

}  // namespace

// --- simulation state -----------------------------------------------------------

struct BodyState;
struct ColliderState;

// What the user pointer of a simulation object leads to.
struct SimOwner {
    ColliderState* collider = nullptr;  // scenery and triggers: one collider each
    BodyState* body = nullptr;          // bodies: their solid colliders, in child order
};

// Where a collider was last found, kept while nothing from its object up to
// the root has moved and its own sizes are the same.
struct Placement {
    bool valid = false;
    // Holds for as long as no object from the collider's own up to the root carries a later stamp
    // than this.
    uint64_t at = 0;  // the objects' transform clock when found
    Vec3 center{0.f};
    Vec3 dims{0.f};
    PlacedShape shape;                   // rotation made unit length
    Quat rotation = identityRotation();  // the object's, as it is
    float reach = 0.f;                   // bounding radius about shape.position
};

enum class ColliderKind { Box, Sphere, Capsule, Other };

// One registered collider. The owning map holds it by pointer, so its address stays fixed while
// indices, body member lists and Bullet user pointers refer to it.
struct ColliderState {
    uint64_t serial = 0;
    Collider* collider = nullptr;
    Object* object = nullptr;
    ColliderKind kind = ColliderKind::Other;
    Placement placement;
    // Resolved at every step.
    BodyState* body = nullptr;
    // Taken from the component in sync. Queries read the component itself, so they see a change
    // before the next step does.
    bool trigger = false;
    PlacedShape size;  // what `shape` was built from
    std::unique_ptr<btCollisionShape> shape;
    // Raised in the first pass of sync and lowered in the second, after syncSolo has had its
    // chance to react.
    bool shapeChanged = false;
    // Scenery and triggers are simulation objects of their own; solid colliders
    // of a body are children of the body's compound shape instead.
    std::unique_ptr<btCollisionObject> solo;
    bool soloInWorld = false;
    int soloGroup = 0;
    int soloFlags = 0;
    // The pose last handed to Bullet, kept so that an unmoved object skips the transform update.
    Vec3 soloPosition{0.f};
    Quat soloRotation = identityRotation();
    SimOwner owner;
};

// A solid collider in a body's compound, placed in the body's frame.
struct CompoundChild {
    uint64_t serial = 0;
    // Part of the comparison on purpose: a resized collider has a new shape at a new address,
    // which makes the lists differ and the compound rebuild. The old shape is still alive when the
    // new one is allocated, so the address cannot be the same.
    const btCollisionShape* shape = nullptr;
    Vec3 position{0.f};
    Quat rotation = identityRotation();
    bool operator==(const CompoundChild& o) const {
        return serial == o.serial && shape == o.shape && position == o.position && rotation == o.rotation;
    }
};

struct BodyState {
    uint64_t serial = 0;
    Rigidbody* rb = nullptr;
    Object* object = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool kinematic = false;
    float mass = 0.f;
    std::vector<CompoundChild> children;  // wanted this step
    std::vector<CompoundChild> built;     // what the compound holds
    // Contact points name a child by its index, and this list turns that index back into a
    // collider, so it must stay in step with `children`. It is refilled at every sync.
    std::vector<ColliderState*> members;  // colliders of `children`, same order
    // The object's transform as last given to or taken from the simulation:
    // any other value means game code moved it.
    Vec3 lastPosition{0.f};
    Quat lastRotation = identityRotation();
    // Where the step began. writeBack returns frozen axes to these values.
    Vec3 stepStartPosition{0.f};
    Quat stepStartRotation = identityRotation();
    // Set when game code wrote the velocity. The step then runs without gravity and writeBack adds
    // it afterwards.
    bool gravityAfterStep = false;
    // What `rb.ignoreCollisionsWith` stands for in the simulation, as last told to it.
    std::vector<const btCollisionObject*> ignoring;
    SimOwner owner;
};

struct PairKey {
    // Object ids come first so that hooks run in object order. The serials tell apart several
    // colliders on the same object.
    uint64_t objectA, serialA, objectB, serialB;
    auto operator<=>(const PairKey&) const = default;
};

struct TouchingPair {
    bool trigger = false;
    Ref<Object> a, b;          // the colliders' objects
    Ref<Object> bodyA, bodyB;  // their bodies' objects, when different
};

namespace {

// Settled once at registration, so that later size checks can use static casts instead of
// repeating these dynamic ones for every query.
ColliderKind kindOf(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return ColliderKind::Box;
    if (dynamic_cast<const SphereCollider*>(&c)) return ColliderKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ColliderKind::Capsule;
    return ColliderKind::Other;
}

// The sizes a collider's shape is made from, by kind.
Vec3 dimsOf(const ColliderState& cs) {
    switch (cs.kind) {
        case ColliderKind::Box: return static_cast<const BoxCollider*>(cs.collider)->size;
        case ColliderKind::Sphere: return Vec3(static_cast<const SphereCollider*>(cs.collider)->radius, 0.f, 0.f);
        case ColliderKind::Capsule: {
            const auto* c = static_cast<const CapsuleCollider*>(cs.collider);
            return Vec3(c->radius, c->height, 0.f);
        }
        case ColliderKind::Other: break;
    }
    return Vec3(0.f);
}

// Where the collider is right now: the kept placement while it holds, else
// found again from its world pose.
const Placement& placementOf(ColliderState& cs) {
    Placement& p = cs.placement;
    const Collider& c = *cs.collider;
    const Vec3 dims = dimsOf(cs);
    // The centre and sizes are compared by value here, while object movement is detected through
    // stamps below.
    bool holds = p.valid && c.center == p.center && dims == p.dims;
    // Any ancestor can move the collider, so the walk goes to the root and stops at the first
    // later stamp. With a placement found at clock 10, a parent stamped 12 forces a new one.
    for (const Object* o = cs.object; holds && o; o = o->parent()) holds = o->transformStamp() <= p.at;
    if (holds) return p;
    const WorldPose pose = cs.object->worldPose();
    p.shape = shapeAtScale(c, glm::abs(pose.scale));
    p.shape.position = pose.transformPoint(c.center);
    p.shape.rotation = unit(pose.rotation);
    // Kept unnormalised beside the unit version in `shape`. syncSolo compares this one from step
    // to step and toBt normalises it on the way to Bullet.
    p.rotation = pose.rotation;
    p.center = c.center;
    p.dims = dims;
    switch (p.shape.kind) {
        // Radius of a sphere around the shape's centre that contains all of it: the corner
        // distance for a box, the tip of a cap for a capsule.
        case ShapeKind::Box: p.reach = glm::length(p.shape.halfExtents); break;
        case ShapeKind::Sphere: p.reach = p.shape.radius; break;
        case ShapeKind::Capsule: p.reach = p.shape.radius + p.shape.halfSegment; break;
    }
    p.at = Object::transformClock();
    p.valid = true;
    return p;
}

// False only when the ray cannot come near the shape's bounding sphere
// within maxDistance: a margin for rounding, and anything not a number left
// to the exact test.
bool mayHit(const Placement& p, Vec3 origin, Vec3 dir, float maxDistance) {
    const Vec3 toCentre = p.shape.position - origin;
    // Finds the point of the ray segment nearest to the centre, which needs a unit `dir`. With the
    // centre 10 ahead, a reach of 1 and a maxDistance of 5, the nearest point is at 5 and the gap
    // is 5, so the shape is skipped.
    const float along = std::clamp(glm::dot(toCentre, dir), 0.f, maxDistance);
    const Vec3 off = toCentre - dir * along;
    const float reach = p.reach * 1.001f + 1e-3f;
    return !(glm::dot(off, off) > reach * reach);
}

}  // namespace

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Declaration order matters here. Members are destroyed in reverse, so the dynamics world goes
    // before the solver, broadphase, dispatcher and configuration it points to.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btSphereShape> placeholder;  // bodies without solid colliders

    Vec3 gravity{0.f, -9.81f, 0.f};
    // Shared by colliders and bodies and only ever counted up, so a serial is never given out
    // twice and a stale one finds nothing.
    uint64_t nextSerial = 1;
    std::map<uint64_t, std::unique_ptr<ColliderState>> colliders;  // registration order
    std::unordered_map<const Collider*, ColliderState*> colliderOf;
    std::map<uint64_t, std::unique_ptr<BodyState>> bodies;
    std::unordered_map<const Rigidbody*, BodyState*> bodyOf;
    // Lets bodyFor climb the hierarchy with one lookup per object. It also enforces a single
    // simulated body per object.
    std::unordered_map<const Object*, BodyState*> bodyOnObject;
    // Left the simulation; compounds may still point at their shapes until the
    // next step rebuilds them.
    std::vector<std::unique_ptr<ColliderState>> leftColliders;
    std::vector<std::unique_ptr<BodyState>> leftBodies;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    // Pairs found in the last step, which the next step compares against to tell enter, stay and
    // exit apart.
    std::map<PairKey, TouchingPair> touching;

    BodyState* bodyFor(const Object& o) const;
    void sync();
    void syncSolo(ColliderState& cs);
    void syncBody(BodyState& bs);
    void applyMass(BodyState& bs, float mass, bool kinematic);
    void syncIgnored(BodyState& bs);
    void sweepFastBodies(float dt);
    void removeSolo(ColliderState& cs);
    void writeBack(float dt);
    void deliverContacts();
    ColliderState* resolve(const SimOwner& owner, int childIndex) const;
    bool mayTouch(const ColliderState& a, const ColliderState& b) const;
    bool stillTouching(const PairKey& key) const;
};

PhysicsWorld::Impl::Impl() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         config.get());
    dynamics->setGravity(toBt(gravity));
    placeholder = std::make_unique<btSphereShape>(0.05f);
}

PhysicsWorld::Impl::~Impl() {
    // Everything must leave the dynamics world while it still exists and before the objects are
    // freed, since the world keeps raw pointers to them. Bodies are then released before the
    // colliders whose shapes their compounds refer to.
    for (auto& [serial, cs] : colliders) removeSolo(*cs);
    for (auto& cs : leftColliders) removeSolo(*cs);
    for (auto& [serial, bs] : bodies)
        if (bs->inWorld) dynamics->removeRigidBody(bs->body.get());
    touching.clear();
    bodies.clear();
    leftBodies.clear();
    colliders.clear();
    leftColliders.clear();
}

BodyState* PhysicsWorld::Impl::bodyFor(const Object& o) const {
    // The nearest body wins, starting with the object itself. A collider on a wheel that has its
    // own body belongs to the wheel, even when the car above has a body too.
    for (const Object* p = &o; p; p = p->parent())
        if (auto it = bodyOnObject.find(p); it != bodyOnObject.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::Impl::removeSolo(ColliderState& cs) {
    if (!cs.soloInWorld) return;
    dynamics->removeCollisionObject(cs.solo.get());
    cs.soloInWorld = false;
}

// Brings the simulation in line with the scene: who belongs to which body,
// shapes, transforms moved by game code, settings and velocities written.
void PhysicsWorld::Impl::sync() {
    // First pass: settle the body, trigger state and shape of every collider. The later passes
    // rely on these being current.
    for (auto& [serial, cs] : colliders) {
        cs->body = bodyFor(*cs->object);
        cs->trigger = cs->collider->isTrigger;
        const PlacedShape& size = placementOf(*cs).shape;
        if (!cs->shape || !sameSize(size, cs->size)) {
            // The old shape is parked, not freed, because a compound or a collision object in the
            // world still points at it until syncBody or syncSolo has replaced it.
            if (cs->shape) retiredShapes.push_back(std::move(cs->shape));
            cs->shape = makeShape(size);
            cs->size = size;
            cs->shapeChanged = true;
        }
    }
    for (auto& [serial, bs] : bodies) {
        // Emptied here and refilled by the next loop, so a collider that changed body or became a
        // trigger drops out of its old body by itself.
        bs->children.clear();
        bs->members.clear();
    }
    for (auto& [serial, cs] : colliders) {
        if (cs->body && !cs->trigger) {
            // It may have been scenery or a trigger until now, and staying in the world on its own
            // as well would make it collide twice. The collision object is kept for a later
            // return.
            removeSolo(*cs);
            // The centre in the body's frame, from local transforms only, so it
            // does not wobble with rounding as the body moves.
            Vec3 p = cs->collider->center;
            Quat q = identityRotation();
            // Climbs from the collider's object to the body's and applies each local transform on
            // the way. A centre of (1, 0, 0) on a child at (0, 2, 0) with scale 2 and no rotation
            // becomes (2, 2, 0). On the body's own object the loop does not run.
            for (const Object* o = cs->object; o != cs->body->object; o = o->parent()) {
                p = o->localPosition() + o->localRotation() * (o->localScale() * p);
                q = o->localRotation() * q;
            }
            // The loop stops below the body, so the body's own scale is still missing. Its
            // rotation and position are left out because Bullet applies those. At body scale 3,
            // (2, 2, 0) becomes (6, 6, 0).
            p = cs->body->object->lossyScale() * p;
            cs->body->children.push_back({cs->serial, cs->shape.get(), p, unit(q)});
            cs->body->members.push_back(cs.get());
        } else {
            syncSolo(*cs);
        }
        cs->shapeChanged = false;
    }
    // Runs after the loop above because a compound is built from the complete child list.
    for (auto& [serial, bs] : bodies) syncBody(*bs);
    // After every body exists, so that a body ignores one created in the same step.
    for (auto& [serial, bs] : bodies) syncIgnored(*bs);
    // Only now does nothing in the world use the old shapes and compounds, and no collider record
    // points at a removed body. Clearing any earlier would leave such pointers dangling.
    leftColliders.clear();
    leftBodies.clear();
    retiredShapes.clear();
    retiredCompounds.clear();
}

void PhysicsWorld::Impl::syncSolo(ColliderState& cs) {
    // A collider with a body reaches this method only as a trigger. It joins the bodies group, so
    // it can meet scenery as well as other bodies, and counts as kinematic because it moves with
    // its object. Without a body it is static and pairs with bodies alone.
    const bool onBody = cs.body != nullptr;
    const int group = onBody ? kGroupBodies : kGroupScenery;
    const int mask = onBody ? (kGroupScenery | kGroupBodies) : kGroupBodies;
    int flags = onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!cs.solo) {
        cs.solo = std::make_unique<btCollisionObject>();
        cs.owner.collider = &cs;
        cs.solo->setUserPointer(&cs.owner);
    }
    // Bullet stores the group and mask when an object is added and caches contact data for its
    // shape, so these changes need a removal and a fresh insertion. Switching isTrigger on
    // scenery, for example, changes the flags and lands here. A plain move does not.
    const bool rejoin = !cs.soloInWorld || cs.shapeChanged || group != cs.soloGroup || flags != cs.soloFlags;
    if (rejoin) removeSolo(cs);
    const Placement& placed = placementOf(cs);
    const Vec3 position = placed.shape.position;
    const Quat rotation = placed.rotation;
    if (rejoin || position != cs.soloPosition || rotation != cs.soloRotation) {
        cs.solo->setWorldTransform(toBt(position, rotation));
        cs.soloPosition = position;
        cs.soloRotation = rotation;
    }
    // Read by the solver at each step, so these can change without rejoining.
    cs.solo->setFriction(cs.collider->friction);
    cs.solo->setRestitution(cs.collider->bounciness);
    if (rejoin) {
        cs.solo->setCollisionShape(cs.shape.get());
        cs.solo->setCollisionFlags(flags);
        // Bullet skips a pair when both sides are asleep. Keeping the object awake lets a trigger
        // on a body notice scenery or another resting object.
        cs.solo->forceActivationState(DISABLE_DEACTIVATION);
        dynamics->addCollisionObject(cs.solo.get(), group, mask);
        cs.soloInWorld = true;
        cs.soloGroup = group;
        cs.soloFlags = flags;
    }
}

void PhysicsWorld::Impl::applyMass(BodyState& bs, float mass, bool kinematic) {
    btRigidBody& body = *bs.body;
    // The flags are read before setMassProps touches them and written back after it, with the
    // static and kinematic bits rebuilt from `kinematic`.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        body.setMassProps(0.f, btVector3(0.f, 0.f, 0.f));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // Bullet estimates a compound's inertia from its bounding box. With no compound, the solid
        // ball formula 0.4 * m * r * r with r = 0.5 is used: mass 2 gives 0.2 on each axis.
        btVector3 inertia(0.f, 0.f, 0.f);
        if (bs.compound)
            bs.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1.f, 1.f, 1.f) * (0.4f * mass * 0.25f);  // a half-metre ball
        body.setMassProps(mass, inertia);
    }
    body.setCollisionFlags(flags);  // setMassProps marks massless bodies static
    body.updateInertiaTensor();
    // Remembered so that syncBody can tell a later change. For a kinematic body this is the
    // component's mass, while Bullet itself holds 0.
    bs.mass = mass;
    bs.kinematic = kinematic;
}

void PhysicsWorld::Impl::syncBody(BodyState& bs) {
    Rigidbody& rb = *bs.rb;
    const Object& o = *bs.object;
    const bool kinematic = rb.isKinematic;
    const float mass = std::max(rb.mass, kMinMass);
    const WorldPose pose = o.worldPose();
    const Vec3 position = pose.position;
    const Quat rotation = pose.rotation;

    // The Bullet body is made at the first step after registration. It starts on the placeholder
    // shape, and the block below gives it its real one, since it is not in the world yet.
    if (!bs.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, placeholder.get());
        bs.body = std::make_unique<btRigidBody>(info);
        bs.owner.body = &bs;
        bs.body->setUserPointer(&bs.owner);
        // Without this flag addRigidBody would put the world's gravity on the body, overriding the
        // per-body choice made further down.
        bs.body->setFlags(bs.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bs.body->setLinearVelocity(toBt(rb.velocity_));
        bs.body->setAngularVelocity(toBt(rb.angularVelocity_));
    }
    btRigidBody& body = *bs.body;
    // Any difference in the child list counts: a collider added, removed, resized or moved within
    // the body. A body not yet in the world takes this path too.
    const bool reshape = bs.children != bs.built || !bs.inWorld;
    if (reshape || kinematic != bs.kinematic) {
        // The body leaves the world before its shape or kind changes, which also discards the
        // broadphase pairs and contacts that belonged to the old setup.
        if (bs.inWorld) dynamics->removeRigidBody(&body);
        bs.inWorld = false;
        if (reshape) {
            // Moving it out leaves `compound` null, which applyMass reads as a body without solid
            // colliders. The body still points at the old compound until setCollisionShape below,
            // so it has to stay alive.
            if (bs.compound) retiredCompounds.push_back(std::move(bs.compound));
            if (!bs.children.empty()) {
                bs.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs.children.size()));
                for (const CompoundChild& child : bs.children)
                    bs.compound->addChildShape(toBt(child.position, child.rotation),
                                               const_cast<btCollisionShape*>(child.shape));
                body.setCollisionShape(bs.compound.get());
            } else {
                body.setCollisionShape(placeholder.get());
            }
            bs.built = bs.children;
        }
        // Must follow the compound's construction, since the inertia comes from it.
        applyMass(bs, mass, kinematic);
        body.forceActivationState(DISABLE_DEACTIVATION);
        const btTransform t = toBt(position, rotation);
        body.setWorldTransform(t);
        // Setting both transforms tells Bullet that the body has not travelled, so a kinematic
        // body that joins here does not get a velocity from the jump.
        body.setInterpolationWorldTransform(t);
        bs.lastPosition = position;
        bs.lastRotation = rotation;
        // A body without solid colliders still moves but touches nothing.
        const bool solid = !bs.children.empty();
        dynamics->addRigidBody(&body, solid ? kGroupBodies : 0, solid ? (kGroupScenery | kGroupBodies) : 0);
        bs.inWorld = true;
    } else if (position != bs.lastPosition || rotation != bs.lastRotation) {
        // Game code moved it: a teleport for a dynamic body; a kinematic body
        // sweeps there over the step, pushing what is in the way.
        const btTransform t = toBt(position, rotation);
        body.setWorldTransform(t);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
        // its interpolation transform is left behind on purpose. A move of 1 unit with dt 0.02
        // reads as 50 units per second. A dynamic body gets both, as a teleport carries no speed.
        if (!kinematic) body.setInterpolationWorldTransform(t);
        bs.lastPosition = position;
        bs.lastRotation = rotation;
    }
    // Covers a mass change alone, which needs no rejoin. After the branch above the two values
    // already agree and this does nothing.
    if (!kinematic && mass != bs.mass) applyMass(bs, mass, kinematic);

    // Bullet takes damping as the share of velocity lost per second, so 1 stops the body. With
    // drag 0.5 and dt 0.02, about 98.6 percent of the speed survives a step.
    body.setDamping(std::clamp(rb.drag, 0.f, 1.f), std::clamp(rb.angularDrag, 0.f, 1.f));
    if (!bs.members.empty()) {
        // Bullet keeps one friction and one bounciness per body, so the first registered solid
        // collider speaks for the whole compound.
        body.setFriction(bs.members.front()->collider->friction);
        body.setRestitution(bs.members.front()->collider->bounciness);
    }
    // Taken before the sweep and the simulation, so writeBack can undo whatever they do along a
    // frozen axis.
    bs.stepStartPosition = position;
    bs.stepStartRotation = unit(rotation);
    bs.gravityAfterStep = false;
    if (kinematic) {
        // Writes and forces meant for a dynamic body are dropped. If kept, they would all take
        // effect at once when the body stops being kinematic.
        rb.velocityWritten_ = rb.angularVelocityWritten_ = false;
        rb.force_ = rb.impulse_ = Vec3(0.f);
        return;
    }
    const uint32_t c = rb.constraints;
    // A factor of 0 blocks forces and impulses along an axis but leaves existing velocity alone.
    // That is why the velocities below are multiplied as well: with Y frozen, (3, -2, 0) becomes
    // (3, 0, 0).
    const btVector3 linear((c & FreezePositionX) ? 0.f : 1.f, (c & FreezePositionY) ? 0.f : 1.f,
                           (c & FreezePositionZ) ? 0.f : 1.f);
    const btVector3 angular((c & FreezeRotationX) ? 0.f : 1.f, (c & FreezeRotationY) ? 0.f : 1.f,
                            (c & FreezeRotationZ) ? 0.f : 1.f);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    if (rb.velocityWritten_) {
        body.setLinearVelocity(toBt(rb.velocity_) * linear);
        rb.velocityWritten_ = false;
        // Lets the body travel this step at exactly the velocity that was written. Leaving damping
        // and contacts aside, 5 upward with dt 0.02 moves it 0.1, and writeBack then lowers the
        // speed to about 4.80 under default gravity.
        bs.gravityAfterStep = true;
    } else {
        // An axis may have been frozen while the body was moving, so leftover speed is removed
        // even when nothing was written.
        body.setLinearVelocity(body.getLinearVelocity() * linear);
    }
    if (rb.angularVelocityWritten_) {
        body.setAngularVelocity(toBt(rb.angularVelocity_) * angular);
        rb.angularVelocityWritten_ = false;
    } else {
        body.setAngularVelocity(body.getAngularVelocity() * angular);
    }
    // Bullet turns the acceleration into a force using the current mass, so this has to come after
    // applyMass. It is set at every step because gravity, useGravity and the delay can all change.
    body.setGravity(rb.useGravity && !bs.gravityAfterStep ? toBt(gravity) : btVector3(0.f, 0.f, 0.f));
    if (rb.force_ != Vec3(0.f)) body.applyCentralForce(toBt(rb.force_));
    // An impulse changes the velocity at once, so sweepFastBodies already counts it. A force acts
    // only during the simulation. Both are cleared below and so apply to a single step.
    if (rb.impulse_ != Vec3(0.f)) body.applyCentralImpulse(toBt(rb.impulse_));
    rb.force_ = rb.impulse_ = Vec3(0.f);
}

void PhysicsWorld::Impl::syncIgnored(BodyState& bs) {
    std::vector<const btCollisionObject*> wanted;
    const Object* other = bs.rb->ignoreCollisionsWith.get();
    if (usable(other)) {
        // The target may be a child of its body, so bodyFor finds the body it belongs to. A body
        // never ignores itself.
        if (BodyState* theirs = bodyFor(*other); theirs && theirs != &bs && theirs->body)
            wanted.push_back(theirs->body.get());
        // Scenery and triggers under the target are separate collision objects, so each one in the
        // world is listed on its own. The walk up the parents finds those on the target and
        // anywhere below it.
        for (auto& [serial, cs] : colliders) {
            if (!cs->soloInWorld) continue;
            for (const Object* o = cs->object; o; o = o->parent())
                if (o == other) {
                    wanted.push_back(cs->solo.get());
                    break;
                }
        }
    }
    // The list is built in registration order, so an unchanged situation gives an equal vector and
    // Bullet is left alone.
    if (wanted == bs.ignoring) return;
    // Bullet only compares these pointers, so one whose owner is gone is still safe to drop.
    for (const btCollisionObject* o : bs.ignoring) bs.body->setIgnoreCollisionCheck(o, false);
    // Set on this body only. The dispatcher asks both sides and drops the pair if either refuses.
    for (const btCollisionObject* o : wanted) bs.body->setIgnoreCollisionCheck(o, true);
    bs.ignoring = std::move(wanted);
}

namespace {

// The closest solid collider a body may touch, as the dispatcher decides it
// (groups, ignored objects), triggers left out.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btCollisionObject& me, btCollisionDispatcher& dispatcher, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to), me(me), dispatcher(dispatcher) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The base class applies the group and mask filter. The body itself must be excluded, or
        // the sweep would hit it at its starting point.
        if (other == &me || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
        return other->hasContactResponse() && dispatcher.needsCollision(&me, other);
    }

    const btCollisionObject& me;
    btCollisionDispatcher& dispatcher;
};

}  // namespace

// A body that would move further than its own size this step is swept
// along the motion first and, on a hit, put where it touches, so that the
// step's detection sees the contact and the solver stops it there.
void PhysicsWorld::Impl::sweepFastBodies(float dt) {
    for (auto& [serial, bs] : bodies) {
        // Kinematic bodies go where game code puts them, and a body without solid colliders has
        // nothing to hit.
        if (!bs->inWorld || bs->kinematic || bs->children.empty() || !bs->rb->continuousCollision) continue;
        btRigidBody& body = *bs->body;
        const btVector3 motion = body.getLinearVelocity() * dt;
        btVector3 low, high;
        // The bounds are taken unrotated, in the body's own frame, and half the thinnest side
        // becomes the radius of the swept ball. A plate of 1 by 0.2 by 1 gives about 0.1.
        body.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 extent = high - low;
        const btScalar radius = std::max(extent[extent.minAxis()] * 0.5f, btScalar(kMinSize));
        const btScalar length = motion.length();
        // A shorter move is left to ordinary contact detection. With a radius of 0.1 and dt 0.02,
        // sweeping starts at a speed of 5.
        if (length < radius) continue;
        btTransform from = body.getWorldTransform();
        btTransform to = from;
        to.setOrigin(from.getOrigin() + motion);
        SweepCallback hit(body, *dispatcher, from.getOrigin(), to.getOrigin());
        // Copied from the body's own broadphase entry, because the callback's default filter does
        // not know the groups used here.
        hit.m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
        hit.m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
        const btSphereShape sphere(radius);
        dynamics->convexSweepTest(&sphere, from, to, hit);
        if (!hit.hasHit() || hit.m_closestHitFraction >= 1.f) continue;
        // A hair past touching, within the contact offset, so the contact counts.
        const btScalar reach = std::min(length, length * hit.m_closestHitFraction + kContactOffset * 0.5f);
        btTransform at = from;
        at.setOrigin(from.getOrigin() + motion * (reach / length));
        body.setWorldTransform(at);
        body.setInterpolationWorldTransform(at);
    }
}

void PhysicsWorld::Impl::writeBack(float dt) {
    for (auto& [serial, bs] : bodies) {
        if (!bs->inWorld) continue;
        Rigidbody& rb = *bs->rb;
        btRigidBody& body = *bs->body;
        // Game code owns a kinematic body's transform, so none is written back. The velocity
        // Bullet derived from its movement is reported instead.
        if (bs->kinematic) {
            rb.velocity_ = toVec(body.getLinearVelocity());
            rb.angularVelocity_ = toVec(body.getAngularVelocity());
            continue;
        }
        btTransform t = body.getWorldTransform();
        Vec3 position = toVec(t.getOrigin());
        Quat rotation = toQuat(t.getRotation());
        const uint32_t c = rb.constraints;
        bool clamped = false;
        // The shift relies on the X, Y and Z freeze bits being consecutive. The sweep and contact
        // correction can still shift a body slightly along a frozen axis, so the starting
        // coordinate is restored exactly.
        for (int axis = 0; axis < 3; ++axis)
            if ((c & (FreezePositionX << axis)) && position[axis] != bs->stepStartPosition[axis]) {
                position[axis] = bs->stepStartPosition[axis];
                clamped = true;
            }
        // The rotation is restored only when all three axes are frozen. With one or two frozen, it
        // is left to the angular factor.
        if ((c & FreezeRotation) == FreezeRotation) {
            rotation = bs->stepStartRotation;
            clamped = true;
        }
        if (clamped) {
            t = toBt(position, rotation);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
        }
        // The gravity held back in syncBody. The linear factor keeps it off frozen axes.
        if (bs->gravityAfterStep && rb.useGravity)
            body.setLinearVelocity(body.getLinearVelocity() + toBt(gravity * dt) * body.getLinearFactor());
        Object& o = *bs->object;
        o.setPosition(position);
        o.setRotation(rotation);
        // Read back from the object because a trip through parent transforms can round. Storing
        // the value asked for instead could make the next sync see a difference and treat it as a
        // teleport.
        bs->lastPosition = o.position();
        bs->lastRotation = o.rotation();
        rb.velocity_ = toVec(body.getLinearVelocity());
        rb.angularVelocity_ = toVec(body.getAngularVelocity());
    }
}

ColliderState* PhysicsWorld::Impl::resolve(const SimOwner& owner, int childIndex) const {
    // A scenery or trigger object stands for a single collider, so the child index is irrelevant.
    if (owner.collider) return owner.collider;
    if (!owner.body) return nullptr;
    const auto& members = owner.body->members;
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < members.size())
        return members[static_cast<size_t>(childIndex)];
    // An unusable index still has one possible answer when the body has a single solid collider.
    // With several it stays unresolved, and the contact point is dropped.
    return members.size() == 1 ? members.front() : nullptr;
}

bool PhysicsWorld::Impl::mayTouch(const ColliderState& a, const ColliderState& b) const {
    if (a.body && a.body == b.body) return false;  // parts of one body
    if (!usable(a.object) || !usable(b.object)) return false;
    // A trigger reports anything as long as one side has a body, even a kinematic one. A solid
    // pair needs at least one dynamic body, so two kinematic bodies that meet send no events.
    if (a.trigger || b.trigger) return a.body || b.body;
    return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
}

bool PhysicsWorld::Impl::stillTouching(const PairKey& key) const {
    // Looks the colliders up by serial instead of keeping pointers, so one removed by an earlier
    // hook is simply not found.
    auto a = colliders.find(key.serialA);
    auto b = colliders.find(key.serialB);
    return a != colliders.end() && b != colliders.end() && usable(a->second->object) &&
           usable(b->second->object);
}

namespace {

enum class ContactEvent { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerExit };

void sendTo(const Ref<Object>& recipient, Object& other, ContactEvent event) {
    Object* o = recipient.get();
    // Also covers the body references that were left unset because the collider sits on the body's
    // own object.
    if (!usable(o)) return;
    o->forEachLiveComponent([&](Component& c) {
        switch (event) {
            case ContactEvent::CollisionEnter: c.onCollisionEnter(other); break;
            case ContactEvent::CollisionStay: c.onCollisionStay(other); break;
            case ContactEvent::CollisionExit: c.onCollisionExit(other); break;
            case ContactEvent::TriggerEnter: c.onTriggerEnter(other); break;
            case ContactEvent::TriggerExit: c.onTriggerExit(other); break;
        }
    });
}

void deliver(const TouchingPair& pair, ContactEvent event) {
    Object* a = pair.a.get();
    Object* b = pair.b.get();
    if (!a || !b) return;
    // Each side is told about the other collider's object, not its body's. The collider's own
    // object hears first, then its body's object if that is a different one.
    sendTo(pair.a, *b, event);
    sendTo(pair.bodyA, *b, event);
    sendTo(pair.b, *a, event);
    sendTo(pair.bodyB, *a, event);
}

}  // namespace

void PhysicsWorld::Impl::deliverContacts() {
    std::map<PairKey, TouchingPair> now;
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const auto* ownerA = static_cast<const SimOwner*>(m->getBody0()->getUserPointer());
        const auto* ownerB = static_cast<const SimOwner*>(m->getBody1()->getUserPointer());
        if (!ownerA || !ownerB) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet keeps contact points for shapes that are near but still apart, so a manifold
            // alone does not mean touching.
            if (pt.getDistance() > kContactOffset) continue;
            ColliderState* a = resolve(*ownerA, pt.m_index0);
            ColliderState* b = resolve(*ownerB, pt.m_index1);
            if (!a || !b || a == b || !mayTouch(*a, *b)) continue;
            // Bullet may list the same two colliders in either order. Putting the lower object id
            // first gives one key per pair, so ids 7 and 3 are always stored as 3 and 7.
            if (std::pair(a->object->id(), a->serial) > std::pair(b->object->id(), b->serial)) std::swap(a, b);
            const PairKey key{a->object->id(), a->serial, b->object->id(), b->serial};
            // Two shapes often share several contact points, and the first accepted one is enough.
            if (now.contains(key)) continue;
            TouchingPair& pair = now[key];
            pair.trigger = a->trigger || b->trigger;
            pair.a.reset(a->object);
            pair.b.reset(b->object);
            // Left unset when collider and body share an object, which would otherwise receive
            // each event twice.
            if (a->body && a->body->object != a->object) pair.bodyA.reset(a->body->object);
            if (b->body && b->body->object != b->object) pair.bodyB.reset(b->body->object);
        }
    }

    // Changes since the last step, in key order (object ids first).
    struct Call {
        PairKey key;
        TouchingPair pair;
        ContactEvent event;
    };
    // The whole list is made before any hook runs, because hooks may remove colliders or destroy
    // objects.
    std::vector<Call> calls;
    auto prev = touching.begin();
    auto cur = now.begin();
    auto ended = [&](const PairKey& key, const TouchingPair& p) {
        calls.push_back({key, p, p.trigger ? ContactEvent::TriggerExit : ContactEvent::CollisionExit});
    };
    auto began = [&](const PairKey& key, const TouchingPair& p) {
        calls.push_back({key, p, p.trigger ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter});
    };
    // Walks both sorted maps side by side. If the last step had pairs P and Q and this one has Q
    // and R, then P ends, Q continues and R begins.
    while (prev != touching.end() || cur != now.end()) {
        if (cur == now.end() || (prev != touching.end() && prev->first < cur->first)) {
            ended(prev->first, prev->second);
            ++prev;
        } else if (prev == touching.end() || cur->first < prev->first) {
            began(cur->first, cur->second);
            ++cur;
        } else {
            // A collider switched isTrigger while touching. The old kind of contact ends and the
            // new kind begins, so enters and exits stay balanced for each kind.
            if (prev->second.trigger != cur->second.trigger) {
                ended(prev->first, prev->second);
                began(cur->first, cur->second);
            } else if (!cur->second.trigger) {
                // There is no stay event for triggers, so a continuing trigger pair adds no call.
                calls.push_back({cur->first, cur->second, ContactEvent::CollisionStay});
            }
            ++prev;
            ++cur;
        }
    }
    // Replaced before the hooks run, so stats() called from a hook gives this step's count and the
    // erase below works on the new set.
    touching = std::move(now);

    for (const Call& call : calls) {
        switch (call.event) {
            case ContactEvent::CollisionExit:
            case ContactEvent::TriggerExit: {
                // Pairs of a destroyed object end without a word.
                const Object* a = call.pair.a.get();
                const Object* b = call.pair.b.get();
                // Exits skip the stillTouching test on purpose: a collider that was removed or
                // switched off is a usual reason for a contact to end. The `continue` moves on to
                // the next call.
                if (!a || !b || a->destroyRequested() || b->destroyRequested()) continue;
                break;
            }
            default:
                // An earlier hook of this step may have switched a side off.
                if (!stillTouching(call.key)) {
                    // An enter that was not delivered is forgotten, so no exit follows it, and the
                    // pair can enter again at a later step. After a skipped stay the pair is kept,
                    // since its enter was already sent and an exit is still due.
                    if (call.event != ContactEvent::CollisionStay) touching.erase(call.key);
                    continue;
                }
                break;
        }
        deliver(call.pair, call.event);
    }
}

// --- PhysicsWorld -----------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components can outlive the world, so their back pointers are cleared before the records go.
    for (auto& [serial, cs] : impl_->colliders) cs->collider->link_.world = nullptr;
    for (auto& [serial, bs] : impl_->bodies) bs->rb->link_.world = nullptr;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->gravity = gravity;
    // Bodies opt out of world gravity and read `impl_->gravity` in syncBody, so a change reaches
    // them at the next step.
    impl_->dynamics->setGravity(toBt(gravity));
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    return {impl_->colliders.size(), impl_->bodies.size(), impl_->touching.size()};
}

void PhysicsWorld::addCollider(Collider& collider) {
    // Registering twice does nothing, so a collider never has two records.
    if (impl_->colliderOf.contains(&collider)) return;
    auto cs = std::make_unique<ColliderState>();
    cs->serial = impl_->nextSerial++;
    cs->collider = &collider;
    cs->object = &collider.object();
    cs->kind = kindOf(collider);
    impl_->colliderOf[&collider] = cs.get();
    impl_->colliders.emplace(cs->serial, std::move(cs));
    collider.link_.world = this;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    collider.link_.world = nullptr;
    auto it = impl_->colliderOf.find(&collider);
    if (it == impl_->colliderOf.end()) return;
    ColliderState* cs = it->second;
    impl_->colliderOf.erase(it);
    impl_->removeSolo(*cs);
    auto owned = impl_->colliders.find(cs->serial);
    // Leaves Bullet now but is parked, since a body's compound may still hold its shape and a
    // member list its address. The next sync frees it.
    impl_->leftColliders.push_back(std::move(owned->second));
    impl_->colliders.erase(owned);
}

void PhysicsWorld::addBody(Rigidbody& body) {
    if (impl_->bodyOf.contains(&body)) return;
    Object* object = &body.object();
    if (impl_->bodyOnObject.contains(object)) {
        log::error("Object \"" + object->name() + "\" has more than one Rigidbody; only the first is simulated");
        // The extra component keeps a null link and gets no record. It does not take over if the
        // first one is removed later.
        return;
    }
    auto bs = std::make_unique<BodyState>();
    bs->serial = impl_->nextSerial++;
    bs->rb = &body;
    bs->object = object;
    impl_->bodyOf[&body] = bs.get();
    impl_->bodyOnObject[object] = bs.get();
    impl_->bodies.emplace(bs->serial, std::move(bs));
    body.link_.world = this;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    body.link_.world = nullptr;
    auto it = impl_->bodyOf.find(&body);
    if (it == impl_->bodyOf.end()) return;
    BodyState* bs = it->second;
    impl_->bodyOf.erase(it);
    // The object is free for another Rigidbody from here on, while collider records may point at
    // the old state until the next sync resolves them again.
    impl_->bodyOnObject.erase(bs->object);
    if (bs->inWorld) impl_->dynamics->removeRigidBody(bs->body.get());
    bs->inWorld = false;
    auto owned = impl_->bodies.find(bs->serial);
    impl_->leftBodies.push_back(std::move(owned->second));
    impl_->bodies.erase(owned);
}

// Components enabled before the system was added register at the first frame.
void PhysicsWorld::adoptExisting(World& world) {
    adopted_ = true;
    for (Object* o : world.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            // Components that registered themselves already have a link and are passed over.
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->link_.world) addBody(*rb);
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->link_.world) addCollider(*col);
        }
    }
}

void PhysicsWorld::beginFrame(World& world) {
    if (!adopted_) adoptExisting(world);
}

void PhysicsWorld::fixedStep(World& world, float dt) {
    if (!adopted_) adoptExisting(world);
    impl_->sync();
    impl_->sweepFastBodies(dt);
    // No substeps and no interpolation: the game's fixed step is the physics step.
    impl_->dynamics->stepSimulation(dt, 0, dt);
    // Comes before the contact hooks, so they see objects where the step left them.
    impl_->writeBack(dt);
    impl_->deliverContacts();
}

// --- queries ----------------------------------------------------------------------

std::vector<RaycastHit> PhysicsWorld::castRay(Vec3 origin, Vec3 direction, float maxDistance,
                                              uint32_t layerMask, TriggerQuery triggers, bool firstOnly) const {
    std::vector<RaycastHit> hits;
    const float length = glm::length(direction);
    // The negated comparisons turn away NaN along with zero and negative values. An infinite
    // maxDistance is allowed.
    if (!(length > 1e-12f) || !(maxDistance > 0.f)) return hits;
    // Distances are measured in world units whatever the length of `direction`: (0, 0, 2) with
    // maxDistance 5 reaches 5 units, not 10.
    const Vec3 dir = direction / length;
    const bool withTriggers = triggers == TriggerQuery::Include ||
                              (triggers == TriggerQuery::UseWorldSetting && queriesHitTriggers_);
    for (const auto& [serial, cs] : impl_->colliders) {
        const Collider& c = *cs->collider;
        Object& o = *cs->object;
        // A layer outside 0 to 31 has no bit, so such an object matches no mask, not even
        // kAllLayers.
        if (o.destroyRequested() || !(Layers::bit(o.layer()) & layerMask)) continue;
        if (c.isTrigger && !withTriggers) continue;
        // Refreshed on demand, so a query between steps sees objects where game code has just put
        // them. This updates the stored placement even though the method is const.
        const Placement& placed = placementOf(*cs);
        if (!mayHit(placed, origin, dir, maxDistance)) continue;
        const auto hit = intersectRay(placed.shape, origin, dir, maxDistance);
        if (!hit) continue;
        if (firstOnly && !hits.empty()) {
            // Same order as raycastAll: nearest, then lowest object id, then first registered.
            const RaycastHit& best = hits.front();
            // With a best hit at distance 4 on object 9, another at 4 on object 5 replaces it, but
            // a second collider of object 9 at 4 does not.
            if (hit->distance > best.distance || (hit->distance == best.distance && o.id() >= best.object->id()))
                continue;
            hits.clear();
        }
        hits.push_back({&o, cs->collider, nullptr, origin + dir * hit->distance, hit->normal, hit->distance});
    }
    // Has to be stable: hits on one object at equal distance stay in registration order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.object->id() < b.object->id();
    });
    // Done last, so the body is looked up only for hits that are returned.
    for (RaycastHit& h : hits) h.rigidbody = h.collider->attachedRigidbody();
    return hits;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask, TriggerQuery triggers) const {
    auto hits = castRay(origin, direction, maxDistance, layerMask, triggers, true);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, TriggerQuery triggers) const {
    return castRay(origin, direction, maxDistance, layerMask, triggers, false);
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vec3 from, Vec3 to, uint32_t layerMask,
                                                 TriggerQuery triggers) const {
    const float length = glm::length(to - from);
    // Two equal points give no direction, so there is no hit even when they lie inside a collider.
    if (!(length > 0.f)) return std::nullopt;
    // Passing the length as maxDistance ends the ray at `to`.
    return raycast(from, (to - from) / length, length, layerMask, triggers);
}

std::vector<Object*> PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                 TriggerQuery triggers) const {
    std::vector<Object*> found;
    // Zero is accepted and tests a single point. Negative values and NaN find nothing.
    if (!(radius >= 0.f)) return found;
    const bool withTriggers = triggers == TriggerQuery::Include ||
                              (triggers == TriggerQuery::UseWorldSetting && queriesHitTriggers_);
    for (const auto& [serial, cs] : impl_->colliders) {
        Object& o = *cs->object;
        if (o.destroyRequested() || !(Layers::bit(o.layer()) & layerMask)) continue;
        if (cs->collider->isTrigger && !withTriggers) continue;
        if (distanceToShape(placementOf(*cs).shape, center) <= radius) found.push_back(&o);
    }
    // Sorting by id puts repeated entries for an object with several colliders side by side, which
    // std::unique needs to drop them. It also makes the result independent of registration order.
    std::sort(found.begin(), found.end(), [](const Object* a, const Object* b) { return a->id() < b->id(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace eng
