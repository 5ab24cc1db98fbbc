#pragma once
// Components: behaviour attached to a scene object. Hook order (see the
// frame loop in world.h): awake when the object first becomes active,
// onEnable / onDisable as the component's enabled state in an active
// hierarchy changes, start once before the first fixedUpdate or update,
// then fixedUpdate, update and lateUpdate. Contact and trigger hooks arrive
// after each physics step.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/coroutine.h"
#include "engine/core/ref.h"

namespace eng {

class Object;
class World;
class Component;

class Component {
public:
    Component() = default;
    // A copy keeps the settings, not the attachment or the run state.
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object& object() const { return *object_; }
    World& world() const;
    bool attached() const { return object_ != nullptr; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The class name as the compiler spells it ("Patroll", "eng::Rigidbody"),
    // for traces and messages. Valid for the life of the program.
    std::string_view className() const;

    // Sequences: run at once up to their first wait. They end when the
    // object is deactivated or destroyed, or when stopped here.
    CoroutineHandle startCoroutine(Task task);
    void stopCoroutine(CoroutineHandle handle);
    void stopAllCoroutines();

    // Hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // The empty per-frame hooks note that they were reached: a class that
    // keeps one is not called for it again (its frame passes skip it).
    virtual void fixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void update() { idleHooks_ |= kIdleUpdate; }
    virtual void lateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void onDestroy() {}
    virtual void onCollisionEnter(Object& /*other*/) {}
    virtual void onCollisionStay(Object& /*other*/) {}
    virtual void onCollisionExit(Object& /*other*/) {}
    virtual void onTriggerEnter(Object& /*other*/) {}
    virtual void onTriggerExit(Object& /*other*/) {}
    // The primary mouse button pressed over the object's collider, then each
    // later frame while it is held (wherever the cursor is), then its release.
    // Sent by ObjectPointer (engine/input/pointer.h) when the world has one.
    virtual void onMouseDown() {}
    virtual void onMouseDrag() {}
    virtual void onMouseUp() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}

    // Whether the per-frame hooks (start, update, lateUpdate) reach it in a
    // paused frame (World::setPaused): true for the controls of a pause
    // panel, false for the game that stands still behind it.
    virtual bool runsWhilePaused() const { return false; }

    // Template support: a copy of this component with the same settings.
    // Its Refs into the copied hierarchy are pointed at the copy afterwards
    // (see ref.h); raw pointers are not, so references are held as Refs.
    virtual std::unique_ptr<Component> clone() const = 0;

    Lifetime& lifetime() { return lifetime_; }
    const Lifetime& lifetime() const { return lifetime_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet undone
    static constexpr uint8_t kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    uint8_t idleHooks_ = 0;  // the per-frame hooks found to be the empty ones
    Lifetime lifetime_;
};

// Base for concrete components: supplies clone() from the copy constructor.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace eng
