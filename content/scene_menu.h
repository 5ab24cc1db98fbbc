#pragma once
// The menu scene "MainMenu": the main panel, the version label, the
// confirmation before a new game replaces the save, the credits, the extra
// panel (the case file's cast) and the loading and status screen, wired to
// the menu controller.
#include "engine/core/world.h"

namespace tolvane {

void buildMenuScene(eng::World& world);

}  // namespace tolvane
