#include "engine/core/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace eng {
namespace {

// Divided, not multiplied, by the scale: 220 / 1e4 prints as 0.022.
double rounded(double v, double scale) { return std::round(v * scale) / scale; }

}  // namespace

bool Trace::open(const std::string& file, std::string* why) {
    out_.close();
    out_.clear();
    errno = 0;
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) {
        if (why) *why = errno ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    file_ = file;
    return true;
}

void Trace::emit(std::string_view event, const Members& members) {
    if (!on()) return;
    Members line;
    // Microseconds: enough to order events, short enough to read.
    line["t"] = rounded(world_.time().time, 1e6);
    line["frame"] = world_.time().frameCount;
    line["event"] = event;
    if (members.is_object())
        for (const auto& [key, value] : members.items()) line[key] = value;
    // Names from data files that are not UTF-8 must not stop the run.
    out_ << line.dump(-1, ' ', false, Members::error_handler_t::replace) << '\n';
    out_.flush();
    if (!out_) {
        out_.close();
        log::problem(log::Channel::Error, "The trace " + file_ + " cannot be written any more; tracing stops");
    }
}

Trace::Members Trace::point(Vec3 p) {
    return Members::array({rounded(p.x, 1e4), rounded(p.y, 1e4), rounded(p.z, 1e4)});
}

}  // namespace eng
