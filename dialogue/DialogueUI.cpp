#include "dialogue/DialogueUI.h"

#include "dialogue/DialogueTrigger.h"
#include "engine/core/object.h"

void DialogueUI::awake() {}
void DialogueUI::start() {
    if (!sentences) sentences = std::make_shared<std::deque<std::string>>();
}

void DialogueUI::StartDialogue(DialogueTrigger& _dialogue) {
    DialogueActive = true;
    activeTrigger = &_dialogue;
    const auto i = static_cast<size_t>(_dialogue.ActiveDialogue);
    activedialogue = i < _dialogue.dialogues.size() ? _dialogue.dialogues[i] : nullptr;
}
void DialogueUI::StartDialogue(const std::vector<std::string>&) {}
void DialogueUI::SelectedChoice(int) {}
void DialogueUI::DisplayNextSentence() {}
void DialogueUI::ShowDialogueChoices(const Dialogue&) {}
void DialogueUI::UpdateBubbleUI() {}
void DialogueUI::ActivateUI(bool, bool) {}
eng::Task DialogueUI::TypeSentence(std::string) { co_return; }
eng::Task DialogueUI::NoteBookWait(eng::Ref<eng::Object>) { co_return; }

void DialogueUI::NotPossibleDisplay() {
    if (NotUsableDisplay) NotUsableDisplay->setActive(true);
}

void DialogueUI::NotPossibleHide() {
    if (NotUsableDisplay) NotUsableDisplay->setActive(false);
}
