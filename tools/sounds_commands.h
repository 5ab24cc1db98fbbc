#pragma once
// `tolvane sounds render --out DIR`: the maintainers' way to make the game's
// sound files again from their recipes. Kept out of the help.
#include <CLI/CLI.hpp>

#include <iostream>
#include <ostream>

namespace tolvane {

// Registers the `sounds` subcommand; a run's exit status goes to `exitCode`.
void addSoundsCommands(CLI::App& app, int& exitCode, std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace tolvane
