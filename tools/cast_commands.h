#pragma once
// `tolvane cast show`: the whole script as one JSON object, for the writers
// and testers who read the lines without playing to them.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <ostream>

class DialogueTrigger;

namespace tolvane {

// Registers the `cast` subcommand; a run's exit status goes to `exitCode`.
// The streams must outlive `app`.
void addCastCommands(CLI::App& app, int& exitCode, std::ostream& out = std::cout);

// {"stages": [{"playerStarting", "rightSentence", "choices", "sentences"}, ...]}
// for the stages `trigger` holds, in that key order.
nlohmann::ordered_json stagesToJson(const DialogueTrigger& trigger);

// One member per class of the cast, in the script's order, each holding the
// stages a fresh component of it builds.
nlohmann::ordered_json castToJson();

}  // namespace tolvane
