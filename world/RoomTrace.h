#pragma once
// The members of the trace's "room" event: the cell, the decoration set, the
// door walked through and the room's people, items and opponents as they
// stand once the room's state has been reapplied.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/trace.h"

namespace eng {
class Object;
}

// The tags of the objects a room event lists, beside every object that
// carries a dialogue trigger; later kinds are added here.
inline constexpr std::array<std::string_view, 6> kTracedTags{"NPC", "Collectable", "Enemy", "Dog", "Ball", "Skellet"};

// `room` is the room instance; its hierarchy is searched, inactive objects
// included. `door` is the door code the player came through, 0 at start.
eng::Trace::Members roomTraceMembers(const eng::Object& room, const std::vector<int32_t>& cell, int32_t door);
