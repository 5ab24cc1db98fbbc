#pragma once
// The HUD's inventory panel: a slot frame for every entry the item list can
// hold and one icon per item kind, filled from the player's item list when
// the panel opens.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
}

class Inventory : public eng::ComponentOf<Inventory> {
public:
    // Every entry the item list can hold in play: one of each of the six
    // kinds, and a second health pack beside one that a continued game
    // carried in. Slot k is reached by number key k.
    static constexpr int kSlots = 7;

    std::vector<eng::Ref<eng::Object>> slots;  // slot frames, in slot order
    std::vector<eng::Ref<eng::Object>> Items;  // one icon per Items value (6); an icon may have a child label
    eng::Ref<eng::Object> InvPanel;
    eng::Ref<eng::Object> ActiveInv;    // shown while the panel is open
    eng::Ref<eng::Object> DeactiveInv;  // shown while it is closed
    eng::Ref<eng::Object> Player;       // whose PlayerController fills the panel
    bool InvActive = false;

    // Opens or closes the panel; every change of the item list is followed
    // by one call (open to show it) or two (redraw, same state).
    void ToggleInv();
};
