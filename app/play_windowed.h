#pragma once
// Playing in a window: opens it, picks what to play and runs the frame loop.
#include <functional>
#include <memory>
#include <optional>

#include "app/frame_loop.h"
#include "tools/cli.h"

namespace tolvane::app {

// Flags for our own measurements, kept off the command line users see:
//   --bench-render[=N]  after the run, time N frames (300) of the scene
//                       and of an empty scene, and print both rates
struct DeveloperFlags {
    std::optional<int> benchFrames;
};

// Takes the developer flags out of argv, leaving the rest for the command line.
DeveloperFlags takeDeveloperFlags(int& argc, char** argv);

// Builds the game to play for `options`; null (after saying why) when it cannot.
using HostFactory = std::function<std::unique_ptr<GameHost>(const PlayOptions&)>;

int playInWindow(const PlayOptions& options, const DeveloperFlags& flags, const HostFactory& game);

}  // namespace tolvane::app
