#pragma once
// The menu controller; it survives scene loads and tells the game scene
// whether to continue the saved game.
#include "engine/core/component.h"

// The menu scene, which the end screen and the way home load by name.
inline constexpr const char* kMenuSceneName = "MainMenu";

class UIMain : public eng::ComponentOf<UIMain> {
public:
    bool Countinue = false;  // set by the game scene just before it returns to the menu
    bool LoadGame = false;   // continue the saved game when the game scene opens
    // Whether the game's last save before the return was written: the menu
    // says "Game Saved..." only then.
    bool SaveSucceeded = true;
};
