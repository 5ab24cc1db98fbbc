#pragma once
// The prompt beside what the action key would act on ("F  TALK", "F  TAKE",
// "F  CLOSE THE CASE") and the mark on it, a rim of light round its shapes.
// It asks the detective's own choice of the key (KeyActionChoice), so it is
// shown exactly while a press would act, on the thing it names, and gone
// while the key would act on nothing: out of reach, a talk or the story
// shown, the inventory open, the game paused.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "player/ActionTarget.h"

namespace eng {
class Object;
class UiText;
}  // namespace eng
class PlayerController;

class UsePrompt : public eng::ComponentOf<UsePrompt> {
public:
    // The keys as the prompt names them; one way across the game.
    static constexpr const char* kKey = "F";
    // The prompt's text for an act: the key, two spaces, the act.
    static std::string PromptText(ActionTarget::Act act);

    eng::Ref<PlayerController> player;
    eng::Ref<eng::Object> panel;  // shown while there is something to act on; a child of this object
    eng::Ref<eng::UiText> text;   // on the panel
    float rim = 0.85f;            // 0..1: the mark's strength on the thing's shapes

    // So that the prompt goes when the pause panel opens over the game.
    bool runsWhilePaused() const override { return true; }
    void lateUpdate() override;
    void onDisable() override;
    // What the prompt names now; act None while none is shown.
    const ActionTarget& Prompted() const { return shown_; }

private:
    ActionTarget shown_;
    eng::Ref<eng::Object> marked_;
    std::string shownName_;
    void Show(const ActionTarget& target);
    void Place(const eng::Object& target);
};
