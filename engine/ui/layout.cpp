/*
 * Turns anchors, offsets and sizes in reference pixels into screen rectangles: canvasScale gives
 * the scale, and placeRect applies it to the offset and size but not to the parent, which is
 * already in pixels.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace eng {

Vec2 anchorFraction(Anchor anchor) {
    switch (anchor) {
        case Anchor::TopLeft: return {0.f, 0.f};
        case Anchor::Top: return {0.5f, 0.f};
        case Anchor::TopRight: return {1.f, 0.f};
        case Anchor::Left: return {0.f, 0.5f};
        case Anchor::Center: return {0.5f, 0.5f};
        case Anchor::Right: return {1.f, 0.5f};
        case Anchor::BottomLeft: return {0.f, 1.f};
        case Anchor::Bottom: return {0.5f, 1.f};
        case Anchor::BottomRight: return {1.f, 1.f};
        case Anchor::Stretch: return {0.5f, 0.5f};
    }
    return {0.5f, 0.5f};
}

ScreenRect placeRect(const UiRect& rect, const ScreenRect& parent, float scale) {
    if (rect.anchor == Anchor::Stretch) {
        const Vec2 inset = rect.offset * scale;
        return {parent.x + inset.x, parent.y + inset.y, std::max(0.f, parent.w - 2.f * inset.x),
                std::max(0.f, parent.h - 2.f * inset.y)};
    }
    const Vec2 f = anchorFraction(rect.anchor);
    const Vec2 size = glm::max(rect.size, Vec2(0.f)) * scale;
    const Vec2 anchorPoint = parent.min() + f * Vec2(parent.w, parent.h);
    // f picks both the point in the parent and the matching point of the rectangle: BottomRight in
    // 1280 x 720 with size (100, 40), offset (-10, -10) and scale 1 gives (1280 - 10 - 100, 720 -
    // 10 - 40) = (1170, 670).
    const Vec2 pos = anchorPoint + rect.offset * scale - f * size;
    return {pos.x, pos.y, size.x, size.y};
}

float canvasScale(Vec2 reference, Vec2 screen, float match) {
    if (reference.x <= 0.f || reference.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
    const float t = std::clamp(match, 0.f, 1.f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // Twice the reference width at the same height gives logs 1 and 0, so match 0.5 yields 2^0.5,
    // about 1.41.
    return std::exp2(logW + (logH - logW) * t);
}

}  // namespace eng
