/*
 * Turns a seed into a repeatable stream of 32-bit draws and maps those onto integer and float
 * ranges.
 */
#include "engine/core/random.h"

#include <chrono>

namespace eng {

SeededRandom::SeededRandom(uint64_t s) { seed(s); }

void SeededRandom::seed(uint64_t s) {
    state_ = 0;
    // The generator's increment must be odd for its full period; seed 3 gives 7.
    inc_ = (s << 1u) | 1u;
    nextU32();
    state_ += s ^ 0x853c49e6748fea9bULL;
    nextU32();
}

uint32_t SeededRandom::nextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int32_t SeededRandom::below(int32_t n) {
    if (n <= 0) return 0;
    const auto bound = static_cast<uint32_t>(n);
    // Rejection keeps the draw exactly uniform.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const uint32_t r = nextU32();
        // For n = 6 the threshold is 2^32 mod 6 = 4, so draws 0 to 3 are repeated and the rest
        // divide evenly by six.
        if (r >= threshold) return static_cast<int32_t>(r % bound);
    }
}

int32_t SeededRandom::range(int32_t a, int32_t b) {
    if (b <= a) return a;
    // Widened first, as b - a can overflow 32 bits.
    const int64_t span = static_cast<int64_t>(b) - a;
    if (span > INT32_MAX) {
        return static_cast<int32_t>(a + static_cast<int64_t>(nextU32() % static_cast<uint64_t>(span)));
    }
    return static_cast<int32_t>(a + below(static_cast<int32_t>(span)));
}

float SeededRandom::rangeInclusive(float a, float b) {
    // 24 bits of the draw over 2^24 - 1 steps reach both ends exactly.
    const float t = static_cast<float>(nextU32() >> 8u) / 16777215.0f;
    return a + (b - a) * t;
}

namespace random {

uint64_t clockSeed() {
    return static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace random
}  // namespace eng
