#pragma once
// The dialogue panel of the game scene: the background, the two portraits,
// the bubble with the typed line and the choice panel of four buttons.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/Dialogue.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
class UiText;
class UiRichText;
}  // namespace eng
class DialogueTrigger;
class PosZwillingPWDialogue;

class DialogueUI : public eng::ComponentOf<DialogueUI> {
public:
    bool DialogueActive = false;
    bool decisionActive = false;
    std::shared_ptr<std::deque<std::string>> sentences;  // created when the panel first runs
    eng::Ref<eng::Object> PlayerIcon;
    eng::Ref<eng::Object> PlayerBubble;
    eng::Ref<eng::Object> NPCIcon;
    eng::Ref<eng::UiText> NPCName;  // beside the character's portrait, shown with it
    eng::Ref<eng::Object> NotUsableDisplay;  // the "not possible" notice
    eng::Ref<eng::Object> NotUsableText;
    eng::Ref<eng::Object> BGPanel;
    eng::Ref<eng::UiText> debugText;
    eng::Ref<eng::UiRichText> DialogueText;
    eng::Ref<eng::Object> SelectPanel;  // four buttons: the first four labels on it
    bool playerActive = false;
    DialoguePtr activedialogue;
    eng::Ref<DialogueTrigger> activeTrigger;
    bool rightSentenceSelected = false;

    void awake() override;

    void StartDialogue(DialogueTrigger& _dialogue);
    void StartDialogue(const std::vector<std::string>& _dialogue);
    // _selected from 0, in button order.
    void SelectedChoice(int _selected);
    void DisplayNextSentence();
    // Space held this long fast-forwards (a shorter press only advances).
    static constexpr double kHoldToSkip = 0.3;
    // Each heard line passed over stays in view this long, whole.
    static constexpr double kSkippedLineSeconds = 0.05;

    // Space held: on past the line shown when it was heard before in this
    // case, as a press would go. False when the line shown is new, a choice
    // is open or the talk is over: the hold stops there.
    bool SkipHeardLine();
    // The line shown was typed before in this case.
    bool ShownLineHeard() const { return lineHeard_; }
    void ShowDialogueChoices(const Dialogue& _dialogue);
    void UpdateBubbleUI();
    void ActivateUI(bool _active, bool _activBG);
    // Types the line a letter at a time, or shows it whole at once.
    eng::Task TypeSentence(std::string _sentence, bool _atOnce = false);
    eng::Task NoteBookWait(eng::Ref<eng::Object> _gameobject);

    void NotPossibleDisplay();
    void NotPossibleHide();

private:
    // Panel shut: no stage, no choice, no line.
    void Close();
    // Closes the panel over content it cannot play, with one line saying why.
    void Refuse(const std::string& why);
    // The good twin's notepad changes hands: the effects at once, the
    // animation over NoteBookWait.
    void HandOver(PosZwillingPWDialogue& twin);
    // Resets the hand-over's animation triggers, once per hand-over.
    void EndHandOverAnimation();

    std::string character_;  // class name of the character talked to, for the trace
    std::string speaker_;    // their name plate, for the casebook
    eng::Ref<eng::Object> handOverTwin_;
    bool handOverAnimating_ = false;
    bool lineHeard_ = false;
    bool skipping_ = false;
    double lineShownAt_ = 0.0;
};
