#pragma once
// The casebook's screen: a dossier of old paper over the darkened game, its
// tabs (the case, clues, people, evidence, every line heard, the city map),
// the open page's heading, rows and line of what to do next, and the ways to
// turn and close it. Starts hidden; CasebookPanel shows and fills it.
#include "engine/core/world.h"

namespace tolvane {

void buildCasebook(eng::World& world);

}  // namespace tolvane
