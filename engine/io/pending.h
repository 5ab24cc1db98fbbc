#pragma once
// A small future-like result: completed once, from any thread (the HTTP
// worker's), read by its owner by polling or waiting. Copies share it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
        finish([&] { state_->value = std::move(value); });
    }
    void fail(std::string error) {
        finish([&] { state_->error = std::move(error); });
    }

    // Runs `then` once this completes, on the thread that completes it (at
    // once, on the caller's, when it already has): a result built on this one
    // is then ready as soon as this is, without a thread waiting for it.
    void whenDone(std::function<void(const Pending&)> then) const {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->done) {
                state_->thens.push_back(std::move(then));
                return;
            }
        }
        then(*this);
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
    template <class Set>
    void finish(Set set) {
        std::vector<std::function<void(const Pending&)>> thens;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) return;
            set();
            state_->done = true;
            thens.swap(state_->thens);
            state_->changed.notify_all();
        }
        for (auto& then : thens) then(*this);
    }

    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::optional<T> value;
        std::string error;
        std::vector<std::function<void(const Pending&)>> thens;
    };
    std::shared_ptr<State> state_;
};

}  // namespace eng::io
