#pragma once
// Timed sequences as C++20 coroutines. A sequence is a function returning
// Task that co_awaits the waits below; it takes time from the engine's
// clock, never from the wall clock. Start one with Component::startCoroutine.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace eng {

class World;

enum class WaitKind { None, Seconds, NextFrame, FixedStep, EndOfFrame };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double wakeTime = 0.0;       // game time for Seconds
    uint64_t requestedAt = 0;    // frame (or fixed-step) counter when the wait began
    bool duringEndOfFrame = false;
};

class Task {
public:
    struct promise_type {
        WaitState wait;
        World* world = nullptr;
        std::exception_ptr error;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
double gameTimeOf(const World* world);
uint64_t frameOf(const World* world);
uint64_t fixedStepOf(const World* world);
bool inEndOfFrame(const World* world);
}  // namespace detail

// Waits `seconds` of game time; resumes in the first frame at or after it
// (never in the frame the wait began).
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = {WaitKind::Seconds, detail::gameTimeOf(p.world) + seconds, detail::frameOf(p.world)};
    }
    void await_resume() const noexcept {}
};

// Resumes with the per-frame hooks of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = {WaitKind::NextFrame, 0.0, detail::frameOf(p.world)};
    }
    void await_resume() const noexcept {}
};

// Resumes after the next physics step.
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = {WaitKind::FixedStep, 0.0, detail::fixedStepOf(p.world)};
    }
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (after drawing), or of the next
// one if the current frame's end has already passed.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = {WaitKind::EndOfFrame, 0.0, detail::frameOf(p.world), detail::inEndOfFrame(p.world)};
    }
    void await_resume() const noexcept {}
};

// Identifies a running sequence; empty when none.
struct CoroutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CoroutineHandle&) const = default;
};

}  // namespace eng
