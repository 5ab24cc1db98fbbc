#pragma once
// The trace of a run: one JSON object per line for each thing that happens,
// for tests, replays and people who want to see a run from outside. Every
// line starts with "t" (game time, seconds), "frame" and "event", then the
// event's own members in the order the caller gave them. Event names and
// members are kept once shipped: add new ones, never rename.
//
// Off unless a file is opened, and then callers build nothing:
//   if (auto* t = eng::traceOf(world())) t->emit("save", {{"ok", true}});
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace eng {

class Trace final : public System {
public:
    using Members = nlohmann::ordered_json;

    // Times and frame numbers come from `world`, which outlives the trace.
    explicit Trace(const World& world) : world_(world) {}

    // Starts writing to `file` (replaced). False, with the reason in *why,
    // when it cannot be written.
    bool open(const std::string& file, std::string* why = nullptr);
    bool on() const { return out_.is_open(); }

    // Writes one line and flushes it, so a run that crashes keeps what led
    // up to it. `members` is an object (or null for none). Nothing when off.
    // A failed write is reported once as a problem and ends the trace.
    void emit(std::string_view event, const Members& members = nullptr);

    // [x, y, z], rounded to 1e-4 so that float noise does not show.
    static Members point(Vec3 p);

private:
    const World& world_;
    std::ofstream out_;
    std::string file_;
};

// The world's trace while one is being written, else nullptr.
inline Trace* traceOf(const World& world) {
    Trace* trace = world.system<Trace>();
    return trace && trace->on() ? trace : nullptr;
}

}  // namespace eng
