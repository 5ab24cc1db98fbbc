#pragma once
// The case's progress: which finds the player has made.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/GameData.h"
#include "game/Items.h"

class PlayerController;
class DialogueTrigger;

class riddleController : public eng::ComponentOf<riddleController> {
public:
    float DialogueDistance = 1.5f;  // reach of a talk or a password use
    bool SavePasswordfound = false;
    bool BouncePasswordfound = false;
    int32_t MoneyFound = 0;
    int32_t HealthPacks = 0;  // carried through saves unchanged
    int32_t Notizen = 0;
    int32_t Gun = 0;
    bool SaveOpened = false;
    bool PlatteFound = false;

    // Talks to the first character in reach; false only in a scene without any.
    bool TriggerDialogue();
    void PickUpNotizbuch1();
    void PickUpNotizbuch2();
    void PickUpMoney();
    void PickUpPlatte();
    void Notizbuch();
    void GiveMoney();
    void UseVinyl();
    // Opens d's dialogue one physics step later.
    eng::Task DialogueWaitFrame(eng::Ref<DialogueTrigger> d);

    // The riddle's part of a save record.
    void SaveState(GameData& data) const {
        data.Money = MoneyFound;
        data.HealthPacks = HealthPacks;
        data.SavePassword = SavePasswordfound;
        data.BouncerPassword = BouncePasswordfound;
        data.SaveOpened = SaveOpened;
        data.PlatteFound = PlatteFound;
    }
    void LoadState(const GameData& data) {
        MoneyFound = data.Money;
        HealthPacks = data.HealthPacks;
        SavePasswordfound = data.SavePassword;
        BouncePasswordfound = data.BouncerPassword;
        SaveOpened = data.SaveOpened;
        PlatteFound = data.PlatteFound;
    }

private:
    // The player's controller on the same object, for its items, panel and notice.
    PlayerController* Player() const;
    void AddOnce(Items item);
    void Toggle();
    void NotPossible();
};
