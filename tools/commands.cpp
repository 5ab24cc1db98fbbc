/*
 * Hands the same app and exitCode to each group's registration function and leaves their output
 * streams at the defaults, standard output and standard error.
 */
#include "tools/commands.h"

#include "tools/cast_commands.h"
#include "tools/events_commands.h"
#include "tools/map_commands.h"
#include "tools/save_commands.h"
#include "tools/sounds_commands.h"

namespace tolvane {

void addToolCommands(CLI::App& app, int& exitCode) {
    addSaveCommands(app, exitCode);
    addMapCommands(app, exitCode);
    addCastCommands(app, exitCode);
    addEventsCommands(app, exitCode);
    addSoundsCommands(app, exitCode);
}

}  // namespace tolvane
