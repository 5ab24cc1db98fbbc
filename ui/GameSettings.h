#pragma once
// The player's settings beyond the sound switch ("volume", the mute flag) and
// the on-screen buttons: each under its own key in the stored settings, with
// its default and range. Reading never fails: a value missing, out of range
// or not a number reads as its default. Every change is stored through
// StoreSetting (which traces it) and applied at once.
#include <array>
#include <string>
#include <string_view>

namespace eng {
class World;
class AudioSystem;
}

enum class GameSetting {
    MasterVolume,
    AmbienceVolume,
    WindowMode,
    Resolution,
    TextSpeed,
    FocusPause,
    Brightness,
    ScreenShake,
    RepeatedLines
};

inline constexpr std::array<GameSetting, 9> kGameSettings = {
    GameSetting::MasterVolume, GameSetting::AmbienceVolume, GameSetting::WindowMode,
    GameSetting::Resolution,   GameSetting::TextSpeed,      GameSetting::FocusPause,
    GameSetting::Brightness,   GameSetting::ScreenShake,    GameSetting::RepeatedLines};

struct Resolution {
    int width;
    int height;
    bool operator==(const Resolution&) const = default;
};

// The window sizes offered, smallest first; the first is the default (the
// program's own default window).
inline constexpr std::array<Resolution, 6> kResolutions = {
    Resolution{1280, 720}, Resolution{1366, 768},  Resolution{1600, 900},
    Resolution{1920, 1080}, Resolution{2560, 1440}, Resolution{3840, 2160}};

// The text speeds offered: factors on both typings (the story's 0.05 s a
// letter, the dialogue's letter a frame); 1 is the default.
inline constexpr std::array<float, 6> kTextSpeeds = {0.5f, 0.75f, 1.f, 1.5f, 2.f, 3.f};

// The stored keys (floats, like every stored setting): the resolution takes
// two, its width and its height, and must be one of kResolutions.
inline constexpr std::string_view kMasterVolumeKey = "mastervolume";      // [0..1], 1
inline constexpr std::string_view kAmbienceVolumeKey = "ambiencevolume";  // [0..1], 1
inline constexpr std::string_view kFullscreenKey = "fullscreen";          // 0 windowed, 1 fullscreen; 0
inline constexpr std::string_view kResolutionWidthKey = "resolutionwidth";
inline constexpr std::string_view kResolutionHeightKey = "resolutionheight";
inline constexpr std::string_view kTextSpeedKey = "textspeed";            // [0.5..3], 1
inline constexpr std::string_view kFocusPauseKey = "focuspause";          // 0 off, 1 on; 1
inline constexpr std::string_view kBrightnessKey = "brightness";          // a gamma, [0.5..2], 1
inline constexpr std::string_view kScreenShakeKey = "screenshake";        // 0 off, 1 on; 1 (a file without it: on)
inline constexpr std::string_view kRepeatedLinesKey = "repeatedlines";    // 0 typed, 1 shown at once; 0

// The picture's gamma: the range offered and the panel's step. Above 1 lifts
// the dark tones; 1 shows the rooms as they are lit.
inline constexpr float kBrightnessMin = 0.5f, kBrightnessMax = 2.f, kBrightnessStep = 0.1f;

// The street ambience's own volume before the player's setting scales it.
inline constexpr float kAmbienceBaseVolume = 0.5f;
// The story's typing at text speed 1.
inline constexpr float kStorySecondsPerLetter = 0.05f;

// Every setting as read now.
struct GameSettingValues {
    float masterVolume = 1.f;
    float ambienceVolume = 1.f;
    bool fullscreen = false;
    Resolution resolution = kResolutions[0];
    float textSpeed = 1.f;
    bool focusPause = true;
    float brightness = 1.f;
    bool screenShake = true;
    bool showRepeatedLines = false;

    bool operator==(const GameSettingValues&) const = default;
};

GameSettingValues ReadGameSettings();

float MasterVolume();
float AmbienceVolume();
bool Fullscreen();
Resolution WindowResolution();
float TextSpeed();
bool PauseOnFocusLoss();
float Brightness();
bool ScreenShake();  // a hit shakes the camera
// A line already heard this case shows whole at once rather than typed.
bool ShowRepeatedLines();

// The typings at the current text speed.
float StorySecondsPerLetter();
float DialogueLettersPerFrame();

// Each stores (clamped to the range, or the nearest offered choice) and
// applies at once; false when the value could not be stored (logged).
bool SetMasterVolume(eng::World& world, float volume);
bool SetAmbienceVolume(eng::World& world, float volume);
bool SetFullscreen(eng::World& world, bool fullscreen);
bool SetWindowResolution(eng::World& world, Resolution resolution);
bool SetTextSpeed(eng::World& world, float speed);
bool SetPauseOnFocusLoss(eng::World& world, bool on);
bool SetBrightness(eng::World& world, float gamma);
bool SetScreenShake(eng::World& world, bool on);
bool SetShowRepeatedLines(eng::World& world, bool show);

// Moves a setting `steps` choices along (volumes and the brightness by tenths, the window mode,
// the focus pause, the screen shake and the repeated lines flip, resolutions and text speeds through their lists,
// stopping at the ends), stores and applies it.
bool StepGameSetting(eng::World& world, GameSetting setting, int steps);

// The setting's name and its value as the settings panel shows them
// ("MASTER VOLUME", "80%").
std::string GameSettingName(GameSetting setting);
std::string GameSettingText(GameSetting setting);

// Applies what the world holds now: the master volume to the audio system,
// the ambience volume to the room controller's street ambience, the
// brightness to the picture the program draws. The window and the typings
// read their settings themselves (at start, at each line).
void ApplyGameSettings(eng::World& world);
void ApplyMasterVolume(eng::AudioSystem& audio);

// The window's pause reasons folded into the world's application pause:
// losing focus pauses (the game saves) only while the focus pause is on;
// minimising always does. The world hears one pause when the first reason
// begins and one resume when the last ends.
class WindowPause {
public:
    void focusLost(eng::World& world);
    void focusGained(eng::World& world);
    void minimized(eng::World& world, bool minimized);
    bool paused() const { return unfocused_ || minimized_; }

private:
    void update(eng::World& world, bool wasPaused);
    bool unfocused_ = false;
    bool minimized_ = false;
};
