/*
 * Finds the language toggles by walking the object tree under the group and switches one on by its
 * place in that walk.
 */
#include "ui/SwitchLanguage.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace {

// Depth first, an object's own toggles before those of its children. This order is what
// SelectToggle counts from 0, so rearranging the children changes which toggle a position means.
void togglesUnder(const eng::Object& o, std::vector<eng::UiToggle*>& out) {
    for (eng::UiToggle* t : o.getComponents<eng::UiToggle>()) out.push_back(t);
    for (const eng::Object* child : o.children()) togglesUnder(*child, out);
}

}  // namespace

eng::UiToggle* SwitchLanguage::currentSelection() const { return languageSwitch ? languageSwitch->firstOn() : nullptr; }

void SwitchLanguage::awake() {
    languageSwitch = object().getComponent<eng::UiToggleGroup>();
    if (const eng::UiToggle* on = currentSelection()) eng::log::info("First Selected " + on->object().name());
    // Position 1 is the second toggle found; with fewer than two the call changes nothing.
    SelectToggle(1);
}

void SwitchLanguage::SelectToggle(int id) {
    if (!languageSwitch || id < 0) return;
    std::vector<eng::UiToggle*> toggles;
    togglesUnder(languageSwitch->object(), toggles);
    if (static_cast<size_t>(id) < toggles.size()) toggles[static_cast<size_t>(id)]->setIsOn(true);
}
