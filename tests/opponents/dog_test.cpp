// The guard dog (watch, run, bite, home and watch again), the hopping hazard
// and the glider; what touching them costs the detective through the real
// physics, and how they stand after his death or when their room is shown again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/bullet.h"
#include "content/sounds.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "opponents/DogController.h"
#include "opponents/DogPose.h"
#include "player/PlayerController.h"
#include "player/bulletScript.h"
#include "tests/support/detective_scene.h"
#include "tests/support/read_lines.h"
#include "tests/support/scene_driver.h"

using testing_support::SceneDriver;

namespace {

// The bodies the rooms give them. A dog: a kinematic body whose box meets
// the detective before the dog is close enough to bite.
void addDogBody(eng::Object& o) {
    o.addComponent<eng::Rigidbody>().isKinematic = true;
    auto& box = o.addComponent<eng::BoxCollider>();
    // Along the dog's facing direction the box reaches 0.12 + 0.6 = 0.72 ahead of its origin, and
    // with half its height as centre it stands exactly on the ground.
    box.size = {1.2f, 0.95f, 0.4f};
    box.center = {0.12f, 0.475f, 0.f};
}

// A hazard: its trigger first (a bullet that reaches trigger and ball in one
// step is taken by the trigger), and narrower than the ball by more than the
// hazard and the detective close in per physics step, so that the ball's
// body always touches him first and his contact handling counts the hit.
void addHazardBody(eng::Object& o) {
    auto& trigger = o.addComponent<eng::CapsuleCollider>();
    trigger.isTrigger = true;
    // 0.1 narrower than the ball's 0.36, which is the margin the rule above needs. The capsule
    // spans heights 0 to 1.3, while the ball ends at 0.35 + 0.36 = 0.71.
    trigger.radius = 0.26f;
    trigger.height = 1.3f;
    trigger.center = {0.f, 0.65f, 0.f};
    o.addComponent<eng::Rigidbody>().isKinematic = true;
    auto& ball = o.addComponent<eng::SphereCollider>();
    ball.radius = 0.36f;
    ball.center = {0.f, 0.35f, 0.f};
}

// References into objects the world owns; they must not be used once the dog has been destroyed.
struct DogParts {
    eng::Object& object;
    DogController& dog;
    eng::Animator& anim;
};

// Builds a dog as a room would hold it. The default has no body, so tests of its behaviour are not
// disturbed by contacts; animatorFirst swaps the order of the two components, and with it who
// comes first on the object.
DogParts addDog(eng::World& w, eng::Vec3 at, float yaw = 0.f, bool animatorFirst = false, bool body = false) {
    eng::Object& o = w.createObject("Dog");
    o.setTag("Dog");
    o.setPosition(at);
    o.setRotation(eng::yawRotation(yaw));
    if (body) addDogBody(o);
    eng::Animator* anim = animatorFirst ? &o.addComponent<eng::Animator>() : nullptr;
    auto& dog = o.addComponent<DogController>();
    if (!anim) anim = &o.addComponent<eng::Animator>();
    // Runs after both components exist, whichever was added first, and before the first step lets
    // the dog set any animator parameter.
    DogController::SetUpAnimator(*anim);
    o.addComponent<eng::AudioSource>();
    return {o, dog, *anim};
}

BouncingDog& addHazard(eng::World& w, eng::Vec3 at, float yaw, float speed, float hight, bool body = false) {
    eng::Object& o = w.createObject("Ball");
    o.setTag("Ball");
    o.setPosition(at);
    o.setRotation(eng::yawRotation(yaw));
    if (body) addHazardBody(o);
    // Speed and hight are set before the world steps again, so the hazard's first frame already
    // uses them.
    auto& b = o.addComponent<BouncingDog>();
    b.speed = speed;
    b.hight = hight;
    return b;
}

// Where the dog's model looks: its local +x.
eng::Vec3 facing(const eng::Object& o) { return o.rotation() * eng::kRight; }

// Drops the height, so directions are compared on the ground only.
eng::Vec3 flat(eng::Vec3 v) { return {v.x, 0.f, v.z}; }

// Scene for the creatures alone: the player is a bare tagged object without a PlayerController,
// moved by hand, so nothing here can hurt or kill him.
class DogScene : public ::testing::Test {
protected:
    void SetUp() override {
        auto& w = driver.world();
        audio = &w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>(true));
        bark = audio->addClip(makeGameSound("bark"));
        player = &w.createObject("Player");
        player->setTag("Player");
        // Parked 40 units off, outside every range used here. Tests send him back there between
        // cases so that the next dog does not start with a target.
        player->setPosition({0.f, 0.f, 40.f});
    }

    void placePlayer(eng::Vec3 at) { player->setPosition(at); }
    // Game time, which moves only when the driver steps.
    double now() { return driver.world().time().time; }

    SceneDriver driver;
    eng::AudioSystem* audio = nullptr;
    eng::AudioClipPtr bark;
    eng::Object* player = nullptr;
};

}  // namespace

// --- the guard dog ------------------------------------------------------------------------

TEST_F(DogScene, APlayerBeyondTheAttackRangeIsOnlyWatched) {
    struct Case {
        const char* name;
        eng::Vec3 player;  // the dog stands at the origin, AttackRange 3
    };
    // The range is a distance in space: "diagonal" is 3.11 away although each axis is only 2.2,
    // and "straight above" is 5 away although nothing separates them on the ground. A range
    // measured flat would start an attack in the last case.
    const Case cases[] = {{"east", {4.f, 0.f, 0.f}},
                          {"behind", {0.f, 0.f, -3.5f}},
                          {"diagonal", {-2.2f, 0.022f, 2.2f}},
                          {"just outside", {3.01f, 0.f, 0.f}},
                          {"straight above", {0.f, 5.f, 0.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DogParts d = addDog(driver.world(), {0.f, 0.f, 0.f}, 70.f);
        // Kept from before the first step, because the player straight above gives no direction
        // and the dog must then hold this rotation.
        const eng::Quat placed = d.object.rotation();
        placePlayer(c.player);
        driver.run(1.0);
        EXPECT_EQ(d.dog.State, dogState::Wait);
        EXPECT_EQ(d.object.position(), eng::Vec3(0.f));
        EXPECT_FALSE(d.anim.getBool("Moving"));
        const eng::Vec3 towards = flat(c.player);
        if (glm::length(towards) > 0.f) {
            // A dot product above 0.9999 allows about 0.8 degrees of error.
            EXPECT_GT(glm::dot(facing(d.object), glm::normalize(towards)), 0.9999f);
        } else {
            // Nothing to turn to: the rotation it was placed with, and no NaN.
            EXPECT_GT(std::abs(glm::dot(d.object.rotation(), placed)), 0.9999f);
        }
        EXPECT_NEAR(facing(d.object).y, 0.f, 1e-5f);  // upright
        placePlayer({0.f, 0.f, 40.f});
        driver.world().destroy(d.object);
        // Lets the removal take effect, so that the next case has one dog only.
        driver.step();
    }
}

TEST_F(DogScene, ARunCoversOnePercentOfTheWayEachFrameAndStartsWithABark) {
    DogParts d = addDog(driver.world(), {0.f, 0.f, 0.f});
    // Both ranges are widened so that a player 10 units away, beyond the usual range, starts a
    // run.
    d.dog.AttackRange = 20.f;
    d.dog.MaxAttackRange = 30.f;
    placePlayer({10.f, 0.f, 0.f});
    driver.step();  // sees the player
    ASSERT_EQ(d.dog.State, dogState::Attack);
    // Seeing the player takes a frame of its own; the first movement comes in the next one.
    EXPECT_EQ(d.object.position(), eng::Vec3(0.f));
    auto* source = d.object.getComponent<eng::AudioSource>();
    EXPECT_EQ(source->clip, bark);  // the scene's clip, with none set on the dog
    EXPECT_TRUE(source->isPlaying());

    float x = 0.f;
    // Each frame covers 1% of what is left: 10 gives 0.1, the remaining 9.9 gives 0.099, and 9.801
    // gives 0.09801. The share is per frame and not per second, so the dog slows as it closes in.
    for (float expected : {0.1f, 0.099f, 0.09801f}) {
        driver.step();
        EXPECT_NEAR(d.object.position().x - x, expected, 1e-4f);
        x = d.object.position().x;
    }
    EXPECT_TRUE(d.anim.getBool("Moving"));
    EXPECT_GT(glm::dot(facing(d.object), eng::kRight), 0.9999f);
    EXPECT_TRUE(driver.runUntil([&] { return d.anim.isInState("Run"); }, 5));
}

TEST_F(DogScene, APlayerStandingWithinBiteDistanceIsBittenEverySecondAndAPhysicsStep) {
    // Either order of animator and dog on the object plays every bite.
    for (bool animatorFirst : {false, true}) {
        SCOPED_TRACE(animatorFirst ? "animator first" : "dog first");
        DogParts d = addDog(driver.world(), {0.f, 0.f, 0.f}, 0.f, animatorFirst);
        placePlayer({1.5f, 0.f, 0.f});
        // The run slows as the gap shrinks, hence the generous frame limit.
        ASSERT_TRUE(driver.runUntil([&] { return d.dog.State == dogState::Bite; }, 600));
        std::vector<double> bites;
        int entered = 0;
        bool wasBiting = false, wasInBite = false;
        const double from = now();
        while (now() - from < 4.5) {
            driver.step();
            // biting stays true over several frames, so only its change from false to true counts
            // as a new bite. The animator state below is counted the same way, which makes the two
            // totals comparable.
            if (d.dog.biting && !wasBiting) bites.push_back(now());
            if (d.anim.isInState("Bite") && !wasInBite) ++entered;
            wasBiting = d.dog.biting;
            wasInBite = d.anim.isInState("Bite");
            // The trigger must have been used up by now. One left standing would start a second
            // animation for the same bite. The list cannot be empty here, because the first biting
            // frame has already added to it.
            if (d.dog.biting && now() - bites.back() > 0.2) {
                EXPECT_FALSE(d.anim.getTrigger("Bite"));
            }
        }
        ASSERT_GE(bites.size(), 4u);
        EXPECT_EQ(entered, static_cast<int>(bites.size()));  // one bite animation per bite
        const double step = driver.world().time().fixedDeltaTime;
        // The gap is a one-second wait plus a physics step. It can't be shorter, but since waits
        // are noticed only on frames it may run up to four frames longer.
        for (size_t i = 1; i < bites.size(); ++i) {
            EXPECT_GE(bites[i] - bites[i - 1], 1.0 + step - 1e-6);
            EXPECT_LE(bites[i] - bites[i - 1], 1.0 + step + 4 * driver.frameTime());
        }
        EXPECT_EQ(d.dog.State, dogState::Bite);
        EXPECT_FALSE(d.anim.getBool("Moving"));

        // Stepped away: the dog runs again once its bite is over.
        placePlayer({2.5f, 0.f, 0.f});
        ASSERT_TRUE(driver.runUntil([&] { return d.dog.State == dogState::Attack; }, 80));
        placePlayer({0.f, 0.f, 40.f});
        driver.world().destroy(d.object);
        driver.run(1.5);
    }
}

TEST_F(DogScene, LedBeyondItsMaxRangeTheDogWalksHomeTakesItsPlaceAndWatchesAgainTwoSecondsLater) {
    DogParts d = addDog(driver.world(), {1.f, 0.f, 1.f}, 30.f);
    const eng::Quat placed = d.object.rotation();
    // 2.5 from the dog, inside its attack range.
    placePlayer({3.5f, 0.f, 1.f});
    ASSERT_TRUE(driver.runUntil([&] { return d.dog.State == dogState::Attack; }, 5));
    driver.run(1.5);
    placePlayer({7.f, 0.f, 1.f});  // 6 from its post
    driver.step();
    ASSERT_EQ(d.dog.State, dogState::MoveBack);
    const float out = glm::distance(d.object.position(), eng::Vec3(1.f, 0.f, 1.f));
    // Home means closer than 1 to the post, so a dog that had not yet gone that far would satisfy
    // the next wait at once and prove nothing.
    ASSERT_GT(out, 1.f);

    ASSERT_TRUE(driver.runUntil(
        [&] { return glm::distance(d.object.position(), eng::Vec3(1.f, 0.f, 1.f)) < 1.f; }, 600));
    const double home = now();
    // The absolute value matters: a quaternion and its negative are the same rotation, and their
    // dot product is -1.
    EXPECT_GT(std::abs(glm::dot(d.object.rotation(), placed)), 0.9999f);
    EXPECT_FALSE(d.anim.getBool("Moving"));

    // 2.5 from the post and so within range: only the pause keeps the dog from attacking.
    placePlayer({1.f, 0.f, 3.5f});  // close, but the dog is not watching yet
    ASSERT_TRUE(driver.runUntil([&] { return d.dog.State != dogState::MoveBack; }, 300));
    EXPECT_NEAR(now() - home, 2.0, 2 * driver.frameTime());
    EXPECT_GT(std::abs(glm::dot(d.object.rotation(), placed)), 0.9999f);  // stood as placed meanwhile
    // Leaving MoveBack only puts the dog back on watch; it takes one more frame to notice the
    // player.
    driver.step();
    EXPECT_EQ(d.dog.State, dogState::Attack);
}

// Hiding a room deactivates the dog along with it and cuts off whatever it was waiting for. Both
// cases hide it in the middle of a timed action and check that the dog starts that action afresh
// and does not stay stuck in it.
TEST_F(DogScene, ShownAgainAfterItsRoomWasLeftMidBiteOrMidWaitTheDogCarriesOn) {
    enum class Leave { MidBite, MidWait };
    for (Leave leave : {Leave::MidBite, Leave::MidWait}) {
        SCOPED_TRACE(leave == Leave::MidBite ? "mid bite" : "mid wait");
        eng::Object& room = driver.world().createObject("Room");
        DogParts d = addDog(driver.world(), {0.f, 0.f, 0.f});
        d.object.setParent(&room);
        if (leave == Leave::MidBite) {
            placePlayer({1.2f, 0.f, 0.f});
            ASSERT_TRUE(driver.runUntil([&] { return d.dog.biting; }, 600));
            // Far enough into the bite that a resumed animation would stand near 0.3 s and fail
            // the check for a state time under 0.05.
            driver.run(0.3);
        } else {
            placePlayer({2.f, 0.f, 0.f});
            ASSERT_TRUE(driver.runUntil([&] { return d.dog.State == dogState::Attack; }, 5));
            placePlayer({6.f, 0.f, 0.f});
            ASSERT_TRUE(driver.runUntil([&] { return glm::length(d.object.position()) < 1.f; }, 600));
            // Half of the two-second pause at home has passed when the room is hidden.
            driver.run(1.0);
        }
        room.setActive(false);
        // Longer than the second that was left, so a pause that kept counting while hidden would
        // be over.
        driver.run(3.0);
        room.setActive(true);
        if (leave == Leave::MidBite) {
            // A bite of its own, not the end of the one the room was left in.
            EXPECT_TRUE(driver.runUntil([&] { return d.dog.biting; }, 2));
            EXPECT_TRUE(d.anim.isInState("Bite"));
            EXPECT_LT(d.anim.stateTime(), 0.05f);
            placePlayer({2.5f, 0.f, 0.f});
            EXPECT_TRUE(driver.runUntil([&] { return d.dog.State == dogState::Attack; }, 80));
        } else {
            // Being shown again must not end the pause by itself.
            EXPECT_EQ(d.dog.State, dogState::MoveBack);
            const double shown = now();
            placePlayer({2.f, 0.f, 0.f});
            ASSERT_TRUE(driver.runUntil([&] { return d.dog.State == dogState::Attack; }, 200));
            // The full 2 s count again from the moment of showing; carrying on from the old count
            // would take only 1 s.
            EXPECT_NEAR(now() - shown, 2.0, 3 * driver.frameTime());
        }
        placePlayer({0.f, 0.f, 40.f});
        driver.world().destroy(room);
        driver.step();
    }
}

TEST_F(DogScene, TheDogsLegsTrotInTheRunAndItsHeadLungesInTheBite) {
    DogParts d = addDog(driver.world(), {0.f, 0.f, 0.f});
    auto& pose = d.object.addComponent<DogPose>();
    // The dog looks along +x, so legs 0 and 1 are in front and 2 and 3 behind. The diagonal pairs
    // are therefore 0 with 3 and 1 with 2, which the checks below rely on.
    const eng::Vec3 legAt[4] = {{0.4f, 0.4f, 0.15f}, {0.4f, 0.4f, -0.15f}, {-0.4f, 0.4f, 0.15f}, {-0.4f, 0.4f, -0.15f}};
    for (int i = 0; i < 4; ++i) {
        eng::Object& leg = driver.world().createObject("Leg", &d.object);
        leg.setLocalPosition(legAt[i]);
        pose.Legs[static_cast<size_t>(i)] = &leg;
    }
    eng::Object& head = driver.world().createObject("Head", &d.object);
    head.setLocalPosition({0.6f, 0.7f, 0.f});
    pose.Head = &head;
    d.dog.Stop = true;  // the test drives the animator itself
    // Turns a vector pointing straight down by the leg's rotation and measures how far it has left
    // the vertical: 0 at rest, positive when the foot is toward +x, the dog's front.
    auto swing = [&](int i) {
        const eng::Vec3 down = pose.Legs[static_cast<size_t>(i)]->localRotation() * eng::Vec3(0.f, -1.f, 0.f);
        return glm::degrees(std::atan2(down.x, -down.y));  // forward swing of the foot
    };

    driver.step();
    d.anim.setBool("Moving", true);
    float widest = 0.f;
    for (int frame = 0; frame < 60; ++frame) {
        driver.step();
        EXPECT_NEAR(swing(0), -swing(1), 1e-3f);  // the diagonal pairs in opposite phase
        EXPECT_NEAR(swing(0), swing(3), 1e-3f);
        EXPECT_NEAR(swing(1), swing(2), 1e-3f);
        widest = std::max(widest, std::abs(swing(0)));
    }
    // Frames sample the swing and may miss its peak, so 80% is enough from below, while the upper
    // limit is strict.
    EXPECT_GT(widest, 0.8f * pose.gallopDegrees);
    EXPECT_LE(widest, pose.gallopDegrees + 1e-3f);
    d.anim.setBool("Moving", false);
    // The legs ease back to rest, so they get a second before they are checked.
    driver.run(1.0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(swing(i), 0.f, 0.5f);

    d.anim.setTrigger("Bite");
    float furthest = 0.f;
    for (int frame = 0; frame < 30; ++frame) {
        driver.step();
        // Measured from the head's resting x of 0.6, so this is the lunge alone. The height must
        // not change at any point of it.
        furthest = std::max(furthest, head.localPosition().x - 0.6f);
        EXPECT_NEAR(head.localPosition().y, 0.7f, 1e-6f);
    }
    EXPECT_NEAR(furthest, pose.lungeDistance, 0.01f);
    driver.run(1.0);
    // The lunge ends where it began; a leftover offset would add up from bite to bite.
    EXPECT_NEAR(head.localPosition().x, 0.6f, 1e-3f);
}

// --- the hopping hazard -------------------------------------------------------------------

namespace {

struct Trip {
    // The limits start inverted so that the first sample replaces all four.
    float minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    std::vector<float> turnsAt;  // z of each turn
};

// Steps the world and samples the hazard after each frame. A turn shows as a change of its speed
// field, so z is noted just after the turning frame and may lie slightly past the end. The hazard
// must survive the whole trip, because b is read every frame.
Trip follow(SceneDriver& driver, BouncingDog& b, double seconds) {
    Trip trip;
    float speed = b.speed;
    const double until = driver.world().time().time + seconds;
    while (driver.world().time().time < until) {
        driver.step();
        const eng::Vec3 at = b.object().position();
        trip.minY = std::min(trip.minY, at.y);
        trip.maxY = std::max(trip.maxY, at.y);
        trip.minZ = std::min(trip.minZ, at.z);
        trip.maxZ = std::max(trip.maxZ, at.z);
        if (b.speed != speed) trip.turnsAt.push_back(at.z);
        speed = b.speed;
    }
    return trip;
}

// Yaw in degrees from the forward vector: +z gives 0 and +x gives 90. The result lies between -180
// and 180, so compare two of them only through a remainder of 360.
float yawOf(const eng::Object& o) {
    const eng::Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

TEST_F(DogScene, TheHazardHopsBetweenZeroAnd0Point7AndTurnsOnceAtEachEnd) {
    BouncingDog& b = addHazard(driver.world(), {0.f, 0.f, 0.f}, 0.f, 2.f, 1.f);
    // Two trips there and back take 12 s at 2 units a second, from z = 0.
    const Trip trip = follow(driver, b, 13.0);
    // The hop reverses after a limit has been passed, so either end may be overshot by one frame's
    // climb.
    const float frameRise = driver.frameTime();  // hight 1: one frame's climb
    EXPECT_GE(trip.minY, -frameRise - 1e-4f);
    EXPECT_LE(trip.minY, 1e-4f);
    EXPECT_GE(trip.maxY, 0.7f);
    EXPECT_LE(trip.maxY, 0.7f + frameRise + 1e-4f);
    // From z = 0 at 2 units a second the ends are reached at 1.5, 4.5, 7.5 and 10.5 s; the fifth
    // turn would come at 13.5 s, after the trip is over.
    ASSERT_EQ(trip.turnsAt.size(), 4u);
    for (size_t i = 0; i < trip.turnsAt.size(); ++i) {
        const float end = i % 2 == 0 ? 3.f : -3.f;
        // At 2 units a second this tolerance is the distance covered in one and a half frames.
        EXPECT_NEAR(trip.turnsAt[i], end, 3.f * driver.frameTime()) << i;
    }
    EXPECT_NEAR(trip.maxZ, 3.f, 0.04f);
    EXPECT_NEAR(trip.minZ, -3.f, 0.04f);
    // It faces the way it runs: +z again after an even number of turns.
    EXPECT_NEAR(std::remainder(yawOf(b.object()), 360.f), 0.f, 0.01f);
}

// The ends are limits in z, and even a hazard placed at yaw 90 must travel between them, so yaw
// decides where it looks and not which line it runs on. A second turn at the same end would leave
// it flipping there.
TEST_F(DogScene, AHazardAtAnyYawOrWithANegativeSpeedStillTurnsOnceAtEachEndAndStaysInTheRoom) {
    struct Case {
        float yaw, speed;
    };
    for (const Case c : {Case{90.f, 2.f}, Case{0.f, -2.f}, Case{180.f, 2.f}, Case{-37.f, -1.5f}}) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " speed " << c.speed);
        BouncingDog& b = addHazard(driver.world(), {0.f, 0.f, 1.f}, c.yaw, c.speed, 1.f);
        const float yaw = yawOf(b.object());
        const Trip trip = follow(driver, b, 14.0);
        EXPECT_GE(trip.minZ, -3.05f);
        EXPECT_LE(trip.maxZ, 3.05f);
        // The slowest case, 1.5 units a second from z = 1, needs at most 2.67 s to its first end
        // and 4 s for each crossing, so three turns fit within 14 s.
        ASSERT_GE(trip.turnsAt.size(), 3u);
        for (size_t i = 1; i < trip.turnsAt.size(); ++i)
            EXPECT_LT(trip.turnsAt[i] * trip.turnsAt[i - 1], 0.f) << "two turns at one end";
        // Each turn is a half turn: an even count faces as placed.
        const float expected = trip.turnsAt.size() % 2 == 0 ? yaw : yaw + 180.f;
        // The remainder folds the difference into -180 to 180, so that yaws of 180 and -180 count
        // as equal.
        EXPECT_NEAR(std::remainder(yawOf(b.object()) - expected, 360.f), 0.f, 0.01f);
        driver.world().destroy(b.object());
        driver.step();
    }
}

TEST_F(DogScene, ABulletInTheHazardsTriggerRemovesItAndThePlayerEnteringHidesIt) {
    // gone means the object was destroyed, shown that it is still active. The player's case is
    // neither: the hazard is hidden but still exists.
    struct Case {
        const char* tag;
        const char* name;
        bool gone, shown;
    };
    const Case cases[] = {{"bullet", "Bullet", true, false},
                          {"Player", "Player", false, false},
                          {"Untagged", "Crate", false, true},
                          {"Enemy", "Guard", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        BouncingDog& b = addHazard(driver.world(), {0.f, 0.f, 0.f}, 0.f, 2.f, 1.f);
        // The reference turns empty when the object is destroyed, whereas b would dangle, so
        // everything after the trigger call goes through it.
        eng::Ref<eng::Object> hazard(&b.object());
        eng::Object& other = driver.world().createObject(c.name);
        other.setTag(c.tag);
        // Called directly, as these hazards have no colliders. Only the tag of the other object
        // differs between cases in a way that matters; the names are for show.
        b.onTriggerEnter(other);
        driver.step();
        EXPECT_EQ(!hazard, c.gone);
        EXPECT_EQ(hazard && hazard->activeSelf(), c.shown);
        // The bullet's case has already destroyed it.
        if (hazard) driver.world().destroy(*hazard);
        driver.world().destroy(other);
        driver.step();
    }
}

// --- the glider ------------------------------------------------------------------------------

TEST_F(DogScene, TheGlidersLegsAreTimedFromGameTimeZero) {
    // pos1 to pos2 is 4 units at 2 units a second: a leg of 2 s.
    struct Case {
        const char* name;
        double firstRunsAt;
        float firstX;     // where its first frame places it
        float xOneSecondLater;
    };
    // While the first leg runs, x is 4 - 2t, so t = 1 gives 2 and a second later 0. At 2.5 s that
    // leg is over, and the glider starts the next one from pos1: x is 0 and then 2. It does not
    // catch up on the half second it missed, which would have put it at 1.
    const Case cases[] = {{"at once", 0.0, 4.f, 2.f},          // the first leg runs from pos2
                          {"mid first leg", 1.0, 2.f, 0.f},    // half of it is over
                          {"late", 2.5, 0.f, 2.f}};            // the first leg is over: on toward pos2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A driver for each case, because the clock must start from zero for the leg times to
        // hold.
        SceneDriver d;
        // Stopping half a frame early keeps rounding from adding a frame, so the step below is the
        // one that reaches the wanted time.
        d.run(c.firstRunsAt - d.frameTime() / 2);
        eng::Object& o = d.world().createObject("Glider");
        // Far from both points, so the checks prove that the first frame places the glider on its
        // path.
        o.setPosition({9.f, 9.f, 9.f});
        auto& g = o.addComponent<BallBouncing>();
        g.pos1 = {0.f, 0.5f, 0.f};
        g.pos2 = {4.f, 0.5f, 0.f};
        g.MoveSpeed = 2.f;
        d.step();
        EXPECT_NEAR(o.position().x, c.firstX, 0.05f);
        EXPECT_NEAR(o.position().y, 0.5f, 1e-5f);
        d.run(1.0);
        EXPECT_NEAR(o.position().x, c.xOneSecondLater, 0.05f);
    }
}

TEST_F(DogScene, AGliderBetweenTwoEqualPointsStandsStill) {
    eng::Object& o = driver.world().createObject("Glider");
    o.setPosition({1.f, 0.f, 1.f});
    auto& g = o.addComponent<BallBouncing>();
    // A leg of length zero would take no time, and a share of it could not be computed. The glider
    // stays where it was put and is not moved to the shared point.
    g.pos1 = g.pos2 = {2.f, 0.f, 2.f};
    EXPECT_FALSE(BallBouncing::UsablePoints(g.pos1, g.pos2));
    driver.run(1.0);
    EXPECT_EQ(o.position(), eng::Vec3(1.f, 0.f, 1.f));
}

// --- with the detective ----------------------------------------------------------------------

namespace {

// Here the detective is a real PlayerController with a body, so contacts travel through the
// physics into his own handling. Results are read from his health, from the game's room table and
// from the trace the scene writes.
class DogsAndDetective : public testing_support::FightSceneTest {
protected:
    void SetUp() override {
        SetUpFightScene();
        auto& w = driver.world();
        detective = &testing_support::addDetective(w).object;
        pc = &detective->addComponent<PlayerController>();
        pc->m_Speed = 12.f;  // as in the game
        driver.step();
        game->rc = rc;
    }

    // The names of the trace's hit and opponent lines, in order.
    std::vector<std::string> hitsAndRemovals() const {
        std::vector<std::string> out;
        for (const std::string& line : testing_support::readLines(traceFile())) {
            const auto e = nlohmann::json::parse(line);
            if (e["event"] == "hit") out.push_back("hit " + e["by"].get<std::string>());
            if (e["event"] == "opponent") out.push_back("opponent " + e["name"].get<std::string>());
        }
        return out;
    }

    eng::Object* detective = nullptr;
    PlayerController* pc = nullptr;
};

}  // namespace

TEST_F(DogsAndDetective, ADogThatRunsAtTheDetectiveCostsOnePointAndIsGone) {
    // Turned by 180 degrees, the dog looks along -x, straight at the detective, and its body box
    // points the same way.
    DogParts d = addDog(driver.world(), {3.f, 0.f, 0.f}, 180.f, false, true);
    d.dog.AttackRange = 4.f;
    // The dog is deactivated and not destroyed, so its state can still be read afterwards.
    ASSERT_TRUE(driver.runUntil([&] { return !d.object.activeSelf(); }, 50 * 10));
    EXPECT_NE(d.dog.State, dogState::Bite);  // its body met him before its teeth
    // Time enough for a second hit to show if the contact were counted twice.
    driver.run(2.0);
    EXPECT_EQ(pc->PlayerCurrHP, 1);
    // The removal is traced before the hit that caused it.
    EXPECT_EQ(hitsAndRemovals(), (std::vector<std::string>{"opponent Dog", "hit Dog"}));
    const auto removed = events("opponent");
    EXPECT_EQ(removed[0]["cell"], (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(removed[0]["removed"], 2);
    // The value kept for the cell in the game's table agrees with the one in the trace.
    EXPECT_EQ(game->rooms[3][4], 2);
}

TEST_F(DogsAndDetective, AHoppingHazardThatReachesTheDetectiveCostsOnePointAtAnyHeightOfItsHop) {
    struct Case {
        const char* name;
        float y, hight;
        bool detectiveWalks;  // into a hazard that only hops, from the side
    };
    // The sign of hight sets the direction of the hop at the start: 1 climbs and -1 falls.
    // Together with the height this catches the ball low, in the middle and at the top of its
    // path.
    const Case cases[] = {{"low, rising", 0.f, 1.f, false},
                          {"mid, falling", 0.35f, -1.f, false},
                          {"high, falling", 0.7f, -1.f, false},
                          {"walked into, low", 0.05f, 1.f, true},
                          {"walked into, high", 0.6f, 1.f, true}};
    // Five hits leave 4 points. With the usual health he would die on the way, and death stops the
    // hazards.
    int hp = 9;
    pc->PlayerCurrHP = hp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detective->setPosition({0.f, 0.022f, 0.f});
        // A running hazard starts 2 units behind him and arrives within a second; one that only
        // hops waits 1.5 units to his left for him to walk into it.
        const eng::Vec3 from = c.detectiveWalks ? eng::Vec3(-1.5f, c.y, 0.f) : eng::Vec3(0.f, c.y, -2.f);
        BouncingDog& b = addHazard(driver.world(), from, 0.f, c.detectiveWalks ? 0.f : 2.f, c.hight, true);
        // The trace names the removed object by its name but the hit by its tag, so a distinct
        // name shows which hazard went while the hit still reads "Ball".
        b.object().setName(std::string("Ball ") + c.name);
        eng::Ref<eng::Object> hazard(&b.object());
        if (c.detectiveWalks) driver.press("A");
        // A hit destroys the hazard, unlike a dog, so the test waits for the reference to turn
        // empty and must not touch b afterwards.
        ASSERT_TRUE(driver.runUntil([&] { return !hazard; }, 50 * 3));
        driver.release("A");
        driver.run(0.5);
        EXPECT_EQ(pc->PlayerCurrHP, --hp);
        const auto lines = hitsAndRemovals();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], std::string("opponent Ball ") + c.name);
        EXPECT_EQ(lines.back(), "hit Ball");
    }
    // Exactly one removal and one hit for each of the five cases, so no contact was counted twice.
    EXPECT_EQ(static_cast<int>(hitsAndRemovals().size()), 2 * 5);
}

TEST_F(DogsAndDetective, BulletsPassIntoAHazardsTriggerButBounceOffADog) {
    auto bullet = tolvane::makeBulletTemplate(12.f);
    // It stands still with its trigger reaching up to 1.3, while the ball ends at 0.71. A bullet
    // 0.95 above the detective's feet therefore crosses the trigger above the ball.
    BouncingDog& b = addHazard(driver.world(), {0.f, 0.f, 3.f}, 0.f, 0.f, 0.f, true);  // low and still
    eng::Ref<eng::Object> hazard(&b.object());
    DogParts d = addDog(driver.world(), {0.f, 0.f, -3.f}, 0.f, false, true);
    // The detective is 3 units away, so the dog keeps watching and does not run into the line of
    // fire.
    d.dog.AttackRange = 0.5f;  // it stays put
    // The second shot starts from this point moved back by 1.1, which puts it 0.55 behind him, and
    // lowered by 0.35, since the dog's box is only 0.95 high.
    const eng::Vec3 muzzle = detective->position() + eng::Vec3(0.f, 0.95f, 0.55f);
    bulletScript::Launch(driver.world(), *bullet, muzzle, eng::identityRotation(), {0.f, 0.f, 12.f}, *detective);
    // Low enough to meet the dog's body, which is lower than the detective's gun.
    bulletScript::Launch(driver.world(), *bullet, muzzle - eng::Vec3(0.f, 0.35f, 1.1f), eng::yawRotation(180.f),
                         {0.f, 0.f, -12.f}, *detective);
    driver.run(1.0);
    EXPECT_FALSE(hazard);
    EXPECT_TRUE(d.object.activeSelf());
    EXPECT_EQ(d.dog.State, dogState::Wait);
    // The dog's bullet stopped at its body; the hazard's flies on to the wall.
    const auto left = driver.world().findObjectsWithTag("bullet");
    // One bullet is left because the trigger removes the hazard without stopping the shot. At 12
    // units a second from about 0.55 it can pass z = 10 within the second.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_GT(left[0]->position().z, 10.f);
    // His own bullets have cost him nothing.
    EXPECT_EQ(pc->PlayerCurrHP, 2);
}

TEST_F(DogsAndDetective, AfterTheDetectivesDeathDogsAndHazardsFreezeButAGliderGlidesOn) {
    DogParts d = addDog(driver.world(), {3.f, 0.f, 3.f});
    // The dog starts about 4.2 units away, so the range is widened to have it running when he
    // dies.
    d.dog.AttackRange = 10.f;
    d.dog.MaxAttackRange = 20.f;
    BouncingDog& b = addHazard(driver.world(), {-3.f, 0.2f, 0.f}, 0.f, 2.f, 1.f);
    eng::Object& glider = driver.world().createObject("Glider");
    auto& g = glider.addComponent<BallBouncing>();
    g.pos1 = {2.f, 0.f, -2.f};
    g.pos2 = {-2.f, 0.f, -2.f};
    // The leg of 4 units takes 4 s, so the glider does not turn during this test and its path
    // stays straight.
    g.MoveSpeed = 1.f;
    driver.run(0.5);
    ASSERT_EQ(d.dog.State, dogState::Attack);

    // With one point left a single contact kills him. The bullet is only a tagged object handed
    // straight to his collision handler.
    pc->PlayerCurrHP = 1;
    eng::Object& shot = driver.world().createObject("Shot");
    shot.setTag("bullet");
    pc->onCollisionEnter(shot);
    ASSERT_TRUE(pc->playerDeath);
    // Both flags are checked before another step, so the death itself sets them, within the same
    // call.
    EXPECT_TRUE(d.dog.Stop);
    EXPECT_TRUE(b.Stop);
    const eng::Vec3 dogAt = d.object.position(), ballAt = b.object().position(), gliderAt = glider.position();
    driver.run(1.0);
    EXPECT_EQ(d.object.position(), dogAt);
    EXPECT_EQ(b.object().position(), ballAt);
    // One second at 1 unit a second. The glider has no part in the stop, so it must have moved its
    // full distance while the others stood.
    EXPECT_NEAR(glm::distance(glider.position(), gliderAt), 1.f, 0.05f);
}
