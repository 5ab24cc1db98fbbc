/*
 * Keeps the fixed table of key names and looks names up in it one by one, matching case and spaces
 * exactly: "left shift" is not found.
 */
#include "app/session/key_names.h"

#include <algorithm>

namespace tolvane {

namespace {

constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Left", "Right", "Up", "Down", "Return",
    "Space", "Escape", "Tab", "Backspace", "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt",
    "Right Alt", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

}  // namespace

// The span views a static table, so it stays valid for the whole program.
std::span<const std::string_view> keyNames() { return kKeyNames; }

bool isKeyName(std::string_view name) { return std::ranges::find(kKeyNames, name) != std::end(kKeyNames); }

}  // namespace tolvane
