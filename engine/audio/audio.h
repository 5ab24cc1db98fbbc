#pragma once
// Sound for the scene: the audio system (clips by name, the listener, the
// mixer's exposed parameters) and the AudioSource component.
//
//   auto& audio = world.addSystem<eng::AudioSystem>(backend);
//   audio.addClip(eng::AudioClip::silence("placeholder", 1.f));
//   source.setClip(audio.clip("step_indoor"));
//   source.play();
//
// Sources take game time: a silent backend's clips advance with the World's
// frame delta in beginFrame; settings changed during a frame reach the
// backend in draw.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {

class AudioSource;

// The one listener of the scene: a volume on everything and a pause switch.
struct AudioListener {
    float volume = 1.f;  // [0..1]
    bool paused = false;
};

class AudioSystem : public System {
public:
    // Exposed mixer parameter: decibels on all output, [-80..20]; -80 is silence.
    static constexpr const char* kMasterVolume = "MasterVolume";
    // Exposed mixer parameter of the menu's volume control: decibels on all
    // output after the master volume, [-80..20]; -80 is silence.
    static constexpr const char* kVolume = "volume";

    // A null backend means a silent one.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() { return *backend_; }
    const AudioBackend& backend() const { return *backend_; }

    // --- clips by name ----------------------------------------------------
    // A clip with the same name replaces the old one (sources keep theirs).
    AudioClipPtr addClip(AudioClip clip);
    void addClip(AudioClipPtr clip);
    // Null (and one error line per name) when there is no such clip.
    AudioClipPtr clip(std::string_view name) const;
    bool hasClip(std::string_view name) const;
    std::vector<std::string> clipNames() const;  // sorted

    // --- listener ---------------------------------------------------------
    void setListenerVolume(float volume);  // clamped to [0..1]
    float listenerVolume() const { return listener_.volume; }
    // While paused, playing sources hold their place and nothing is heard.
    void setPaused(bool paused);
    bool paused() const { return listener_.paused; }
    const AudioListener& listener() const { return listener_; }
    // The player's master volume, a linear factor on all output, [0..1];
    // apart from the listener's volume, which the sound switch sets to 0 to
    // mute, so that a mute holds whatever the master volume says.
    void setMasterGain(float gain);  // clamped to [0..1]
    float masterGain() const { return masterGain_; }

    // --- mixer ------------------------------------------------------------
    // False for a name that is not exposed.
    bool setMixerParameter(std::string_view name, float value);
    bool getMixerParameter(std::string_view name, float& out) const;
    // Listener volume times the master gain, the mixer's master volume and
    // the menu's volume, as a linear gain.
    float outputGain() const;

    // --- frame loop -------------------------------------------------------
    void beginFrame(World& world) override;
    void draw(World& world) override;

private:
    friend class AudioSource;
    void enrol(AudioSource& source);
    void withdraw(AudioSource& source);
    std::weak_ptr<char> watch() const { return alive_; }
    void applyListenerGain();

    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    mutable std::set<std::string, std::less<>> reportedMissing_;
    std::map<std::string, float, std::less<>> mixer_;
    AudioListener listener_;
    float masterGain_ = 1.f;
    std::vector<AudioSource*> sources_;  // enabled, in enrolment order
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// Plays one clip at a time through a voice of the scene's AudioSystem.
// Without an AudioSystem in the world it stays silent and never plays.
class AudioSource : public ComponentOf<AudioSource> {
public:
    // A new clip stops the sound: setClip at once; a direct assignment reads
    // as stopped at once and is silenced by the frame's end.
    AudioClipPtr clip;
    float pitch = 1.f;   // playback rate: a clip of length L plays L / pitch seconds
    float volume = 1.f;  // [0..1]
    bool loop = false;
    // Plays when the source becomes enabled in an active object (set it on a
    // template), or at start when set after adding the component.
    bool playOnAwake = false;

    AudioSource() = default;
    // Settings only; the copy gets its own voice when it first plays.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    void setClip(AudioClipPtr newClip);
    // From the start. Ignored (one log line) on a disabled source or an
    // inactive object; does nothing without a clip.
    void play();
    void stop();
    bool isPlaying() const;
    float time() const;  // seconds into the clip; 0 when stopped

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* audio() const;  // null once the system is gone
    AudioSystem* findSystem();
    // Pushes changed settings; stops when the clip was swapped underneath.
    void sync();
    void releaseVoice();

    AudioSystem* system_ = nullptr;
    std::weak_ptr<char> systemAlive_;
    VoiceId voice_ = 0;
    AudioClipPtr bound_;  // the clip the voice holds
    float sentGain_ = -1.f;
    float sentPitch_ = -1.f;
    int sentLoop_ = -1;
    bool autoPlayed_ = false;
};

}  // namespace eng
