#pragma once
#include <cstdint>

namespace eng {

// Game time, advanced by the frame loop only.
struct Time {
    double time = 0.0;             // seconds of game time at the current frame
    float deltaTime = 0.f;         // seconds since the previous frame; 0 in a paused frame
    float fixedDeltaTime = 0.02f;  // length of one physics step
    double fixedTime = 0.0;        // game time of the last physics step
    uint64_t frameCount = 0;       // frames begun
    uint64_t fixedStepCount = 0;   // physics steps done
    float maximumDeltaTime = 0.3333f;  // longer frames are cut to this
    bool inFixedStep = false;
};

}  // namespace eng
