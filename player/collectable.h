#pragma once
// On every object the player can pick up (tagged "Collectable").
#include <string>

#include "engine/core/component.h"

class collectable : public eng::ComponentOf<collectable> {
public:
    // "Gun", "Money", "Platte", "Box", "Healthpack", "Notizbuch1" or "Notizbuch2".
    std::string Name;
    bool taken = false;  // set when the record is picked up

    // Reports the pick-up to the room state.
    void Collected();
};
