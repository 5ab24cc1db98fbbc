/*
 * Flips the panel and its open and closed markers: closing hides slot frames and icons alike,
 * while opening shows only the frames and leaves the icons to PlayerController::UpdateUI(),
 * skipped when there is no player.
 */
#include "player/Inventory.h"

#include "engine/core/object.h"
#include "player/PlayerController.h"

namespace {
void show(const eng::Ref<eng::Object>& o, bool shown) {
    if (o) o->setActive(shown);
}
}  // namespace

void Inventory::ToggleInv() {
    const bool wasOpen = InvActive;
    InvActive = !InvActive;
    if (wasOpen) {
        for (const auto& slot : slots) show(slot, false);
        for (const auto& icon : Items) show(icon, false);
    } else {
        for (const auto& slot : slots) show(slot, true);
        if (auto* pc = Player ? Player->getComponent<PlayerController>() : nullptr) pc->UpdateUI();
    }
    show(InvPanel, !wasOpen);
    show(DeactiveInv, wasOpen);
    show(ActiveInv, !wasOpen);
}
