// The program: the command line, headless play and the tools; play in a
// window goes through the window module, loaded only then.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "app/window_module.h"
#include "engine/io/folders.h"

namespace {

namespace fs = std::filesystem;
using tolvane::app::WindowModuleEntry;

// Beside the program in a build folder; under lib/tolvane when installed.
WindowModuleEntry loadWindowModule(std::string& why) {
    const fs::path exe = eng::io::executableDir();
    for (const fs::path& file : {exe / tolvane::app::kWindowModuleFile,
                                 exe / ".." / "lib" / "tolvane" / tolvane::app::kWindowModuleFile}) {
        if (!fs::exists(file)) continue;
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            why = dlerror();
            return nullptr;
        }
        if (auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, tolvane::app::kWindowModuleEntry)))
            return entry;
        why = file.string() + " has no entry " + tolvane::app::kWindowModuleEntry;
        return nullptr;
    }
    why = std::string("no ") + tolvane::app::kWindowModuleFile + " in " + exe.string() + " or " +
          (exe / ".." / "lib" / "tolvane").string();
    return nullptr;
}

int playWindowed(const tolvane::PlayOptions& options) {
    // Before the window opens, so that a refused game shows none, and SDL,
    // finding the quit signals taken, leaves them to the frame loop.
    return tolvane::playAsTheFoldersOnlyGame([&] {
        std::string why;
        const WindowModuleEntry play = loadWindowModule(why);
        if (!play) {
            std::cerr << "tolvane: cannot load the window (" << why << "); --headless plays without one\n";
            return 1;
        }
        return play(&options);
    });
}

}  // namespace

int main(int argc, char** argv) { return tolvane::runCommandLine(argc, argv, playWindowed); }
