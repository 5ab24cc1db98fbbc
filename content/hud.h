#pragma once
// The game scene's HUD: health, the gun button, the inventory panel with its
// slots, the buttons for acting and for the inventory, the not-possible
// notice, the dialogue panel (named portraits, bubble, four answers), the home
// button and the switch of the walking buttons, the story, the tutorial and
// the end screen. Built after the player and the walking buttons, whose
// fields it fills.
#include "engine/core/world.h"

class PlayerController;

namespace tolvane {

void buildHud(eng::World& world, PlayerController& player);

}  // namespace tolvane
