/*
 * Moves a keyboard focus over the setting rows and the back button and turns key presses into
 * steps of the stored settings. update() reads the keys and calls Focus(), Change() or Close();
 * Change() steps one setting and then has Refresh() read every row back. The values live outside
 * the panel, whose own state is just the focus index.
 */
#include "ui/SettingsPanel.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "ui/ScreenTrace.h"

bool SettingsPanel::shown() const { return object().activeInHierarchy(); }

void SettingsPanel::Show() {
    object().setActive(true);
    Focus(0);
    Refresh();
    TraceScreen(world(), "settings", ShownText());
}

// A panel hidden by an inactive parent counts as not shown too, so onClose is not called then.
void SettingsPanel::Close() {
    if (!shown()) return;
    object().setActive(false);
    if (onClose) onClose();
}

void SettingsPanel::Focus(int index) {
    // The back button is one stop more, so count is at least 1 and the modulo holds even without
    // rows. With 5 rows count is 6: index -1 leaves remainder -1, plus 6 gives 5, the back button;
    // index 6 gives 0.
    const int count = static_cast<int>(rows.size()) + 1;
    focus_ = ((index % count) + count) % count;  // wraps both ways
    if (!focusMark) return;
    const eng::Object* target = focus_ < static_cast<int>(rows.size()) ? rows[focus_].object.get()
                                                                       : (back ? &back->object() : nullptr);
    const auto* first = target ? target->getComponent<eng::UiControl>() : nullptr;
    if (!first) return;
    // The mark shares the panel as parent with the rows; a little larger than the row.
    focusMark->rect = first->rect;
    focusMark->rect.size += eng::Vec2(16.f, 8.f);
    focusMark->rect.offset.x -= 8.f;
    focusMark->rect.offset.y -= 4.f;
}

void SettingsPanel::Change(int index, int steps) {
    // The back button's index, rows.size(), falls out here, so update() can pass focus_ untested.
    if (index < 0 || index >= static_cast<int>(rows.size())) return;
    StepGameSetting(world(), rows[index].setting, steps);
    Refresh();
}

void SettingsPanel::Refresh() {
    for (Row& row : rows) {
        if (row.value) row.value->text = GameSettingText(row.setting);
        // Set without notifying, so that showing a stored value does not count as the player
        // moving the slider.
        if (row.slider)
            row.slider->setValueWithoutNotify(row.setting == GameSetting::MasterVolume ? MasterVolume()
                                                                                        : AmbienceVolume());
    }
}

std::string SettingsPanel::ShownText() const {
    std::string text = "SETTINGS";
    for (const Row& row : rows) text += "\n" + GameSettingName(row.setting) + " " + GameSettingText(row.setting);
    return text + "\nBACK";
}

void SettingsPanel::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input) return;
    auto down = [input](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [input](const char* k) { return input->getKeyDown(k); });
    };
    if (down({"Escape"})) {
        Close();
        return;
    }
    if (down({"Up", "W"})) Focus(focus_ - 1);
    if (down({"Down", "S"})) Focus(focus_ + 1);
    // Taken after the focus has moved, so Up and Return in one frame act on the new row.
    const bool onBack = focus_ == static_cast<int>(rows.size());
    if (down({"Left", "A"})) Change(focus_, -1);
    if (down({"Right", "D"})) Change(focus_, +1);
    if (down({"Return", "Space"})) {
        if (onBack) {
            Close();
            return;
        }
        const GameSetting s = rows[focus_].setting;
        if (s == GameSetting::WindowMode || s == GameSetting::FocusPause || s == GameSetting::ScreenShake ||
            s == GameSetting::RepeatedLines)
            Change(focus_, 1);
    }
}
