#pragma once
// On every object the player can pick up (tagged "Collectable").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

class collectable : public eng::ComponentOf<collectable> {
public:
    // "Gun", "Money", "Platte", "Box", "Healthpack", "Notizbuch1" or "Notizbuch2".
    std::string Name;
    bool taken = false;      // set when the record is picked up
    bool collected = false;  // set by Collected(): its pick-up went through

    // Reports the pick-up to the room state of the current cell, or of
    // `cell` ({column, row}), the room the pick-up began in. The box is left
    // out: its place is recorded when it is carried and dropped, and a 1 in
    // its cell would hide or bring back what the cell's value stands for.
    void Collected();
    void Collected(const std::shared_ptr<std::vector<int32_t>>& cell);
};
