#pragma once
// The trace line of an opponent taken out of its room.
namespace eng {
class Object;
class World;
}  // namespace eng

// Emits `opponent` {cell, name, removed}; `removed` is the current cell's
// value as it stands now, so a kind that records its removal calls this
// after NPCGone.
void TraceOpponentRemoved(eng::World& world, const eng::Object& opponent);
