#include "dialogue/DialogueUI.h"

#include <algorithm>
#include <typeinfo>

#include "dialogue/Cast.h"
#include "dialogue/DialogueTrigger.h"
#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "player/PlayerController.h"
#include "ui/GameSettings.h"

namespace {

constexpr double kHandOverWait = 0.5;  // seconds of the give and take animation
constexpr size_t kChoiceCount = 4;

void show(const eng::Ref<eng::Object>& o, bool shown) {
    if (o) o->setActive(shown);
}

// The first `count` text labels on `root` and below, depth first.
void collectLabels(eng::Object& root, std::vector<eng::UiText*>& out, size_t count) {
    for (eng::UiText* t : root.getComponents<eng::UiText>()) {
        if (out.size() == count) return;
        out.push_back(t);
    }
    for (eng::Object* child : root.children()) {
        if (out.size() == count) return;
        collectLabels(*child, out, count);
    }
}

eng::Animator* animatorOf(eng::Object* o) { return o ? o->getComponent<eng::Animator>() : nullptr; }

}  // namespace

void DialogueUI::awake() {
    if (!sentences) sentences = std::make_shared<std::deque<std::string>>();
}

// --- starting a stage ---------------------------------------------------------------------

void DialogueUI::StartDialogue(DialogueTrigger& _dialogue) {
    DialogueActive = true;
    activeTrigger = &_dialogue;
    character_ = std::string(_dialogue.className());
    const int32_t index = _dialogue.ActiveDialogue;
    const size_t count = _dialogue.dialogues.size();
    activedialogue = index >= 0 && static_cast<size_t>(index) < count ? _dialogue.dialogues[index] : nullptr;
    if (!activedialogue) {
        Refuse(character_ + " has no stage " + std::to_string(index) + " (it has " + std::to_string(count) + ")");
        return;
    }
    if (NPCIcon)
        if (auto* picture = NPCIcon->getComponent<eng::UiImage>())
            picture->picture = std::string(_dialogue.PortraitPicture());
    if (NPCName) NPCName->text = std::string(_dialogue.SpeakerName());
    speaker_ = std::string(_dialogue.SpeakerName());
    // Objects speak through the detective's thoughts; people are met.
    if (_dialogue.PortraitKind() != "portrait_object")
        if (auto* game = world().findObjectOfType<Game>()) game->NoteMet(speaker_);

    const Dialogue& stage = *activedialogue;
    if (stage.HasChoices()) {
        if (stage.Choices.size() < kChoiceCount || stage.Sentences.size() < kChoiceCount) {
            Refuse(character_ + " stage " + std::to_string(index) + " has " + std::to_string(stage.Choices.size()) +
                   " choices and " + std::to_string(stage.Sentences.size()) + " exchanges, not four of each");
            return;
        }
        ShowDialogueChoices(stage);
    } else {
        SelectedChoice(0);
    }
}

void DialogueUI::ShowDialogueChoices(const Dialogue& _dialogue) {
    decisionActive = true;
    show(SelectPanel, true);
    show(BGPanel, true);
    // Every choice starts with the keys' outline on the first answer.
    if (auto* keys = SelectPanel ? SelectPanel->getComponent<eng::UiFocusGroup>() : nullptr)
        if (const auto answers = keys->focusables(); !answers.empty()) keys->focus(*answers.front());
    std::vector<eng::UiText*> labels;
    if (SelectPanel) collectLabels(*SelectPanel, labels, kChoiceCount);
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    for (size_t i = 0; i < kChoiceCount && i < _dialogue.Choices.size(); ++i) {
        const std::string shown = eng::upperCase(_dialogue.Choices[i]);
        if (i < labels.size()) labels[i]->text = shown;
        options.push_back(shown);
    }
    if (auto* t = eng::traceOf(world())) t->emit("choices", {{"character", character_}, {"options", options}});
}

// --- choosing -------------------------------------------------------------------------------

void DialogueUI::SelectedChoice(int _selected) {
    // Only a choice the player made counts in the trace, not the single
    // exchange of a stage without choices.
    const bool picked = decisionActive;
    decisionActive = false;
    show(SelectPanel, false);
    if (picked) {
        if (auto* t = eng::traceOf(world())) t->emit("choice", {{"index", _selected + 1}});
        if (auto* game = world().findObjectOfType<Game>()) game->casebook.NoteChoice();
    }
    if (!activedialogue || _selected < 0 || static_cast<size_t>(_selected) >= activedialogue->Sentences.size()) {
        Refuse(character_ + " has no exchange for choice " + std::to_string(_selected + 1));
        return;
    }
    ActivateUI(true, true);
    eng::log::info("Showdialogue");

    // Judged before the exchange starts: an exchange without lines ends at
    // once, and its end must already know the verdict.
    if (activedialogue->rightSentence == _selected + 1) {
        if (activeTrigger) activeTrigger->NextActiveDialogue();
        rightSentenceSelected = true;
    } else {
        rightSentenceSelected = false;
    }
    StartDialogue(activedialogue->Sentences[static_cast<size_t>(_selected)]);
}

void DialogueUI::StartDialogue(const std::vector<std::string>& _dialogue) {
    if (!sentences) sentences = std::make_shared<std::deque<std::string>>();
    sentences->clear();
    for (const std::string& line : _dialogue) sentences->push_back(line);
    playerActive = activedialogue && activedialogue->playerStarting;
    DisplayNextSentence();
}

// --- advancing ------------------------------------------------------------------------------

void DialogueUI::DisplayNextSentence() {
    // A closed panel stays closed: the end of its last exchange was handled.
    if (decisionActive || !DialogueActive) return;
    UpdateBubbleUI();

    if (sentences && !sentences->empty()) {
        std::string line = std::move(sentences->front());
        sentences->pop_front();
        stopAllCoroutines();
        // The hand-over's animation is the one thing a new line cuts short
        // rather than drops: its triggers must not stay set.
        EndHandOverAnimation();
        const std::string shown = eng::upperCase(line);
        if (auto* t = eng::traceOf(world()))
            t->emit("dialogue", {{"character", character_},
                                 {"speaker", playerActive ? "player" : "character"},
                                 {"text", shown}});
        // Asked before the line joins the history, which makes it heard.
        lineHeard_ = false;
        if (auto* game = world().findObjectOfType<Game>()) {
            const std::string_view who = playerActive ? Casebook::kDetective : std::string_view(speaker_);
            lineHeard_ = game->casebook.Heard(who, shown);
            game->casebook.NoteLine(character_, who, shown);
        }
        lineShownAt_ = world().time().time;
        startCoroutine(TypeSentence(std::move(line), lineHeard_ && (skipping_ || ShowRepeatedLines())));
        playerActive = !playerActive;
        return;
    }

    // The exchange is over.
    DialogueTrigger* trigger = activeTrigger.get();
    if (!rightSentenceSelected || !trigger) {
        // A wrong answer, or a character that went away during the talk
        // (the record is destroyed by its own pick-up): nothing follows.
        Close();
        return;
    }
    const bool lastStage = !trigger->dialogues.empty() && activedialogue == trigger->dialogues.back();
    if (lastStage) {
        if (typeid(*trigger) == typeid(PosZwillingPWDialogue)) HandOver(static_cast<PosZwillingPWDialogue&>(*trigger));
        ActivateUI(false, true);
        Close();
        return;
    }
    if (typeid(*trigger) == typeid(GramophonDialogue)) {
        // The gramophone plays the one entry the riddle chose, never the next.
        Close();
        return;
    }
    StartDialogue(*trigger);
    // The next stage's choices stand on the background alone; a stage
    // without choices is already speaking and keeps its line and portraits.
    if (decisionActive) ActivateUI(false, true);
}

bool DialogueUI::SkipHeardLine() {
    if (!DialogueActive || decisionActive || !lineHeard_) return false;
    if (world().time().time - lineShownAt_ < kSkippedLineSeconds) return true;
    skipping_ = true;
    DisplayNextSentence();
    skipping_ = false;
    return DialogueActive && !decisionActive;
}

void DialogueUI::UpdateBubbleUI() {
    show(PlayerIcon, playerActive);
    show(NPCIcon, !playerActive);
    // The bubble's tail points at whoever speaks.
    if (PlayerBubble)
        if (auto* bubble = PlayerBubble->getComponent<eng::UiImage>();
            bubble && (bubble->picture == "bubble" || bubble->picture == "bubble_right"))
            bubble->picture = playerActive ? "bubble" : "bubble_right";
}

void DialogueUI::ActivateUI(bool _active, bool _activBG) {
    show(BGPanel, _activBG);
    show(NPCIcon, _active);
    show(PlayerBubble, _active);
    show(PlayerIcon, _active);
    if (DialogueText) DialogueText->object().setActive(_active);
}

eng::Task DialogueUI::TypeSentence(std::string _sentence, bool _atOnce) {
    if (DialogueText) DialogueText->text.clear();
    if (_atOnce) {
        if (DialogueText) DialogueText->text = eng::upperCase(_sentence);
        co_return;
    }
    // A letter a frame at text speed 1; faster speeds type several a frame,
    // slower ones wait frames between letters. The first comes at once.
    const float perFrame = DialogueLettersPerFrame();
    float due = 1.f;
    size_t i = 0;
    while (i < _sentence.size()) {
        for (; due >= 1.f && i < _sentence.size(); due -= 1.f) {
            const size_t n = eng::letterLength(_sentence, i);
            if (DialogueText) DialogueText->text = eng::upperCase(DialogueText->text + _sentence.substr(i, n));
            i += n;
        }
        co_await eng::NextFrame();
        due += perFrame;
    }
}

// --- closing --------------------------------------------------------------------------------

void DialogueUI::Close() {
    decisionActive = false;
    lineHeard_ = false;
    show(SelectPanel, false);
    ActivateUI(false, false);
    DialogueActive = false;
}

void DialogueUI::Refuse(const std::string& why) {
    eng::log::problem(eng::log::Channel::Error, "Dialogue not played: " + why);
    Close();
}

// --- the notepad hand-over ----------------------------------------------------------------

void DialogueUI::HandOver(PosZwillingPWDialogue& twin) {
    eng::Object& twinObject = twin.object();
    // The effects land at once, in the twin's room: the player may walk off
    // while the animation still plays.
    if (auto* riddle = world().findObjectOfType<riddleController>()) riddle->PickUpNotizbuch2();
    twin.SwitchToAfterForm();
    if (auto* game = world().findObjectOfType<Game>()) {
        game->NPCGone(Gone::Character);
        game->RecordNotepadGiven();
    }

    if (auto* anim = animatorOf(&twinObject)) anim->setTrigger("Give");
    if (auto* anim = animatorOf(PlayerController::FindPlayerObject(world()))) anim->setTrigger("PickUp");
    startCoroutine(NoteBookWait(&twinObject));
}

eng::Task DialogueUI::NoteBookWait(eng::Ref<eng::Object> _gameobject) {
    handOverTwin_ = _gameobject;
    handOverAnimating_ = true;
    if (debugText) debugText->text = "NoteBookWait";
    co_await eng::WaitSeconds(kHandOverWait);
    EndHandOverAnimation();
}

void DialogueUI::EndHandOverAnimation() {
    if (!handOverAnimating_) return;
    handOverAnimating_ = false;
    if (auto* anim = animatorOf(handOverTwin_.get())) anim->resetTrigger("Give");
    if (auto* anim = animatorOf(PlayerController::FindPlayerObject(world()))) anim->resetTrigger("PickUp");
    handOverTwin_ = nullptr;
    eng::log::info("NoteBookWait");
}

// --- the not-possible notice ----------------------------------------------------------------

void DialogueUI::NotPossibleDisplay() {
    if (NotUsableDisplay) NotUsableDisplay->setActive(true);
}

void DialogueUI::NotPossibleHide() {
    if (NotUsableDisplay) NotUsableDisplay->setActive(false);
}
