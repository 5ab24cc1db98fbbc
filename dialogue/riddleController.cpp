#include "dialogue/riddleController.h"

#include <typeinfo>

#include "dialogue/Cast.h"
#include "dialogue/DialogueTrigger.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "ui/EndId.h"
#include "ui/UIControllStript.h"

namespace {

// The exact class, not a derived one: the dispatch below is by the class a
// character was made as.
template <class T>
bool isA(const DialogueTrigger& t) {
    return typeid(t) == typeid(T);
}

}  // namespace

PlayerController* riddleController::Player() const { return object().getComponent<PlayerController>(); }

bool riddleController::InReach(const eng::Component& character) const {
    return glm::distance(character.object().position(), object().position()) <= DialogueDistance;
}

void riddleController::AddOnce(Items item) {
    if (auto* pc = Player(); pc && !pc->HasItem(item)) pc->AddItem(item);
}

void riddleController::Remove(Items item) {
    if (auto* pc = Player()) pc->RemoveItem(item);
}

void riddleController::Toggle() {
    if (auto* pc = Player()) pc->ToggleInventory();
}

void riddleController::NotPossible() {
    if (auto* pc = Player()) pc->ShowNotPossible();
}

template <class T>
void riddleController::Set(T& flag, T value, std::string_view name) {
    if (flag == value) return;
    flag = value;
    if (auto* t = eng::traceOf(world())) t->emit("riddle", {{"flag", name}, {"value", value}});
    if (auto* game = world().findObjectOfType<Game>()) game->NoteStory();
}

// --- talking -----------------------------------------------------------------------------------

riddleController::TalkChoice riddleController::ChooseTalk() const {
    // Asked every frame for the prompt: the triggers are looked up again only
    // when something has come or gone.
    return ChooseTalk(triggers_.in(world()));
}

riddleController::TalkChoice riddleController::ChooseTalk(const std::vector<DialogueTrigger*>& triggers) const {
    // Once an ending has begun nobody talks: no second ending, and no panel
    // over the end screen from a pick-up still waiting out its animation.
    if (const auto* pc = Player(); pc && pc->GameOver) return {};
    for (DialogueTrigger* t : triggers) {
        if (!t->object().activeInHierarchy()) continue;
        if (const auto* c = t->object().getComponent<collectable>(); c && !c->taken) continue;
        // These two speak only through a notepad.
        if (isA<SaveNotizbuch>(*t) || isA<SkelettNotizbuch>(*t)) continue;
        if (!InReach(*t)) continue;
        if (!t->enabled()) continue;
        return {t, isA<GramophonDialogue>(*t) && SaveOpened && PlatteFound};
    }
    return {};
}

bool riddleController::TriggerDialogue() {
    const std::vector<DialogueTrigger*> triggers = world().findObjectsOfType<DialogueTrigger>();
    if (triggers.empty()) return false;
    const TalkChoice choice = ChooseTalk(triggers);
    DialogueTrigger* chosen = choice.trigger;
    if (!chosen) return true;

    if (isA<PlattenDialogue>(*chosen)) {
        eng::log::info("plattenTrigger");
        Set(PlatteFound, true, "PlatteFound");
        chosen->TriggerDialogue();
    } else if (isA<GramophonDialogue>(*chosen)) {
        if (choice.closesCase) {
            CloseCase();
        } else {
            chosen->ActiveDialogue = SaveOpened != PlatteFound ? 1 : 2;
            chosen->TriggerDialogue();
        }
    } else if (isA<InformantDialogueMoney>(*chosen)) {
        startCoroutine(DialogueWaitFrame(chosen));
    } else if (isA<SaveOpend>(*chosen)) {
        Set(SaveOpened, true, "SaveOpened");
        chosen->TriggerDialogue();
    } else {
        chosen->TriggerDialogue();
    }
    return true;
}

eng::Task riddleController::DialogueWaitFrame(eng::Ref<DialogueTrigger> d) {
    co_await eng::NextFixedStep{};
    // Shot in that step, he has nothing more to say.
    if (d && d->isActiveAndEnabled()) d->TriggerDialogue();
}

// The case closed at the gramophone: the player freezes where he stands and
// the end screen takes over. Only a talk calls it, which an ending already
// begun has refused: one ending per game.
void riddleController::CloseCase() {
    // The frozen player no longer writes his velocity: a walk in progress
    // is stopped here, or he would slide on under the end screen.
    if (PlayerController* pc = Player()) pc->BeginEnding();
    if (auto* game = world().findObjectOfType<Game>()) {
        game->RecordCaseClosed();
        game->SaveOnDeath();
    }
    if (auto* hud = world().findObjectOfType<UIControllStript>()) hud->GameOverScreen(EndId::CaseClosed);
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::SolveGame);
}

// --- the riddle items --------------------------------------------------------------------------

void riddleController::Notizbuch() {
    eng::log::info("password");
    bool used = false;

    auto* bouncer = world().findObjectOfType<SkelettNotizbuch>();
    if (BouncePasswordfound && bouncer && InReach(*bouncer)) {
        used = true;
        bouncer->TriggerDialogue();
        eng::Object& him = bouncer->object();
        if (auto* asking = him.getComponent<SkelettDialogue>()) asking->setEnabled(false);
        bouncer->setEnabled(false);
        him.setActive(false);
        Set(BouncePasswordfound, false, "BouncePasswordfound");
        if (!SavePasswordfound) Remove(Items::Notepad);
        Toggle();
        if (auto* game = world().findObjectOfType<Game>()) {
            game->NPCGone(Gone::ArmouredBouncer);
            game->RecordArmorPassed();
        }
        ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::KillBouncerArmor);
    }

    // An opened safe stays open: a second password gives no second evidence.
    auto* safe = world().findObjectOfType<SaveNotizbuch>();
    if (SavePasswordfound && !SaveOpened && safe && InReach(*safe)) {
        used = true;
        safe->TriggerDialogue();
        ShowSafeOpened(safe->object());
        Set(SavePasswordfound, false, "SavePasswordfound");
        Set(SaveOpened, true, "SaveOpened");
        if (!BouncePasswordfound) Remove(Items::Notepad);
        if (auto* pc = Player()) pc->AddItem(Items::Evidence);
        Toggle();
        ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::GetEvidence);
    }

    Toggle();
    if (!used) NotPossible();
}

void riddleController::GiveMoney() {
    auto* informant = world().findObjectOfType<InfromantDialogue>();
    if (MoneyFound <= 0 || !informant) {
        Toggle();
        NotPossible();
        return;
    }
    // A paid or shot informant takes nothing, and says so with no notice.
    auto* paid = world().findObjectOfType<InformantDialogueMoney>();
    if (!informant->isActiveAndEnabled() || !paid) return;

    Toggle();
    eng::log::info("test");
    paid->setEnabled(true);
    informant->setEnabled(false);
    // His money form opens a physics step later, when he is in reach.
    TriggerDialogue();
    // The fact first: the flag's change then finds him paid, not the money lost.
    if (auto* game = world().findObjectOfType<Game>()) game->RecordInformantPaid();
    Set(MoneyFound, 0, "MoneyFound");
    Remove(Items::Money);
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::FindInformantGetInfo);
}

void riddleController::UseVinyl() {
    const auto* first = world().findObjectOfType<DialogueTrigger>();
    if (first && isA<GramophonDialogue>(*first)) {
        TriggerDialogue();
        return;
    }
    NotPossible();
    Toggle();
}

// --- the pick-ups ------------------------------------------------------------------------------

void riddleController::PickUpNotizbuch1() {
    Set(BouncePasswordfound, true, "BouncePasswordfound");
    AddOnce(Items::Notepad);
    Toggle();
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::GetPassword1);
}

void riddleController::PickUpNotizbuch2() {
    Set(SavePasswordfound, true, "SavePasswordfound");
    AddOnce(Items::Notepad);
    Toggle();
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::GetPassword2);
}

void riddleController::PickUpMoney() {
    if (MoneyFound == 0) AddOnce(Items::Money);
    Set(MoneyFound, MoneyFound + 1, "MoneyFound");
    Toggle();
}

void riddleController::PickUpPlatte() {
    Set(PlatteFound, true, "PlatteFound");
    // The record's collectable is taken by now, so its own trigger qualifies.
    TriggerDialogue();
    if (auto* pc = Player()) pc->AddItem(Items::Vinyl);
    Toggle();
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::FindRecord);
}
