// The detective's items: the action key, the pick-up sequence, the item keys,
// the health pack, the box and the inventory icons.
#include <algorithm>
#include <string>

#include "dialogue/DialogueTrigger.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "world/RoomController.h"

namespace {

constexpr double kPickUpWait = 0.8;     // seconds of the pick-up animation
constexpr float kBoxWallLimit = 3.65f;  // a dropped box stays this far inside the walls
// Height given to a dropped box whatever the height of the point it is dropped from.
constexpr float kBoxHeight = 0.25f;

}  // namespace

// --- the item list ---------------------------------------------------------------------------

bool PlayerController::HasItem(Items item) const { return ListHolds(*ActiveItems, item); }

// The new entry takes the slot after the last, so items already carried keep their key numbers.
// Duplicates are not refused here; the pick-ups check for them.
void PlayerController::AddItem(Items item) {
    ActiveItems->push_back(item);
    TraceItems();
}

// Later entries move down one slot, and so does the key that uses them: after removing Box from
// {Box, Money}, Money answers to key 1 instead of key 2. Only a real removal is traced.
bool PlayerController::RemoveItem(Items item) {
    const auto it = std::find(ActiveItems->begin(), ActiveItems->end(), item);
    if (it == ActiveItems->end()) return false;
    ActiveItems->erase(it);
    TraceItems();
    return true;
}

// Emits the whole list as it stands after a change, not the difference. Without a trace it returns
// before any names are built.
void PlayerController::TraceItems() const {
    auto* t = eng::traceOf(world());
    if (!t) return;
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (Items item : *ActiveItems) names.push_back(std::string(ItemName(item)));
    t->emit("inventory", {{"items", std::move(names)}});
}

void PlayerController::ToggleInventory() {
    if (Inventory) Inventory->ToggleInv();
}

void PlayerController::ShowNotPossible() {
    if (dialogueUI) dialogueUI->NotPossibleDisplay();
}

// --- acting and picking up -------------------------------------------------------------------

ActionTarget PlayerController::ActionChoice() const {
    if (DialogueActive()) return {};
    std::optional<eng::RaycastHit> hit;
    // The ray starts one unit above his position and reaches one unit ahead. Without a physics
    // system, or when it meets something not tagged "Collectable", the choice falls through to the
    // talk below; a collectable ahead wins over any talk.
    if (const auto* physics = world().system<eng::PhysicsWorld>())
        hit = physics->raycast(object().position() + eng::Vec3(0.f, 1.f, 0.f), object().forward(), 1.f);
    if (hit && hit->object && hit->object->compareTag("Collectable")) {
        // A second press on a pick-up under way does nothing, and talks to nobody.
        const auto waiting = [&](const auto& w) {
            // Both parts must hold: an entry whose sequence has ended may still be in the list,
            // since this const method cannot remove it, and it must not block the object any more.
            return w.first.get() == hit->object && world().isRunning(w.second);
        };
        if (std::any_of(pickUpsWaiting_.begin(), pickUpsWaiting_.end(), waiting)) return {};
        return {ActionTarget::Act::Take, hit->object, nullptr};
    }
    if (!riddleC) return {};
    const riddleController::TalkChoice talk = riddleC->ChooseTalk();
    if (!talk.trigger) return {};
    return {talk.closesCase ? ActionTarget::Act::CloseCase : ActionTarget::Act::Talk, &talk.trigger->object(),
            talk.trigger};
}

void PlayerController::Action() {
    const ActionTarget target = ActionChoice();
    if (target.act == ActionTarget::Act::None) return;
    if (target.act == ActionTarget::Act::Take) {
        // Entries are cleared out here, just before a new one is added, so the list holds no more
        // than the pick-ups still running plus this one.
        std::erase_if(pickUpsWaiting_, [this](const auto& w) { return !w.first || !world().isRunning(w.second); });
        if (m_audio) {
            m_audio->setClip(ClipTakeItem);
            m_audio->play();
        }
        if (m_anim) m_anim->setTrigger("PickUp");
        const eng::CoroutineHandle sequence = startCoroutine(PickUpSequence(target.object));
        // Recorded in the same call that starts the sequence, so the next press already finds the
        // object waiting.
        pickUpsWaiting_.emplace_back(target.object, sequence);
        return;
    }
    // Talk and CloseCase take the same path; the difference between them matters to callers that
    // only ask for the choice.
    if (riddleC) riddleC->TriggerDialogue();
}

// Started by Action(): waits out the animation, checks that the item still exists, reports it as
// collected and then applies the effect chosen by its Name. The item is held as a Ref and looked
// up again after the wait, because it can go away in between.
eng::Task PlayerController::PickUpSequence(eng::Ref<eng::Object> item) {
    // The pick-up belongs to the room it was started in, even when the
    // player has left it by the time the animation is over.
    const RoomController::Cell cell = m_roomController ? m_roomController->currRoom : nullptr;
    co_await eng::WaitSeconds(kPickUpWait);

    collectable* c = item ? item->getComponent<collectable>() : nullptr;
    if (!c) {
        eng::log::info("Collectable already collected");
        // Takes back the trigger Action() set, on this early exit as well as on the normal path.
        if (m_anim) m_anim->resetTrigger("PickUp");
        co_return;
    }
    c->Collected(cell);
    if (m_anim) m_anim->resetTrigger("PickUp");

    const std::string name = c->Name;
    if (auto* t = eng::traceOf(world()))
        t->emit("pickup", {{"item", name}, {"cell", cell ? nlohmann::ordered_json(*cell) : nlohmann::ordered_json()}});
    // A name that matches no branch gets only the collection and the trace above. The gun does not
    // enter the item list; its state is GunCollected and the bullet count.
    if (name == "Gun") {
        world().destroy(*item);
        PickUpGun();
        // Comes after PickUpGun(), so the label shows the refilled count.
        if (GunButtom) {
            GunButtom->setActive(true);
            SetChildLabel(*GunButtom, std::to_string(GunCurrBullets));
        }
    } else if (name == "Money") {
        item->setActive(false);
        if (riddleC) riddleC->PickUpMoney();
        UpdateUI();
    } else if (name == "Platte") {
        // The component belongs to the item, so it is written before the item is destroyed.
        c->taken = true;
        if (riddleC) riddleC->PickUpPlatte();
        UpdateUI();
        world().destroy(*item);
    } else if (name == "Box") {
        world().destroy(*item);
        PickUpBox();
        UpdateUI();
    } else if (name == "Healthpack") {
        world().destroy(*item);
        PickUpHp();
    } else if (name == "Notizbuch1") {
        // Taken and still in place while the talk is asked for, so that the
        // notebook's own text is the one that opens; hidden after.
        c->taken = true;
        eng::log::info("test1");
        if (riddleC) {
            riddleC->TriggerDialogue();
            riddleC->PickUpNotizbuch1();
        }
        item->setActive(false);
        UpdateUI();
    } else if (name == "Notizbuch2") {
        if (riddleC) riddleC->PickUpNotizbuch2();
        UpdateUI();
    }
}

// A gun refills and never adds up: with a maximum of 6, picking one up with 2 bullets left gives
// 6, not 8.
void PlayerController::PickUpGun() {
    if (!GunCollected) {
        GunCollected = true;
        GunCurrBullets = GunMaxBullets;
    } else if (GunCurrBullets >= 1) {
        GunCurrBullets = GunMaxBullets;
    }
}

void PlayerController::PickUpHp() {
    // A second pack while one is carried is used up without effect, and so
    // is a third beside the two a continued game can bring together: the
    // list keeps within the inventory's slots.
    if (Healthpack || std::count(ActiveItems->begin(), ActiveItems->end(), Items::Healthpack) >= 2) return;
    // Reached only with the flag clear and at most one pack listed, so this adds a second at the
    // most.
    AddItem(Items::Healthpack);
    Healthpack = true;
    ToggleInventory();
    ExternalServiceManager::Send(world(), ExternalServiceManager::EventType::CollectHealthPack);
}

void PlayerController::PickUpBox() {
    if (CarryingBox) {
        ShowNotPossible();
        return;
    }
    // Flag and list entry are set together here and cleared together in DropBox().
    CarryingBox = true;
    AddItem(Items::Box);
    ToggleInventory();
    if (auto* game = world().findObjectOfType<Game>()) game->PickBox();
}

// --- using items -----------------------------------------------------------------------------

void PlayerController::ItemKeyDown(int _keyNumber) {
    // Keys count from 1, the list from 0: with two items, keys 1 and 2 work and key 3 does
    // nothing. The lower bound is tested first, so the cast never sees a negative number.
    if (_keyNumber < 1 || static_cast<size_t>(_keyNumber) > ActiveItems->size()) return;
    switch ((*ActiveItems)[static_cast<size_t>(_keyNumber - 1)]) {
        case Items::Healthpack: UseHealthPack(); break;
        case Items::Box: DropBox(); break;
        case Items::Notepad:
            if (riddleC) riddleC->Notizbuch();
            break;
        case Items::Money:
            if (riddleC) riddleC->GiveMoney();
            break;
        case Items::Vinyl:
        case Items::Evidence:
            if (riddleC) riddleC->UseVinyl();
            break;
    }
}

// Heals only from half health (1) to full (2). At any other value the pack is kept and the notice
// is shown. The inventory is toggled either way, but a running talk stops the call before anything
// happens.
void PlayerController::UseHealthPack() {
    if (DialogueActive()) return;
    if (PlayerCurrHP == 1) {
        RemoveItem(Items::Healthpack);
        Healthpack = false;
        PlayerCurrHP = 2;
        if (auto* t = eng::traceOf(world())) t->emit("hp", {{"hp", PlayerCurrHP}});
        ShowHealthIcon(2);
        // A pack carried over from a saved game goes with this one.
        RemoveItem(Items::Healthpack);
        // Redrawn after both removals, because slots may have shifted: {Healthpack, Money,
        // Healthpack} is now {Money}, in the first slot.
        UpdateUI();
    } else {
        ShowNotPossible();
    }
    ToggleInventory();
}

void PlayerController::DropBox() {
    if (DialogueActive() || !CarryingBox) return;
    eng::Vec3 at = bulletAnchor ? bulletAnchor->position() : object().position();
    // Limits x and z around the world origin, so it relies on the room being centred there: x =
    // 4.2 becomes 3.65, and -5 becomes -3.65.
    at.x = std::clamp(at.x, -kBoxWallLimit, kBoxWallLimit);
    at.z = std::clamp(at.z, -kBoxWallLimit, kBoxWallLimit);
    at.y = kBoxHeight;

    // The box becomes a child of the active room, or gets no parent when there is none.
    eng::Object* room = m_roomController ? m_roomController->activeRoom.get() : nullptr;
    if (boxPrefab) {
        eng::Object& box = world().instantiate(*boxPrefab, at, object().rotation(), room);
        // Lets physics move the box, so that it can be pushed.
        if (auto* body = box.getComponent<eng::Rigidbody>()) body->isKinematic = false;
        // The dropped box is the box: where it is pushed is what the room remembers.
        if (m_roomController) m_roomController->boxtmp = &box;
    }
    CarryingBox = false;
    RemoveItem(Items::Box);
    ToggleInventory();
    // Game gets the clamped position, the same one the box was created at.
    if (auto* game = world().findObjectOfType<Game>()) game->DropBox(at);
}

// --- the inventory icons ---------------------------------------------------------------------

void PlayerController::UpdateInventoryIcons() {
    // Two different indexes are at work below: icons are found by the item's enum value, slots by
    // its position in the list. Only carried items are visited; the icon of an item not in the
    // list is left as it is.
    if (!Inventory) return;
    const auto& icons = Inventory->Items;
    const auto& slots = Inventory->slots;
    for (Items item : *ActiveItems) {
        const auto kind = static_cast<size_t>(item);
        if (kind >= icons.size() || !icons[kind]) continue;
        eng::Object& icon = *icons[kind];
        icon.setActive(true);
        // A listed box counts only while the flag agrees; otherwise the icon just switched on is
        // hidden again.
        if (item == Items::Box && !CarryingBox) {
            icon.setActive(false);
            continue;
        }
        if (item == Items::Notepad) {
            // Each password found counts one, so the label reads 1 or 2; with none found the
            // notepad has no icon.
            const int held = riddleC ? int(riddleC->BouncePasswordfound) + int(riddleC->SavePasswordfound) : 0;
            if (held == 0) {
                icon.setActive(false);
                continue;
            }
            SetChildLabel(icon, std::to_string(held));
        }
        if (item == Items::Money) SetChildLabel(icon, std::to_string(riddleC ? riddleC->MoneyFound : 0));

        // The first entry of the kind decides the place, so duplicates share one icon: in
        // {Healthpack, Money, Healthpack} both packs lead to slot 0.
        const auto first = static_cast<size_t>(std::find(ActiveItems->begin(), ActiveItems->end(), item) -
                                               ActiveItems->begin());
        // An item beyond the last slot keeps its icon visible where it was.
        if (first >= slots.size() || !slots[first]) continue;
        eng::Object& slot = *slots[first];
        icon.setPosition(slot.position());
        auto* iconRect = icon.getComponent<eng::UiControl>();
        const auto* slotRect = slot.getComponent<eng::UiControl>();
        // Between two UI controls the anchor and offset are copied as well as the position; the
        // rest of the icon's rect stays its own.
        if (iconRect && slotRect) {
            iconRect->rect.anchor = slotRect->rect.anchor;
            iconRect->rect.offset = slotRect->rect.offset;
        }
    }
}
