/*
 * Owns the game's objects and systems and drives them frame by frame. frame() sets the order:
 * fixed steps, start hooks, update, sequences, late update, drawing, then the removal of destroyed
 * objects and any requested scene switch. Requests made by hooks, such as destroy() or
 * loadScene(), are mostly queued and carried out at the end of the frame, so objects stay valid
 * while hooks run. Hooks may also add, hide or remove things during a walk, so the walks hold weak
 * Refs, fixed counts or a list of freed addresses. The kept hook lists and the idle start queue
 * count as current only while structureVersion_ matches the version they were made at.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/trace.h"

namespace eng {

namespace detail {
// These four answer for a null world too, with zero or false, so callers need no check of their
// own.
double gameTimeOf(const World* world) { return world ? world->time().time : 0.0; }
uint64_t frameOf(const World* world) { return world ? world->time().frameCount : 0; }
uint64_t fixedStepOf(const World* world) { return world ? world->time().fixedStepCount : 0; }
bool inEndOfFrame(const World* world) { return world && world->inEndOfFrame(); }
}  // namespace detail

// Before the first world's systems allocate their pools.
World::World() { memory::keepLargeBlocksMapped(); }

World::~World() {
    // Sequences first: their frames may hold references into objects.
    running_.clear();
    objects_.clear();
    systems_.clear();
}

// --- objects ---------------------------------------------------------------

void World::registerObject(std::unique_ptr<Object> obj) {
    const uint64_t id = obj->id();
    objects_.emplace(id, std::move(obj));
    structureChanged();
    compositionChanged();
}

Object& World::createObject(std::string name, Object* parent) {
    auto owned = std::unique_ptr<Object>(new Object(nextId(), std::move(name), this, nullptr));
    // Taken before ownership moves into objects_; the move does not change the object's address,
    // so the reference stays good.
    Object& obj = *owned;
    registerObject(std::move(owned));
    if (parent) {
        obj.parent_ = parent;
        parent->children_.push_back(&obj);
    }
    // The flag is copied straight from the parent: there are no components yet whose hooks would
    // have to run.
    obj.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return obj;
}

namespace {

// Filled while a hierarchy is cloned, then used to redirect the clones' Refs. A Ref to a child
// inside the original ends at the child's copy; a Ref to something outside the hierarchy keeps its
// target.
class HierarchyCopy final : public detail::CopyMap {
public:
    std::unordered_map<const Object*, Object*> objects;
    Object* map(Object* original) const override {
        if (!original) return nullptr;
        auto it = objects.find(original);
        return it == objects.end() ? original : it->second;
    }
    // A copied component sits at the same index on the copied object.
    Component* map(Component* original) const override {
        if (!original || !original->attached()) return original;
        const Object& owner = original->object();
        auto it = objects.find(&owner);
        if (it == objects.end()) return original;
        const auto& from = owner.components();
        const auto& to = it->second->components();
        // Matching by index holds because the remap runs before any hook could add or remove
        // components on the copy.
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (from[i].get() == original) return to[i].get();
        return original;
    }
};

}  // namespace

// Null position and rotation keep the original's local placement, now relative to the new parent.
Object& World::instantiate(const Object& original, Object* parent) {
    return instantiateImpl(original, parent, nullptr, nullptr);
}

Object& World::instantiate(const Template& tmpl, Object* parent) {
    return instantiateImpl(tmpl.root(), parent, nullptr, nullptr);
}

Object& World::instantiate(const Template& tmpl, Vec3 position, Quat rotation, Object* parent) {
    return instantiateImpl(tmpl.root(), parent, &position, &rotation);
}

// Works in phases whose order matters: clone everything, redirect the Refs, attach to the parent,
// place, set the activity flags, then run hooks. A hook in the copy therefore sees a complete
// hierarchy whose references already point into it.
Object& World::instantiateImpl(const Object& original, Object* parent, const Vec3* position,
                               const Quat* rotation) {
    HierarchyCopy map;
    std::vector<Object*> created;  // pre-order

    // Copy the hierarchy; no hooks yet, so references can be fixed first.
    // The collector sees every Ref the component copies make.
    detail::RefCollector collected;
    // Clones one object with its components, then its children, filling `map` and `created` on the
    // way. Only activeSelf_ is copied; whether the copy is active in the hierarchy depends on a
    // parent it does not have yet.
    std::function<Object*(const Object&, Object*)> copy = [&](const Object& src, Object* dstParent) {
        auto owned = std::unique_ptr<Object>(new Object(nextId(), src.name(), this, nullptr));
        Object* dst = owned.get();
        registerObject(std::move(owned));
        dst->tag_ = src.tag_;
        dst->layer_ = src.layer_;
        dst->activeSelf_ = src.activeSelf_;
        dst->localPosition_ = src.localPosition_;
        dst->localRotation_ = src.localRotation_;
        dst->localScale_ = src.localScale_;
        dst->touchTransform();
        if (dstParent) {
            dst->parent_ = dstParent;
            dstParent->children_.push_back(dst);
        }
        for (const auto& c : src.components_) {
            auto clone = c->clone();
            clone->object_ = dst;
            dst->components_.push_back(std::move(clone));
            compositionChanged();
        }
        map.objects[&src] = dst;
        created.push_back(dst);
        for (const Object* child : src.children_) copy(*child, dst);
        return dst;
    };
    // Attached only once copied, so that copying under the original itself
    // does not copy the copy.
    Object* root = copy(original, nullptr);
    // Collecting must end before the hooks run, or Refs they copy for their own use would be
    // registered as part of this copy.
    collected.remapAll(map);
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
        root->touchTransform();
    }
    // Placed after attaching, so the setters work with the final parent.
    if (position) root->setPosition(*position);
    if (rotation) root->setRotation(*rotation);

    // Activation flags for the whole copy, then the hooks, parents first.
    for (Object* obj : created)
        obj->activeInHierarchy_ = obj->activeSelf_ && (obj->parent_ ? obj->parent_->activeInHierarchy_ : true);
    // Since `created` is in pre-order, each parent's flag was settled before its children read it,
    // and the hooks follow the same order.
    runActivationHooks(created);
    return *root;
}

// Marks the whole subtree at once but queues only its top, because destroyNow() gathers the
// descendants itself. Destroying a parent and then its child makes one queue entry; child first
// makes two. The objects stay in place until flushDestroyed().
void World::destroy(Object& object) {
    if (object.destroyRequested_) return;
    std::function<void(Object&)> mark = [&](Object& o) {
        o.destroyRequested_ = true;
        for (Object* c : o.children_) mark(*c);
    };
    mark(object);
    destroyQueue_.emplace_back(&object);
}

// Repeated requests are not filtered here: an entry whose component is already gone reads as null
// in flushDestroyed() and is skipped.
void World::destroy(Component& component) { componentDestroyQueue_.emplace_back(&component); }

// Scene loading decides by root alone, so marking a child keeps the whole tree it belongs to at
// this moment.
void World::dontDestroyOnLoad(Object& object) {
    Object& root = object.root();
    keptObjects_.insert(root.id());
}

// --- look-ups --------------------------------------------------------------

Object* World::findWithTag(std::string_view tag) const {
    // Inactive objects are passed over, here and in the two look-ups below; allObjects() and
    // rootObjects() include them.
    for (const auto& [id, obj] : objects_)
        if (obj->activeInHierarchy_ && obj->tag_ == tag) return obj.get();
    return nullptr;
}

std::vector<Object*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& [id, obj] : objects_)
        if (obj->activeInHierarchy_ && obj->tag_ == tag) out.push_back(obj.get());
    return out;
}

Object* World::find(std::string_view name) const {
    for (const auto& [id, obj] : objects_)
        if (obj->activeInHierarchy_ && obj->name_ == name) return obj.get();
    return nullptr;
}

std::vector<Object*> World::allObjects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    for (const auto& [id, obj] : objects_) out.push_back(obj.get());
    return out;
}

// Returns a separate list, so performSceneLoad() can destroy objects while walking it.
std::vector<Object*> World::rootObjects() const {
    std::vector<Object*> out;
    for (const auto& [id, obj] : objects_)
        if (!obj->parent_) out.push_back(obj.get());
    return out;
}

// --- hooks -----------------------------------------------------------------

void World::componentAdded(Component& c) {
    // Takes a component as far through awake, enable and start as its state allows. It is also
    // called on each activation of the object; the flags make awake() run once and keep the start
    // from being queued twice.
    Object& obj = c.object();
    // On an inactive object even awake() waits; onObjectActivated() comes back here when the
    // object is shown.
    if (!obj.activeInHierarchy_) return;
    Ref<Component> alive(&c);
    if (!c.awoken_) {
        // Set before the call, so that a nested activation from inside awake() does not run it
        // again.
        c.awoken_ = true;
        c.awake();
    }
    // awake() may have destroyed the component or hidden its object. If hidden, the next
    // activation carries on from here.
    if (!alive || !obj.activeInHierarchy_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    // Disabled components are queued as well and wait in the queue until they can start.
    if (alive && !c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.emplace_back(&c);
        // Without this, runPendingStarts() could take the queue for idle and return early.
        structureChanged();
    }
}

void World::onObjectActivated(Object& obj) {
    // Hooks may add components; walk by index over what exists now.
    const size_t count = obj.components_.size();
    Ref<Object> alive(&obj);
    for (size_t i = 0; i < count && alive && i < obj.components_.size(); ++i) {
        // A hook may hide the object again; the remaining components then wait for its next
        // activation.
        if (!obj.activeInHierarchy_) return;
        componentAdded(*obj.components_[i]);
    }
}

void World::runActivationHooks(const std::vector<Object*>& objects) {
    // Weak Refs, because the hooks of one object may destroy others later in the list.
    std::vector<Ref<Object>> refs(objects.begin(), objects.end());
    for (auto& r : refs)
        if (Object* obj = r.get(); obj && obj->activeInHierarchy_) onObjectActivated(*obj);
}

// Sequences are stopped for good: showing the object again does not resume them. onDisable() goes
// only to components whose onEnable() was called, and clearing the flag lets the next activation
// call onEnable() again.
void World::onObjectDeactivated(Object& obj) {
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        stopCoroutinesOf(c);
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.onDisable();
        }
    }
}

// Starts the queued components from index `from` on and leaves earlier entries alone. Components
// that cannot start yet go back into the queue.
void World::runPendingStarts(size_t from) {
    // Every queued component was found waiting and nothing has been shown,
    // enabled or added since: none of them can start yet.
    if (idleStartsVersion_ == structureVersion_) return;
    // Start hooks may create or enable components; those start in the same
    // frame. The pass limit stops a start that keeps creating starters.
    constexpr int kMaxPasses = 64;
    const bool wholeQueue = from == 0;
    from = std::min(from, startQueue_.size());
    // Example with `from` 1 and queue a, b, c, where b is disabled and c's start adds e. The first
    // pass takes b and c and leaves a, b, e; the second starts e and leaves a, b; the third starts
    // nothing and ends the loop.
    for (int pass = 0; startQueue_.size() > from; ++pass) {
        if (pass == kMaxPasses) {
            log::error("Start hooks keep creating new components; the rest start next frame");
            return;
        }
        const auto first = startQueue_.begin() + static_cast<std::ptrdiff_t>(from);
        // The entries are moved out first, so start hooks can append to startQueue_ without
        // disturbing this walk.
        std::vector<Ref<Component>> queue(std::make_move_iterator(first), std::make_move_iterator(startQueue_.end()));
        startQueue_.erase(first, startQueue_.end());
        std::vector<Ref<Component>> waiting;  // disabled or inactive: they start when shown
        bool progressed = false;
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c || c->started_) continue;
            if (!c->isActiveAndEnabled() || (framePaused_ && !c->runsWhilePaused())) {
                // startQueued_ stays set while a component waits, so componentAdded() does not
                // queue it a second time.
                waiting.push_back(r);
                continue;
            }
            // Marked as started before the call, so a nested pass cannot start it twice.
            c->started_ = true;
            c->startQueued_ = false;
            // Hook lists hold only started components, so the kept ones must be rebuilt to include
            // this one.
            structureChanged();
            c->start();
            progressed = true;
        }
        // Those before `from`, then this pass's waiting ones, then the new ones.
        startQueue_.insert(startQueue_.begin() + static_cast<std::ptrdiff_t>(from), waiting.begin(), waiting.end());
        // With no start hook run, nothing changed, and another pass would find the same waiting
        // components.
        if (!progressed) break;
    }
    // What is left from `from` on waits; with the whole queue looked at, that is all of it.
    // Starts held back by a pause are not idle: they run once it ends.
    if (wholeQueue && !framePaused_) idleStartsVersion_ = structureVersion_;
}

// A bit in idleHooks_ leaves the component out of the list for that hook. With frameHook 0 the
// test excludes nobody.
void World::collectHookList(std::vector<Component*>& out, uint8_t frameHook) const {
    out.clear();
    for (const auto& [id, obj] : objects_) {
        if (!obj->activeInHierarchy_) continue;
        for (const auto& c : obj->components_)
            if (c->enabled_ && c->started_ && !(c->idleHooks_ & frameHook)) out.push_back(c.get());
    }
}

void World::componentFreed(const Component& c) {
    compositionChanged();
    // The address is kept only to be compared: running passes may still hold this pointer in their
    // lists and must skip it.
    if (hookPasses_ > 0) freedDuringPasses_.push_back(&c);
}

// The components that are active, enabled and started when the pass begins,
// each called if it still is when its turn comes. The list is kept from pass
// to pass while the structure stays the same; a pass inside a pass (a hook
// that notifies the application) makes its own.
template <class F>
void World::forEachActiveComponent(F&& f, uint8_t frameHook) {
    // A pause narrows the frame hooks only; passes with frameHook 0 reach components whether or
    // not the frame is paused.
    const bool pausedOnly = frameHook != 0 && framePaused_;
    std::vector<Component*> own;
    const std::vector<Component*>* list = &own;
    // The list of the hook: 0 for the other passes, 1 to 3 for the bits.
    const size_t kind = frameHook == 0 ? 0 : static_cast<size_t>(std::countr_zero(frameHook)) + 1;
    // Only the outermost pass may refresh a kept list. A nested pass doing so could change the
    // vector the outer one is walking.
    if (hookPasses_ == 0) {
        // Each hook has its own list and version. A frameHook of 4 has two trailing zero bits and
        // so uses slot 3.
        if (hookListVersions_[kind] != structureVersion_) {
            collectHookList(hookLists_[kind], frameHook);
            hookListVersions_[kind] = structureVersion_;
        }
        list = &hookLists_[kind];
    } else {
        collectHookList(own, frameHook);
    }
    // Counts the passes in progress, also when a hook throws. The freed addresses are dropped only
    // when the outermost pass ends, since an outer pass may still meet a component freed during an
    // inner one.
    struct PassScope {
        World& w;
        explicit PassScope(World& world) : w(world) { ++w.hookPasses_; }
        ~PassScope() {
            if (--w.hookPasses_ == 0) w.freedDuringPasses_.clear();
        }
    } scope(*this);
    // Only components freed after this point matter here. An address freed earlier may by now
    // belong to a new component that is rightly in the list.
    const size_t freedBefore = freedDuringPasses_.size();
    for (Component* c : *list) {
        // This check comes before the pointer is followed. Comparing sizes first spares the search
        // in passes where nothing was freed.
        if (freedDuringPasses_.size() > freedBefore &&
            std::find(freedDuringPasses_.begin() + static_cast<std::ptrdiff_t>(freedBefore),
                      freedDuringPasses_.end(), c) != freedDuringPasses_.end())
            continue;
        if (c->idleHooks_ & frameHook) {
            if (list != &own) hookListVersions_[kind] = 0;  // it is left out from the next pass on
            continue;
        }
        if (pausedOnly && !c->runsWhilePaused()) continue;
        // isActiveAndEnabled, without a call for each component.
        if (c->object_ && c->enabled_ && c->object_->activeInHierarchy_) f(*c);
    }
}

// --- the frame loop --------------------------------------------------------

void World::frame(float deltaTime) {
    // Read once per frame, so all phases agree; a pause requested by a hook takes effect in the
    // next frame.
    framePaused_ = pauseRequested_;
    // A negative or paused frame adds no time, yet it is still counted, and its update and drawing
    // passes still run.
    if (deltaTime < 0.f || framePaused_) deltaTime = 0.f;
    deltaTime = std::min(deltaTime, time_.maximumDeltaTime);
    time_.frameCount++;
    time_.deltaTime = deltaTime;
    time_.time += deltaTime;

    for (auto& s : systems_) s->beginFrame(*this);

    fixedAccumulator_ += deltaTime;
    const double step = time_.fixedDeltaTime;
    // Whole steps are taken and the remainder carries over: with a step of 0.02, a frame of 0.05
    // and nothing left before, two steps run and 0.01 stays. The 1e-7 keeps rounding from delaying
    // a step that is due.
    while (!framePaused_ && fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        time_.fixedStepCount++;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        // Inside the loop, so that a component created in one step has started before the next
        // step's fixedUpdate().
        runPendingStarts();
        forEachActiveComponent([](Component& c) { c.fixedUpdate(); }, Component::kIdleFixedUpdate);
        for (auto& s : systems_) s->fixedStep(*this, time_.fixedDeltaTime);
        resumeWaiting(WaitKind::FixedStep);
        time_.inFixedStep = false;
    }

    runPendingStarts();
    // With three components still waiting, runPendingStarts(3) below looks only at what joins the
    // queue during update. One of the three that gets enabled meanwhile starts next frame.
    const size_t startsWaiting = startQueue_.size();  // disabled or hidden: not this frame's
    forEachActiveComponent([](Component& c) { c.update(); }, Component::kIdleUpdate);
    if (!framePaused_) resumeWaiting(WaitKind::NextFrame);
    // What the per-frame step created or showed starts before it is drawn.
    runPendingStarts(startsWaiting);

    forEachActiveComponent([](Component& c) { c.lateUpdate(); }, Component::kIdleLateUpdate);
    for (auto& s : systems_) s->draw(*this);
    inEndOfFrame_ = true;
    if (!framePaused_) resumeWaiting(WaitKind::EndOfFrame);
    inEndOfFrame_ = false;
    for (auto& s : systems_) s->endFrame(*this);

    // Destruction waits until the systems have drawn and ended the frame, so they do not meet
    // half-removed objects.
    flushDestroyed();
    if (!pendingScene_.empty()) {
        std::string name;
        // The request is cleared before loading, so a loadScene() made by the scene's builder
        // survives and runs at the end of the next frame.
        name.swap(pendingScene_);
        performSceneLoad(name);
    }
}

// --- sequences -------------------------------------------------------------

CoroutineHandle World::startCoroutine(Component& owner, Task task) {
    // Runs the sequence up to its first wait before returning, so the handle may already belong to
    // a finished one. An invalid or finished task, or an inactive owner, gives an empty handle.
    if (!task.valid() || task.done()) return {};
    if (!owner.object().activeInHierarchy()) {
        log::error("Timed sequence not started: object \"" + owner.object().name() + "\" is inactive");
        return {};
    }
    auto r = std::make_unique<Running>();
    r->id = nextCoroutineId_++;
    r->owner = &owner;
    // `owner` is a plain pointer; this watch tells whether it may still be followed.
    r->ownerAlive = owner.lifetime().watch();
    r->task = std::move(task);
    r->task.handle().promise().world = this;
    // Each Running has its own allocation, so this reference survives running_ growing when the
    // sequence starts others.
    Running& ref = *r;
    running_.push_back(std::move(r));
    const CoroutineHandle handle{ref.id};
    resume(ref);
    return handle;
}

void World::resume(Running& r) {
    auto h = r.task.handle();
    if (!h || h.done() || r.stopped) return;
    // While set, resumeWaiting() does not enter the sequence again and sweepCoroutines() does not
    // free the frame it is running on.
    r.executing = true;
    h.resume();
    r.executing = false;
    // An exception ends only the sequence that threw it. It is rethrown here just to read its
    // message for the log.
    if (h.promise().error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        h.promise().error = nullptr;
        // The sequence may have outlived its owner, so the name is read only if the owner still
        // exists.
        const bool ownerAlive = !r.ownerAlive.expired();
        log::error("Exception in a timed sequence of \"" +
                   (ownerAlive ? r.owner->object().name() : std::string("?")) + "\": " + what);
        r.stopped = true;
    }
    if (h.done()) r.stopped = true;
}

void World::resumeWaiting(WaitKind kind) {
    // The count is fixed up front: sequences started by resumed ones have already run to their
    // first wait and are not due in this round.
    const size_t count = running_.size();
    for (size_t i = 0; i < count && i < running_.size(); ++i) {
        Running& r = *running_[i];
        if (r.stopped || r.executing || r.ownerAlive.expired()) continue;
        const WaitState& w = r.task.handle().promise().wait;
        bool ready = false;
        switch (kind) {
            case WaitKind::FixedStep:
                // The strict comparison makes a wait last at least until the next step: one begun
                // at step count 7 is ready at 8, not again within 7.
                ready = w.kind == WaitKind::FixedStep && w.requestedAt < time_.fixedStepCount;
                break;
            case WaitKind::NextFrame:
                // A timed wait needs both a later frame and enough game time. With wakeTime 2.5 it
                // resumes in the first later frame whose time reaches 2.5, give or take 1e-9 for
                // rounding.
                ready = (w.kind == WaitKind::NextFrame && w.requestedAt < time_.frameCount) ||
                        (w.kind == WaitKind::Seconds && w.requestedAt < time_.frameCount &&
                         time_.time + 1e-9 >= w.wakeTime);
                break;
            // A wait begun earlier in the frame, say from update(), is ready at the end of that
            // same frame.
            case WaitKind::EndOfFrame:
                // A wait begun during this frame's end waits for the next one.
                ready = w.kind == WaitKind::EndOfFrame &&
                        (w.requestedAt < time_.frameCount || !w.duringEndOfFrame);
                break;
            default:
                break;
        }
        if (ready) resume(r);
    }
    sweepCoroutines();
}

// Stopping only sets a flag, so it can happen during a walk over running_; entries are removed
// here. A sequence that stopped itself stays until it has returned.
void World::sweepCoroutines() {
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [](const auto& r) { return r->stopped && !r->executing; }),
                   running_.end());
}

void World::stopCoroutine(CoroutineHandle handle) {
    for (auto& r : running_)
        if (r->id == handle.id) r->stopped = true;
}

void World::stopCoroutinesOf(const Component& owner) {
    for (auto& r : running_)
        if (r->owner == &owner) r->stopped = true;
}

// A handle whose sequence has been swept away is simply not found and counts as not running.
bool World::isRunning(CoroutineHandle handle) const {
    for (const auto& r : running_)
        if (r->id == handle.id) return !r->stopped;
    return false;
}

size_t World::runningCoroutines() const {
    return static_cast<size_t>(std::count_if(running_.begin(), running_.end(),
                                             [](const auto& r) { return !r->stopped; }));
}

// --- destruction -----------------------------------------------------------

void World::flushDestroyed() {
    // onDestroy() and similar hooks may request more destruction. Each round swaps the queues out,
    // so new requests land in empty ones, and the loop goes on until both stay empty.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps)
            if (Component* c = r.get()) c->object().removeComponent(*c);
        std::vector<Ref<Object>> objs;
        objs.swap(destroyQueue_);
        for (auto& r : objs)
            if (Object* o = r.get()) destroyNow(*o);
    }
    sweepCoroutines();
}

// Takes the object and its subtree out at once: hide, run the destroy hooks, detach, then free.
// All hooks run before anything is freed, so they can still reach the rest of the subtree.
void World::destroyNow(Object& obj) {
    Ref<Object> alive(&obj);
    if (obj.activeInHierarchy_) {
        obj.activeSelf_ = false;
        obj.refreshActive(false);
    }
    // Hooks run by the deactivation may already have removed the object.
    if (!alive) return;
    // Collect the subtree, children after parents.
    std::vector<Object*> subtree;
    std::function<void(Object&)> collect = [&](Object& o) {
        subtree.push_back(&o);
        for (Object* c : o.children_) collect(*c);
    };
    collect(obj);
    for (Object* o : subtree) {
        for (auto& c : o->components_) {
            stopCoroutinesOf(*c);
            // Components that never had awake() called get no onDestroy() either.
            if (c->awoken_) c->onDestroy();
        }
        for (auto& s : systems_) s->objectDestroyed(*this, *o);
    }
    // Detached before it is freed, so the parent is not left with a pointer to a dead child.
    if (obj.parent_) {
        auto& siblings = obj.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &obj), siblings.end());
        obj.parent_ = nullptr;
        obj.touchTransform();
    }
    keptObjects_.erase(obj.id());
    // Walked backwards, children are freed before their parents: a parent A with children B and C
    // goes as C, B, A.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) objects_.erase((*it)->id());
    structureChanged();
    compositionChanged();
}

// --- scenes ----------------------------------------------------------------

void World::registerScene(std::string name, SceneBuilder builder) {
    // The position in scenes_ is the build index. If a name is registered twice, loading by name
    // finds the first.
    scenes_.emplace_back(std::move(name), std::move(builder));
}

// Only notes the request: a later call in the same frame replaces it, and an unknown name is
// reported when the load is carried out.
void World::loadScene(std::string_view name) { pendingScene_ = std::string(name); }

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        log::error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
        return;
    }
    pendingScene_ = scenes_[static_cast<size_t>(buildIndex)].first;
}

// Switches within the call instead of at the end of the frame, so objects that are not kept are
// gone when it returns.
void World::loadSceneNow(std::string_view name) { performSceneLoad(std::string(name)); }

bool World::hasScene(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
}

int World::sceneBuildIndex() const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].first == sceneName_) return static_cast<int>(i);
    return -1;
}

// The name is looked up first, so an unknown scene is logged and the current one stays untouched.
void World::performSceneLoad(const std::string& name) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
    if (it == scenes_.end()) {
        log::error("Scene \"" + name + "\" is not registered");
        return;
    }
    for (Object* root : rootObjects())
        if (!keptObjects_.contains(root->id())) {
            Ref<Object> r(root);
            if (r) destroyNow(*root);
        }
    sweepCoroutines();
    // What the old scene freed lies in holes all over the heaps: their pages go
    // back now rather than stay resident until blocks that fit come along.
    memory::releaseFreed();
    // Set before the builder runs, so sceneBuildIndex() already gives the new scene while it is
    // being built. Kept objects are present then as well.
    sceneName_ = name;
    it->second(*this);
    if (auto* t = traceOf(*this)) t->emit("scene", {{"name", name}});
}

// --- application notifications -----------------------------------------------

void World::notifyPause(bool paused) {
    forEachActiveComponent([paused](Component& c) { c.onApplicationPause(paused); });
}

void World::notifyQuit() {
    forEachActiveComponent([](Component& c) { c.onApplicationQuit(); });
}

}  // namespace eng
