/*
 * Registers a command whose callback renders the game's sounds into a given folder, then prints
 * either how many there are or why it failed.
 */
#include "tools/sounds_commands.h"

#include <memory>
#include <string>

#include "content/sounds.h"

namespace tolvane {

void addSoundsCommands(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err) {
    // The empty group name is what hides a subcommand in CLI11; it can still be called.
    CLI::App* sounds = app.add_subcommand("sounds", "Make the game's sound files from their recipes")->group("");
    sounds->require_subcommand(1);
    // Shared with the callback, which runs after this function has returned.
    auto dir = std::make_shared<std::string>();
    CLI::App* render =
        sounds->add_subcommand("render", "Write every sound as NAME.wav into a folder (assets/sounds ships them)");
    render->add_option("--out", *dir, "the folder to write to (made if missing)")->required();
    render->callback([dir, &exitCode, &out, &err] {
        std::string why;
        if (!renderGameSounds(*dir, &why)) {
            err << "error: " << why << "\n";
            exitCode = 1;
            return;
        }
        // The number is the length of the name list, not a count kept while writing.
        out << "rendered " << gameSoundNames().size() << " sounds into " << *dir << "\n";
        exitCode = 0;
    });
}

}  // namespace tolvane
