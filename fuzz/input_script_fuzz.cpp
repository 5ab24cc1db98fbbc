// Input scripts on any text: a malformed one gives no events and one line
// naming its line; one that parses is written out as a recording writes it
// and parses back to the same events, within what the written form keeps
// (times to the microsecond, mouse positions to the pixel).
#include <cmath>
#include <string>
#include <vector>

#include "app/session/input_script.h"
#include "fuzz/fuzz_support.h"

namespace {

bool sameEvent(const tolvane::InputEvent& a, const tolvane::InputEvent& b) {
    if (a.kind != b.kind || a.key != b.key) return false;
    // Half a unit of the last written digit, and the double's own rounding.
    if (std::fabs(a.time - b.time) > 5e-7 + std::fabs(a.time) * 1e-15) return false;
    const bool mouse = a.kind != tolvane::InputEvent::Down && a.kind != tolvane::InputEvent::Up;
    if (!mouse) return true;
    auto near = [](float p, float q) { return std::fabs(p - q) <= 0.5f + std::fabs(p) * 1e-6f; };
    return near(a.x, b.x) && near(a.y, b.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::textOf(data, size));
    std::string error;
    const auto events = tolvane::parseInputScript(text, &error);
    if (!error.empty()) {
        fuzz::require(events.empty(), "a malformed script still gives events");
        fuzz::require(error.rfind("line ", 0) == 0, "the reason a script is refused does not name its line");
        fuzz::requireOneLine(error, "the reason a script is refused");
        return 0;
    }
    std::string written;
    for (const auto& e : events) written += tolvane::formatInputEvent(e) + "\n";
    std::string again;
    const auto replayed = tolvane::parseInputScript(written, &again);
    if (!again.empty()) fuzz::broken("a recording of a script cannot be read back: " + again);
    fuzz::require(replayed.size() == events.size(), "a recording reads back as another number of events");
    for (size_t i = 0; i < events.size(); ++i)
        fuzz::require(sameEvent(events[i], replayed[i]), "a recording reads back as another event");
    std::string rewritten;
    for (const auto& e : replayed) rewritten += tolvane::formatInputEvent(e) + "\n";
    fuzz::require(rewritten == written, "a recording read back is written differently");
    return 0;
}
