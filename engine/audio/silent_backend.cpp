/*
 * Keeps the books of audio playback without producing sound: each voice is a clip, a position in
 * seconds and its settings, looked up by id. play() starts a voice from the beginning, and its
 * position then moves only when advance() is called. Calls with an unknown id change nothing, and
 * queries about one answer false or 0. While record_ is set, play, stop, pause and resume also
 * leave entries in events_.
 */
#include <cmath>

#include "engine/audio/audio_backend.h"

namespace eng {

namespace {
// Half a sample of slack, so summed frame times that fall a hair short of
// the clip length still end it on the frame they should.
double endSlack(const AudioClip& clip) { return 0.5 / clip.sampleRate(); }
}  // namespace

VoiceId SilentAudioBackend::createVoice() {
    const VoiceId id = next_++;
    voices_.emplace(id, Voice{});
    return id;
}

void SilentAudioBackend::destroyVoice(VoiceId voice) { voices_.erase(voice); }

SilentAudioBackend::Voice* SilentAudioBackend::find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

const SilentAudioBackend::Voice* SilentAudioBackend::find(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

void SilentAudioBackend::note(Event e) {
    if (record_) events_.push_back(std::move(e));
}

// Halts the voice without recording a Stop event; gain, pitch and looping carry over to the new
// clip.
void SilentAudioBackend::setClip(VoiceId voice, AudioClipPtr clip) {
    if (Voice* v = find(voice)) {
        v->playing = false;
        v->position = 0.0;
        v->clip = std::move(clip);
    }
}

void SilentAudioBackend::play(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    v->position = 0.0;
    // An empty clip has nothing to play, looping or not.
    v->playing = v->clip && v->clip->frames() > 0;
    if (v->playing) note({Event::Kind::Play, voice, v->clip->name(), v->gain, v->pitch, v->loop});
}

void SilentAudioBackend::stop(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    // Noted before the flag is cleared, so stopping an idle voice records nothing.
    if (v->playing) note({Event::Kind::Stop, voice});
    v->playing = false;
    v->position = 0.0;
}

void SilentAudioBackend::setGain(VoiceId voice, float gain) {
    if (Voice* v = find(voice)) v->gain = gain;
}

void SilentAudioBackend::setPitch(VoiceId voice, float pitch) {
    if (Voice* v = find(voice)) v->pitch = pitch;
}

void SilentAudioBackend::setLooping(VoiceId voice, bool loop) {
    if (Voice* v = find(voice)) v->loop = loop;
}

bool SilentAudioBackend::isPlaying(VoiceId voice) const {
    const Voice* v = find(voice);
    return v && v->playing;
}

float SilentAudioBackend::offset(VoiceId voice) const {
    const Voice* v = find(voice);
    return v && v->playing ? static_cast<float>(v->position) : 0.f;
}

float SilentAudioBackend::gain(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? v->gain : 0.f;
}

float SilentAudioBackend::pitch(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? v->pitch : 0.f;
}

void SilentAudioBackend::pauseAll() {
    if (!paused_) note({Event::Kind::PauseAll});
    paused_ = true;
}

void SilentAudioBackend::resumeAll() {
    if (paused_) note({Event::Kind::ResumeAll});
    paused_ = false;
}

void SilentAudioBackend::advance(float seconds) {
    if (paused_ || seconds <= 0.f) return;
    for (auto& [id, v] : voices_) {
        // play() sets the flag only for a clip with frames, so below the clip is not null and its
        // length is not zero.
        if (!v.playing) continue;
        const double length = v.clip->length();
        // Position is clip time: at pitch 2, a step of 0.5 s moves it by 1 s.
        v.position += static_cast<double>(seconds) * v.pitch;
        if (v.loop) {
            // Keeps the overshoot: in a 1 s clip, 0.9 plus 0.3 continues at 0.2.
            v.position = std::fmod(v.position, length);
        } else if (v.position >= length - endSlack(*v.clip)) {
            v.playing = false;
            v.position = 0.0;
        }
    }
}

}  // namespace eng
