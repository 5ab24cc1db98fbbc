#pragma once
// Draws the engine's on-screen controls with ImGui draw lists, in one look:
// art-deco brass and cream on near-black, serif text. Nothing here takes
// input; clicks go through eng::Input to the UiSystem, as in headless runs.
//
// Pictures are drawn by name (UiImage::picture, UiButton::picture), one
// painter for each name of kPictureNames (ui/Pictures.h); any other name
// draws as a plain rounded rectangle in the image's colour. A white colour
// means the house look (brass, cream, dark fill); any other colour paints the
// picture in it. The same holds for the faces of buttons and toggles.
#include <imgui.h>

#include <array>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/layout.h"

namespace eng {
class UiControl;
class UiSystem;
}

namespace tolvane::app {

class UiPainter {
public:
    // Adds the fonts to ImGui's atlas; call before the overlay is first shown.
    void loadFonts();
    // Draws every shown control of `ui` for a screen of `screen` pixels.
    void paint(const eng::UiSystem& ui, eng::Vec2 screen, eng::Vec2 mouse);

    enum Face { Serif, SerifBold, SerifItalic, SerifBoldItalic, Deco, kFaces };

    // Where paint() sets a control's text laid out in `rect` at `scale`: the
    // box its lines take and the box they are meant to keep within (pixels).
    // None for a control that shows no text. The fonts must be built.
    struct TextBox {
        eng::ScreenRect text;
        eng::ScreenRect room;
    };
    std::optional<TextBox> textBox(const eng::UiControl& control, const eng::ScreenRect& rect, float scale) const;

private:
    ImFont* font(Face face, float pixels) const;

    std::array<ImFont*, kFaces> small_{};
    std::array<ImFont*, kFaces> large_{};
};

}  // namespace tolvane::app
