#pragma once
// Random numbers. SeededRandom is a PCG32 generator with its own bounded
// draw, so a seed gives the same sequence with every compiler and library.
// Gameplay draws come from the World's generator (World::random()).
#include <cstdint>

namespace eng {

class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed = 0);

    void seed(uint64_t seed);
    uint32_t nextU32();
    // A draw below n: uniform in 0 .. n-1; 0 when n <= 0.
    int32_t below(int32_t n);
    // A draw from a up to b: uniform in a .. b-1; a when b <= a.
    int32_t range(int32_t a, int32_t b);
    // Uniform in [a, b], both bounds included.
    float rangeInclusive(float a, float b);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

namespace random {
// A seed taken from the clock, for generators the game seeds from time.
uint64_t clockSeed();
}  // namespace random

}  // namespace eng
