#pragma once
// Folders of their own for runs that save, change settings and log on their
// own (the soak, the solver), so that they never touch the player's files.
#include <string>

namespace tolvane {

// A new, empty folder under the system's temporary folder, named after
// `what`; empty when none can be made.
std::string makeScratchFolder(const std::string& what);

// The run's save goes to DIR/data, its settings to DIR/config and its log
// and trace to DIR/state.
void keepRunFilesIn(const std::string& dir);

}  // namespace tolvane
