#pragma once
// Layout rectangles of the on-screen controls. Controls are laid out in a
// reference resolution (1280 x 720 unless their canvas says otherwise) and
// scaled to the real screen, so a HUD authored once fits every window.
// Screen coordinates are pixels with the origin at the top left, y down.
#include "engine/core/math.h"

namespace eng {

struct ScreenRect {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;

    // Half-open: a point on the right or bottom edge belongs to the next rect.
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const ScreenRect&) const = default;
};

// Where a rectangle hangs in its parent (the screen, or the rectangle of the
// nearest ancestor object that carries a control). Also used for text
// alignment inside a rectangle, where Stretch reads as Center.
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

// The anchor's point as a fraction of the parent: (0, 0) top left, (1, 1) bottom right.
Vec2 anchorFraction(Anchor anchor);

struct UiRect {
    Anchor anchor = Anchor::Center;
    // Reference pixels, y down. The rectangle's own corner (or centre, or edge
    // midpoint) that matches the anchor sits at the anchor point plus `offset`:
    // TopLeft with offset (10, 10) is 10 px in from the top left corner;
    // BottomRight wants negative offsets to move inwards. For Stretch the
    // rectangle fills the parent, inset by offset.x left and right and by
    // offset.y top and bottom; `size` is unused.
    Vec2 offset{0.f};
    Vec2 size{160.f, 48.f};
};

// The rectangle in pixels inside `parent`, at `scale` pixels per reference pixel.
ScreenRect placeRect(const UiRect& rect, const ScreenRect& parent, float scale);

// Pixels per reference pixel for a screen: a blend in log space of the width
// ratio (match 0) and the height ratio (match 1), so 0.5 keeps the area
// balanced when the aspect ratio differs from the reference.
float canvasScale(Vec2 reference, Vec2 screen, float match);

}  // namespace eng
