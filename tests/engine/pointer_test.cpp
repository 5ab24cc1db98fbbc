// The main camera, screen and world points through it (perspective and
// parallel views), and mouse presses delivered to the objects under the cursor.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/input/pointer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_driver.h"

using eng::Vec2;
using eng::Vec3;
using testing_support::SceneDriver;

namespace {

// The check is on the straight-line distance between the points, so one tolerance covers the three
// axes together. A NaN coordinate also fails, because no comparison with NaN is true.
void expectNear(Vec3 a, Vec3 b, float tolerance, const std::string& what) {
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                             << b.x << ", " << b.y << ", " << b.z << ")";
}

// An aggregate filled by position in the list of cases below, so the order of the fields matters
// there.
struct ViewCase {
    const char* name;
    bool orthographic;
    Vec3 eye;
    Vec3 lookAt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class CameraViews : public ::testing::TestWithParam<ViewCase> {};

// A round trip: the depth that worldToScreenPoint returns in z is handed back unchanged to
// screenToWorldPoint, so the two must agree on what depth means. A perspective pixel alone fixes
// just a ray; the depth picks the point on it.
TEST_P(CameraViews, AWorldPointComesBackFromItsScreenPointAtItsDepth) {
    const ViewCase& c = GetParam();
    eng::World w;
    eng::Object& eye = w.createObject("Eye");
    eye.setPosition(c.eye);
    eye.setRotation(eng::lookRotation(c.lookAt - c.eye));
    auto& cam = eye.addComponent<eng::Camera>();
    cam.orthographic = c.orthographic;
    cam.orthographicSize = 3.f;
    // The target itself, then a point off to either side of it, so that errors in x, y or depth
    // cannot cancel out at the middle of the screen.
    for (Vec3 p : {c.lookAt, c.lookAt + Vec3(1.5f, 0.7f, -0.4f), c.lookAt + Vec3(-2.f, -1.f, 2.f)}) {
        const Vec3 screen = eng::worldToScreenPoint(eye, cam, p, 1280, 720);
        EXPECT_GT(screen.z, 0.f);
        expectNear(eng::screenToWorldPoint(eye, cam, {screen.x, screen.y}, screen.z, 1280, 720), p, 1e-3f, c.name);
    }
    // The point looked at is the middle of the screen.
    const Vec3 middle = eng::worldToScreenPoint(eye, cam, c.lookAt, 1280, 720);
    // Half of 1280 and half of 720, to within a hundredth of a pixel.
    EXPECT_NEAR(middle.x, 640.f, 1e-2f) << c.name;
    EXPECT_NEAR(middle.y, 360.f, 1e-2f) << c.name;
}

// The first two cases share one pose and differ in projection alone. The third looks along (-7,
// -1.5, 1), which turns the camera sideways as well as down.
INSTANTIATE_TEST_SUITE_P(Views, CameraViews,
                         ::testing::Values(ViewCase{"perspective", false, {0.f, 10.5f, -8.2f}, {0.f, 0.f, 0.9f}},
                                           ViewCase{"parallel", true, {0.f, 10.5f, -8.2f}, {0.f, 0.f, 0.9f}},
                                           ViewCase{"parallel, sideways", true, {6.f, 2.f, 1.f}, {-1.f, 0.5f, 2.f}}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. "parallel, sideways" becomes
                             // "parallel__sideways", since the comma and the space are replaced
                             // one by one.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The size is half the height of the view: with 2, a point 2 units up lands on y = 0, the top row.
// The plain TEST can share the name CameraViews because the parameterised suite is registered as
// "Views/CameraViews".
TEST(CameraViews, AParallelViewShowsItsSizeAboveTheMiddleAtEveryDepthAndPerspectiveShrinksWithDistance) {
    eng::World w;
    eng::Object& eye = w.createObject("Eye");
    auto& cam = eye.addComponent<eng::Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 2.f;
    for (float depth : {1.f, 10.f, 50.f}) {
        // Two units up reaches the top edge, whatever the distance.
        EXPECT_NEAR(eng::worldToScreenPoint(eye, cam, {0.f, 2.f, depth}, 1280, 720).y, 0.f, 1e-3f) << depth;
        // The same edge in reverse: pixel (640, 0) must give height 2 at depths 1, 10 and 50
        // alike.
        expectNear(eng::screenToWorldPoint(eye, cam, {640.f, 0.f}, depth, 1280, 720), {0.f, 2.f, depth}, 1e-4f,
                   "top edge");
    }
    cam.orthographic = false;
    // Height over distance is 2/5 = 0.4 for the near point and 2/50 = 0.04 for the far one, so the
    // far one sits closer to the middle row. Screen y grows downwards, hence the smaller value for
    // the near point.
    const float nearY = eng::worldToScreenPoint(eye, cam, {0.f, 2.f, 5.f}, 1280, 720).y;
    const float farY = eng::worldToScreenPoint(eye, cam, {0.f, 2.f, 50.f}, 1280, 720).y;
    EXPECT_LT(nearY, farY);  // nearer is higher up the screen
}

// Covers both ways a camera can be out of play, an inactive object and a disabled component, and
// the null result when the world has no camera.
TEST(CameraViews, TheMainCameraIsTheFirstEnabledOneOnAnActiveObject) {
    eng::World w;
    EXPECT_EQ(eng::mainCamera(w), nullptr);
    eng::Object& hidden = w.createObject("Hidden");
    hidden.addComponent<eng::Camera>();
    hidden.setActive(false);
    eng::Object& off = w.createObject("Off");
    off.addComponent<eng::Camera>().setEnabled(false);
    eng::Object& first = w.createObject("First");
    auto& main = first.addComponent<eng::Camera>();
    w.createObject("Second").addComponent<eng::Camera>();
    EXPECT_EQ(eng::mainCamera(w), &main);
    // Hidden was created before First, so once active it takes over. The answer has to follow the
    // current state and not an earlier lookup.
    hidden.setActive(true);
    EXPECT_EQ(eng::mainCamera(w), hidden.getComponent<eng::Camera>());
}

// --- presses on objects --------------------------------------------------------------

class PressLog : public eng::ComponentOf<PressLog> {
public:
    // Borrowed, and used by the callbacks without a null check, so a PressLog has to get its log
    // before a press can reach it; logOn does this. Sharing one vector makes the order between
    // objects visible.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void onMouseDown() override { log->push_back(name + " down"); }
    void onMouseDrag() override { log->push_back(name + " drag"); }
    void onMouseUp() override { log->push_back(name + " up"); }
};

// A camera at the origin looking along +z, a crate 10 units ahead in the
// middle of the 1280 x 720 screen.
class Presses : public ::testing::Test {
protected:
    Presses() {
        w().addSystem<eng::PhysicsWorld>();
        pointer = &w().addSystem<eng::ObjectPointer>();
        w().createObject("Camera").addComponent<eng::Camera>();
        crate.setPosition({0.f, 0.f, 10.f});
        crate.addComponent<eng::BoxCollider>();
        logOn(crate, "crate");
    }
    eng::World& w() { return driver.world(); }
    PressLog& logOn(eng::Object& o, std::string name) {
        auto& l = o.addComponent<PressLog>();
        l.log = &log;
        l.name = std::move(name);
        return l;
    }
    // The move goes in before the button, so that the press lands at the new place. One frame runs
    // before returning, and the button stays held until release().
    void press(Vec2 at) {
        driver.input().mouseMove(at);
        driver.input().mouseButtonDown();
        driver.step();
    }
    // Lets go wherever the cursor was last moved to, and runs the frame that delivers it.
    void release() {
        driver.input().mouseButtonUp();
        driver.step();
    }
    using Log = std::vector<std::string>;

    // Must stay the first member: the initialiser of crate calls w(), which reads the driver.
    SceneDriver driver;
    eng::ObjectPointer* pointer = nullptr;
    eng::Object& crate = w().createObject("Crate");
    Log log;
};

// The press frame logs the down, the two frames of step(2) log a drag each, and the release frame
// logs the up without a further drag.
TEST_F(Presses, AnObjectPressedIsDraggedEachLaterFrameWhereverTheCursorGoesThenReleased) {
    press({640.f, 360.f});
    EXPECT_EQ(log, Log{"crate down"});  // no drag in the frame of the press
    EXPECT_EQ(pointer->pressed(), &crate);
    driver.input().mouseMove({10.f, 10.f});  // off the crate
    // The cursor rests at (10, 10) during the second frame, so drags are counted by frame and not
    // by movement.
    driver.step(2);
    release();
    EXPECT_EQ(log, (Log{"crate down", "crate drag", "crate drag", "crate up"}));
    EXPECT_EQ(pointer->pressed(), nullptr);
    driver.step(2);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(Presses, APressBesideTheObjectOrATapOnItWithinOneFrame) {
    press({100.f, 100.f});
    driver.step(2);
    release();
    EXPECT_TRUE(log.empty());

    // Both halves of the click are queued before a single step, so one frame has to deliver the
    // down and the up, in that order and with no drag.
    driver.input().click({640.f, 360.f});
    driver.step();
    EXPECT_EQ(log, (Log{"crate down", "crate up"}));
}

TEST_F(Presses, OnlyEnabledComponentsHearAndAChildColliderTellsItsBodyToo) {
    crate.getComponent<PressLog>()->setEnabled(false);
    eng::Object& cart = w().createObject("Cart");
    cart.setPosition({0.f, 0.f, 10.f});
    auto& body = cart.addComponent<eng::Rigidbody>();
    // Kinematic and without gravity, so the cart stays put while the frames of the press run.
    body.isKinematic = true;
    body.useGravity = false;
    logOn(cart, "cart");
    eng::Object& wheel = w().createObject("Wheel", &cart);
    // Local to the cart, so the wheel stands at z = 10 - 2 = 8, nearer to the camera than the
    // crate at 10. The cart has no collider of its own and hears the press through the wheel,
    // after it.
    wheel.setLocalPosition({0.f, 0.f, -2.f});  // in front of the crate
    wheel.addComponent<eng::BoxCollider>();
    logOn(wheel, "wheel");
    press({640.f, 360.f});
    release();
    EXPECT_EQ(log, (Log{"wheel down", "cart down", "wheel up", "cart up"}));
}

TEST_F(Presses, AnOnScreenControlOverTheObjectTakesThePressAlone) {
    // Added after the pointer system, yet the control must still get the press first.
    w().addSystem<eng::UiSystem>(w());
    int clicks = 0;
    auto& button = w().createObject("Button").addComponent<eng::UiButton>();
    button.rect.size = {200.f, 100.f};  // centred on the screen
    button.onClick = [&] { ++clicks; };
    press({640.f, 360.f});
    release();
    EXPECT_EQ(clicks, 1);
    // Neither the down nor the up may reach the crate behind the button.
    EXPECT_TRUE(log.empty());
    // Beside the control, the crate's edge is still the crate's.
    const eng::Camera& cam = *eng::mainCamera(w());
    // A point 0.45 above the crate's centre and half a unit nearer to the camera. The button is
    // then shrunk so that it no longer covers this spot, and the same kind of press reaches the
    // crate.
    const Vec3 edge = eng::worldToScreenPoint(cam.object(), cam, {0.f, 0.45f, 9.5f}, 1280, 720);
    button.rect.size = {20.f, 20.f};
    press({edge.x, edge.y});
    EXPECT_EQ(log, Log{"crate down"});
}

// Hiding the crate ends the hold silently: the log gets no drag from the step and no up from the
// release. The second down shows that no stale hold blocks a new press.
TEST_F(Presses, AnObjectHiddenWhileHeldHearsNoMoreAndTheNextPressStartsAfresh) {
    press({640.f, 360.f});
    crate.setActive(false);
    driver.step();
    release();
    EXPECT_EQ(log, Log{"crate down"});
    crate.setActive(true);
    press({640.f, 360.f});
    EXPECT_EQ(log, (Log{"crate down", "crate down"}));
}

}  // namespace
