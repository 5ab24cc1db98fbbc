// Keys and mouse buttons as the frame sees them.
#include <gtest/gtest.h>

#include "tests/support/scene_driver.h"

using testing_support::SceneDriver;

TEST(Input, PressedAndReleasedHoldForExactlyOneFrame) {
    SceneDriver d;
    auto& in = d.input();
    in.keyDown("D");
    // Both events go in between frames, and step() lets the queries see them. The down edge lasts
    // for one step, while the hold lasts until keyUp.
    d.step();
    EXPECT_TRUE(in.getKeyDown("D"));
    EXPECT_TRUE(in.getKey("D"));
    d.step();
    EXPECT_FALSE(in.getKeyDown("D"));
    EXPECT_TRUE(in.getKey("D"));
    in.keyUp("D");
    d.step();
    EXPECT_TRUE(in.getKeyUp("D"));
    EXPECT_FALSE(in.getKey("D"));
    d.step();
    EXPECT_FALSE(in.getKeyUp("D"));
}

TEST(Input, AButtonTappedWithinOneFrameIsHeldForThatFrameOnly) {
    SceneDriver d;
    auto& in = d.input();
    // Press and release arrive before the same step, so down, up and held must all be true in that
    // one frame.
    in.click({100, 100});
    d.step();
    EXPECT_TRUE(in.getMouseButtonDown());
    EXPECT_TRUE(in.getMouseButtonUp());
    EXPECT_TRUE(in.getMouseButton());
    d.step();
    EXPECT_FALSE(in.getMouseButton());
}

TEST(Input, ADoubleClickWithinOneFrameEndsHeld) {
    SceneDriver d;
    auto& in = d.input();
    in.mouseButtonDown();
    in.mouseButtonUp();
    in.mouseButtonDown();
    // Two frames pass, so a hold lasting one frame, as after a single tap, would already be over
    // here.
    d.step(2);
    EXPECT_TRUE(in.getMouseButton());
    in.mouseButtonUp();
    d.step();
    EXPECT_TRUE(in.getMouseButtonUp());
    EXPECT_FALSE(in.getMouseButton());
}

TEST(Input, MouseAxesFollowTheMovementSinceTheLastFrame) {
    SceneDriver d;
    auto& in = d.input();
    in.mouseMove({100, 100});
    d.step();
    // From (100,100) this is 30 right and 20 up, which read as 3 and 2: a tenth per unit.
    in.mouseMove({130, 80});
    d.step();
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 2.f);  // up the screen is positive
    d.step();
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.f);
}
