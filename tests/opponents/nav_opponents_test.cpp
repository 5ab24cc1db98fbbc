// The opponents that walk by path-finding: the gunman's route and pauses,
// his looks through walls with their reaction rolls, the shot and its one
// free bullet, a room shown again mid-sequence; the chaser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/bullet.h"
#include "content/scene_tolvane.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "opponents/PatrollingEnemy.h"
#include "player/PlayerController.h"
#include "player/bulletScript.h"
#include "tests/support/floor_rect.h"
#include "tests/support/scene_driver.h"

using eng::Object;
using eng::Vec3;
using testing_support::SceneDriver;
using Rect = testing_support::FloorRect;

namespace {

// The step of the simulated clock. Events fall on frame boundaries, so the timing checks below
// mostly allow 1.5 frames, which is 0.025 s.
constexpr float kFrame = 1.f / 60.f;
constexpr float kFeet = 0.022f;  // where the detective's body rests above the floor
// Outside the room, off every line a gunman in it looks along.
constexpr Vec3 kAway{30.f, kFeet, 37.f};

// On the bullet template: each bullet notes the moment it leaves the gun.
class LaunchLog : public eng::ComponentOf<LaunchLog> {
public:
    // Points into the test's NavRoom, which owns the list. Bullets launched from the template
    // carry this pointer, so the size of that list is the number of bullets launched so far.
    std::vector<double>* times = nullptr;
    void awake() override {
        if (times) times->push_back(world().time().time);
    }
};


// An 8 x 8 room with its walkable mesh (walls' inner faces at +-3.9), and
// the detective's body standing outside it until a test places it.
struct NavRoom {
    // Declared first because members are initialised in declaration order: audio, root, surface
    // and player are all built from this driver's world.
    SceneDriver driver{kFrame};
    eng::AudioSystem& audio;
    Object& root;
    eng::NavSurface& surface;
    Object& player;
    eng::TemplatePtr bullet;
    std::vector<double> launches;

    NavRoom()
        : audio(addSystems(driver)),
          root(driver.world().createObject("Room")),
          surface(root.addComponent<eng::NavSurface>()),
          player(tolvane::addDetectiveBody(driver.world())) {
        // A box is placed by its centre, so one unit of height at y = -0.5 puts the walking
        // surface at y = 0. The walls are 0.2 thick and centred on 4, which gives the inner faces
        // at 3.9.
        box("floor", {0.f, -0.5f, 0.f}, {8.f, 1.f, 8.f});
        box("north", {0.f, 1.5f, 4.f}, {8.f, 3.f, 0.2f});
        box("south", {0.f, 1.5f, -4.f}, {8.f, 3.f, 0.2f});
        box("east", {4.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
        box("west", {-4.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
        // Placed by the tests, so carried by nothing but them.
        player.getComponent<eng::Rigidbody>()->isKinematic = true;
        player.setPosition(kAway);
        bullet = tolvane::makeBulletTemplate(6.f);
        // Attached to the template rather than to a bullet, so that a shot by the gunman is
        // recorded without the test having to find the bullet first.
        bullet->root().addComponent<LaunchLog>().times = &launches;
    }

    // Called from the initialiser list for the first reference member, so both systems are in the
    // world before the first object is created. It is static because the room is not yet
    // constructed at that point.
    static eng::AudioSystem& addSystems(SceneDriver& d) {
        d.world().addSystem<eng::PhysicsWorld>();
        return d.world().addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
    }

    Object& box(const char* name, Vec3 at, Vec3 size) {
        Object& o = driver.world().createObject(name, &root);
        o.setPosition(at);
        o.addComponent<eng::BoxCollider>().size = size;
        return o;
    }

    // Builds a complete gunman under the room's root, so hiding the root hides him too. His object
    // gets no position here: with a usable route he puts himself on the route's first point, and
    // with an unusable one he stays where the test moves him. The fixed seed makes his reaction
    // rolls the same on each run.
    PatrollingEnemy& gunman(std::vector<Vec3> route, float speed, int currPoint = 0) {
        auto& w = driver.world();
        Object& o = w.createObject("Gunman", &root);
        o.setTag("Enemy");
        auto& capsule = o.addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.9f;
        capsule.center = {0.f, 0.95f, 0.f};
        o.addComponent<eng::NavAgent>().speed = speed;
        PatrollingEnemy::SetUpAnimator(o.addComponent<eng::Animator>());
        o.addComponent<eng::AudioSource>();
        auto& g = o.addComponent<PatrollingEnemy>();
        Object& muzzle = w.createObject("Muzzle", &o);
        // Chest height and 0.6 ahead, well outside the capsule's radius of 0.3, so a bullet does
        // not start inside his own collider.
        muzzle.setLocalPosition({0.f, 1.1f, 0.6f});
        g.bulletAnchor = &muzzle;
        g.bulletPrefab = bullet;
        g.ClipBullet = audio.addClip(eng::AudioClip::silence("shot", 0.3f));
        g.Points = std::move(route);
        g.currPoint = currPoint;
        g.SeedReactions(7);
        return g;
    }
    // Facing +z at (0, -3) for as long as a test runs: his agent is too slow
    // ever to leave for point 1.
    PatrollingEnemy& standingGunman() { return gunman({{0.f, 0.f, -3.f}, {0.f, 0.f, 3.f}}, 0.f, 1); }

    void build() { ASSERT_TRUE(surface.build()); }
    // Replaces the given height with the detective's resting height, so tests can write plain
    // floor coordinates.
    void placePlayer(Vec3 at) { player.setPosition({at.x, kFeet, at.z}); }
    double now() { return driver.world().time().time; }
};

eng::NavAgent& agentOf(const PatrollingEnemy& g) { return *g.object().getComponent<eng::NavAgent>(); }
eng::Animator& animOf(const PatrollingEnemy& g) { return *g.object().getComponent<eng::Animator>(); }

// Distance on the floor plan. Height is left out because route points lie on y = 0 while a body
// may rest slightly above it.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// --- the route -------------------------------------------------------------------------

TEST(PatrollingEnemy, ATwoPointRouteIsWalkedBackAndForthWithAOneSecondStopAtEachPoint) {
    NavRoom room;
    const std::vector<Vec3> route{{-2.f, 0.f, 1.f}, {2.f, 0.f, 1.f}};
    PatrollingEnemy& g = room.gunman(route, 2.f);
    room.build();
    room.driver.step();
    // The first destination is where he stands: the first stop begins at once.
    EXPECT_EQ(g.object().position(), route[0]);
    EXPECT_TRUE(g.Turning);
    EXPECT_TRUE(g.Patrolling);

    double leftAt = 0.0;
    for (int point : {0, 1, 0, 1, 0}) {
        SCOPED_TRACE(point);
        // The first pass begins with the gunman already stopped at point 0, so there is no walk to
        // wait for. leftAt is still 0 then, which tells this pass from the later visits to point
        // 0. For the others the walk is (4 - 0.2) / 2 = 1.9 s.
        if (point != 0 || leftAt > 0.0) {
            ASSERT_TRUE(room.driver.runUntil([&] { return g.Turning; }, 300));
            // 4 units at 2 a second, counted as there 0.2 short.
            EXPECT_NEAR(room.now() - leftAt, 1.9, 0.05);
        }
        const double stoppedAt = room.now();
        EXPECT_EQ(g.currPoint, point);
        EXPECT_LT(flatDistance(g.object().position(), route[static_cast<size_t>(point)]), PatrollingEnemy::kArrived);
        // Counted as there 0.2 short, he takes the last 0.1 to his stopping
        // distance, then stands.
        room.driver.run(0.1);
        // The remaining 0.1 unit takes 0.05 s at 2 units a second, so after 0.1 s he has come to
        // rest. Sampled any earlier, this position would still change and the standing-still check
        // would fail.
        const Vec3 standing = g.object().position();
        ASSERT_TRUE(room.driver.runUntil([&] { return !g.Turning; }, 120));
        EXPECT_NEAR(room.now() - stoppedAt, 1.0, 1.5 * kFrame);
        EXPECT_LT(glm::distance(g.object().position(), standing), 1e-4f) << "stood still for the stop";
        EXPECT_EQ(g.lastPoint, point);
        // With two points the next one is 1 - point: leaving 0 he heads for 1 with forward set,
        // leaving 1 he heads for 0 with it cleared.
        EXPECT_EQ(g.currPoint, 1 - point);
        EXPECT_EQ(g.forward, point == 0);
        leftAt = room.now();
    }
    EXPECT_TRUE(animOf(g).getBool("moving"));
}

TEST(PatrollingEnemy, HisPathBendsRoundATableAndNeverEntersIt) {
    NavRoom room;
    room.box("table", {0.f, 0.4f, 0.f}, {2.f, 0.8f, 1.f});
    // The table's outline on the floor as lowest x, lowest z, highest x, highest z: half of 2 by 1
    // on either side of the origin. It has to be kept in step with the box above.
    const Rect table{-1.f, -0.5f, 1.f, 0.5f};
    PatrollingEnemy& g = room.gunman({{-3.f, 0.f, 0.f}, {3.f, 0.f, 0.f}}, 3.f);
    room.build();
    room.driver.step();

    float widest = 0.f;
    int stops = 0;
    bool wasTurning = false;
    room.driver.runUntil([&] {
        const Vec3 p = g.object().position();
        // Checked in each frame of the walk, not just at the ends. His capsule has a radius of
        // 0.3, and 0.11 of slack leaves a required gap of 0.19 between his centre and the table.
        EXPECT_GE(table.distance(p), 0.3f - 0.11f) << "at " << p.x << ", " << p.z;
        widest = std::max(widest, std::abs(p.z));
        // Counts the frames in which Turning goes from false to true. A stop lasts many frames,
        // and counting those would reach 3 within the first stop.
        if (g.Turning && !wasTurning) ++stops;
        wasTurning = g.Turning;
        return stops == 3;  // at 0, at 1, back at 0
    }, 1200);
    // The result of runUntil is not looked at, so this is the check that catches a gunman who gets
    // stuck and lets the 1200 frames, 20 s, run out.
    EXPECT_EQ(stops, 3);
    EXPECT_GT(widest, 0.5f) << "the straight line crosses the table";
    EXPECT_LT(flatDistance(g.object().position(), {-3.f, 0.f, 0.f}), PatrollingEnemy::kArrived);
}

// Routes he cannot walk: he stands where the room put him (and still watches);
// a current point off the route is taken into it.
TEST(PatrollingEnemy, AnUnusableRouteStandsStillAndAStartPointOffTheRouteIsClamped) {
    const Vec3 a{-2.f, 0.f, -3.f}, b{-2.f, 0.f, 2.f};
    // No points, one point, and two equal points in a row. The last one shows that a route with
    // enough points is still refused when one of its legs has no length.
    for (const auto& route : std::vector<std::vector<Vec3>>{{}, {a}, {a, a, b}}) {
        SCOPED_TRACE(route.size());
        NavRoom room;
        eng::log::Capture log;
        PatrollingEnemy& g = room.gunman(route, 2.f);
        // Not a point of any of the routes, so a gunman who jumped to his route would be noticed.
        g.object().setPosition({1.f, 0.f, -3.f});
        room.build();
        room.driver.run(3.0);
        EXPECT_EQ(g.object().position(), Vec3(1.f, 0.f, -3.f));
        EXPECT_FALSE(g.Turning);
        // Three seconds have passed, so a count of one also shows that the message is given once
        // and not repeated per frame.
        EXPECT_EQ(log.count("has no usable route"), 1);
        EXPECT_FALSE(animOf(g).getBool("moving"));
        room.placePlayer({1.f, 0.f, 1.f});
        room.driver.step();
        EXPECT_TRUE(g.Shooting);
        // Taken out of sight while the shot is running; otherwise he would see her again once his
        // wait is over and could be shooting when the checks below are made.
        room.placePlayer(kAway);
        room.driver.run(1.5);
        EXPECT_FALSE(g.Shooting);
        EXPECT_EQ(g.object().position(), Vec3(1.f, 0.f, -3.f)) << "no walking after the shot either";
    }

    struct Clamp {
        int given, heads;
    };
    // An index past the end becomes the last one, 5 to 1, and a negative one becomes 0. He starts
    // on point 0 either way, so the clamped -2 begins with a stop and the clamped 5 with a walk.
    // Both then have to reach point 1.
    for (const Clamp c : {Clamp{5, 1}, Clamp{-2, 0}}) {
        SCOPED_TRACE(c.given);
        NavRoom room;
        PatrollingEnemy& g = room.gunman({a, b}, 2.f, c.given);
        room.build();
        room.driver.step();
        EXPECT_EQ(g.currPoint, c.heads);
        EXPECT_EQ(g.Turning, c.heads == 0) << "at point 0 already";
        ASSERT_TRUE(room.driver.runUntil([&] { return g.Turning && g.currPoint == 1; }, 600));
        EXPECT_LT(flatDistance(g.object().position(), b), PatrollingEnemy::kArrived);
    }
}

// --- looking and shooting -----------------------------------------------------------------

TEST(PatrollingEnemy, SeesThePlayerThroughAWallWithinTenUnitsOnly) {
    struct Case {
        float ahead;
        bool fires;
    };
    // He stands at z = -3, so the player is at z = 6 and z = 8. Both are behind the north wall at
    // z = 4, which leaves distance as the only difference between the cases.
    for (const Case c : {Case{9.f, true}, Case{11.f, false}}) {
        SCOPED_TRACE(c.ahead);
        NavRoom room;
        PatrollingEnemy& g = room.standingGunman();
        room.build();
        room.placePlayer({0.f, 0.f, -3.f + c.ahead});  // beyond the north wall
        room.driver.step();
        EXPECT_EQ(g.Shooting, c.fires);
        room.driver.run(1.0);
        EXPECT_EQ(room.launches.size(), c.fires ? 1u : 0u);
        if (!c.fires) {
            EXPECT_FALSE(g.shotwait) << "no wait for what he cannot see";
        }
    }
}

TEST(PatrollingEnemy, AShotHaltsHimLaunchesItsBulletHalfwayAndHeLooksAgainTwoSecondsAfterItStarted) {
    NavRoom room;
    PatrollingEnemy& g = room.gunman({{0.f, 0.f, -3.f}, {0.f, 0.f, 3.f}}, 0.5f);
    // Gives round numbers to check: the bullet leaves at 0.5 s, the shot ends at 1 s, and the wait
    // lasts until 2 s after the start, leaving one second of walking between shots.
    g.shootduration = 1.f;
    room.build();
    room.placePlayer({0.f, 0.f, 6.f});  // in front, beyond the wall, all along
    eng::NavAgent& agent = agentOf(g);
    auto* source = g.object().getComponent<eng::AudioSource>();

    room.driver.step();
    ASSERT_TRUE(g.Turning);
    // Seeded with the start of the first stop, so that shot 0 has something to be measured from.
    // The list is therefore one longer than the number of shots, hence the size() - 1 in the
    // bullet counts.
    std::vector<double> shots{room.now()};  // his first look comes after the first stop
    for (int shot = 0; shot < 4; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(room.driver.runUntil([&] { return g.Shooting; }, 300));
        const double start = room.now();
        // He looks again only once the shot's 2 s are over, though he sees her all along.
        EXPECT_NEAR(start - shots.back(), shot == 0 ? 1.0 : 2.0, 1.5 * kFrame);
        shots.push_back(start);
        EXPECT_FALSE(g.Patrolling);
        EXPECT_TRUE(agent.isStopped());
        // One more frame for the animator to enter the state; Shooting itself is already set in
        // the frame in which the shot begins.
        room.driver.step();
        EXPECT_TRUE(animOf(g).isInState("Shoot"));
        const Vec3 halted = g.object().position();

        ASSERT_TRUE(room.driver.runUntil([&] { return room.launches.size() == shots.size() - 1; }, 60));
        EXPECT_NEAR(room.now() - start, 0.5, 1.5 * kFrame);
        EXPECT_EQ(source->clip, g.ClipBullet);
        EXPECT_TRUE(source->isPlaying());

        ASSERT_TRUE(room.driver.runUntil([&] { return !g.Shooting; }, 60));
        EXPECT_NEAR(room.now() - start, 1.0, 1.5 * kFrame);
        EXPECT_LT(glm::distance(g.object().position(), halted), 1e-4f) << "stood for the whole shot";
        EXPECT_TRUE(g.Patrolling);
        EXPECT_FALSE(agent.isStopped());
        EXPECT_TRUE(g.shotwait);
        room.driver.run(0.5);
        // Half a second at 0.5 units a second is 0.25. In the whole test he covers only about two
        // of the route's six units, so no stop at point 1 disturbs the timing.
        EXPECT_NEAR(g.object().position().z - halted.z, 0.25f, 0.03f) << "walks on toward the same point";
        EXPECT_TRUE(animOf(g).isInState("Walk"));
    }
    // This brings the clock to 2.3 s after the fourth shot began. A fifth shot starts at 2.0 s,
    // but its bullet is not due before 2.5 s, so the count must still be four.
    room.driver.run(0.8);
    EXPECT_EQ(room.launches.size(), shots.size() - 1) << "one bullet a shot";
}

TEST(PatrollingEnemy, ThePlayerBehindIsFiredAtNineteenTimesInAHundredAndEachMissedRollWaitsTwoSeconds) {
    NavRoom room;
    PatrollingEnemy& g = room.standingGunman();
    room.build();
    room.placePlayer({0.f, 0.f, -3.6f});  // right behind him

    int fired = 0, missed = 0;
    double lastRoll = -1.0;
    bool waited = false, shooting = false;
    // 500 s with a roll about every 2 s gives roughly 250 rolls, of which 19 in 100 would be about
    // 47 shots. The bounds on the share are wide enough for the scatter of a sample that small.
    const int frames = static_cast<int>(500.0 / kFrame);
    for (int f = 0; f < frames; ++f) {
        room.driver.step();
        // A wait that has just begun marks a new roll, whether it hit or missed. It counts as
        // fired if a shot began in the same frame, which is why the previous frame's values of
        // both flags are kept.
        if (g.shotwait && !waited) {
            const bool fire = g.Shooting && !shooting;
            (fire ? fired : missed)++;
            if (lastRoll >= 0.0) {
                EXPECT_NEAR(room.now() - lastRoll, 2.0, 1.5 * kFrame) << "at " << room.now();
            }
            lastRoll = room.now();
        }
        // The shot swings him round to her; turn him back so that she stays behind.
        if (shooting && !g.Shooting) g.object().setRotation(eng::identityRotation());
        waited = g.shotwait;
        shooting = g.Shooting;
    }
    const int rolls = fired + missed;
    EXPECT_GT(rolls, 240);
    const double share = static_cast<double>(fired) / rolls;
    EXPECT_GT(share, 0.12) << fired << " of " << rolls;
    EXPECT_LT(share, 0.27) << fired << " of " << rolls;
    EXPECT_EQ(room.launches.size(), static_cast<size_t>(fired));
}

// The bullet is launched free at the muzzle with his facing: turning him
// afterwards must not carry it along.
TEST(PatrollingEnemy, HisBulletFliesStraightWhateverHeDoesAfterTheLaunch) {
    NavRoom room;
    PatrollingEnemy& g = room.standingGunman();
    room.build();
    room.placePlayer({0.f, 0.f, 5.f});
    ASSERT_TRUE(room.driver.runUntil([&] { return !room.launches.empty(); }, 120));
    std::vector<Object*> bullets = room.driver.world().findObjectsWithTag("bullet");
    ASSERT_EQ(bullets.size(), 1u);
    Object& b = *bullets.front();
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_LT(glm::distance(b.position(), g.bulletAnchor->position()), 1e-4f);
    EXPECT_NEAR(b.forward().z, 1.f, 1e-3f);
    const Vec3 launchedAt = b.position();

    for (int f = 1; f <= 20; ++f) {
        // A quarter turn and a sideways shift in each frame. A bullet still attached to him would
        // swing away from the line x = 0 in the first of them.
        g.object().setRotation(eng::yawRotation(90.f * static_cast<float>(f)));
        g.object().setPosition({0.05f * static_cast<float>(f), 0.f, -3.f});
        room.driver.step();
        const Vec3 off = b.position() - launchedAt;
        ASSERT_LT(std::hypot(off.x, off.y), 1e-3f) << "frame " << f;
    }
    // 6 units a second for 20 frames is 2 units. The tolerance of 0.12 is a little more than the
    // 0.1 the bullet covers in one frame.
    EXPECT_NEAR(b.position().z - launchedAt.z, 6.f * 20.f * kFrame, 0.12f);
}

TEST(PatrollingEnemy, HiddenMidSequenceAndShownAgainHeWalksOn) {
    enum class When { BeforeTheBullet, AfterTheBullet, DuringAStop };
    for (const When when : {When::BeforeTheBullet, When::AfterTheBullet, When::DuringAStop}) {
        SCOPED_TRACE(static_cast<int>(when));
        NavRoom room;
        PatrollingEnemy& g = room.gunman({{0.f, 0.f, -3.f}, {0.f, 0.f, 3.f}}, 1.f);
        room.build();
        if (when == When::DuringAStop) {
            room.driver.run(0.5);
            ASSERT_TRUE(g.Turning);
        } else {
            room.placePlayer({0.f, 0.f, 6.f});
            ASSERT_TRUE(room.driver.runUntil([&] { return g.Shooting; }, 120));
            // The two times lie on either side of the launch, as the count in the next line
            // confirms: no bullet after 0.3 s, one after 0.7 s.
            room.driver.run(when == When::BeforeTheBullet ? 0.3 : 0.7);
            ASSERT_EQ(room.launches.size(), when == When::BeforeTheBullet ? 0u : 1u);
            room.placePlayer(kAway);
        }
        const size_t launched = room.launches.size();
        // Hides the whole room with the gunman in it for longer than a stop or a shot lasts, so a
        // sequence that kept running while hidden would have finished by the time he is shown.
        room.root.setActive(false);
        room.driver.run(3.0);
        room.root.setActive(true);
        // No step is made between showing the room and these checks, so the flags must be reset by
        // the hiding or showing itself and not by a later frame.
        EXPECT_FALSE(g.Shooting);
        EXPECT_FALSE(g.Turning);
        EXPECT_FALSE(g.shotwait);
        EXPECT_FALSE(agentOf(g).isStopped());
        EXPECT_FALSE(animOf(g).getBool("shoot"));

        const float z = g.object().position().z;
        room.driver.run(2.5);
        EXPECT_GT(g.object().position().z, z + 1.f) << "on toward point 1";
        EXPECT_EQ(room.launches.size(), launched) << "the hidden shot launches nothing later";

        // And his next shot is a whole one, with its one bullet.
        room.placePlayer({0.f, 0.f, 6.f});
        ASSERT_TRUE(room.driver.runUntil([&] { return g.Shooting; }, 300));
        room.driver.run(1.2);
        EXPECT_EQ(room.launches.size(), launched + 1);
    }
}

// --- the chaser, and the detective's death -----------------------------------------------

TEST(NavMovement, TheChaserClosesOnAMovingPlayerAroundAWall) {
    NavRoom room;
    // A wall across the room from the west, open on the east side.
    room.box("screen", {-1.f, 1.f, 0.f}, {6.f, 2.f, 0.2f});
    // The wall spans x = -4 to 2, which leaves the passage between 2 and the east wall's face at
    // 3.9. Anyone getting past it must therefore have been east of x = 2, as checked at the end.
    const Rect screen{-4.f, -0.1f, 2.f, 0.1f};
    Object& o = room.driver.world().createObject("Chaser", &room.root);
    o.setPosition({-2.f, 0.f, -2.f});
    o.addComponent<eng::NavAgent>().speed = 2.f;
    auto& chaser = o.addComponent<NavMovement>();
    chaser.player = &room.root;  // the look-up overwrites it
    room.build();
    room.placePlayer({-3.f, 0.f, 2.f});

    float farthestEast = -4.f;
    const bool caught = room.driver.runUntil([&] {
        const float t = static_cast<float>(room.now());
        // The target moves in each frame, between x = -3 and x = -1, so a path worked out once at
        // the start would lead to a place she has left.
        room.placePlayer({-2.f + std::sin(t * 0.5f), 0.f, 2.5f});  // pacing up and down the far side
        const Vec3 p = o.position();
        EXPECT_GE(screen.distance(p), 0.3f - 0.11f) << "at " << p.x << ", " << p.z;
        farthestEast = std::max(farthestEast, p.x);
        return flatDistance(p, room.player.position()) < 0.4f;
    }, 900);
    EXPECT_TRUE(caught);
    EXPECT_EQ(chaser.player.get(), &room.player);
    EXPECT_GT(farthestEast, 2.f) << "round the open end of the wall";
}

TEST(PatrollingEnemy, TheDetectivesDeathStopsNeitherTheGunmanNorTheChaser) {
    NavRoom room;
    // The detective in full, with her own bullets and shot sound for him to take.
    Object& detective = room.player;
    // Undoes what NavRoom set up for the other tests: here her body takes part in the physics as
    // in the game.
    detective.getComponent<eng::Rigidbody>()->isKinematic = false;
    room.placePlayer({0.f, 0.f, 2.5f});
    detective.addComponent<eng::AudioSource>();
    auto& pc = detective.addComponent<PlayerController>();
    pc.bulletPrefab = tolvane::makeBulletTemplate(12.f);
    pc.Clipbullet = room.audio.addClip(eng::AudioClip::silence("detective shot", 0.3f));
    // One hit is enough, so her death shows that a bullet of his was launched and reached her.
    pc.PlayerCurrHP = 1;

    PatrollingEnemy& g = room.gunman({{0.f, 0.f, -3.f}, {0.f, 0.f, -1.f}}, 1.f);
    // Takes away what gunman() gave him. He then has to find both on the player: her death proves
    // the bullet, and the comparison of clips after it proves the sound.
    g.bulletPrefab = nullptr;
    g.ClipBullet = nullptr;
    Object& c = room.driver.world().createObject("Chaser", &room.root);
    c.setPosition({-3.f, 0.f, -3.f});
    c.addComponent<eng::NavAgent>().speed = 0.5f;
    c.addComponent<NavMovement>();
    room.build();

    ASSERT_TRUE(room.driver.runUntil([&] { return pc.playerDeath; }, 300)) << "his bullet kills her";
    EXPECT_EQ(g.ClipBullet, pc.Clipbullet);

    int stops = 0;
    bool wasTurning = g.Turning;
    const float chaserGap = flatDistance(c.position(), detective.position());
    room.driver.runUntil([&] {
        if (g.Turning && !wasTurning) ++stops;
        wasTurning = g.Turning;
        // Never true, so the run lasts its full 480 frames and the stops are counted over exactly
        // 8 s. In that time the chaser can cover 4 units at 0.5 a second, and more than 2 of them
        // must have closed the gap.
        return false;
    }, static_cast<int>(8.0 / kFrame));
    EXPECT_GE(stops, 3) << "still walking his route";
    EXPECT_LT(flatDistance(c.position(), detective.position()), chaserGap - 2.f) << "still coming";
}
