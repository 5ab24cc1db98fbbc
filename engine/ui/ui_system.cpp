/*
 * Places the shown controls on the screen, finds the one under the pointer, and turns pointer and
 * key input into callbacks and value changes. Layout is computed afresh when needed, in drawing
 * order, and hit tests read it backwards. A press is remembered in pressed_ from pointer down
 * until pointer up or cancelPress, and the moves in between go to that control wherever the
 * pointer is. Keys go to the most recently enrolled focus group that is active.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/focus.h"

namespace eng {

namespace {

// A failing callback must not take the frame down with it; say which control.
template <class F>
void guarded(const UiControl& control, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        log::error("Exception in a callback of control \"" + control.object().name() + "\": " + e.what());
    } catch (...) {
        log::error("Exception in a callback of control \"" + control.object().name() + "\"");
    }
}

void callIfSet(const UiControl& control, const std::function<void()>& f) {
    if (f) guarded(control, f);
}

// Half the shorter side is full deflection, and the sign of y flips because screen y runs down. In
// a 200 x 100 rectangle the radius is 50, so a point 25 px above the centre gives (0, 0.5). The
// result may lie outside the unit circle; setValue clamps it. The minimum radius of 1 keeps an
// empty rectangle from dividing by zero.
Vec2 joystickValueAt(const ScreenRect& rect, Vec2 point) {
    const float radius = std::max(1.f, std::min(rect.w, rect.h) * 0.5f);
    const Vec2 d = (point - rect.center()) / radius;
    return {d.x, -d.y};
}

}  // namespace

Vec2 UiSystem::screenSize() const {
    if (const Input* input = world_ ? world_->system<Input>() : nullptr)
        return {static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight())};
    // Without an Input system the screen counts as the default reference resolution, which gives a
    // scale of 1.
    return {1280.f, 720.f};
}

std::vector<UiSystem::Placed> UiSystem::layout(Vec2 screen) const {
    struct Entry {
        Placed placed;
        int sortOrder;
    };
    struct Context {
        ScreenRect parent;
        float scale;
        int sortOrder;
    };
    const ScreenRect screenRect{0.f, 0.f, screen.x, screen.y};
    std::vector<Entry> entries;

    // The context is passed by value, so what an object changes reaches its descendants but not
    // its siblings.
    std::function<void(const Object&, Context)> visit = [&](const Object& obj, Context ctx) {
        if (!obj.activeInHierarchy()) return;
        if (const auto* canvas = obj.getComponent<UiCanvas>(); canvas && canvas->enabled()) {
            // A canvas starts again from the whole screen, even when it is nested inside another
            // control's rectangle.
            ctx = {screenRect, canvas->scaleFor(screen), canvas->sortOrder};
        }
        bool first = true;
        ScreenRect childParent = ctx.parent;
        for (const auto& c : obj.components()) {
            auto* control = dynamic_cast<UiControl*>(c.get());
            if (!control) continue;
            // Several controls on one object are each placed in the parent's rectangle, not inside
            // one another.
            const ScreenRect r = placeRect(control->rect, ctx.parent, ctx.scale);
            // The first control's rectangle is the object's, enabled or not.
            if (first) childParent = r;
            first = false;
            if (control->enabled()) entries.push_back({{control, r, ctx.scale}, ctx.sortOrder});
        }
        ctx.parent = childParent;
        for (const Object* child : obj.children()) visit(*child, ctx);
    };
    const Context root{screenRect, canvasScale({1280.f, 720.f}, screen, 0.5f), 0};
    if (world_)
        for (const Object* obj : world_->rootObjects()) visit(*obj, root);

    // The sort must be stable: controls with equal sortOrder have to keep the hierarchy order of
    // the walk.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortOrder < b.sortOrder; });
    std::vector<Placed> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(e.placed);
    return out;
}

UiControl* UiSystem::targetAt(Vec2 point) const { return targetAt(point, layout()); }

// Walks from the topmost control down, and the first one that catches the point settles the
// result. If its handler does not accept presses the answer is null, so a disabled button still
// shields what lies below it.
UiControl* UiSystem::targetAt(Vec2 point, const std::vector<Placed>& placed) const {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        UiControl* c = it->control;
        if (!c->catchesPointer() || !it->rect.contains(point)) continue;
        UiControl* handler = c->interactive() ? c : nullptr;
        // The nearest shown interactive control on an ancestor takes the press, as when an icon
        // lies on a button.
        for (const Object* up = c->object().parent(); !handler && up; up = up->parent())
            for (const auto& comp : up->components())
                if (auto* uc = dynamic_cast<UiControl*>(comp.get()); uc && uc->interactive() && uc->shown()) {
                    handler = uc;
                    break;
                }
        return handler && handler->acceptsPresses() ? handler : nullptr;
    }
    return nullptr;
}

void UiSystem::pointerDown(Vec2 point) {
    // A press still held when another begins is ended first, so its button gets its onRelease.
    if (pressed_) cancelPress();
    UiControl* target = targetAt(point);
    if (!target) return;
    pressed_.reset(target);
    if (auto* button = dynamic_cast<UiButton*>(target))
        callIfSet(*button, button->onPress);
    else
        pointerMove(point);  // a joystick's or a slider's thumb jumps to the press
}

void UiSystem::pointerMove(Vec2 point) {
    UiControl* held = pressed_.get();
    auto* stick = dynamic_cast<UiJoystick*>(held);
    auto* slider = dynamic_cast<UiSlider*>(held);
    if (!stick && !slider) return;
    // The control is looked up in a fresh layout, so the thumb follows a rectangle that moved
    // during the drag. There is no test that the point is inside: dragging past the edge goes on
    // working.
    for (const Placed& p : layout()) {
        if (p.control != held) continue;
        if (stick) stick->setValue(joystickValueAt(p.rect, point));
        if (slider) guarded(*slider, [&] { slider->setFraction(sliderFractionAt(p.rect, point.x)); });
    }
}

void UiSystem::pointerUp(Vec2 point) {
    UiControl* held = pressed_.get();
    // Cleared before any callback runs, so that a callback which leads to cancelPress cannot
    // release the same button twice.
    pressed_.reset();
    if (!held) return;
    Ref<UiControl> alive(held);
    if (auto* button = dynamic_cast<UiButton*>(held)) {
        callIfSet(*button, button->onRelease);
        // onRelease may have destroyed, hidden or moved the button, so both its life and the hit
        // test are checked after it.
        if (alive && targetAt(point) == held) callIfSet(*button, button->onClick);
    } else if (auto* toggle = dynamic_cast<UiToggle*>(held)) {
        if (targetAt(point) != held) return;
        // In a group without allowSwitchOff, clicking the toggle that is on leaves it on.
        const bool locked = toggle->isOn() && toggle->group && !toggle->group->allowSwitchOff;
        if (!locked) guarded(*toggle, [&] { toggle->setIsOn(!toggle->isOn()); });
    } else if (auto* stick = dynamic_cast<UiJoystick*>(held)) {
        stick->setValue(Vec2(0.f));
    }
}

UiControl* UiSystem::click(Vec2 point) {
    // Looked up before the press, because the callbacks may change what lies under the point.
    UiControl* target = targetAt(point);
    pointerDown(point);
    pointerUp(point);
    return target;
}

// Ends a press without a click: a button gets onRelease but not onClick, a joystick returns to
// zero, and a slider keeps the value it was dragged to.
void UiSystem::cancelPress() {
    UiControl* held = pressed_.get();
    pressed_.reset();
    if (!held) return;
    if (auto* button = dynamic_cast<UiButton*>(held)) callIfSet(*button, button->onRelease);
    if (auto* stick = dynamic_cast<UiJoystick*>(held)) stick->setValue(Vec2(0.f));
}

UiFocusGroup* UiSystem::activeFocusGroup() const {
    for (auto it = focusGroups_.rbegin(); it != focusGroups_.rend(); ++it)
        if (UiFocusGroup* g = it->get(); g && g->isActiveAndEnabled()) return g;
    return nullptr;
}

void UiSystem::enrol(UiFocusGroup& group) {
    // Removing the group first avoids a duplicate entry and moves a group enabled again to the
    // end, where activeFocusGroup looks first.
    withdraw(group);
    focusGroups_.emplace_back(&group);
}

void UiSystem::withdraw(UiFocusGroup& group) {
    // References to groups that no longer exist are swept out along the way.
    std::erase_if(focusGroups_, [&](const Ref<UiFocusGroup>& g) { return !g || g.get() == &group; });
}

void UiSystem::navigate(const Input& input) {
    auto anyDown = [&](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return input.getKeyDown(k); });
    };
    UiFocusGroup* group = activeFocusGroup();
    if (group) {
        if (anyDown({"Up", "Left", "W"}))
            group->move(-1);
        else if (anyDown({"Down", "Right", "S"}))
            group->move(1);
    }
    // Read after the move, so the outline and a press in the same frame go to the newly focused
    // button.
    UiButton* target = group ? group->focused() : nullptr;
    // flagged_ remembers which button carries the outline, so it can be cleared when focus moves
    // or when no group holds the keys.
    if (flagged_.get() != target) {
        if (flagged_) flagged_->focused = false;
        flagged_.reset(target);
    }
    if (target) target->focused = true;
    if (!group) return;
    const auto& press = group->pressKeys;
    if (std::any_of(press.begin(), press.end(), [&](const std::string& k) { return input.getKeyDown(k); })) {
        group->pressFocused();
    } else if (input.getKeyDown("Escape") && group->onCancel) {
        // A copy keeps the function alive if the callback replaces onCancel while it runs.
        const std::function<void()> cancel = group->onCancel;
        try {
            cancel();
        } catch (const std::exception& e) {
            log::error("Exception in the cancel of panel \"" + group->object().name() + "\": " + e.what());
        }
    }
}

void UiSystem::beginFrame(World& world) {
    if (!world_) world_ = &world;
    // Comes before the new input, so a control hidden or disabled while held is released even if
    // the pointer does nothing this frame.
    if (UiControl* held = pressed_.get(); held && (!held->shown() || !held->acceptsPresses())) cancelPress();
    const Input* input = world.system<Input>();
    if (!input) return;
    const Vec2 mouse = input->mousePosition();
    // Down, move and up are handled in this order, so a press and release within one frame still
    // make a click. Keys come last and work on the state the pointer's callbacks left.
    if (input->getMouseButtonDown(0)) pointerDown(mouse);
    if (pressed_ && input->getMouseButton(0)) pointerMove(mouse);
    if (input->getMouseButtonUp(0)) pointerUp(mouse);
    navigate(*input);
}

}  // namespace eng
