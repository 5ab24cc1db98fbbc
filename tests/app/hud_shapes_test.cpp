#include "app/hud_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using tolvane::app::blendedInOne;
using tolvane::app::circleSegments;
using tolvane::app::keptLeftOf;
using tolvane::app::segmentsFor;

constexpr float kPi = std::numbers::pi_v<float>;

// What the overlay's blending leaves of `layer` (straight colour) drawn over an opaque `below`.
ImVec4 blend(ImVec4 below, ImVec4 layer) {
    const float a = layer.w;
    return {layer.x * a + below.x * (1.f - a), layer.y * a + below.y * (1.f - a), layer.z * a + below.z * (1.f - a),
            1.f};
}

TEST(HudShapes, OneBlendedLayerLeavesWhatTheTwoLayersLeftOverAnyBackground) {
    const ImVec4 fills[] = {{0.07f, 0.055f, 0.045f, 0.86f}, {0.07f, 0.055f, 0.045f, 1.f}, {0.5f, 0.2f, 0.9f, 0.f}};
    const ImVec4 glows[] = {{0.21f, 0.045f, 0.035f, 0.3f}, {0.9f, 0.9f, 0.1f, 1.f}};
    const ImVec4 backgrounds[] = {{0.f, 0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}, {0.3f, 0.6f, 0.2f, 1.f}};
    for (const ImVec4& fill : fills)
        for (const ImVec4& glow : glows)
            for (float k : {0.f, 0.4f, 1.f})
                for (const ImVec4& back : backgrounds) {
                    const ImVec4 scaled{glow.x, glow.y, glow.z, glow.w * k};
                    const ImVec4 twice = blend(blend(back, fill), scaled);
                    const ImVec4 once = blend(back, blendedInOne(fill, glow, k));
                    EXPECT_NEAR(once.x, twice.x, 1e-5f) << "fill alpha " << fill.w << ", k " << k;
                    EXPECT_NEAR(once.y, twice.y, 1e-5f);
                    EXPECT_NEAR(once.z, twice.z, 1e-5f);
                }
}

TEST(HudShapes, NothingOverNothingStaysSeeThrough) {
    EXPECT_EQ(blendedInOne({0.2f, 0.3f, 0.4f, 0.f}, {1.f, 1.f, 1.f, 0.5f}, 0.f).w, 0.f);
}

// The largest distance of a chord of `n` segments over `span` from its arc.
float chordError(float radius, float span, int n) {
    return radius * (1.f - std::cos(span / static_cast<float>(n) * 0.5f));
}

TEST(HudShapes, ArcsTakeTheFewestSegmentsThatStayWithinAThirdOfAPixel) {
    for (float radius : {2.f, 6.f, 13.f, 42.f, 106.f})
        for (float span : {kPi * 0.6f, kPi * 1.25f, 2.f * kPi}) {
            const int n = segmentsFor(radius, span);
            if (n == 3 || n == 64) continue;  // the bounds, below
            EXPECT_LE(chordError(radius, span, n), 0.3f + 1e-4f) << radius << " px over " << span;
            EXPECT_GT(chordError(radius, span, n - 1), 0.3f) << radius << " px over " << span << ": one fewer does";
        }
    EXPECT_EQ(segmentsFor(0.1f), 3);
    EXPECT_EQ(segmentsFor(5000.f), 64);
    EXPECT_EQ(circleSegments(1.f), 8);    // a dot is still round
    EXPECT_LT(circleSegments(42.f), 40);  // the HUD's plate, drawn with 40 before
}

std::vector<ImVec2> cut(std::vector<ImVec2> polygon, float x) {
    return keptLeftOf(polygon.data(), static_cast<int>(polygon.size()), x);
}

TEST(HudShapes, APolygonCutAtAnUprightLineKeepsItsLeftPart) {
    const std::vector<ImVec2> square{{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}};
    const auto half = cut(square, 4.f);
    ASSERT_EQ(half.size(), 4u);
    const ImVec2 want[] = {{0.f, 0.f}, {4.f, 0.f}, {4.f, 10.f}, {0.f, 10.f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(half[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(half[i].y, want[i].y) << i;
    }
    EXPECT_EQ(cut(square, 10.f).size(), 4u);  // wholly left, an edge on the line: as it was, no corner twice
    EXPECT_TRUE(cut(square, -1.f).empty());   // wholly right: nothing

    // A slanted edge is cut where it crosses the line.
    const auto triangle = cut({{0.f, 0.f}, {8.f, 4.f}, {0.f, 8.f}}, 4.f);
    ASSERT_EQ(triangle.size(), 4u);
    EXPECT_FLOAT_EQ(triangle[1].y, 2.f);
    EXPECT_FLOAT_EQ(triangle[2].y, 6.f);
}

}  // namespace
