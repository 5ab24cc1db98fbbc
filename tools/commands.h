#pragma once
// The maintainers' commands on the program's command line.
#include <CLI/CLI.hpp>

namespace tolvane {

// Registers every tool subcommand (save, map, cast, events, sounds) on `app`; the exit status of
// the one that runs goes to `exitCode`.
void addToolCommands(CLI::App& app, int& exitCode);

}  // namespace tolvane
