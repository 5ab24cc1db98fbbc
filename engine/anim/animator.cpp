/*
 * Plays named states on a clock, firing timed events and following transitions between states.
 * Each update passes the frame time to advance, which takes at most one parameter transition and
 * then walks the time through the current state, its loops and its end transitions. Bools and
 * triggers only record a wish; they act at the next advance. Callbacks run in the middle of that
 * walk and may call play or remove the animator, so a generation count and a lifetime watch tell
 * the walk when to stop.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// Frame times summed in floats land a hair short of round numbers; an event
// at 0.3 s must still fire on the frame that reaches 0.3 s.
constexpr double kSlack = 1e-5;
// Bounds the work of one step when states are far shorter than the step.
constexpr int kMaxHops = 64;
}  // namespace

// Keeps events sorted by time, which the forward-only cursor in fireUpTo relies on. upper_bound
// puts an event after those of equal time, so ties fire in the order added.
AnimState& AnimState::event(float time, std::string eventName) {
    AnimEvent e{std::max(0.f, time), std::move(eventName)};
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const AnimEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
    return *this;
}

AnimTransition AnimTransition::onBool(std::string from, std::string to, std::string parameter, bool value) {
    return {std::move(from), std::move(to), When::Bool, std::move(parameter), value};
}

AnimTransition AnimTransition::onTrigger(std::string from, std::string to, std::string trigger) {
    return {std::move(from), std::move(to), When::Trigger, std::move(trigger), true};
}

AnimTransition AnimTransition::atEnd(std::string from, std::string to) {
    return {std::move(from), std::move(to), When::End, {}, true};
}

// Copies the set-up and the parameters, pending triggers included, but neither the bound callbacks
// nor the playback position: a copy needs its own bindEvent calls.
Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      speed(other.speed),
      states_(other.states_),
      transitions_(other.transitions_),
      defaultState_(other.defaultState_),
      bools_(other.bools_),
      triggers_(other.triggers_) {}

// --- set-up ---------------------------------------------------------------------

AnimState& Animator::addState(std::string name, float duration, bool loop) {
    // The first state added becomes the default. This must read the name before the next line
    // moves it away.
    if (defaultState_.empty()) defaultState_ = name;
    states_.push_back(AnimState{std::move(name), std::max(0.f, duration), loop, {}});
    return states_.back();
}

void Animator::setDefaultState(std::string name) { defaultState_ = std::move(name); }

void Animator::addTransition(AnimTransition transition) { transitions_.push_back(std::move(transition)); }

int Animator::indexOf(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimState* Animator::findState(std::string_view name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &states_[static_cast<size_t>(i)];
}

// --- parameters -------------------------------------------------------------------

void Animator::setBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        bools_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

// A parameter that was never set reads as false, so a transition waiting for false holds from the
// start.
bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// The trigger stays pending until a transition takes it or resetTrigger clears it, even if the
// current state has no use for it yet.
void Animator::setTrigger(std::string_view name) { triggers_.emplace(name); }

void Animator::resetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::getTrigger(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }

// --- events -----------------------------------------------------------------------

void Animator::bindEvent(std::string name, std::function<void()> fn) { bound_[std::move(name)] = std::move(fn); }

void Animator::unbindEvent(std::string_view name) {
    if (auto it = bound_.find(name); it != bound_.end()) bound_.erase(it);
}

// --- playback -------------------------------------------------------------------

const std::string& Animator::currentState() const {
    static const std::string none;
    if (current_ >= 0) return states_[static_cast<size_t>(current_)].name;
    // Nothing has been entered before the first advance or play, so the default state is reported
    // as the current one.
    const int d = indexOf(defaultState_);
    return d >= 0 ? states_[static_cast<size_t>(d)].name : none;
}

void Animator::enter(int index) {
    current_ = index;
    time_ = 0.0;
    nextEvent_ = 0;
    // Counts every entry, even into the same state, so that fireUpTo notices a callback that
    // restarted the state it was in.
    ++generation_;
}

void Animator::play(std::string_view state) {
    const int i = indexOf(state);
    if (i < 0) {
        log::error("Animator: no state \"" + std::string(state) + "\"");
        return;
    }
    enter(i);
}

void Animator::ensureEntered() {
    if (current_ >= 0) return;
    const int d = indexOf(defaultState_);
    // Falls back to the first state when the default names none; the caller must have checked that
    // there are states.
    enter(d >= 0 ? d : 0);
}

bool Animator::transitionHolds(const AnimTransition& t) const {
    switch (t.when) {
        case AnimTransition::When::Bool: return getBool(t.parameter) == t.value;
        case AnimTransition::When::Trigger: return getTrigger(t.parameter);
        // End transitions are not parameter driven; advance takes them through exitTransition.
        case AnimTransition::When::End: return false;
    }
    return false;
}

bool Animator::takeParameterTransition() {
    const std::string& here = states_[static_cast<size_t>(current_)].name;
    // Transitions from any state first, then this state's, in the order added.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimTransition& t : transitions_) {
            const bool fromAny = t.from.empty();
            if (pass == 0 ? !fromAny : (fromAny || t.from != here)) continue;
            // Without this, a bool that stays true would re-enter its target on every update and
            // hold it at time zero.
            if (fromAny && t.to == here) continue;
            if (!transitionHolds(t)) continue;
            const int to = indexOf(t.to);
            if (to < 0) {
                if (reported_.insert("state:" + t.to).second)
                    log::error("Animator: transition to unknown state \"" + t.to + "\"");
                continue;
            }
            // Only the trigger of the transition taken is used up; others stay pending for later
            // states.
            if (t.when == AnimTransition::When::Trigger) resetTrigger(t.parameter);
            enter(to);
            return true;
        }
    }
    return false;
}

const AnimTransition* Animator::exitTransition() const {
    const std::string& here = states_[static_cast<size_t>(current_)].name;
    for (const AnimTransition& t : transitions_)
        if (t.when == AnimTransition::When::End && t.from == here && indexOf(t.to) >= 0) return &t;
    return nullptr;
}

// Fires the current state's events due by the given time. After Interrupted the caller must touch
// no member, since the animator itself may be gone.
Animator::Fired Animator::fireUpTo(double time) {
    const unsigned generation = generation_;
    const std::weak_ptr<char> alive = lifetime().watch();
    while (true) {
        const AnimState& s = states_[static_cast<size_t>(current_)];
        if (nextEvent_ >= s.events.size() || s.events[nextEvent_].time > time + kSlack) return Fired::Done;
        // The cursor moves on before the callback runs, so an event fires once per pass, and one
        // without a receiver is skipped for that pass.
        const AnimEvent& e = s.events[nextEvent_++];
        auto it = bound_.find(e.name);
        if (it == bound_.end() || !it->second) {
            if (reported_.insert(e.name).second)
                log::error("Animator: event \"" + e.name + "\" of state \"" + s.name + "\" has no receiver");
            continue;
        }
        // A copy: the callback may rebind or unbind its own name.
        const std::function<void()> fn = it->second;
        fn();
        // The callback may have removed this animator or moved it elsewhere.
        if (alive.expired() || generation != generation_) return Fired::Interrupted;
    }
}

void Animator::advance(float seconds) {
    if (states_.empty()) return;
    ensureEntered();
    takeParameterTransition();
    // Negative time or speed counts as zero, so playback never runs backwards; at speed zero,
    // parameter transitions are still taken.
    double remaining = std::max(0.0, static_cast<double>(seconds) * std::max(0.f, speed));
    const std::weak_ptr<char> alive = lifetime().watch();

    for (int hop = 0; hop < kMaxHops; ++hop) {
        const AnimState& s = states_[static_cast<size_t>(current_)];
        const double target = time_ + remaining;
        if (target < s.duration - kSlack) {
            time_ = target;
            fireUpTo(time_);
            return;
        }
        // This pass ends within the step.
        remaining = std::max(0.0, target - s.duration);
        time_ = s.duration;
        if (fireUpTo(time_) == Fired::Interrupted) return;
        if (const AnimTransition* exit = exitTransition()) {
            enter(indexOf(exit->to));
            continue;
        }
        // The cursor stays past the fired events, so a held state does not repeat them. A looping
        // state of zero length holds too, as it could use up no time.
        if (!s.loop || s.duration <= 0.f) return;  // holds at its end
        time_ = 0.0;
        nextEvent_ = 0;
    }
    if (alive.expired()) return;
    // Out of hops: drop the rest rather than spin.
    const AnimState& s = states_[static_cast<size_t>(current_)];
    // Keeps the phase but skips the whole passes left, whose events do not fire: with a 0.01 s
    // loop and 0.364 s remaining, time becomes about 0.004.
    if (s.loop && s.duration > 0.f) time_ = std::fmod(time_ + remaining, static_cast<double>(s.duration));
}

void Animator::update() { advance(world().time().deltaTime); }

}  // namespace eng
