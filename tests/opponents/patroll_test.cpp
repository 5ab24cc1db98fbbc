// The patrol guard: its route, the four looks with their reaction rolls, the
// shot, its death by one bullet, and how it stands when its room is shown
// again; the progress hook it reports to.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/rooms.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/folders.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "opponents/Patroll.h"
#include "tests/support/grid_text.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

using testing_support::SceneDriver;
using testing_support::gridText;
using Event = ExternalServiceManager::EventType;

namespace {

constexpr float kTolerance = 1e-3f;
// Off every line a guard near the origin looks along.
constexpr eng::Vec3 kAway{20.f, 0.f, 30.f};

// The tests find bullets by this tag, and the guard must know them by it too. Without gravity a
// bullet keeps its height, so distances can be worked out from speed and time alone. The template
// has no speed of its own: the guard sets it when shooting, and tests that launch a bullet set it
// themselves.
eng::TemplatePtr makeBullet() {
    auto t = std::make_shared<eng::Template>("Bullet");
    t->root().setTag("bullet");
    t->root().addComponent<eng::SphereCollider>().radius = 0.05f;
    t->root().addComponent<eng::Rigidbody>().useGravity = false;
    return t;
}

// Adds a guard's parts to `o` (an object of a scene or of a template).
Patroll& equipGuard(eng::Object& o, eng::Object& gun, eng::Object& muzzle, std::vector<eng::Vec3> route,
                    const eng::TemplatePtr& bullet) {
    o.setTag("Enemy");
    auto& capsule = o.addComponent<eng::CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.9f;
    capsule.center = {0.f, 0.95f, 0.f};
    auto& p = o.addComponent<Patroll>();
    Patroll::SetUpAnimator(o.addComponent<eng::Animator>());
    o.addComponent<eng::AudioSource>();
    // Starts put away. The tests read the gun's active state as a sign of a shot in progress:
    // shown when one begins, hidden when it ends or is cut off.
    gun.setActive(false);
    // To the right of the body's middle and ahead of the capsule. A player who is to be hit must
    // stand at the same sideways offset of 0.22, since bullets fly parallel to the guard's facing.
    muzzle.setLocalPosition({0.22f, 1.15f, 0.85f});
    p.Gun = &gun;
    p.bulletAnchor = &muzzle;
    p.PatrollPoints = std::move(route);
    p.bulletPrefab = bullet;
    return p;
}

// A world with physics, silent audio and a player who is only a tagged capsule. GoogleTest makes a
// new fixture for each test, but loops inside a test share one world, so they must remove their
// guard before adding the next.
class GuardScene : public ::testing::Test {
protected:
    void SetUp() override {
        auto& w = driver.world();
        w.addSystem<eng::PhysicsWorld>();
        w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        playerObj = &w.createObject("Player");
        playerObj->setTag("Player");
        playerObj->setPosition(kAway);
        auto& capsule = playerObj->addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.28f;
        capsule.height = 1.6f;
        capsule.center = {0.f, 0.8f, 0.f};
    }

    // Gun and muzzle are children of the guard, so they turn and move with it. The seed set here
    // makes rolls repeatable; tests that depend on particular rolls seed again before the first
    // step.
    Patroll& addGuard(std::vector<eng::Vec3> route, float speed = 1.f) {
        auto& w = driver.world();
        eng::Object& o = w.createObject("Guard");
        Patroll& p = equipGuard(o, w.createObject("Gun", &o), w.createObject("Muzzle", &o), std::move(route), bullet);
        p.MoveSpeed = speed;
        p.SeedReactions(1);
        return p;
    }
    // A guard that stands at the origin facing +z for the length of a test.
    Patroll& standingGuard() { return addGuard({{0.f, 0.f, 0.f}, {0.f, 0.f, 5.f}}, 1e-4f); }

    void placePlayer(eng::Vec3 at) { playerObj->setPosition(at); }
    std::vector<eng::Object*> bullets() { return driver.world().findObjectsWithTag("bullet"); }

    SceneDriver driver;
    eng::Object* playerObj = nullptr;
    eng::TemplatePtr bullet = makeBullet();
};

// Degrees from +z toward +x: 0 is +z, 90 is +x, -90 is -x. Straight back may come out as 180 or
// -180, so callers compare through std::remainder and not by plain subtraction.
float yawOf(const eng::Object& o) {
    const eng::Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

// --- walking the route -------------------------------------------------------------

TEST_F(GuardScene, ARouteOfThreePointsIsWalkedBackAndForthWithAStopAtEveryPoint) {
    Patroll& g = addGuard({{0.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, {2.f, 0.f, 2.f}}, 2.f);
    driver.step();
    // One frame at 2 units a second is 0.033 units, so this tells a guard that began at point 0
    // from one placed elsewhere.
    EXPECT_NEAR(g.object().position().x, 0.f, 0.05f);
    EXPECT_NEAR(yawOf(g.object()), 90.f, 0.1f);  // facing point 1

    // Each leg takes 1 s at 2 units per second, then the guard stops 1.5 s.
    struct Reached {
        int point;
        double at;
        float yawDuringStop, yawAfter;
    };
    // Arrivals are 2.5 s apart, 1 s of walking and 1.5 s of standing: 1.0, 3.5, 6.0 and so on. At
    // the end points the turn is a full reversal, such as 0 to 180 at point 2; at the corner it is
    // a quarter turn whose direction depends on the way the guard came.
    const std::vector<Reached> expected{{1, 1.0, 90.f, 0.f},  {2, 3.5, 0.f, 180.f},  {1, 6.0, 180.f, -90.f},
                                        {0, 8.5, -90.f, 90.f}, {1, 11.0, 90.f, 0.f}};
    const std::vector<eng::Vec3> points{{0.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, {2.f, 0.f, 2.f}};
    for (const Reached& r : expected) {
        ASSERT_TRUE(driver.runUntil([&] { return g.Rotating; }, 1000)) << "point " << r.point;
        const double t = driver.world().time().time;
        EXPECT_NEAR(t, r.at, 0.05) << "point " << r.point;
        // Much tighter than one frame of walking, so the guard has to end exactly on the point
        // instead of stopping within reach of it or running past.
        EXPECT_LT(glm::distance(g.object().position(), points[static_cast<size_t>(r.point)]), 1e-4f);
        driver.run(1.4);  // still stopped, still facing the way it came
        EXPECT_TRUE(g.Rotating);
        // std::remainder brings the difference into the range -180 to 180. A yaw of -180 where 180
        // is expected differs by -360, which becomes 0.
        EXPECT_NEAR(std::remainder(yawOf(g.object()) - r.yawDuringStop, 360.f), 0.f, 0.1f) << "point " << r.point;
        ASSERT_TRUE(driver.runUntil([&] { return g.Walking; }, 100));
        EXPECT_NEAR(driver.world().time().time - t, 1.5, 0.05);
        EXPECT_NEAR(std::remainder(yawOf(g.object()) - r.yawAfter, 360.f), 0.f, 0.1f) << "point " << r.point;
    }
}

// A route the guard cannot walk: it stands where the room put it and still watches.
TEST_F(GuardScene, AGuardWithoutAUsableRouteStandsStillAndStillShoots) {
    // No points, a single point, and two equal neighbours. In the third route the last leg would
    // be walkable, yet the whole route is refused.
    for (const auto& route : std::vector<std::vector<eng::Vec3>>{
             {}, {{1.f, 0.f, 1.f}}, {{1.f, 0.f, 1.f}, {1.f, 0.f, 1.f}, {2.f, 0.f, 1.f}}}) {
        SCOPED_TRACE(route.size());
        eng::log::Capture log;
        Patroll& g = addGuard(route);
        g.object().setPosition({-1.f, 0.f, 0.f});
        driver.run(1.0);
        EXPECT_EQ(g.object().position(), eng::Vec3(-1.f, 0.f, 0.f));
        EXPECT_TRUE(log.contains("has no usable route"));
        placePlayer({-1.f, 0.f, 3.f});
        driver.step(2);
        EXPECT_TRUE(g.Shooting);
        placePlayer(kAway);
        // Removed in the middle of its shot, and the world runs on for longer than a shot takes.
        // This shows that an unfinished shot copes with its guard being gone, and it leaves the
        // scene free for the next route.
        driver.world().destroy(g.object());
        driver.run(3.0);
    }
}

// --- looking and shooting ------------------------------------------------------------

TEST_F(GuardScene, APlayerInFrontIsShotAtOnceAndTheGuardWalksOnFromWhereItStood) {
    Patroll& g = addGuard({{0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}});
    driver.run(0.5);
    const float z = g.object().position().z;
    // Ahead on the guard's own line. A player in front is shot without a roll, so a single step is
    // enough and the seed plays no part.
    placePlayer({0.f, 0.f, 6.f});
    driver.step();
    EXPECT_TRUE(g.Shooting);
    EXPECT_TRUE(g.Gun->activeSelf());
    const double shotAt = driver.world().time().time;

    ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
    EXPECT_NEAR(driver.world().time().time - shotAt, Patroll::kBulletLeavesAt, 0.05);
    eng::Object* b = bullets().front();
    EXPECT_NEAR(glm::distance(b->position(), g.bulletAnchor->position()), 0.f, 0.05f);
    driver.step();
    EXPECT_NEAR(b->getComponent<eng::Rigidbody>()->velocity().z, g.bulletSpeed, kTolerance);

    placePlayer(kAway);
    // With the first bullet gone, the later check for an empty list shows that the rest of the
    // shot did not launch a second one. Moving the player away first keeps the guard from starting
    // another shot.
    driver.world().destroy(*b);
    ASSERT_TRUE(driver.runUntil([&] { return !g.Shooting; }, 600));
    EXPECT_NEAR(driver.world().time().time - shotAt, 2.1, 0.05);
    EXPECT_NEAR(g.object().position().z, z, 0.02f);  // stood still for the whole shot
    EXPECT_FALSE(g.Gun->activeSelf());
    EXPECT_TRUE(bullets().empty());  // one shot, one bullet
    EXPECT_TRUE(g.shootingWait);     // the cool-down
    // The cool-down stops the looking but not the walking: half a second at 1 unit a second must
    // give half a unit, measured from where the guard stood during the shot.
    driver.run(0.5);
    EXPECT_NEAR(g.object().position().z, z + 0.5f, 0.05f);  // on toward the same point at the same speed
}

// What the player's contact handling would be told.
class ContactRecorder : public eng::ComponentOf<ContactRecorder> {
public:
    // The list must end up holding exactly one entry, so a bullet that touched the player twice
    // would be noticed as well as one that missed.
    std::vector<std::string> tags;
    void onCollisionEnter(eng::Object& other) override { tags.push_back(other.tag()); }
};

TEST_F(GuardScene, TheGuardsBulletReachesThePlayerItSawAndDamageIsLeftToThePlayer) {
    auto& body = playerObj->addComponent<eng::Rigidbody>();
    body.isKinematic = true;
    auto& contacts = playerObj->addComponent<ContactRecorder>();
    Patroll& g = standingGuard();
    placePlayer({0.22f, 0.f, 4.f});  // in line with the muzzle
    driver.step();
    ASSERT_TRUE(g.Shooting);
    driver.run(1.5);
    EXPECT_EQ(contacts.tags, (std::vector<std::string>{"bullet"}));
}

// One direction to stand in and what must follow from it. The yaw in turn is the one that makes
// the guard face the player, in the degrees of yawOf.
struct Side {
    const char* name;
    eng::Vec3 player;  // the guard stands at the origin facing +z
    int above;         // a roll above this shoots
    float turn;
};

// GoogleTest finds this overload by argument lookup and prints the side's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Side& s, std::ostream* os) { *os << s.name; }

class ReactionRolls : public GuardScene, public ::testing::WithParamInterface<Side> {};

// With a seeded generator the guard rolls once a second and shoots at the first
// roll above the side's bar, turning toward the player.
TEST_P(ReactionRolls, RollOncePerSecondAndTurnTowardThePlayerOnSuccess) {
    const Side side = GetParam();
    for (uint64_t seed : {3u, 17u, 40u}) {
        SCOPED_TRACE(seed);
        Patroll& g = standingGuard();
        g.SeedReactions(seed);
        // Runs ahead with the same seed to learn how many rolls will fail before one succeeds.
        // This predicts the guard only as long as it draws the same range, once per roll and for
        // nothing else; an additional draw anywhere in the guard would shift the sequence and
        // break the test.
        eng::SeededRandom copy(seed);
        int failures = 0;
        while (copy.range(0, 100) <= side.above) ++failures;
        // No step has been made since the guard was created, so the very first draw of the new
        // seed belongs to this position.
        placePlayer(side.player);
        std::vector<double> failedAt;
        bool waiting = false;
        for (int frame = 0; frame < 60 * 200 && !g.Shooting; ++frame) {
            driver.step();
            // A wait that starts marks a failed roll. The successful roll ends the loop through
            // Shooting, so it is not among these times, and their number must match the predicted
            // failures.
            if (g.shootingWait && !waiting) failedAt.push_back(driver.world().time().time);
            waiting = g.shootingWait;
        }
        ASSERT_TRUE(g.Shooting);
        ASSERT_EQ(static_cast<int>(failedAt.size()), failures);
        for (size_t i = 1; i < failedAt.size(); ++i) {
            EXPECT_GE(failedAt[i] - failedAt[i - 1], 1.0 - 1e-6);
            // The wait is noticed as over only on a frame boundary and the next roll follows on a
            // frame too, so a gap may exceed one second by a few frames but may never be shorter.
            EXPECT_LE(failedAt[i] - failedAt[i - 1], 1.0 + 2.5 * driver.frameTime());
        }
        EXPECT_NEAR(std::remainder(yawOf(g.object()) - side.turn, 360.f), 0.f, 0.1f);
        placePlayer(kAway);
        driver.world().destroy(g.object());
        driver.step();
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, ReactionRolls,
                         ::testing::Values(Side{"behind", {0.f, 0.f, -3.f}, 90, 180.f},
                                           Side{"right", {3.f, 0.f, 0.f}, 70, 90.f},
                                           Side{"left", {-3.f, 0.f, 0.f}, 70, -90.f}));

TEST_F(GuardScene, OverManyRollsTheChancesAreNineAndTwentyNineInAHundred) {
    // The draw the guard makes, counted over a long run of one seed.
    eng::SeededRandom r(11);
    int behind = 0, beside = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        // The draws run from 0 to 99. Above 90 are the nine values 91 to 99, above 70 the
        // twenty-nine values 71 to 99, which gives the chances in the test's name.
        const int roll = r.range(0, 100);
        behind += roll > 90;
        beside += roll > 70;
    }
    // With 100000 draws the usual scatter is about 0.001 for either share, so 0.005 passes
    // comfortably while a bar that is off by one value, 0.01, fails.
    EXPECT_NEAR(behind / double(n), 0.09, 0.005);
    EXPECT_NEAR(beside / double(n), 0.29, 0.005);
}

TEST_F(GuardScene, AFailedRollMakesTheGuardBlindForExactlyOneSecond) {
    // A seed whose first roll fails behind.
    uint64_t seed = 1;
    while (eng::SeededRandom(seed).range(0, 100) > 90) ++seed;
    Patroll& g = standingGuard();
    g.SeedReactions(seed);
    placePlayer({0.f, 0.f, -3.f});
    driver.step();
    ASSERT_TRUE(g.shootingWait);
    const double t0 = driver.world().time().time;
    driver.run(0.5);
    // Being seen from the front needs no roll, so the waiting second is the one thing that can
    // hold the shot back now. Half of it has already passed.
    placePlayer({0.f, 0.f, 3.f});  // in front now, but not seen until the second is over
    ASSERT_TRUE(driver.runUntil([&] { return g.Shooting; }, 120));
    EXPECT_NEAR(driver.world().time().time - t0, 1.0, 0.03);
    EXPECT_NEAR(yawOf(g.object()), 0.f, 0.1f);  // shot from the front: no turn
}

TEST_F(GuardScene, AWallBetweenGuardAndPlayerBlocksEveryLook) {
    Patroll& g = standingGuard();
    const eng::Vec3 walls[] = {{0.f, 1.5f, 1.5f}, {0.f, 1.5f, -1.5f}, {1.5f, 1.5f, 0.f}, {-1.5f, 1.5f, 0.f}};
    for (eng::Vec3 at : walls) {
        eng::Object& wall = driver.world().createObject("Wall");
        wall.setPosition(at);
        // Thin along the direction of the look and wide across it: the wall at z = 1.5 becomes 5
        // by 3 by 0.2, the one at x = 1.5 becomes 0.2 by 3 by 5. The player stands at 3, well
        // behind it.
        wall.addComponent<eng::BoxCollider>().size = {at.x != 0.f ? 0.2f : 5.f, 3.f, at.z != 0.f ? 0.2f : 5.f};
    }
    for (eng::Vec3 p : {eng::Vec3(0.f, 0.f, 3.f), eng::Vec3(0.f, 0.f, -3.f), eng::Vec3(3.f, 0.f, 0.f),
                        eng::Vec3(-3.f, 0.f, 0.f)}) {
        placePlayer(p);
        driver.run(3.0);
        EXPECT_FALSE(g.Shooting);
        // A failed roll would leave this flag set for a second. Finding it clear shows that a
        // hidden player is not rolled for at all, which not shooting alone could not prove.
        EXPECT_FALSE(g.shootingWait);  // no roll either
    }
}

TEST_F(GuardScene, AfterThePlayersDeathTheGuardStopsAtOnceButItsBulletFliesOn) {
    Patroll& g = addGuard({{0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}});
    driver.run(0.5);
    placePlayer({0.f, 0.f, 6.f});
    ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
    eng::Object* b = bullets().front();
    // Set while the shot is still running and its bullet is on the way. The shot then ends within
    // the 2.5 s below, since it takes 2.1 s, and ending it must not set the guard walking again.
    g.stop = true;
    placePlayer(kAway);
    driver.run(2.5);  // the shot ends meanwhile and the guard would walk again
    const eng::Vec3 at = g.object().position();
    const float bulletZ = b->position().z;
    driver.run(1.0);
    EXPECT_EQ(g.object().position(), at);
    EXPECT_FALSE(g.object().getComponent<eng::Animator>()->getBool("moving"));
    // One second of flight at bulletSpeed units a second. The player was moved off the line
    // before, so there is nothing in the scene for this bullet to hit and the pointer stays
    // usable.
    EXPECT_NEAR(b->position().z - bulletZ, g.bulletSpeed, 0.1f);
    placePlayer({0.f, 0.f, 1.5f});  // right in front: no longer looked for
    driver.run(1.5);
    EXPECT_FALSE(g.Shooting);
}

// --- being shot ---------------------------------------------------------------------

TEST_F(GuardScene, AGuardKilledMidShotPlaysTheShotOutWithoutMoving) {
    Patroll& g = addGuard({{0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}});
    driver.run(0.5);
    placePlayer({3.f, 0.f, 0.5f});  // beside it: it turns to shoot
    g.SeedReactions(0);
    // From the side the guard needs a successful roll, 29 chances in 100 about once a second, so
    // up to 60 s are allowed.
    ASSERT_TRUE(driver.runUntil([&] { return g.Shooting; }, 60 * 60));
    placePlayer(kAway);
    const eng::Vec3 at = g.object().position();
    // Placed one unit behind the guard in world terms and at a height inside its capsule. At 10
    // units a second it arrives within a few frames, long before the 2.1 s of the shot are over.
    eng::Object& shot = driver.world().instantiate(*bullet, at + eng::Vec3(0.f, 1.f, -1.f), eng::identityRotation());
    shot.getComponent<eng::Rigidbody>()->setVelocity({0.f, 0.f, 10.f});
    ASSERT_TRUE(driver.runUntil([&] { return g.IsDead(); }, 60));
    EXPECT_FALSE(g.object().getComponent<eng::CapsuleCollider>()->enabled());
    ASSERT_TRUE(driver.runUntil([&] { return !g.Shooting; }, 200));
    // The end of the shot is carried out in full for a dead guard: gun away, facing its point,
    // "moving" set. That it is dead shows in the animator staying in its Dead state and in the
    // position no longer changing, so both are checked a second later.
    EXPECT_FALSE(g.Gun->activeSelf());
    const eng::Vec3 towards = g.PatrollPoints[static_cast<size_t>(g.currPoint)] - at;
    EXPECT_GT(glm::dot(g.object().forward(), glm::normalize(towards)), 0.999f);  // faces its point again
    EXPECT_TRUE(g.object().getComponent<eng::Animator>()->getBool("moving"));
    driver.run(1.0);
    EXPECT_EQ(g.object().position(), at);
    EXPECT_TRUE(g.object().getComponent<eng::Animator>()->isInState("Dead"));
}

TEST_F(GuardScene, LeavingTheRoomMidSequenceLeavesNoBrokenGuardBehind) {
    // Hidden during a shot (after a bullet), during a cool-down and during a
    // stop at a point, then shown again: it watches, its gun is away, and it
    // walks on toward its point from where it stands, facing it.
    enum class Leave { MidShot, MidCoolDown, MidStop };
    for (Leave leave : {Leave::MidShot, Leave::MidCoolDown, Leave::MidStop}) {
        SCOPED_TRACE(static_cast<int>(leave));
        Patroll& g = addGuard({{0.f, 0.f, 0.f}, {0.f, 0.f, 2.f}}, 2.f);
        driver.run(0.3);
        if (leave == Leave::MidStop) {
            // The leg is 2 units at 2 a second, so the guard reaches point 1 after about one
            // second; half a second later it is still in the middle of its 1.5 s stop.
            ASSERT_TRUE(driver.runUntil([&] { return g.Rotating; }, 200));
            driver.run(0.5);
        } else {
            placePlayer({0.f, 0.f, 6.f});
            ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
            if (leave == Leave::MidCoolDown) {
                ASSERT_TRUE(driver.runUntil([&] { return !g.Shooting; }, 200));
            }
            placePlayer(kAway);
        }
        g.object().setActive(false);
        driver.run(3.0);
        g.object().setActive(true);
        EXPECT_FALSE(g.Shooting);
        EXPECT_FALSE(g.shootingWait);
        EXPECT_FALSE(g.Gun->activeSelf());
        const eng::Vec3 from = g.object().position();
        // After a stop the guard stands on point 1 itself. The direction below exists only if
        // currPoint already names the next point, because a zero vector cannot be normalised.
        const eng::Vec3 target = g.PatrollPoints[static_cast<size_t>(g.currPoint)];
        eng::Vec3 towards = target - from;
        towards.y = 0.f;
        EXPECT_GT(glm::dot(g.object().forward(), glm::normalize(towards)), 0.999f);
        driver.run(0.25);
        // A quarter of a second at 2 units a second. A guard that made up for the three hidden
        // seconds, or started over from point 0, would be found at another distance.
        EXPECT_NEAR(glm::distance(g.object().position(), from), 0.5f, 0.05f);  // no jump
        placePlayer(g.object().position() + g.object().forward() * 3.f);
        driver.step();
        EXPECT_TRUE(g.Shooting);  // not blind
        placePlayer(kAway);
        // bullets() returns a list of its own, so destroying while going through it is fine.
        // Bullets and guard must both go, since the next case waits for the first bullet to appear
        // in the same world.
        for (eng::Object* b : bullets()) driver.world().destroy(*b);
        driver.world().destroy(g.object());
        driver.run(3.0);
    }
}

// --- the room: one bullet kills, and who stands when the room is shown again --------

namespace {

// A room with two guards from the room data: west and east, each walking north-south.
const char* kGuardRoom = R"({"tag": "EnemyRoom", "components": [{"kind": "Dekoset", "Doormask": 15}], "children": [
  {"name": "West", "tag": "Enemy", "components": [{"kind": "CapsuleCollider", "radius": 0.3, "height": 1.9, "center": [0, 0.95, 0]},
    {"kind": "Patroll", "PatrollPoints": [[-2, 0, -2], [-2, 0, 2]], "MoveSpeed": 1, "Gun": "WestGun", "bulletAnchor": "WestMuzzle"}],
   "children": [{"name": "WestGun", "active": false}, {"name": "WestMuzzle", "position": [0.22, 1.15, 0.85]}]},
  {"name": "East", "tag": "Enemy", "components": [{"kind": "CapsuleCollider", "radius": 0.3, "height": 1.9, "center": [0, 0.95, 0]},
    {"kind": "Patroll", "PatrollPoints": [[2, 0, -2], [2, 0, 2]], "MoveSpeed": 1, "Gun": "EastGun", "bulletAnchor": "EastMuzzle"}],
   "children": [{"name": "EastGun", "active": false}, {"name": "EastMuzzle", "position": [0.22, 1.15, 0.85]},
                {"name": "EastHead", "position": [0, 1.72, 0]}]}
]})";

// Gives an empty pointer when the reader refuses the room, with the reasons in errors. Text that
// is not valid JSON does not get that far: parse throws.
eng::TemplatePtr roomFromData(const char* text, std::vector<std::string>& errors) {
    return buildSet("Guards", nlohmann::json::parse(text), "Guards.json", errors);
}

// Builds a whole small game in a temporary folder: a map of two cells, the room lists, the
// controllers, and a trace file to read events from. Each test starts inside the guards' room at
// cell (2, 1), with the trace already recording.
class GuardRoom : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps saved data inside the temporary folder. This setting and the environment variable
        // belong to the whole process, so TearDown takes both back before another test can see
        // them.
        eng::io::setPersistentDataPathOverride(dir.path());
        setenv("TOLVANE_ASSETS_DIR", dir.path().c_str(), 1);
        auto& w = driver.world();
        w.addSystem<eng::PhysicsWorld>();
        w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        trace = (dir.path() / "trace.jsonl").string();
        ASSERT_TRUE(w.addSystem<eng::Trace>(w).open(trace));
        w.createObject("Hook").addComponent<ExternalServiceManager>();
        eng::Object& ctl = w.createObject("GameController");
        rc = &ctl.addComponent<RoomController>();
        game = &ctl.addComponent<Game>();
        eng::Object& player = w.createObject("Player");
        player.setTag("Player");
        player.setPosition({0.f, 0.f, 30.f});
        rc->player = &player;
        rc->currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 1});
        std::vector<std::string> errors;
        auto room = roomFromData(kGuardRoom, errors);
        ASSERT_TRUE(room) << errors.front();
        auto hall = std::make_shared<eng::Template>("Hall");
        hall->root().addComponent<Dekoset>().Doormask = 15;
        rc->EmptyDekosets = {hall};
        rc->EnemyDekosets = {room};

        // The map files must exist before the first step, because the controller is left to build
        // the map while the driver runs. Writing them later would leave it without this map.
        std::filesystem::create_directories(dir.path() / "StreamingAssets");
        // (1,1) an empty room, (2,1) the guards' room, doors between them.
        std::ofstream(dir.path() / "StreamingAssets" / "Map1_Raeume.csv") << gridText(0, {{1, 1, 1}, {2, 1, 20}});
        std::ofstream(dir.path() / "StreamingAssets" / "Map1_Tueren.csv") << gridText(0, {{1, 1, 1}, {2, 1, 4}});
        rc->RNGSeed = 5;
        ASSERT_TRUE(driver.runUntil([&] { return rc->MapBuilt(); }, 600));
        rc->ChangeRoom(1);
        driver.step();
    }
    void TearDown() override {
        eng::io::setPersistentDataPathOverride({});
        unsetenv("TOLVANE_ASSETS_DIR");
    }

    // Looks in the room that is active now. A change of room can bring a new instance, so a guard
    // found earlier must be fetched again by name and not kept across ChangeRoom.
    Patroll* guard(const std::string& name) const {
        for (eng::Object* k : rc->activeRoom->children())
            if (k->name() == name) return k->getComponent<Patroll>();
        return nullptr;
    }
    // The state of the guards' cell. It reads 2 after one guard has fallen and 3 after both, so a
    // kill counted twice would show at once.
    int value() const { return game->rooms[2][1]; }
    // Two bullets into the guard in the same physics step.
    void shootTwice(Patroll& g) {
        // The bullets start at equal distances left and right of the guard's middle, so they touch
        // the round capsule in the same step. At 0.45 behind they are still clear of it, since the
        // two radii add up to 0.35.
        for (float dx : {-0.1f, 0.1f}) {
            eng::Object& b = driver.world().instantiate(*bullet, g.object().position() + eng::Vec3(dx, 1.f, -0.45f),
                                                        eng::identityRotation());
            b.getComponent<eng::Rigidbody>()->setVelocity({0.f, 0.f, 3.f});
        }
        ASSERT_TRUE(driver.runUntil([&] { return g.IsDead(); }, 30));
        // Some further frames for the bullet that did not kill to move on into the space where the
        // collider was.
        driver.step(5);
    }
    // Reads the trace from the beginning on each call, one JSON object per line, and returns those
    // with the given event name in the order they were written.
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (auto e = nlohmann::json::parse(line); e["event"] == name) out.push_back(e);
        return out;
    }

    // Declared before the driver and so destroyed after it: the world with its open trace file is
    // gone before the folder is deleted.
    testing_support::TempDir dir;
    SceneDriver driver;
    RoomController* rc = nullptr;
    Game* game = nullptr;
    eng::TemplatePtr bullet = makeBullet();
    std::string trace;
};

}  // namespace

TEST_F(GuardRoom, OneBulletKillsAndEveryOtherBulletPassesThroughTheBody) {
    Patroll* east = guard("East");
    ASSERT_TRUE(east);
    shootTwice(*east);
    EXPECT_EQ(value(), 2);  // one opponent removed, not two
    EXPECT_EQ(driver.world().findObjectsWithTag("bullet").size(), 1u);  // the second flies on through
    EXPECT_FALSE(east->object().getComponent<eng::CapsuleCollider>()->enabled());
    EXPECT_TRUE(east->object().activeSelf());  // the body stays
    EXPECT_TRUE(east->object().getComponent<eng::Animator>()->isInState("Dead"));
    driver.run(1.0);
    eng::Object* head = east->object().findChild("EastHead");
    // The head hangs 1.72 above the guard's feet while it stands, so a height below 0.4 shows that
    // the falling motion moves the whole body and not just a state name.
    EXPECT_LT(head->position().y, 0.4f);  // the body lies on the floor

    // Starts one unit behind the body and flies 3 units in the second that follows, so it should
    // end about two units beyond it. A collider still in the way would have stopped it.
    eng::Object& third = driver.world().instantiate(*bullet, east->object().position() + eng::Vec3(0.f, 1.f, -1.f),
                                                    eng::identityRotation());
    third.getComponent<eng::Rigidbody>()->setVelocity({0.f, 0.f, 3.f});
    driver.run(1.0);
    EXPECT_GT(third.position().z, east->object().position().z + 1.f);
    EXPECT_EQ(value(), 2);

    // Two contacts that do reach the guard in one step still kill it once.
    Patroll* west = guard("West");
    // Calls the contact handler directly and so goes round the disabled capsule, which would keep
    // a second physical contact away. The guard itself has to ignore the second call.
    for (int i = 0; i < 2; ++i) {
        eng::Object& b = driver.world().instantiate(*bullet, {0.f, 0.f, 20.f}, eng::identityRotation());
        west->onCollisionEnter(b);
    }
    EXPECT_EQ(value(), 3);

    const auto opponents = events("opponent");
    ASSERT_EQ(opponents.size(), 2u);
    EXPECT_EQ(opponents[0]["cell"], (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(opponents[0]["name"], "East");
    EXPECT_EQ(opponents[0]["removed"], 2);
    EXPECT_EQ(opponents[1]["name"], "West");
    EXPECT_EQ(opponents[1]["removed"], 3);
    const auto milestones = events("milestone");
    // One milestone per guard killed, although four contacts or near contacts took place.
    ASSERT_EQ(milestones.size(), 2u);
    EXPECT_EQ(milestones[0]["kind"], "ShootOpponent");
}

TEST_F(GuardRoom, StraightBackIntoTheKeptRoomTheLivingGuardStillStandsBesideTheBody) {
    shootTwice(*guard("East"));
    // Kept only to compare addresses later: the same address means the kept room came back and not
    // a copy made anew.
    eng::Object* room = rc->activeRoom.get();
    rc->ChangeRoom(4);
    driver.step();
    rc->ChangeRoom(1);  // straight back: the kept instance
    driver.step();
    ASSERT_EQ(rc->activeRoom.get(), room);
    EXPECT_TRUE(guard("West")->object().activeSelf());
    EXPECT_FALSE(guard("West")->IsDead());
    EXPECT_TRUE(guard("East")->object().activeSelf());  // the body, as it was left
    EXPECT_TRUE(guard("East")->IsDead());
}

TEST_F(GuardRoom, ThroughAFreshInstanceOnlyTheGuardsShotStayAway) {
    // The room state counts opponents, not which: the cell keeps who fell.
    auto revisitAfresh = [&] {
        // Leaves through the door, makes the other room anew, and returns. Guards are looked up
        // again after this, because the old instances no longer belong to the active room.
        rc->ChangeRoom(4);
        rc->ChangeRoom(3);  // no door: the room is made anew in place
        rc->ChangeRoom(1);  // so this is no step straight back: a fresh instance
        driver.step();
    };
    shootTwice(*guard("East"));
    revisitAfresh();
    EXPECT_TRUE(guard("West")->object().activeSelf());
    EXPECT_FALSE(guard("West")->IsDead());
    // Unlike in the kept room, no body is shown here: in a new instance the guard that was shot is
    // switched off altogether.
    EXPECT_FALSE(guard("East")->object().activeSelf());

    shootTwice(*guard("West"));
    EXPECT_EQ(value(), 3);
    revisitAfresh();
    EXPECT_FALSE(guard("West")->object().activeSelf());
    // East fell in an earlier instance than West. Both staying away shows that the cell collects
    // the fallen across instances and does not just remember the last one.
    EXPECT_FALSE(guard("East")->object().activeSelf());
}

// --- the room data ---------------------------------------------------------------------

TEST(GuardData, TheRoomReaderRefusesARouteTheGuardCannotWalk) {
    struct Case {
        const char* route;
        const char* why;
    };
    // Each route breaks one rule: too few points, two equal neighbours, a point with two numbers,
    // and something that is not a list. The second text is a part of the message that has to name
    // the reason.
    const Case cases[] = {{"[]", "at least two points"},
                          {"[[1, 0, 1]]", "at least two points"},
                          {"[[1, 0, 1], [2, 0, 1], [2, 0, 1]]", "no point twice in a row"},
                          {"[[1, 0, 1], [2, 0]]", "[x, y, z]"},
                          {"\"north\"", "[x, y, z]"}};
    for (const Case& c : cases) {
        std::string text = kGuardRoom;
        const std::string west = "[[-2, 0, -2], [-2, 0, 2]]";
        // Swaps the route of the west guard only. The east guard stays valid, so exactly one error
        // is expected and it must name West. The search text has to match the room data to the
        // letter, or replace throws.
        text.replace(text.find(west), west.size(), c.route);
        std::vector<std::string> errors;
        EXPECT_FALSE(roomFromData(text.c_str(), errors)) << c.route;
        ASSERT_EQ(errors.size(), 1u) << c.route;
        EXPECT_NE(errors[0].find("object \"West\": Patroll: \"PatrollPoints\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
    }
}

TEST(GuardData, EveryShippedGunmanPatrolsARouteInsideItsRoom) {
    std::vector<std::string> errors;
    const RoomLists lists = loadRoomLists(testing_support::sourceDir() + "/assets/rooms", &errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    int guards = 0;
    std::vector<eng::TemplatePtr> sets = lists.EnemyDekosets;
    sets.insert(sets.end(), lists.SpecialDekosets.begin(), lists.SpecialDekosets.end());
    for (const auto& set : sets) {
        // The special rooms are searched as well, but only sets tagged as enemy rooms count, and
        // empty places in the lists are passed over.
        if (!set || !set->root().compareTag("EnemyRoom")) continue;
        for (const auto& o : set->objects()) {
            // The other gunmen walk by their own rules (the map check holds them to their floor).
            const Patroll* p = o->getComponent<Patroll>();
            if (!p) continue;
            EXPECT_TRUE(o->compareTag("Enemy")) << set->name() << "/" << o->name();
            ++guards;
            EXPECT_TRUE(Patroll::UsableRoute(p->PatrollPoints));
            for (eng::Vec3 q : p->PatrollPoints) EXPECT_LE(std::max(std::abs(q.x), std::abs(q.z)), 3.f) << o->name();
            // Gun and muzzle must hang below the guard itself. A reference to another guard's
            // parts would show the wrong gun or launch the bullet from the wrong place.
            EXPECT_TRUE(p->Gun && p->Gun->isDescendantOf(o.get())) << o->name();
            EXPECT_TRUE(p->bulletAnchor && p->bulletAnchor->isDescendantOf(o.get())) << o->name();
            EXPECT_TRUE(o->getComponent<eng::Animator>()->findState("Shoot"));
        }
    }
    // A fixed number, so that the loop cannot pass by finding nothing to check. It has to be
    // changed when a room gains or loses a guard of this kind.
    EXPECT_EQ(guards, 7);
}

// --- the progress hook -------------------------------------------------------------------

TEST(ProgressHook, OfTwoHooksInOneSceneTheFirstCreatedStaysAndSurvivesSceneLoads) {
    SceneDriver driver;
    auto& w = driver.world();
    w.registerScene("Next", [](eng::World& world) {
        world.createObject("LaterHook").addComponent<ExternalServiceManager>();
    });
    eng::Object& first = w.createObject("FirstHook");
    // Separates the order of creation from the order of waking. Both hooks would otherwise wake in
    // the order they were made, and the test could not tell which of the two decides.
    first.setActive(false);  // wakes after the second: still the one that stays
    first.addComponent<ExternalServiceManager>();
    eng::Object& second = w.createObject("SecondHook");
    second.addComponent<ExternalServiceManager>();
    first.setActive(true);
    driver.step();
    EXPECT_EQ(w.findObjectsOfType<ExternalServiceManager>(true).size(), 1u);
    EXPECT_EQ(ExternalServiceManager::Instance(w), first.getComponent<ExternalServiceManager>());

    w.loadScene("Next");
    driver.step(2);
    const auto hooks = w.findObjectsOfType<ExternalServiceManager>(true);
    // The new scene brings a hook of its own, yet the older one must be the survivor, so the name
    // is checked and not just the number.
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0]->object().name(), "FirstHook");
}

TEST(ProgressHook, SendEventReportsEachKindByNameAndDoesNothingElse) {
    testing_support::TempDir dir;
    SceneDriver driver;
    auto& w = driver.world();
    EXPECT_EQ(ExternalServiceManager::Instance(w), nullptr);  // no hook: callers send nothing
    const std::string file = (dir.path() / "trace.jsonl").string();
    ASSERT_TRUE(w.addSystem<eng::Trace>(w).open(file));
    auto& hook = w.createObject("Hook").addComponent<ExternalServiceManager>();
    // Counted before sending, so that an event which created an object of any sort would be
    // noticed.
    const size_t objects = w.allObjects().size();
    // Goes through the kinds by their numeric value, so the list of names below depends on the
    // order in which they are declared. A kind inserted in the middle shifts the names after it.
    for (int v = 0; v < 10; ++v) hook.SendEvent(static_cast<Event>(v));
    driver.step();
    EXPECT_EQ(w.allObjects().size(), objects);
    std::vector<std::string> kinds;
    std::ifstream in(file);
    // Takes a kind from each line of the trace. Since the result must equal the ten names exactly,
    // an additional or repeated line in the file also fails the test.
    for (std::string line; std::getline(in, line);) kinds.push_back(nlohmann::json::parse(line)["kind"]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"ShootOpponent", "CollectHealthPack", "GetPassword1", "GetPassword2",
                                               "FindInformantGetInfo", "KillBouncerSkeleton", "KillBouncerArmor",
                                               "GetEvidence", "FindRecord", "SolveGame"}));
}
