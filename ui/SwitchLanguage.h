#pragma once
// A group of language toggles. No text of the game depends on the choice.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class UiToggle;
class UiToggleGroup;
}  // namespace eng

class SwitchLanguage : public eng::ComponentOf<SwitchLanguage> {
public:
    eng::Ref<eng::UiToggleGroup> languageSwitch;  // taken from the same object when created

    // The first toggle of the group that is on, or null.
    eng::UiToggle* currentSelection() const;

    // Add it after the group and its toggles, or before its object first becomes active.
    void awake() override;
    // Switches on the toggle at position `id` among those under the group's
    // object (the group switches the others off); nothing for a position
    // that has no toggle.
    void SelectToggle(int id);
};
