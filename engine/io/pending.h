#pragma once
// A small future-like result: completed once, from any thread (the HTTP
// worker's), read by its owner by polling or waiting. Copies share it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace eng::io {

template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}

    static Pending failed(std::string error) {
        Pending p;
        p.fail(std::move(error));
        return p;
    }

    // The first completion wins; later ones are ignored.
    void complete(T value) {
        std::lock_guard lock(state_->mutex);
        if (state_->done) return;
        state_->value = std::move(value);
        state_->done = true;
        state_->changed.notify_all();
    }
    void fail(std::string error) {
        std::lock_guard lock(state_->mutex);
        if (state_->done) return;
        state_->error = std::move(error);
        state_->done = true;
        state_->changed.notify_all();
    }

    bool ready() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    // Waits at most `timeout`; true when it completed (either way).
    bool waitFor(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout, [this] { return state_->done; });
    }
    void wait() const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->done; });
    }
    // After ready(): the value, or nothing when it failed.
    std::optional<T> value() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    // After ready(): why it failed, empty when it succeeded.
    std::string error() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::optional<T> value;
        std::string error;
    };
    std::shared_ptr<State> state_;
};

}  // namespace eng::io
