#pragma once
// The game's scenes: how the game scene is put together from the
// components, the room sets and the sounds.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "ui/UIMain.h"

class RoomListCache;

namespace tolvane {

inline constexpr const char* kMenuScene = kMenuSceneName;
inline constexpr const char* kGameScene = kGameSceneName;

// Where the game scene's camera stands, and the point it looks at.
inline constexpr eng::Vec3 kCameraPosition{0.f, 10.5f, -8.2f};
inline constexpr eng::Vec3 kCameraTarget{0.f, 0.f, 0.9f};

struct SceneSettings {
    int seed = 0;               // map seed of a new game; 0 draws one
    bool continueGame = false;  // continue the saved game
};

// The detective's object: named and tagged "Player", on the layer "Player",
// standing at the origin, with a body that does not tip over and his capsule. The game
// scene adds the rest of him; tests use it bare.
eng::Object& addDetectiveBody(eng::World& world);

// Registers the scenes by name and build index (menu 0, game 1). The game
// scene takes its sets from `rooms`, or from a cache of its own.
void registerScenes(eng::World& world, const SceneSettings& settings, std::shared_ptr<RoomListCache> rooms = nullptr);

}  // namespace tolvane
