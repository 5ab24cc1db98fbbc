#pragma once
// The player's stored settings as the game reads and writes them: every
// write goes through here, so that the trace sees each change once.
#include <string_view>

namespace eng {
class World;
}

// The stored value, `fallback` for a key never stored.
float StoredSetting(std::string_view key, float fallback = 0.f);
// Stores and traces `setting` {key, value} when the value changed; false
// (logged by the settings file) when it could not be written.
bool StoreSetting(eng::World& world, std::string_view key, float value);
