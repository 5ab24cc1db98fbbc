#include "player/Inventory.h"

#include "engine/core/object.h"

// Open or closed only; the slots are filled with the item content.
void Inventory::ToggleInv() {
    InvActive = !InvActive;
    if (InvPanel) InvPanel->setActive(InvActive);
    if (ActiveInv) ActiveInv->setActive(InvActive);
    if (DeactiveInv) DeactiveInv->setActive(!InvActive);
}
