/*
 * Builds 16-bit clips from PCM, floats or a length of silence, and measures their level. Both
 * factories end in the constructor, which forces rate and channel count to at least 1, so code
 * that divides by them needs no check.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace eng {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(std::max(1, sampleRate)),
      channels_(std::max(1, channels)) {
    // With 2 channels, 7 samples become 6.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

AudioClip AudioClip::fromFloat(std::string name, const std::vector<float>& samples, int sampleRate,
                               int channels) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i], -1.f, 1.f);
        // Scaling by 32767 keeps 1.0 within int16_t, which 32768 would overflow.
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.f));
    }
    return AudioClip(std::move(name), std::move(pcm), sampleRate, channels);
}

AudioClip AudioClip::silence(std::string name, float seconds, int sampleRate) {
    // Adding 0.5 rounds to the nearest frame: 4.41 gives 4, 4.6 gives 5. Negative lengths give an
    // empty clip.
    const auto n = static_cast<size_t>(std::max(0.f, seconds) * static_cast<float>(sampleRate) + 0.5f);
    return AudioClip(std::move(name), std::vector<int16_t>(n, 0), sampleRate, 1);
}

float AudioClip::rms() const {
    if (samples_.empty()) return 0.f;
    double sum = 0.0;
    for (int16_t s : samples_) {
        const double v = s / 32768.0;
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples_.size())));
}

float AudioClip::peak() const {
    int m = 0;
    for (int16_t s : samples_) m = std::max(m, std::abs(static_cast<int>(s)));
    return static_cast<float>(m) / 32768.f;
}

}  // namespace eng
