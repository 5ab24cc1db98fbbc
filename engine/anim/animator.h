#pragma once
// A small animation state machine: named states with lengths, transitions on
// bool parameters, triggers or a state's end, and timed events.
//
// Events are names, bound to functions at run time by the component that
// owns the behaviour (in its awake), so a copy of an animator from a
// template never calls into the original's components:
//
//   anim.addState("idle", 1.f, true);
//   anim.addState("shoot", 0.6f).event(0.3f, "ShootPhysicalBullet");
//   anim.addTransition(eng::AnimTransition::onTrigger("idle", "shoot", "Shoot"));
//   anim.addTransition(eng::AnimTransition::atEnd("shoot", "idle"));
//   anim.bindEvent("ShootPhysicalBullet", [this] { launch(); });
//
// Each frame, in update(): transitions on parameters are looked at once
// (before time passes), then the state's time moves on by the frame delta
// times `speed`, firing the events it reaches; at the state's end an
// exit-time transition is taken, carrying the time left over into the next
// state, or a looping state starts its next pass.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace eng {

struct AnimEvent {
    float time = 0.f;  // seconds into the state, [0..duration]
    std::string name;
};

struct AnimState {
    std::string name;
    float duration = 1.f;  // seconds, [>= 0]
    bool loop = false;     // otherwise it holds at its end
    std::vector<AnimEvent> events;  // kept in time order

    // Adds an event; fires once per pass through the state.
    AnimState& event(float time, std::string eventName);
};

struct AnimTransition {
    enum class When { Bool, Trigger, End };
    std::string from;  // empty: from any state (never into the state itself)
    std::string to;
    When when = When::End;
    std::string parameter;  // the bool or the trigger
    bool value = true;      // the bool's value that leads on

    static AnimTransition onBool(std::string from, std::string to, std::string parameter, bool value = true);
    // Consumes the trigger when taken.
    static AnimTransition onTrigger(std::string from, std::string to, std::string trigger);
    // Taken when the state reaches its duration (before a loop's next pass).
    static AnimTransition atEnd(std::string from, std::string to);
};

class Animator : public ComponentOf<Animator> {
public:
    float speed = 1.f;  // state time per second of game time, [>= 0]

    Animator() = default;
    // States, transitions and parameters; neither the place in the machine
    // nor the bound events (the copy's owners bind their own).
    Animator(const Animator& other);

    // --- set-up ----------------------------------------------------------
    // The first state added is the default one. The reference lasts as long
    // as the animator.
    AnimState& addState(std::string name, float duration, bool loop = false);
    void setDefaultState(std::string name);
    void addTransition(AnimTransition transition);
    const AnimState* findState(std::string_view name) const;

    // --- parameters (unknown names read as false) -------------------------
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // A trigger stays set until a transition consumes it or it is reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;

    // --- events -----------------------------------------------------------
    void bindEvent(std::string name, std::function<void()> fn);
    void unbindEvent(std::string_view name);

    // --- playback ---------------------------------------------------------
    // Jumps to a state at its time 0; its events at 0 fire with the next advance.
    void play(std::string_view state);
    // The state now (the default one before the first advance); empty with no states.
    const std::string& currentState() const;
    bool isInState(std::string_view state) const { return currentState() == state; }
    float stateTime() const { return static_cast<float>(time_); }
    // One step of the machine by `seconds` of game time; update() calls it
    // with the frame delta.
    void advance(float seconds);

    void update() override;

private:
    enum class Fired { Done, Interrupted };

    int indexOf(std::string_view name) const;
    void ensureEntered();
    void enter(int index);
    bool takeParameterTransition();
    const AnimTransition* exitTransition() const;
    Fired fireUpTo(double time);
    bool transitionHolds(const AnimTransition& t) const;

    std::deque<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    std::string defaultState_;
    std::map<std::string, bool, std::less<>> bools_;
    std::set<std::string, std::less<>> triggers_;
    std::map<std::string, std::function<void()>, std::less<>> bound_;
    std::set<std::string, std::less<>> reported_;

    int current_ = -1;
    double time_ = 0.0;
    size_t nextEvent_ = 0;
    unsigned generation_ = 0;  // changes on every state entry
};

}  // namespace eng
