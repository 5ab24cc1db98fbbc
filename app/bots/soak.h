#pragma once
// The long soak, for maintainers: a headless run driven by random input
// (keys tapped and held, clicks, held mouse buttons, bursts of Escape and
// Return, the panels opened and shut) for a stretch of game time, starting
// in the menu. It prints the resident set size every simulated minute and
// fails on a run that cannot start, a problem logged, or memory that grows.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace tolvane {

struct SoakOptions {
    double seconds = 600.0;        // game time
    uint64_t seed = 1;             // the input's generator and the run's own
    float frameTime = 1.f / 60.f;
    // Allowed growth of the resident size from the peak of the warm-up
    // minutes to the peak of the last minute, in percent. The warm-up covers
    // both scenes and a few maps: the size climbs for about four minutes as
    // room sets and the allocator's pools fill, and is flat after that.
    int warmUpMinutes = 5;
    double growthPercent = 10.0;
    // Every other run is first walked to an ending (the case, a death, the
    // twin shot, the menu and back) before random input takes over.
    bool walks = true;
    // The runs' trace, read back for the tally of rooms, deaths and endings.
    std::string trace;
};

// Exit status: 0 when the soak held, 1 when it failed (the reason printed).
int runSoak(const SoakOptions& options, std::ostream& out);

// The resident set size of this process in bytes; 0 if it cannot be read.
long residentBytes();

}  // namespace tolvane
