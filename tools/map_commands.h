#pragma once
// `tolvane map check` and `tolvane map show`: validate and print the map the
// game builds from its two tables and a seed.
#include <CLI/CLI.hpp>

#include <iostream>
#include <ostream>

namespace tolvane {

// Registers the `map` subcommand; a run's exit status goes to `exitCode`.
void addMapCommands(CLI::App& app, int& exitCode, std::ostream& out = std::cout,
                    std::ostream& err = std::cerr);

}  // namespace tolvane
