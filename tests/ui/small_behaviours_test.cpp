// The small scene behaviours: the spinner, the mouse drag and orbit, the
// development aids, and their kinds in the room data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/rooms.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/input/pointer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/controls.h"
#include "player/Inventory.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "ui/DevelopmentAids.h"
#include "ui/Drag.h"
#include "ui/DragRotate.h"
#include "ui/RotateMe.h"

using eng::Quat;
using eng::Vec2;
using eng::Vec3;
using nlohmann::json;
using testing_support::SceneDriver;

namespace {

// The angle between two rotations, in degrees.
float degreesBetween(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. The cap at 1
    // matters because rounding can push the dot of two equal quaternions just above 1, where acos
    // gives NaN and every comparison would fail.
    const float d = std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot of two unit quaternions is the cosine of half the angle between them, hence the
    // doubling: a quarter turn gives 0.7071, acos makes that 45 degrees, and the result is 90.
    return glm::degrees(2.f * std::acos(d));
}

Quat about(Vec3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

// --- RotateMe ----------------------------------------------------------------------

struct SpinCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold just letters,
    // digits and underscores.
    const char* name;
    float speed;
    bool x, y, z;
    // Seconds per frame, handed to the SceneDriver; the total turn is speed x frameTime x frames.
    float frameTime;
    int frames;
    Quat turn;  // expected, on the object's own axes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpinCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class Spinner : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Spinner, TurnsAboutItsOwnSetAxesBySpeedTimesFrameTime) {
    const SpinCase& c = GetParam();
    SceneDriver d(c.frameTime);
    eng::Object& fan = d.world().createObject("Fan");
    // Tipped over first, so that its own axes are not the world's.
    const Quat start = eng::yawRotation(90.f) * about(eng::kRight, 30.f);
    // Read back below as the base of the expected rotation, so it must be set before the first
    // step.
    fan.setLocalRotation(start);
    auto& spin = fan.addComponent<RotateMe>();
    spin.rotationSpeed = c.speed;
    spin.AxisX = c.x;
    spin.AxisY = c.y;
    spin.AxisZ = c.z;
    d.step(c.frames);
    // The turn is multiplied on the right, which applies it about the object's own axes; c.turn *
    // start would turn about the world's. The 0.05 degrees leave room for the rounding that builds
    // up over as many as 60 small turns.
    EXPECT_LT(degreesBetween(fan.localRotation(), start * c.turn), 0.05f) << c.name;
}

// The expected turns are worked out by hand: 90 degrees a second for one frame of 0.25 s is 22.5,
// -120 for three frames of 0.1 s is -36, and 40 for two frames of 0.2 s is 16. For several axes
// the order of the product matters, since rotations do not commute.
INSTANTIATE_TEST_SUITE_P(
    Axes, Spinner,
    ::testing::Values(
        // Only x is set unless told: a fresh spinner's defaults.
        SpinCase{"x_by_default", 90.f, true, false, false, 0.25f, 1, about(eng::kRight, 22.5f)},
        SpinCase{"y_a_second_in_sixtieths", 90.f, false, true, false, 1.f / 60.f, 60, about(eng::kUp, 90.f)},
        SpinCase{"z_backwards", -120.f, false, false, true, 0.1f, 3, about(eng::kForward, -36.f)},
        SpinCase{"slow_frames_turn_further", 40.f, false, true, false, 0.2f, 2, about(eng::kUp, 16.f)},
        // Several axes: x first, then y, then z, each frame.
        SpinCase{"x_then_y", 90.f, true, true, false, 0.25f, 1, about(eng::kRight, 22.5f) * about(eng::kUp, 22.5f)},
        SpinCase{"x_then_y_then_z", 60.f, true, true, true, 0.25f, 1,
                 about(eng::kRight, 15.f) * about(eng::kUp, 15.f) * about(eng::kForward, 15.f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spinner, ADisabledSpinnerHoldsStill) {
    SceneDriver d;
    eng::Object& fan = d.world().createObject("Fan");
    auto& spin = fan.addComponent<RotateMe>();
    spin.rotationSpeed = 300.f;
    // Switched off before the first step, so no frame has turned the fan yet and the rotation can
    // be compared exactly instead of within a tolerance.
    spin.setEnabled(false);
    d.step(10);
    EXPECT_EQ(fan.localRotation(), eng::identityRotation());
}

// --- Drag and DragRotate ------------------------------------------------------------

// A tilted camera (the game's view of a room) and a crate to carry.
class MouseScene : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the crate already exists here; its
    // collider is added after both systems are in the world.
    MouseScene() {
        w().addSystem<eng::PhysicsWorld>();
        w().addSystem<eng::ObjectPointer>();
        eng::Object& eye = w().createObject("Main Camera");
        eye.setPosition({0.f, 10.5f, -8.2f});
        // Reads the position set on the line before, so the two must keep this order. The camera
        // looks along (0, -10.5, 9.1), about 49 degrees down.
        eye.setRotation(eng::lookRotation(Vec3(0.f, 0.f, 0.9f) - eye.position()));
        camera = &eye.addComponent<eng::Camera>();
        crate.setPosition({1.f, 0.5f, 1.f});
        crate.addComponent<eng::BoxCollider>();
    }
    eng::World& w() { return driver.world(); }
    // Gives x and y in pixels of a 1280 x 720 screen and the depth before the camera in z. The
    // tests feed x and y back as cursor positions and z as the depth for the way back into the
    // world.
    Vec3 onScreen(Vec3 p) const { return eng::worldToScreenPoint(camera->object(), *camera, p, 1280, 720); }
    // One move and one frame, so the behaviour under test sees the whole distance as the mouse
    // movement of a single frame.
    void moveTo(Vec2 p) {
        driver.input().mouseMove(p);
        driver.step();
    }

    // Must stay declared before crate: members are initialised in the order of declaration, and
    // crate's initialiser already calls w(), which uses the driver.
    SceneDriver driver;
    eng::Camera* camera = nullptr;
    eng::Object& crate = w().createObject("Crate");
};

TEST_F(MouseScene, ADraggedObjectsCentreFollowsTheCursorInThePlaneParallelToTheScreen) {
    auto& drag = crate.addComponent<Drag>();
    const Vec3 grabbed = onScreen(crate.position());
    // Grabbed 12 px right of its centre: kept as the offset, not applied.
    driver.input().mouseMove({grabbed.x + 12.f, grabbed.y});
    // Pressed before the step, so the move and the press fall into the same frame and the grab
    // happens at the shifted point, not at the centre.
    driver.input().mouseButtonDown();
    driver.step();
    EXPECT_NEAR(drag.screenPoint.x, grabbed.x, 1e-2f);
    EXPECT_NEAR(drag.screenPoint.z, grabbed.z, 1e-3f);
    // The world point under the cursor at the crate's own depth. The offset leads from there to
    // the crate's centre, so the original centre is written out in the next check instead of being
    // read from the crate.
    const Vec3 grabPoint = eng::screenToWorldPoint(camera->object(), *camera, {grabbed.x + 12.f, grabbed.y}, grabbed.z,
                                                   1280, 720);
    EXPECT_LT(glm::length(drag.offset - (Vec3(1.f, 0.5f, 1.f) - grabPoint)), 1e-3f);
    // Makes sure that 12 pixels give an offset worth measuring; with an offset near zero the check
    // above would say little.
    EXPECT_GT(glm::length(drag.offset), 0.01f);

    // The centre lands on the cursor itself: with the cursor at x = 300 the crate must project to
    // 300, not to the 288 that applying the grab offset would give.
    for (Vec2 cursor : {Vec2(300.f, 200.f), Vec2(900.f, 650.f), Vec2(640.f, 100.f)}) {
        moveTo(cursor);
        const Vec3 now = onScreen(crate.position());
        EXPECT_NEAR(now.x, cursor.x, 0.05f);
        EXPECT_NEAR(now.y, cursor.y, 0.05f);
        EXPECT_NEAR(now.z, grabbed.z, 1e-3f);  // the same depth before the camera
    }
    driver.input().mouseButtonUp();
    driver.step();
    // Taken after the frame that saw the release, so that the later move is the one thing that
    // could still shift the crate.
    const Vec3 left = crate.position();
    moveTo({10.f, 10.f});
    EXPECT_EQ(crate.position(), left);
}

TEST_F(MouseScene, TheMouseTurnsAnObjectOnlyWhileTheButtonIsHeldAndItStaysOnRelease) {
    auto& orbit = crate.addComponent<DragRotate>();
    orbit.speed = 3;
    orbit.friction = 0.5f;
    orbit.lerpSpeed = 5.f;
    const Quat start = eng::yawRotation(40.f);
    crate.setRotation(start);

    // The first move just puts the cursor at a known place; the second then has a known length.
    moveTo({600.f, 300.f});
    moveTo({640.f, 320.f});  // 40 px right, 20 px down, button up
    EXPECT_EQ(crate.rotation(), start);
    EXPECT_EQ(orbit.xDeg, 0.f);

    driver.input().mouseButtonDown();
    moveTo({670.f, 340.f});  // "Mouse X" 3, "Mouse Y" -2
    // Both angles go against the mouse axis, scaled by friction and speed: "Mouse X" 3 gives -0.5
    // x 3 x 3 = -4.5, and "Mouse Y" -2 gives +0.5 x 2 x 3 = 3.
    EXPECT_FLOAT_EQ(orbit.xDeg, -0.5f * 3.f * 3.f);
    EXPECT_FLOAT_EQ(orbit.yDeg, 0.5f * 2.f * 3.f);
    // The names cross over: yDeg, from the vertical movement, is the turn about the x axis, and
    // xDeg the turn about the y axis.
    const Quat target = eng::eulerRotation({orbit.yDeg, orbit.xDeg, 0.f});
    EXPECT_LT(degreesBetween(orbit.toRotation, target), 1e-3f);
    // A share of frame time x lerpSpeed of the way from where it stood.
    const Quat expected = eng::nlerp(start, target, driver.frameTime() * 5.f);
    EXPECT_LT(degreesBetween(crate.rotation(), expected), 1e-3f);
    const float before = degreesBetween(crate.rotation(), target);
    // A still mouse adds nothing to the angles, so the target stays the same and the distance to
    // it has to shrink.
    driver.step(5);  // held still: it keeps easing towards the angles
    EXPECT_LT(degreesBetween(crate.rotation(), target), before);

    driver.input().mouseButtonUp();
    driver.step();
    // Read after the release frame. Ten more frames and a long mouse move must then leave it
    // exactly equal, which rules out easing that goes on after the button is up.
    const Quat released = crate.rotation();
    moveTo({100.f, 500.f});
    driver.step(10);
    EXPECT_EQ(crate.rotation(), released);
    EXPECT_GT(degreesBetween(released, target), 0.1f);  // stopped short, where it was
}

// --- the development aids -----------------------------------------------------------

TEST(TestCamera, GivesEveryScreenTheSameParallelViewSize) {
    // About 4.09, clearly apart from the 5 that an untouched camera is checked for below, so the
    // two cannot be mistaken for each other.
    const float expected = 1800.f / 440.f;
    struct Screen {
        int width, height;
    };
    // The screens with a width or height of 0 are here because a division by either would give NaN
    // or infinity, and EXPECT_NEAR fails on both.
    for (Screen s : {Screen{1280, 720}, Screen{1920, 1080}, Screen{800, 600}, Screen{720, 1280}, Screen{1, 1},
                     Screen{0, 720}, Screen{1280, 0}})
        EXPECT_NEAR(TestCamera::OrthographicSizeFor(s.width, s.height), expected, 1e-5f)
            << s.width << " x " << s.height;

    SceneDriver d;
    d.input().setScreenSize(1024, 768);
    auto& main = d.world().createObject("Main Camera").addComponent<eng::Camera>();
    auto& other = d.world().createObject("Other").addComponent<eng::Camera>();
    d.world().createObject("Aid").addComponent<TestCamera>();  // none given: the main one
    // No step has been run: the size must be in place as soon as the component is added to an
    // active object.
    EXPECT_NEAR(main.orthographicSize, expected, 1e-5f);
    EXPECT_EQ(other.orthographicSize, 5.f);
    eng::Object& given = d.world().createObject("Aid 2");
    // Hidden while the component is added, so that its camera can be named before it starts. On an
    // active object it would already have picked the main camera; setActive(true) then lets it run
    // with the given one.
    given.setActive(false);
    given.addComponent<TestCamera>().cam = &other;
    given.setActive(true);
    EXPECT_NEAR(other.orthographicSize, expected, 1e-5f);
}

TEST(TestScript, StartsItsSourceAgainFromTheBeginningEveryFrame) {
    SceneDriver d(0.05f);
    // The audio system takes ownership through the unique_ptr. This plain pointer is kept to read
    // the events afterwards and is valid as long as the system holds the backend.
    auto* backend = new eng::SilentAudioBackend(true);
    auto& audio = d.world().addSystem<eng::AudioSystem>(std::unique_ptr<eng::AudioBackend>(backend));
    // One second long, so the plain source, which plays for 0.3 s, does not reach the end of the
    // clip within the test.
    audio.addClip(eng::AudioClip::silence("hum", 1.f));
    eng::Object& radio = d.world().createObject("Radio");
    auto& restarted = radio.addComponent<eng::AudioSource>();
    radio.addComponent<TestScript>().clipName = "hum";  // the source had no clip
    eng::Object& plain = d.world().createObject("Plain");
    auto& once = plain.addComponent<eng::AudioSource>();
    once.setClip(audio.clip("hum"));
    d.step();
    once.play();
    d.step(6);
    // The plain source is the yardstick: six frames of 0.05 s bring it to 0.3 s, which shows that
    // time does pass while the other source stays at 0.
    EXPECT_NEAR(once.time(), 0.3f, 1e-3f);
    EXPECT_TRUE(restarted.isPlaying());
    EXPECT_FLOAT_EQ(restarted.time(), 0.f);  // never further than its restart
    int plays = 0;
    for (const auto& e : backend->events())
        if (e.kind == eng::SilentAudioBackend::Event::Kind::Play && e.clip == "hum") ++plays;
    // Both sources play "hum", so the events of both are counted: 1 + 6 frames give seven
    // restarts, and the single call to play() adds one.
    EXPECT_EQ(plays, 7 + 1);  // every frame, and the plain source once
}

TEST(TestAnimationScript, KeyTSetsThePickUpTrigger) {
    SceneDriver d;
    eng::Object& o = d.world().createObject("Figure");
    auto& anim = o.addComponent<eng::Animator>();
    o.addComponent<TestAnimationScript>();
    // Another key first, to show that it takes T and not just any key press.
    d.tap("P");
    d.step();
    EXPECT_FALSE(anim.getTrigger("PickUp"));
    d.tap("T");
    EXPECT_TRUE(anim.getTrigger("PickUp"));
}

TEST(InputTest, TakesTheInventoryOfTheObjectTaggedAndNamedPlayer) {
    SceneDriver d;
    // Has the tag and an Inventory of its own but the wrong name, and is created first, so a
    // lookup by tag alone could well end here.
    eng::Object& decoy = d.world().createObject("Double");
    decoy.setTag("Player");
    decoy.addComponent<Inventory>();
    eng::Object& player = d.world().createObject("Player");
    player.setTag("Player");
    auto& inventory = player.addComponent<Inventory>();
    auto& aid = d.world().createObject("Aid").addComponent<InputTest>();
    // Compared by address, since both objects carry an Inventory, and without a step, so it must
    // be found as the component is added.
    EXPECT_EQ(aid.inventory.get(), &inventory);
}

struct ClickCase {
    int listed;  // entries in the list
    int id;
    int hidden;  // the entry hidden, -1 for none
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << "id " << c.id << " of " << c.listed; }

// Each case builds a list of its own length and clicks once.
class InventoryClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(InventoryClicks, HideTheEntryOfAnIdFromZeroToFourThatTheListHas) {
    const ClickCase& c = GetParam();
    SceneDriver d;
    auto& aid = d.world().createObject("Aid").addComponent<InputTest>();
    std::vector<eng::Object*> entries;
    for (int i = 0; i < c.listed; ++i) {
        // The position in this vector is the id, and aid.items is filled in the same order, so
        // entry i here is item i there.
        entries.push_back(&d.world().createObject("Entry" + std::to_string(i)));
        aid.items.push_back(entries.back());
    }
    aid.InventoryItemsClicked(c.id);
    // Checks the whole list, not just the clicked entry. With hidden at -1 no index matches, so
    // every entry must still be active.
    for (int i = 0; i < c.listed; ++i) EXPECT_EQ(entries[i]->activeSelf(), i != c.hidden) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Ids, InventoryClicks,
                         ::testing::Values(ClickCase{5, -1, -1}, ClickCase{5, 0, 0}, ClickCase{5, 4, 4},
                                           ClickCase{5, 5, -1}, ClickCase{6, 5, -1},  // only 0 .. 4 count
                                           ClickCase{3, 2, 2}, ClickCase{3, 3, -1},   // shorter than five
                                           ClickCase{3, 4, -1}, ClickCase{0, 0, -1}),
                         [](const auto& info) {
                             const ClickCase& c = info.param;
                             // A minus sign is not allowed in a test name, so it is spelled out:
                             // id -1 in a list of five becomes "of5_idminus1".
                             return "of" + std::to_string(c.listed) + "_id" +
                                    (c.id < 0 ? "minus" + std::to_string(-c.id) : std::to_string(c.id));
                         });

TEST(LoadingUIScript, KeepsTheRectangleOfItsControlAndTurnsNothing) {
    SceneDriver d;
    eng::Object& o = d.world().createObject("Spinner");
    // Added before the script, which must have found it by the time addComponent returns.
    auto& image = o.addComponent<eng::UiImage>();
    auto& aid = o.addComponent<LoadingUIScript>();
    EXPECT_EQ(aid.rectComponent.get(), &image);
    EXPECT_EQ(aid.rotateSpeed, 200.f);
    d.step(10);
    // The speed of 200 has no effect on the object: ten frames leave its rotation exactly as it
    // was.
    EXPECT_EQ(o.localRotation(), eng::identityRotation());
}

// --- in the room data ---------------------------------------------------------------

TEST(SmallBehaviourKinds, RoomDataSetsTheirFieldsAndTheyRunInTheRoom) {
    // The Shelf names Cup and Hat, which come after it in the list, so the names cannot be
    // resolved while the children are read one by one in order.
    const json room = json::parse(R"({"components": [], "children": [
      {"name": "Fan", "components": [{"kind": "RotateMe", "rotationSpeed": -45, "AxisX": false, "AxisY": true}]},
      {"name": "Globe", "components": [{"kind": "BoxCollider"}, {"kind": "Drag"},
        {"kind": "DragRotate", "speed": 4, "friction": 0.25, "lerpSpeed": 2, "xDeg": 10, "yDeg": -5}]},
      {"name": "Radio", "components": [{"kind": "TestScript", "clip": "typing"}, {"kind": "TestCamera"},
        {"kind": "TestAnimationScript"}, {"kind": "CommandLineInterpreter"}]},
      {"name": "Shelf", "components": [{"kind": "InputTest", "items": ["Cup", "Hat"]},
        {"kind": "LoadingUIScript", "rotateSpeed": 90}]},
      {"name": "Cup"}, {"name": "Hat"}
    ]})");
    std::vector<std::string> errors;
    auto set = buildSet("Parlour", room, "parlour.json", errors);
    ASSERT_TRUE(set) << (errors.empty() ? "" : errors.front());

    SceneDriver d(0.25f);
    eng::Object& r = d.world().instantiate(*set);
    auto child = [&](const char* name) { return r.findChild(name); };
    // The fields are checked before the first step, while they still hold what the data gave them;
    // a running DragRotate, for one, changes its angles.
    const auto& spin = *child("Fan")->getComponent<RotateMe>();
    EXPECT_EQ(spin.rotationSpeed, -45.f);
    EXPECT_FALSE(spin.AxisX);
    EXPECT_TRUE(spin.AxisY);
    const auto& orbit = *child("Globe")->getComponent<DragRotate>();
    EXPECT_EQ(orbit.speed, 4);
    EXPECT_EQ(orbit.friction, 0.25f);
    EXPECT_EQ(orbit.lerpSpeed, 2.f);
    EXPECT_EQ(orbit.xDeg, 10.f);
    EXPECT_EQ(orbit.yDeg, -5.f);
    EXPECT_TRUE(child("Globe")->getComponent<Drag>());
    EXPECT_EQ(child("Radio")->getComponent<TestScript>()->clipName, "typing");
    // The data lists no AudioSource for the Radio: it has to come along with the TestScript.
    EXPECT_TRUE(child("Radio")->getComponent<eng::AudioSource>());
    EXPECT_TRUE(child("Radio")->getComponent<CommandLineInterpreter>());
    const auto& aid = *child("Shelf")->getComponent<InputTest>();
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(aid.items.size(), 2u);
    EXPECT_EQ(aid.items[0].get(), child("Cup"));  // the copy's, not the template's
    EXPECT_EQ(aid.items[1].get(), child("Hat"));
    EXPECT_EQ(child("Shelf")->getComponent<LoadingUIScript>()->rotateSpeed, 90.f);

    d.step();
    // One frame of 0.25 s at -45 degrees a second is -11.25. The Fan has no rotation in the data,
    // so the turn can be compared directly.
    EXPECT_LT(degreesBetween(child("Fan")->localRotation(), about(eng::kUp, -11.25f)), 0.05f);
}

TEST(SmallBehaviourKinds, TheRecordTurnsFlatOnTheGramophoneAndTheFansAboutTheirHangers) {
    const std::string rooms = testing_support::sourceDir() + "/assets/rooms";
    struct Spinning {
        const char* room;
        const char* object;  // under the root
        Vec3 axis;            // its turning axis in the room, when placed upright
    };
    // These are the shipped room files, so moving, renaming or tilting one of these objects in a
    // room shows up here.
    for (const Spinning& c : {Spinning{"detective_office", "Gramophone/Record", eng::kUp},
                              Spinning{"detective_office", "CeilingFan/Rotor", eng::kUp},
                              Spinning{"diner", "CeilingFan/Rotor", eng::kUp},
                              Spinning{"boiler_room", "Ventilator/Rotor", -eng::kRight}}) {
        std::vector<std::string> errors;
        auto set = loadSetFile(rooms, c.room, errors);
        ASSERT_TRUE(set) << c.room << ": " << (errors.empty() ? "" : errors.front());
        SceneDriver d(0.1f);
        eng::Object* o = &d.world().instantiate(*set);
        // Walks down the path one name at a time: "Gramophone/Record" first finds Gramophone and
        // leaves "Record", which has no slash, is taken whole and ends the loop. A missing name
        // makes o null and it stays null, which the ASSERT below reports.
        for (std::string_view rest = c.object; !rest.empty();) {
            const auto cut = rest.find('/');
            o = o ? o->findChild(rest.substr(0, cut)) : nullptr;
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
        ASSERT_TRUE(o && o->getComponent<RotateMe>()) << c.room << " " << c.object;
        const Quat before = o->rotation();
        // Two frames of 0.1 s: for the turn to exceed one degree, the room data must give a speed
        // above 5 degrees a second.
        d.step(2);
        // Turned, and about the axis: a point on the axis stays put.
        EXPECT_GT(degreesBetween(o->rotation(), before), 1.f) << c.object;
        // The inverse of the old rotation expresses the room's axis in the object's own frame, and
        // the new rotation carries it back into the room. It returns to the same place just when
        // the turn was about that axis; a wobble would move it.
        const Vec3 axisNow = o->rotation() * (glm::inverse(before) * c.axis);
        EXPECT_LT(glm::length(axisNow - c.axis), 1e-3f) << c.room << " " << c.object;
    }
}

struct BadValue {
    // The JSON text of one component, parsed in the test and put on an object named "Thing".
    const char* component;
    const char* says;  // in the one line of the refusal
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << c.component; }

class SmallBehaviourRefusals : public ::testing::TestWithParam<BadValue> {};

TEST_P(SmallBehaviourRefusals, ABadValueIsRefusedWithOneLineNamingIt) {
    const BadValue& c = GetParam();
    // nlohmann reads a braced list of pairs that start with a string as an object and other lists
    // as an array. The extra braces around "Thing" therefore make "children" an array with one
    // object in it.
    const json room = {{"components", json::array()},
                       {"children", {{{"name", "Thing"}, {"components", {json::parse(c.component)}}}}}};
    std::vector<std::string> errors;
    EXPECT_FALSE(buildSet("Parlour", room, "parlour.json", errors));
    // Exactly one line, so a single bad value must not set off further complaints. It is an ASSERT
    // because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.component;
    EXPECT_NE(errors[0].find("parlour.json: object \"Thing\": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
}

// Each text has one thing wrong. A RotateMe without a speed counts as speed 0, and one with AxisX
// false is refused because the other two axes are off by default, so no axis is left. The "axisY"
// case shows that setting names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Values, SmallBehaviourRefusals,
    ::testing::Values(
        BadValue{R"({"kind": "RotateMe"})", "\"rotationSpeed\" is 0: the object would never turn"},
        BadValue{R"({"kind": "RotateMe", "rotationSpeed": "fast"})", "\"rotationSpeed\" wants a number"},
        BadValue{R"({"kind": "RotateMe", "rotationSpeed": 10, "AxisX": false})", "\"AxisX\" is false, as are"},
        BadValue{R"({"kind": "RotateMe", "rotationSpeed": 10, "AxisY": 1})", "\"AxisY\" wants true or false"},
        BadValue{R"({"kind": "RotateMe", "rotationSpeed": 10, "axisY": true})", "\"axisY\" is not a setting"},
        BadValue{R"({"kind": "DragRotate", "speed": 1.5})", "\"speed\" wants a whole number"},
        BadValue{R"({"kind": "DragRotate", "speed": 0})", "\"speed\" is 0"},
        BadValue{R"({"kind": "DragRotate", "friction": -1})", "\"friction\" is -1"},
        BadValue{R"({"kind": "DragRotate", "lerpSpeed": 0})", "\"lerpSpeed\" is 0"},
        BadValue{R"({"kind": "TestScript", "clip": "kazoo"})", "\"clip\" wants one of"},
        BadValue{R"({"kind": "InputTest", "items": [1]})", "\"items\" wants a list of object names"},
        BadValue{R"({"kind": "InputTest", "items": ["Nobody"]})", "items[0] names \"Nobody\", which is no object"},
        BadValue{R"({"kind": "LoadingUIScript", "rotateSpeed": true})", "\"rotateSpeed\" wants a number"},
        BadValue{R"({"kind": "Drag", "offset": [0, 0, 1]})", "\"offset\" is not a setting of Drag"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
