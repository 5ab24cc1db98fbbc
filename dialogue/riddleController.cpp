#include "dialogue/riddleController.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "events/ExternalServiceManager.h"
#include "player/PlayerController.h"

// The characters these operations talk to (the informant, the safe, the
// armoured bouncer, the gramophone) arrive with the dialogue engine. Until
// then no scene holds one, so a talk reaches nobody and every use of a
// riddle item takes the branch for "no one in reach".

namespace {

void send(eng::World& world, ExternalServiceManager::EventType event) {
    if (auto* hook = ExternalServiceManager::Instance(world)) hook->SendEvent(event);
}

}  // namespace

PlayerController* riddleController::Player() const { return object().getComponent<PlayerController>(); }

void riddleController::AddOnce(Items item) {
    if (auto* pc = Player(); pc && !pc->HasItem(item)) pc->AddItem(item);
}

void riddleController::Toggle() {
    if (auto* pc = Player()) pc->ToggleInventory();
}

void riddleController::NotPossible() {
    if (auto* pc = Player()) pc->ShowNotPossible();
}

bool riddleController::TriggerDialogue() { return false; }

eng::Task riddleController::DialogueWaitFrame(eng::Ref<DialogueTrigger>) { co_return; }

void riddleController::PickUpNotizbuch1() {
    BouncePasswordfound = true;
    AddOnce(Items::Notepad);
    Toggle();
    send(world(), ExternalServiceManager::EventType::GetPassword1);
}

void riddleController::PickUpNotizbuch2() {
    SavePasswordfound = true;
    AddOnce(Items::Notepad);
    Toggle();
    send(world(), ExternalServiceManager::EventType::GetPassword2);
}

void riddleController::PickUpMoney() {
    if (MoneyFound == 0) AddOnce(Items::Money);
    ++MoneyFound;
    Toggle();
}

void riddleController::PickUpPlatte() {
    PlatteFound = true;
    TriggerDialogue();
    if (auto* pc = Player()) pc->AddItem(Items::Vinyl);
    Toggle();
    send(world(), ExternalServiceManager::EventType::FindRecord);
}

void riddleController::Notizbuch() {
    eng::log::info("password");
    // Neither the armoured bouncer nor the safe is in reach.
    Toggle();
    NotPossible();
}

void riddleController::GiveMoney() {
    // No informant in the scene: whatever money is held stays.
    Toggle();
    NotPossible();
}

void riddleController::UseVinyl() {
    // The scene's first dialogue trigger is not the gramophone.
    NotPossible();
    Toggle();
}
