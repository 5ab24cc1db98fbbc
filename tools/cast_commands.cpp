/*
 * Turns the dialogue script into JSON in layers: the command's callback calls castToJson, which
 * makes one trigger per class, has it fill in its stages and hands it to stagesToJson. Ordered
 * JSON keeps the keys in insertion order instead of sorting them by name.
 */
#include "tools/cast_commands.h"

#include "dialogue/Cast.h"

#include <string>

namespace tolvane {

nlohmann::ordered_json stagesToJson(const DialogueTrigger& trigger) {
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (const DialoguePtr& d : trigger.dialogues) {
        if (!d) {
            // A null entry stays in the array so that positions match trigger.dialogues: with {A,
            // null, B}, B is still at index 2.
            stages.push_back(nullptr);
            continue;
        }
        nlohmann::ordered_json stage = nlohmann::ordered_json::object();
        stage["playerStarting"] = d->playerStarting;
        stage["rightSentence"] = d->rightSentence;
        stage["choices"] = d->Choices;
        stage["sentences"] = d->Sentences;
        stages.push_back(std::move(stage));
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["stages"] = std::move(stages);
    return j;
}

nlohmann::ordered_json castToJson() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const CastClass& c : CastClasses()) {
        // Built without a scene: what the class adds to an empty list.
        const auto trigger = c.make();
        // Has to come before stagesToJson, which reads the list as it stands and adds nothing.
        trigger->EnsureStages();
        j[std::string(c.name)] = stagesToJson(*trigger);
    }
    return j;
}

void addCastCommands(CLI::App& app, int& exitCode, std::ostream& out) {
    CLI::App* cast = app.add_subcommand("cast", "Print the script of the characters and talking objects");
    cast->require_subcommand(1);
    CLI::App* show = cast->add_subcommand("show", "Print every class's stages, choices and lines as one JSON object");
    show->callback([&exitCode, &out] {
        out << castToJson().dump(2) << "\n";
        out.flush();
        // Tested after the flush, so a write that fails only when the buffer goes out still gives
        // 1.
        exitCode = out ? 0 : 1;
    });
}

}  // namespace tolvane
