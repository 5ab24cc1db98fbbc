#pragma once
// `tolvane save show FILE` and `tolvane save rewrite IN OUT`: look into a save
// file and write it out again in the current layout.
#include "game/GameData.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <ostream>
#include <string>

namespace tolvane {

// Registers the `save` subcommand on `app`. When a save command runs, its
// exit status goes to `exitCode` (0 or 1). The streams must outlive `app`.
void addSaveCommands(CLI::App& app, int& exitCode, std::ostream& out = std::cout, std::ostream& err = std::cerr);

// One member per field in field order; absent arrays and lists are null.
nlohmann::ordered_json saveToJson(const GameData& data);

// The commands themselves; they return the exit status.
int showSave(const std::string& file, std::ostream& out, std::ostream& err);
int rewriteSave(const std::string& in, const std::string& out, std::ostream& err);

}  // namespace tolvane
