#pragma once
// The case's progress: which finds the player has made, who a talk goes to,
// the use of the riddle items and the closing of the case.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/GameData.h"
#include "game/Items.h"

class PlayerController;
class DialogueTrigger;

class riddleController : public eng::ComponentOf<riddleController> {
public:
    // Reach of a talk or a password use, from the player's position to the
    // character's object. Walked up to a character (capsule of 0.3) the
    // player stands 0.6 from it, at the face of the safe or the gramophone
    // 0.7 from their origins, across the informant's table 1.7 and at
    // the stage's edge 1.1 from the pianist; the record's pick-up ray
    // reaches it on its counter from up to 1.6. A room is 8 across.
    float DialogueDistance = 2.f;
    bool SavePasswordfound = false;
    bool BouncePasswordfound = false;
    int32_t MoneyFound = 0;
    int32_t HealthPacks = 0;  // carried through saves unchanged
    int32_t Notizen = 0;
    int32_t Gun = 0;
    bool SaveOpened = false;
    bool PlatteFound = false;

    // Who a talk goes to now: the first trigger in engine order that may talk
    // and is in reach (not the nearest), and whether that talk closes the
    // case. Null once an ending has begun. TriggerDialogue acts on exactly this.
    struct TalkChoice {
        DialogueTrigger* trigger = nullptr;
        bool closesCase = false;
    };
    TalkChoice ChooseTalk() const;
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

    // The riddle's part of a save record. Loading is not play: it is not traced.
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
    bool InReach(const eng::Component& character) const;
    // Among these, in their order; those on inactive objects are passed over.
    TalkChoice ChooseTalk(const std::vector<DialogueTrigger*>& triggers) const;
    void AddOnce(Items item);
    void Remove(Items item);
    void Toggle();
    void NotPossible();
    void CloseCase();
    // Every change a player makes to a flag goes through here, which traces it.
    template <class T>
    void Set(T& flag, T value, std::string_view name);

    mutable eng::ComponentsOfType<DialogueTrigger> triggers_;
};
