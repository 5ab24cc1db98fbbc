/*
 * Keeps the clip table, the gain settings and the list of enrolled sources, and passes their
 * effects to one backend. A gain setter clamps its value, then recomputes the whole product and
 * sends it at once, while source settings wait for draw(), which syncs the enrolled sources. The
 * list holds raw pointers, so a source has to withdraw before it dies; the destructor cuts the
 * ties of those still listed.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace eng {

namespace {
constexpr float kSilentDb = -80.f;
constexpr float kLoudestDb = 20.f;

// 0 dB gives 1, -20 dB gives 0.1 and 20 dB gives 10. The formula would leave 0.0001 at -80 dB, so
// the floor is turned into true zero.
float decibelsToGain(float db) { return db <= kSilentDb ? 0.f : std::pow(10.f, db / 20.f); }
}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
    // These two entries are the only ones ever added and none is removed, which is why
    // setMixerParameter() can refuse other names and outputGain() can use its lookups unchecked.
    mixer_.emplace(kMasterVolume, 0.f);
    mixer_.emplace(kVolume, 0.f);
    applyListenerGain();
}

AudioSystem::~AudioSystem() {
    // Sources that outlive the system (a world torn down out of order) must
    // not reach back into it.
    alive_.reset();
    // Disabled sources have withdrawn and are not listed here; for them the expired token alone
    // makes audio() return null.
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->voice_ = 0;
    }
}

// --- clips --------------------------------------------------------------------

AudioClipPtr AudioSystem::addClip(AudioClip clip) {
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    addClip(shared);
    return shared;
}

void AudioSystem::addClip(AudioClipPtr clip) {
    if (!clip) return;
    const std::string name = clip->name();
    reportedMissing_.erase(name);
    clips_[name] = std::move(clip);
}

AudioClipPtr AudioSystem::clip(std::string_view name) const {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    if (reportedMissing_.emplace(name).second)
        log::error("Sound clip \"" + std::string(name) + "\" is not loaded");
    return nullptr;
}

bool AudioSystem::hasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

std::vector<std::string> AudioSystem::clipNames() const {
    std::vector<std::string> names;
    // The map iterates in key order, so the names come out sorted.
    for (const auto& [name, c] : clips_) names.push_back(name);
    return names;
}

// --- listener and mixer -------------------------------------------------------------

void AudioSystem::setListenerVolume(float volume) {
    listener_.volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    applyListenerGain();
}

void AudioSystem::setMasterGain(float gain) {
    masterGain_ = std::isfinite(gain) ? std::clamp(gain, 0.f, 1.f) : 0.f;
    applyListenerGain();
}

void AudioSystem::setPaused(bool paused) {
    // Repeating the current state sends nothing, so the backend sees one pauseAll or resumeAll per
    // change.
    if (paused == listener_.paused) return;
    listener_.paused = paused;
    if (paused) {
        backend_->pauseAll();
    } else {
        backend_->resumeAll();
    }
}

bool AudioSystem::setMixerParameter(std::string_view name, float value) {
    auto it = mixer_.find(name);
    if (it == mixer_.end()) return false;
    // Done before the clamp, which would turn infinity into the loudest setting and let NaN
    // through.
    if (!std::isfinite(value)) value = kSilentDb;
    value = std::clamp(value, kSilentDb, kLoudestDb);  // every exposed parameter is in decibels
    it->second = value;
    applyListenerGain();
    return true;
}

bool AudioSystem::getMixerParameter(std::string_view name, float& out) const {
    auto it = mixer_.find(name);
    if (it == mixer_.end()) return false;
    out = it->second;
    return true;
}

// With listener volume 1, master gain 0.5, MasterVolume -20 and volume 0 the result is 0.05. Both
// mixer values at 20 dB give up to 100.
float AudioSystem::outputGain() const {
    return listener_.volume * masterGain_ * decibelsToGain(mixer_.find(kMasterVolume)->second) *
           decibelsToGain(mixer_.find(kVolume)->second);
}

void AudioSystem::applyListenerGain() { backend_->setListenerGain(outputGain()); }

// --- sources and the frame loop -------------------------------------------------------

void AudioSystem::enrol(AudioSource& source) {
    // play() enrols on each call, so a source already listed must not be added twice.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::withdraw(AudioSource& source) {
    // Leaves the list unchanged for a source not in it, so onDisable() and the destructor can both
    // call this.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::beginFrame(World& world) {
    if (!listener_.paused) backend_->advance(world.time().deltaTime);
}

void AudioSystem::draw(World&) {
    // A copy: a source never enrols or withdraws from sync, but stay safe.
    const std::vector<AudioSource*> sources = sources_;
    for (AudioSource* s : sources) s->sync();
}

}  // namespace eng
