/*
 * Builds sounds sample by sample in a Signal that the functions change in place. Sources (tone,
 * sweep, noise) go through addShaped, which adds them onto what is already there under an
 * envelope, so layers pile up. Filters and shaping then rewrite the whole signal, so their order
 * matters and they affect just the layers added before them. noiseLoop chains noise, filters,
 * makeSeamless and a level correction into one finished loop, and toClip ends the path by handing
 * the samples to AudioClip as one channel.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Smooths the jump of a band-unlimited wave (saw, square) over one sample
// each side, which takes most of the aliasing out.
double polyBlep(double phase, double step) {
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double waveAt(Wave wave, double phase, double step) {
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Triangle: return 1.0 - 4.0 * std::abs(phase - 0.5);
        // At the wrap the raw saw jumps from 1 to -1; the correction is 1 just before and -1 just
        // after, so both sides meet at 0.
        case Wave::Saw: return 2.0 * phase - 1.0 - polyBlep(phase, step);
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            v += polyBlep(phase, step);
            // The falling edge sits at phase 0.5, so the phase is shifted by half a cycle to bring
            // that edge to the wrap polyBlep looks at.
            v -= polyBlep(std::fmod(phase + 0.5, 1.0), step);
            return v;
        }
    }
    return 0.0;
}

float white(SeededRandom& rng) {
    // Dividing by 2^32 maps the integer to 0..1, then to -1..1; the cast to float can round the
    // highest values to exactly 1.
    return static_cast<float>(rng.nextU32() / 4294967296.0 * 2.0 - 1.0);
}

// A second-order filter section with its leading feedback coefficient scaled to 1. The history
// lives in run(), so each run starts from silence; the defaults pass the signal unchanged.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    void run(std::vector<float>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : x) {
            const double in = v;
            const double out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The history takes the input saved in `in`, as v is about to be overwritten with the
            // output.
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = static_cast<float>(out);
        }
    }
};

enum class Kind { Low, High, Band };

// Two-pole sections after the well-known audio cookbook formulas.
Biquad design(Kind kind, float freq, float q, int rate) {
    // Keeps the cutoff below half the sample rate: at 48000 Hz, a request for 30000 becomes 23520.
    const double nyquistSafe = 0.49 * rate;
    const double w = kTwoPi * std::clamp(static_cast<double>(freq), 1.0, nyquistSafe) / rate;
    const double alpha = std::sin(w) / (2.0 * std::max(0.05, static_cast<double>(q)));
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
        case Kind::Low: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
        case Kind::High: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
        case Kind::Band: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    const double a0 = 1 + alpha;
    // Dividing by a0 gives the form Biquad::run expects, with no factor on the current output.
    return {b0 / a0, b1 / a0, b2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Rounds to the nearest sample, and negative times count as 0: 0.01 s at 11025 Hz is 110.25, so
// 110.
size_t samplesOf(float seconds, int rate) {
    return static_cast<size_t>(std::lround(std::max(0.f, seconds) * static_cast<float>(rate)));
}

// Writes `f(t)` scaled by the envelope into s from `start` for `duration`.
template <class F>
void addShaped(Signal& s, float start, float duration, float amp, const Envelope& env, F&& f) {
    const size_t first = samplesOf(start, s.sampleRate);
    const size_t count = samplesOf(duration, s.sampleRate);
    const double dt = 1.0 / s.sampleRate;
    // Calls f once per written sample, in order, which the running phase in sweep and the filter
    // state in noise depend on. A sound that passes the end of the signal is cut there, without
    // its release fade, since the envelope still follows the full duration.
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        const float t = static_cast<float>(static_cast<double>(i) * dt);
        s.samples[first + i] += amp * env.at(t, duration) * f(i, dt);
    }
}

}  // namespace

Signal::Signal(float seconds, int rate) : samples(samplesOf(seconds, rate), 0.f), sampleRate(rate) {}

// Can return size(), one past the last sample, so it suits an end bound but needs a check before
// use as a subscript.
size_t Signal::index(float time) const { return std::min(samplesOf(time, sampleRate), samples.size()); }

// The stages multiply. With attack 0.002, no hold and decay 0.04, the level is 0.5 at 0.001 s and
// about 0.37 at 0.042 s, one time constant into the fall.
float Envelope::at(float t, float duration) const {
    if (t < 0.f || t > duration) return 0.f;
    float level = attack > 0.f ? std::min(1.f, t / attack) : 1.f;
    const float falling = t - attack - hold;
    if (decay > 0.f && falling > 0.f) level *= std::exp(-falling / decay);
    if (release > 0.f) level *= std::min(1.f, (duration - t) / release);
    return level;
}

// --- sources -----------------------------------------------------------------------

void tone(Signal& s, float start, float duration, float freq, float amp, const Envelope& env, Wave wave) {
    // Equal end frequencies make the ratio 1, so the pitch stays constant.
    sweep(s, start, duration, freq, freq, amp, env, wave);
}

void sweep(Signal& s, float start, float duration, float fromFreq, float toFreq, float amp, const Envelope& env,
           Wave wave) {
    if (duration <= 0.f || fromFreq <= 0.f || toFreq <= 0.f) return;
    const double ratio = static_cast<double>(toFreq) / fromFreq;
    double phase = 0.0;
    addShaped(s, start, duration, amp, env, [&](size_t i, double dt) {
        // Equal times give equal pitch ratios: a glide from 140 to 60 Hz passes about 91.7 Hz
        // halfway, not 100.
        const double f = fromFreq * std::pow(ratio, static_cast<double>(i) * dt / duration);
        const double step = f * dt;
        const double v = waveAt(wave, phase, step);
        // Phase is summed step by step, so the wave stays continuous while the frequency changes;
        // the wrap keeps it in the 0..1 range waveAt needs.
        phase = std::fmod(phase + step, 1.0);
        return static_cast<float>(v);
    });
}

void noise(Signal& s, float start, float duration, float amp, SeededRandom& rng, const Envelope& env,
           Noise colour) {
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    addShaped(s, start, duration, amp, env, [&](size_t, double) {
        // One random number is drawn per sample whatever the colour, so changing the colour leaves
        // the generator at the same point for later sounds.
        const double w = white(rng);
        switch (colour) {
            case Noise::White: return static_cast<float>(w);
            case Noise::Pink:
                // Three leaky stages approximate a 3 dB per octave fall.
                b0 = 0.99765 * b0 + w * 0.0990460;
                b1 = 0.96300 * b1 + w * 0.2965164;
                b2 = 0.57000 * b2 + w * 1.0526913;
                return static_cast<float>((b0 + b1 + b2 + w * 0.1848) * 0.2);
            case Noise::Brown:
                // The division makes the sum leak, which holds it within -1..1 instead of letting
                // it drift away.
                brown = (brown + 0.02 * w) / 1.02;
                return static_cast<float>(brown * 3.5);
        }
        return 0.f;
    });
}

// Samples are added one for one with no rate conversion, so both signals need the same sample
// rate.
void mix(Signal& into, const Signal& layer, float at, float g) {
    const size_t first = samplesOf(at, into.sampleRate);
    for (size_t i = 0; i < layer.size() && first + i < into.size(); ++i) into.samples[first + i] += g * layer.samples[i];
}

// --- filters ---------------------------------------------------------------------

void lowPass(Signal& s, float cutoff, float q) { design(Kind::Low, cutoff, q, s.sampleRate).run(s.samples); }
void highPass(Signal& s, float cutoff, float q) { design(Kind::High, cutoff, q, s.sampleRate).run(s.samples); }
void bandPass(Signal& s, float centre, float q) { design(Kind::Band, centre, q, s.sampleRate).run(s.samples); }

void lowPassGlide(Signal& s, float fromCutoff, float toCutoff) {
    if (s.samples.empty()) return;
    // The floor of 1 Hz keeps the ratio finite and positive for the power below.
    const double from = std::max(1.f, fromCutoff), ratio = std::max(1.f, toCutoff) / from;
    const double n = static_cast<double>(s.size());
    double y = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double fc = from * std::pow(ratio, static_cast<double>(i) / n);
        // The share of the gap to the input closed in one sample, between 0 and 1: about 0.12 for
        // 1000 Hz at 48000 Hz.
        const double a = 1.0 - std::exp(-kTwoPi * fc / s.sampleRate);
        y += a * (s.samples[i] - y);
        s.samples[i] = static_cast<float>(y);
    }
}

void formants(Signal& s, const std::vector<float>& centres, const std::vector<float>& gains, float q) {
    std::vector<float> sum(s.size(), 0.f);
    for (size_t k = 0; k < centres.size(); ++k) {
        // Each band filters a fresh copy of the input, so the resonances work side by side and not
        // in series. With no centres the result is silence.
        Signal band = s;
        bandPass(band, centres[k], q);
        const float g = k < gains.size() ? gains[k] : 1.f;
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += g * band.samples[i];
    }
    s.samples = std::move(sum);
}

// --- shaping -----------------------------------------------------------------------

void gain(Signal& s, float factor) {
    for (float& v : s.samples) v *= factor;
}

void shape(Signal& s, const Envelope& env) {
    const float duration = s.seconds();
    for (size_t i = 0; i < s.size(); ++i)
        s.samples[i] *= env.at(static_cast<float>(i) / static_cast<float>(s.sampleRate), duration);
}

void tremolo(Signal& s, float rate, float depth, float phase) {
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.sampleRate;
        // Runs from 0 to 1 and back, so with phase 0 (in radians) the signal starts at full level;
        // depth 0.4 dips to 0.6 half a cycle later.
        const double wobble = 0.5 - 0.5 * std::cos(kTwoPi * rate * t + phase);
        s.samples[i] *= static_cast<float>(1.0 - depth * wobble);
    }
}

void saturate(Signal& s, float drive) {
    if (drive <= 0.f) return;
    // Dividing by this maps 1 to 1: with drive 1, a sample of 0.5 becomes about 0.61.
    const float norm = std::tanh(drive);
    for (float& v : s.samples) v = std::tanh(drive * v) / norm;
}

void echo(Signal& s, float delay, float feedback, float wet) {
    const size_t d = samplesOf(delay, s.sampleRate);
    if (d == 0 || d >= s.size()) return;
    std::vector<float> tail(s.size(), 0.f);
    // The tail is built from the dry signal before the second loop changes it. With feedback 0.5
    // and wet 0.4, a click returns at 0.4, 0.2 and 0.1, one delay apart; repeats past the end are
    // dropped.
    for (size_t i = d; i < s.size(); ++i) tail[i] = s.samples[i - d] + feedback * tail[i - d];
    for (size_t i = 0; i < s.size(); ++i) s.samples[i] += wet * tail[i];
}

void normalize(Signal& s, float target) {
    // A parameter named peak, as in the header, would hide the function called here.
    const float p = peak(s);
    if (p > 0.f) gain(s, target / p);
}

void fadeIn(Signal& s, float seconds) {
    const size_t n = std::min(samplesOf(seconds, s.sampleRate), s.size());
    // The first sample becomes 0 and full level comes just after the fade: 4 samples get 0, 0.25,
    // 0.5 and 0.75. fadeOut mirrors this from the end.
    for (size_t i = 0; i < n; ++i) s.samples[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void fadeOut(Signal& s, float seconds) {
    const size_t n = std::min(samplesOf(seconds, s.sampleRate), s.size());
    for (size_t i = 0; i < n; ++i) s.samples[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// --- loops ---------------------------------------------------------------------------

float loopRate(float hz, float loopSeconds) {
    if (loopSeconds <= 0.f) return hz;
    // At 3.3 Hz a 2 s loop holds 6.6 cycles, rounded to 7, which gives 3.5 Hz. The minimum of one
    // cycle keeps slow rates from becoming 0.
    const float cycles = std::max(1.f, std::round(hz * loopSeconds));
    return cycles / loopSeconds;
}

void makeSeamless(Signal& s, float crossfade) {
    // Capped at half the signal so that the tail being read and the start being written do not
    // overlap.
    const size_t c = std::min(samplesOf(crossfade, s.sampleRate), s.size() / 2);
    if (c == 0) return;
    const size_t loopLength = s.size() - c;
    for (size_t i = 0; i < c; ++i) {
        const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(c) * std::numbers::pi / 2.0;
        // The start fades in as the tail fades out, with squared weights that sum to 1. The first
        // result is almost purely the sample that followed the new last one, which hides the join.
        s.samples[i] = static_cast<float>(s.samples[i] * std::sin(w) + s.samples[loopLength + i] * std::cos(w));
    }
    s.samples.resize(loopLength);
}

Signal noiseLoop(float seconds, SeededRandom& rng, float lowCut, float highCut, float level, Noise colour) {
    Signal loop(seconds);
    const size_t length = loop.size();
    const size_t overlap = samplesOf(std::min(0.5f, seconds / 4.f), loop.sampleRate);
    // The extra samples are the material makeSeamless folds over the start and removes; a 1 s loop
    // gets 0.25 s more.
    loop.samples.assign(length + overlap, 0.f);
    // An all-zero envelope is a constant level of 1; a fade at either edge would be heard at the
    // join.
    noise(loop, 0.f, loop.seconds(), 1.f, rng, Envelope{0.f, 0.f, 0.f, 0.f}, colour);
    // Filtering comes before the fold because a filter starts from silence, and running it on the
    // finished loop would break the join.
    if (lowCut > 0.f) highPass(loop, lowCut);
    if (highCut > 0.f) lowPass(loop, highCut);
    makeSeamless(loop, static_cast<float>(overlap) / static_cast<float>(loop.sampleRate));
    loop.samples.resize(length);  // rounding of the overlap never leaves it longer
    // Measured last, since filtering and folding both change the level.
    const float r = rms(loop);
    if (r > 0.f) gain(loop, level / r);
    return loop;
}

// --- results -------------------------------------------------------------------------

AudioClip toClip(std::string name, const Signal& s) {
    return AudioClip::fromFloat(std::move(name), s.samples, s.sampleRate, 1);
}

float rms(const Signal& s) {
    if (s.samples.empty()) return 0.f;
    double sum = 0.0;
    for (float v : s.samples) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

float peak(const Signal& s) {
    float p = 0.f;
    for (float v : s.samples) p = std::max(p, std::abs(v));
    return p;
}

}  // namespace eng::synth
