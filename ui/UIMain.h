#pragma once
// The menu controller; it survives scene loads and tells the game scene
// whether to continue the saved game.
#include "engine/core/component.h"

class UIMain : public eng::ComponentOf<UIMain> {
public:
    bool LoadGame = false;  // continue the saved game when the game scene opens
};
