#pragma once
// On-screen controls as data: labels, rich labels, images, buttons, toggles
// and the joystick. Each is a component, so a control is shown exactly while
// its object is active in the hierarchy and the component is enabled; the
// program draws them (app/), the UiSystem hit-tests them.
//
// Drawing order is the hierarchy: root objects in engine order, each object
// before its children, children in attach order, components in order; a
// canvas with a higher sortOrder draws over one with a lower. What is drawn
// last is on top and gets the pointer first.
//
// Callbacks are copied with the component when a template is instantiated;
// ones that capture a particular object are best set when the copy wakes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/render.h"
#include "engine/core/ref.h"
#include "engine/ui/layout.h"

namespace eng {

// --- colours ----------------------------------------------------------------

// "#rgb", "#rrggbb" or "#rrggbbaa"; null when malformed.
std::optional<Color> parseHexColor(std::string_view text);
inline Color withAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

// --- text -------------------------------------------------------------------

// The labels' upper case: a to z become A to Z; every other byte, those of
// UTF-8 sequences included, stays as it is.
std::string upperCase(std::string_view text);
// The bytes of the letter that starts at `at`: its whole UTF-8 sequence, cut
// at the end of the text. Typing a text letter by letter goes by these, so
// that a label never shows half of one.
size_t letterLength(std::string_view text, size_t at);

// --- canvas -----------------------------------------------------------------

// Optional: sets the reference resolution and stacking of the controls on
// its object and below. Controls without a canvas use the defaults.
class UiCanvas final : public ComponentOf<UiCanvas> {
public:
    Vec2 referenceResolution{1280.f, 720.f};
    float match = 0.5f;  // 0: follow the screen width, 1: the height
    int sortOrder = 0;   // higher draws on top

    float scaleFor(Vec2 screen) const { return canvasScale(referenceResolution, screen, match); }
};

// --- controls -----------------------------------------------------------------

class UiControl : public Component {
public:
    UiRect rect;

    // Drawn and hit-tested now.
    bool shown() const { return isActiveAndEnabled(); }
    // Takes the pointer when it is the topmost control under it: either
    // handles it (buttons, toggles, the joystick) or stops it reaching what
    // lies below (a panel).
    virtual bool catchesPointer() const { return false; }
    // Handles presses; a non-interactive control passes a press it catches
    // to the nearest interactive control on an ancestor object (an icon on a
    // button presses the button).
    virtual bool interactive() const { return false; }
    // Responds to presses now; an interactive control that does not still
    // catches the pointer, it just does nothing with it.
    virtual bool acceptsPresses() const { return false; }
};

enum class FontStyle { Regular, Bold, Italic, BoldItalic };

class UiText : public ComponentOf<UiText, UiControl> {
public:
    std::string text;
    Color color{0.93f, 0.87f, 0.72f, 1.f};
    float fontSize = 24.f;  // reference pixels
    Anchor alignment = Anchor::TopLeft;
    FontStyle style = FontStyle::Regular;
    bool wrap = true;  // break lines at the rectangle's width
    bool blocksPointer = false;
    // Drawn in the face of the buttons' own labels, for a label laid on a
    // button: it dims with the button when that cannot be pressed.
    bool buttonFace = false;

    bool catchesPointer() const override { return blocksPointer; }
};

// A run of text with one look, from a rich label's markup.
struct TextRun {
    std::string text;  // may hold line breaks
    Color color;
    float fontSize = 24.f;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

// Markup: <b>..</b>, <i>..</i>, <color=#rrggbb[aa]>..</color> (or a few
// names: white, black, red, green, blue, yellow, grey),
// <size=N>..</size>. Tags nest; a tag that does not parse, or a closing tag
// that does not match, stays in the text as written.
std::vector<TextRun> parseRichText(std::string_view text, Color color, float fontSize, FontStyle style);

class UiRichText final : public ComponentOf<UiRichText, UiText> {
public:
    std::vector<TextRun> runs() const { return parseRichText(text, color, fontSize, style); }
    // The text without its markup (what a reader of the label sees).
    std::string plainText() const;
};

// A picture: a name the program draws ("panel", "heart", "gun", "arrow_up",
// ...; an unknown name draws as a plain rounded rectangle) or a file under
// the assets folder, tinted by the colour.
class UiImage final : public ComponentOf<UiImage, UiControl> {
public:
    std::string picture = "panel";
    Color color{1.f, 1.f, 1.f, 1.f};
    bool blocksPointer = true;

    bool catchesPointer() const override { return blocksPointer; }
};

class UiButton final : public ComponentOf<UiButton, UiControl> {
public:
    std::string label;
    std::string picture;  // drawn on the face; empty for none
    Color color{0.16f, 0.12f, 0.09f, 0.92f};
    Color labelColor{0.93f, 0.8f, 0.5f, 1.f};
    float fontSize = 24.f;
    bool interactable = true;
    // Set by the UiSystem while the keys would press it (focus.h); drawn as
    // a brass outline.
    bool focused = false;

    // onPress when the pointer goes down on the button; onRelease when it
    // comes up again, wherever it is, or when the button is hidden or made
    // non-interactable while held, so every press gets its release;
    // onClick after onRelease if the pointer came up over the button.
    std::function<void()> onClick;
    std::function<void()> onPress;
    std::function<void()> onRelease;

    bool catchesPointer() const override { return true; }
    bool interactive() const override { return true; }
    bool acceptsPresses() const override { return interactable; }
};

class UiToggle;

// At most one toggle of a group is on. The group's toggles are those whose
// `group` points at it, active or not.
class UiToggleGroup final : public ComponentOf<UiToggleGroup> {
public:
    bool allowSwitchOff = false;  // a click on the toggle that is on may turn it off

    std::vector<UiToggle*> toggles() const;  // in engine order
    UiToggle* firstOn() const;
};

class UiToggle final : public ComponentOf<UiToggle, UiControl> {
public:
    std::string label;
    Color color{0.16f, 0.12f, 0.09f, 0.92f};
    Color labelColor{0.93f, 0.8f, 0.5f, 1.f};
    float fontSize = 24.f;
    bool interactable = true;
    Ref<UiToggleGroup> group;
    // After the value changed, with the new value.
    std::function<void(bool)> onValueChanged;

    bool isOn() const { return on_; }
    // Turning one on turns the others of its group off (each notified).
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { on_ = on; }

    bool catchesPointer() const override { return true; }
    bool interactive() const override { return true; }
    bool acceptsPresses() const override { return interactable; }

private:
    bool on_ = false;
};

// A value on a horizontal track: a press or a drag puts the thumb under the
// pointer, and the keys step it. Any range with minValue below maxValue.
class UiSlider final : public ComponentOf<UiSlider, UiControl> {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    float step = 0.1f;  // one key press; the pointer sets any value in range
    Color color{0.16f, 0.12f, 0.09f, 0.92f};
    bool interactable = true;
    // After the value changed, with the new value.
    std::function<void(float)> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (NaN reads as minValue); notifies when it changed.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // `steps` key presses up (or down, negative), landing on a multiple of
    // `step` from minValue so that keys and the pointer meet on round values.
    void stepBy(int steps);
    // Where the value lies in the range: 0 at minValue, 1 at maxValue.
    float fraction() const;
    void setFraction(float fraction) { setValue(minValue + fraction * (maxValue - minValue)); }

    bool catchesPointer() const override { return true; }
    bool interactive() const override { return true; }
    bool acceptsPresses() const override { return interactable; }

private:
    float clamped(float value) const;
    float value_ = 0.f;
};

// A slider's track runs across its rectangle inset by half the height at
// each end (room for the thumb); the fraction of the track at x, in [0, 1].
float sliderFractionAt(const ScreenRect& rect, float x);

// A thumb dragged inside a circle: value in [-1, 1] per axis within the unit
// circle, x to the right, y up; back to zero on release.
class UiJoystick final : public ComponentOf<UiJoystick, UiControl> {
public:
    Color color{0.16f, 0.12f, 0.09f, 0.6f};
    bool interactable = true;

    Vec2 value() const { return value_; }
    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    void setValue(Vec2 value);  // clamped to the unit circle

    bool catchesPointer() const override { return true; }
    bool interactive() const override { return true; }
    bool acceptsPresses() const override { return interactable; }

private:
    Vec2 value_{0.f};
};

}  // namespace eng
