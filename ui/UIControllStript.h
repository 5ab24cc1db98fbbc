#pragma once
// The game scene's HUD controller: the story at the start of a new game, the
// tutorial after it, the blinking continue prompt, the on-screen walking
// buttons, the way home and the end screen.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
class UiText;
}  // namespace eng
class Game;

class UIControllStript : public eng::ComponentOf<UIControllStript> {
public:
    eng::Ref<eng::Object> tutScreen;            // the tutorial after a new game's story
    eng::Ref<eng::Object> PCtutBackGround;      // the tutorial for keyboard play, never selected
    eng::Ref<eng::Object> MobielTuTBackGround;  // the tutorial for touch play, shown with its keys
    eng::Ref<eng::UiText> pressToPlayText;      // the blinking continue prompt
    eng::Ref<eng::UiText> SaveText;             // the tutorial's note on the save slot
    eng::Ref<eng::Object> storyScreen;          // carries StorryUIScript
    eng::Ref<Game> game;                        // found at start when the scene leaves it out
    std::string KeyboardSp = "keyboard";  // the controls button while the walking buttons show
    std::string MouseSp = "mouse";        // and while they are hidden
    eng::Ref<eng::Object> UIButtonMovement;  // its button's picture shows which
    bool bOnScreenActive = true;                // the walking buttons show; "onscreenbtn" keeps the choice
    eng::Ref<eng::Object> mobileUIButton;       // the HUD's touch buttons, always shown
    eng::Ref<eng::Object> PCUIButton;           // the keyboard play HUD buttons, always hidden
    eng::Ref<eng::Object> PlayerMovementOnScreenBTN;  // the on-screen walking buttons
    eng::Ref<eng::Object> EndScreen;  // carries GameOverScript, a button and an audio source
    float blinkSpeed = 4.f;           // radians per second of game time
    bool GameStartTUT = false;        // a new game: the tutorial follows the story

    void start() override;
    void update() override;

    void ShowStory();
    void StoryScip();
    void StoryFinish();
    void ShowTut();
    void HideTut();
    void ShowContinueText();
    // Saves and goes back to the menu; refused to a dead detective and once
    // an ending has begun, whose own save must stand.
    void HomeScene();
    // Back to the menu without saving: the ending has saved already.
    void DeathHomeScene();
    // Shows the end screen of end id 1 (killed), 2 (key witness shot) or 3 (case closed).
    void GameOverScreen(int _endID);
    void toggleOnScreenButton();

    // The story or the tutorial has the keys: the detective does not move
    // while one is open. He comes before the HUD in the frame, so the key
    // that closes one never reaches him.
    bool HoldsKeys() const;

private:
    void ShowOnScreenButtons(bool shown);
};

// Back to the menu: the menu scene when the run has one, else the run ends.
// A surviving menu controller learns whether the game's last save was
// written and, with `countinue`, that the game returns.
void LeaveForMenu(eng::World& world, bool countinue, bool saved);
// Whether the save the ending made (at a death, a witness shot, the case
// closed) reached the disk.
bool EndingSaveWritten(const eng::World& world);
