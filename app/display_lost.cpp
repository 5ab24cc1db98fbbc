/*
 * Turns Xlib's fatal connection error into a quit: the handler registered here prints a line, runs
 * the stored callback and leaves through exit, so control does not return to Xlib.
 */
#include "app/display_lost.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace tolvane::app {
namespace {

// Kept in a static because Xlib passes its handler the display and no user data.
std::function<void()>& quitOnLoss() {
    static std::function<void()> quit;
    return quit;
}

int onDisplayLost(Display* display) {
    static bool inside = false;
    if (inside) std::_Exit(1);  // the quit itself reached for the display
    inside = true;
    const char* name = display ? DisplayString(display) : nullptr;
    std::cerr << "tolvane: the connection to the display " << (name ? name : "") << " was lost; the game quits as a "
              << "closed window does\n";
    if (const auto& quit = quitOnLoss()) quit();
    std::exit(1);
}

}  // namespace

void whenDisplayLost(std::function<void()> quit) {
    quitOnLoss() = std::move(quit);
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(onDisplayLost);
}

}  // namespace tolvane::app
