#pragma once
// Building blocks for sounds made in code: tones, noise, envelopes, filters
// and seamless loops, mixed in float and turned into 16-bit clips. All of it
// is deterministic: noise comes from a SeededRandom the caller seeds.
//
//   eng::synth::Signal thump(0.2f);
//   eng::synth::sweep(thump, 0.f, 0.2f, 140.f, 60.f, 0.8f, eng::synth::Envelope::hit(0.002f, 0.04f));
//   eng::synth::lowPass(thump, 900.f);
//   auto clip = eng::synth::toClip("thump", thump);
#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/random.h"

namespace eng::synth {

inline constexpr int kRate = AudioClip::kDefaultRate;

// A mono signal in -1..1 (louder is allowed while mixing; toClip clamps).
struct Signal {
    std::vector<float> samples;
    int sampleRate = kRate;

    Signal() = default;
    explicit Signal(float seconds, int rate = kRate);
    size_t size() const { return samples.size(); }
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
    // The sample index of a time, clamped to the signal.
    size_t index(float time) const;
};

// Amplitude over a sound's own time: a rise, a hold, an exponential fall,
// and a short fade to zero at the very end so no sound stops on a click.
struct Envelope {
    float attack = 0.002f;   // seconds to full level
    float hold = 0.f;        // seconds at full level
    float decay = 0.f;       // time constant of the fall in seconds; 0: no fall
    float release = 0.005f;  // fade to zero over the last seconds of the sound

    float at(float t, float duration) const;

    // Struck sounds: a quick rise and a fall with time constant `decay`.
    static Envelope hit(float attack, float decay) { return {attack, 0.f, decay, 0.005f}; }
    // Held sounds: even level with soft edges.
    static Envelope pad(float attack, float release) { return {attack, 0.f, 0.f, release}; }
};

enum class Wave { Sine, Triangle, Square, Saw };
enum class Noise { White, Pink, Brown };

// --- sources, added into the signal from `start` for `duration` seconds -----
void tone(Signal& s, float start, float duration, float freq, float amp, const Envelope& env = {},
          Wave wave = Wave::Sine);
// Glides exponentially from one frequency to another.
void sweep(Signal& s, float start, float duration, float fromFreq, float toFreq, float amp,
           const Envelope& env = {}, Wave wave = Wave::Sine);
void noise(Signal& s, float start, float duration, float amp, SeededRandom& rng, const Envelope& env = {},
           Noise colour = Noise::White);
// Adds `layer` scaled by `gain`, starting at `at` seconds (cut at the end).
void mix(Signal& into, const Signal& layer, float at = 0.f, float gain = 1.f);

// --- filters over the whole signal (two-pole, 12 dB per octave) ------------
void lowPass(Signal& s, float cutoff, float q = 0.707f);
void highPass(Signal& s, float cutoff, float q = 0.707f);
void bandPass(Signal& s, float centre, float q = 1.f);
// A one-pole low pass whose cutoff glides from one value to another.
void lowPassGlide(Signal& s, float fromCutoff, float toCutoff);
// A bank of resonances summed in place of the signal: vowels, bodies.
// `gains` pairs with `centres`; missing gains are 1.
void formants(Signal& s, const std::vector<float>& centres, const std::vector<float>& gains, float q);

// --- shaping ----------------------------------------------------------------
void gain(Signal& s, float factor);
void shape(Signal& s, const Envelope& env);  // multiplies by the envelope
// Amplitude wobble: level (1 - depth) .. 1 at `rate` Hz.
void tremolo(Signal& s, float rate, float depth, float phase = 0.f);
// tanh saturation; drive 1 is gentle, 5 is hard.
void saturate(Signal& s, float drive);
// Feedback echo: a room's tail.
void echo(Signal& s, float delay, float feedback, float wet);
// Scales so the loudest sample is `peak`; a silent signal stays silent.
void normalize(Signal& s, float peak = 0.9f);
void fadeIn(Signal& s, float seconds);
void fadeOut(Signal& s, float seconds);

// --- loops ------------------------------------------------------------------
// The nearest rate to `hz` with a whole number of cycles in `loopSeconds`,
// so a modulation or tone in a loop joins itself.
float loopRate(float hz, float loopSeconds);
// Folds the last `crossfade` seconds over the start (equal power) and cuts
// them off: the end then runs into the start as the signal ran on. Make the
// signal that much longer than the loop wanted.
void makeSeamless(Signal& s, float crossfade);
// Band-limited noise made to loop: `seconds` long, between two cutoffs
// (lowCut 0: no low cut), scaled to an RMS of `level`.
Signal noiseLoop(float seconds, SeededRandom& rng, float lowCut, float highCut, float level,
                 Noise colour = Noise::White);

// --- results ----------------------------------------------------------------
AudioClip toClip(std::string name, const Signal& s);
float rms(const Signal& s);
float peak(const Signal& s);

}  // namespace eng::synth
