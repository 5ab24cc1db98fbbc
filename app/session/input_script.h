#pragma once
// Input scripts: timed key and mouse events, one per line, as tests and
// replays feed them and as a run records what the player did.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// A timed input event of a script or a recording.
struct InputEvent {
    double time = 0.0;  // game time in seconds
    enum Kind { Down, Up, Click, Press, Release } kind = Down;
    std::string key;  // as SDL names it
    float x = 0.f, y = 0.f;
};

// Parses a script: one event per line ("0.50 down D", "1.2 up Escape",
// "3 click 640 360", and "press X Y" / "release X Y" for a mouse button held
// at a point, as on an on-screen button); blank lines and lines starting
// with # are skipped. Keys are those of keyNames(); times never go back.
// A malformed line gives no events and an error naming its number.
std::vector<InputEvent> parseInputScript(const std::string& text, std::string* error);
// A recorded hour of play is well under a MiB.
inline constexpr std::uintmax_t kMostScriptBytes = 16 << 20;

// Reads and parses the script file; nothing, and one line saying why, when
// it cannot be read (a pipe or a device too, or a file past kMostScriptBytes)
// or is malformed.
std::optional<std::vector<InputEvent>> loadInputScript(const std::string& path, std::string* error);
std::string formatInputEvent(const InputEvent& e);

}  // namespace tolvane
