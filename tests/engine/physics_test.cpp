// The physics system: falling and resting, velocities written by game code,
// contact and trigger hooks, queries, switching colliders off and on,
// constraints, kinematic bodies and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_queries.h"
#include "tests/support/scene_driver.h"

using eng::BoxCollider;
using eng::CapsuleCollider;
using eng::ComponentOf;
using eng::Layers;
using eng::Object;
using eng::PhysicsWorld;
using eng::Quat;
using eng::Rigidbody;
using eng::SphereCollider;
using eng::Vec3;
using eng::World;
using testing_support::SceneDriver;

namespace {

// Small scenes are built here from boxes and balls, advanced through the scene driver, and
// compared with positions, velocities, hook calls and query hits that can be worked out by hand.
// An object with only a collider acts as scenery; adding a Rigidbody makes it move. ContactLog
// components record the hooks with their step number, so two objects' logs can be set side by side
// after the run. The Physics fixture runs one step per frame, while tests that make their own
// driver choose other frame lengths to check that results follow the steps and not the frames.
// Layer names are shared by all worlds, so tests that need a layer register it themselves.
constexpr float kStep = 0.02f;
// Expected falls assume that a world starts with gravity of this size along -y; no test here sets
// it.
constexpr float kGravity = 9.81f;

// Every contact hook call, with the physics step it came in.
class ContactLog : public ComponentOf<ContactLog> {
public:
    // Holds the partner's name as a string of its own, so an entry can still be read after the
    // partner has been destroyed.
    struct Entry {
        std::string what;
        std::string other;
        // Taken at delivery. It lets a test demand that hooks come in consecutive steps, or that
        // both sides of a pair heard in the same one.
        uint64_t step;
    };
    // In the order the hooks arrived. Nothing clears the list, so a test interested in a later
    // phase remembers the size and reads on from there.
    std::vector<Entry> entries;
    // Runs after the entry is recorded (to switch things off mid-delivery).
    std::function<void(ContactLog&, Object&)> onEnter;

    void onCollisionEnter(Object& o) override {
        add("enter", o);
        // Calling an empty std::function throws, so the callback is tested first; in most scenes
        // it is never set.
        if (onEnter) onEnter(*this, o);
    }
    void onCollisionStay(Object& o) override { add("stay", o); }
    void onCollisionExit(Object& o) override { add("exit", o); }
    void onTriggerEnter(Object& o) override {
        add("trigger-enter", o);
        if (onEnter) onEnter(*this, o);
    }
    void onTriggerExit(Object& o) override { add("trigger-exit", o); }

    // Matches the whole word: "enter" does not count a "trigger-enter".
    int count(std::string_view what) const {
        int n = 0;
        for (const auto& e : entries) n += e.what == what ? 1 : 0;
        return n;
    }
    // Everything but the stays, as "what other".
    std::vector<std::string> changes() const {
        // Stays are left out because their number depends on how long the contact lasted. What
        // remains can be compared with a short literal list, order included.
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (e.what != "stay") out.push_back(e.what + " " + e.other);
        return out;
    }

private:
    // Needs the owner to be in a world, since the step number is read through it. During a hook
    // this is the step being delivered.
    void add(const std::string& what, Object& o) {
        entries.push_back({what, o.name(), object().world()->fixedStepCount()});
    }
};

using Strings = std::vector<std::string>;

// Table cases print as their names in failure messages.
template <class Case>
    requires requires(const Case& c) { c.name; }
// googletest finds this by argument-dependent lookup, so it has to share a namespace with the case
// type it prints. The constraint leaves types without a name member to googletest's own printing.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The size is the full edge length, not the half: a box 1 high centred at y = -0.5 has its top at
// 0. With no Rigidbody the result is scenery; pass it to makeBody to let it move. The world owns
// the object, so the reference is good until it is destroyed.
Object& makeBox(World& w, const std::string& name, Vec3 position, Vec3 size = Vec3(1.f)) {
    Object& o = w.createObject(name);
    o.setPosition(position);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

Object& makeBall(World& w, const std::string& name, Vec3 position, float radius = 0.5f) {
    Object& o = w.createObject(name);
    o.setPosition(position);
    o.addComponent<SphereCollider>().radius = radius;
    return o;
}

// A wide static slab whose top is at y = 0.
Object& makeFloor(World& w) { return makeBox(w, "floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}); }

// Turning gravity off leaves the velocity a test writes as the sole cause of motion, so expected
// positions are plain speed times time.
Rigidbody& makeBody(Object& o, bool gravity = true) {
    auto& rb = o.addComponent<Rigidbody>();
    rb.useGravity = gravity;
    return rb;
}

// One physics step per frame, so steps can be counted by frames.
class Physics : public ::testing::Test {
protected:
    // The order of these members matters: they are initialised as declared, and both references
    // below are obtained through the driver.
    SceneDriver d{kStep};
    World& w = d.world();
    // Added before the test body runs, so the objects a test creates come to a world that already
    // has physics.
    PhysicsWorld& physics = w.addSystem<PhysicsWorld>();
};

// Steps while writing a velocity before every step, as movement code does.
void drive(SceneDriver& d, Rigidbody& rb, Vec3 velocity, int steps) {
    // Writing before the step replaces whatever a contact did to the velocity in the step before,
    // so a body held by a wall goes on pressing against it.
    for (int i = 0; i < steps; ++i) {
        rb.setVelocity(velocity);
        d.step();
    }
}

}  // namespace

// --- falling and resting ---------------------------------------------------------

TEST_F(Physics, FallingBodyStepsExactlyByTheFixedStepThenRestsOnTheFloor) {
    makeFloor(w);
    Object& crate = makeBox(w, "crate", {0.f, 3.f, 0.f});
    Rigidbody& rb = makeBody(crate);
    // Ten steps give 10 * 11 / 2 = 55 and a drop of 9.81 * 0.0004 * 55 = 0.216, so the crate is
    // near y = 2.784 and still well clear of the floor.
    d.step(10);
    // One step of 0.02 s per fixed step, gravity applied before moving:
    // the drop after n steps is g dt^2 n(n+1)/2.
    EXPECT_NEAR(crate.position().y, 3.f - kGravity * kStep * kStep * 55.f, 1e-4f);
    EXPECT_NEAR(rb.velocity().y, -kGravity * kStep * 10.f, 1e-4f);

    d.run(2.0);
    // The resting height may differ from the ideal 0.5 by the contact's tolerance, but it must
    // then hold still. That is why the later check is ten times tighter and measured from this
    // value.
    const float settled = crate.position().y;
    EXPECT_NEAR(settled, 0.5f, 0.01f);
    d.run(1.0);
    EXPECT_NEAR(crate.position().y, settled, 1e-3f);
    EXPECT_NEAR(crate.position().x, 0.f, 1e-3f);  // no drift beyond solver noise
    EXPECT_NEAR(crate.position().z, 0.f, 1e-3f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}

TEST_F(Physics, ComponentsEnabledBeforeTheSystemWasAddedAreSimulated) {
    // A separate driver is needed because the fixture's world has its physics system from the
    // start. Here the colliders and the body exist first, and the system has to pick them up when
    // it is added.
    SceneDriver late{kStep};
    makeFloor(late.world());
    Object& crate = makeBox(late.world(), "crate", {0.f, 2.f, 0.f});
    makeBody(crate);
    late.world().addSystem<PhysicsWorld>();
    late.run(2.0);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.01f);
}

// --- velocities written by game code ---------------------------------------------

namespace {

// Writes the same velocity at every update.
class Mover : public ComponentOf<Mover> {
public:
    // With keepVertical false the y part is written too, so a zero there wipes out the fall speed
    // at each update.
    Vec3 velocity{0.f};
    bool keepVertical = false;  // write back the vertical speed it reads
    void update() override {
        // The object must carry a Rigidbody by the time of the first update, because the pointer
        // is used unchecked.
        auto* rb = object().getComponent<Rigidbody>();
        Vec3 v = velocity;
        // Hands gravity's gain back to the body. Writing a zero instead would restart the fall at
        // every frame.
        if (keepVertical) v.y = rb->velocity().y;
        rb->setVelocity(v);
    }
};

struct DriveCase {
    const char* name;
    // Compared with the 0.02 s step: at 1/60 s a frame runs one step or none, at 1/50 s one, and
    // at 1/30 s one or two.
    float frameTime;
    bool useGravity;
    bool onFloor;
    float friction;
};

class VelocityEveryFrame : public ::testing::TestWithParam<DriveCase> {};

}  // namespace

TEST_P(VelocityEveryFrame, MovesBySpeedTimesTimeAndKeepsItsHeight) {
    const DriveCase& c = GetParam();
    SceneDriver d(c.frameTime);
    World& w = d.world();
    w.addSystem<PhysicsWorld>();
    if (c.onFloor) makeFloor(w);
    // On the floor the box starts exactly at its resting height, half its size, so there is no
    // landing to disturb the measurement.
    const float startY = c.onFloor ? 0.5f : 5.f;
    Object& player = makeBox(w, "player", {0.f, startY, 0.f});
    player.getComponent<BoxCollider>()->friction = c.friction;
    Rigidbody& rb = makeBody(player, c.useGravity);
    // Without this, friction at the bottom face could tip the box and shift its centre.
    rb.constraints = eng::FreezeRotation;
    const Vec3 speed(3.f, 0.f, -1.5f);
    player.addComponent<Mover>().velocity = speed;
    rb.setVelocity(speed);  // as the game's start hook would

    // The distance is reckoned from the steps that really ran, not from the second asked for,
    // because frames of 1/60 s need not add up to exactly fifty steps.
    const uint64_t before = w.fixedStepCount();
    d.run(1.0);
    const float moved = static_cast<float>(w.fixedStepCount() - before) * kStep;
    EXPECT_NEAR(player.position().x, speed.x * moved, 1e-3f);
    EXPECT_NEAR(player.position().z, speed.z * moved, 1e-3f);
    // The airborne limit is strict on purpose. If a step added gravity to the written velocity
    // before moving, the box would sink 9.81 * 0.0004 = 0.0039 a step, about 0.2 in a second, so a
    // written velocity must be moved by as it stands. On the floor the contact sets the height,
    // hence the wider margin.
    EXPECT_NEAR(player.position().y, startY, c.onFloor ? 2e-3f : 1e-4f);
}

// At 1/30 s some frames run two steps after one write, and the second starts from the velocity the
// first left behind. Those cases therefore leave out either gravity or friction, which would
// change the speed in between. The names become part of the test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, VelocityEveryFrame,
    ::testing::Values(DriveCase{"InTheAirAt60", 1.f / 60.f, true, false, 0.5f},
                      DriveCase{"OnTheFloorAt60", 1.f / 60.f, true, true, 0.5f},
                      DriveCase{"InTheAirAt50", 1.f / 50.f, true, false, 0.5f},
                      DriveCase{"WithoutGravityAt30", 1.f / 30.f, false, false, 0.5f},
                      DriveCase{"FrictionlessOnTheFloorAt30", 1.f / 30.f, true, true, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VelocityWrites, WritingBackTheReadVerticalSpeedKeepsAFallAccelerating) {
    SceneDriver d(1.f / 60.f);
    World& w = d.world();
    w.addSystem<PhysicsWorld>();
    Object& player = makeBall(w, "player", {0.f, 10.f, 0.f});
    makeBody(player);
    auto& mover = player.addComponent<Mover>();
    mover.velocity = Vec3(1.f, 0.f, 0.f);
    mover.keepVertical = true;
    const uint64_t before = w.fixedStepCount();
    d.run(1.0);
    // Over fifty steps the summed fall is 0.0039 * 1275 = 5.00 if gravity acts before the move and
    // 4.81 if after, against 4.905 by the smooth formula. Either way is about 0.1 off, which the
    // margin of 0.15 allows for.
    const float t = static_cast<float>(w.fixedStepCount() - before) * kStep;
    // Close to a free fall, far from the slow sink of a velocity reset each frame.
    EXPECT_NEAR(player.position().y, 10.f - 0.5f * kGravity * t * t, 0.15f);
    EXPECT_NEAR(player.position().x, t, 1e-3f);
}

TEST_F(Physics, ForcesAndImpulsesChangeTheVelocityByMomentum) {
    Object& puck = makeBall(w, "puck", {0.f, 0.f, 0.f});
    Rigidbody& rb = makeBody(puck, false);
    rb.mass = 2.f;
    rb.addImpulse({4.f, 0.f, 0.f});  // +2 m/s
    d.step();
    EXPECT_NEAR(rb.velocity().x, 2.f, 1e-4f);
    // The force is added anew before each step because it must last for one step only. Ten steps
    // at 10 / 2 = 5 m/s^2 then give 5 * 0.2 = 1 m/s; a force that stayed on would pile up to far
    // more.
    for (int i = 0; i < 10; ++i) {
        rb.addForce({0.f, 0.f, 10.f});  // 5 m/s^2 while pushed
        d.step();
    }
    EXPECT_NEAR(rb.velocity().z, 5.f * 10.f * kStep, 1e-4f);
    // The sideways speed is untouched by eleven steps, so a body has no noticeable linear drag
    // unless a test asks for it.
    EXPECT_NEAR(rb.velocity().x, 2.f, 1e-4f);
}

// --- contact hooks ----------------------------------------------------------------

namespace {

// The events with `other`, checked as enter, then a stay at each following
// step, then one exit: returns the number of stays, or -1 if out of shape.
int staysBetweenEnterAndExit(const ContactLog& log, const std::string& other) {
    // Other partners are filtered out first, so that contacts with a floor, for instance, cannot
    // break the sequence being checked.
    std::vector<ContactLog::Entry> es;
    for (const auto& e : log.entries)
        if (e.other == other) es.push_back(e);
    // At least an enter and an exit are needed, so a contact that has not ended yet gives -1 as
    // well.
    if (es.size() < 2 || es.front().what != "enter" || es.back().what != "exit") return -1;
    for (size_t i = 1; i < es.size(); ++i) {
        // Catches both a skipped step and two calls in one step. With an enter at step 26 and 35
        // stays, the exit has index 36 and must carry step 62.
        if (es[i].step != es[0].step + i) return -1;
        // The last entry is exempt, having been checked as the exit above.
        if (i + 1 < es.size() && es[i].what != "stay") return -1;
    }
    return static_cast<int>(es.size()) - 2;
}

}  // namespace

TEST_F(Physics, PushedTogetherAndApartBoxesGetEnterStayEachStepAndExit) {
    Object& mover = makeBox(w, "mover", {-2.f, 0.f, 0.f});
    Rigidbody& rb = makeBody(mover, false);
    Object& wall = makeBox(w, "wall", {0.f, 0.f, 0.f});
    auto& moverLog = mover.addComponent<ContactLog>();
    auto& wallLog = wall.addComponent<ContactLog>();

    // The centres are 2 apart and the boxes 1 wide, which leaves a gap of 1; at 2 * 0.02 = 0.04 a
    // step that takes 25 steps. The remaining 35 or so are spent pressing against the wall.
    drive(d, rb, {2.f, 0.f, 0.f}, 60);  // the gap closes after 25 steps
    EXPECT_NEAR(mover.position().x, -1.f, 0.01f);  // held by the wall
    EXPECT_EQ(moverLog.count("enter"), 1);
    EXPECT_EQ(moverLog.count("exit"), 0);
    drive(d, rb, {-2.f, 0.f, 0.f}, 20);

    const int stays = staysBetweenEnterAndExit(moverLog, "wall");
    // About 35 stays are expected, from the 60 - 25 steps in touch. The two steps of play on
    // either side cover just when the contact is first seen and when it is let go.
    EXPECT_GE(stays, 33);
    EXPECT_LE(stays, 37);
    EXPECT_EQ(staysBetweenEnterAndExit(wallLog, "mover"), stays);
    EXPECT_EQ(moverLog.changes(), (Strings{"enter wall", "exit wall"}));
    EXPECT_EQ(wallLog.changes(), (Strings{"enter mover", "exit mover"}));
    for (size_t i = 0; i < moverLog.entries.size(); ++i)
        EXPECT_EQ(moverLog.entries[i].step, wallLog.entries[i].step);
}

TEST(Contacts, StayComesOncePerPhysicsStepWhateverTheFrameRate) {
    SceneDriver d(0.05f);  // two or three steps a frame
    World& w = d.world();
    w.addSystem<PhysicsWorld>();
    makeFloor(w);
    Object& crate = makeBox(w, "crate", {0.f, 0.5f, 0.f});
    makeBody(crate);
    auto& log = crate.addComponent<ContactLog>();
    // Four frames are enough to get the enter out of the way, so that what follows is stays alone.
    d.step(4);
    const int staysBefore = log.count("stay");
    const uint64_t stepsBefore = w.fixedStepCount();
    // Seven frames of 0.05 s are 17 or 18 steps, so a count per frame would come out at 7 and be
    // noticed.
    d.step(7);
    EXPECT_EQ(log.count("stay") - staysBefore, static_cast<int>(w.fixedStepCount() - stepsBefore));
    EXPECT_EQ(log.changes(), (Strings{"enter floor"}));
}

TEST_F(Physics, ContactsOfOneStepArriveInObjectIdOrder) {
    // Created west first: the landing reports west before east, whichever
    // order the simulation found them in.
    makeBox(w, "west", {-1.f, -0.5f, 0.f}, {2.f, 1.f, 2.f});
    makeBox(w, "east", {1.f, -0.5f, 0.f}, {2.f, 1.f, 2.f});
    // It reaches from x = -1.5 to 1.5 across the seam at x = 0 and falls level, so it meets both
    // blocks in one step.
    Object& plank = makeBox(w, "plank", {0.f, 1.f, 0.f}, {3.f, 0.2f, 1.f});
    makeBody(plank);
    auto& log = plank.addComponent<ContactLog>();
    d.run(1.0);
    // An ASSERT, because the next line reads the first two entries.
    ASSERT_EQ(log.changes(), (Strings{"enter west", "enter east"}));
    EXPECT_EQ(log.entries[0].step, log.entries[1].step);
}

TEST_F(Physics, ContactsOfAChildColliderReachTheChildAndTheBody) {
    // A cart: the body on the parent, colliders on two children.
    Object& cart = w.createObject("cart");
    Object& seat = makeBox(w, "seat", {0.f, 0.f, 0.f});
    seat.setParent(&cart);
    // The body sits at the cart's origin with no collider of its own; the two children, at x = -1
    // and 1, give it its shape.
    seat.setLocalPosition({-1.f, 0.f, 0.f});
    Object& bumper = makeBox(w, "bumper", {0.f, 0.f, 0.f});
    bumper.setParent(&cart);
    bumper.setLocalPosition({1.f, 0.f, 0.f});
    Rigidbody& rb = makeBody(cart, false);
    rb.constraints = eng::FreezeRotation;
    Object& wall = makeBox(w, "wall", {3.f, 0.f, 0.f});
    auto& cartLog = cart.addComponent<ContactLog>();
    auto& seatLog = seat.addComponent<ContactLog>();
    auto& bumperLog = bumper.addComponent<ContactLog>();
    auto& wallLog = wall.addComponent<ContactLog>();

    // The bumper's front is at x = 1.5 and the wall's face at 2.5. The gap of 1 closes in 25
    // steps, leaving the cart pressed against the wall for the rest.
    drive(d, rb, {2.f, 0.f, 0.f}, 40);
    EXPECT_NEAR(cart.position().x, 1.f, 0.01f);  // the bumper stopped at the wall
    EXPECT_EQ(bumperLog.changes(), (Strings{"enter wall"}));
    EXPECT_EQ(cartLog.changes(), (Strings{"enter wall"}));
    // Contacts go to the collider that touched and to the object with the body, but not to the
    // other colliders of that body.
    EXPECT_TRUE(seatLog.entries.empty());
    // The partner is named as the touched collider's object, the bumper, and not as the cart that
    // carries the body.
    EXPECT_EQ(wallLog.changes(), (Strings{"enter bumper"}));
    EXPECT_EQ(cartLog.count("stay"), bumperLog.count("stay"));
}

TEST_F(Physics, SwitchingAPartnerOffDuringDeliveryStopsItsRemainingCalls) {
    // Two balls land on a plate in the same step; the plate hides itself at
    // its first contact, so only the first pair (by object id) is reported.
    makeFloor(w);
    // It lies on the floor with its top at y = 0.2. Both balls start with their lowest point at
    // 0.5 and fall alike, so they arrive in the same step.
    Object& plate = makeBox(w, "plate", {0.f, 0.1f, 0.f}, {4.f, 0.2f, 2.f});
    auto& plateLog = plate.addComponent<ContactLog>();
    // Changes the scene from inside a hook, while the calls for the second ball are still waiting
    // to be made.
    plateLog.onEnter = [](ContactLog& self, Object&) { self.object().setActive(false); };
    Object& first = makeBall(w, "first", {-1.f, 1.f, 0.f});
    Object& second = makeBall(w, "second", {1.f, 1.f, 0.f});
    makeBody(first);
    makeBody(second);
    auto& firstLog = first.addComponent<ContactLog>();
    auto& secondLog = second.addComponent<ContactLog>();
    d.run(1.5);
    EXPECT_EQ(plateLog.changes(), (Strings{"enter first"}));
    // The first ball saw the plate go; the second never met it.
    EXPECT_EQ(firstLog.changes(), (Strings{"enter plate", "exit plate", "enter floor"}));
    // The pair of the second ball is dropped for both sides: neither the plate nor the ball gets
    // an enter, and so no exit either.
    EXPECT_EQ(secondLog.changes(), (Strings{"enter floor"}));
}

// --- triggers -----------------------------------------------------------------------

TEST_F(Physics, FallingBallPassesThroughATriggerWithOneEnterAndOneExit) {
    makeFloor(w);
    // The zone fills y = 1.5 to 2.5. A ball of radius 0.5 starts to overlap it with its centre at
    // 3 and has left it at 1, before it comes to rest at 0.5.
    Object& zone = makeBox(w, "zone", {0.f, 2.f, 0.f}, {2.f, 1.f, 2.f});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    Object& ball = makeBall(w, "ball", {0.f, 5.f, 0.f});
    makeBody(ball);
    auto& zoneLog = zone.addComponent<ContactLog>();
    auto& ballLog = ball.addComponent<ContactLog>();
    d.run(3.0);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);  // not held up by the trigger
    EXPECT_EQ(zoneLog.changes(), (Strings{"trigger-enter ball", "trigger-exit ball"}));
    EXPECT_EQ(ballLog.changes(), (Strings{"trigger-enter zone", "trigger-exit zone", "enter floor"}));
    // Overlap with a trigger must not call the collision hooks, even while it lasts for many
    // steps.
    EXPECT_EQ(zoneLog.count("stay"), 0);
}

namespace {

// Says how the visitor travels: Dynamic by its velocity, the other two by having their transform
// moved. Scenery has no Rigidbody at all.
enum class MoverKind { Kinematic, Dynamic, Scenery };

struct TriggerCase {
    const char* name;
    MoverKind mover;
    bool reported;
};

class TriggerMover : public ::testing::TestWithParam<TriggerCase> {};

}  // namespace

TEST_P(TriggerMover, NeedsABodyOnOneSide) {
    const TriggerCase& c = GetParam();
    SceneDriver d(kStep);
    World& w = d.world();
    w.addSystem<PhysicsWorld>();
    Object& zone = makeBox(w, "zone", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    auto& zoneLog = zone.addComponent<ContactLog>();
    Object& visitor = makeBall(w, "visitor", {-3.f, 0.f, 0.f}, 0.3f);
    // Stays null for scenery. The loop uses it in the Dynamic branch alone, where a body has been
    // made.
    Rigidbody* rb = nullptr;
    if (c.mover != MoverKind::Scenery) {
        rb = &makeBody(visitor, false);
        rb->isKinematic = c.mover == MoverKind::Kinematic;
    }
    // Both ways of moving cover the same ground: 5 * 0.02 = 0.1 a step, 60 steps, from x = -3 to
    // 3. The ball overlaps the zone between x = -0.8 and 0.8, so all three pass right through it.
    for (int i = 0; i < 60; ++i) {
        if (c.mover == MoverKind::Dynamic)
            rb->setVelocity({5.f, 0.f, 0.f});
        else
            visitor.setPosition(visitor.position() + Vec3(0.1f, 0.f, 0.f));
        d.step();
    }
    EXPECT_NEAR(visitor.position().x, 3.f, 1e-3f);
    const Strings expected =
        c.reported ? Strings{"trigger-enter visitor", "trigger-exit visitor"} : Strings{};
    // Scenery goes through the same zone and yet nothing is logged, because neither side has a
    // Rigidbody.
    EXPECT_EQ(zoneLog.changes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerMover,
                         ::testing::Values(TriggerCase{"Kinematic", MoverKind::Kinematic, true},
                                           TriggerCase{"Dynamic", MoverKind::Dynamic, true},
                                           TriggerCase{"SceneryMovedByItsTransform", MoverKind::Scenery, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- queries ----------------------------------------------------------------------------

namespace {

// Along +z from the origin: a trigger zone, a box on "Ignore Raycast", a
// plain box, and a wall on the "Walls" layer.
class RayScene : public Physics {
protected:
    // The boxes are 1 deep, so their near faces are at 1.5, 2.5, 4.5 and 9.5, the distances used
    // in the cases. No step is run before the rays are cast: queries must see new colliders
    // straight away.
    void SetUp() override {
        // Adding a name that is already known returns its layer, so this can run for every test of
        // the fixture.
        wallsLayer = Layers::add("Walls");
        makeBox(w, "zone", {0.f, 0.f, 2.f}).getComponent<BoxCollider>()->isTrigger = true;
        makeBox(w, "ghost", {0.f, 0.f, 3.f}).setLayer(Layers::IgnoreRaycast);
        makeBox(w, "near", {0.f, 0.f, 5.f});
        makeBox(w, "wall", {0.f, 0.f, 10.f}).setLayer(wallsLayer);
    }
    int wallsLayer = -1;
};

struct RayCase {
    const char* name;
    Vec3 direction;
    float maxDistance;
    const char* mask;  // "default", "walls", "all", "none"
    eng::TriggerQuery triggers;
    const char* expected;  // "" for no hit
    // Ignored when no hit is expected.
    float distance;
};

class Rays : public RayScene, public ::testing::WithParamInterface<RayCase> {};

// Masks are given as words and looked up while the test runs, because the "Walls" layer does not
// exist until SetUp has registered it. An unknown word falls back to the default layers.
uint32_t maskNamed(std::string_view name) {
    if (name == "walls") return Layers::mask({"Walls"});
    if (name == "all") return eng::kAllLayers;
    if (name == "none") return 0u;
    return eng::kDefaultQueryLayers;
}

}  // namespace

TEST_P(Rays, FirstHitHonoursDistanceLayersAndTriggers) {
    const RayCase& c = GetParam();
    const auto hit = physics.raycast({0.f, 0.f, 0.f}, c.direction, c.maxDistance, maskNamed(c.mask), c.triggers);
    if (std::string_view(c.expected).empty()) {
        // The message reads the hit, which is fine because googletest evaluates it only when the
        // check has failed, that is, when there is a hit.
        EXPECT_FALSE(hit) << hit->object->name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), c.expected);
    // Compares pointers: the hit has to name the very component, not merely the right object.
    EXPECT_EQ(hit->collider, hit->object->getComponent<BoxCollider>());
    EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
    EXPECT_NEAR(glm::length(hit->point - Vec3(0.f, 0.f, c.distance)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(hit->normal - Vec3(0.f, 0.f, -1.f)), 0.f, 1e-5f);
}

// The nearest box's face is at 4.5, so limits of 4.4 and 4.5 test both sides of an inclusive
// maximum. A direction of length 7 still gives 4.5, so distances are in world units and not in
// multiples of the direction. A zero direction counts as a miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rays,
    ::testing::Values(
        RayCase{"SkipsTriggersAndIgnoreRaycast", {0, 0, 1}, PhysicsWorld::kInfinity, "default",
                eng::TriggerQuery::UseWorldSetting, "near", 4.5f},
        RayCase{"StopsShortOfMaxDistance", {0, 0, 1}, 4.4f, "default", eng::TriggerQuery::UseWorldSetting, "", 0},
        RayCase{"ReachesExactlyMaxDistance", {0, 0, 1}, 4.5f, "default", eng::TriggerQuery::UseWorldSetting,
                "near", 4.5f},
        RayCase{"MaskOfOneLayer", {0, 0, 1}, PhysicsWorld::kInfinity, "walls", eng::TriggerQuery::UseWorldSetting,
                "wall", 9.5f},
        RayCase{"AllLayersIncludeIgnoreRaycast", {0, 0, 1}, PhysicsWorld::kInfinity, "all",
                eng::TriggerQuery::UseWorldSetting, "ghost", 2.5f},
        RayCase{"TriggersWhenAsked", {0, 0, 1}, PhysicsWorld::kInfinity, "default", eng::TriggerQuery::Include,
                "zone", 1.5f},
        RayCase{"EmptyMask", {0, 0, 1}, PhysicsWorld::kInfinity, "none", eng::TriggerQuery::Include, "", 0},
        RayCase{"UnnormalisedDirection", {0, 0, 7}, 100.f, "default", eng::TriggerQuery::UseWorldSetting, "near",
                4.5f},
        RayCase{"AwayFromEverything", {0, 0, -1}, PhysicsWorld::kInfinity, "all", eng::TriggerQuery::Include, "",
                0},
        RayCase{"ZeroDirection", {0, 0, 0}, PhysicsWorld::kInfinity, "all", eng::TriggerQuery::Include, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RayScene, RaycastAllListsEveryHitNearestFirst) {
    const auto hits = physics.raycastAll({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, PhysicsWorld::kInfinity, eng::kAllLayers,
                                         eng::TriggerQuery::Include);
    Strings names;
    std::vector<float> distances;
    for (const auto& h : hits) {
        names.push_back(h.object->name());
        distances.push_back(h.distance);
    }
    EXPECT_EQ(names, (Strings{"zone", "ghost", "near", "wall"}));
    // Compared without a margin, which works because halves are exact in a float.
    EXPECT_EQ(distances, (std::vector<float>{1.5f, 2.5f, 4.5f, 9.5f}));
    physics.setQueriesHitTriggers(true);
    // Left at its default, the trigger argument follows the world's setting, so the zone joins the
    // near box and the wall to make three.
    EXPECT_EQ(physics.raycastAll({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}).size(), 3u);  // ghost still skipped
}

TEST_F(RayScene, RayStartingInsideAColliderIgnoresIt) {
    // The ray starts at the centre of the near box. That box is skipped, and the wall's face at
    // 9.5 is 4.5 further on.
    const auto hit = physics.raycast({0.f, 0.f, 5.f}, {0.f, 0.f, 1.f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "wall");
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);
}

TEST_F(RayScene, LinecastFindsWhatBlocksTheLineOnly) {
    EXPECT_EQ(physics.linecast({0.f, 0.f, 0.f}, {0.f, 0.f, 20.f})->object->name(), "near");
    // The line ends at z = 4, half a unit short of the near box. The zone and the ghost lie on it,
    // but the default query skips both.
    EXPECT_FALSE(physics.linecast({0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}));
}

namespace {

// A box of 1 x 1 x 1 at z = 5 on the tip of base > arm > tip, a ray along +z
// from the origin, then one change to the chain or the collider, and the
// same ray again without a physics step between.
struct MovedCase {
    const char* name;
    // Gets the whole chain and the world, so that a case can move any link, edit the collider or
    // add another object.
    std::function<void(Object& base, Object& arm, Object& tip, World& w)> change;
    float distance;  // < 0: no hit
};

class MovedSinceTheLastRay : public Physics, public ::testing::WithParamInterface<MovedCase> {};

}  // namespace

TEST_P(MovedSinceTheLastRay, IsSeenWhereItIsNow) {
    Object& base = w.createObject("base");
    Object& arm = w.createObject("arm", &base);
    arm.setLocalPosition({0.f, 0.f, 2.f});
    Object& tip = makeBox(w, "tip", {0.f, 0.f, 0.f});
    // Passing false keeps the local position, rotation and scale as they are and lets the new
    // parent carry the object along.
    tip.setParent(&arm, false);
    tip.setLocalPosition({0.f, 0.f, 3.f});
    // This step lets the simulation take in the old placement, so a query that relied on it after
    // the change would give a stale answer.
    d.step();
    // A miss is turned into -1 so that it can be compared with the cases, which mark one by a
    // negative distance.
    auto distance = [&] {
        const auto hit = physics.raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
        return hit ? hit->distance : -1.f;
    };
    ASSERT_FLOAT_EQ(distance(), 4.5f);
    ASSERT_FLOAT_EQ(distance(), 4.5f);  // asked twice with nothing moved
    GetParam().change(base, arm, tip, w);
    EXPECT_NEAR(distance(), GetParam().distance, 1e-4f);
}

// The box starts at z = 2 + 3 = 5 with its face at 4.5. Scaling the base by 2 puts the centre at
// 10 and makes the box 2 deep, hence 9. A quarter turn of the base swings the chain onto the x
// axis, off the ray. A size of 3 brings the face to 5 - 1.5 = 3.5.
INSTANTIATE_TEST_SUITE_P(
    Changes, MovedSinceTheLastRay,
    ::testing::Values(
        MovedCase{"BaseMoved", [](Object& b, Object&, Object&, World&) { b.setPosition({0.f, 0.f, 1.f}); }, 5.5f},
        MovedCase{"BaseTurnedAway", [](Object& b, Object&, Object&, World&) { b.setRotation(eng::yawRotation(90)); },
                  -1.f},
        MovedCase{"BaseScaled", [](Object& b, Object&, Object&, World&) { b.setLocalScale(Vec3(2.f)); }, 9.f},
        MovedCase{"ArmMovedAside",
                  [](Object&, Object& a, Object&, World&) { a.setLocalPosition({3.f, 0.f, 2.f}); }, -1.f},
        MovedCase{"TipMovedNearer",
                  [](Object&, Object&, Object& t, World&) { t.setLocalPosition({0.f, 0.f, 1.f}); }, 2.5f},
        MovedCase{"TipOnAnotherParent",
                  [](Object&, Object&, Object& t, World& w) {
                      // The tip keeps its local z of 3 under the new parent at 10, so its centre
                      // is at 13 and its face at 12.5.
                      Object& other = w.createObject("other");
                      other.setPosition({0.f, 0.f, 10.f});
                      t.setParent(&other, false);
                  },
                  12.5f},
        MovedCase{"BoxResized",
                  [](Object&, Object&, Object& t, World&) { t.getComponent<BoxCollider>()->size = Vec3(3.f); }, 3.5f},
        MovedCase{"BoxCentreShifted",
                  [](Object&, Object&, Object& t, World&) {
                      // The offset moves the shape and not the object: 5 - 2 - 0.5 = 2.5.
                      t.getComponent<BoxCollider>()->center = Vec3(0.f, 0.f, -2.f);
                  },
                  2.5f},
        // A long box whose centre lies far off the ray, and a ball the ray
        // only just touches: the quick rejection keeps both.
        MovedCase{"LongBoxReachesTheRay",
                  [](Object&, Object&, Object& t, World&) {
                      // With a half length of 10 around x = 9.5 the box covers -0.5 to 19.5. It
                      // still crosses the ray at x = 0, although its centre is far away.
                      t.setLocalPosition({9.5f, 0.f, 3.f});
                      t.getComponent<BoxCollider>()->size = Vec3(20.f, 1.f, 1.f);
                  },
                  4.5f},
        MovedCase{"BallGrazed",
                  [](Object&, Object&, Object& t, World& w) {
                      // The box is switched off so that it cannot hide the ball, which the ray
                      // enters just before its widest point, at 5 - 0.0447 = 4.955.
                      t.setActive(false);
                      makeBall(w, "ball", {0.999f, 0.f, 5.f}, 1.f);
                  },
                  5.f - std::sqrt(1.f - 0.999f * 0.999f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, RayHitReportsTheBodyOfAChildCollider) {
    Object& cart = w.createObject("cart");
    cart.setPosition({0.f, 0.f, 5.f});
    Rigidbody& rb = makeBody(cart, false);
    Object& side = makeBox(w, "side", {0.f, 0.f, 0.f});
    side.setParent(&cart, false);
    const auto hit = physics.raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    ASSERT_TRUE(hit);
    // The hit's object is the one holding the collider, while the body is looked up on the parent,
    // so the two differ for compound bodies.
    EXPECT_EQ(hit->object, &side);
    EXPECT_EQ(hit->rigidbody, &rb);
}

TEST_F(Physics, OverlapSphereListsEachObjectWithinTheDistanceOnce) {
    Object& close = makeBox(w, "close", {2.f, 0.f, 0.f});  // surface 1.5 away
    // A second collider on the same object, centred about 3.6 from the origin. The query of radius
    // 4 therefore reaches both, and the object must still be listed once.
    close.addComponent<SphereCollider>().center = Vec3(0.f, 3.f, 0.f);
    makeBall(w, "far", {0.f, 0.f, 4.f}, 0.5f);  // surface 3.5 away
    makeBox(w, "hidden", {-1.f, 0.f, 0.f}).setLayer(Layers::IgnoreRaycast);
    Object& zone = makeBox(w, "zone", {0.f, -1.5f, 0.f});
    zone.getComponent<BoxCollider>()->isTrigger = true;  // surface 1 away

    auto names = [](const std::vector<Object*>& objects) {
        Strings out;
        for (Object* o : objects) out.push_back(o->name());
        return out;
    };
    // The hidden box, 0.5 away, and the zone, 1 away, are both in reach here; an empty result
    // shows that the defaults leave them out.
    EXPECT_EQ(names(physics.overlapSphere({0.f, 0.f, 0.f}, 1.4f)), Strings{});
    // A distance equal to the radius counts as within it.
    EXPECT_EQ(names(physics.overlapSphere({0.f, 0.f, 0.f}, 1.5f)), (Strings{"close"}));
    EXPECT_EQ(names(physics.overlapSphere({0.f, 0.f, 0.f}, 4.f)), (Strings{"close", "far"}));
    // Asking for all layers and for triggers adds the other two; the names come in the order the
    // objects were created.
    EXPECT_EQ(names(physics.overlapSphere({0.f, 0.f, 0.f}, 4.f, eng::kAllLayers, eng::TriggerQuery::Include)),
              (Strings{"close", "far", "hidden", "zone"}));
}

// --- the primitives' geometry ----------------------------------------------------------

namespace {

struct ShapeRayCase {
    const char* name;
    eng::PlacedShape shape;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    // Empty when the ray should miss; the normal is then not looked at.
    std::optional<float> distance;
    Vec3 normal;
};

// Takes half extents, unlike makeBox, which takes full sizes. These shapes are tested directly,
// without a world or any components.
eng::PlacedShape box(Vec3 half, Quat rotation = eng::identityRotation()) {
    eng::PlacedShape s;
    s.kind = eng::ShapeKind::Box;
    s.halfExtents = half;
    s.rotation = rotation;
    return s;
}

eng::PlacedShape ball(Vec3 centre, float radius) {
    eng::PlacedShape s;
    s.kind = eng::ShapeKind::Sphere;
    s.position = centre;
    s.radius = radius;
    return s;
}

// Radius 0.5, 2 high: cap centres at y = +-0.5.
eng::PlacedShape capsule() {
    eng::PlacedShape s;
    s.kind = eng::ShapeKind::Capsule;
    s.radius = 0.5f;
    // Half the distance between the cap centres. The radius is added on top, which puts the tips
    // at y = +-1.
    s.halfSegment = 0.5f;
    return s;
}

class ShapeRays : public ::testing::TestWithParam<ShapeRayCase> {};

// Where the corner of a box with half extents of 1 lies after a turn of 45 degrees, and also the
// distance from (2, 2) to the corner at (1, 1).
const float kRoot2 = std::sqrt(2.f);

}  // namespace

TEST_P(ShapeRays, EntryDistanceAndNormal) {
    const ShapeRayCase& c = GetParam();
    // The direction is normalised here, so that the distance that comes back is a length.
    const auto hit = eng::intersectRay(c.shape, c.origin, glm::normalize(c.direction), c.maxDistance);
    if (!c.distance) {
        EXPECT_FALSE(hit) << hit->distance;
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, *c.distance, 1e-5f);
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.f, 1e-5f);
}

// The turned box's corner is at x = -1.414; at z = 0.5 its slanted face lies 0.5 further in, at
// -0.914, so the ray travels 4.086. The rounded end at y = 0.9 is 0.4 above the cap's centre,
// where the half width is sqrt(0.25 - 0.16) = 0.3. That gives a distance of 4.7 and a normal of
// (-0.3, 0.4) / 0.5 = (-0.6, 0.8). Rays that start inside a shape miss it.
INSTANTIATE_TEST_SUITE_P(
    Primitives, ShapeRays,
    ::testing::Values(
        ShapeRayCase{"BoxFace", box(Vec3(1.f)), {-5, 0, 0}, {1, 0, 0}, 100.f, 4.f, {-1, 0, 0}},
        ShapeRayCase{"TurnedBoxFace", box(Vec3(1.f), eng::yawRotation(45.f)), {-5, 0, 0.5f}, {1, 0, 0}, 100.f,
                     5.f - (kRoot2 - 0.5f), glm::normalize(Vec3(-1, 0, 1))},
        ShapeRayCase{"BoxBeyondMaxDistance", box(Vec3(1.f)), {-5, 0, 0}, {1, 0, 0}, 3.9f, std::nullopt, {}},
        ShapeRayCase{"BoxBehind", box(Vec3(1.f)), {-5, 0, 0}, {-1, 0, 0}, 100.f, std::nullopt, {}},
        ShapeRayCase{"BoxMissedBeside", box(Vec3(1.f)), {-5, 1.01f, 0}, {1, 0, 0}, 100.f, std::nullopt, {}},
        ShapeRayCase{"FromInsideBox", box(Vec3(1.f)), {0.5f, 0, 0}, {1, 0, 0}, 100.f, std::nullopt, {}},
        ShapeRayCase{"Sphere", ball({0, 0, 10}, 2.f), {0, 0, 0}, {0, 0, 1}, 100.f, 8.f, {0, 0, -1}},
        ShapeRayCase{"SphereMissed", ball({0, 0, 10}, 2.f), {2.01f, 0, 0}, {0, 0, 1}, 100.f, std::nullopt, {}},
        ShapeRayCase{"CapsuleSide", capsule(), {-5, 0.3f, 0}, {1, 0, 0}, 100.f, 4.5f, {-1, 0, 0}},
        ShapeRayCase{"CapsuleTop", capsule(), {0, 5, 0}, {0, -1, 0}, 100.f, 4.f, {0, 1, 0}},
        ShapeRayCase{"CapsuleRoundedEnd", capsule(), {-5, 0.9f, 0}, {1, 0, 0}, 100.f, 4.7f, {-0.6f, 0.8f, 0}},
        ShapeRayCase{"CapsuleMissedAboveEnd", capsule(), {-5, 1.01f, 0}, {1, 0, 0}, 100.f, std::nullopt, {}},
        ShapeRayCase{"FromInsideCapsule", capsule(), {0, 0.8f, 0}, {0, 1, 0}, 100.f, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeDistance, IsZeroInsideAndToTheSurfaceOutside) {
    EXPECT_FLOAT_EQ(eng::distanceToShape(box(Vec3(1.f)), {3, 0, 0}), 2.f);
    EXPECT_FLOAT_EQ(eng::distanceToShape(box(Vec3(1.f)), {2, 2, 0}), kRoot2);
    EXPECT_FLOAT_EQ(eng::distanceToShape(box(Vec3(1.f)), {0.5f, 0.5f, 0}), 0.f);
    // The quarter turn lays the long half extent of 2 along x, so the point at x = 3 is 1 away;
    // without the rotation it would be 2.
    EXPECT_FLOAT_EQ(eng::distanceToShape(box(Vec3(1.f, 1.f, 2.f), eng::yawRotation(90.f)), {3, 0, 0}), 1.f);
    EXPECT_FLOAT_EQ(eng::distanceToShape(ball({0, 0, 10}, 2.f), {0, 0, 0}), 8.f);
    EXPECT_FLOAT_EQ(eng::distanceToShape(capsule(), {0, 3, 0}), 2.f);
    // Beside the straight part the distance is measured from the axis: 2 - 0.5 = 1.5.
    EXPECT_FLOAT_EQ(eng::distanceToShape(capsule(), {2, 0.2f, 0}), 1.5f);
}

// --- colliders leaving and coming back ---------------------------------------------------

namespace {

enum class SwitchOff { DisableCollider, DeactivateObject, DeactivateParent };

struct SwitchCase {
    const char* name;
    SwitchOff how;
};

// A crate resting on a shelf above the floor; the shelf can be switched off.
class SwitchedOff : public Physics, public ::testing::WithParamInterface<SwitchCase> {
protected:
    void SetUp() override {
        makeFloor(w);
        holder = &w.createObject("holder");
        // Its top is at y = 2.1, so a crate 1 high rests on it with its centre at 2.6, the height
        // it is created at.
        shelf = &makeBox(w, "shelf", {0.f, 2.f, 0.f}, {3.f, 0.2f, 3.f});
        shelf->setParent(holder);
        crate = &makeBox(w, "crate", {0.f, 2.6f, 0.f});
        makeBody(*crate);
        crateLog = &crate->addComponent<ContactLog>();
        shelfLog = &shelf->addComponent<ContactLog>();
        // Gives the crate time to settle and to log its enter before a test switches anything.
        d.run(1.0);
    }
    // The three ways differ in what stays active. Disabling the collider leaves the shelf object
    // running, so it can still receive hooks; the other two silence the whole object, directly or
    // through its parent.
    void set(bool on) {
        switch (GetParam().how) {
            case SwitchOff::DisableCollider: shelf->getComponent<BoxCollider>()->setEnabled(on); break;
            case SwitchOff::DeactivateObject: shelf->setActive(on); break;
            case SwitchOff::DeactivateParent: holder->setActive(on); break;
        }
    }
    // At x = 1 the ray passes the crate, which ends at 0.5, and still meets the shelf, which ends
    // at 1.5. The answer is therefore what lies under the crate.
    std::string hitBesideTheCrate() const {
        const auto hit = physics.raycast({1.f, 5.f, 0.f}, {0.f, -1.f, 0.f});
        return hit ? hit->object->name() : "";
    }
    Object* holder = nullptr;
    Object* shelf = nullptr;
    Object* crate = nullptr;
    ContactLog* crateLog = nullptr;
    ContactLog* shelfLog = nullptr;
};

}  // namespace

TEST_P(SwitchedOff, ColliderLeavesContactsAndRaysAndComesBack) {
    ASSERT_NEAR(crate->position().y, 2.6f, 0.01f);
    ASSERT_EQ(crateLog->changes(), (Strings{"enter shelf"}));
    EXPECT_EQ(hitBesideTheCrate(), "shelf");

    set(false);
    EXPECT_EQ(hitBesideTheCrate(), "floor");  // at once, before any step
    // Remembered so that the check below sees just what the shelf hears after being switched off.
    const size_t shelfEntries = shelfLog->entries.size();
    d.run(1.5);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.01f);  // fell to the floor
    EXPECT_EQ(crateLog->changes(), (Strings{"enter shelf", "exit shelf", "enter floor"}));
    // Only a shelf object that is still active hears the exit.
    Strings after;
    for (size_t i = shelfEntries; i < shelfLog->entries.size(); ++i)
        after.push_back(shelfLog->entries[i].what + " " + shelfLog->entries[i].other);
    const Strings expected = GetParam().how == SwitchOff::DisableCollider ? Strings{"exit crate"} : Strings{};
    EXPECT_EQ(after, expected);

    set(true);
    EXPECT_EQ(hitBesideTheCrate(), "shelf");
    // Back in the simulation: a second crate lands on it.
    Object& another = makeBox(w, "another", {0.f, 3.f, 0.f});
    // The first crate now lies on the floor with its top at 1, below the shelf's underside at 1.9,
    // so the returning shelf overlaps nothing.
    makeBody(another);
    d.run(1.0);
    EXPECT_NEAR(another.position().y, 2.6f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ways, SwitchedOff,
                         ::testing::Values(SwitchCase{"DisableCollider", SwitchOff::DisableCollider},
                                           SwitchCase{"DeactivateObject", SwitchOff::DeactivateObject},
                                           SwitchCase{"DeactivateParent", SwitchOff::DeactivateParent}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, DestroyedObjectsLeaveQueriesAtOnceAndEndTheirPairsSilently) {
    makeFloor(w);
    Object& shelf = makeBox(w, "shelf", {0.f, 2.f, 0.f}, {3.f, 0.2f, 3.f});
    Object& crate = makeBox(w, "crate", {0.f, 2.6f, 0.f});
    makeBody(crate);
    // Half of 0.5 above the shelf's top at 2.1 gives 2.35. The box stands at x = 1, clear of the
    // crate and in the path of the rays cast below.
    Object& box = makeBox(w, "box", {1.f, 2.35f, 0.f}, Vec3(0.5f));
    makeBody(box);
    auto& crateLog = crate.addComponent<ContactLog>();
    auto& shelfLog = shelf.addComponent<ContactLog>();
    d.run(1.0);
    ASSERT_EQ(shelfLog.changes(), (Strings{"enter crate", "enter box"}));

    // Gone for queries in the frame it is destroyed; its partner hears no exit.
    w.destroy(box);
    // The ray runs through the place where the box stood, so reaching the shelf proves that the
    // box is gone before any step has run.
    EXPECT_EQ(physics.raycast({1.f, 5.f, 0.f}, {0.f, -1.f, 0.f})->object, &shelf);
    d.step(5);
    EXPECT_EQ(shelfLog.changes(), (Strings{"enter crate", "enter box"}));
    // The crate's body is the one left; the shelf and the floor have none.
    EXPECT_EQ(physics.stats().bodies, 1u);

    w.destroy(shelf);
    EXPECT_EQ(physics.raycast({1.f, 5.f, 0.f}, {0.f, -1.f, 0.f})->object->name(), "floor");
    // From here on the shelf must not turn up in the crate's log, not even as a stay.
    const size_t seen = crateLog.entries.size();
    d.run(1.5);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.01f);
    EXPECT_EQ(crateLog.changes(), (Strings{"enter shelf", "enter floor"}));  // no exit for the shelf
    for (size_t i = seen; i < crateLog.entries.size(); ++i) EXPECT_EQ(crateLog.entries[i].other, "floor");
    EXPECT_EQ(physics.stats().colliders, 2u);  // floor and crate
}

// --- transforms written by game code ---------------------------------------------------

TEST_F(Physics, TeleportedBodyIsFoundThereAndCarriesOnFromThere) {
    Object& ball = makeBall(w, "ball", {0.f, 1.f, 0.f});
    Rigidbody& rb = makeBody(ball, false);
    rb.setVelocity({1.f, 0.f, 0.f});
    d.step(10);
    ASSERT_NEAR(ball.position().x, 0.2f, 1e-4f);

    ball.setPosition({5.f, 1.f, 0.f});
    // No step has run since the move, so the query has to use the new transform. The ball's top is
    // at y = 1.5, which is 3.5 below the start of the ray.
    const auto hit = physics.raycast({5.f, 5.f, 0.f}, {0.f, -1.f, 0.f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &ball);
    EXPECT_NEAR(hit->distance, 3.5f, 1e-5f);
    EXPECT_FALSE(physics.raycast({0.2f, 5.f, 0.f}, {0.f, -1.f, 0.f}));

    d.step(10);
    // Ten more steps at 1 m/s add 0.2 to the new position, not to the old one.
    EXPECT_NEAR(ball.position().x, 5.2f, 1e-4f);  // kept its velocity, not pulled back
    EXPECT_NEAR(ball.position().y, 1.f, 1e-5f);
}

TEST_F(Physics, SceneryFollowsItsObjectWhenMoved) {
    Object& floor = makeFloor(w);
    // Puts the floor into the simulation at its old place first, so that the move afterwards has
    // to be noticed.
    d.step();
    floor.setPosition({100.f, -0.5f, 0.f});
    Object& crate = makeBox(w, "crate", {100.f, 2.f, 0.f});
    makeBody(crate);
    Object& lost = makeBox(w, "lost", {0.f, 2.f, 0.f});
    makeBody(lost);
    d.run(1.5);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.01f);
    // With nothing below, a fall of 1.5 s covers about 11 units from y = 2, far past this limit.
    EXPECT_LT(lost.position().y, -5.f);  // the floor is no longer there
}

TEST_F(Physics, ResizedAndRescaledCollidersTakeEffectAtTheNextStep) {
    makeFloor(w);
    Object& ball = makeBall(w, "ball", {0.f, 0.5f, 0.f});
    makeBody(ball);
    Object& crate = makeBox(w, "crate", {3.f, 0.5f, 0.f});
    makeBody(crate);
    d.run(0.5);
    // The larger ball now reaches 0.5 into the floor and has to be lifted until its centre is one
    // radius up, even though it was already at rest. Scaling the crate by 2 does the same to it.
    ball.getComponent<SphereCollider>()->radius = 1.f;
    crate.setLocalScale(Vec3(2.f));
    d.run(1.5);
    EXPECT_NEAR(ball.position().y, 1.f, 0.01f);
    EXPECT_NEAR(crate.position().y, 1.f, 0.01f);
}

TEST_F(Physics, AddingABodyMakesSceneryFallAndRemovingItLeavesItWhereItIs) {
    makeFloor(w);
    Object& crate = makeBox(w, "crate", {0.f, 5.f, 0.f});
    d.run(0.5);
    EXPECT_FLOAT_EQ(crate.position().y, 5.f);
    Rigidbody& rb = makeBody(crate);
    d.step(20);
    // Twenty steps drop it by 0.0039 * 210 = 0.82 to about 4.18, so it is taken in mid-fall.
    const float falling = crate.position().y;
    EXPECT_LT(falling, 4.5f);
    // Without its body the crate becomes scenery again, at the height it had reached and not at
    // the one it started from.
    crate.removeComponent(rb);
    d.run(0.5);
    EXPECT_FLOAT_EQ(crate.position().y, falling);
    EXPECT_EQ(physics.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f})->object, &crate);
}

// --- constraints and kinematic bodies -----------------------------------------------

namespace {

struct FreezeCase {
    const char* name;
    uint32_t constraints;
    Vec3 velocity;
    Vec3 spin;
    bool gravity;
};

class Freeze : public ::testing::TestWithParam<FreezeCase> {};

}  // namespace

TEST_P(Freeze, FrozenAxesNeitherMoveNorTurn) {
    const FreezeCase& c = GetParam();
    SceneDriver d(kStep);
    World& w = d.world();
    w.addSystem<PhysicsWorld>();
    const Vec3 start(1.f, 5.f, -2.f);
    Object& crate = makeBox(w, "crate", start);
    Rigidbody& rb = makeBody(crate, c.gravity);
    rb.constraints = c.constraints;
    // Drag would slow the spin and blur the line between a frozen and a free turn.
    rb.angularDrag = 0.f;
    rb.setVelocity(c.velocity);
    rb.setAngularVelocity(c.spin);
    d.step(25);

    const Vec3 p = crate.position();
    for (int axis = 0; axis < 3; ++axis) {
        // The shift relies on the X, Y and Z flags being neighbouring bits in that order.
        if (c.constraints & (eng::FreezePositionX << axis)) {
            // Compared exactly: a frozen axis may not change even by a rounding error.
            EXPECT_EQ(p[axis], start[axis]) << "axis " << axis;
        } else if (c.velocity[axis] != 0.f) {
            EXPECT_NE(p[axis], start[axis]) << "axis " << axis;
        }
    }
    // A spin about fixed axes only: the turn's axis has nothing along frozen ones.
    const Quat q = crate.rotation();
    // The vector part of a unit quaternion is the turn's axis times the sine of half its angle, so
    // it has no part along an axis that was not turned about.
    const Vec3 turnAxis(q.x, q.y, q.z);
    for (int axis = 0; axis < 3; ++axis) {
        if (c.constraints & (eng::FreezeRotationX << axis)) {
            EXPECT_NEAR(turnAxis[axis], 0.f, 1e-5f) << "axis " << axis;
        }
    }
    // Multiplying the spin by 0 or 1 per axis strikes out the frozen parts; anything left must
    // have turned the crate.
    const bool freeToTurn = glm::length(c.spin * Vec3((c.constraints & eng::FreezeRotationX) ? 0.f : 1.f,
                                                      (c.constraints & eng::FreezeRotationY) ? 0.f : 1.f,
                                                      (c.constraints & eng::FreezeRotationZ) ? 0.f : 1.f)) > 0.f;
    // A spin of 3 rad/s for half a second is 1.5 rad, and sin(0.75) = 0.68 is well over the limit
    // of 0.1. Among the cases, TiltOnly alone is left with a spin.
    EXPECT_EQ(glm::length(turnAxis) > 0.1f, freeToTurn);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, Freeze,
    ::testing::Values(FreezeCase{"HeightAgainstGravity", eng::FreezePositionY, {1, 0, 1}, {0, 0, 0}, true},
                      FreezeCase{"Sideways", eng::FreezePositionX | eng::FreezePositionZ, {2, 0, 2}, {0, 0, 0}, true},
                      FreezeCase{"AllPosition", eng::FreezePosition, {2, 3, 2}, {0, 0, 0}, true},
                      FreezeCase{"AllRotation", eng::FreezeRotation, {0, 0, 0}, {3, 3, 3}, false},
                      FreezeCase{"Yaw", eng::FreezeRotationY, {0, 0, 0}, {0, 3, 0}, false},
                      FreezeCase{"TiltOnly", eng::FreezeRotationX | eng::FreezeRotationZ, {0, 0, 0}, {1, 3, 1}, false},
                      FreezeCase{"Everything", eng::FreezeAll, {1, 1, 1}, {1, 1, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, FrozenRotationKeepsACrateLevelOverAnEdge) {
    // Mostly past the shelf's edge: free, the crate tips off; frozen, it stays level.
    makeFloor(w);
    makeBox(w, "shelf", {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f});
    // It covers x = 0.8 to 1.8 while the shelf ends at 1, so its centre hangs over the edge and it
    // must tip. The two crates are kept apart in z so that neither disturbs the other.
    Object& free = makeBox(w, "free", {1.3f, 2.5f, -0.6f}, {1.f, 1.f, 0.5f});
    makeBody(free);
    Object& held = makeBox(w, "held", {1.3f, 2.5f, 0.6f}, {1.f, 1.f, 0.5f});
    makeBody(held).constraints = eng::FreezeRotation;
    d.run(2.0);
    EXPECT_LT(free.position().y, 1.f);
    EXPECT_NEAR(held.position().y, 2.5f, 0.01f);
    EXPECT_NEAR(glm::length(held.rotation() * eng::kUp - eng::kUp), 0.f, 1e-5f);
}

TEST_F(Physics, KinematicBodyIsNeitherPushedNorPulledButPushesOthers) {
    makeFloor(w);
    Object& door = makeBox(w, "door", {0.f, 0.5f, 0.f});
    Rigidbody& doorBody = makeBody(door);
    doorBody.isKinematic = true;
    Object& ram = makeBox(w, "ram", {-2.f, 0.5f, 0.f});
    Rigidbody& ramBody = makeBody(ram);
    ramBody.constraints = eng::FreezeRotation;
    ramBody.mass = 50.f;
    auto& doorLog = door.addComponent<ContactLog>();
    // The gap of 1 closes at 0.06 a step in 17 steps; for the rest of the 50 the heavy ram pushes
    // against the door.
    drive(d, ramBody, {3.f, 0.f, 0.f}, 50);
    // Equal to the last bit, although gravity is switched on and 50 kg lean on it: a kinematic
    // body goes just where its transform is put.
    EXPECT_EQ(door.position(), Vec3(0.f, 0.5f, 0.f));
    EXPECT_NEAR(ram.position().x, -1.f, 0.01f);
    EXPECT_EQ(doorLog.changes(), (Strings{"enter ram"}));

    // Moved by its transform, the door sweeps the ram along.
    for (int i = 0; i < 30; ++i) {
        // Thirty moves of 0.05 take the door to x = -1.5. Side by side the ram's centre would then
        // be at -2.5, and the check allows 0.1 of overlap.
        door.setPosition(door.position() - Vec3(0.05f, 0.f, 0.f));
        d.step();
    }
    EXPECT_NEAR(door.position().x, -1.5f, 1e-4f);
    EXPECT_LT(ram.position().x, -2.4f);
    // Nobody wrote this velocity: it is worked out from the motion, 0.05 / 0.02 = 2.5 a second.
    EXPECT_NEAR(doorBody.velocity().x, -2.5f, 1e-3f);  // what its motion amounts to
}

// --- determinism ---------------------------------------------------------------------

TEST(Determinism, SameSceneGivesBitForBitTheSameResult) {
    // Builds a new world on each call and shares nothing with the run before, so a difference
    // could come only from the simulation itself.
    auto simulate = [] {
        SceneDriver d(1.f / 60.f);
        World& w = d.world();
        w.addSystem<PhysicsWorld>();
        makeFloor(w);
        std::vector<Object*> pile;
        for (int i = 0; i < 8; ++i) {
            Object& o = i % 3 == 0 ? makeBall(w, "b", {0.2f * i, 1.f + 1.1f * i, 0.1f * i})
                                   : makeBox(w, "c", {0.15f * i, 1.f + 1.1f * i, -0.1f * i});
            // Objects 1 and 5, both boxes, get a capsule as well, so bodies with two colliders are
            // part of the comparison.
            if (i % 4 == 1) {
                o.addComponent<CapsuleCollider>().height = 1.5f;
                o.getComponent<CapsuleCollider>()->radius = 0.3f;
            }
            o.setRotation(eng::yawRotation(17.f * i));
            makeBody(o);
            pile.push_back(&o);
        }
        d.run(3.0);
        // Seven numbers per object, position and then rotation, compared below without any margin.
        // Element 1 is thus the height of the first ball, which started at y = 1.
        std::vector<float> state;
        for (Object* o : pile) {
            const Vec3 p = o->position();
            const Quat q = o->rotation();
            state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return state;
    };
    const auto first = simulate();
    EXPECT_EQ(first, simulate());
    // And something actually happened: the pile fell.
    EXPECT_LT(first[1], 1.f);
}

// --- layers ---------------------------------------------------------------------------

TEST(LayerNames, BuiltInsRegistrationAndMasks) {
    // Catches the errors logged by refused calls for the count at the end, so it has to exist
    // before the first of them.
    eng::log::Capture log;
    // The names are shared by the whole process, and other tests may have added some, which would
    // change the lowest free layer.
    Layers::resetToBuiltIn();
    EXPECT_EQ(Layers::nameToLayer("Default"), 0);
    EXPECT_EQ(Layers::nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Layers::nameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::layerToName(2), "Ignore Raycast");
    EXPECT_EQ(Layers::layerToName(40), "");

    const int dogs = Layers::add("Dogs");
    EXPECT_EQ(dogs, 1);  // the lowest free layer
    EXPECT_EQ(Layers::add("Dogs"), dogs);
    EXPECT_TRUE(Layers::define(9, "Gunmen"));
    EXPECT_FALSE(Layers::define(9, "Bouncers"));  // taken
    EXPECT_FALSE(Layers::define(10, "Gunmen"));   // the name is used
    // Layers run from 0 to 31, one for each bit of a mask.
    EXPECT_FALSE(Layers::define(32, "Outside"));
    EXPECT_EQ(Layers::mask({"Dogs", "Gunmen"}), (1u << 1) | (1u << 9));
    // An unknown name adds no bit and does not spoil the rest of the mask.
    EXPECT_EQ(Layers::mask({"Dogs", "Unknown"}), 1u << 1);
    EXPECT_EQ(eng::kDefaultQueryLayers & Layers::bit(Layers::IgnoreRaycast), 0u);
    EXPECT_EQ(Layers::bit(-1), 0u);
    EXPECT_EQ(log.texts(eng::log::Channel::Error).size(), 4u);  // each refusal is reported

    // Leaves the shared names clean for the tests that run after this one.
    Layers::resetToBuiltIn();
    EXPECT_EQ(Layers::nameToLayer("Dogs"), -1);
}

// --- fast bodies ----------------------------------------------------------------

struct FastCase {
    const char* name;
    float speed;          // units per second along +x
    bool continuous;
    bool passesThrough;   // ends beyond the wall
};

class FastBody : public Physics, public ::testing::WithParamInterface<FastCase> {};

INSTANTIATE_TEST_SUITE_P(Speeds, FastBody,
                         ::testing::Values(FastCase{"slow_without_sweep", 4.f, false, false},
                                           FastCase{"fast_without_sweep", 400.f, false, true},
                                           FastCase{"slow_swept", 4.f, true, false},
                                           FastCase{"fast_swept", 400.f, true, false},
                                           FastCase{"very_fast_swept", 5000.f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 0.05 ball against a wall 0.1 thick, 3 units away: at 400 units per
// second it would jump 8 units a step.
TEST_P(FastBody, SweptBodyTouchesAThinWallInsteadOfPassingThrough) {
    const FastCase& c = GetParam();
    makeBox(w, "wall", {3.f, 0.f, 0.f}, {0.1f, 4.f, 4.f});
    Object& ball = makeBall(w, "ball", {0.f, 0.f, 0.f}, 0.05f);
    Rigidbody& rb = makeBody(ball, false);
    rb.continuousCollision = c.continuous;
    auto& log = ball.addComponent<ContactLog>();
    // A hundred steps are enough for the slow ball too: at 0.08 a step it needs about 36 to reach
    // the wall.
    drive(d, rb, {c.speed, 0.f, 0.f}, 100);
    if (c.passesThrough) {
        EXPECT_GT(ball.position().x, 3.05f);
        EXPECT_EQ(log.count("enter"), 0);
    } else {
        EXPECT_LT(ball.position().x, 2.95f);
        // At least one, because a ball that is driven on may lose the contact and find it again.
        // Being an ASSERT, it also guards the front() below.
        ASSERT_GE(log.count("enter"), 1);
        EXPECT_EQ(log.changes().front(), "enter wall");
    }
}

TEST_F(Physics, SweptBodyStopsAtTheFirstOfTwoBodiesInItsWay) {
    // Its near face is at x = 1.8. A step at 300 units a second is 6 long and would cross both the
    // guard and the wall, so the sweep has to pick the nearer of the two.
    Object& near = makeBox(w, "guard", {2.f, 0.f, 0.f}, {0.4f, 2.f, 0.4f});
    // Makes the guard a body while the wall stays scenery, so the sweep has to compare hits of
    // both kinds.
    makeBody(near).isKinematic = true;
    makeBox(w, "wall", {4.f, 0.f, 0.f}, {0.1f, 4.f, 4.f});
    Object& ball = makeBall(w, "ball", {0.f, 0.f, 0.f}, 0.05f);
    Rigidbody& rb = makeBody(ball, false);
    rb.continuousCollision = true;
    auto& log = ball.addComponent<ContactLog>();
    drive(d, rb, {300.f, 0.f, 0.f}, 3);
    EXPECT_EQ(log.changes(), (Strings{"enter guard"}));
    EXPECT_LT(ball.position().x, 1.8f);
}

// The ball starts inside its shooter, as a bullet leaving a gun may; the
// shooter is a body with a child collider, or scenery with a child.
class IgnoredShooter : public Physics, public ::testing::WithParamInterface<bool> {};
// True gives the shooter a body, false leaves it as scenery.
INSTANTIATE_TEST_SUITE_P(BodyOrScenery, IgnoredShooter, ::testing::Bool());

TEST_P(IgnoredShooter, IsNeitherTouchedNorStopsASweep) {
    Object& shooter = makeBox(w, "shooter", {0.f, 0.f, 0.f}, {1.f, 2.f, 1.f});
    if (GetParam()) makeBody(shooter, false);
    // The hand covers x = 0.2 to 0.4 and the ball starts at 0.2, so the ball overlaps both the
    // shooter and its child from the outset.
    Object& hand = makeBox(w, "hand", {0.3f, 0.f, 0.f}, {0.2f, 0.2f, 0.2f});
    hand.setParent(&shooter);
    makeBox(w, "wall", {3.f, 0.f, 0.f}, {0.1f, 4.f, 4.f});
    Object& ball = makeBall(w, "ball", {0.2f, 0.f, 0.f}, 0.05f);
    Rigidbody& rb = makeBody(ball, false);
    rb.continuousCollision = true;
    // Names the parent alone, yet the hand must be ignored as well. It is set before the first
    // step, so the overlap at the start never becomes a contact.
    rb.ignoreCollisionsWith = &shooter;
    auto& log = ball.addComponent<ContactLog>();
    auto& shooterLog = shooter.addComponent<ContactLog>();
    // A step covers 4 units, from 0.2 to 4.2, past the wall at 3. The sweep must pass over the
    // shooter and still stop at the wall.
    drive(d, rb, {200.f, 0.f, 0.f}, 5);
    EXPECT_EQ(log.changes(), (Strings{"enter wall"}));
    EXPECT_EQ(shooterLog.entries.size(), 0u);
    EXPECT_NEAR(shooter.position().x, 0.f, 1e-5f);
}
