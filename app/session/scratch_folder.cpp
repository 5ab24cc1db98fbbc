/*
 * Makes a uniquely named temporary folder and points the run's data, config and state paths into
 * such a folder.
 */
#include "app/session/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/io/folders.h"

namespace tolvane {

namespace fs = std::filesystem;

std::string makeScratchFolder(const std::string& what) {
    // mkdtemp replaces the six trailing X in place, so the string itself becomes the path.
    std::string pattern = (fs::temp_directory_path() / ("tolvane-" + what + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void keepRunFilesIn(const std::string& dir) {
    eng::io::setPersistentDataPathOverride(fs::path(dir) / "data");
    setenv("TOLVANE_CONFIG_DIR", (fs::path(dir) / "config").c_str(), 1);
    setenv("TOLVANE_STATE_DIR", (fs::path(dir) / "state").c_str(), 1);
}

}  // namespace tolvane
