#pragma once
// `tolvane events send`: posts one event to the outside event service by
// hand, as the game's client would, and prints what the service answered.
#include <CLI/CLI.hpp>

#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

namespace tolvane {

// Registers the `events` subcommand; a run's exit status goes to `exitCode`.
// The streams must outlive `app`.
void addEventsCommands(CLI::App& app, int& exitCode, std::ostream& out = std::cout, std::ostream& err = std::cerr);

// The event method spelt most like `name` (case aside, or a few letters
// off), or empty.
std::string eventMethodNamedAlike(std::string_view name);

}  // namespace tolvane
