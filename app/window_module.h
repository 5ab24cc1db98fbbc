#pragma once
// The window lives in a module of its own (OGRE, SDL, OpenAL and what they
// pull in), loaded only when a game is played in a window: a headless run or
// a tool command then starts without loading and linking those libraries.
// The module takes everything else from the program itself.
#include "app/session/cli.h"

namespace tolvane::app {

// The module's file name, found beside the program or in ../lib/tolvane.
inline constexpr const char* kWindowModuleFile = "tolvane-window.so";
// Its one entry point: plays `options` in a window; the exit status.
inline constexpr const char* kWindowModuleEntry = "tolvanePlayWindowed";
using WindowModuleEntry = int (*)(const PlayOptions* options);

}  // namespace tolvane::app
