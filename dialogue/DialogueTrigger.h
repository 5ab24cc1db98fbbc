#pragma once
// The base of everything the detective can talk to: its stages in playing
// order and the one played at the next talk. Concrete characters build
// their stages when they first run (BuildStages), after any the room data
// put in the list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/Dialogue.h"
#include "engine/core/component.h"

class DialogueTrigger : public eng::Component {
public:
    DialogueTrigger() = default;
    // A copy (a room instance of a template) gets stages of its own.
    DialogueTrigger(const DialogueTrigger& o);

    std::vector<DialoguePtr> dialogues;
    int32_t ActiveDialogue = 0;
    // The speaker's portrait in the panel; empty: the class's own kind.
    std::string portrait;

    // Starts this character's active stage in the scene's dialogue panel.
    void TriggerDialogue();
    // Moves to the next stage unless this is the last one.
    bool NextActiveDialogue();

    void start() override;
    // Appends the stages this class builds, once per component (also
    // called by the cast listing without a scene).
    void EnsureStages();
    virtual void BuildStages() {}
    // The picture of the portrait: `portrait` when set, else the class's kind.
    std::string_view PortraitPicture() const;
    virtual std::string_view PortraitKind() const { return "portrait_npc"; }
    // Who the panel names beside the character's portrait.
    virtual std::string_view SpeakerName() const { return "A STRANGER"; }

protected:
    // A stage: the labels (or {""}), the exchanges as authored, split at "*".
    static DialoguePtr Stage(bool playerStarting, int32_t rightSentence, std::vector<std::string> choices,
                             const std::vector<std::string_view>& exchanges);

private:
    bool built_ = false;
};

template <class Derived, class Base = DialogueTrigger>
using TriggerOf = eng::ComponentOf<Derived, Base>;
