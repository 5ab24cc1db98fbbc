#pragma once
// The game's scenes: how the game scene is put together from the
// components, the room sets and the sounds.
#include "engine/core/world.h"
#include "ui/UIMain.h"

namespace tolvane {

inline constexpr const char* kMenuScene = kMenuSceneName;
inline constexpr const char* kGameScene = "Tolvane";

struct SceneSettings {
    int seed = 0;               // map seed of a new game; 0 draws one
    bool continueGame = false;  // continue the saved game
};

// Registers the scenes by name and build index (menu 0, game 1).
void registerScenes(eng::World& world, const SceneSettings& settings);

}  // namespace tolvane
