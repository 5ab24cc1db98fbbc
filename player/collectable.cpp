/*
 * Marks an item collected and passes the cell it came from to Game.
 */
#include "player/collectable.h"

#include "engine/core/world.h"
#include "game/Game.h"
#include "world/RoomController.h"

void collectable::Collected() {
    const auto* rc = world().findObjectOfType<RoomController>();
    Collected(rc ? rc->currRoom : nullptr);
}

void collectable::Collected(const std::shared_ptr<std::vector<int32_t>>& cell) {
    // Set before the name check, so the box is marked too.
    collected = true;
    if (Name == "Box") return;
    if (auto* game = world().findObjectOfType<Game>()) game->PickUp(cell);
}
