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

    // Fills the texts of end id 1 (killed), 2 (key witness shot) or 3 (case
    // closed); any other id keeps the scene's texts.
    void startStory(int _endId);
    // Back to the menu without saving (the ending saved already, or could
    // not); a run without a menu ends instead.
    void backtoMain();

    // Return leaves the screen once the button works.
    void update() override;

private:
    eng::Task WaitForContinue();
    eng::CoroutineHandle waiting_;
};
