#pragma once
// Playing in a window: opens it, picks what to play and runs the frame loop.
#include <functional>
#include <memory>

#include "app/frame_loop.h"
#include "app/session/cli.h"

namespace tolvane::app {

// Builds the game to play for `options`; null (after saying why) when it cannot.
using HostFactory = std::function<std::unique_ptr<GameHost>(const PlayOptions&)>;

// The exit status: 2 when the window does not fit the screen, 1 when there
// is no screen or the game cannot start.
int playInWindow(const PlayOptions& options, const HostFactory& game);

}  // namespace tolvane::app
