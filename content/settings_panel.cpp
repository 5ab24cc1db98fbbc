/*
 * Builds the settings panel from the list of game settings and links it to the menu that opens it.
 * Each setting becomes a row with a slider or a pair of arrows, whose callbacks act on the
 * SettingsPanel component on the root. That component receives pointers to the rows, the back
 * button and the focus mark before it is first focused and refreshed. The panel then stays hidden
 * until the function returned by settingsOpener shows it.
 */
#include "content/settings_panel.h"

#include <string>

#include "content/ui_parts.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "ui/SettingsPanel.h"

namespace tolvane {
namespace {

using eng::Anchor;
using eng::UiRect;

// Below the menu's title, which stays in view above it.
constexpr float kPanelWidth = 820.f, kPanelHeight = 524.f, kPanelDrop = 88.f;
// Nine rows clear the back button at the foot of the panel.
constexpr float kRowWidth = 740.f, kRowHeight = 36.f, kRowGap = 4.f, kFirstRow = 84.f;
constexpr float kValueLeft = 392.f;  // where a row's control begins

// Places the button from the row's left edge; the caller attaches the click action through the
// returned reference.
eng::UiButton& arrowButton(eng::World& w, const char* name, eng::Object& row, float left, const char* picture) {
    auto& b = w.createObject(name, &row).addComponent<eng::UiButton>();
    b.rect = {Anchor::Left, {left, 0.f}, {48.f, 36.f}};
    b.picture = picture;
    return b;
}

}  // namespace

eng::Object& buildSettingsPanel(eng::World& w, eng::Object* parent) {
    eng::Object& root = w.createObject("SettingsPanel", parent);
    auto& plate = root.addComponent<eng::UiImage>();
    plate.rect = {Anchor::Center, {0.f, kPanelDrop}, {kPanelWidth, kPanelHeight}};
    plate.picture = "panel";
    auto& panel = root.addComponent<SettingsPanel>();

    label(w, "Title", root, {Anchor::Top, {0.f, 20.f}, {kPanelWidth, 52.f}}, "SETTINGS", 38.f, Anchor::Center).style =
        eng::FontStyle::Bold;

    // The callbacks below copy these pointers and use them after this function returns, so the
    // component and the world must outlive the controls.
    SettingsPanel* owner = &panel;
    eng::World* world = &w;
    for (size_t i = 0; i < kGameSettings.size(); ++i) {
        const GameSetting setting = kGameSettings[i];
        // One entry is pushed per pass, so this index is also the row's place in panel.rows, which
        // Focus and Change rely on.
        const int index = static_cast<int>(i);
        eng::Object& row = w.createObject("Row" + std::to_string(i), &root);
        auto& band = row.addComponent<eng::UiImage>();
        // Row tops are 40 apart: the ninth starts at 84 + 8 * 40 = 404 and ends at 440. The back
        // button's top is at 524 - 22 - 52 = 450, so a tenth row would run into it.
        band.rect = {Anchor::Top, {0.f, kFirstRow + static_cast<float>(i) * (kRowHeight + kRowGap)},
                     {kRowWidth, kRowHeight}};
        band.picture = "plain";
        band.color = {0.1f, 0.075f, 0.06f, 0.45f};
        band.blocksPointer = false;
        label(w, "Name", row, {Anchor::Left, {24.f, 0.f}, {kValueLeft - 36.f, kRowHeight}}, GameSettingName(setting),
              26.f, Anchor::Left);

        SettingsPanel::Row entry{setting, &row, nullptr, nullptr};
        // Another volume setting needs adding here and in the slider's callback, whose else branch
        // takes anything but the master volume for the ambience.
        const bool volume = setting == GameSetting::MasterVolume || setting == GameSetting::AmbienceVolume;
        if (volume) {
            auto& slider = w.createObject("Slider", &row).addComponent<eng::UiSlider>();
            slider.rect = {Anchor::Left, {kValueLeft, 0.f}, {220.f, 36.f}};
            slider.step = 0.1f;
            slider.onValueChanged = [owner, world, setting, index](float v) {
                if (setting == GameSetting::MasterVolume)
                    SetMasterVolume(*world, v);
                else
                    SetAmbienceVolume(*world, v);
                // The volume is already stored at this point, so both calls work with the new
                // value.
                owner->Focus(index);
                owner->Refresh();
            };
            entry.slider = &slider;
            entry.value = &label(w, "Value", row, {Anchor::Right, {-24.f, 0.f}, {100.f, kRowHeight}}, "", 26.f,
                                 Anchor::Right);
        } else {
            arrowButton(w, "Less", row, kValueLeft, "arrow_left").onClick = [owner, index] {
                owner->Focus(index);
                owner->Change(index, -1);
            };
            // The arrows are 48 wide, so the left one ends at 440, the value fills 444 to 676 and
            // the right arrow takes 680 to 728, inside the row's 740.
            entry.value = &label(w, "Value", row, {Anchor::Left, {kValueLeft + 52.f, 0.f}, {232.f, kRowHeight}}, "",
                                 26.f, Anchor::Center);
            arrowButton(w, "More", row, kValueLeft + 288.f, "arrow_right").onClick = [owner, index] {
                owner->Focus(index);
                owner->Change(index, +1);
            };
        }
        // The entry is copied into the list, so its slider and value pointers must be filled in
        // before this. Arrow rows keep a null slider.
        panel.rows.push_back(entry);
    }

    auto& back = w.createObject("Back", &root).addComponent<eng::UiButton>();
    back.rect = {Anchor::Bottom, {0.f, -22.f}, {240.f, 52.f}};
    back.label = "BACK";
    back.onClick = [owner] { owner->Close(); };
    panel.back = &back;

    auto& mark = w.createObject("FocusMark", &root).addComponent<eng::UiImage>();
    mark.picture = "frame";
    mark.blocksPointer = false;
    panel.focusMark = &mark;

    // Comes after the rows, the back button and the mark are in place, so the panel has its first
    // row focused before it is hidden.
    panel.Focus(0);
    panel.Refresh();
    root.setActive(false);
    return root;
}

std::function<void()> settingsOpener(eng::World& world, eng::Object& canvas, eng::Object& menu) {
    auto* panel = buildSettingsPanel(world, &canvas).getComponent<SettingsPanel>();
    // The panel is built right away, not on first opening. Both callbacks hold checked references,
    // because the menu or the panel may be destroyed before they run.
    eng::Ref<eng::Object> main(&menu);
    panel->onClose = [main] {
        if (main) main->setActive(true);
    };
    eng::Ref<SettingsPanel> target(panel);
    return [main, target] {
        // Checked before the menu is hidden: with the panel gone, nothing would bring the menu
        // back.
        if (!target) return;
        if (main) main->setActive(false);
        target->Show();
    };
}

}  // namespace tolvane
