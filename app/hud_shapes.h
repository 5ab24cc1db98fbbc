#pragma once
// The sums behind the HUD's shapes that need no draw list: how finely a
// curve is cut, a polygon cut at an upright line, and two blended layers
// worked into one. Only ImGui's plain vector types, so that a test can use
// them without the overlay.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tolvane::app {

// Segments for an arc of `radius` pixels over `span` radians whose chords stray
// at most a third of a pixel from the curve (ImGui's own tolerance): under the
// soft edge no corner shows, and small circles need few.
inline int segmentsFor(float radius, float span = 2.f * std::numbers::pi_v<float>) {
    constexpr float kMaxError = 0.3f;
    if (radius <= kMaxError) return 3;
    const float step = 2.f * std::acos(1.f - kMaxError / radius);
    return std::clamp(static_cast<int>(std::ceil(span / step)), 3, 64);
}
inline int circleSegments(float radius) { return std::max(8, segmentsFor(radius)); }

// The part of a polygon left of `x`. Fanned from its first point, as ImGui
// fills, a shape that each of its points sees whole from there (the heart)
// stays so when that point is kept.
inline std::vector<ImVec2> keptLeftOf(const ImVec2* points, int count, float x) {
    std::vector<ImVec2> kept;
    kept.reserve(static_cast<size_t>(std::max(count, 0)) + 2);
    for (int i = 0; i < count; ++i) {
        const ImVec2 p = points[i], q = points[(i + 1) % count];
        if (p.x <= x) kept.push_back(p);
        // Only an edge that passes the line makes a corner on it: one ending there has its own.
        if ((p.x < x && q.x > x) || (p.x > x && q.x < x))
            kept.push_back({x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)});
    }
    return kept;
}

// One layer that blends (source alpha over) like `over`, its alpha scaled by
// `k`, blended over `under`: straight colours, alpha in w.
inline ImVec4 blendedInOne(ImVec4 under, ImVec4 over, float k) {
    const float g = over.w * k;
    const float alpha = 1.f - (1.f - under.w) * (1.f - g);
    if (alpha <= 0.f) return {under.x, under.y, under.z, 0.f};
    const float below = under.w * (1.f - g);
    return {(over.x * g + under.x * below) / alpha, (over.y * g + under.y * below) / alpha,
            (over.z * g + under.z * below) / alpha, alpha};
}

}  // namespace tolvane::app
