#pragma once
// The end screen: the ending's text, and after 3 s the prompt and a working button.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class UiText;
}

class GameOverScript : public eng::ComponentOf<GameOverScript> {
public:
    eng::Ref<eng::UiText> text;                  // the ending text
    eng::Ref<eng::UiText> countinueText;         // headline and status line
    eng::Ref<eng::UiText> PresstoCountinueText;  // the prompt
    bool a = false;                              // the screen may be left

    void startStory(int _endId);
    void backtoMain();

private:
    eng::Task WaitForContinue();
};
