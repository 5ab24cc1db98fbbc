/*
 * Keeps one button of a panel focused and presses it on request. The list of candidates is rebuilt
 * from the hierarchy on each call, so a button that is hidden or made non-interactable drops out
 * without telling the group. Moving and pressing both start from focused(), which repairs a stale
 * choice first. Enabling and disabling enrol the group with the UiSystem and withdraw it.
 */
#include "engine/ui/focus.h"

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {

bool focusable(const UiButton& b) { return b.shown() && b.interactable; }

}  // namespace

std::vector<UiButton*> UiFocusGroup::focusables() const {
    std::vector<UiButton*> out;
    if (!attached()) return out;
    // An inactive object ends the walk for its whole subtree; the others add their own buttons
    // before their children's.
    std::function<void(const Object&)> visit = [&](const Object& o) {
        if (!o.activeInHierarchy()) return;
        for (UiButton* b : o.getComponents<UiButton>())
            if (focusable(*b)) out.push_back(b);
        for (const Object* child : o.children()) visit(*child);
    };
    visit(object());
    return out;
}

UiButton* UiFocusGroup::focused() {
    const auto all = focusables();
    if (all.empty()) return nullptr;
    auto holds = [&](const UiButton* b) { return b && std::find(all.begin(), all.end(), b) != all.end(); };
    // A choice that no longer qualifies falls back to `first`, or to the front of the list if that
    // does not qualify either.
    if (!holds(current_.get())) current_.reset(holds(first.get()) ? first.get() : all.front());
    return current_.get();
}

void UiFocusGroup::focus(UiButton& button) {
    const auto all = focusables();
    if (std::find(all.begin(), all.end(), &button) != all.end()) current_.reset(&button);
}

void UiFocusGroup::move(int step) {
    UiButton* now = focused();
    if (!now) return;
    const auto all = focusables();
    // It stops at either end: wrapping would take one key from the first
    // button onto the last one, which may quit.
    const auto n = static_cast<int>(all.size());
    const int at = static_cast<int>(std::find(all.begin(), all.end(), now) - all.begin());
    // With three buttons and the last focused, a step of 1 gives index 3, clamped back to 2.
    current_.reset(all[static_cast<size_t>(std::clamp(at + step, 0, n - 1))]);
}

bool UiFocusGroup::pressFocused() {
    UiButton* b = focused();
    if (!b) return false;
    // A callback may destroy the button, so this reference is tested before each call.
    Ref<UiButton> alive(b);
    // As the pointer would: press, release, then the click over the button.
    for (auto call : {&UiButton::onPress, &UiButton::onRelease, &UiButton::onClick}) {
        if (!alive) break;
        // Called through a copy, since the callback may replace the member it was started from.
        const std::function<void()> f = (*b).*call;
        if (!f) continue;
        try {
            f();
        } catch (const std::exception& e) {
            log::error("Exception in a callback of control \"" + b->object().name() + "\": " + e.what());
        }
    }
    return true;
}

void UiFocusGroup::onEnable() {
    if (auto* ui = world().system<UiSystem>()) ui->enrol(*this);
}

void UiFocusGroup::onDisable() {
    if (auto* ui = world().system<UiSystem>()) ui->withdraw(*this);
}

}  // namespace eng
