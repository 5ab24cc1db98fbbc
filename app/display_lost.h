#pragma once
// The window's X display going away (the server ended, a remote session
// dropped): Xlib cannot carry on without it and ends the program when its
// handler returns. Ours quits the game first, as a closed window does.
#include <functional>

namespace tolvane::app {

// From now on a lost display prints one line, runs `quit` (the game's quit
// notification and its save), and ends the program with status 1. An empty
// `quit` leaves just the line and the status. Broken pipes are ignored from
// then on too, so that a write to the dead connection reaches the handler
// rather than ending the program at once.
void whenDisplayLost(std::function<void()> quit);

}  // namespace tolvane::app
