#pragma once
// The running scene and the frame loop.
//
// One call of frame(dt), in this order:
//   1. systems' beginFrame (input computes pressed / released this frame;
//      then on-screen controls and pressed objects get their pointer hooks)
//   2. as many fixed steps of fixedDeltaTime as game time has accumulated:
//      pending start hooks, fixedUpdate hooks, systems' fixedStep (physics
//      steps and delivers contact and trigger hooks), then sequences
//      waiting for a physics step
//   3. pending start hooks, update hooks, then sequences waiting for the
//      next frame or for seconds; then the start hooks of components that
//      step 3 created or showed, so that nothing is drawn before it first ran
//   4. lateUpdate hooks, systems' draw, sequences waiting for the frame's end
//   5. objects destroyed this frame go away; a requested scene load happens
// A paused frame (setPaused) keeps steps 1, 4's drawing and 5, but game time
// stands: no fixed step, no sequence resumes, and of the components only
// those that run while paused get their start, update and lateUpdate hooks.
// Hooks run in the engine order: object creation order, then component order.
// An object that is shown (created, activated or re-parented) is active with
// all it brings along before the first of their awake / onEnable hooks runs;
// those then run parents first.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace eng {

class World;

// Engine services that take part in the frame loop (input, physics, audio,
// the renderer of the program).
class System {
public:
    virtual ~System() = default;
    virtual void beginFrame(World&) {}
    virtual void fixedStep(World&, float /*dt*/) {}
    virtual void draw(World&) {}
    virtual void endFrame(World&) {}
    // An object is about to leave the scene (destroyed); drop what refers to it.
    virtual void objectDestroyed(World&, Object&) {}
};

using SceneBuilder = std::function<void(World&)>;

class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // --- objects -------------------------------------------------------
    // A new active object at the root (or under `parent`). Its components'
    // awake and onEnable hooks run as they are added.
    Object& createObject(std::string name, Object* parent = nullptr);
    // Copies a template hierarchy with its components and their settings;
    // every Ref the copies hold that points inside the template points
    // inside the copy (see ref.h). Hooks of the copy (awake, onEnable) run
    // before this returns, after the Refs are remapped.
    Object& instantiate(const Template& tmpl, Object* parent = nullptr);
    Object& instantiate(const Template& tmpl, Vec3 position, Quat rotation, Object* parent = nullptr);
    Object& instantiate(const Object& original, Object* parent = nullptr);
    // Deferred: the object and its children go away at the end of the frame.
    void destroy(Object& object);
    void destroy(Component& component);
    // Kept across scene loads (root objects only).
    void dontDestroyOnLoad(Object& object);

    // --- look-ups, in the engine order (creation order) ------------------
    Object* findWithTag(std::string_view tag) const;  // first active
    std::vector<Object*> findObjectsWithTag(std::string_view tag) const;  // all active
    Object* find(std::string_view name) const;  // first active with this name
    // Changes whenever an object or component is added or removed, shown or
    // hidden, enabled, disabled, started or re-parented: look-ups kept from
    // an earlier value may be stale.
    uint64_t structureVersion() const { return structureVersion_; }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (const auto& [id, obj] : objects_) {
            if (!includeInactive && !obj->activeInHierarchy()) continue;
            if (auto* c = obj->template getComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& [id, obj] : objects_) {
            if (!includeInactive && !obj->activeInHierarchy()) continue;
            for (T* c : obj->template getComponents<T>()) out.push_back(c);
        }
        return out;
    }
    std::vector<Object*> allObjects() const;  // every live object, in engine order
    // Moves whenever an object or a component of this world is created or
    // destroyed, and never to a value another world has had: a list of
    // components found at one value holds, in the engine order, while it
    // stays (ComponentsOfType below). Showing, hiding, enabling and
    // disabling do not move it.
    uint64_t compositionVersion() const { return compositionVersion_; }
    std::vector<Object*> rootObjects() const;

    // --- time and the frame loop ----------------------------------------
    const Time& time() const { return time_; }
    Time& mutableTime() { return time_; }
    void frame(float deltaTime);
    uint64_t fixedStepCount() const { return time_.fixedStepCount; }
    bool inEndOfFrame() const { return inEndOfFrame_; }
    // Takes effect at the next frame, so that a frame is paused or not as a
    // whole: a key that ends the pause does not reach the game as well.
    // Application notifications and scene loads go on while paused.
    void setPaused(bool paused) { pauseRequested_ = paused; }
    bool paused() const { return pauseRequested_; }
    bool framePaused() const { return framePaused_; }

    // --- sequences --------------------------------------------------------
    CoroutineHandle startCoroutine(Component& owner, Task task);
    void stopCoroutine(CoroutineHandle handle);
    void stopCoroutinesOf(const Component& owner);
    bool isRunning(CoroutineHandle handle) const;
    size_t runningCoroutines() const;

    // --- scenes -----------------------------------------------------------
    // Build index = order of registration, from 0.
    void registerScene(std::string name, SceneBuilder builder);
    void loadScene(std::string_view name);  // at the end of the frame
    void loadScene(int buildIndex);
    void loadSceneNow(std::string_view name);  // for start-up and tests
    bool hasScene(std::string_view name) const;
    const std::string& sceneName() const { return sceneName_; }
    int sceneBuildIndex() const;

    // --- the run's settings, chosen by the session before the first frame --
    // The generator for gameplay randomness (footstep volumes, wandering);
    // seeded per run, so that a replayed run is the same run.
    SeededRandom& random() { return random_; }
    // File requests of the game complete at their first poll: runs at a fixed
    // frame time then do the same thing on every machine.
    bool requestsCompleteOnFirstPoll() const { return requestsCompleteOnFirstPoll_; }
    void setRequestsCompleteOnFirstPoll(bool complete) { requestsCompleteOnFirstPoll_ = complete; }

    // --- application notifications ------------------------------------------
    void notifyPause(bool paused);
    void notifyQuit();
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Never true in our builds: there is no authoring editor.
    static constexpr bool isEditor() { return false; }

    // --- systems ------------------------------------------------------------
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systemIndex_[std::type_index(typeid(T))] = owned.get();
        systems_.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* system() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        if (it != systemIndex_.end()) return static_cast<T*>(it->second);
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // Registers an existing system under an interface type as well.
    template <class Interface>
    void exposeSystemAs(Interface& system) {
        systemIndex_[std::type_index(typeid(Interface))] = &system;
    }

private:
    friend class Object;
    friend class Component;
    struct Running;

    uint64_t nextId() { return nextId_++; }
    void registerObject(std::unique_ptr<Object> obj);
    void onObjectActivated(Object& obj);  // awake / onEnable / queue start
    // The activation hooks of objects just marked active, in the given
    // order, skipping any that a hook has hidden again.
    void runActivationHooks(const std::vector<Object*>& objects);
    void onObjectDeactivated(Object& obj);
    void componentAdded(Component& c);
    // Starts the queued components from index `from` on; those before it
    // wait for a later pass.
    void runPendingStarts(size_t from = 0);
    void resumeWaiting(WaitKind kind);
    void resume(Running& r);
    void flushDestroyed();
    void destroyNow(Object& obj);
    void sweepCoroutines();
    Object& instantiateImpl(const Object& original, Object* parent, const Vec3* position,
                            const Quat* rotation);
    void performSceneLoad(const std::string& name);
    // With `frameHook`, a paused frame skips the components that stand still.
    template <class F>
    void forEachActiveComponent(F&& f, uint8_t frameHook = 0);  // a Component::kIdle* bit
    void collectHookList(std::vector<Component*>& out, uint8_t frameHook = 0) const;
    // Which components get hooks, and in which order, may have changed: any
    // object or component added or removed, shown or hidden, enabled,
    // disabled or started. The hook list and the idle start queue are kept
    // until then.
    void structureChanged() { ++structureVersion_; }
    void componentFreed(const Component& c);
    void compositionChanged() { compositionVersion_ = compositionClock_.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::map<uint64_t, std::unique_ptr<Object>> objects_;
    uint64_t nextId_ = 1;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::set<uint64_t> keptObjects_;

    struct Running {
        uint64_t id;
        Component* owner;
        std::weak_ptr<char> ownerAlive;
        Task task;
        bool stopped = false;
        bool executing = false;
    };
    std::vector<std::unique_ptr<Running>> running_;
    uint64_t nextCoroutineId_ = 1;

    Time time_;
    double fixedAccumulator_ = 0.0;
    bool inEndOfFrame_ = false;
    bool pauseRequested_ = false;
    bool framePaused_ = false;

    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    bool quitRequested_ = false;
    SeededRandom random_;
    bool requestsCompleteOnFirstPoll_ = false;

    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemIndex_;

    // Shared by all worlds, so that two of them never show the same value.
    static inline std::atomic<uint64_t> compositionClock_{0};
    uint64_t compositionVersion_ = compositionClock_.fetch_add(1, std::memory_order_relaxed) + 1;

    uint64_t structureVersion_ = 1;
    // The components a pass visits, as of their versions: one list for the
    // other passes, and one for each per-frame hook without those found to
    // keep it empty. Such a find makes its list be collected again.
    std::array<std::vector<Component*>, 4> hookLists_;
    std::array<uint64_t, 4> hookListVersions_{};
    // Passes under way, and the components freed meanwhile: a pass skips
    // those instead of holding a weak reference to each component it visits.
    int hookPasses_ = 0;
    std::vector<const Component*> freedDuringPasses_;
    // The structure at which every queued start was last found waiting.
    uint64_t idleStartsVersion_ = 0;
};

// Every component of type T in a world, active or not, in the engine order,
// looked up again only when the world's composition has moved: for a choice
// made every frame among a few components of a large scene. Whether each is
// active and enabled is for the caller to ask at each use.
template <class T>
class ComponentsOfType {
public:
    ComponentsOfType() = default;
    // A copy (a cloned component) looks up its own.
    ComponentsOfType(const ComponentsOfType&) {}
    ComponentsOfType& operator=(const ComponentsOfType&) {
        world_ = nullptr;
        list_.clear();
        return *this;
    }

    const std::vector<T*>& in(const World& world) {
        if (world_ != &world || version_ != world.compositionVersion()) {
            list_ = world.findObjectsOfType<T>(true);
            world_ = &world;
            version_ = world.compositionVersion();
        }
        return list_;
    }

private:
    const World* world_ = nullptr;
    uint64_t version_ = 0;
    std::vector<T*> list_;
};

}  // namespace eng
