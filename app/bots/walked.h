#pragma once
// How a piece of a walk ended: on, with what it found, or stopped, with the
// reason. A stop ends the walk for good: each caller hands it up unchanged
// to the public call, which names the step it stopped in.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolvane::bots {

struct Stop {
    std::string why;
};
inline Stop stop(std::string why) { return Stop{std::move(why)}; }

struct Done {};

template <class T = Done>
class [[nodiscard]] Walked {
public:
    Walked()
        requires std::is_same_v<T, Done>
        : state_(Done{}) {}
    Walked(T value) : state_(std::move(value)) {}
    Walked(Stop s) : state_(std::move(s)) {}

    explicit operator bool() const { return state_.index() == 0; }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    // The stop, to hand up from a call of another result.
    Stop stop() const { return std::get<1>(state_); }
    const std::string& why() const { return std::get<1>(state_).why; }

private:
    std::variant<T, Stop> state_;
};

}  // namespace tolvane::bots
