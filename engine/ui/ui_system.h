#pragma once
// Lays out the shown controls and routes the pointer to them. Add it after
// the Input system: its beginFrame reads the mouse state Input has just
// folded in, so button callbacks run at the start of the frame, before the
// fixed steps and the per-frame hooks.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"

namespace eng {

class Input;
class UiFocusGroup;

class UiSystem final : public System {
public:
    // Without a world it binds to the one whose frame loop first runs it;
    // until then it sees no controls.
    UiSystem() = default;
    explicit UiSystem(World& world) : world_(&world) {}

    struct Placed {
        UiControl* control;
        ScreenRect rect;  // pixels
        float scale;      // pixels per reference pixel (font sizes scale with it)
    };
    // Every shown control in drawing order (bottom first), placed on `screen`
    // (pixels), or on the Input system's screen size when left out.
    std::vector<Placed> layout(Vec2 screen) const;
    std::vector<Placed> layout() const { return layout(screenSize()); }
    Vec2 screenSize() const;

    // The control a press at `point` goes to: the topmost control catching
    // the pointer there, or for a non-interactive one the nearest interactive
    // control on an ancestor object. Null when nothing takes it, or when it
    // lands on a panel or on a control that does not accept presses now.
    UiControl* targetAt(Vec2 point) const;
    // The same over a layout already made this frame.
    UiControl* targetAt(Vec2 point, const std::vector<Placed>& placed) const;

    // The pointer, in pixels. beginFrame feeds these from Input; tests may
    // call them directly.
    void pointerDown(Vec2 point);
    void pointerMove(Vec2 point);
    void pointerUp(Vec2 point);
    // A press and release at one point; returns the control that took it.
    UiControl* click(Vec2 point);

    // The control held down by the pointer now, if any.
    UiControl* pressed() const { return pressed_.get(); }

    // The focus group that holds the keys now (see focus.h), if any.
    UiFocusGroup* activeFocusGroup() const;
    // Groups enrol while they are enabled in an active hierarchy.
    void enrol(UiFocusGroup& group);
    void withdraw(UiFocusGroup& group);

    void beginFrame(World& world) override;

private:
    // Moves, presses or cancels by keys, and flags the focused button.
    void navigate(const Input& input);
    // Ends a press without a click (hidden, disabled, or lost).
    void cancelPress();

    World* world_ = nullptr;
    Ref<UiControl> pressed_;
    std::vector<Ref<UiFocusGroup>> focusGroups_;  // in the order they were enabled
    Ref<UiButton> flagged_;                       // the button drawn as focused
};

}  // namespace eng
