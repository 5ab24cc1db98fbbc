#pragma once
// What the audio system needs from a sound output: voices that play one clip
// each, a listener gain, and a global pause. The program plugs in a device
// backend; tests and machines without a sound card use SilentAudioBackend.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

using VoiceId = uint32_t;  // 0 means no voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // 0 when the output has no voice left; callers then stay silent.
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId voice) = 0;
    // Stops the voice. A null clip leaves it with nothing to play.
    virtual void setClip(VoiceId voice, AudioClipPtr clip) = 0;
    // From the start of the clip. While paused, the voice waits for resumeAll.
    virtual void play(VoiceId voice) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setGain(VoiceId voice, float gain) = 0;     // [0..1]
    virtual void setPitch(VoiceId voice, float pitch) = 0;   // rate factor, [> 0]
    virtual void setLooping(VoiceId voice, bool loop) = 0;
    // True from play until the clip ends or stop; also while held by pauseAll.
    virtual bool isPlaying(VoiceId voice) const = 0;
    // Seconds into the clip; 0 when stopped.
    virtual float offset(VoiceId voice) const = 0;

    virtual void setListenerGain(float gain) = 0;  // [>= 0], on all output; above 1 amplifies
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;

    // Game time has passed (seconds, not while paused). Only a backend that
    // keeps its own clock needs it; a device plays in real time.
    virtual void advance(float /*seconds*/) {}
    virtual std::string name() const = 0;
};

// Plays nothing but keeps each voice's clip time from the game clock, so game
// logic that waits for a sound to end behaves as with a device.
class SilentAudioBackend : public AudioBackend {
public:
    // What a voice was told to do, in order, when recording.
    struct Event {
        enum class Kind { Play, Stop, PauseAll, ResumeAll };
        Kind kind;
        VoiceId voice = 0;
        std::string clip;  // the clip's name for Play
        float gain = 0.f;
        float pitch = 0.f;
        bool loop = false;
    };

    explicit SilentAudioBackend(bool recordEvents = false) : record_(recordEvents) {}

    VoiceId createVoice() override;
    void destroyVoice(VoiceId voice) override;
    void setClip(VoiceId voice, AudioClipPtr clip) override;
    void play(VoiceId voice) override;
    void stop(VoiceId voice) override;
    void setGain(VoiceId voice, float gain) override;
    void setPitch(VoiceId voice, float pitch) override;
    void setLooping(VoiceId voice, bool loop) override;
    bool isPlaying(VoiceId voice) const override;
    float offset(VoiceId voice) const override;
    void setListenerGain(float gain) override { listenerGain_ = gain; }
    void pauseAll() override;
    void resumeAll() override;
    void advance(float seconds) override;
    std::string name() const override { return "silent"; }

    float listenerGain() const { return listenerGain_; }
    bool pausedAll() const { return paused_; }
    size_t voiceCount() const { return voices_.size(); }
    float gain(VoiceId voice) const;
    float pitch(VoiceId voice) const;
    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

private:
    struct Voice {
        AudioClipPtr clip;
        bool playing = false;
        bool loop = false;
        double position = 0.0;  // seconds into the clip
        float gain = 1.f;
        float pitch = 1.f;
    };
    Voice* find(VoiceId voice);
    const Voice* find(VoiceId voice) const;
    void note(Event e);

    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    float listenerGain_ = 1.f;
    bool paused_ = false;
    bool record_;
    std::vector<Event> events_;
};

}  // namespace eng
