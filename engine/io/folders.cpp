/*
 * Works out which folders the program uses for player data, settings, state and assets. The player
 * folders come from an environment variable of the program's own, else from the XDG variable, else
 * from a default under the home folder, and are created on request; an override comes first for
 * persistent data. The asset look-up creates nothing. One mutex guards both the override and the
 * record of failures already logged.
 */
#include "engine/io/folders.h"

#include "engine/core/log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace eng::io {
namespace {

// A local static is built on first use, so these accessors also work during the static
// initialisation of other files.
std::mutex& folderMutex() {
    static std::mutex m;
    return m;
}

fs::path& dataOverride() {
    static fs::path p;
    return p;
}

// Unset and empty variables count as absent.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

// A relative $HOME is passed over, since its meaning would change with the working folder. The
// temporary folder is the last resort.
fs::path homeDir() {
    if (const char* home = env("HOME"); home && fs::path(home).is_absolute()) return home;
    // No usable $HOME (services, stripped environments): ask the user database.
    std::vector<char> buf(16384);
    // The strings in pw point into buf, so the path must be copied out, as the return does, before
    // buf goes away.
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        fs::path(found->pw_dir).is_absolute())
        return found->pw_dir;
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : tmp;
}

// Made absolute so the folder does not move if the working folder changes.
fs::path absoluteOf(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

// Returns the path even when the folder could not be created; callers learn of that only from the
// log or when they use the path. An existing folder is no error.
std::string ensureFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        // Once per folder: the callers ask every time they need a path.
        static std::set<fs::path> reported;
        std::lock_guard lock(folderMutex());
        if (reported.insert(folder).second)
            eng::log::error("Cannot create folder " + folder.string() + ": " + ec.message());
    }
    return folder.string();
}

fs::path xdgOrHome(const char* xdgVariable, const fs::path& underHome) {
    return detail::xdgBase(std::getenv(xdgVariable), homeDir(), underHome) / "tolvane";
}

// $<ownVariable>, else the XDG folder of that kind.
std::string playerFolder(const char* ownVariable, const char* xdgVariable, const fs::path& underHome) {
    if (const char* v = env(ownVariable)) return ensureFolder(absoluteOf(v));
    return ensureFolder(xdgOrHome(xdgVariable, underHome));
}

}  // namespace

namespace detail {

// Takes the raw variable, which may be null or empty. With home /home/player and fallback .config,
// a relative value such as "conf" is ignored and the result is /home/player/.config.
fs::path xdgBase(const char* xdgValue, const fs::path& home, const fs::path& fallbackUnderHome) {
    if (xdgValue && *xdgValue && fs::path(xdgValue).is_absolute()) return xdgValue;
    return home / fallbackUnderHome;
}

fs::path findDataPath(const fs::path& exeDir, const fs::path& sourceAssets) {
    std::error_code ec;
    if (!exeDir.empty()) {
        // For a program in /opt/game/bin this is /opt/game/share/tolvane.
        fs::path installed = (exeDir / ".." / "share" / "tolvane").lexically_normal();
        if (fs::is_directory(installed, ec)) return installed;
        if (fs::is_directory(exeDir / "assets", ec)) return exeDir / "assets";
    }
    if (!sourceAssets.empty() && fs::is_directory(sourceAssets, ec)) return sourceAssets;
    // Nothing was found, so this path may not exist; callers get a path to try, not an empty one.
    return exeDir / "assets";
}

}  // namespace detail

// An empty path removes the override, and the environment decides again.
void setPersistentDataPathOverride(const fs::path& path) {
    std::lock_guard lock(folderMutex());
    dataOverride() = path.empty() ? fs::path() : absoluteOf(path);
}

std::string persistentDataPath() {
    fs::path folder;
    {
        // The lock ends with this block because ensureFolder takes the same non-recursive mutex
        // when creation fails; holding it until then would deadlock.
        std::lock_guard lock(folderMutex());
        folder = dataOverride();
    }
    if (folder.empty()) {
        if (const char* v = env("TOLVANE_DATA_DIR"))
            folder = absoluteOf(v);
        else
            folder = xdgOrHome("XDG_DATA_HOME", ".local/share");
    }
    return ensureFolder(folder);
}

std::string configPath() { return playerFolder("TOLVANE_CONFIG_DIR", "XDG_CONFIG_HOME", ".config"); }

std::string statePath() { return playerFolder("TOLVANE_STATE_DIR", "XDG_STATE_HOME", ".local/state"); }

std::string dataPath() {
    if (const char* v = env("TOLVANE_ASSETS_DIR")) return absoluteOf(v).string();
#ifdef TOLVANE_SOURCE_ASSETS
    const fs::path sourceAssets = TOLVANE_SOURCE_ASSETS;
#else
    const fs::path sourceAssets;
#endif
    return detail::findDataPath(executableDir(), sourceAssets).string();
}

std::string streamingAssetsPath() { return (fs::path(dataPath()) / "StreamingAssets").string(); }

std::string joinPath(const fs::path& a, const fs::path& b) { return (a / b).string(); }

// Reads the link that Linux keeps to the running program. If that fails, the empty result makes
// findDataPath skip the folders beside the program.
fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace eng::io
