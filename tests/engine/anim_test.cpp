// The animator: parameters, transitions, exit time, and timed events bound
// by name, also on copies made from templates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "tests/support/scene_driver.h"

using eng::AnimTransition;
using eng::Animator;
using eng::Object;
using testing_support::SceneDriver;

namespace {

// The gunman's machine: idle and walk on "moving", a shot on "Shoot" that
// launches its bullet 0.3 s in and returns at its end, death from anywhere.
void buildGunman(Animator& a) {
    // The first state added is the one a new animator starts in, so this order matters: the tests
    // expect "idle" before any frame has run.
    a.addState("idle", 1.f, true);
    // The looping pass has one event at its very start and one at 0.4 s, halfway, which lets the
    // tests count passes by counting steps.
    a.addState("walk", 0.8f, true).event(0.f, "Step").event(0.4f, "Step");
    a.addState("shoot", 0.6f).event(0.3f, "ShootPhysicalBullet");
    a.addState("dead", 1.5f);
    a.addTransition(AnimTransition::onBool("idle", "walk", "moving", true));
    a.addTransition(AnimTransition::onBool("walk", "idle", "moving", false));
    // Only "idle" leads to "shoot", so a trigger set while walking has to wait for the way back
    // through "idle".
    a.addTransition(AnimTransition::onTrigger("idle", "shoot", "Shoot"));
    a.addTransition(AnimTransition::atEnd("shoot", "idle"));
    // An empty source name stands for any state. The target itself is excepted, so a second "Die"
    // does not restart "dead".
    a.addTransition(AnimTransition::onTrigger("", "dead", "Die"));
}

// Binds the shot event to itself in awake, as the game's components do.
class Gun : public eng::ComponentOf<Gun> {
public:
    // Both fields belong to one component instance. Since awake captures this, a copy has to run
    // its own awake to count its own shots.
    int shots = 0;
    std::vector<uint64_t> shotFrames;
    void awake() override {
        // The animator is looked up and used without a null check, so it must be on the object
        // before this component awakes. The fixture and the tests therefore add the Animator
        // first.
        object().getComponent<Animator>()->bindEvent("ShootPhysicalBullet", [this] {
            ++shots;
            shotFrames.push_back(world().time().frameCount);
        });
    }
};

// Holds one gunman, built in the order animator, states, "Step" binding, Gun. The default frame of
// 1/16 s is exact in binary, so sums such as 9/16 s carry no rounding error and can be compared
// closely.
class Gunman : public ::testing::Test {
protected:
    explicit Gunman(float frameTime = 1.f / 16.f) : driver(frameTime) {
        Object& o = driver.world().createObject("gunman");
        anim = &o.addComponent<Animator>();
        buildGunman(*anim);
        anim->bindEvent("Step", [this] { ++steps; });
        gun = &o.addComponent<Gun>();  // binds after the states exist
    }

    SceneDriver driver;
    // Both pointers refer to components of an object in the driver's world, and stay usable only
    // while that object lives.
    Animator* anim = nullptr;
    Gun* gun = nullptr;
    int steps = 0;
};

}  // namespace

// --- parameters and transitions --------------------------------------------------

TEST_F(Gunman, ABoolLeadsBetweenStatesBothWays) {
    EXPECT_EQ(anim->currentState(), "idle");  // the first state, before any frame
    driver.step(3);
    EXPECT_EQ(anim->currentState(), "idle");
    anim->setBool("moving", true);
    driver.step();
    EXPECT_EQ(anim->currentState(), "walk");
    EXPECT_FLOAT_EQ(anim->stateTime(), 1.f / 16.f);  // the new state takes this frame's time
    // Ten more frames bring the state to 11/16 s, still inside the first 0.8 s pass, so nothing
    // but the bool could end the walk.
    driver.step(10);
    EXPECT_EQ(anim->currentState(), "walk");
    anim->setBool("moving", false);
    driver.step();
    EXPECT_EQ(anim->currentState(), "idle");
}

TEST_F(Gunman, ATriggerWaitsUntilATransitionTakesIt) {
    anim->setBool("moving", true);
    driver.step();
    anim->setTrigger("Shoot");  // walking has no way to shoot: the trigger waits
    // 20 frames are 1.25 s, more than a whole pass of the walk, so the loop's wrap must not drop
    // the trigger either.
    driver.step(20);
    EXPECT_EQ(anim->currentState(), "walk");
    EXPECT_TRUE(anim->getTrigger("Shoot"));

    anim->setBool("moving", false);
    // One transition is taken per frame here: this step goes from "walk" to "idle", and only the
    // next one lets "idle" take the waiting trigger.
    driver.step();
    EXPECT_EQ(anim->currentState(), "idle");
    driver.step();
    EXPECT_EQ(anim->currentState(), "shoot");
    EXPECT_FALSE(anim->getTrigger("Shoot"));  // consumed
    // The shot ends after 0.6 s, which leaves several frames in "idle". A trigger still set would
    // have started a second shot by now, and that shot would not be over yet.
    driver.run(1.0);
    EXPECT_EQ(anim->currentState(), "idle");  // not shooting again
}

TEST_F(Gunman, AResetTriggerLeadsNowhere) {
    anim->setTrigger("Shoot");
    anim->resetTrigger("Shoot");
    driver.step(5);
    EXPECT_EQ(anim->currentState(), "idle");
    EXPECT_FALSE(anim->getTrigger("Shoot"));
    // A parameter that was never given a value reads as false.
    EXPECT_FALSE(anim->getBool("never set"));
}

TEST_F(Gunman, AnyStateTransitionsLeaveEveryStateButNeverReenterTheirTarget) {
    // Dying starts from "walk", which has no transition of its own to "dead", so only the
    // any-state one can lead there.
    anim->setBool("moving", true);
    driver.step(3);
    anim->setTrigger("Die");
    driver.step();
    EXPECT_EQ(anim->currentState(), "dead");
    // Five frames into "dead" the time is 5/16 s, well short of the 1.5 s end. It can still grow,
    // and a restart would show as a drop to 1/16 s.
    driver.step(4);
    const float t = anim->stateTime();
    anim->setTrigger("Die");
    driver.step();
    EXPECT_EQ(anim->currentState(), "dead");
    EXPECT_FLOAT_EQ(anim->stateTime(), t + 1.f / 16.f);  // not restarted
    EXPECT_TRUE(anim->getTrigger("Die"));                // and not consumed
}

TEST_F(Gunman, ExitTimeReturnsAtTheEndCarryingTheTimeLeftOver) {
    anim->setTrigger("Shoot");
    // 0.6 s in steps of 1/16 s: the 10th frame in the state reaches 0.625 s.
    driver.step(9);
    EXPECT_EQ(anim->currentState(), "shoot");
    EXPECT_FLOAT_EQ(anim->stateTime(), 9.f / 16.f);
    driver.step();
    EXPECT_EQ(anim->currentState(), "idle");
    // The leftover 0.025 s goes to "idle", so its time is neither 0 nor a full frame of 0.0625 s.
    // The tolerance is there because 0.6 has no exact float.
    EXPECT_NEAR(anim->stateTime(), 0.625f - 0.6f, 1e-5);
}

TEST_F(Gunman, ANonLoopingStateWithoutAnExitHoldsAtItsEnd) {
    anim->setTrigger("Die");
    // 3 s is twice the length of "dead", so the time has to be held at 1.5 s and neither wrap nor
    // run on.
    driver.run(3.0);
    EXPECT_EQ(anim->currentState(), "dead");
    EXPECT_FLOAT_EQ(anim->stateTime(), 1.5f);
}

TEST_F(Gunman, SpeedScalesStateTimeAndZeroFreezesIt) {
    anim->speed = 0.5f;
    anim->setTrigger("Shoot");
    // Each frame adds 1/32 s to the state. At full speed the 0.6 s shot would already have
    // returned to "idle".
    driver.step(16);  // 1 s of game time: 0.5 s into the shot
    EXPECT_EQ(anim->currentState(), "shoot");
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.5f);
    anim->speed = 0.f;
    driver.step(100);
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.5f);
}

// --- timed events ----------------------------------------------------------------

struct EventCase {
    float frameTime;
    int expectedFrame;  // frames after the trigger, counting the one that enters the state
};

// GoogleTest finds this overload by the argument's type and uses it to describe the case in its
// output.
void PrintTo(const EventCase& c, std::ostream* os) { *os << "frames of " << c.frameTime << " s"; }

// Does not build on Gunman, because each case needs a driver with its own frame time.
class ShotEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(ShotEvent, FiresOnceOnTheFrameThatReachesItsTime) {
    const auto [frameTime, expectedFrame] = GetParam();
    SceneDriver d(frameTime);
    Object& o = d.world().createObject("gunman");
    buildGunman(o.addComponent<Animator>());
    auto& gun = o.addComponent<Gun>();
    auto& anim = *o.getComponent<Animator>();
    // The machine settles in "idle" first, so the trigger is set between two frames and the next
    // frame enters the shot.
    d.step();
    anim.setTrigger("Shoot");
    // A shot fired in the very next frame gives a difference of 1, which is how expectedFrame
    // counts.
    const uint64_t before = d.world().time().frameCount;
    // Long enough for the shot to end and "idle" to follow, so a repeated event would show in the
    // count. The assertion on that count also guards the access to shotFrames[0].
    d.run(2.0);
    ASSERT_EQ(gun.shots, 1);
    EXPECT_EQ(static_cast<int>(gun.shotFrames[0] - before), expectedFrame);
}

// The expected frame is the first whose summed time reaches 0.3 s. At 1/16 s, four frames give
// only 0.25 s and the fifth gives 0.3125 s.
INSTANTIATE_TEST_SUITE_P(FrameTimes, ShotEvent,
                         ::testing::Values(EventCase{1.f / 60.f, 18},  // 0.3 s summed in floats
                                           EventCase{1.f / 16.f, 5},   // 0.3125 s
                                           EventCase{0.1f, 3}, EventCase{0.15f, 2},
                                           EventCase{0.3f, 1},         // exactly at its time
                                           EventCase{0.32f, 1}));      // one frame covers it

TEST_F(Gunman, EventsOfALoopingStateFireOncePerPass) {
    anim->setBool("moving", true);
    // The walk's events at 0 and 0.4 s; passes start at 0, 0.8, 1.6 s.
    driver.run(1.75);
    // Steps are due at 0, 0.4, 0.8, 1.2 and 1.6 s. The one at 0 counts too, in the frame that
    // enters the walk.
    EXPECT_EQ(steps, 5);
    // This ends at 2.25 s, past the step at 2.0 s but before the one at 2.4 s.
    driver.run(0.5);  // past 2.0 s
    EXPECT_EQ(steps, 6);
}

TEST(AnimatorEvents, AFrameLongerThanSeveralPassesStillFiresEachPass) {
    SceneDriver d(0.3f);
    auto& a = d.world().createObject("o").addComponent<Animator>();
    a.addState("spin", 0.1f, true).event(0.05f, "Tick");
    int ticks = 0;
    a.bindEvent("Tick", [&] { ++ticks; });
    // A single frame of 0.3 s covers three passes of 0.1 s, with ticks due at 0.05, 0.15 and 0.25
    // s. The wrap must take off all three passes, not just one.
    d.step();
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(a.stateTime(), 0.f, 1e-5);
}

TEST(AnimatorEvents, ACallbackThatChangesStateEndsTheOldStatesEventsForTheFrame) {
    SceneDriver d(0.5f);
    auto& a = d.world().createObject("o").addComponent<Animator>();
    // The first frame of 0.5 s spans both events, so "Growl" would be heard in it if "Bite" did
    // not change the state.
    a.addState("attack", 1.f).event(0.1f, "Bite").event(0.2f, "Growl");
    a.addState("hurt", 1.f).event(0.f, "Yelp");
    std::vector<std::string> heard;
    a.bindEvent("Bite", [&] {
        heard.push_back("bite");
        a.play("hurt");
    });
    a.bindEvent("Growl", [&] { heard.push_back("growl"); });
    a.bindEvent("Yelp", [&] { heard.push_back("yelp"); });
    d.step();
    // "Yelp" sits at time 0 of "hurt" but is not fired by play() itself; it comes when the new
    // state advances in the next frame.
    EXPECT_EQ(heard, (std::vector<std::string>{"bite"}));
    EXPECT_EQ(a.currentState(), "hurt");
    d.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"bite", "yelp"}));
}

TEST(AnimatorEvents, AnEventWithoutAReceiverIsReportedOnce) {
    SceneDriver d(0.25f);
    auto& a = d.world().createObject("o").addComponent<Animator>();
    a.addState("loop", 0.5f, true).event(0.1f, "Nobody");
    eng::log::Capture log;
    // Eight frames make 2 s, or four passes, so the unbound event falls due four times and must
    // still be logged once.
    d.step(8);
    EXPECT_EQ(log.count("Nobody"), 1);
}

// --- copies ----------------------------------------------------------------------

TEST(AnimatorCopies, EachCopyFromATemplateCallsItsOwnBoundFunction) {
    SceneDriver d(1.f / 16.f);
    eng::Template t("Gunman");
    buildGunman(t.root().addComponent<Animator>());
    // Kept so the test can check that the template's own component is not called when a copy
    // fires.
    auto& tmplGun = t.root().addComponent<Gun>();

    Object& a = d.world().instantiate(t);
    Object& b = d.world().instantiate(t);
    // Only one copy is triggered. A parameter or a binding shared between the copies would show up
    // in the other copy's state or shot count.
    a.getComponent<Animator>()->setTrigger("Shoot");
    d.run(1.0);
    EXPECT_EQ(a.getComponent<Gun>()->shots, 1);
    EXPECT_EQ(b.getComponent<Gun>()->shots, 0);
    EXPECT_EQ(tmplGun.shots, 0);
    EXPECT_EQ(b.getComponent<Animator>()->currentState(), "idle");
}

TEST(AnimatorCopies, ACopyTakesTheMachineButNeitherBindingsNorItsPlace) {
    SceneDriver d(1.f / 16.f);
    Object& original = d.world().createObject("dog");
    auto& a = original.addComponent<Animator>();
    buildGunman(a);
    int originalCalls = 0;
    a.bindEvent("ShootPhysicalBullet", [&] { ++originalCalls; });
    a.bindEvent("Step", [&] { ++originalCalls; });
    a.setBool("moving", true);
    d.step(3);
    ASSERT_EQ(a.currentState(), "walk");

    // Taken while the original is in the middle of its walk: the copy gets the states and the
    // value of "moving", but begins again in "idle".
    Object& copy = d.world().instantiate(original);
    original.setActive(false);  // from here on only the copy runs
    // The original's walk has already called its step function, so the count starts again. From
    // here a nonzero value would mean that the copy reached the original's functions.
    originalCalls = 0;
    auto& c = *copy.getComponent<Animator>();
    EXPECT_EQ(c.currentState(), "idle");
    EXPECT_TRUE(c.getBool("moving"));
    int copyShots = 0;
    c.bindEvent("ShootPhysicalBullet", [&] { ++copyShots; });
    eng::log::Capture log;
    d.run(1.0);  // walks: its steps have no receiver on the copy
    EXPECT_EQ(c.currentState(), "walk");
    EXPECT_TRUE(log.contains("Step"));
    c.setBool("moving", false);
    // The copy needs one frame to get back to "idle" and another to enter the shot, which leaves
    // ample time in the second for the event at 0.3 s.
    c.setTrigger("Shoot");
    d.run(1.0);
    EXPECT_EQ(copyShots, 1);
    EXPECT_EQ(originalCalls, 0);
}

TEST(AnimatorFrames, AnInactiveObjectsAnimatorDoesNotAdvance) {
    SceneDriver d(0.1f);
    Object& o = d.world().createObject("o");
    auto& a = o.addComponent<Animator>();
    a.addState("idle", 1.f);
    d.step(2);
    o.setActive(false);
    d.step(5);
    // Two active frames of 0.1 s count and the five inactive ones do not; otherwise the time would
    // be about 0.7 s.
    EXPECT_NEAR(a.stateTime(), 0.2f, 1e-5);
}
