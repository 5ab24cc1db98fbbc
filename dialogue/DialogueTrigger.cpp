#include "dialogue/DialogueTrigger.h"

#include "dialogue/DialogueUI.h"
#include "engine/core/world.h"

// The built mark goes with the stages copied: a copy of a built character
// must not append its stages a second time when it starts.
DialogueTrigger::DialogueTrigger(const DialogueTrigger& o)
    : eng::Component(o), ActiveDialogue(o.ActiveDialogue), portrait(o.portrait), built_(o.built_) {
    dialogues.reserve(o.dialogues.size());
    // A null entry is copied as null, so ActiveDialogue still points at the same position.
    for (const DialoguePtr& d : o.dialogues) dialogues.push_back(d ? std::make_shared<Dialogue>(*d) : nullptr);
}

// A room shown in the step the detective acts in has not first run yet; its
// characters build their stages now rather than meet him with none.
void DialogueTrigger::TriggerDialogue() {
    EnsureStages();
    if (auto* ui = world().findObjectOfType<DialogueUI>()) ui->StartDialogue(*this);
}

bool DialogueTrigger::NextActiveDialogue() {
    // The cast keeps an empty list right: 0 - 1 must be -1, not a huge unsigned number.
    if (ActiveDialogue < static_cast<int32_t>(dialogues.size()) - 1) {
        ++ActiveDialogue;
        return true;
    }
    return false;
}

void DialogueTrigger::start() { EnsureStages(); }

void DialogueTrigger::EnsureStages() {
    if (built_) return;
    // Marked before building, so a nested call cannot append twice.
    built_ = true;
    BuildStages();
}

std::string_view DialogueTrigger::PortraitPicture() const {
    return portrait.empty() ? PortraitKind() : std::string_view(portrait);
}

DialoguePtr DialogueTrigger::Stage(bool playerStarting, int32_t rightSentence, std::vector<std::string> choices,
                                   const std::vector<std::string_view>& exchanges) {
    auto d = std::make_shared<Dialogue>();
    d->playerStarting = playerStarting;
    d->rightSentence = rightSentence;
    d->Choices = std::move(choices);
    for (std::string_view e : exchanges) d->Sentences.push_back(SplitSentences(e));
    return d;
}
