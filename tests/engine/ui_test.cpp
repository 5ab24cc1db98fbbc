// The on-screen controls: layout, hit testing, press / release / click, toggles,
// the joystick and rich text markup.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_driver.h"

using eng::Anchor;
using eng::Object;
using eng::ScreenRect;
using eng::UiButton;
using eng::UiRect;
using eng::Vec2;
using testing_support::SceneDriver;

namespace {

using Strings = std::vector<std::string>;

// Compares side by side rather than as one value, so a failure names the coordinate that is off.
// The tolerance of 1e-3 absorbs float rounding from scaled offsets and sizes.
void expectRectNear(const ScreenRect& got, const ScreenRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.w, want.w, 1e-3f);
    EXPECT_NEAR(got.h, want.h, 1e-3f);
}

// --- layout ---------------------------------------------------------------------

struct PlaceCase {
    // Becomes the suffix of the generated test's name, so it has to be unique within the table and
    // made of letters, digits and underscores.
    const char* name;
    UiRect rect;
    ScreenRect parent;
    // Multiplies the offset and the size of rect but not parent, which is already in screen
    // pixels.
    float scale;
    ScreenRect expected;
};

class PlaceRect : public ::testing::TestWithParam<PlaceCase> {};

// The offset is measured from the anchored edge and y grows downwards, so insets from the right or
// bottom are negative. BottomRightInset gives x = 1280 - 10 - 100 = 1170 and y = 720 - 10 - 50 =
// 660.
TEST_P(PlaceRect, PutsTheAnchoredCornerAtTheScaledOffset) {
    const PlaceCase& c = GetParam();
    expectRectNear(eng::placeRect(c.rect, c.parent, c.scale), c.expected);
}

const ScreenRect kScreen720{0, 0, 1280, 720};
const ScreenRect kScreen1080{0, 0, 1920, 1080};

// CentreScaled: 200 x 100 at 1.5 is 300 x 150, so x = (1920 - 300) / 2 = 810 and y = (1080 - 150)
// / 2 = 465. In the offset parent, x = 100 + 400 - 40 - 200 = 260. Stretch ignores the size and
// insets both sides: 1280 - 2 * 20 = 1240. An inset wider than the parent leaves a width of 0, not
// a negative one.
INSTANTIATE_TEST_SUITE_P(
    Anchors, PlaceRect,
    ::testing::Values(
        PlaceCase{"TopLeftInset", {Anchor::TopLeft, {10, 20}, {100, 50}}, kScreen720, 1.f, {10, 20, 100, 50}},
        PlaceCase{"BottomRightInset", {Anchor::BottomRight, {-10, -10}, {100, 50}}, kScreen720, 1.f,
                  {1170, 660, 100, 50}},
        PlaceCase{"CentreScaled", {Anchor::Center, {0, 0}, {200, 100}}, kScreen1080, 1.5f, {810, 465, 300, 150}},
        PlaceCase{"TopEdgeScaledOffset", {Anchor::Top, {0, 30}, {400, 60}}, kScreen1080, 1.5f, {660, 45, 600, 90}},
        PlaceCase{"BottomLeftScaled", {Anchor::BottomLeft, {20, -20}, {80, 80}}, kScreen1080, 1.5f,
                  {30, 930, 120, 120}},
        PlaceCase{"RightEdgeInsideAParent", {Anchor::Right, {-20, 0}, {100, 100}}, {100, 100, 400, 200}, 2.f,
                  {260, 100, 200, 200}},
        PlaceCase{"StretchInset", {Anchor::Stretch, {10, 20}, {1, 1}}, kScreen720, 2.f, {20, 40, 1240, 640}},
        PlaceCase{"StretchInsetWiderThanParent", {Anchor::Stretch, {700, 0}, {1, 1}}, kScreen720, 1.f,
                  {700, 0, 0, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaleCase {
    const char* name;
    Vec2 screen;
    // Weight between the two ratios: 0 takes the width ratio, 1 the height ratio.
    float match;
    float expected;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

// The blend is geometric, not linear. For 2560 x 720 against the 1280 x 720 reference the ratios
// are 2 and 1, and a match of 0.5 gives sqrt(2), about 1.414, where a linear mean would give 1.5.
// When both ratios agree the match has no effect. A zero-sized screen yields 1, so the layout does
// not collapse to a scale of 0.
TEST_P(CanvasScale, BlendsWidthAndHeightRatios) {
    const ScaleCase& c = GetParam();
    EXPECT_NEAR(eng::canvasScale({1280, 720}, c.screen, c.match), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScale,
    ::testing::Values(ScaleCase{"ReferenceIsOne", {1280, 720}, 0.5f, 1.f},
                      ScaleCase{"SameAspectScalesEvenly", {1920, 1080}, 0.3f, 1.5f},
                      ScaleCase{"WideFollowsWidth", {2560, 720}, 0.f, 2.f},
                      ScaleCase{"WideFollowsHeight", {2560, 720}, 1.f, 1.f},
                      ScaleCase{"WideBalanced", {2560, 720}, 0.5f, std::sqrt(2.f)},
                      ScaleCase{"NarrowBalanced", {640, 720}, 0.5f, std::sqrt(0.5f)},
                      ScaleCase{"ZeroScreenFallsBackToOne", {0, 0}, 0.5f, 1.f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a scene with controls ---------------------------------------------------------

class Ui : public ::testing::Test {
protected:
    // Has to stay declared before ui, whose initializer already uses the world; members are
    // initialized in declaration order.
    SceneDriver d;
    eng::UiSystem& ui = d.world().addSystem<eng::UiSystem>(d.world());
    Strings journal;

    // Wires all three callbacks to the shared journal, so a test can check which ones ran and in
    // what order across several buttons. Pass a parent to hang the control under another object.
    // The rect may be changed through the returned reference.
    UiButton& button(const std::string& name, UiRect rect, Object* parent = nullptr) {
        auto& b = d.world().createObject(name, parent).addComponent<UiButton>();
        b.rect = rect;
        // The name is captured by copy because the callbacks outlive this call and a reference to
        // the parameter would dangle.
        b.onPress = [this, name] { journal.push_back(name + ".press"); };
        b.onRelease = [this, name] { journal.push_back(name + ".release"); };
        b.onClick = [this, name] { journal.push_back(name + ".click"); };
        return b;
    }
    // Centred 200 x 100 at the reference resolution: covers (540..740, 310..410).
    static UiRect middle() { return {Anchor::Center, {0, 0}, {200, 100}}; }
    // Lies inside middle() as long as the screen keeps the reference size of 1280 x 720; a test
    // that resizes the screen needs another point.
    static constexpr Vec2 kMiddle{640, 360};

    // Hands over the entries and leaves the journal empty, so each expectation covers what
    // happened since the previous call. Calling it without using the result discards earlier
    // entries.
    Strings take() {
        Strings out;
        out.swap(journal);
        return out;
    }
    // Asks for a fresh layout on each call, so a changed screen size or rect shows up without
    // stepping a frame. The control is matched by address. One that is not laid out records a
    // failure and returns an empty rect, because a gtest fatal assertion cannot be used in a
    // function that returns a value.
    ScreenRect placedRect(const eng::UiControl& c) {
        for (const auto& p : ui.layout())
            if (p.control == &c) return p.rect;
        ADD_FAILURE() << "control not laid out";
        return {};
    }
};

// The label hangs in the panel: x = 100 + 400 - 10 - 50 = 440 and y = 100 + 300 - 10 - 20 = 370.
// The corner text sits under the same panel, but its object carries a canvas, so it is measured
// from the screen: 1280 - 10 - 50 = 1220 and 720 - 10 - 20 = 690.
TEST_F(Ui, ChildRectsHangInTheirParentControlAndCanvasesResetToTheScreen) {
    auto& panel = d.world().createObject("panel");
    panel.addComponent<eng::UiImage>().rect = {Anchor::TopLeft, {100, 100}, {400, 300}};
    auto& label = d.world().createObject("label", &panel).addComponent<eng::UiText>();
    label.rect = {Anchor::BottomRight, {-10, -10}, {50, 20}};
    auto& overlay = d.world().createObject("overlay", &panel);
    overlay.addComponent<eng::UiCanvas>();
    auto& corner = overlay.addComponent<eng::UiText>();
    corner.rect = {Anchor::BottomRight, {-10, -10}, {50, 20}};

    expectRectNear(placedRect(label), {440, 370, 50, 20});
    expectRectNear(placedRect(corner), {1220, 690, 50, 20});

    // The scale becomes 1.5, which makes the panel (150, 150, 600, 450). The label is then 75 x 30
    // at x = 750 - 15 - 75 = 660 and y = 600 - 15 - 30 = 555.
    d.input().setScreenSize(1920, 1080);
    expectRectNear(placedRect(label), {660, 555, 75, 30});
}

// The group object has no control of its own, so the label takes the nearest control further up as
// its parent rect: 100 + 5 = 105 on both axes.
TEST_F(Ui, AnEmptyObjectBetweenControlsDoesNotMoveTheChild) {
    auto& panel = d.world().createObject("panel");
    panel.addComponent<eng::UiImage>().rect = {Anchor::TopLeft, {100, 100}, {400, 300}};
    auto& group = d.world().createObject("group", &panel);
    auto& label = d.world().createObject("label", &group).addComponent<eng::UiText>();
    label.rect = {Anchor::TopLeft, {5, 5}, {50, 20}};
    expectRectNear(placedRect(label), {105, 105, 50, 20});
}

// ui.click runs press, release and click at once, without Input or a frame step, and returns the
// control that took them. It returns null when nothing took the click, so the result may be
// dereferenced only where a hit is expected.
TEST_F(Ui, TheLaterSiblingIsOnTopAndTakesTheClick) {
    button("under", middle());
    button("over", middle());
    EXPECT_EQ(ui.click(kMiddle)->object().name(), "over");
    EXPECT_EQ(take(), (Strings{"over.press", "over.release", "over.click"}));
    // Outside both: nothing.
    EXPECT_EQ(ui.click({10, 10}), nullptr);
    EXPECT_TRUE(take().empty());
}

// Layout order is depth first: a parent, then its whole subtree, then the next sibling. The child
// therefore comes before the sibling although it was created after it. The click goes to the last
// entry covering the point, which is the sibling.
TEST_F(Ui, AChildIsDrawnOverItsParentEvenWhenCreatedFirstInAnotherBranch) {
    auto& parent = button("parent", middle());
    button("sibling", middle());  // created before the child, drawn before it too
    button("child", {Anchor::Center, {0, 0}, {50, 50}}, &parent.object());
    const auto order = ui.layout();
    // Fatal on a mismatch, because the indexing below would otherwise read past the end.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].control->object().name(), "parent");
    EXPECT_EQ(order[1].control->object().name(), "child");
    EXPECT_EQ(order[2].control->object().name(), "sibling");
    EXPECT_EQ(ui.click(kMiddle)->object().name(), "sibling");
}

// The hud is created first and would lie underneath by creation order; its canvas's sort order of
// 5 lifts the whole subtree over the button that has no canvas.
TEST_F(Ui, AHigherCanvasSortOrderWinsOverCreationOrder) {
    auto& hud = d.world().createObject("hud");
    hud.addComponent<eng::UiCanvas>().sortOrder = 5;
    button("onHud", middle(), &hud);
    button("later", middle());
    EXPECT_EQ(ui.click(kMiddle)->object().name(), "onHud");
}

// The icon covers the whole button and is what the pointer hits first. The press then passes up to
// the button it hangs under, so the result is the button and not the image.
TEST_F(Ui, AnIconOnAButtonPressesTheButton) {
    auto& b = button("gun", middle());
    auto& icon = d.world().createObject("icon", &b.object()).addComponent<eng::UiImage>();
    icon.rect = {Anchor::Stretch, {0, 0}, {}};
    EXPECT_EQ(ui.click(kMiddle), &b);
    EXPECT_EQ(take(), (Strings{"gun.press", "gun.release", "gun.click"}));
}

// Text lets the pointer through by default, while an image stops it. With no button above it in
// the tree, the full-screen panel swallows the click and the result is null. Clearing
// blocksPointer opens the way to the button again.
TEST_F(Ui, APanelOverAButtonBlocksItButALabelDoesNot) {
    button("b", middle());
    auto& label = d.world().createObject("label").addComponent<eng::UiText>();
    label.rect = middle();
    EXPECT_NE(ui.click(kMiddle), nullptr);
    // Drops the entries of the first click, so the check for an empty journal below covers the
    // blocked click alone.
    take();

    auto& panel = d.world().createObject("panel").addComponent<eng::UiImage>();
    panel.rect = {Anchor::Stretch, {0, 0}, {}};
    EXPECT_EQ(ui.click(kMiddle), nullptr);
    EXPECT_TRUE(take().empty());

    panel.blocksPointer = false;
    EXPECT_NE(ui.click(kMiddle), nullptr);
}

// Being non-interactable is different from being hidden: the button still stops the pointer, so
// the one under it gets nothing either.
TEST_F(Ui, ANonInteractableButtonSwallowsTheClickWithoutCallbacks) {
    button("under", middle());
    auto& over = button("over", middle());
    over.interactable = false;
    EXPECT_EQ(ui.click(kMiddle), nullptr);
    EXPECT_TRUE(take().empty());
}

enum class HideBy { ObjectInactive, ParentInactive, ComponentDisabled };

// Takes its parameter through WithParamInterface because Ui already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class HiddenButton : public Ui, public ::testing::WithParamInterface<HideBy> {};

// Whichever way the button is hidden, it has to vanish from the layout and from hit testing
// together. A hidden button that still took the pointer would swallow clicks meant for the one
// below.
TEST_P(HiddenButton, IsNeitherDrawnNorClickedAndLetsTheClickThrough) {
    button("under", middle());
    auto& holder = d.world().createObject("holder");
    auto& over = button("over", middle(), &holder);
    switch (GetParam()) {
        case HideBy::ObjectInactive: over.object().setActive(false); break;
        case HideBy::ParentInactive: holder.setActive(false); break;
        case HideBy::ComponentDisabled: over.setEnabled(false); break;
    }
    for (const auto& p : ui.layout()) EXPECT_NE(p.control, &over);
    EXPECT_EQ(ui.click(kMiddle)->object().name(), "under");
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenButton,
                         ::testing::Values(HideBy::ObjectInactive, HideBy::ParentInactive,
                                           HideBy::ComponentDisabled));

// --- the pointer through Input -------------------------------------------------

// Notes its update hook, to place callbacks within the frame.
class UpdateNote : public eng::ComponentOf<UpdateNote> {
public:
    // Has to be set before the first step, since update() writes through it without a check.
    Strings* journal = nullptr;
    void update() override { journal->push_back("update"); }
};

TEST_F(Ui, AHeldButtonGetsOnePressThenReleaseAndClickWhenLetGo) {
    button("up", middle());
    d.world().createObject("hooks").addComponent<UpdateNote>().journal = &journal;
    d.step();
    // Drops the "update" entry of the warm-up frame, so the next expectation starts from an empty
    // journal.
    take();

    d.input().mouseMove(kMiddle);
    d.input().mouseButtonDown();
    d.step();
    // At the start of the frame, so this frame's hooks already see the press.
    EXPECT_EQ(take(), (Strings{"up.press", "update"}));
    EXPECT_EQ(ui.pressed()->object().name(), "up");
    // Holding the button adds no further press; the three entries are the hook's, one per frame.
    d.step(3);
    EXPECT_EQ(take(), (Strings{"update", "update", "update"}));

    d.input().mouseButtonUp();
    d.step();
    EXPECT_EQ(take(), (Strings{"up.release", "up.click", "update"}));
    EXPECT_EQ(ui.pressed(), nullptr);
}

// The journal is read at the end only, so the test fixes the order and the missing click, not the
// frame in which the release arrives.
TEST_F(Ui, LettingGoOffTheButtonReleasesWithoutAClick) {
    button("up", middle());
    d.input().mouseMove(kMiddle);
    d.input().mouseButtonDown();
    d.step();
    d.input().mouseMove({10, 10});
    d.step();
    d.input().mouseButtonUp();
    d.step();
    EXPECT_EQ(take(), (Strings{"up.press", "up.release"}));
}

// Both the down and the up reach Input before the frame is stepped, so the system has to act on
// both edges and not just on the button's state at the start of the frame. The two further steps
// show that the click is not replayed.
TEST_F(Ui, AClickWithinOneFrameIsPressReleaseAndClick) {
    button("b", middle());
    d.input().click(kMiddle);
    d.step();
    EXPECT_EQ(take(), (Strings{"b.press", "b.release", "b.click"}));
    d.step(2);
    EXPECT_TRUE(take().empty());
}

// Hiding the held button brings its release on the next frame. After that nothing is held, so the
// real button-up causes neither a second release nor a click, although the button is visible again
// and the pointer is still over it.
TEST_F(Ui, AButtonHiddenWhileHeldIsReleasedOnceAndNotClicked) {
    auto& b = button("b", middle());
    d.input().mouseMove(kMiddle);
    d.input().mouseButtonDown();
    d.step();
    b.object().setActive(false);
    d.step();
    EXPECT_EQ(take(), (Strings{"b.press", "b.release"}));
    b.object().setActive(true);
    d.input().mouseButtonUp();
    d.step();
    EXPECT_TRUE(take().empty());
}

// The pointer is still down and over the button here; losing interactability alone ends the press.
TEST_F(Ui, AButtonMadeNonInteractableWhileHeldIsReleased) {
    auto& b = button("b", middle());
    d.input().mouseMove(kMiddle);
    d.input().mouseButtonDown();
    d.step();
    b.interactable = false;
    d.step();
    EXPECT_EQ(take(), (Strings{"b.press", "b.release"}));
}

// No release is delivered, since the callbacks went with the component. What counts is that the
// system drops its pointer to the pressed control; b is not touched after the destroy call.
TEST_F(Ui, AButtonDestroyedWhileHeldIsForgotten) {
    auto& b = button("b", middle());
    d.input().mouseMove(kMiddle);
    d.input().mouseButtonDown();
    d.step();
    d.world().destroy(b.object());
    d.step();
    d.input().mouseButtonUp();
    d.step();
    EXPECT_EQ(take(), (Strings{"b.press"}));
    EXPECT_EQ(ui.pressed(), nullptr);
}

// The press callback deactivates the button in the middle of handling the input. The release still
// comes, so press and release stay paired, but there is no click because the button is hidden by
// then.
TEST_F(Ui, AButtonThatHidesItselfOnPressStillGetsItsRelease) {
    auto& b = button("b", middle());
    b.onPress = [&] {
        journal.push_back("b.press");
        b.object().setActive(false);
    };
    d.input().click(kMiddle);
    d.step();
    EXPECT_EQ(take(), (Strings{"b.press", "b.release"}));
}

TEST_F(Ui, AThrowingCallbackIsLoggedAndTheNextClickStillWorks) {
    auto& b = button("b", middle());
    b.onClick = [] { throw std::runtime_error("boom"); };
    eng::log::Capture log;
    d.input().click(kMiddle);
    d.step();
    // Counted before the second click, which throws the same message again.
    EXPECT_EQ(log.count("boom"), 1);
    // The replaced onClick writes no journal entry, so press and release are all that can appear.
    // Seeing the same pair after the second click shows that the exception left no button stuck as
    // pressed.
    EXPECT_EQ(take(), (Strings{"b.press", "b.release"}));
    d.input().click(kMiddle);
    d.step();
    EXPECT_EQ(take(), (Strings{"b.press", "b.release"}));
}

// Uses a plain TEST because the Ui fixture adds its system with the world passed in. The direct
// ui.click comes after a step, as the system has no world before its first frame.
TEST(UiSystemBinding, ASystemAddedWithoutItsWorldBindsOnTheFirstFrame) {
    SceneDriver d;
    auto& ui = d.world().addSystem<eng::UiSystem>();
    int clicks = 0;
    auto& b = d.world().createObject("b").addComponent<UiButton>();
    b.rect = {Anchor::Center, {0, 0}, {200, 100}};
    b.onClick = [&] { ++clicks; };
    d.input().click({640, 360});
    d.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.click({640, 360}), &b);
}

// --- toggles -------------------------------------------------------------------

class Toggles : public Ui {
protected:
    eng::UiToggleGroup* group = nullptr;
    std::vector<eng::UiToggle*> toggles;

    // Three toggles side by side under a group object, the first one on.
    void makeGroup(Object* parent = nullptr) {
        auto& g = d.world().createObject("group", parent);
        group = &g.addComponent<eng::UiToggleGroup>();
        // Forgets the pointers of an earlier call, so that indices start from 0 for the new group.
        toggles.clear();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "t" + std::to_string(i);
            auto& t = d.world().createObject(name, &g).addComponent<eng::UiToggle>();
            // The columns are 100 wide and touch each other: t0 covers x 0..100, t1 100..200 and
            // t2 200..300, all with y 0..50.
            t.rect = {Anchor::TopLeft, {100.f * static_cast<float>(i), 0}, {100, 50}};
            t.group = group;
            t.onValueChanged = [this, name](bool on) { journal.push_back(name + (on ? ".on" : ".off")); };
            toggles.push_back(&t);
        }
        // Set without notifying, so the journal is still empty when a test begins.
        toggles[0]->setIsOnWithoutNotify(true);
    }
    // Centre of toggle i in the reference layout; at(2) is (250, 25). It holds only for a group
    // laid out directly on the screen.
    static Vec2 at(int i) { return {50.f + 100.f * static_cast<float>(i), 25.f}; }
};

// The off callback comes before the on callback, so a listener is not told of a new choice while
// the old one still counts as chosen.
TEST_F(Toggles, TurningOneOnTurnsTheOthersOffFirst) {
    makeGroup();
    ui.click(at(2));
    EXPECT_EQ(take(), (Strings{"t0.off", "t2.on"}));
    EXPECT_EQ(group->firstOn(), toggles[2]);
    ui.click(at(1));
    EXPECT_EQ(take(), (Strings{"t2.off", "t1.on"}));
}

// Clicking the toggle that is on neither changes it nor notifies. With allowSwitchOff the same
// click leaves the group with nothing on, and firstOn() then returns null.
TEST_F(Toggles, TheToggleThatIsOnStaysOnUnlessTheGroupAllowsSwitchingOff) {
    makeGroup();
    ui.click(at(0));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(toggles[0]->isOn());

    group->allowSwitchOff = true;
    ui.click(at(0));
    EXPECT_EQ(take(), (Strings{"t0.off"}));
    EXPECT_EQ(group->firstOn(), nullptr);
}

// Exclusion covers members that are not visible; otherwise two toggles would be on once the
// inactive one came back.
TEST_F(Toggles, AnInactiveToggleOfTheGroupIsSwitchedOffToo) {
    makeGroup();
    toggles[0]->object().setActive(false);
    toggles[1]->setIsOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
}

TEST_F(Toggles, CopiesFromATemplateKeepTheirOwnGroup) {
    eng::Template tmpl("menu");
    auto& g = tmpl.create("group");
    auto& group0 = g.addComponent<eng::UiToggleGroup>();
    for (int i = 0; i < 2; ++i) {
        auto& t = tmpl.create("t" + std::to_string(i), &g).addComponent<eng::UiToggle>();
        // Points at the group inside the template. Each instantiated copy has to be redirected to
        // its own group, or a change in one menu would reach into the others.
        t.group = &group0;
        t.setIsOnWithoutNotify(i == 0);
    }
    Object& a = d.world().instantiate(tmpl);
    Object& b = d.world().instantiate(tmpl);
    auto* groupA = a.findChild("group")->getComponent<eng::UiToggleGroup>();
    auto* groupB = b.findChild("group")->getComponent<eng::UiToggleGroup>();
    ASSERT_EQ(groupA->toggles().size(), 2u);
    // Switches within the first copy. The second copy still having its toggle 0 on shows that the
    // two share no group.
    groupA->toggles()[1]->setIsOn(true);
    EXPECT_FALSE(groupA->toggles()[0]->isOn());
    EXPECT_TRUE(groupB->toggles()[0]->isOn());
    EXPECT_FALSE(groupB->toggles()[1]->isOn());
}

TEST_F(Toggles, AToggleWithoutAGroupFlipsOnEachClick) {
    auto& t = d.world().createObject("sound").addComponent<eng::UiToggle>();
    t.rect = middle();
    ui.click(kMiddle);
    EXPECT_TRUE(t.isOn());
    ui.click(kMiddle);
    EXPECT_FALSE(t.isOn());
}

// --- joystick ----------------------------------------------------------------------

TEST_F(Ui, TheJoystickFollowsTheDragWithinTheUnitCircleAndReturnsToZero) {
    // The offset from the centre is divided by the radius: (690 - 640) / 100 = 0.5. At (640, 60)
    // the pointer is 300 above the centre, a length of 3 that is clamped to 1. Screen y grows
    // downwards while vertical() grows upwards, hence the positive sign.
    auto& stick = d.world().createObject("stick").addComponent<eng::UiJoystick>();
    stick.rect = {Anchor::Center, {0, 0}, {200, 200}};  // radius 100 around (640, 360)
    d.input().mouseMove({690, 360});
    d.input().mouseButtonDown();
    d.step();
    EXPECT_NEAR(stick.horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick.vertical(), 0.f, 1e-4f);

    d.input().mouseMove({640, 60});  // far above: clamped, y up
    d.step();
    EXPECT_NEAR(stick.horizontal(), 0.f, 1e-4f);
    EXPECT_NEAR(stick.vertical(), 1.f, 1e-4f);

    d.input().mouseButtonUp();
    d.step();
    EXPECT_EQ(stick.value(), Vec2(0.f));
}

// --- slider ---------------------------------------------------------------------

TEST_F(Ui, TheSliderPutsItsValueUnderThePointerAlongItsTrackAndKeepsItOnRelease) {
    // The value follows the pointer's share of the track: (640 - 460) / 360 = 0.5 gives 2 + 0.5 *
    // 4 = 4, and (550 - 460) / 360 = 0.25 gives 3. Positions past the end clamp to maxValue even
    // when the pointer has left the control, because the slider stays held.
    auto& slider = d.world().createObject("slider").addComponent<eng::UiSlider>();
    // 440 .. 840 wide, 40 high: the track runs from 460 to 820.
    slider.rect = {Anchor::Center, {0, 0}, {400, 40}};
    slider.minValue = 2.f;
    slider.maxValue = 6.f;
    std::vector<float> heard;
    slider.onValueChanged = [&](float v) { heard.push_back(v); };

    d.input().mouseMove({640, 360});
    d.input().mouseButtonDown();
    d.step();
    EXPECT_NEAR(slider.value(), 4.f, 1e-4f);
    d.input().mouseMove({1200, 100});  // past the end and off the slider: held, clamped
    d.step();
    EXPECT_EQ(slider.value(), 6.f);
    d.input().mouseMove({550, 360});
    d.step();
    d.input().mouseButtonUp();
    d.step();
    EXPECT_NEAR(slider.value(), 3.f, 1e-4f);
    ASSERT_EQ(heard.size(), 3u) << "once per change, not per frame held";
    d.step();
    EXPECT_NEAR(slider.value(), 3.f, 1e-4f) << "unlike the joystick it stays";

    slider.interactable = false;
    // The right end of the track, which would set 6 if the slider still reacted.
    ui.click({820, 360});
    EXPECT_NEAR(slider.value(), 3.f, 1e-4f);
}

struct StepCase {
    float from;
    int steps;
    float expected;
};

class SliderSteps : public ::testing::TestWithParam<StepCase> {};

// No UiSystem is needed, as stepBy works on the component alone. The setter keeps 0.6 as it is:
// one step down gives 0.5, where rounding to 0.5 first would have led to 0.25. From 0.9 three
// steps up would pass the end, so the result is 1.
TEST_P(SliderSteps, KeysStepToTheNextMultipleOfTheStepWithinTheRange) {
    SceneDriver d;
    auto& slider = d.world().createObject("slider").addComponent<eng::UiSlider>();
    slider.step = 0.25f;
    slider.setValueWithoutNotify(GetParam().from);
    slider.stepBy(GetParam().steps);
    EXPECT_NEAR(slider.value(), GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderSteps,
                         ::testing::Values(StepCase{0.5f, 1, 0.75f}, StepCase{0.5f, -2, 0.f},
                                           StepCase{0.6f, 1, 0.75f},   // off the grid: to the next one up
                                           StepCase{0.6f, -1, 0.5f},   // or down
                                           StepCase{0.9f, 3, 1.f},     // stops at the top
                                           StepCase{0.1f, -1, 0.f},    // and at the bottom
                                           StepCase{0.5f, 0, 0.5f},
                                           StepCase{std::nanf(""), 1, 0.25f}));  // NaN reads as the bottom

// --- rich text ------------------------------------------------------------------

struct RichCase {
    const char* name;
    const char* markup;
    std::vector<eng::TextRun> expected;
};

// Differs from kRed in red, green and blue, so a run that kept the base colour cannot pass for one
// that was coloured by a tag.
const eng::Color kInk{0.9f, 0.8f, 0.7f, 1.f};
const eng::Color kRed{1.f, 0.f, 0.f, 1.f};

class RichText : public ::testing::TestWithParam<RichCase> {};

// Ink, size 20 and the regular style are the base that untagged text gets and that a closing tag
// returns to once no other tag is open.
TEST_P(RichText, SplitsMarkupIntoRuns) {
    const RichCase& c = GetParam();
    EXPECT_EQ(eng::parseRichText(c.markup, kInk, 20.f, eng::FontStyle::Regular), c.expected);
}

// Tags nest: y takes red from the outer tag and 30 from the inner one, and z is back to the base.
// Whatever is not a valid tag stays as literal text, and a wrong closing tag does not end the open
// one, so "x</i>" remains bold to the end. Neighbouring text of equal style joins into one run, as
// "ab" shows.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichText,
    ::testing::Values(
        RichCase{"Plain", "NO TAGS", {{"NO TAGS", kInk, 20.f, false, false}}},
        RichCase{"BoldInside",
                 "a <b>b</b> c",
                 {{"a ", kInk, 20.f, false, false}, {"b", kInk, 20.f, true, false}, {" c", kInk, 20.f, false, false}}},
        RichCase{"NestedColourAndSize",
                 "<color=#ff0000>x<size=30>y</size></color>z",
                 {{"x", kRed, 20.f, false, false}, {"y", kRed, 30.f, false, false}, {"z", kInk, 20.f, false, false}}},
        RichCase{"NamedColourQuoted", "<color=\"red\">r</color>", {{"r", kRed, 20.f, false, false}}},
        RichCase{"UnknownTagIsText", "<u>x</u>", {{"<u>x</u>", kInk, 20.f, false, false}}},
        RichCase{"MismatchedCloseIsText",
                 "<b>x</i>",
                 {{"x</i>", kInk, 20.f, true, false}}},
        RichCase{"BadSizeIsText", "<size=big>x", {{"<size=big>x", kInk, 20.f, false, false}}},
        RichCase{"HalfTypedTagIsText", "HEL<co", {{"HEL<co", kInk, 20.f, false, false}}},
        RichCase{"EmptyTagsLeaveNoRuns", "a<b></b>b", {{"ab", kInk, 20.f, false, false}}},
        RichCase{"LineBreaksStayInTheRun", "one\ntwo", {{"one\ntwo", kInk, 20.f, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the same notion of a tag as the parser: the known pairs disappear, while the unknown <z> is
// text and stays.
TEST(RichTextLabel, PlainTextDropsTheMarkupOnly) {
    eng::UiRichText label;
    label.text = "<i>I said</i> <b>no</b> <z>";
    EXPECT_EQ(label.plainText(), "I said no <z>");
}

struct HexCase {
    const char* text;
    // Holds nullopt where the text has to be refused.
    std::optional<eng::Color> expected;
};

class HexColor : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexColor, Parses) {
    const auto got = eng::parseHexColor(GetParam().text);
    const auto& want = GetParam().expected;
    // Fatal, because the comparisons below dereference both optionals; a case that expects a
    // refusal ends right after this.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want) return;
    EXPECT_NEAR(got->r, want->r, 1e-3f);
    EXPECT_NEAR(got->g, want->g, 1e-3f);
    EXPECT_NEAR(got->b, want->b, 1e-3f);
    EXPECT_NEAR(got->a, want->a, 1e-3f);
}

// In the three-digit form each digit is doubled, so #f00 equals #ff0000. Without an alpha pair the
// colour is opaque; 80 in hex is 128, giving 128 / 255, about 0.502. A missing #, a length of four
// digits and a non-hex digit are each refused.
INSTANTIATE_TEST_SUITE_P(Forms, HexColor,
                         ::testing::Values(HexCase{"#f00", eng::Color{1, 0, 0, 1}},
                                           HexCase{"#00FF80", eng::Color{0, 1, 128.f / 255.f, 1}},
                                           HexCase{"#00000080", eng::Color{0, 0, 0, 128.f / 255.f}},
                                           HexCase{"ff0000", std::nullopt}, HexCase{"#ff00", std::nullopt},
                                           HexCase{"#gg0000", std::nullopt}));

}  // namespace
