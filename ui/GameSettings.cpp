/*
 * Reads, stores, applies and prints the player's settings, and folds window events into the
 * world's pause. The stored settings are the one source: getters read and check them at each call,
 * and no value is kept here. A setter brings its argument into range and stores it first, because
 * the applying step reads the stored value back. StepGameSetting works out the next value from the
 * getter and goes through the same setter. Only WindowPause holds state of its own, two flags that
 * together make the pause.
 */
#include "ui/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/display.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "ui/StoredSettings.h"
#include "world/RoomController.h"

namespace {

// A stored number, or `fallback` when it is missing or outside [lo, hi].
float ranged(std::string_view key, float fallback, float lo, float hi) {
    // A value out of range gives the fallback and is not clamped: a stored text speed of 5 reads
    // as 1, not as 3.
    const float v = StoredSetting(key, fallback);
    return std::isfinite(v) && v >= lo && v <= hi ? v : fallback;
}

// A stored flag: exactly 0 or 1, anything else reads as the fallback.
bool flag(std::string_view key, bool fallback) {
    // The fallback goes in as a number, so a missing key comes back as exactly 0 or 1 and passes
    // the tests below.
    const float v = StoredSetting(key, fallback ? 1.f : 0.f);
    if (v == 0.f) return false;
    if (v == 1.f) return true;
    return fallback;
}

// std::clamp would let a NaN through, so anything not finite becomes 0, which is silence, before
// it can be stored.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

// The index of the offered choice nearest `v`.
template <class List, class Distance>
size_t nearest(const List& list, Distance&& distance) {
    // The list must not be empty, since callers index it with the result. On a tie the earlier
    // entry wins, as only a strictly smaller distance replaces it.
    size_t best = 0;
    for (size_t i = 1; i < list.size(); ++i)
        if (distance(list[i]) < distance(list[best])) best = i;
    return best;
}

size_t textSpeedIndex(float speed) {
    // Logarithms compare speeds by ratio: 1.23 counts as nearer to 1.5 than to 1, though the plain
    // difference says otherwise. The speed must be above zero, which TextSpeed() ensures.
    return nearest(kTextSpeeds, [&](float s) { return std::abs(std::log(s) - std::log(speed)); });
}

size_t resolutionIndex(Resolution r) {
    return nearest(kResolutions, [&](Resolution c) {
        // Sizes are compared by their number of pixels, not their shape: 1440 x 900 is 1,296,000
        // pixels, which lies nearest to 1600 x 900 with 1,440,000.
        return std::abs(static_cast<long>(c.width) * c.height - static_cast<long>(r.width) * r.height);
    });
}

// Sends size and mode together, both read back from the stored settings, so it must run after the
// change is stored. A world without a DisplayRequest just keeps the stored value.
void requestDisplay(eng::World& world) {
    if (auto* display = world.system<eng::DisplayRequest>()) {
        const Resolution r = WindowResolution();
        display->request({r.width, r.height, Fullscreen()});
    }
}

// Rounded, not cut off: 0.296 prints as 30%, not 29%.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.f))) + "%"; }

std::string speedText(float speed) {
    char buf[16];
    // %g drops trailing zeros, so the speeds print as 0.75X, 1X and 1.5X.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(speed));
    return std::string(buf) + "X";
}

}  // namespace

// --- reading ---------------------------------------------------------------------

float MasterVolume() { return ranged(kMasterVolumeKey, 1.f, 0.f, 1.f); }
float AmbienceVolume() { return ranged(kAmbienceVolumeKey, 1.f, 0.f, 1.f); }
bool Fullscreen() { return flag(kFullscreenKey, false); }
float TextSpeed() { return ranged(kTextSpeedKey, 1.f, kTextSpeeds.front(), kTextSpeeds.back()); }
bool PauseOnFocusLoss() { return flag(kFocusPauseKey, true); }
float Brightness() { return ranged(kBrightnessKey, 1.f, kBrightnessMin, kBrightnessMax); }
bool ScreenShake() { return flag(kScreenShakeKey, true); }
bool ShowRepeatedLines() { return flag(kRepeatedLinesKey, false); }

Resolution WindowResolution() {
    // Both halves from one offered size, or the default: a width stored
    // without its height, or a size no longer offered, is no size at all.
    const float w = StoredSetting(kResolutionWidthKey, 0.f), h = StoredSetting(kResolutionHeightKey, 0.f);
    // Comparing floats for equality works here because whole numbers of this size are exact in a
    // float. The 0 read for a missing key matches no entry.
    for (const Resolution& r : kResolutions)
        if (static_cast<float>(r.width) == w && static_cast<float>(r.height) == h) return r;
    return kResolutions[0];
}

GameSettingValues ReadGameSettings() {
    // Filled by position, so the order must follow the fields of GameSettingValues; two floats or
    // two flags swapped would still compile.
    return {MasterVolume(), AmbienceVolume(), Fullscreen(), WindowResolution(), TextSpeed(), PauseOnFocusLoss(),
            Brightness(), ScreenShake(), ShowRepeatedLines()};
}

// TextSpeed() never gives less than 0.5, so this cannot divide by zero. At speed 2 a letter takes
// 0.05 / 2 = 0.025 s.
float StorySecondsPerLetter() { return kStorySecondsPerLetter / TextSpeed(); }
float DialogueLettersPerFrame() { return TextSpeed(); }

// --- applying --------------------------------------------------------------------

void ApplyMasterVolume(eng::AudioSystem& audio) { audio.setMasterGain(MasterVolume()); }

// Sets every value from the stored settings and not from the current one, so repeated calls do not
// add up: an ambience of 0.8 gives 0.5 x 0.8 = 0.4 each time. A system the world lacks is skipped.
void ApplyGameSettings(eng::World& world) {
    if (auto* audio = world.system<eng::AudioSystem>()) ApplyMasterVolume(*audio);
    if (auto* picture = world.system<eng::PictureSettings>()) picture->gamma = Brightness();
    // The street ambience is the room controller's own sound source.
    for (RoomController* rc : world.findObjectsOfType<RoomController>(true))
        if (auto* source = rc->object().getComponent<eng::AudioSource>())
            source->volume = kAmbienceBaseVolume * AmbienceVolume();
}

// --- writing ---------------------------------------------------------------------

bool SetMasterVolume(eng::World& world, float volume) {
    // When storing fails, nothing is applied and the sound stays as it was.
    if (!StoreSetting(world, kMasterVolumeKey, clamp01(volume))) return false;
    ApplyGameSettings(world);
    return true;
}

bool SetAmbienceVolume(eng::World& world, float volume) {
    if (!StoreSetting(world, kAmbienceVolumeKey, clamp01(volume))) return false;
    ApplyGameSettings(world);
    return true;
}

bool SetFullscreen(eng::World& world, bool fullscreen) {
    if (!StoreSetting(world, kFullscreenKey, fullscreen ? 1.f : 0.f)) return false;
    requestDisplay(world);
    return true;
}

bool SetWindowResolution(eng::World& world, Resolution resolution) {
    // Snapped to an offered size before storing, because WindowResolution() accepts only an exact
    // match and would read any other size as the default.
    const Resolution r = kResolutions[resolutionIndex(resolution)];
    if (!StoreSetting(world, kResolutionWidthKey, static_cast<float>(r.width)) ||
        !StoreSetting(world, kResolutionHeightKey, static_cast<float>(r.height)))
        return false;
    requestDisplay(world);
    return true;
}

bool SetTextSpeed(eng::World& world, float speed) {
    // Zero, negative or non-finite speeds become the normal speed, not the slowest one. Speeds
    // between the offered ones, such as 1.2, are stored as they are.
    if (!std::isfinite(speed) || speed <= 0.f) speed = 1.f;
    return StoreSetting(world, kTextSpeedKey, std::clamp(speed, kTextSpeeds.front(), kTextSpeeds.back()));
}

bool SetPauseOnFocusLoss(eng::World& world, bool on) { return StoreSetting(world, kFocusPauseKey, on ? 1.f : 0.f); }

bool SetBrightness(eng::World& world, float gamma) {
    // Infinity also becomes 1 here, not the upper limit.
    if (!std::isfinite(gamma)) gamma = 1.f;
    if (!StoreSetting(world, kBrightnessKey, std::clamp(gamma, kBrightnessMin, kBrightnessMax))) return false;
    ApplyGameSettings(world);
    return true;
}

bool SetScreenShake(eng::World& world, bool on) { return StoreSetting(world, kScreenShakeKey, on ? 1.f : 0.f); }

bool SetShowRepeatedLines(eng::World& world, bool show) {
    return StoreSetting(world, kRepeatedLinesKey, show ? 1.f : 0.f);
}

bool StepGameSetting(eng::World& world, GameSetting setting, int steps) {
    auto along = [steps](size_t at, size_t count) {
        // Counted in signed numbers, so a step back from index 0 gives -1 and is clamped to 0; an
        // unsigned index would wrap round to a huge one.
        return static_cast<size_t>(std::clamp(static_cast<long>(at) + steps, 0L, static_cast<long>(count) - 1));
    };
    // Volumes land on whole tenths, whatever the pointer left them at.
    auto tenths = [steps](float v) { return std::round(v * 10.f + static_cast<float>(steps)) / 10.f; };
    switch (setting) {
        // From 0.84 one step up gives round(8.4 + 1) / 10 = 0.9. A step past the end, such as 1.1,
        // is cut back to 1 by the setter.
        case GameSetting::MasterVolume: return SetMasterVolume(world, tenths(MasterVolume()));
        case GameSetting::AmbienceVolume: return SetAmbienceVolume(world, tenths(AmbienceVolume()));
        // An even number of flips ends where it began, so it counts as done without storing
        // anything. The other on/off settings below do the same.
        case GameSetting::WindowMode: return steps % 2 == 0 || SetFullscreen(world, !Fullscreen());
        case GameSetting::Resolution:
            return SetWindowResolution(world,
                                       kResolutions[along(resolutionIndex(WindowResolution()), kResolutions.size())]);
        case GameSetting::TextSpeed:
            // A speed between the choices steps from its nearest one: 1.2 counts as 1, so one step
            // up gives 1.5.
            return SetTextSpeed(world, kTextSpeeds[along(textSpeedIndex(TextSpeed()), kTextSpeeds.size())]);
        case GameSetting::FocusPause: return steps % 2 == 0 || SetPauseOnFocusLoss(world, !PauseOnFocusLoss());
        case GameSetting::Brightness: return SetBrightness(world, tenths(Brightness()));
        case GameSetting::ScreenShake: return steps % 2 == 0 || SetScreenShake(world, !ScreenShake());
        case GameSetting::RepeatedLines: return steps % 2 == 0 || SetShowRepeatedLines(world, !ShowRepeatedLines());
    }
    // Reached only for a value that is none of the enumerators.
    return false;
}

// --- showing ---------------------------------------------------------------------

std::string GameSettingName(GameSetting setting) {
    switch (setting) {
        case GameSetting::MasterVolume: return "MASTER VOLUME";
        case GameSetting::AmbienceVolume: return "STREET AMBIENCE";
        case GameSetting::WindowMode: return "WINDOW MODE";
        case GameSetting::Resolution: return "RESOLUTION";
        case GameSetting::TextSpeed: return "TEXT SPEED";
        case GameSetting::FocusPause: return "PAUSE IN BACKGROUND";
        case GameSetting::Brightness: return "BRIGHTNESS";
        case GameSetting::ScreenShake: return "SCREEN SHAKE";
        case GameSetting::RepeatedLines: return "REPEATED LINES";
    }
    return {};
}

// Prints what the getters return, so a stored value that is out of range shows as the default in
// effect.
std::string GameSettingText(GameSetting setting) {
    switch (setting) {
        case GameSetting::MasterVolume: return percent(MasterVolume());
        case GameSetting::AmbienceVolume: return percent(AmbienceVolume());
        case GameSetting::WindowMode: return Fullscreen() ? "FULLSCREEN" : "WINDOWED";
        case GameSetting::Resolution: {
            const Resolution r = WindowResolution();
            return std::to_string(r.width) + " X " + std::to_string(r.height);
        }
        case GameSetting::TextSpeed: return speedText(TextSpeed());
        case GameSetting::FocusPause: return PauseOnFocusLoss() ? "ON" : "OFF";
        case GameSetting::Brightness: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(Brightness()));
            return buf;
        }
        case GameSetting::ScreenShake: return ScreenShake() ? "ON" : "OFF";
        case GameSetting::RepeatedLines: return ShowRepeatedLines() ? "SHOW" : "TYPE";
    }
    return {};
}

// --- the window's pause ------------------------------------------------------------

void WindowPause::update(eng::World& world, bool wasPaused) {
    // `wasPaused` must be taken before a flag changes. If the window is minimised and then loses
    // focus, paused() is true both times and the world hears nothing new.
    if (paused() != wasPaused) world.notifyPause(paused());
}

void WindowPause::focusLost(eng::World& world) {
    const bool was = paused();
    // Read at the moment of losing focus, so a change in the panel counts at once.
    if (PauseOnFocusLoss()) unfocused_ = true;
    update(world, was);
}

void WindowPause::focusGained(eng::World& world) {
    const bool was = paused();
    // Cleared whatever the setting says now, so turning the focus pause off while unfocused cannot
    // leave the game paused for good.
    unfocused_ = false;
    update(world, was);
}

void WindowPause::minimized(eng::World& world, bool minimized) {
    const bool was = paused();
    // Kept apart from the focus flag: regaining focus does not resume a window that still counts
    // as minimised.
    minimized_ = minimized;
    update(world, was);
}
