#pragma once
// The trace line `screen` {name, text} for a screen or panel that opens.
#include <string>
#include <string_view>

namespace eng {
class Object;
class World;
}  // namespace eng

void TraceScreen(eng::World& world, std::string_view name, std::string_view text);

// What a player reads on a shown panel: its labels and the labels of its
// buttons, in drawing order, one a line; hidden parts are left out.
std::string ShownText(const eng::Object& panel);
