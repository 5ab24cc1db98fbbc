/*
 * Writes one trace line for a removed opponent, with cell and room value read from the Game at the
 * moment of the call; without a trace it does nothing.
 */
#include "opponents/OpponentTrace.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "game/Game.h"

void TraceOpponentRemoved(eng::World& world, const eng::Object& opponent) {
    auto* t = eng::traceOf(world);
    if (!t) return;
    const Game* game = world.findObjectOfType<Game>();
    const auto cell = game ? game->CurrentCell() : std::vector<int32_t>{};
    t->emit("opponent", {{"cell", cell}, {"name", opponent.name()}, {"removed", game ? game->CurrentRoomValue() : 0}});
}
