#pragma once
// Keyboard focus over on-screen buttons, so that menus work without a mouse.
//
// A UiFocusGroup on a panel makes the shown, interactable buttons on its
// object and below focusable, in hierarchy order (the drawing order). Of
// the groups shown, the one enabled last holds the keys: a panel opened over
// another takes them, and they go back to it when the panel closes. The
// UiSystem reads the keys at the start of the frame: Up / Left / W focus the
// previous button, Down / Right / S the next (neither wraps past an end),
// Return or Space (or the group's own pressKeys) presses the focused one as
// a click would, Escape calls onCancel.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/controls.h"

namespace eng {

class UiFocusGroup final : public ComponentOf<UiFocusGroup> {
public:
    // Focused first when it is focusable, else the first in order.
    Ref<UiButton> first;
    // Escape while this group holds the keys; none by default.
    std::function<void()> onCancel;
    // The keys that press the focused button while this group holds the keys.
    std::vector<std::string> pressKeys{"Return", "Space"};

    std::vector<UiButton*> focusables() const;
    // The focused button, kept while it stays focusable; null when none is.
    UiButton* focused();
    void focus(UiButton& button);  // ignored for a button that is not focusable here
    void move(int step);
    // Presses, releases and clicks the focused button; false when there is none.
    bool pressFocused();

    void onEnable() override;
    void onDisable() override;

private:
    Ref<UiButton> current_;
};

}  // namespace eng
