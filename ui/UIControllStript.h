#pragma once
// The game scene's HUD controller. For now the end screen; the story,
// tutorial and the way home come with the menus.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
}

class UIControllStript : public eng::ComponentOf<UIControllStript> {
public:
    eng::Ref<eng::Object> EndScreen;  // carries GameOverScript, a button and an audio source

    // Shows the end screen of end id 1 (killed), 2 (key witness shot) or 3 (case closed).
    void GameOverScreen(int _endID);
};
