#pragma once
// The HUD's inventory panel: five slot frames and one icon per item kind,
// filled from the player's item list when the panel opens.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
}

class Inventory : public eng::ComponentOf<Inventory> {
public:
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
