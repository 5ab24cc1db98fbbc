#pragma once
// The keys the game and the program know, named as SDL names them. Input
// scripts may name these and no others, and the window passes on these and
// no others, so that whatever a run records can be replayed.
#include <span>
#include <string_view>

namespace tolvane {

// Letters A to Z, digits 0 to 9, Left, Right, Up, Down, Return, Space,
// Escape, Tab, Backspace, the shift, control and alt keys, F1 to F12.
std::span<const std::string_view> keyNames();
bool isKeyName(std::string_view name);

}  // namespace tolvane
