#include "engine/core/program_clock.h"

#include <chrono>

namespace eng {

namespace {
// Before every other static of the program, whose set-up is start-up too.
__attribute__((init_priority(101))) const std::chrono::steady_clock::time_point kProgramStart =
    std::chrono::steady_clock::now();
}  // namespace

double secondsSinceProgramStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
}

double unixSeconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) / 1e6;
}

}  // namespace eng
