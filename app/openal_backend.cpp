/*
 * Plays the game's sounds through OpenAL, or hands back a silent backend when no device or context
 * starts. The factory at the end quiets the libraries first, then opens the device, makes a
 * context current and gives both to the backend. Callers hold integer voice ids, each mapped to
 * one OpenAL source, while sample data is uploaded once per clip and shared between sources. The
 * pause state and the set of voices held by it tie play, stop, pause and resume together.
 */
#include "app/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"

namespace {

// ALSA's own lines (a machine without a sound card gets eight of them) go to
// the log like ours, in ALSA's own form: the log file, and the terminal only
// with --verbose.
void alsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    // Longer messages are cut to 1023 characters and a terminator by vsnprintf.
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string out = "ALSA lib " + std::string(file ? file : "?") + ":" + std::to_string(line) + ":(" +
                      (function ? function : "?") + ") " + text;
    if (err) out += std::string(": ") + snd_strerror(err);
    eng::log::info(out);
}

// Before the first call into either library: OpenAL Soft reads its log
// level when it first starts up, and prints its errors itself.
void quietSoundLibraries() {
    snd_lib_error_set_handler(alsaToLog);
    // The final 0 keeps a level already set in the environment.
    if (eng::log::terminal() != eng::log::Terminal::Everything) setenv("ALSOFT_LOGLEVEL", "0", 0);
}

// Each voice is a source playing straight to the listener: the game's
// sounds are not placed in space.
class OpenALBackend : public eng::AudioBackend {
public:
    // Takes over both handles, and expects the context to be current already, since the AL calls
    // below act on the current one.
    OpenALBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    // Sources go before buffers, because a buffer attached to a source cannot be deleted. Both
    // need the context current, so it is released and destroyed only afterwards, and the device
    // closes last.
    ~OpenALBackend() override {
        for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
        voices_.clear();
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    eng::VoiceId createVoice() override {
        ALuint source = 0;
        // Clears any earlier error, so that the check below sees only the result of alGenSources.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            if (!reportedFull_) eng::log::error("Sound device has no more voices; some sounds stay silent");
            reportedFull_ = true;
            // Ids start at 1, so 0 matches no voice and the other methods ignore it.
            return 0;
        }
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
        const eng::VoiceId id = next_++;
        voices_.emplace(id, Voice{source, nullptr});
        return id;
    }

    void destroyVoice(eng::VoiceId voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        heldByPause_.erase(voice);
        // Erasing the voice releases its hold on the clip, which must come before the sweep for
        // the buffer to count as unused.
        voices_.erase(it);
        dropUnusedBuffers();
    }

    void setClip(eng::VoiceId voice, eng::AudioClipPtr clip) override {
        Voice* v = find(voice);
        if (!v) return;
        alSourceStop(v->source);
        heldByPause_.erase(voice);
        // The old buffer is detached before the clip is released: that may expire the clip, and
        // the sweep at the end can then delete its buffer.
        alSourcei(v->source, AL_BUFFER, 0);
        v->clip = std::move(clip);
        if (v->clip) alSourcei(v->source, AL_BUFFER, static_cast<ALint>(bufferFor(v->clip)));
        dropUnusedBuffers();
    }

    void play(eng::VoiceId voice) override {
        Voice* v = find(voice);
        if (!v || !v->clip || v->clip->frames() == 0) return;
        // Rewinding makes a paused source start from the beginning; alSourcePlay alone would
        // resume it where it stopped.
        alSourceRewind(v->source);
        alSourcePlay(v->source);
        if (paused_) {
            // Heard only once the pause ends.
            alSourcePause(v->source);
            heldByPause_.insert(voice);
        }
    }

    void stop(eng::VoiceId voice) override {
        if (Voice* v = find(voice)) {
            alSourceStop(v->source);
            // Forgetting the voice here keeps resumeAll from treating it as one that waits for the
            // pause to end.
            heldByPause_.erase(voice);
        }
    }

    void setGain(eng::VoiceId voice, float gain) override {
        if (Voice* v = find(voice)) alSourcef(v->source, AL_GAIN, gain);
    }

    void setPitch(eng::VoiceId voice, float pitch) override {
        if (Voice* v = find(voice)) alSourcef(v->source, AL_PITCH, pitch);
    }

    void setLooping(eng::VoiceId voice, bool loop) override {
        if (Voice* v = find(voice)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

    // A voice held by the pause still counts as playing, so pausing does not look like the sound's
    // end.
    bool isPlaying(eng::VoiceId voice) const override {
        const Voice* v = find(voice);
        if (!v) return false;
        const ALint state = stateOf(v->source);
        return state == AL_PLAYING || (state == AL_PAUSED && heldByPause_.contains(voice));
    }

    float offset(eng::VoiceId voice) const override {
        if (!isPlaying(voice)) return 0.f;
        ALfloat seconds = 0.f;
        alGetSourcef(find(voice)->source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }

    void setListenerGain(float gain) override { alListenerf(AL_GAIN, std::max(0.f, gain)); }

    void pauseAll() override {
        if (paused_) return;
        paused_ = true;
        for (auto& [id, v] : voices_) {
            // Voices already stopped or finished are not recorded, so resuming does not restart
            // them.
            if (stateOf(v.source) != AL_PLAYING) continue;
            alSourcePause(v.source);
            heldByPause_.insert(id);
        }
    }

    void resumeAll() override {
        if (!paused_) return;
        paused_ = false;
        for (eng::VoiceId id : heldByPause_)
            if (Voice* v = find(id); v && stateOf(v->source) == AL_PAUSED) alSourcePlay(v->source);
        heldByPause_.clear();
    }

    std::string name() const override { return "openal"; }

private:
    struct Voice {
        ALuint source;
        eng::AudioClipPtr clip;
    };
    struct Buffer {
        ALuint buffer;
        // Weak, so the cache does not keep a clip alive; its expiry marks the buffer for deletion.
        std::weak_ptr<const eng::AudioClip> clip;
    };

    static ALint stateOf(ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    Voice* find(eng::VoiceId voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }
    const Voice* find(eng::VoiceId voice) const {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    // One device buffer per clip, shared by every voice that plays it.
    ALuint bufferFor(const eng::AudioClipPtr& clip) {
        // The key is a bare address, which a new clip may reuse after an old one is freed. An
        // expired entry therefore belongs to the earlier clip, and its buffer is replaced rather
        // than returned.
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
        if (it != buffers_.end()) {
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        if (clip->channels() > 2) eng::log::error("Sound \"" + clip->name() + "\": only mono and stereo are played");
        // OpenAL copies the samples during this call. The size is in bytes: 1000 samples make
        // 2000.
        alBufferData(buffer, format, clip->samples().data(),
                     static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
        buffers_.emplace(clip.get(), Buffer{buffer, clip});
        return buffer;
    }

    // Clips no voice holds any more may go; a buffer still attached cannot.
    void dropUnusedBuffers() {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // Any owner of the clip, not just a voice, keeps its buffer. A clip released elsewhere
            // leaves its buffer in place until the next setClip or destroyVoice sweeps.
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<eng::VoiceId, Voice> voices_;
    std::map<const eng::AudioClip*, Buffer> buffers_;
    // Voices to start when the pause ends; stopping, changing the clip or destroying a voice takes
    // it out.
    std::set<eng::VoiceId> heldByPause_;
    eng::VoiceId next_ = 1;
    bool paused_ = false;
    bool reportedFull_ = false;
};

}  // namespace

std::unique_ptr<eng::AudioBackend> makeOpenALBackendOrSilent() {
    quietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        eng::log::problem(eng::log::Channel::Log, "No sound device: playing without sound");
        return std::make_unique<eng::SilentAudioBackend>();
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // A context that was created but would not become current is destroyed before the device,
    // which cannot close while it still has contexts.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        eng::log::problem(eng::log::Channel::Log, "Sound device would not start: playing without sound");
        return std::make_unique<eng::SilentAudioBackend>();
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    eng::log::info(std::string("Sound device: ") + (name ? name : "default"));
    return std::make_unique<OpenALBackend>(device, context);
}
