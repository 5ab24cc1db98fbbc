/*
 * Drives one backend voice from a source's public settings. play() finds the system, creates a
 * voice on first use, binds the clip and pushes the settings before starting; sync(), which the
 * system's draw also runs for enrolled sources, sends only what has changed. The system is reached
 * through audio(), which checks a weak token first, because the system can be destroyed before its
 * sources.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

namespace {
// Backends want a positive rate; a frozen or reversed source is not offered.
constexpr float kLowestPitch = 0.01f;

// A gain that is not finite becomes silence, while such a pitch falls back to the normal rate.
float clampedGain(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
float clampedPitch(float p) { return std::isfinite(p) ? std::max(p, kLowestPitch) : 1.f; }
}  // namespace

// The voice and the enrolment are not copied, so two sources never stop or destroy the same voice.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      pitch(other.pitch),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() {
    // Does nothing when onDestroy() has already released the voice, since voice_ is then 0.
    releaseVoice();
    if (AudioSystem* a = audio()) a->withdraw(*this);
}

AudioSystem* AudioSource::audio() const { return systemAlive_.expired() ? nullptr : system_; }

AudioSystem* AudioSource::findSystem() {
    if (AudioSystem* a = audio()) return a;
    system_ = nullptr;
    // A voice id means something only to the backend that made it, so it goes with the old system.
    voice_ = 0;
    if (!attached() || !object().world()) return nullptr;
    system_ = object().world()->system<AudioSystem>();
    if (system_) systemAlive_ = system_->watch();
    return system_;
}

void AudioSource::releaseVoice() {
    if (AudioSystem* a = audio(); a && voice_) a->backend().destroyVoice(voice_);
    voice_ = 0;
    bound_.reset();
}

void AudioSource::setClip(AudioClipPtr newClip) {
    // Compared with the clip the voice holds, so setting that same clip again lets the sound run
    // on.
    if (newClip != bound_) stop();
    clip = std::move(newClip);
}

void AudioSource::play() {
    if (!clip) return;
    if (!attached() || !isActiveAndEnabled()) {
        log::info("Sound \"" + clip->name() + "\" not played: its source is disabled or inactive");
        return;
    }
    AudioSystem* a = findSystem();
    if (!a) return;
    a->enrol(*this);  // the system may have come after this source was enabled
    AudioBackend& out = a->backend();
    if (!voice_) {
        voice_ = out.createVoice();
        if (!voice_) return;
        // -1 lies outside the range of each clamped setting, so the sync below sends all three to
        // the new voice.
        sentGain_ = sentPitch_ = -1.f;
        sentLoop_ = -1;
    }
    if (bound_ != clip) {
        out.setClip(voice_, clip);
        bound_ = clip;
    }
    sync();
    out.play(voice_);
}

void AudioSource::stop() {
    if (AudioSystem* a = audio(); a && voice_) a->backend().stop(voice_);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* a = audio();
    // A clip assigned directly differs from bound_ at once, so the source reads as stopped before
    // sync() silences the voice.
    if (!a || !voice_ || !clip || clip != bound_) return false;
    return a->backend().isPlaying(voice_);
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.f;
    return audio()->backend().offset(voice_);
}

void AudioSource::sync() {
    AudioSystem* a = audio();
    if (!a || !voice_) return;
    AudioBackend& out = a->backend();
    if (clip != bound_) {
        // Swapped underneath: silent now, the new clip is bound on play.
        out.stop(voice_);
        out.setClip(voice_, nullptr);
        // With bound_ empty, play() binds again even if the old clip is put back.
        bound_.reset();
        return;
    }
    const float g = clampedGain(volume);
    const float p = clampedPitch(pitch);
    if (g != sentGain_) out.setGain(voice_, sentGain_ = g);
    if (p != sentPitch_) out.setPitch(voice_, sentPitch_ = p);
    if (static_cast<int>(loop) != sentLoop_) {
        sentLoop_ = loop ? 1 : 0;
        out.setLooping(voice_, loop);
    }
}

void AudioSource::onEnable() {
    if (AudioSystem* a = findSystem()) a->enrol(*this);
    if (playOnAwake && clip) {
        // Set before play() so that start() does not restart the sound. Without a clip it stays
        // false, which leaves start() a second chance; later enables play again regardless.
        autoPlayed_ = true;
        play();
    }
}

void AudioSource::start() {
    // Set up after the component was added: the enable above came too early.
    if (playOnAwake && !autoPlayed_) {
        autoPlayed_ = true;
        play();
    }
}

void AudioSource::onDisable() {
    stop();
    if (AudioSystem* a = audio()) a->withdraw(*this);
}

void AudioSource::onDestroy() { releaseVoice(); }

}  // namespace eng
