/*
 * Holds the logic behind the UI controls: it turns tagged text into styled runs, switches off the
 * other toggles of a group when one goes on, and keeps slider and joystick values in range.
 * parseRichText walks the text once with a stack of open tags, and markup it cannot read stays
 * visible as text. Groups keep no member list here but search the world on each call. Value
 * callbacks run after the new value is stored, and only if it changed.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> namedColor(std::string_view name) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named kNames[] = {
        {"white", {1.f, 1.f, 1.f, 1.f}},     {"black", {0.f, 0.f, 0.f, 1.f}},
        {"red", {1.f, 0.f, 0.f, 1.f}},       {"green", {0.f, 0.5f, 0.f, 1.f}},
        {"blue", {0.f, 0.f, 1.f, 1.f}},      {"yellow", {1.f, 0.92f, 0.016f, 1.f}},
        {"grey", {0.5f, 0.5f, 0.5f, 1.f}},   {"gray", {0.5f, 0.5f, 0.5f, 1.f}},
    };
    for (const auto& n : kNames)
        if (n.name == name) return n.color;
    return std::nullopt;
}

// Strips one matching pair of quotes. A lone or mismatched quote stays, so the value then fails to
// parse and its tag is shown as text.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// Bytes in the UTF-8 character at `at`, judged by its lead byte: 0xE2 gives 3. A stray
// continuation byte counts as 1 and a cut-off sequence ends with the text, so stepping by the
// result always advances within the text and never passes its end.
size_t letterLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, text.size() - at);
}

// Changes ASCII letters only; the bytes of longer UTF-8 characters are all 0x80 or above and pass
// through.
std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::optional<Color> parseHexColor(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    std::vector<int> d;
    for (char c : text) {
        const int v = hexDigit(c);
        if (v < 0) return std::nullopt;
        d.push_back(v);
    }
    auto channel = [&](size_t i, bool shortForm) {
        // Times 17 doubles a hex digit: 8 becomes 136, which is 0x88, so #f80 equals #ff8800.
        const int v = shortForm ? d[i] * 17 : d[2 * i] * 16 + d[2 * i + 1];
        return static_cast<float>(v) / 255.f;
    };
    if (d.size() == 3) return Color{channel(0, true), channel(1, true), channel(2, true), 1.f};
    if (d.size() == 6) return Color{channel(0, false), channel(1, false), channel(2, false), 1.f};
    if (d.size() == 8) return Color{channel(0, false), channel(1, false), channel(2, false), channel(3, false)};
    return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view text, Color color, float fontSize, FontStyle style) {
    struct Look {
        Color color;
        float size;
        bool bold, italic;
    };
    Look look{color, fontSize, style == FontStyle::Bold || style == FontStyle::BoldItalic,
              style == FontStyle::Italic || style == FontStyle::BoldItalic};
    // Saves the whole look from before the tag, so nested tags of one kind unwind correctly. The
    // tag view points into the input text or a literal, both of which outlast the stack.
    struct Open {
        std::string_view tag;
        Look before;
    };
    std::vector<Open> open;
    std::vector<TextRun> runs;
    std::string pending;

    // Ends the pending text as a run in the current look, so it has to be called before look
    // changes. Equal neighbours merge: "a<b></b>c" gives the single run "ac".
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run{std::move(pending), look.color, look.size, look.bold, look.italic};
        pending.clear();
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.color == run.color && last.fontSize == run.fontSize && last.bold == run.bold &&
                last.italic == run.italic) {
                last.text += run.text;
                return;
            }
        }
        runs.push_back(std::move(run));
    };

    // Applies one tag; false when it is not one we read (then it is text).
    auto apply = [&](std::string_view tag) {
        if (!tag.empty() && tag.front() == '/') {
            const std::string_view name = tag.substr(1);
            // Only the innermost open tag can close: in "<b><i>x</b>" the "</b>" stays as text.
            if (open.empty() || open.back().tag != name) return false;
            flush();
            look = open.back().before;
            open.pop_back();
            return true;
        }
        Look next = look;
        std::string_view name = tag;
        if (tag == "b") {
            next.bold = true;
        } else if (tag == "i") {
            next.italic = true;
        } else if (tag.starts_with("color=")) {
            name = "color";
            const std::string_view value = unquote(tag.substr(6));
            auto c = value.starts_with('#') ? parseHexColor(value) : namedColor(value);
            if (!c) return false;
            next.color = *c;
        } else if (tag.starts_with("size=")) {
            name = "size";
            const std::string_view value = unquote(tag.substr(5));
            float size = 0.f;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
            // The whole value must be a number, so "12px" is refused; the negated test also
            // refuses NaN.
            if (ec != std::errc{} || end != value.data() + value.size() || !(size > 0.f)) return false;
            next.size = size;
        } else {
            return false;
        }
        flush();
        open.push_back({name, look});
        look = next;
        return true;
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            // After a refused tag only the '<' is taken as text and the scan goes on from the next
            // character, so in "a < <b>b" the real tag is still found.
            if (close != std::string_view::npos && apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        pending += text[i];
        ++i;
    }
    flush();
    return runs;
}

std::string UiRichText::plainText() const {
    std::string out;
    for (const TextRun& run : runs()) out += run.text;
    return out;
}

std::vector<UiToggle*> UiToggleGroup::toggles() const {
    std::vector<UiToggle*> out;
    if (!attached() || !object().world()) return out;
    for (UiToggle* t : object().world()->findObjectsOfType<UiToggle>(true))
        if (t->group.get() == this) out.push_back(t);
    return out;
}

UiToggle* UiToggleGroup::firstOn() const {
    for (UiToggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

// Each toggle switched off runs its own callback before this one's. Those nested calls pass false
// and so skip the group loop. Switching off leaves the group alone, so it may end up with none on.
void UiToggle::setIsOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    if (on && group) {
        for (UiToggle* other : group->toggles())
            if (other != this && other->isOn()) other->setIsOn(false);
    }
    if (onValueChanged) onValueChanged(on);
}

// Longer vectors shrink to length 1 and keep their direction: (3, 4) becomes (0.6, 0.8).
void UiJoystick::setValue(Vec2 value) {
    const float len = glm::length(value);
    value_ = len > 1.f ? value / len : value;
}

// --- slider -----------------------------------------------------------------------

float UiSlider::clamped(float value) const {
    // minValue may exceed maxValue for a slider that runs backwards, but std::clamp needs its
    // bounds in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN falls to the low end here, since std::clamp would let it through.
    if (!std::isfinite(value)) return std::isinf(value) && value > 0.f ? hi : lo;
    return std::clamp(value, lo, hi);
}

void UiSlider::setValueWithoutNotify(float value) { value_ = clamped(value); }

void UiSlider::setValue(float value) {
    const float before = value_;
    value_ = clamped(value);
    // Compared after clamping, so pushing past an end already reached notifies nobody.
    if (value_ != before && onValueChanged) onValueChanged(value_);
}

void UiSlider::stepBy(int steps) {
    if (steps == 0) return;
    if (!(step > 0.f)) {
        // Without a step size, one step spans the whole range and the clamp stops it at an end.
        setValue(value_ + static_cast<float>(steps) * (maxValue - minValue));
        return;
    }
    // From the nearest step at or below (above, going down), so a value the
    // pointer left between steps moves to the next round one.
    const float at = (value_ - minValue) / step;
    // The 1e-4 absorbs rounding, so 2.99999 steps counts as 3 and going up reaches 4. With
    // minValue 0, step 0.1 and value 0.25, at is 2.5: up gives 0.3, down gives 0.2.
    const float base = steps > 0 ? std::floor(at + 1e-4f) : std::ceil(at - 1e-4f);
    setValue(minValue + (base + static_cast<float>(steps)) * step);
}

float sliderFractionAt(const ScreenRect& rect, float x) {
    // The track is inset by half the height at each end, capped at a quarter of the width so that
    // half of it remains. A rect at x = 0, 200 wide and 20 high, has a track from 10 to 190, and x
    // = 100 gives 0.5.
    const float inset = std::min(rect.h * 0.5f, rect.w * 0.25f);
    const float track = rect.w - 2.f * inset;
    if (track <= 0.f) return 0.f;
    return std::clamp((x - rect.x - inset) / track, 0.f, 1.f);
}

float UiSlider::fraction() const {
    // The span is negative on a backwards slider and the signs cancel: from 10 down to 0, value
    // 2.5 gives 0.75.
    const float span = maxValue - minValue;
    return span == 0.f ? 0.f : (value_ - minValue) / span;
}

}  // namespace eng
