#pragma once
// Sound data: 16-bit PCM, interleaved when there is more than one channel.
// Clips are immutable once made and shared between sources.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    static constexpr int kDefaultRate = 44100;

    // [sampleRate > 0] [channels >= 1]; a trailing partial frame is dropped.
    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate = kDefaultRate,
              int channels = 1);
    // Float samples in -1..1 (clamped), rounded to 16 bits.
    static AudioClip fromFloat(std::string name, const std::vector<float>& samples,
                               int sampleRate = kDefaultRate, int channels = 1);
    // A mono clip of zeros, for tests and placeholders.
    static AudioClip silence(std::string name, float seconds, int sampleRate = kDefaultRate);

    const std::string& name() const { return name_; }
    const std::vector<int16_t>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate_); }

    // Level over all samples, in full-scale units (1 = a full-scale square).
    float rms() const;
    float peak() const;
    // Sample i as -1..1.
    float sampleAt(size_t i) const { return static_cast<float>(samples_[i]) / 32768.f; }

private:
    std::string name_;
    std::vector<int16_t> samples_;
    int sampleRate_;
    int channels_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
