#pragma once
// A furnished room built in code, with a HUD: the renderer's own test piece
// and the busy room of the render benchmark. The game never plays it.
#include <memory>

#include "app/frame_loop.h"

namespace tolvane::app {

std::unique_ptr<GameHost> makeShowcaseHost(int width, int height, long frames);

}  // namespace tolvane::app
