#pragma once
// The settings panel of the menu: one row per setting and a back button.
// Keys: Up / Down (W / S) move the focus over the rows and the back button,
// Left / Right (A / D) change the focused row's value, Return or Space flips
// a two-valued row or presses back, Escape closes. The pointer works on the
// rows' sliders and arrow buttons. Every change is stored and applied at once
// (GameSettings.h). Built by content/settings_panel.h.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "ui/GameSettings.h"

namespace eng {
class Object;
class UiButton;
class UiImage;
class UiSlider;
class UiText;
}  // namespace eng

class SettingsPanel : public eng::ComponentOf<SettingsPanel> {
public:
    struct Row {
        GameSetting setting;
        eng::Ref<eng::Object> object;  // the row's own object, where the focus mark goes
        eng::Ref<eng::UiText> value;
        eng::Ref<eng::UiSlider> slider;  // for the volumes; null for the others
    };
    std::vector<Row> rows;
    eng::Ref<eng::UiButton> back;
    eng::Ref<eng::UiImage> focusMark;  // moved over the focused row
    // After the panel closed (the menu shows its main panel again).
    std::function<void()> onClose;

    // Shows the panel with the first row focused and traces `screen`.
    void Show();
    // Hides it and calls onClose; nothing when it is not shown.
    void Close();
    bool shown() const;

    // Rows first, then the back button.
    int focusedIndex() const { return focus_; }
    void Focus(int index);
    // Changes the row at `index` by `steps` choices; refreshes the panel.
    void Change(int index, int steps);
    // The rows as shown, one line each ("MASTER VOLUME 80%"), and "BACK".
    std::string ShownText() const;
    // Every row's value and slider from the stored settings.
    void Refresh();

    // The pause panel opens it over a game that stands still.
    bool runsWhilePaused() const override { return true; }
    void update() override;

private:
    int focus_ = 0;
};
