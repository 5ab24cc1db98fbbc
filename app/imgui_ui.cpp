/*
 * Draws the game's controls into ImGui's background draw list. paint() walks the laid-out controls
 * and turns each into fills, strokes, named pictures and text. Pictures are looked up by name in a
 * table of painters, which share a Brush holding the measures and tint colours derived from one
 * rectangle. Text is broken into lines first and drawn second, and textBox() measures through the
 * same setting step, so that its answer agrees with the screen. The fonts come from two tables
 * that loadFonts() fills, so it has to run before the first text is set. Later shapes cover
 * earlier ones throughout, so the order of calls is part of each picture.
 */
#include "app/imgui_ui.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/hud_shapes.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "ui/Pictures.h"

namespace tolvane::app {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSmallPixels = 24.f;
constexpr float kLargePixels = 48.f;

// --- the house palette ---------------------------------------------------------

const ImVec4 kBrass{0.80f, 0.64f, 0.34f, 1.f};
const ImVec4 kBrassLight{0.98f, 0.84f, 0.52f, 1.f};
const ImVec4 kCream{0.94f, 0.88f, 0.74f, 1.f};
const ImVec4 kInk{0.07f, 0.055f, 0.045f, 1.f};
const ImVec4 kOxblood{0.42f, 0.09f, 0.07f, 1.f};

ImVec4 vec(eng::Color c) { return {c.r, c.g, c.b, c.a}; }
// White means "no colour of its own" and selects the house palette. Alpha is left out of the test,
// so a half-faded white control keeps the house look while it fades.
bool isWhite(eng::Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }
// `alpha` multiplies the colour's own alpha rather than replacing it. The conversion clamps each
// channel, so a colour brightened past 1 by scaled() becomes full brightness instead of wrapping
// round.
ImU32 col(ImVec4 c, float alpha = 1.f) {
    c.w *= alpha;
    return ImGui::ColorConvertFloat4ToU32(c);
}
ImVec4 scaled(ImVec4 c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }
ImVec4 withA(ImVec4 c, float a) { return {c.x, c.y, c.z, a}; }

ImVec2 operator+(ImVec2 a, ImVec2 b) { return {a.x + b.x, a.y + b.y}; }
ImVec2 operator-(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }
ImVec2 operator*(ImVec2 a, float k) { return {a.x * k, a.y * k}; }

// --- strokes and circles ----------------------------------------------------------
// The overlay goes through a software rasteriser whose main thread sets up
// every triangle: these keep the look with far fewer of them.
//
// ImGui draws a line of a whole number of pixels from a strip of the font
// texture, two triangles a segment, and any other width as geometry with soft
// edges, six. The overlay samples that texture without filtering, so a
// textured line has hard edges: right for level and upright lines, stepped on
// slopes and curves, which keep their widths and their soft edges.

float whole(float width) { return std::max(1.f, std::round(width)); }

// A width of 1.5 on a level line rounds to 2 and takes the cheap textured path; the same width on
// a slope stays 1.5 and is drawn as soft geometry. Ends less than 0.01 pixel apart on one axis
// count as level or upright, which absorbs rounding in the callers' sums.
void drawLine(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 c, float width) {
    const bool square = std::fabs(a.x - b.x) < 0.01f || std::fabs(a.y - b.y) < 0.01f;
    dl->AddLine(a, b, c, square ? whole(width) : width);
}
// One width serves the whole outline, so as soon as the corners are curved the straight sides keep
// the unrounded width too.
void drawRect(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 c, float rounding, ImDrawFlags flags, float width) {
    dl->AddRect(a, b, c, rounding, flags, rounding > 0.f ? width : whole(width));
}
void drawCircle(ImDrawList* dl, ImVec2 centre, float radius, ImU32 c, float width) {
    dl->AddCircle(centre, radius, c, circleSegments(radius), width);
}
void fillCircle(ImDrawList* dl, ImVec2 centre, float radius, ImU32 c) {
    dl->AddCircleFilled(centre, radius, c, circleSegments(radius));
}

// Fills drawn in its scope have hard edges: for a fill whose edge a line
// drawn next covers, whose soft edge would never be seen.
class HardEdges {
public:
    // ImGui reads the flag when a fill is added, not when its path is built, so the object must be
    // alive at the fill call itself. It also needs a name: an unnamed temporary would put the
    // flags back before the next statement. Strokes have a flag of their own and stay soft inside
    // the scope.
    explicit HardEdges(ImDrawList* dl) : dl_(dl), flags_(dl->Flags) { dl->Flags &= ~ImDrawListFlags_AntiAliasedFill; }
    ~HardEdges() { dl_->Flags = flags_; }
    HardEdges(const HardEdges&) = delete;
    HardEdges& operator=(const HardEdges&) = delete;

private:
    ImDrawList* dl_;
    ImDrawListFlags flags_;
};

// --- fonts ----------------------------------------------------------------------

// A font file of the family and style that stb_truetype can read (OpenType
// or TrueType, not the Type 1 copies the same packages install).
std::string findFont(const char* family, const char* style) {
    // An empty result stands for each kind of failure: fontconfig not starting, the family not
    // installed, or no file with a readable extension. loadFonts() then tries its fallback family.
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    // FcFontList returns only fonts that really match the pattern. FcFontMatch would answer with
    // the nearest substitute, and a missing family could then no longer be told from an installed
    // one.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string found;
    for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        // The name belongs to the pattern inside `fonts`, so it is copied before the set is
        // destroyed below.
        const std::string path = reinterpret_cast<const char*>(file);
        if (path.ends_with(".otf") || path.ends_with(".ttf")) found = path;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

const ImWchar* glyphRanges() {
    // Static because the font atlas keeps the pointer and not a copy of the ranges: the array has
    // to be there when the glyphs are rasterised, after loadFonts() has returned. The builder runs
    // on the first call alone.
    static ImVector<ImWchar> ranges;
    if (ranges.empty()) {
        ImFontGlyphRangesBuilder builder;
        static const ImWchar extra[] = {
            0x0020, 0x00FF,  // Latin and Latin-1
            0x0152, 0x0153,  // OE ligatures
            0x2010, 0x205E,  // dashes, curly quotes, ellipsis
            0x20AC, 0x20AC,  // euro
            0,
        };
        // Characters outside these ranges have no glyph in the loaded fonts and show as ImGui's
        // fallback character, so text in a further script needs its range added to the list above.
        builder.AddRanges(extra);
        builder.BuildRanges(&ranges);
    }
    return ranges.Data;
}

// --- shapes ---------------------------------------------------------------------

// A rectangle with its corners cut at 45 degrees, clockwise from the top left.
void chamfered(ImDrawList* dl, ImVec2 a, ImVec2 b, float cut) {
    // The cut never exceeds half a side, or the outline would cross itself. A box of 20 by 12 with
    // a cut of 10 gets min(10, 10, 6) = 6, and its upright sides shrink to points. The eight
    // points stay in the draw list's path: the caller has to stroke or fill next, which empties
    // it, before another shape is begun.
    cut = std::min({cut, (b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f});
    dl->PathLineTo({a.x + cut, a.y});
    dl->PathLineTo({b.x - cut, a.y});
    dl->PathLineTo({b.x, a.y + cut});
    dl->PathLineTo({b.x, b.y - cut});
    dl->PathLineTo({b.x - cut, b.y});
    dl->PathLineTo({a.x + cut, b.y});
    dl->PathLineTo({a.x, b.y - cut});
    dl->PathLineTo({a.x, a.y + cut});
}

// The house frame: a heavy outer line, a hairline inside it and stepped
// corner ornaments, the look of the era's theatre posters.
void decoFrame(ImDrawList* dl, ImVec2 a, ImVec2 b, float s, ImVec4 line, float alpha) {
    // At scale 1 the outer line has a cut of 10 and a width of 2, and the hairline lies 5 inside
    // it with a cut of 6. Callers that fill a shape below this frame need the same cut, 10 times
    // the scale they pass, or the fill shows past the corners.
    const float cut = 10.f * s;
    chamfered(dl, a, b, cut);
    dl->PathStroke(col(line, alpha), ImDrawFlags_Closed, std::max(1.f, 2.f * s));
    const ImVec2 in(5.f * s, 5.f * s);
    // At 30 scaled pixels or less on either axis the ornaments of opposite corners would run into
    // one another, so small frames keep just the outer line.
    if (b.x - a.x > 30.f * s && b.y - a.y > 30.f * s) {
        chamfered(dl, a + in, b - in, cut * 0.6f);
        dl->PathStroke(col(line, alpha * 0.6f), ImDrawFlags_Closed, std::max(1.f, 1.f * s));
        // Three stepped bars in each corner.
        for (int k = 0; k < 3; ++k) {
            // At scale 1 the bars start 9, 13 and 17 in from the side with lengths 14, 10 and 6,
            // so all three end at 23 on the same level. Where they overlap their alphas add up,
            // and the line grows stronger in steps away from the corner.
            const float o = (9.f + 4.f * static_cast<float>(k)) * s, len = (14.f - 4.f * static_cast<float>(k)) * s;
            const ImU32 c = col(line, alpha * (0.9f - 0.2f * static_cast<float>(k)));
            const float t = std::max(1.f, s);
            drawLine(dl, {a.x + o, a.y + in.y + 3.f * s}, {a.x + o + len, a.y + in.y + 3.f * s}, c, t);
            drawLine(dl, {b.x - o, a.y + in.y + 3.f * s}, {b.x - o - len, a.y + in.y + 3.f * s}, c, t);
            drawLine(dl, {a.x + o, b.y - in.y - 3.f * s}, {a.x + o + len, b.y - in.y - 3.f * s}, c, t);
            drawLine(dl, {b.x - o, b.y - in.y - 3.f * s}, {b.x - o - len, b.y - in.y - 3.f * s}, c, t);
        }
    }
}

// A convex polygon with hard edges in the colour `colourAt` gives each of its points.
template <class ColourAt>
void fillShaded(ImDrawList* dl, const ImVec2* points, int count, ColourAt&& colourAt) {
    // The vertices point at the font texture's white pixel, so the texture leaves their colours
    // unchanged and the shape stays in the same draw call as the text.
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // PrimReserve wants the exact numbers that are written afterwards: a fan of six points takes
    // (6 - 2) * 3 = 12 indices and 6 vertices. `count` has to be 3 or more.
    dl->PrimReserve((count - 2) * 3, count);
    // Read after the reserve, which may start a new vertex offset and set the counter back to
    // zero, and before the vertices are written, since each write moves it on.
    const unsigned base = dl->_VtxCurrentIdx;
    for (int i = 0; i < count; ++i) dl->PrimWriteVtx(points[i], uv, colourAt(points[i]));
    for (int i = 2; i < count; ++i) {
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + static_cast<unsigned>(i) - 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + static_cast<unsigned>(i)));
    }
}

// The panel's fill with a faint warm glow from the top, like lamplight on
// lacquer: `glow` (its alpha where it starts) fading out over the top third.
// One layer with the colour of the glow over the fill worked out at each
// corner, not a second layer over the first: the same look with each pixel
// blended once.
void glowingFill(ImDrawList* dl, ImVec2 a, ImVec2 b, float s, ImVec4 fill, ImVec4 glow) {
    // The same clamp as in chamfered(), repeated because the two polygons below are written out by
    // hand and have to follow the frame's corners.
    const float cut = std::min({10.f * s, (b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f});
    const float glowTop = a.y + 2.f * s, glowEnd = a.y + (b.y - a.y) * 0.35f;
    const HardEdges underTheFrame(dl);
    // For a panel 100 high at scale 1 the glow ends at 35, well below the cut of 10, and the
    // shaded polygons are used. At 20 high it would end at 7, above the point where the cut
    // corners meet the sides, and the top polygon would fold over. Such a panel gets a flat fill
    // with the glow as a second layer from 2 to 7, and no glow at all once there is no height left
    // for it.
    if (glow.w <= 0.f || glowEnd < a.y + cut + 1.f) {  // no room for the glow below the corners
        chamfered(dl, a, b, 10.f * s);
        dl->PathFillConvex(col(fill));
        if (glow.w > 0.f && glowEnd > glowTop)
            dl->AddRectFilledMultiColor({a.x + 2.f * s, glowTop}, {b.x - 2.f * s, glowEnd}, col(glow), col(glow),
                                        col(glow, 0.f), col(glow, 0.f));
        return;
    }
    // The weight falls in a straight line from 1 at `glowTop` to 0 at `glowEnd`. In a panel 100
    // high at scale 1 the points where the cut corners end, at 10, get (35 - 10) / (35 - 2) = 0.76
    // of the glow. The colour is worked out at the corners alone and the rasteriser blends between
    // them.
    auto colourAt = [&](ImVec2 p) {
        return col(blendedInOne(fill, glow, std::max(0.f, (glowEnd - p.y) / (glowEnd - glowTop))));
    };
    const ImVec2 top[] = {{a.x + cut, a.y}, {b.x - cut, a.y}, {b.x, a.y + cut},
                          {b.x, glowEnd},   {a.x, glowEnd},   {a.x, a.y + cut}};
    // Both polygons share the edge at `glowEnd`, where the weight is 0, so their colours agree
    // along the seam. Everything in the lower one has weight 0 and comes out as the flat fill.
    // They are drawn without soft edges, which would blend twice along that seam and show it as a
    // line.
    const ImVec2 bottom[] = {{a.x, glowEnd},      {b.x, glowEnd},      {b.x, b.y - cut},
                             {b.x - cut, b.y},    {a.x + cut, b.y},    {a.x, b.y - cut}};
    fillShaded(dl, top, 6, colourAt);
    fillShaded(dl, bottom, 6, colourAt);
}

// White gives ink at 0.86 with a dark red glow; any other tint is used as the fill, with a glow of
// the same colour at 0.35 of its alpha. On a fill of alpha 0.5 that raises the top to 1 - 0.5 * (1
// - 0.175) = 0.59. The frame is brass in both cases and takes only its alpha from the tint.
void panel(ImDrawList* dl, ImVec2 a, ImVec2 b, float s, eng::Color tint, bool frame) {
    const bool house = isWhite(tint);
    const ImVec4 houseGlow = withA(scaled(kOxblood, 0.5f), 0.35f * 0.86f);
    const ImVec4 fill = house ? withA(kInk, 0.86f * tint.a) : vec(tint);
    // In the fill's own colour the glow shows only on a see-through fill.
    const ImVec4 glow = house ? withA(houseGlow, houseGlow.w * tint.a) : withA(fill, 0.35f * fill.w);
    glowingFill(dl, a, b, s, fill, glow);
    if (frame) decoFrame(dl, a, b, s, kBrass, tint.a);
}

void heart(ImDrawList* dl, ImVec2 c, float r, ImU32 fill, ImU32 line, float filled) {
    // Two lobes and a point; `filled` of its width (from the left) is filled.
    auto outline = [&] {
        // Each lobe runs through 1.25 pi. The left one ends 0.02 r past the middle and the right
        // one starts 0.02 r before it, so they meet in the dip without a gap. The point at the
        // bottom closes the outline.
        const int lobe = segmentsFor(r * 0.52f, kPi * 1.25f);
        dl->PathArcTo({c.x - r * 0.5f, c.y - r * 0.25f}, r * 0.52f, kPi * 0.75f, kPi * 2.f, lobe);
        dl->PathArcTo({c.x + r * 0.5f, c.y - r * 0.25f}, r * 0.52f, kPi, kPi * 2.25f, lobe);
        dl->PathLineTo({c.x, c.y + r * 0.95f});
    };
    if (filled > 0.f) {
        // Cut in the path itself rather than by a clip rectangle, which would
        // split the overlay's one draw call into three.
        outline();
        if (filled < 1.f) {
            // The cut runs from 1.1 r left of the centre at 0 to 1.2 r right of it at 1, a little
            // beyond the lobes, which reach 1.02 r. A half heart is cut at 0.05 r right of the
            // middle. The fill fans out from the path's first point, 0.87 r left of the centre,
            // which is kept for values above about 0.1. `kept` is a copy, so the path can be
            // emptied and refilled from it.
            const auto kept = keptLeftOf(dl->_Path.Data, dl->_Path.Size, c.x - r * 1.1f + 2.3f * r * filled);
            dl->_Path.resize(0);
            for (const ImVec2& p : kept) dl->_Path.push_back(p);
        }
        const HardEdges underTheOutline(dl);
        dl->PathFillConvex(fill);
    }
    // Filling emptied the path, so the outline is built again. It is stroked whole whatever
    // `filled` is, which leaves an empty heart as a bare contour.
    outline();
    dl->PathStroke(line, ImDrawFlags_Closed, std::max(1.5f, r * 0.12f));
}

// One half of the heart above, on its own: the piece a hit knocks off.
void heartHalf(ImDrawList* dl, ImVec2 c, float r, ImU32 fill, ImU32 line, bool right) {
    const int lobe = segmentsFor(r * 0.52f, kPi * 1.25f);
    dl->PathArcTo({c.x - r * 0.5f, c.y - r * 0.25f}, r * 0.52f, kPi * 0.75f, kPi * 2.f, lobe);
    dl->PathLineTo({c.x, c.y + r * 0.95f});
    // The lobe and the bottom point are enough for half a heart. The cut at the centre trims the
    // 0.02 r by which the lobe passes the middle, so the two pieces meet exactly there.
    std::vector<ImVec2> kept = keptLeftOf(dl->_Path.Data, dl->_Path.Size, c.x);
    // The heart is symmetric: the right half is the left one mirrored.
    if (right)
        for (ImVec2& q : kept) q.x = 2.f * c.x - q.x;
    dl->_Path.resize(0);
    for (const ImVec2& q : kept) dl->_Path.push_back(q);
    {
        // Mirroring turns the order of the points round. ImGui's soft-edged fill relies on
        // clockwise points to place its fringe; the hard-edged one does not care, and the outline
        // covers the edge.
        const HardEdges underTheOutline(dl);
        dl->PathFillConvex(fill);
    }
    // The fill used up the path, so the same points go in a second time for the outline.
    for (const ImVec2& q : kept) dl->_Path.push_back(q);
    dl->PathStroke(line, ImDrawFlags_Closed, std::max(1.5f, r * 0.12f));
}

void arrow(ImDrawList* dl, ImVec2 c, float r, int dir, ImU32 fill) {
    // dir: 0 up, 1 right, 2 down, 3 left
    const float a = static_cast<float>(dir) * kPi * 0.5f;
    // Turns a point of the upward arrow by `dir` quarter turns about the centre. With y pointing
    // down a positive angle goes clockwise on the screen: for dir 1 the tip (0, -r) becomes (r,
    // 0), to the right.
    auto rot = [&](float x, float y) {
        return ImVec2{c.x + x * std::cos(a) - y * std::sin(a), c.y + x * std::sin(a) + y * std::cos(a)};
    };
    dl->AddTriangleFilled(rot(0, -r), rot(r * 0.85f, r * 0.1f), rot(-r * 0.85f, r * 0.1f), fill);
    dl->AddQuadFilled(rot(-r * 0.3f, r * 0.1f), rot(r * 0.3f, r * 0.1f), rot(r * 0.3f, r * 0.8f),
                      rot(-r * 0.3f, r * 0.8f), fill);
}

void gun(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 fill) {
    const float w = b.x - a.x, h = b.y - a.y;
    // Maps fractions of the rectangle to pixels, so the gun stretches with its box and does not
    // keep a fixed proportion.
    auto P = [&](float x, float y) { return ImVec2{a.x + x * w, a.y + y * h}; };
    dl->AddRectFilled(P(0.08f, 0.28f), P(0.92f, 0.42f), fill, h * 0.03f);  // barrel
    dl->AddRectFilled(P(0.40f, 0.24f), P(0.62f, 0.55f), fill, h * 0.06f);  // cylinder
    dl->AddQuadFilled(P(0.40f, 0.48f), P(0.58f, 0.48f), P(0.48f, 0.86f), P(0.28f, 0.86f), fill);  // grip
    drawCircle(dl, P(0.62f, 0.60f), h * 0.09f, fill, std::max(1.5f, h * 0.04f));  // trigger guard
    dl->AddRectFilled(P(0.86f, 0.20f), P(0.90f, 0.29f), fill);  // sight
}

// --- pictures -------------------------------------------------------------------

// A picture's rectangle (a, b) and the colours of its tint: the house look
// (cream ink, brass metal) for white, the tint itself otherwise.
struct Brush {
    // Borrowed for the length of one picture() call; a Brush is a temporary there and no painter
    // may keep it.
    ImDrawList* dl;
    ImVec2 a, b;
    float s;
    eng::Color tint;
    bool house;
    // Under a tint both `inkC` and `metalC` become that tint, so a picture turns into a one-colour
    // silhouette. `dark` stays ink at 0.9 of the tint's alpha, which keeps small details readable
    // on it.
    ImU32 inkC, metalC, dark;
    ImVec2 c;
    // `r` is half the shorter side, so round pictures fit into oblong boxes. `line` is 8% of it
    // and at least 1.5 pixels: r = 50 gives 4, r = 10 gives 1.5.
    float w, h, r, line;

    Brush(ImDrawList* list, ImVec2 from, ImVec2 to, float scale, eng::Color t)
        : dl(list), a(from), b(to), s(scale), tint(t), house(isWhite(t)) {
        inkC = col(house ? withA(kCream, t.a) : vec(t));
        metalC = col(house ? withA(kBrass, t.a) : vec(t));
        dark = col(kInk, 0.9f * t.a);
        c = (a + b) * 0.5f;
        w = b.x - a.x;
        h = b.y - a.y;
        r = std::min(w, h) * 0.5f;
        line = std::max(1.5f, r * 0.08f);
    }
    // The tint itself, or `houseColour` in the house look.
    ImU32 own(ImVec4 houseColour) const { return col(house ? houseColour : vec(tint)); }
};

// own() ignores the colour handed to it when the picture is tinted, alpha included. The house
// colour therefore has to carry the tint's alpha itself, as here, or the picture would not fade
// with its control.
void plainPicture(const Brush& p) { p.dl->AddRectFilled(p.a, p.b, p.own(withA(kInk, 0.86f * p.tint.a)), 6.f * p.s); }

void fadePicture(const Brush& p) { p.dl->AddRectFilled(p.a, p.b, p.own(withA(kInk, p.tint.a))); }

void circlePicture(const Brush& p) {
    // A tinted circle is a flat disc with soft edges and no ring, so nothing covers its rim.
    if (!p.house) return fillCircle(p.dl, p.c, p.r, col(vec(p.tint)));
    {
        const HardEdges underTheRing(p.dl);
        fillCircle(p.dl, p.c, p.r, col(kInk, 0.85f * p.tint.a));
    }
    // A stroke lies half on each side of its radius. Drawing it half a line further in puts its
    // outer edge on `r`, inside the picture's box.
    drawCircle(p.dl, p.c, p.r - p.line * 0.5f, p.metalC, p.line);
}

// A speech bubble of dark leather with a brass edge; its tail points to the
// speaker's side (`right` for the character).
void bubblePicture(const Brush& p, bool right) {
    // The body gives up 4.5% of the width on both sides, not just on the side of the tail: a
    // bubble 400 wide has its body from 18 to 382 either way, and text laid over it fits both
    // variants.
    const float tail = p.w * 0.045f, round = 14.f * p.s, edgeWidth = std::max(1.5f, 2.f * p.s);
    const ImVec2 a{p.a.x + tail, p.a.y}, b{p.b.x - tail, p.b.y};
    const ImU32 fill = p.own(withA(ImVec4{0.25f, 0.165f, 0.11f, 1.f}, 0.97f * p.tint.a));
    // The tail leaves the body between 50% and 72% of the height and its tip lies at 80%, on the
    // outer edge of the picture.
    const float y0 = a.y + p.h * 0.5f, y1 = a.y + p.h * 0.72f;
    const float root = right ? b.x : a.x;
    const ImVec2 tip{right ? p.b.x : p.a.x, a.y + p.h * 0.8f};
    {
        const HardEdges underTheEdge(p.dl);
        p.dl->AddRectFilled(a, b, fill, round);
    }
    drawRect(p.dl, a, b, p.metalC, round, 0, edgeWidth);
    drawRect(p.dl, a + ImVec2{6.f * p.s, 6.f * p.s}, b - ImVec2{6.f * p.s, 6.f * p.s}, col(kBrass, 0.35f * p.tint.a),
             round * 0.7f, 0, std::max(1.f, p.s));
    // The tail covers the edge where it leaves the bubble, then gets its own two edges.
    const float inward = right ? -3.f * p.s : 3.f * p.s;
    // The triangle starts 3 scaled pixels inside the body to paint over the brass edge there. It
    // has to follow the edge and come before the two lines, or the tail would look cut off from
    // the bubble.
    p.dl->AddTriangleFilled({root + inward, y0}, {root + inward, y1}, tip, fill);
    drawLine(p.dl, {root, y0}, tip, p.metalC, edgeWidth);
    drawLine(p.dl, {root, y1}, tip, p.metalC, edgeWidth);
}

// --- portraits ------------------------------------------------------------------
// Bust portraits on a coloured disc in a brass ring, in the poster manner of
// the time: flat shapes, a lamp behind the sitter's left shoulder.

// Points in the portrait's own unit: the disc's centre is (0, 0), its radius 1, y down.
struct Bust {
    // A reference, so the Brush has to outlive the Bust; both last for one portrait. Only alpha is
    // taken from the tint in C(): the sitters keep their own colours under any tint, and just the
    // disc behind them follows it.
    const Brush& p;
    ImVec2 P(float x, float y) const { return {p.c.x + x * p.r, p.c.y + y * p.r}; }
    ImVec2 P(ImVec2 q) const { return P(q.x, q.y); }
    float R(float k) const { return k * p.r; }
    ImU32 C(ImVec4 c) const { return col(c, p.tint.a); }
    void disc(float x, float y, float rad, ImVec4 c) const {
        fillCircle(p.dl, P(x, y), R(rad), C(c));
    }
    void rect(float x0, float y0, float x1, float y1, ImVec4 c, float round = 0.f, ImDrawFlags f = 0) const {
        p.dl->AddRectFilled(P(x0, y0), P(x1, y1), C(c), R(round), f);
    }
    void quad(ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, ImVec4 k) const {
        p.dl->AddQuadFilled(P(a), P(b), P(c), P(d), C(k));
    }
    void tri(ImVec2 a, ImVec2 b, ImVec2 c, ImVec4 k) const { p.dl->AddTriangleFilled(P(a), P(b), P(c), C(k)); }
    void line(ImVec2 a, ImVec2 b, ImVec4 k, float width) const {
        drawLine(p.dl, P(a), P(b), C(k), std::max(1.f, R(width)));
    }
    void oval(float x, float y, float rx, float ry, ImVec4 k) const {
        // circleSegments() stops at 64 as well, and the min below ties the array's bound to this
        // constant whatever that function returns. A longer radius of 30 pixels gives 23 points.
        // The angle grows with y pointing down, so the points run clockwise, as ImGui's soft-edged
        // fill needs.
        constexpr int kMost = 64;
        ImVec2 pts[kMost];
        const int n = std::min(kMost, circleSegments(R(std::max(rx, ry))));
        for (int i = 0; i < n; ++i) {
            const float t = 2.f * kPi * static_cast<float>(i) / static_cast<float>(n);
            pts[i] = P(x + rx * std::cos(t), y + ry * std::sin(t));
        }
        p.dl->AddConvexPolyFilled(pts, n, C(k));
    }
};

const ImVec4 kSkin{0.8f, 0.62f, 0.47f, 1.f};
const ImVec4 kSkinShade{0.6f, 0.44f, 0.33f, 1.f};
const ImVec4 kShirt{0.9f, 0.85f, 0.74f, 1.f};

// A face with its neck and ears, the light from the upper left; `shadedEyes`
// for a hat brim's shadow.
void face(const Bust& f, float cx, float cy, float rx, float ry, bool shadedEyes) {
    // Painted from back to front: the neck and ears first so that the head covers their inner
    // parts, then the shade, the light and the features. Hats and hair that lie on the head have
    // to be drawn after this call, collars over the neck as well.
    f.rect(cx - rx * 0.5f, cy + ry * 0.5f, cx + rx * 0.5f, cy + ry * 1.5f, kSkinShade);  // the neck
    f.disc(cx - rx * 0.97f, cy + ry * 0.05f, rx * 0.17f, kSkinShade);
    f.disc(cx + rx * 0.97f, cy + ry * 0.05f, rx * 0.17f, kSkinShade);
    f.oval(cx, cy, rx, ry, kSkinShade);
    // The lit oval is smaller and moved up and to the left of the shaded one. It reaches from
    // -0.96 rx to 0.76 rx, so the crescent of shade is widest on the right and below, away from
    // the lamp.
    f.oval(cx - rx * 0.1f, cy - ry * 0.06f, rx * 0.86f, ry * 0.9f, kSkin);
    if (shadedEyes) {
        // The shadow takes the place of the eyebrows. It lies under the eyes, which are drawn next
        // in full ink and stay visible through the dimmed band.
        f.oval(cx, cy - ry * 0.42f, rx * 1.02f, ry * 0.4f, withA(kInk, 0.5f));
    } else {
        f.line({cx - rx * 0.58f, cy - ry * 0.3f}, {cx - rx * 0.16f, cy - ry * 0.33f}, kInk, 0.025f);
        f.line({cx + rx * 0.16f, cy - ry * 0.33f}, {cx + rx * 0.58f, cy - ry * 0.3f}, kInk, 0.025f);
    }
    f.disc(cx - rx * 0.36f, cy - ry * 0.13f, rx * 0.09f, kInk);
    f.disc(cx + rx * 0.36f, cy - ry * 0.13f, rx * 0.09f, kInk);
    f.line({cx - rx * 0.02f, cy - ry * 0.08f}, {cx - rx * 0.14f, cy + ry * 0.26f}, kSkinShade, 0.025f);  // the nose
    f.line({cx - rx * 0.26f, cy + ry * 0.52f}, {cx + rx * 0.24f, cy + ry * 0.5f}, withA(kOxblood, 0.9f), 0.025f);
}

// Shoulders and a coat: a wide rounded mass rising from the bottom of the disc.
void shoulders(const Bust& f, float width, float top, ImVec4 coat) {
    // The bottom at 1.2 lies beyond the disc's radius of 1; the clip rectangle from portraitBack()
    // cuts it off, so the lower corners need no rounding.
    f.rect(-width, top, width, 1.2f, coat, 0.35f, ImDrawFlags_RoundCornersTop);
}

// Opens a portrait: everything drawn after it is clipped until portraitEnd(), so each portrait has
// to call both, in that order. The house look uses `back`, a tint replaces it. The paler disc up
// and to the left is the lamp's light.
void portraitBack(const Brush& p, ImVec4 back) {
    const ImVec4 disc = p.house ? back : vec(p.tint);
    fillCircle(p.dl, p.c, p.r, col(disc, p.tint.a));
    fillCircle(p.dl, {p.c.x - p.r * 0.3f, p.c.y - p.r * 0.3f}, p.r * 0.6f, col(scaled(disc, 1.3f), 0.45f * p.tint.a));
    // The clip is the square around the disc and is intersected with the clip already in force.
    // Coats and ties can simply run on to y = 1.1 or more and end at its lower edge.
    p.dl->PushClipRect({p.c.x - p.r, p.c.y - p.r}, {p.c.x + p.r, p.c.y + p.r}, true);
}

void portraitEnd(const Brush& p) {
    // The clip goes first, so the ring's soft outer edge, which lies on the square's border, is
    // not cut. The ring is drawn last to cover the ends of the shapes below it.
    p.dl->PopClipRect();
    drawCircle(p.dl, p.c, p.r - p.line * 0.5f, col(kBrass, p.tint.a), p.line);
    // With r = 50 and a line of 4 the ring is centred on 48 and this hairline on 41.2, 1.4 wide,
    // which leaves a narrow strip of the disc between them.
    drawCircle(p.dl, p.c, p.r - p.line * 2.2f, col(kBrass, 0.45f * p.tint.a), std::max(1.f, p.line * 0.35f));
}

// The detective: a fedora with its band, a trench coat with the collar turned up.
void detectivePortrait(const Brush& p) {
    const Bust f{p};
    portraitBack(p, scaled(kOxblood, 0.85f));
    const ImVec4 trench{0.6f, 0.48f, 0.3f, 1.f}, trenchShade{0.44f, 0.34f, 0.2f, 1.f};
    shoulders(f, 0.9f, 0.5f, trench);
    face(f, 0.f, -0.02f, 0.3f, 0.36f, true);
    // Shirt and tie in the coat's opening, the lapels, the raised collar.
    f.tri({-0.2f, 0.46f}, {0.2f, 0.46f}, {0.f, 1.f}, kShirt);
    // The tie lies on the shirt, and the lapels that follow cover the shirt's sides and leave a
    // narrow opening. The collar comes last because it stands in front of the lapels.
    f.quad({-0.05f, 0.5f}, {0.05f, 0.5f}, {0.08f, 1.1f}, {-0.08f, 1.1f}, kOxblood);
    f.quad({-0.42f, 0.36f}, {-0.17f, 0.44f}, {-0.03f, 1.1f}, {-0.5f, 1.1f}, trenchShade);
    f.quad({0.42f, 0.36f}, {0.17f, 0.44f}, {0.03f, 1.1f}, {0.5f, 1.1f}, trenchShade);
    f.tri({-0.44f, 0.3f}, {-0.6f, 0.62f}, {-0.2f, 0.5f}, trench);
    f.tri({0.44f, 0.3f}, {0.6f, 0.62f}, {0.2f, 0.5f}, trench);
    f.line({-0.64f, 0.78f}, {-0.6f, 1.1f}, trenchShade, 0.03f);
    f.line({0.64f, 0.78f}, {0.6f, 1.1f}, trenchShade, 0.03f);
    // The fedora: a wide brim, a pinched crown, a band.
    const ImVec4 felt{0.17f, 0.14f, 0.12f, 1.f};
    f.quad({-0.34f, -0.34f}, {0.34f, -0.34f}, {0.29f, -0.7f}, {-0.29f, -0.7f}, felt);
    // The pinch in the crown is a triangle in the colour given to portraitBack() above, so that it
    // reads as a notch. The two colours have to change together.
    f.tri({-0.13f, -0.71f}, {0.13f, -0.71f}, {0.f, -0.61f}, scaled(kOxblood, 0.85f));
    f.rect(-0.335f, -0.47f, 0.335f, -0.37f, kOxblood);
    // The brim follows the crown and the band because it hides the crown's lower edge: both are at
    // -0.34, in the middle of the oval.
    f.oval(0.f, -0.34f, 0.64f, 0.1f, felt);
    f.line({-0.52f, -0.37f}, {0.08f, -0.42f}, withA(kBrass, 0.55f), 0.02f);  // lamplight on the brim
    portraitEnd(p);
}

// A bystander: hair combed back, a dark suit, a wing collar and a bow tie.
void bystanderPortrait(const Brush& p) {
    const Bust f{p};
    portraitBack(p, scaled(kBrass, 0.42f));
    const ImVec4 suit{0.22f, 0.22f, 0.25f, 1.f};
    shoulders(f, 0.85f, 0.52f, suit);
    face(f, 0.f, -0.05f, 0.3f, 0.38f, false);
    f.tri({-0.18f, 0.47f}, {0.18f, 0.47f}, {0.f, 0.82f}, kShirt);
    f.tri({0.f, 0.56f}, {-0.13f, 0.49f}, {-0.13f, 0.63f}, kInk);
    f.tri({0.f, 0.56f}, {0.13f, 0.49f}, {0.13f, 0.63f}, kInk);
    const ImVec4 hair{0.2f, 0.14f, 0.09f, 1.f};
    // Drawn over the face: the oval reaches from -0.51 to -0.21 and the face begins at -0.43, so
    // it forms the hairline. The two strips below are the sides, down to the ears.
    f.oval(0.f, -0.36f, 0.32f, 0.15f, hair);
    f.rect(-0.31f, -0.38f, -0.25f, -0.14f, hair);
    f.rect(0.25f, -0.38f, 0.31f, -0.14f, hair);
    f.line({-0.2f, -0.43f}, {0.18f, -0.46f}, withA(kCream, 0.35f), 0.015f);  // the pomade's shine
    portraitEnd(p);
}

// The informant: a flat cap pulled low, a muffler, a tweed jacket, stubble.
void informantPortrait(const Brush& p) {
    const Bust f{p};
    portraitBack(p, ImVec4{0.17f, 0.27f, 0.22f, 1.f});
    const ImVec4 tweed{0.45f, 0.34f, 0.23f, 1.f}, muffler{0.58f, 0.17f, 0.12f, 1.f};
    shoulders(f, 0.82f, 0.54f, tweed);
    // Six slanted threads, 0.28 apart, start from -0.7 to 0.7. They come before the face, so its
    // neck covers the middle ones.
    for (int k = 0; k < 6; ++k) {
        const float x = -0.7f + 0.28f * static_cast<float>(k);
        f.line({x, 0.62f}, {x + 0.1f, 1.1f}, withA(kInk, 0.25f), 0.015f);  // the weave
    }
    face(f, 0.f, -0.02f, 0.28f, 0.35f, false);
    f.oval(0.02f, 0.2f, 0.2f, 0.1f, withA(kSkinShade, 0.85f));  // stubble
    // Covers the lower end of the neck that face() drew, which reaches to about 0.5. The hanging
    // end after it is the same red at 0.8, so that it stands out from the wrap.
    f.oval(0.f, 0.5f, 0.36f, 0.11f, muffler);
    f.quad({0.1f, 0.5f}, {0.26f, 0.52f}, {0.22f, 0.92f}, {0.08f, 0.88f}, scaled(muffler, 0.8f));
    // The flat cap: a low crown swept forward to a short peak.
    const ImVec4 cap{0.36f, 0.33f, 0.26f, 1.f};
    f.oval(0.02f, -0.37f, 0.36f, 0.15f, cap);
    f.quad({-0.33f, -0.37f}, {0.37f, -0.41f}, {0.46f, -0.27f}, {-0.29f, -0.25f}, scaled(cap, 0.72f));
    f.line({-0.2f, -0.46f}, {0.22f, -0.49f}, withA(kInk, 0.45f), 0.015f);
    portraitEnd(p);
}

// A twin: a black bob with a fringe, a brass headband with a feather, pearls.
void twinPortrait(const Brush& p) {
    const Bust f{p};
    portraitBack(p, ImVec4{0.38f, 0.2f, 0.27f, 1.f});
    const ImVec4 dress{0.12f, 0.1f, 0.12f, 1.f}, hair{0.08f, 0.06f, 0.06f, 1.f};
    const ImVec4 rouge{0.78f, 0.18f, 0.18f, 1.f};
    shoulders(f, 0.72f, 0.6f, dress);
    // The hair is split in two: this mass goes behind the face and shows round it, and the fringe
    // is drawn after the face. Moving either past the face() call would hide the face or lose the
    // fringe.
    f.oval(0.f, -0.08f, 0.41f, 0.46f, hair);  // the bob, behind the face
    f.rect(-0.41f, -0.08f, 0.41f, 0.3f, hair, 0.12f);
    face(f, 0.f, 0.f, 0.26f, 0.33f, false);
    f.oval(0.f, 0.165f, 0.09f, 0.035f, rouge);
    f.disc(-0.2f, 0.06f, 0.05f, withA(rouge, 0.3f));
    f.disc(0.2f, 0.06f, 0.05f, withA(rouge, 0.3f));
    f.rect(-0.3f, -0.37f, 0.3f, -0.17f, hair, 0.04f);  // the fringe
    f.rect(-0.39f, -0.33f, 0.39f, -0.27f, kBrass);
    f.tri({0.24f, -0.31f}, {0.44f, -0.8f}, {0.35f, -0.29f}, kCream);  // the feather
    f.line({0.3f, -0.33f}, {0.43f, -0.76f}, withA(kInk, 0.4f), 0.01f);
    // Seven pearls at angles from -0.9 to 0.9. The outer ones sit at x = -0.16 and 0.16, y = 0.67,
    // the middle one at x = 0, y = 0.70, so the string hangs in a shallow curve.
    for (int k = 0; k < 7; ++k) {
        const float t = -0.9f + 0.3f * static_cast<float>(k);
        f.disc(0.21f * std::sin(t), 0.62f + 0.08f * std::cos(t), 0.035f, kCream);  // pearls
    }
    portraitEnd(p);
}

// A bouncer: a shaved head, a neck like a column, shoulders wider than the frame.
void bouncerPortrait(const Brush& p) {
    const Bust f{p};
    portraitBack(p, ImVec4{0.2f, 0.22f, 0.27f, 1.f});
    const ImVec4 jumper{0.1f, 0.1f, 0.11f, 1.f};
    shoulders(f, 1.1f, 0.42f, jumper);
    // The thick neck: face() brings one of only 0.17 to each side at this size, so a wider one of
    // 0.27 is laid under it first.
    f.rect(-0.27f, 0.2f, 0.27f, 0.55f, kSkinShade);
    f.rect(-0.31f, 0.42f, 0.31f, 0.62f, scaled(jumper, 1.8f), 0.1f);  // the roll collar
    face(f, 0.f, -0.08f, 0.34f, 0.38f, false);
    f.line({-0.27f, -0.24f}, {-0.05f, -0.19f}, kInk, 0.05f);  // heavy brows
    f.line({0.05f, -0.19f}, {0.27f, -0.24f}, kInk, 0.05f);
    f.line({0.14f, 0.02f}, {0.25f, 0.17f}, withA(kOxblood, 0.9f), 0.02f);  // a scar
    f.oval(-0.06f, -0.37f, 0.2f, 0.05f, withA(kCream, 0.25f));  // the lamp on the scalp
    portraitEnd(p);
}

// A talking object: a magnifying glass over a sheet of notes.
void objectPortrait(const Brush& p) {
    const Bust f{p};
    portraitBack(p, ImVec4{0.26f, 0.19f, 0.12f, 1.f});
    f.quad({-0.5f, -0.44f}, {0.34f, -0.54f}, {0.46f, 0.5f}, {-0.4f, 0.6f}, kCream);
    for (int k = 0; k < 5; ++k) {
        const float y = -0.3f + 0.18f * static_cast<float>(k);
        f.line({-0.36f, y + 0.01f}, {0.3f, y - 0.06f}, withA(kInk, 0.45f), 0.02f);
    }
    // See-through, so the written lines stay visible in the glass. The ring is then drawn with
    // drawCircle directly, with Bust supplying only the pixels and the colour.
    f.disc(0.08f, -0.02f, 0.36f, withA(ImVec4{0.55f, 0.7f, 0.75f, 1.f}, 0.35f));
    drawCircle(p.dl, f.P(0.08f, -0.02f), f.R(0.36f), f.C(kBrass), f.R(0.07f));
    // The handle starts on the ring: 0.36 along the diagonal is 0.25 on each axis, and from the
    // centre (0.08, -0.02) that gives about (0.34, 0.24). The thicker grip overlaps its outer end.
    f.line({0.34f, 0.24f}, {0.66f, 0.6f}, kBrass, 0.09f);
    f.line({0.48f, 0.4f}, {0.74f, 0.69f}, scaled(kOxblood, 0.9f), 0.13f);
    f.line({-0.1f, -0.2f}, {0.f, -0.28f}, withA(kCream, 0.8f), 0.03f);  // the glint
    portraitEnd(p);
}

// The heart reaches further down than up from its centre. Raised by 0.05 r at a size of 0.85 r it
// spans from -0.70 r to 0.76 r, roughly the middle of the box.
void heartPicture(const Brush& p, float filled) {
    heart(p.dl, {p.c.x, p.c.y - p.r * 0.05f}, p.r * 0.85f, p.own(withA(ImVec4{0.72f, 0.12f, 0.1f, 1.f}, p.tint.a)),
          p.metalC, filled);
}

// The same centre and size as heartPicture(), so that a piece drawn in the same box lies exactly
// on its half of the heart. Both have to change together.
void heartPiecePicture(const Brush& p, bool right) {
    heartHalf(p.dl, {p.c.x, p.c.y - p.r * 0.05f}, p.r * 0.85f, p.own(withA(ImVec4{0.72f, 0.12f, 0.1f, 1.f}, p.tint.a)),
              p.metalC, right);
}

void bulletPicture(const Brush& p) {
    const float bw = p.w * 0.32f;
    const ImVec2 c = p.c, a = p.a, b = p.b;
    // The case ends square at the top; the disc that follows has its centre on that edge and half
    // the case's width as radius, which makes the rounded nose. The dark band near the foot goes
    // on last.
    p.dl->AddRectFilled({c.x - bw * 0.5f, a.y + p.h * 0.35f}, {c.x + bw * 0.5f, b.y - p.h * 0.08f}, p.metalC,
                        bw * 0.1f);
    fillCircle(p.dl, {c.x, a.y + p.h * 0.35f}, bw * 0.5f, p.metalC);
    p.dl->AddRectFilled({c.x - bw * 0.5f, b.y - p.h * 0.2f}, {c.x + bw * 0.5f, b.y - p.h * 0.14f}, p.dark);
}

void keyPicture(const Brush& p) {
    const ImVec2 c = p.c, a = p.a, b = p.b;
    const float w = p.w, h = p.h, t = p.line * 1.4f;
    // In a square box 100 wide the ring is centred on 28 with a radius of 16, so it ends at 44,
    // just where the shaft starts.
    drawCircle(p.dl, {a.x + w * 0.28f, c.y}, p.r * 0.32f, p.metalC, t);
    drawLine(p.dl, {a.x + w * 0.44f, c.y}, {b.x - w * 0.08f, c.y}, p.metalC, t);
    drawLine(p.dl, {b.x - w * 0.2f, c.y}, {b.x - w * 0.2f, c.y + h * 0.2f}, p.metalC, t);
    drawLine(p.dl, {b.x - w * 0.1f, c.y}, {b.x - w * 0.1f, c.y + h * 0.15f}, p.metalC, t);
}

void boxPicture(const Brush& p) {
    const ImVec2 a(p.a.x + p.w * 0.15f, p.a.y + p.h * 0.15f), b(p.b.x - p.w * 0.15f, p.b.y - p.h * 0.15f);
    // The wood keeps its own colour under a tint and takes only the alpha; the edge and the cross
    // follow the tint. The banknote and the record below treat their base colours alike.
    p.dl->AddRectFilled(a, b, col(ImVec4{0.55f, 0.38f, 0.2f, p.tint.a}));
    drawRect(p.dl, a, b, p.metalC, 0.f, 0, p.line);
    drawLine(p.dl, a, b, p.metalC, p.line);
    drawLine(p.dl, {a.x, b.y}, {b.x, a.y}, p.metalC, p.line);
}

void notepadPicture(const Brush& p) {
    const ImVec2 a(p.a.x + p.w * 0.22f, p.a.y + p.h * 0.12f), b(p.b.x - p.w * 0.22f, p.b.y - p.h * 0.1f);
    p.dl->AddRectFilled(a, b, p.inkC, 3.f * p.s);
    for (int k = 1; k < 5; ++k) {
        const float y = a.y + (b.y - a.y) * static_cast<float>(k) / 5.f;
        drawLine(p.dl, {a.x + p.w * 0.08f, y}, {b.x - p.w * 0.06f, y}, col(kInk, 0.5f * p.tint.a), std::max(1.f, p.s));
    }
    for (int k = 0; k < 4; ++k)
        fillCircle(p.dl, {a.x + (b.x - a.x) * (0.2f + 0.2f * static_cast<float>(k)), a.y}, p.r * 0.06f, p.metalC);
}

void moneyPicture(const Brush& p) {
    const float s = p.s, alpha = p.tint.a;
    const ImVec2 a(p.a.x + p.w * 0.08f, p.a.y + p.h * 0.28f), b(p.b.x - p.w * 0.08f, p.b.y - p.h * 0.28f);
    p.dl->AddRectFilled(a, b, col(ImVec4{0.45f, 0.55f, 0.38f, alpha}), 2.f * s);
    drawRect(p.dl, a + ImVec2{3.f * s, 3.f * s}, b - ImVec2{3.f * s, 3.f * s}, col(kCream, 0.7f * alpha), 0.f, 0,
             std::max(1.f, s));
    drawCircle(p.dl, p.c, (b.y - a.y) * 0.3f, col(kCream, 0.8f * alpha), std::max(1.f, s));
}

void vinylPicture(const Brush& p) {
    const float alpha = p.tint.a;
    fillCircle(p.dl, p.c, p.r * 0.9f, col(ImVec4{0.05f, 0.045f, 0.04f, alpha}));
    // Grooves at 0.45, 0.55, 0.65 and 0.75 of `r`, between the label's edge at 0.3 and the rim at
    // 0.9. Only the label takes the tint's colour.
    for (int k = 0; k < 4; ++k)
        drawCircle(p.dl, p.c, p.r * (0.45f + 0.1f * static_cast<float>(k)), col(ImVec4{0.25f, 0.22f, 0.2f, alpha}),
                   std::max(1.f, p.s * 0.8f));
    fillCircle(p.dl, p.c, p.r * 0.3f, p.own(withA(kOxblood, alpha)));
    fillCircle(p.dl, p.c, p.r * 0.05f, p.dark);
}

void evidencePicture(const Brush& p) {
    const ImVec2 c = p.c;
    const float r = p.r;
    // The ring's lower right lies at -0.15 + 0.45 * 0.71 = 0.17 of `r` on both axes, which is
    // where the handle begins.
    drawCircle(p.dl, {c.x - r * 0.15f, c.y - r * 0.15f}, r * 0.45f, p.metalC, p.line * 1.3f);
    drawLine(p.dl, {c.x + r * 0.17f, c.y + r * 0.17f}, {c.x + r * 0.7f, c.y + r * 0.7f}, p.metalC, p.line * 2.2f);
}

void healthpackPicture(const Brush& p) {
    const ImVec2 c = p.c;
    const float r = p.r;
    const ImVec2 a(p.a.x + p.w * 0.14f, p.a.y + p.h * 0.22f), b(p.b.x - p.w * 0.14f, p.b.y - p.h * 0.14f);
    p.dl->AddRectFilled(a, b, p.inkC, 5.f * p.s);
    p.dl->AddRectFilled({c.x - r * 0.1f, c.y - r * 0.35f}, {c.x + r * 0.1f, c.y + r * 0.45f}, col(kOxblood, p.tint.a));
    p.dl->AddRectFilled({c.x - r * 0.4f, c.y - r * 0.05f}, {c.x + r * 0.4f, c.y + r * 0.15f}, col(kOxblood, p.tint.a));
}

// An open hand, palm forward: pick up, talk.
void handPicture(const Brush& p) {
    const ImVec2 c = p.c;
    const float r = p.r, round = r * 0.1f;
    p.dl->AddRectFilled({c.x - r * 0.42f, c.y - r * 0.1f}, {c.x + r * 0.38f, c.y + r * 0.62f}, p.metalC, r * 0.22f);
    // Heights of the four fingers above the centre. Each takes a step of 0.2 r and is 0.16 r wide,
    // which leaves gaps of 0.04 r; the last one ends at 0.36 r, just within the palm's 0.38 r. The
    // feet all reach into the palm, so no seam shows.
    const float tops[] = {0.52f, 0.7f, 0.66f, 0.48f};
    for (int k = 0; k < 4; ++k) {
        const float x = c.x - r * 0.42f + r * 0.2f * static_cast<float>(k);
        // The middle fingers' feet lie inside the palm, where no rounding shows.
        const ImDrawFlags corners = k == 1 || k == 2 ? ImDrawFlags_RoundCornersTop : ImDrawFlags_RoundCornersAll;
        p.dl->AddRectFilled({x + r * 0.02f, c.y - r * tops[k]}, {x + r * 0.18f, c.y}, p.metalC, round, corners);
    }
    // The thumb, spread out to the side with a rounded tip.
    const ImVec2 base{c.x + r * 0.28f, c.y + r * 0.32f}, tip{c.x + r * 0.62f, c.y - r * 0.06f};
    drawLine(p.dl, base, tip, p.metalC, r * 0.18f);
    fillCircle(p.dl, tip, r * 0.09f, p.metalC);
    drawLine(p.dl, {c.x - r * 0.3f, c.y + r * 0.2f}, {c.x + r * 0.1f, c.y + r * 0.28f}, p.dark, std::max(1.f, p.s));
}

// The detective's leather satchel, shut or open with papers showing.
void satchelPicture(const Brush& p, bool open) {
    const ImVec2 a(p.a.x + p.w * 0.1f, p.a.y + p.h * 0.36f), b(p.b.x - p.w * 0.1f, p.b.y - p.h * 0.16f);
    const ImU32 leather = p.own(withA(ImVec4{0.5f, 0.33f, 0.18f, 1.f}, p.tint.a));
    const float cx = p.c.x, t = p.line;
    // The handle, and when open the lid and the papers too, come before the bag itself. The handle
    // and papers reach one line's width below its top edge, so the leather and its outline cover
    // their lower ends.
    drawRect(p.dl, {cx - p.w * 0.16f, p.a.y + p.h * 0.18f}, {cx + p.w * 0.16f, a.y + t}, p.metalC, p.h * 0.08f,
             ImDrawFlags_RoundCornersTop, t * 1.2f);
    if (open) {
        // The lid thrown back, and the papers standing out of the bag.
        const float top = a.y - p.h * 0.24f;
        p.dl->AddQuadFilled({a.x, a.y}, {b.x, a.y}, {b.x - p.w * 0.06f, top}, {a.x + p.w * 0.06f, top},
                            p.own(withA(ImVec4{0.36f, 0.23f, 0.12f, 1.f}, p.tint.a)));
        p.dl->AddQuadFilled({a.x + p.w * 0.14f, a.y + t}, {a.x + p.w * 0.2f, a.y - p.h * 0.14f},
                            {b.x - p.w * 0.22f, a.y - p.h * 0.18f}, {b.x - p.w * 0.14f, a.y + t}, p.inkC);
    }
    {
        const HardEdges underTheEdge(p.dl);
        p.dl->AddRectFilled(a, b, leather, 4.f * p.s);
    }
    drawRect(p.dl, a, b, p.metalC, 4.f * p.s, 0, t);
    if (!open) {
        // The flap's edge lies at 38% of the bag's height and the clasp spans 26% to 52%, so it
        // sits across the edge and has to be drawn after it.
        drawLine(p.dl, {a.x, a.y + (b.y - a.y) * 0.38f}, {b.x, a.y + (b.y - a.y) * 0.38f}, p.dark, t);
        const float bh = b.y - a.y;
        p.dl->AddRectFilled({cx - p.w * 0.06f, a.y + bh * 0.26f}, {cx + p.w * 0.06f, a.y + bh * 0.52f}, p.metalC,
                            1.5f * p.s);
    }
}

void homePicture(const Brush& p) {
    const ImVec2 c = p.c, a = p.a, b = p.b;
    const float w = p.w, h = p.h;
    p.dl->AddTriangleFilled({c.x, a.y + h * 0.15f}, {b.x - w * 0.12f, c.y}, {a.x + w * 0.12f, c.y}, p.metalC);
    p.dl->AddRectFilled({a.x + w * 0.25f, c.y}, {b.x - w * 0.25f, b.y - h * 0.15f}, p.metalC);
    p.dl->AddRectFilled({c.x - w * 0.07f, c.y + h * 0.12f}, {c.x + w * 0.07f, b.y - h * 0.15f}, p.dark);
}

void soundPicture(const Brush& p, bool on) {
    const ImVec2 c = p.c, a = p.a;
    const float w = p.w, h = p.h;
    p.dl->AddRectFilled({a.x + w * 0.18f, c.y - h * 0.12f}, {a.x + w * 0.32f, c.y + h * 0.12f}, p.metalC);
    p.dl->AddQuadFilled({a.x + w * 0.32f, c.y - h * 0.12f}, {a.x + w * 0.5f, c.y - h * 0.3f},
                        {a.x + w * 0.5f, c.y + h * 0.3f}, {a.x + w * 0.32f, c.y + h * 0.12f}, p.metalC);
    if (on) {
        for (int k = 1; k <= 2; ++k) {
            const float radius = p.r * 0.22f * static_cast<float>(k);
            // Two open arcs of 54 degrees to each side, at 0.22 r and 0.44 r from the speaker's
            // mouth. The span is passed on because segmentsFor() otherwise counts for a full
            // circle: a radius of 22 pixels needs only 6 segments here.
            p.dl->PathArcTo({a.x + w * 0.5f, c.y}, radius, -kPi * 0.3f, kPi * 0.3f, segmentsFor(radius, kPi * 0.6f));
            p.dl->PathStroke(p.metalC, 0, p.line);
        }
    } else {
        drawLine(p.dl, {a.x + w * 0.6f, c.y - h * 0.15f}, {a.x + w * 0.82f, c.y + h * 0.15f}, p.metalC, p.line * 1.2f);
        drawLine(p.dl, {a.x + w * 0.6f, c.y + h * 0.15f}, {a.x + w * 0.82f, c.y - h * 0.15f}, p.metalC, p.line * 1.2f);
    }
}

void keyboardPicture(const Brush& p) {
    const ImVec2 a(p.a.x + p.w * 0.1f, p.a.y + p.h * 0.3f), b(p.b.x - p.w * 0.1f, p.b.y - p.h * 0.3f);
    const float r = p.r;
    drawRect(p.dl, a, b, p.metalC, 3.f * p.s, 0, p.line);
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k) {
            // Keys stand at 12% to 84% of the width in steps of 18% and at 33% and 69% of the
            // height. They are sized from `r`, so they stay square when the box is stretched.
            const float x = a.x + (b.x - a.x) * (0.12f + 0.18f * static_cast<float>(k));
            const float y = a.y + (b.y - a.y) * (0.33f + 0.36f * static_cast<float>(row));
            p.dl->AddRectFilled({x - r * 0.05f, y - r * 0.05f}, {x + r * 0.05f, y + r * 0.05f}, p.metalC);
        }
}

void mousePicture(const Brush& p) {
    const ImVec2 c = p.c;
    const float r = p.r;
    drawRect(p.dl, {c.x - r * 0.35f, c.y - r * 0.55f}, {c.x + r * 0.35f, c.y + r * 0.55f}, p.metalC, r * 0.3f, 0,
             p.line);
    drawLine(p.dl, {c.x, c.y - r * 0.55f}, {c.x, c.y - r * 0.15f}, p.metalC, p.line);
}

void pausePicture(const Brush& p) {
    const ImVec2 c = p.c;
    const float w = p.w, h = p.h;
    // Bars of 0.14 w centred 0.13 w to either side, which leaves a gap of 0.12 w between them.
    for (const float side : {-1.f, 1.f}) {
        const float x = c.x + side * w * 0.13f;
        p.dl->AddRectFilled({x - w * 0.07f, c.y - h * 0.26f}, {x + w * 0.07f, c.y + h * 0.26f}, p.metalC,
                            1.5f * p.s);
    }
}

// A bound book, its spine down the left, a label on the cover and the
// pages' cream edge along the foot.
void casebookPicture(const Brush& p) {
    const ImVec2 a(p.a.x + p.w * 0.26f, p.a.y + p.h * 0.18f), b(p.b.x - p.w * 0.24f, p.b.y - p.h * 0.18f);
    // The pages go first and reach below the cover, which then hides all but the strip along the
    // foot. The spine and the label are laid on the cover last.
    p.dl->AddRectFilled({a.x + p.w * 0.04f, b.y - p.h * 0.06f}, {b.x + p.w * 0.02f, b.y + p.h * 0.02f}, p.inkC,
                        1.5f * p.s);
    p.dl->AddRectFilled(a, {b.x, b.y - p.h * 0.05f}, p.metalC, 2.5f * p.s);
    p.dl->AddRectFilled(a, {a.x + p.w * 0.08f, b.y - p.h * 0.05f}, p.dark, 2.f * p.s);
    p.dl->AddRectFilled({a.x + p.w * 0.16f, a.y + p.h * 0.12f}, {b.x - p.w * 0.07f, a.y + p.h * 0.26f}, p.dark,
                        1.f * p.s);
}

void joystickPicture(const Brush& p) {
    drawCircle(p.dl, p.c, p.r * 0.9f, p.metalC, p.line);
    fillCircle(p.dl, p.c, p.r * 0.35f, p.metalC);
}

using Painter = void (*)(const Brush&);
struct NamedPainter {
    std::string_view name;
    // A plain function pointer keeps the table constexpr. Lambdas without captures convert to it,
    // which is how one painter with an extra argument serves several names, such as the full, half
    // and empty hearts.
    Painter paint;
};

// One painter per name of kPictureNames, in its order.
constexpr NamedPainter kPainters[] = {
    {"panel", [](const Brush& p) { panel(p.dl, p.a, p.b, p.s, p.tint, true); }},
    {"frame", [](const Brush& p) { decoFrame(p.dl, p.a, p.b, p.s, p.house ? kBrass : vec(p.tint), p.tint.a); }},
    {"plain", plainPicture},
    {"fade", fadePicture},
    {"circle", circlePicture},
    {"bubble", [](const Brush& p) { bubblePicture(p, false); }},
    {"bubble_right", [](const Brush& p) { bubblePicture(p, true); }},
    {"portrait", detectivePortrait},
    {"portrait_npc", bystanderPortrait},
    {"portrait_informant", informantPortrait},
    {"portrait_twin", twinPortrait},
    {"portrait_bouncer", bouncerPortrait},
    {"portrait_object", objectPortrait},
    {"heart", [](const Brush& p) { heartPicture(p, 1.f); }},
    {"hp_full", [](const Brush& p) { heartPicture(p, 1.f); }},
    {"heart_half", [](const Brush& p) { heartPicture(p, 0.5f); }},
    {"hp_half", [](const Brush& p) { heartPicture(p, 0.5f); }},
    {"heart_empty", [](const Brush& p) { heartPicture(p, 0.f); }},
    {"hp_empty", [](const Brush& p) { heartPicture(p, 0.f); }},
    {"heart_piece_left", [](const Brush& p) { heartPiecePicture(p, false); }},
    {"heart_piece_right", [](const Brush& p) { heartPiecePicture(p, true); }},
    {"gun", [](const Brush& p) { gun(p.dl, p.a, p.b, p.metalC); }},
    {"bullet", bulletPicture},
    {"arrow_up", [](const Brush& p) { arrow(p.dl, p.c, p.r * 0.7f, 0, p.metalC); }},
    {"arrow_down", [](const Brush& p) { arrow(p.dl, p.c, p.r * 0.7f, 2, p.metalC); }},
    {"arrow_left", [](const Brush& p) { arrow(p.dl, p.c, p.r * 0.7f, 3, p.metalC); }},
    {"arrow_right", [](const Brush& p) { arrow(p.dl, p.c, p.r * 0.7f, 1, p.metalC); }},
    {"key", keyPicture},
    {"box", boxPicture},
    {"notepad", notepadPicture},
    {"money", moneyPicture},
    {"vinyl", vinylPicture},
    {"evidence", evidencePicture},
    {"healthpack", healthpackPicture},
    {"hand", handPicture},
    {"satchel", [](const Brush& p) { satchelPicture(p, false); }},
    {"satchel_open", [](const Brush& p) { satchelPicture(p, true); }},
    {"home", homePicture},
    {"sound_on", [](const Brush& p) { soundPicture(p, true); }},
    {"sound_off", [](const Brush& p) { soundPicture(p, false); }},
    {"keyboard", keyboardPicture},
    {"mouse", mousePicture},
    {"joystick", joystickPicture},
    {"pause", pausePicture},
    {"casebook", casebookPicture},
};

constexpr bool paintsExactlyTheListedPictures() {
    // The sizes are compared first, so the loop cannot read past the shorter list. Order counts as
    // well as content: a new picture has to go into both lists at the same place, or the build
    // stops at the assertion below.
    if (std::size(kPainters) != kPictureNames.size()) return false;
    for (size_t i = 0; i < kPictureNames.size(); ++i)
        if (kPainters[i].name != kPictureNames[i]) return false;
    return true;
}
static_assert(paintsExactlyTheListedPictures(), "kPainters must follow kPictureNames name by name");

// Draws a named picture into (a, b); false when the name is not one we know.
bool picture(ImDrawList* dl, const std::string& name, ImVec2 a, ImVec2 b, float s, eng::Color tint) {
    // Built on the first call and shared by all later ones. The keys are views of the string
    // literals in `kPainters`, which last as long as the program, and the lookup by std::string
    // makes no copy.
    static const std::unordered_map<std::string_view, Painter> byName = [] {
        std::unordered_map<std::string_view, Painter> m;
        for (const NamedPainter& p : kPainters) m.emplace(p.name, p.paint);
        return m;
    }();
    auto it = byName.find(name);
    // Nothing has been drawn at this point, so the caller is free to put something else there.
    // paint() draws a plain rounded box for an image; for a button's picture it ignores the result
    // and the face stays bare.
    if (it == byName.end()) return false;
    it->second(Brush(dl, a, b, s, tint));
    return true;
}

// --- text -------------------------------------------------------------------------

struct Piece {
    ImFont* font;
    // In pixels, with the control's scale already applied; it can differ from the height the font
    // was rasterised at.
    float size;
    ImU32 color;
    // The run's alpha again, apart from the packed `color`, so that drawText() can fade the shadow
    // along with the letters.
    float alpha;
    std::string text;
    // Measured once in layoutText(). drawText() moves on by this value, so what decided the line
    // breaks is also what is drawn.
    float width;
};
struct Line {
    std::vector<Piece> pieces;
    // The sum of the pieces' widths, spaces included, kept up to date as pieces are added and
    // removed. `height` is 1.15 times the largest size in the line.
    float width = 0.f;
    float height = 0.f;
};

}  // namespace

void UiPainter::loadFonts() {
    struct Wanted {
        Face face;
        const char* family;
        const char* style;
        const char* fallbackFamily;
        const char* fallbackStyle;
        // Also load the face at the large height. The two italics go without, and font() stretches
        // their small copy for big text.
        bool large;
    };
    const Wanted wanted[] = {
        {Serif, "C059", "Roman", "DejaVu Serif", "Book", true},
        {SerifBold, "C059", "Bold", "DejaVu Serif", "Bold", true},
        {SerifItalic, "C059", "Italic", "DejaVu Serif", "Italic", false},
        {SerifBoldItalic, "C059", "Bold Italic", "DejaVu Serif", "Bold Italic", false},
        {Deco, "URW Gothic", "Demi", "DejaVu Sans", "Bold", true},
    };
    ImGuiIO& io = ImGui::GetIO();
    // The glyphs are rasterised at twice the width, which gives smoother placing between pixels at
    // the cost of atlas space; the height is left single.
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    for (const Wanted& w : wanted) {
        std::string file = findFont(w.family, w.style);
        if (file.empty()) file = findFont(w.fallbackFamily, w.fallbackStyle);
        if (file.empty()) {
            // The face's entries stay as they were and the loop goes on: font() stands in with the
            // serif, so a missing font costs its look but no text.
            eng::log::error(std::string("No font file for ") + w.family + " " + w.style + "; using ImGui's own");
            continue;
        }
        small_[w.face] = io.Fonts->AddFontFromFileTTF(file.c_str(), kSmallPixels, &config, glyphRanges());
        if (w.large) large_[w.face] = io.Fonts->AddFontFromFileTTF(file.c_str(), kLargePixels, &config, glyphRanges());
    }
    // The serif is the last resort of font(), so it has to exist. If neither family was found,
    // ImGui's built-in font takes its place.
    if (!small_[Serif]) small_[Serif] = io.Fonts->AddFontDefault();
}

// Keeping the face comes before sharpness. Italic at 40 pixels is over the limit of 31.2 but has
// no large copy, so the small italic is scaled up and not replaced by the large upright serif.
// Only when a face has no file at all does the serif step in, large or small by the same limit,
// and then ImGui's current font.
ImFont* UiPainter::font(Face face, float pixels) const {
    if (pixels > kSmallPixels * 1.3f && large_[face]) return large_[face];
    if (small_[face]) return small_[face];
    if (pixels > kSmallPixels * 1.3f && large_[Serif]) return large_[Serif];
    return small_[Serif] ? small_[Serif] : ImGui::GetFont();
}

namespace {

UiPainter::Face faceFor(bool bold, bool italic) {
    if (bold && italic) return UiPainter::SerifBoldItalic;
    if (bold) return UiPainter::SerifBold;
    if (italic) return UiPainter::SerifItalic;
    return UiPainter::Serif;
}

// Lays runs out in lines within `width` (no wrapping when `wrap` is off),
// breaking at spaces and at line breaks.
template <class FontOf>
std::vector<Line> layoutText(const std::vector<eng::TextRun>& runs, float scale, float width, bool wrap,
                             FontOf&& fontOf) {
    // There is one line from the start, so the result is never empty and `lines.back()` is valid
    // throughout. Runs go on in the line the last one ended in; only breaks start new ones.
    std::vector<Line> lines(1);
    for (const eng::TextRun& run : runs) {
        ImFont* f = fontOf(run);
        const float size = std::max(1.f, run.fontSize * scale);
        const ImU32 c = col(vec(run.color));
        size_t i = 0;
        const std::string& t = run.text;
        while (i < t.size()) {
            if (t[i] == '\n') {
                // A blank line has no piece to give it a height, so it takes that of the current
                // run and still leaves its space. A line after a final line break stays at height
                // 0 and adds nothing.
                if (lines.back().height == 0.f) lines.back().height = size * 1.15f;
                lines.emplace_back();
                ++i;
                continue;
            }
            // A token: spaces, or a word up to the next space or line break.
            const bool space = t[i] == ' ';
            size_t j = i;
            while (j < t.size() && t[j] != '\n' && ((t[j] == ' ') == space)) ++j;
            std::string token = t.substr(i, j - i);
            i = j;
            // Measured with a practically endless width, so that ImGui does no wrapping of its
            // own. A whole token is measured at a time, and tokens are not split further.
            const float tw = f->CalcTextSizeA(size, 1e9f, 0.f, token.c_str()).x;
            Line* line = &lines.back();
            // With a width of 100, a word of 50, a space of 5 and a second word of 50 make 105, so
            // the second word moves down and the first line shrinks back to 50. Dropping the space
            // matters for centred and right-aligned lines, which would otherwise stand off by it.
            // A word wider than the whole width stays on its own line and runs over.
            if (wrap && !space && line->width > 0.f && line->width + tw > width) {
                // Trailing spaces do not count at a break.
                while (!line->pieces.empty() && line->pieces.back().text.find_first_not_of(' ') == std::string::npos) {
                    line->width -= line->pieces.back().width;
                    line->pieces.pop_back();
                }
                lines.emplace_back();
                // Adding a line can move the vector's contents, so the old pointer must not be
                // used after it.
                line = &lines.back();
            }
            // Spaces at the start of a wrapped text's later lines are dropped, after a line break
            // in the text too. On the first line, and with wrapping off, they are kept and indent
            // it.
            if (space && line->pieces.empty() && lines.size() > 1 && wrap) continue;
            line->pieces.push_back({f, size, c, run.color.a, std::move(token), tw});
            line->width += tw;
            line->height = std::max(line->height, size * 1.15f);
        }
    }
    return lines;
}

void drawText(ImDrawList* dl, const std::vector<Line>& lines, const eng::ScreenRect& r, eng::Anchor align,
              float scale) {
    float total = 0.f;
    for (const Line& l : lines) total += l.height;
    const eng::Vec2 f = eng::anchorFraction(align);
    // The room left over is shared out by the alignment's fraction: a block of 46 in a rectangle
    // 100 high with a fraction of 0.5 starts 27 down. If the block is taller than the rectangle
    // the difference is negative, and centred text runs over equally at top and bottom.
    float y = r.y + (r.h - total) * f.y;
    const float shadow = std::max(1.f, 1.5f * scale);
    for (const Line& l : lines) {
        float x = r.x + (r.w - l.width) * f.x;
        for (const Piece& p : l.pieces) {
            // Baselines line up across sizes within a line.
            const float py = y + (l.height - p.size * 1.15f);
            dl->AddText(p.font, p.size, {x + shadow, py + shadow}, col(kInk, 0.55f * p.alpha), p.text.c_str());
            dl->AddText(p.font, p.size, {x, py}, p.color, p.text.c_str());
            x += p.width;
        }
        y += l.height;
    }
}

// The button a label lies on: the nearest control on an ancestor object, when it is a button.
const eng::UiButton* buttonUnder(const eng::UiText& text) {
    // The search starts at the parent, so a control on the label's own object does not count. The
    // first control met decides: a label on an image that itself lies on a button yields null,
    // since the image is nearer.
    for (const eng::Object* up = text.object().parent(); up; up = up->parent())
        for (const auto& c : up->components())
            if (auto* control = dynamic_cast<const eng::UiControl*>(c.get()))
                return dynamic_cast<const eng::UiButton*>(control);
    return nullptr;
}

// A control's text as paint() sets it: its lines, the rectangle they are
// aligned in, how wide they may run, and the alignment.
struct SetText {
    std::vector<Line> lines;
    eng::ScreenRect place;
    float width;
    eng::Anchor align;
};

// `fontOf(face, pixels)` gives the font; none for a control that shows no text.
template <class FontOf>
std::optional<SetText> setText(const eng::UiControl& control, const eng::ScreenRect& r, float s, FontOf&& fontOf) {
    if (auto* text = dynamic_cast<const eng::UiText*>(&control)) {
        // Rich text brings its own runs; a plain label becomes a single one, so the layout below
        // has one kind of input. The runs are copies, and dimming them leaves the control
        // unchanged.
        std::vector<eng::TextRun> runs;
        if (auto* rich = dynamic_cast<const eng::UiRichText*>(text))
            runs = rich->runs();
        else
            runs.push_back({text->text, text->color, text->fontSize,
                            text->style == eng::FontStyle::Bold || text->style == eng::FontStyle::BoldItalic,
                            text->style == eng::FontStyle::Italic || text->style == eng::FontStyle::BoldItalic});
        // A label in the buttons' face dims, as theirs do, with the button it lies on.
        if (const eng::UiButton* on = text->buttonFace ? buttonUnder(*text) : nullptr; on && !on->interactable)
            for (eng::TextRun& run : runs) run.color.a *= 0.45f;
        auto lines = layoutText(runs, s, r.w, text->wrap, [&](const eng::TextRun& run) {
            // Labels in the buttons' face use it for all their runs, so bold and italic have no
            // effect there.
            return fontOf(text->buttonFace ? UiPainter::Deco : faceFor(run.bold, run.italic), run.fontSize * s);
        });
        // A text control yields a result even when its text is empty. paint() relies on that and
        // reads the result unchecked.
        return SetText{std::move(lines), r, r.w, text->alignment};
    }
    if (auto* button = dynamic_cast<const eng::UiButton*>(&control)) {
        if (button->label.empty()) return std::nullopt;
        eng::Color c = button->labelColor;
        c.a *= button->interactable ? 1.f : 0.45f;
        const std::vector<eng::TextRun> runs{{button->label, c, button->fontSize}};
        const float width = r.w - 12.f * s;
        auto lines = layoutText(runs, s, width, true,
                                [&](const eng::TextRun& run) { return fontOf(UiPainter::Deco, run.fontSize * s); });
        return SetText{std::move(lines), r, width, eng::Anchor::Center};
    }
    if (auto* toggle = dynamic_cast<const eng::UiToggle*>(&control)) {
        if (toggle->label.empty()) return std::nullopt;
        eng::Color c = toggle->labelColor;
        c.a *= toggle->interactable ? 1.f : 0.45f;
        const std::vector<eng::TextRun> runs{{toggle->label, c, toggle->fontSize}};
        // The same size as the box paint() draws, which starts 4 scaled pixels in. At scale 1 and
        // a height of 40 the box covers 4 to 34 and the label starts at 44, leaving a gap of 10.
        // The two places have to be changed together.
        const float box = std::min(r.h, 30.f * s);
        const float left = box + 14.f * s;
        auto lines = layoutText(runs, s, r.w - left, false,
                                [&](const eng::TextRun& run) { return fontOf(UiPainter::Deco, run.fontSize * s); });
        return SetText{std::move(lines), {r.x + left, r.y, r.w - left, r.h}, r.w - left, eng::Anchor::Left};
    }
    return std::nullopt;
}

}  // namespace

std::optional<UiPainter::TextBox> UiPainter::textBox(const eng::UiControl& control, const eng::ScreenRect& rect,
                                                     float scale) const {
    // Set with the same function and fonts as in paint(), so the measured lines are the drawn
    // ones. A control without text gives no box.
    const auto set = setText(control, rect, scale, [&](Face face, float pixels) { return font(face, pixels); });
    if (!set) return std::nullopt;
    // Placed as drawText places them.
    float total = 0.f, widest = 0.f;
    for (const Line& l : set->lines) {
        total += l.height;
        widest = std::max(widest, l.width);
    }
    const eng::Vec2 f = eng::anchorFraction(set->align);
    const eng::ScreenRect& p = set->place;
    // Starts inside out, so that the first line sets both edges. Each line is aligned by itself,
    // and the box has to cover the furthest reach on either side.
    float left = p.x + p.w, right = p.x;
    for (const Line& l : set->lines) {
        const float x = p.x + (p.w - l.width) * f.x;
        left = std::min(left, x);
        right = std::max(right, x + l.width);
    }
    // Text without any width gets a box of no width at the point where the alignment would put it,
    // in place of one stretched across the rectangle.
    if (widest == 0.f) left = right = p.x + p.w * f.x;
    const float top = p.y + (p.h - total) * f.y;
    // The first rectangle is what the text takes up, without its shadow; the second is the room it
    // had, centred in its place. For a button 100 wide at scale 1 that room is 88 wide and starts
    // 6 in. Comparing the two shows whether a text runs over.
    return TextBox{{left, top, right - left, total}, {p.x + (p.w - set->width) * 0.5f, p.y, set->width, p.h}};
}

// Needs an open ImGui frame, which FrameLoop::drawFrame() starts before calling it. The background
// list lies behind ImGui's own windows.
void UiPainter::paint(const eng::UiSystem& ui, eng::Vec2 screen, eng::Vec2 mouse) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // The darkened edges of the screen are the scene's own (lit_programs.h):
    // four blended bands over the screen cost a software rasteriser more than
    // the whole room does.
    const auto layout = ui.layout(screen);
    // Hit-tested against the very layout that is drawn below, so the highlight cannot fall on a
    // control that has moved since.
    const eng::UiControl* hovered = ui.targetAt(mouse, layout);
    const eng::UiControl* pressed = ui.pressed();

    // Drawn in the layout's order, each control over the ones before it. A control matching none
    // of the casts is passed over without drawing.
    for (const eng::UiSystem::Placed& placed : layout) {
        const eng::ScreenRect& r = placed.rect;
        const float s = placed.scale;
        const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
        const eng::UiControl* control = placed.control;

        auto fontOf = [&](Face face, float pixels) { return font(face, pixels); };
        if (auto* text = dynamic_cast<const eng::UiText*>(control)) {
            const auto set = setText(*text, r, s, fontOf);
            drawText(dl, set->lines, set->place, set->align, s);
        } else if (auto* image = dynamic_cast<const eng::UiImage*>(control)) {
            if (!picture(dl, image->picture, a, b, s, image->color))
                dl->AddRectFilled(a, b, col(vec(image->color)), 6.f * s);
        } else if (auto* button = dynamic_cast<const eng::UiButton*>(control)) {
            const bool down = pressed == button;
            const bool over = hovered == button;
            const float alpha = button->interactable ? 1.f : 0.45f;
            const ImVec4 face = isWhite(button->color) ? withA(kInk, 0.92f * button->color.a) : vec(button->color);
            // A pressed button turns to dark brass but keeps the alpha of its face, so a
            // see-through button stays see-through when pressed.
            const ImVec4 fill = down ? withA(scaled(kBrass, 0.45f), face.w) : face;
            // The cut of 8 matches the frame below, which is called with 0.8 of the scale and cuts
            // 10 times that. The fill has hard edges and relies on the frame to cover them.
            chamfered(dl, a, b, 8.f * s);
            {
                const HardEdges underTheFrame(dl);
                dl->PathFillConvex(col(fill, alpha));
            }
            // The frame keeps at least 0.6 of its strength when the face is fainter than that: a
            // button with a fully transparent face still shows its outline. A disabled one is
            // dimmed on top of this.
            decoFrame(dl, a, b, s * 0.8f, over || down ? kBrassLight : kBrass, alpha * std::max(face.w, 0.6f));
            // The keys' focus: a bright brass outline just outside the face.
            if (button->focused) {
                // Goes 4 scaled pixels beyond the button's rectangle on each side, so it can lie
                // over neighbours drawn earlier. It is not dimmed for a disabled button.
                const float out = 4.f * s;
                chamfered(dl, a - ImVec2{out, out}, b + ImVec2{out, out}, 10.f * s);
                dl->PathStroke(col(kBrassLight), ImDrawFlags_Closed, std::max(2.f, 3.f * s));
            }
            // Picture and label sink together by 1.5 scaled pixels while the button is held; the
            // face and frame stay put, as does the area that takes the pointer.
            const ImVec2 nudge = down ? ImVec2{0.f, 1.5f * s} : ImVec2{0.f, 0.f};
            if (!button->picture.empty()) {
                const float inset = std::min(r.w, r.h) * 0.18f;
                eng::Color tint = button->labelColor;
                tint.a *= button->interactable ? 1.f : 0.45f;
                picture(dl, button->picture, a + ImVec2{inset, inset} + nudge, b - ImVec2{inset, inset} + nudge, s,
                        tint);
            }
            // The button's text is placed in its full rectangle, so the shifted rectangle can be
            // written out here from `r`. It comes after the picture and lies over it.
            if (const auto set = setText(*button, r, s, fontOf))
                drawText(dl, set->lines, {r.x + nudge.x, r.y + nudge.y, r.w, r.h}, set->align, s);
        } else if (auto* toggle = dynamic_cast<const eng::UiToggle*>(control)) {
            const float alpha = toggle->interactable ? 1.f : 0.45f;
            // The same formula as in setText(), which starts the label to the right of this box.
            const float box = std::min(r.h, 30.f * s);
            const ImVec2 p(a.x + 4.f * s, a.y + (r.h - box) * 0.5f), q(p.x + box, p.y + box);
            const ImVec4 face = isWhite(toggle->color) ? withA(kInk, 0.92f * toggle->color.a) : vec(toggle->color);
            {
                const HardEdges underTheEdge(dl);
                dl->AddRectFilled(p, q, col(face, alpha), 3.f * s);
            }
            drawRect(dl, p, q, col(hovered == toggle ? kBrassLight : kBrass, alpha), 3.f * s, 0,
                     std::max(1.f, 2.f * s));
            if (toggle->isOn()) {
                const ImVec2 c = (p + q) * 0.5f;
                const float d = box * 0.28f;
                dl->AddQuadFilled({c.x, c.y - d}, {c.x + d, c.y}, {c.x, c.y + d}, {c.x - d, c.y},
                                  col(kBrassLight, alpha));
            }
            if (const auto set = setText(*toggle, r, s, fontOf)) drawText(dl, set->lines, set->place, set->align, s);
        } else if (auto* stick = dynamic_cast<const eng::UiJoystick*>(control)) {
            const ImVec2 c = (a + b) * 0.5f;
            const float radius = std::min(r.w, r.h) * 0.5f;
            const float alpha = stick->interactable ? 1.f : 0.45f;
            fillCircle(dl, c, radius, col(vec(stick->color), alpha));
            drawCircle(dl, c, radius - 1.5f * s, col(kBrass, 0.8f * alpha), std::max(1.f, 2.f * s));
            // The stick's vertical value grows upwards and the screen's y downwards, hence the
            // sign. At a full deflection of 1 the thumb's centre is 0.6 of the radius out and its
            // edge at 0.98, still inside the base.
            const ImVec2 thumb = c + ImVec2{stick->horizontal(), -stick->vertical()} * (radius * 0.6f);
            {
                const HardEdges underTheRing(dl);
                fillCircle(dl, thumb, radius * 0.38f, col(scaled(kBrass, pressed == stick ? 1.1f : 0.85f), alpha));
            }
            drawCircle(dl, thumb, radius * 0.38f, col(kBrassLight, alpha), std::max(1.f, 1.5f * s));
        } else if (auto* slider = dynamic_cast<const eng::UiSlider*>(control)) {
            // A brass rail in a leather groove; the filled part glows, the
            // thumb is a brass stud. The rail's ends are where the system
            // reads the pointer (sliderFractionAt).
            const float alpha = slider->interactable ? 1.f : 0.45f;
            const float y = a.y + r.h * 0.5f;
            // A slider of 200 by 40 has its rail from 20 to 180. In one of 40 by 40 half the
            // height would leave no rail, so a quarter of the width is used and it runs from 10 to
            // 30.
            const float x0 = r.x + std::min(r.h * 0.5f, r.w * 0.25f), x1 = b.x - (x0 - r.x);
            const float groove = std::max(4.f, r.h * 0.22f);
            const ImVec4 face = isWhite(slider->color) ? withA(kInk, 0.92f * slider->color.a) : vec(slider->color);
            {
                const HardEdges underTheEdge(dl);
                dl->AddRectFilled({x0 - groove * 0.5f, y - groove * 0.5f}, {x1 + groove * 0.5f, y + groove * 0.5f},
                                  col(face, alpha), groove * 0.5f);
            }
            drawRect(dl, {x0 - groove * 0.5f, y - groove * 0.5f}, {x1 + groove * 0.5f, y + groove * 0.5f},
                     col(kBrass, 0.7f * alpha), groove * 0.5f, 0, std::max(1.f, s));
            // Clamped so that a value outside its range cannot push the thumb off the rail. At 0.5
            // the thumb of the 200 wide slider stands at 100; its radius of 14.4 is less than the
            // rail's inset of 20, so it stays within the control at both ends.
            const float tx = x0 + (x1 - x0) * std::clamp(slider->fraction(), 0.f, 1.f);
            dl->AddRectFilled({x0 - groove * 0.25f, y - groove * 0.2f}, {tx, y + groove * 0.2f},
                              col(scaled(kBrass, 0.9f), alpha), groove * 0.2f);
            const float knob = r.h * 0.36f;
            // `pressed` counts as well, so the thumb stays lit during a drag that takes the
            // pointer off the slider.
            const bool lit = hovered == slider || pressed == slider;
            {
                const HardEdges underTheRing(dl);
                fillCircle(dl, {tx, y}, knob, col(scaled(kBrass, lit ? 1.1f : 0.85f), alpha));
            }
            drawCircle(dl, {tx, y}, knob, col(kBrassLight, alpha), std::max(1.f, 1.5f * s));
            fillCircle(dl, {tx, y}, knob * 0.35f, col(kInk, 0.6f * alpha));
        }
    }
}

}  // namespace tolvane::app
