// Keyboard focus over on-screen buttons: which buttons a panel's keys reach,
// which panel holds the keys, and what the keys do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_driver.h"

using eng::Object;
using eng::UiButton;
using eng::UiFocusGroup;
using testing_support::SceneDriver;

namespace {

// Tests set up their panels first and then step the driver once, which is when a group takes its
// focus.
class Focus : public ::testing::Test {
protected:
    Focus() { ui = &w().addSystem<eng::UiSystem>(w()); }
    eng::World& w() { return driver.world(); }

    // A panel with buttons named by `names`, each logging its clicks.
    UiFocusGroup& panel(const std::string& name, std::initializer_list<const char*> names) {
        // The buttons become children in the order of `names`, which is the order the keys walk
        // them. The group is added last, when its buttons already exist.
        Object& p = w().createObject(name);
        p.addComponent<eng::UiImage>();
        for (const char* n : names) {
            auto& b = w().createObject(n, &p).addComponent<UiButton>();
            // Copied into a string so that the callback owns its text. A test that sets its own
            // onClick replaces this logging for that button.
            const std::string label = n;
            b.onClick = [this, label] { clicks.push_back(label); };
        }
        return p.addComponent<UiFocusGroup>();
    }
    // The name must be that of an existing child, as the result is dereferenced unchecked. Hidden
    // buttons can be fetched too, which the tests use to show them again.
    UiButton& button(const UiFocusGroup& g, const char* name) {
        return *g.object().findChild(name)->getComponent<UiButton>();
    }
    // The button drawn as focused; empty for none.
    std::string focusedName() {
        // Stops at the first flagged button, so it cannot tell whether a second one is flagged as
        // well; the first test counts the flags for that.
        for (Object* o : w().allObjects())
            if (auto* b = o->getComponent<UiButton>(); b && b->focused) return o->name();
        return "";
    }
    void tap(const char* key) { driver.tap(key); }

    SceneDriver driver;
    eng::UiSystem* ui = nullptr;
    std::vector<std::string> clicks;
};

// With B and C out, the walk has two stops, A and D. Up, Left and W go back; Down, Right and S go
// forward.
TEST_F(Focus, KeysWalkTheShownInteractableButtonsInOrderAndStopAtTheEnds) {
    auto& g = panel("Main", {"A", "B", "C", "D"});
    button(g, "B").interactable = false;
    button(g, "C").object().setActive(false);
    driver.step();
    EXPECT_EQ(focusedName(), "A");
    struct Step {
        const char* key;
        const char* focused;
    };
    // B cannot be pressed and C is hidden: the keys skip both. Past the
    // first or the last the focus stays where it is.
    for (const Step& s : {Step{"Up", "A"}, Step{"Down", "D"}, Step{"Down", "D"}, Step{"Right", "D"}, Step{"S", "D"},
                          Step{"Up", "A"}, Step{"W", "A"}, Step{"Left", "A"}, Step{"Right", "D"}}) {
        tap(s.key);
        EXPECT_EQ(focusedName(), s.focused) << "after " << s.key;
    }
    // From D the next stop back is now C, so a button shown later joins the walk without the group
    // being rebuilt.
    button(g, "C").object().setActive(true);
    tap("Up");
    EXPECT_EQ(focusedName(), "C");
    // Exactly one button is drawn as focused.
    int flagged = 0;
    for (const char* n : {"A", "B", "C", "D"}) flagged += button(g, n).focused ? 1 : 0;
    EXPECT_EQ(flagged, 1);
}

TEST_F(Focus, ReturnAndSpacePressTheFocusedButtonAsAClickWould) {
    auto& g = panel("Main", {"A", "B"});
    std::vector<std::string> calls;
    auto& b = button(g, "B");
    b.onPress = [&] { calls.push_back("press"); };
    b.onRelease = [&] { calls.push_back("release"); };
    b.onClick = [&] { calls.push_back("click"); };
    // Set before the first step, so the focus starts on B and no arrow key is needed.
    g.first = &b;
    driver.step();
    tap("Return");
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release", "click"}));
    tap("Space");
    // Three calls for Return and three more for Space.
    EXPECT_EQ(calls.size(), 6u);
    EXPECT_TRUE(clicks.empty());  // A was never pressed
}

// Own press keys replace Return and Space but leave the arrows working: Down moves from A to B,
// the next two taps do nothing, and E clicks B.
TEST_F(Focus, AGroupWithItsOwnPressKeysTakesOnlyThose) {
    auto& g = panel("Answers", {"A", "B"});
    g.pressKeys = {"E"};
    driver.step();
    tap("Down");
    tap("Return");
    tap("Space");
    EXPECT_TRUE(clicks.empty());
    tap("E");
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

// Continue is named as first but cannot be pressed, so the focus falls back to NewGame and Return
// clicks that.
TEST_F(Focus, TheFirstButtonIsPreferredOnlyWhileItCanBePressed) {
    auto& g = panel("Main", {"NewGame", "Continue"});
    g.first = &button(g, "Continue");
    button(g, "Continue").interactable = false;
    driver.step();
    EXPECT_EQ(focusedName(), "NewGame");
    tap("Return");
    EXPECT_EQ(clicks, std::vector<std::string>{"NewGame"});
}

TEST_F(Focus, APanelOpenedOverAnotherTakesTheKeysAndGivesThemBackWhenItCloses) {
    auto& main = panel("Main", {"A", "B"});
    auto& over = panel("Over", {"X", "Y"});
    // Closed before the first step, so that Main holds the keys to begin with and can move its
    // focus to B.
    over.object().setActive(false);
    driver.step();
    tap("Down");
    EXPECT_EQ(focusedName(), "B");

    over.object().setActive(true);
    driver.step();
    EXPECT_EQ(ui->activeFocusGroup(), &over);
    EXPECT_EQ(focusedName(), "X");  // B, still shown below, is no longer drawn as focused
    // The flag tells what is drawn, not what is remembered: Main loses it here but still returns
    // to B when Over closes.
    EXPECT_FALSE(button(main, "B").focused);
    tap("Return");

    over.object().setActive(false);
    driver.step();
    EXPECT_EQ(focusedName(), "B");  // where it was
    tap("Return");
    EXPECT_EQ(clicks, (std::vector<std::string>{"X", "B"}));
}

// The first Escape closes Over from inside its own callback and must not go on to Main as well.
// The second finds Main holding the keys, so both counts end at 1.
TEST_F(Focus, EscapeCallsTheCancelOfThePanelHoldingTheKeysOnly) {
    auto& main = panel("Main", {"A"});
    auto& over = panel("Over", {"X"});
    int mainCancels = 0, overCancels = 0;
    main.onCancel = [&] { ++mainCancels; };
    over.onCancel = [&] {
        ++overCancels;
        over.object().setActive(false);
    };
    driver.step();
    tap("Escape");
    tap("Escape");
    EXPECT_EQ(overCancels, 1);
    EXPECT_EQ(mainCancels, 1);
}

// The first step gives A the focus. The panel is then hidden with no step before the tap, so the
// frame that handles Return has to notice it, and the hidden button must lose its flag too.
TEST_F(Focus, WithoutAShownPanelTheKeysPressNothing) {
    auto& g = panel("Main", {"A"});
    driver.step();
    g.object().setActive(false);
    tap("Return");
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(ui->activeFocusGroup(), nullptr);
    EXPECT_FALSE(button(g, "A").focused);
}

}  // namespace
