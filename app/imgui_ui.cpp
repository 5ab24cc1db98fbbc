#include "app/imgui_ui.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"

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
bool isWhite(eng::Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }
ImU32 col(ImVec4 c, float alpha = 1.f) {
    c.w *= alpha;
    return ImGui::ColorConvertFloat4ToU32(c);
}
ImVec4 scaled(ImVec4 c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }
ImVec4 withA(ImVec4 c, float a) { return {c.x, c.y, c.z, a}; }

ImVec2 operator+(ImVec2 a, ImVec2 b) { return {a.x + b.x, a.y + b.y}; }
ImVec2 operator-(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }
ImVec2 operator*(ImVec2 a, float k) { return {a.x * k, a.y * k}; }

// --- fonts ----------------------------------------------------------------------

// A font file of the family and style that stb_truetype can read (OpenType
// or TrueType, not the Type 1 copies the same packages install).
std::string findFont(const char* family, const char* style) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string found;
    for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        const std::string path = reinterpret_cast<const char*>(file);
        if (path.ends_with(".otf") || path.ends_with(".ttf")) found = path;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

const ImWchar* glyphRanges() {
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
        builder.AddRanges(extra);
        builder.BuildRanges(&ranges);
    }
    return ranges.Data;
}

// --- shapes ---------------------------------------------------------------------

// A rectangle with its corners cut at 45 degrees, clockwise from the top left.
void chamfered(ImDrawList* dl, ImVec2 a, ImVec2 b, float cut) {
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
    const float cut = 10.f * s;
    chamfered(dl, a, b, cut);
    dl->PathStroke(col(line, alpha), ImDrawFlags_Closed, std::max(1.f, 2.f * s));
    const ImVec2 in(5.f * s, 5.f * s);
    if (b.x - a.x > 30.f * s && b.y - a.y > 30.f * s) {
        chamfered(dl, a + in, b - in, cut * 0.6f);
        dl->PathStroke(col(line, alpha * 0.6f), ImDrawFlags_Closed, std::max(1.f, 1.f * s));
        // Three stepped bars in each corner.
        for (int k = 0; k < 3; ++k) {
            const float o = (9.f + 4.f * static_cast<float>(k)) * s, len = (14.f - 4.f * static_cast<float>(k)) * s;
            const ImU32 c = col(line, alpha * (0.9f - 0.2f * static_cast<float>(k)));
            const float t = std::max(1.f, s);
            dl->AddLine({a.x + o, a.y + in.y + 3.f * s}, {a.x + o + len, a.y + in.y + 3.f * s}, c, t);
            dl->AddLine({b.x - o, a.y + in.y + 3.f * s}, {b.x - o - len, a.y + in.y + 3.f * s}, c, t);
            dl->AddLine({a.x + o, b.y - in.y - 3.f * s}, {a.x + o + len, b.y - in.y - 3.f * s}, c, t);
            dl->AddLine({b.x - o, b.y - in.y - 3.f * s}, {b.x - o - len, b.y - in.y - 3.f * s}, c, t);
        }
    }
}

void panel(ImDrawList* dl, ImVec2 a, ImVec2 b, float s, eng::Color tint, bool frame) {
    const ImVec4 fill = isWhite(tint) ? withA(kInk, 0.86f * tint.a) : vec(tint);
    const ImVec4 top = isWhite(tint) ? withA(scaled(kOxblood, 0.5f), 0.86f * tint.a) : fill;
    chamfered(dl, a, b, 10.f * s);
    dl->PathFillConvex(col(fill));
    // A faint warm glow from the top, like lamplight on lacquer.
    dl->AddRectFilledMultiColor({a.x + 2.f * s, a.y + 2.f * s}, {b.x - 2.f * s, a.y + (b.y - a.y) * 0.35f},
                                col(top, 0.35f), col(top, 0.35f), col(top, 0.f), col(top, 0.f));
    if (frame) decoFrame(dl, a, b, s, kBrass, tint.a);
}

void heart(ImDrawList* dl, ImVec2 c, float r, ImU32 fill, ImU32 line, float filled) {
    // Two lobes and a point; `filled` of its width (from the left) is filled.
    auto outline = [&] {
        dl->PathArcTo({c.x - r * 0.5f, c.y - r * 0.25f}, r * 0.52f, kPi * 0.75f, kPi * 2.f, 12);
        dl->PathArcTo({c.x + r * 0.5f, c.y - r * 0.25f}, r * 0.52f, kPi, kPi * 2.25f, 12);
        dl->PathLineTo({c.x, c.y + r * 0.95f});
    };
    if (filled > 0.f) {
        dl->PushClipRect({c.x - r * 1.2f, c.y - r * 1.2f}, {c.x - r * 1.1f + 2.3f * r * filled, c.y + r * 1.2f},
                         true);
        outline();
        dl->PathFillConvex(fill);
        dl->PopClipRect();
    }
    outline();
    dl->PathStroke(line, ImDrawFlags_Closed, std::max(1.5f, r * 0.12f));
}

void arrow(ImDrawList* dl, ImVec2 c, float r, int dir, ImU32 fill) {
    // dir: 0 up, 1 right, 2 down, 3 left
    const float a = static_cast<float>(dir) * kPi * 0.5f;
    auto rot = [&](float x, float y) {
        return ImVec2{c.x + x * std::cos(a) - y * std::sin(a), c.y + x * std::sin(a) + y * std::cos(a)};
    };
    dl->AddTriangleFilled(rot(0, -r), rot(r * 0.85f, r * 0.1f), rot(-r * 0.85f, r * 0.1f), fill);
    dl->AddQuadFilled(rot(-r * 0.3f, r * 0.1f), rot(r * 0.3f, r * 0.1f), rot(r * 0.3f, r * 0.8f),
                      rot(-r * 0.3f, r * 0.8f), fill);
}

void gun(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 fill) {
    const float w = b.x - a.x, h = b.y - a.y;
    auto P = [&](float x, float y) { return ImVec2{a.x + x * w, a.y + y * h}; };
    dl->AddRectFilled(P(0.08f, 0.28f), P(0.92f, 0.42f), fill, h * 0.03f);  // barrel
    dl->AddRectFilled(P(0.40f, 0.24f), P(0.62f, 0.55f), fill, h * 0.06f);  // cylinder
    dl->AddQuadFilled(P(0.40f, 0.48f), P(0.58f, 0.48f), P(0.48f, 0.86f), P(0.28f, 0.86f), fill);  // grip
    dl->AddCircle(P(0.62f, 0.60f), h * 0.09f, fill, 12, std::max(1.5f, h * 0.04f));  // trigger guard
    dl->AddRectFilled(P(0.86f, 0.20f), P(0.90f, 0.29f), fill);  // sight
}

void portrait(ImDrawList* dl, ImVec2 c, float r, ImU32 back, ImU32 figure, bool hat) {
    dl->AddCircleFilled(c, r, back, 32);
    dl->PushClipRect({c.x - r, c.y - r}, {c.x + r, c.y + r}, true);
    dl->AddCircleFilled({c.x, c.y + r * 1.05f}, r * 0.75f, figure, 32);  // shoulders
    dl->AddCircleFilled({c.x, c.y - r * 0.05f}, r * 0.34f, figure, 24);  // head
    if (hat) {
        dl->AddRectFilled({c.x - r * 0.62f, c.y - r * 0.36f}, {c.x + r * 0.62f, c.y - r * 0.27f}, figure, r * 0.05f);
        dl->AddRectFilled({c.x - r * 0.36f, c.y - r * 0.68f}, {c.x + r * 0.36f, c.y - r * 0.3f}, figure, r * 0.12f);
    }
    dl->PopClipRect();
}

// Draws a named picture into (a, b); false when the name is not one we know.
bool picture(ImDrawList* dl, const std::string& name, ImVec2 a, ImVec2 b, float s, eng::Color tint) {
    const bool house = isWhite(tint);
    const ImVec4 ink = house ? withA(kCream, tint.a) : vec(tint);
    const ImVec4 metal = house ? withA(kBrass, tint.a) : vec(tint);
    const ImU32 inkC = col(ink), metalC = col(metal), dark = col(kInk, 0.9f * tint.a);
    const ImVec2 c = (a + b) * 0.5f;
    const float w = b.x - a.x, h = b.y - a.y, r = std::min(w, h) * 0.5f;
    const float line = std::max(1.5f, r * 0.08f);

    if (name == "panel") {
        panel(dl, a, b, s, tint, true);
    } else if (name == "frame") {
        decoFrame(dl, a, b, s, house ? kBrass : vec(tint), tint.a);
    } else if (name == "plain") {
        dl->AddRectFilled(a, b, col(house ? withA(kInk, 0.86f * tint.a) : vec(tint)), 6.f * s);
    } else if (name == "fade") {
        dl->AddRectFilled(a, b, col(house ? withA(kInk, tint.a) : vec(tint)));
    } else if (name == "circle") {
        dl->AddCircleFilled(c, r, house ? col(kInk, 0.85f * tint.a) : col(vec(tint)), 40);
        if (house) dl->AddCircle(c, r - line * 0.5f, metalC, 40, line);
    } else if (name == "bubble") {
        const ImVec2 tail = {a.x + w * 0.12f, b.y};
        dl->AddRectFilled(a, {b.x, b.y - h * 0.14f}, col(house ? withA(kCream, 0.95f * tint.a) : vec(tint)),
                          12.f * s);
        dl->AddTriangleFilled({tail.x, b.y - h * 0.15f}, {tail.x + w * 0.1f, b.y - h * 0.15f}, tail,
                              col(house ? withA(kCream, 0.95f * tint.a) : vec(tint)));
    } else if (name == "portrait" || name == "portrait_npc") {
        portrait(dl, c, r, col(house ? (name == "portrait" ? scaled(kOxblood, 0.8f) : scaled(kBrass, 0.45f)) : vec(tint),
                               tint.a),
                 dark, name == "portrait");
        dl->AddCircle(c, r - line * 0.5f, col(kBrass, tint.a), 40, line);
    } else if (name == "heart" || name == "hp_full" || name == "heart_half" || name == "hp_half" ||
               name == "heart_empty" || name == "hp_empty") {
        const float filled = (name == "heart" || name == "hp_full") ? 1.f
                           : (name == "heart_half" || name == "hp_half") ? 0.5f
                                                                         : 0.f;
        heart(dl, {c.x, c.y - r * 0.05f}, r * 0.85f, col(house ? withA(ImVec4{0.72f, 0.12f, 0.1f, 1.f}, tint.a) : vec(tint)),
              metalC, filled);
    } else if (name == "gun") {
        gun(dl, a, b, metalC);
    } else if (name == "bullet") {
        const float bw = w * 0.32f;
        dl->AddRectFilled({c.x - bw * 0.5f, a.y + h * 0.35f}, {c.x + bw * 0.5f, b.y - h * 0.08f}, metalC, bw * 0.1f);
        dl->AddCircleFilled({c.x, a.y + h * 0.35f}, bw * 0.5f, metalC, 16);
        dl->AddRectFilled({c.x - bw * 0.5f, b.y - h * 0.2f}, {c.x + bw * 0.5f, b.y - h * 0.14f}, dark);
    } else if (name.starts_with("arrow_")) {
        const int dir = name == "arrow_up" ? 0 : name == "arrow_right" ? 1 : name == "arrow_down" ? 2 : 3;
        arrow(dl, c, r * 0.7f, dir, metalC);
    } else if (name == "key") {
        dl->AddCircle({a.x + w * 0.28f, c.y}, r * 0.32f, metalC, 20, line * 1.4f);
        dl->AddLine({a.x + w * 0.44f, c.y}, {b.x - w * 0.08f, c.y}, metalC, line * 1.4f);
        dl->AddLine({b.x - w * 0.2f, c.y}, {b.x - w * 0.2f, c.y + h * 0.2f}, metalC, line * 1.4f);
        dl->AddLine({b.x - w * 0.1f, c.y}, {b.x - w * 0.1f, c.y + h * 0.15f}, metalC, line * 1.4f);
    } else if (name == "box") {
        const ImVec2 p(a.x + w * 0.15f, a.y + h * 0.15f), q(b.x - w * 0.15f, b.y - h * 0.15f);
        dl->AddRectFilled(p, q, col(ImVec4{0.55f, 0.38f, 0.2f, tint.a}));
        dl->AddRect(p, q, metalC, 0.f, 0, line);
        dl->AddLine(p, q, metalC, line);
        dl->AddLine({p.x, q.y}, {q.x, p.y}, metalC, line);
    } else if (name == "notepad") {
        const ImVec2 p(a.x + w * 0.22f, a.y + h * 0.12f), q(b.x - w * 0.22f, b.y - h * 0.1f);
        dl->AddRectFilled(p, q, inkC, 3.f * s);
        for (int k = 1; k < 5; ++k) {
            const float y = p.y + (q.y - p.y) * static_cast<float>(k) / 5.f;
            dl->AddLine({p.x + w * 0.08f, y}, {q.x - w * 0.06f, y}, col(kInk, 0.5f * tint.a), std::max(1.f, s));
        }
        for (int k = 0; k < 4; ++k)
            dl->AddCircleFilled({p.x + (q.x - p.x) * (0.2f + 0.2f * static_cast<float>(k)), p.y}, r * 0.06f, metalC);
    } else if (name == "money") {
        const ImVec2 p(a.x + w * 0.08f, a.y + h * 0.28f), q(b.x - w * 0.08f, b.y - h * 0.28f);
        dl->AddRectFilled(p, q, col(ImVec4{0.45f, 0.55f, 0.38f, tint.a}), 2.f * s);
        dl->AddRect(p + ImVec2{3.f * s, 3.f * s}, q - ImVec2{3.f * s, 3.f * s}, col(kCream, 0.7f * tint.a), 0.f, 0,
                    std::max(1.f, s));
        dl->AddCircle(c, (q.y - p.y) * 0.3f, col(kCream, 0.8f * tint.a), 16, std::max(1.f, s));
    } else if (name == "vinyl") {
        dl->AddCircleFilled(c, r * 0.9f, col(ImVec4{0.05f, 0.045f, 0.04f, tint.a}), 40);
        for (int k = 0; k < 4; ++k)
            dl->AddCircle(c, r * (0.45f + 0.1f * static_cast<float>(k)), col(ImVec4{0.25f, 0.22f, 0.2f, tint.a}), 40,
                          std::max(1.f, s * 0.8f));
        dl->AddCircleFilled(c, r * 0.3f, col(house ? withA(kOxblood, tint.a) : vec(tint)), 24);
        dl->AddCircleFilled(c, r * 0.05f, dark, 8);
    } else if (name == "evidence") {
        dl->AddCircle({c.x - r * 0.15f, c.y - r * 0.15f}, r * 0.45f, metalC, 28, line * 1.3f);
        dl->AddLine({c.x + r * 0.17f, c.y + r * 0.17f}, {c.x + r * 0.7f, c.y + r * 0.7f}, metalC, line * 2.2f);
    } else if (name == "healthpack") {
        const ImVec2 p(a.x + w * 0.14f, a.y + h * 0.22f), q(b.x - w * 0.14f, b.y - h * 0.14f);
        dl->AddRectFilled(p, q, inkC, 5.f * s);
        dl->AddRectFilled({c.x - r * 0.1f, c.y - r * 0.35f}, {c.x + r * 0.1f, c.y + r * 0.45f}, col(kOxblood, tint.a));
        dl->AddRectFilled({c.x - r * 0.4f, c.y - r * 0.05f}, {c.x + r * 0.4f, c.y + r * 0.15f}, col(kOxblood, tint.a));
    } else if (name == "home") {
        dl->AddTriangleFilled({c.x, a.y + h * 0.15f}, {b.x - w * 0.12f, c.y}, {a.x + w * 0.12f, c.y}, metalC);
        dl->AddRectFilled({a.x + w * 0.25f, c.y}, {b.x - w * 0.25f, b.y - h * 0.15f}, metalC);
        dl->AddRectFilled({c.x - w * 0.07f, c.y + h * 0.12f}, {c.x + w * 0.07f, b.y - h * 0.15f}, dark);
    } else if (name == "sound_on" || name == "sound_off") {
        dl->AddRectFilled({a.x + w * 0.18f, c.y - h * 0.12f}, {a.x + w * 0.32f, c.y + h * 0.12f}, metalC);
        dl->AddQuadFilled({a.x + w * 0.32f, c.y - h * 0.12f}, {a.x + w * 0.5f, c.y - h * 0.3f},
                          {a.x + w * 0.5f, c.y + h * 0.3f}, {a.x + w * 0.32f, c.y + h * 0.12f}, metalC);
        if (name == "sound_on") {
            for (int k = 1; k <= 2; ++k) {
                dl->PathArcTo({a.x + w * 0.5f, c.y}, r * 0.22f * static_cast<float>(k), -kPi * 0.3f, kPi * 0.3f, 10);
                dl->PathStroke(metalC, 0, line);
            }
        } else {
            dl->AddLine({a.x + w * 0.6f, c.y - h * 0.15f}, {a.x + w * 0.82f, c.y + h * 0.15f}, metalC, line * 1.2f);
            dl->AddLine({a.x + w * 0.6f, c.y + h * 0.15f}, {a.x + w * 0.82f, c.y - h * 0.15f}, metalC, line * 1.2f);
        }
    } else if (name == "keyboard") {
        const ImVec2 p(a.x + w * 0.1f, a.y + h * 0.3f), q(b.x - w * 0.1f, b.y - h * 0.3f);
        dl->AddRect(p, q, metalC, 3.f * s, 0, line);
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 5; ++k) {
                const float x = p.x + (q.x - p.x) * (0.12f + 0.18f * static_cast<float>(k));
                const float y = p.y + (q.y - p.y) * (0.33f + 0.36f * static_cast<float>(row));
                dl->AddRectFilled({x - r * 0.05f, y - r * 0.05f}, {x + r * 0.05f, y + r * 0.05f}, metalC);
            }
    } else if (name == "mouse") {
        dl->AddRect({c.x - r * 0.35f, c.y - r * 0.55f}, {c.x + r * 0.35f, c.y + r * 0.55f}, metalC, r * 0.3f, 0, line);
        dl->AddLine({c.x, c.y - r * 0.55f}, {c.x, c.y - r * 0.15f}, metalC, line);
    } else if (name == "joystick") {
        dl->AddCircle(c, r * 0.9f, metalC, 32, line);
        dl->AddCircleFilled(c, r * 0.35f, metalC, 24);
    } else {
        return false;
    }
    return true;
}

// --- text -------------------------------------------------------------------------

struct Piece {
    ImFont* font;
    float size;
    ImU32 color;
    float alpha;
    std::string text;
    float width;
};
struct Line {
    std::vector<Piece> pieces;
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
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    for (const Wanted& w : wanted) {
        std::string file = findFont(w.family, w.style);
        if (file.empty()) file = findFont(w.fallbackFamily, w.fallbackStyle);
        if (file.empty()) {
            eng::log::error(std::string("No font file for ") + w.family + " " + w.style + "; using ImGui's own");
            continue;
        }
        small_[w.face] = io.Fonts->AddFontFromFileTTF(file.c_str(), kSmallPixels, &config, glyphRanges());
        if (w.large) large_[w.face] = io.Fonts->AddFontFromFileTTF(file.c_str(), kLargePixels, &config, glyphRanges());
    }
    if (!small_[Serif]) small_[Serif] = io.Fonts->AddFontDefault();
}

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
    std::vector<Line> lines(1);
    for (const eng::TextRun& run : runs) {
        ImFont* f = fontOf(run);
        const float size = std::max(1.f, run.fontSize * scale);
        const ImU32 c = col(vec(run.color));
        size_t i = 0;
        const std::string& t = run.text;
        while (i < t.size()) {
            if (t[i] == '\n') {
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
            const float tw = f->CalcTextSizeA(size, 1e9f, 0.f, token.c_str()).x;
            Line* line = &lines.back();
            if (wrap && !space && line->width > 0.f && line->width + tw > width) {
                // Trailing spaces do not count at a break.
                while (!line->pieces.empty() && line->pieces.back().text.find_first_not_of(' ') == std::string::npos) {
                    line->width -= line->pieces.back().width;
                    line->pieces.pop_back();
                }
                lines.emplace_back();
                line = &lines.back();
            }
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

}  // namespace

void UiPainter::paint(const eng::UiSystem& ui, eng::Vec2 screen, eng::Vec2 mouse) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Darkened edges under every control: the lamplit middle of the room
    // draws the eye, as in the films of the time.
    const ImU32 edge = col(kInk, 0.55f), clear = col(kInk, 0.f);
    const float bandX = screen.x * 0.16f, bandY = screen.y * 0.2f;
    dl->AddRectFilledMultiColor({0, 0}, {screen.x, bandY}, edge, edge, clear, clear);
    dl->AddRectFilledMultiColor({0, screen.y - bandY}, {screen.x, screen.y}, clear, clear, edge, edge);
    dl->AddRectFilledMultiColor({0, 0}, {bandX, screen.y}, edge, clear, clear, edge);
    dl->AddRectFilledMultiColor({screen.x - bandX, 0}, {screen.x, screen.y}, clear, edge, edge, clear);
    const auto layout = ui.layout(screen);
    const eng::UiControl* hovered = ui.targetAt(mouse, layout);
    const eng::UiControl* pressed = ui.pressed();

    for (const eng::UiSystem::Placed& placed : layout) {
        const eng::ScreenRect& r = placed.rect;
        const float s = placed.scale;
        const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
        const eng::UiControl* control = placed.control;

        if (auto* text = dynamic_cast<const eng::UiText*>(control)) {
            std::vector<eng::TextRun> runs;
            if (auto* rich = dynamic_cast<const eng::UiRichText*>(text))
                runs = rich->runs();
            else
                runs.push_back({text->text, text->color, text->fontSize,
                                text->style == eng::FontStyle::Bold || text->style == eng::FontStyle::BoldItalic,
                                text->style == eng::FontStyle::Italic || text->style == eng::FontStyle::BoldItalic});
            const auto lines = layoutText(runs, s, r.w, text->wrap, [&](const eng::TextRun& run) {
                return font(faceFor(run.bold, run.italic), run.fontSize * s);
            });
            drawText(dl, lines, r, text->alignment, s);
        } else if (auto* image = dynamic_cast<const eng::UiImage*>(control)) {
            if (!picture(dl, image->picture, a, b, s, image->color))
                dl->AddRectFilled(a, b, col(vec(image->color)), 6.f * s);
        } else if (auto* button = dynamic_cast<const eng::UiButton*>(control)) {
            const bool down = pressed == button;
            const bool over = hovered == button;
            const float alpha = button->interactable ? 1.f : 0.45f;
            const ImVec4 face = isWhite(button->color) ? withA(kInk, 0.92f * button->color.a) : vec(button->color);
            const ImVec4 fill = down ? withA(scaled(kBrass, 0.45f), face.w) : face;
            chamfered(dl, a, b, 8.f * s);
            dl->PathFillConvex(col(fill, alpha));
            decoFrame(dl, a, b, s * 0.8f, over || down ? kBrassLight : kBrass, alpha * std::max(face.w, 0.6f));
            const ImVec2 nudge = down ? ImVec2{0.f, 1.5f * s} : ImVec2{0.f, 0.f};
            if (!button->picture.empty()) {
                const float inset = std::min(r.w, r.h) * 0.18f;
                eng::Color tint = button->labelColor;
                tint.a *= button->interactable ? 1.f : 0.45f;
                picture(dl, button->picture, a + ImVec2{inset, inset} + nudge, b - ImVec2{inset, inset} + nudge, s,
                        tint);
            }
            if (!button->label.empty()) {
                eng::Color c = button->labelColor;
                c.a *= button->interactable ? 1.f : 0.45f;
                const std::vector<eng::TextRun> runs{{button->label, c, button->fontSize}};
                const auto lines = layoutText(runs, s, r.w - 12.f * s, true, [&](const eng::TextRun& run) {
                    return font(Deco, run.fontSize * s);
                });
                drawText(dl, lines, {r.x + nudge.x, r.y + nudge.y, r.w, r.h}, eng::Anchor::Center, s);
            }
        } else if (auto* toggle = dynamic_cast<const eng::UiToggle*>(control)) {
            const float alpha = toggle->interactable ? 1.f : 0.45f;
            const float box = std::min(r.h, 30.f * s);
            const ImVec2 p(a.x + 4.f * s, a.y + (r.h - box) * 0.5f), q(p.x + box, p.y + box);
            const ImVec4 face = isWhite(toggle->color) ? withA(kInk, 0.92f * toggle->color.a) : vec(toggle->color);
            dl->AddRectFilled(p, q, col(face, alpha), 3.f * s);
            dl->AddRect(p, q, col(hovered == toggle ? kBrassLight : kBrass, alpha), 3.f * s, 0, std::max(1.f, 2.f * s));
            if (toggle->isOn()) {
                const ImVec2 c = (p + q) * 0.5f;
                const float d = box * 0.28f;
                dl->AddQuadFilled({c.x, c.y - d}, {c.x + d, c.y}, {c.x, c.y + d}, {c.x - d, c.y}, col(kBrassLight, alpha));
            }
            if (!toggle->label.empty()) {
                eng::Color c = toggle->labelColor;
                c.a *= alpha;
                const std::vector<eng::TextRun> runs{{toggle->label, c, toggle->fontSize}};
                const float left = box + 14.f * s;
                const auto lines = layoutText(runs, s, r.w - left, false, [&](const eng::TextRun& run) {
                    return font(Deco, run.fontSize * s);
                });
                drawText(dl, lines, {r.x + left, r.y, r.w - left, r.h}, eng::Anchor::Left, s);
            }
        } else if (auto* stick = dynamic_cast<const eng::UiJoystick*>(control)) {
            const ImVec2 c = (a + b) * 0.5f;
            const float radius = std::min(r.w, r.h) * 0.5f;
            const float alpha = stick->interactable ? 1.f : 0.45f;
            dl->AddCircleFilled(c, radius, col(vec(stick->color), alpha), 40);
            dl->AddCircle(c, radius - 1.5f * s, col(kBrass, 0.8f * alpha), 40, std::max(1.f, 2.f * s));
            const ImVec2 thumb = c + ImVec2{stick->horizontal(), -stick->vertical()} * (radius * 0.6f);
            dl->AddCircleFilled(thumb, radius * 0.38f, col(scaled(kBrass, pressed == stick ? 1.1f : 0.85f), alpha), 32);
            dl->AddCircle(thumb, radius * 0.38f, col(kBrassLight, alpha), 32, std::max(1.f, 1.5f * s));
        }
    }
}

}  // namespace tolvane::app
