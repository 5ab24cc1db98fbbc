#pragma once
// Where the game keeps its files: the player's own data (saves), the player's
// settings, and the read-only game data shipped with the program.
#include <filesystem>
#include <string>

namespace eng::io {

// The player's data folder, created when asked for. First match wins:
// setPersistentDataPathOverride(), $TOLVANE_DATA_DIR, $XDG_DATA_HOME/tolvane,
// $HOME/.local/share/tolvane.
std::string persistentDataPath();

// Set from the command line (--data-dir). An empty path removes the override.
void setPersistentDataPathOverride(const std::filesystem::path& path);

// The player's settings folder, created when asked for: $TOLVANE_CONFIG_DIR,
// $XDG_CONFIG_HOME/tolvane, $HOME/.config/tolvane.
std::string configPath();

// The player's state folder (the log file), created when asked for:
// $TOLVANE_STATE_DIR, $XDG_STATE_HOME/tolvane, $HOME/.local/state/tolvane.
std::string statePath();

// The game data shipped with the program: $TOLVANE_ASSETS_DIR, else found
// from the program's own location (see findDataPath).
std::string dataPath();
std::string streamingAssetsPath();  // dataPath()/StreamingAssets

// a / b by std::filesystem rules: an absolute b replaces a.
std::string joinPath(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder holding the running program (empty if it cannot be told).
std::filesystem::path executableDir();

namespace detail {

// XDG base folder: `xdgValue` when it is an absolute path, else
// home/`fallbackUnderHome`. Relative or empty values are ignored.
std::filesystem::path xdgBase(const char* xdgValue, const std::filesystem::path& home,
                              const std::filesystem::path& fallbackUnderHome);

// The data folder for a program living in `exeDir`: <exeDir>/../share/tolvane
// when installed, else <exeDir>/assets, else `sourceAssets` (run from a build
// folder). Falls back to <exeDir>/assets when none exists.
std::filesystem::path findDataPath(const std::filesystem::path& exeDir,
                                   const std::filesystem::path& sourceAssets);

}  // namespace detail
}  // namespace eng::io
