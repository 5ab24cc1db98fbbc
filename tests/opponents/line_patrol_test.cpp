// The line gunman (walks between two points, sees the detective through
// walls, turns and shoots), the wanderer on the room's floor, and the stabber.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/bullet.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/Game.h"
#include "opponents/Enemy_Patrouling.h"
#include "tests/support/detective_scene.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"

using testing_support::SceneDriver;
using Direction = EnemyController::Direction;

namespace {

// Off every line the gunmen here look along, and out of their 100 units.
constexpr eng::Vec3 kAway{60.f, 0.f, 300.f};

float yawOf(const eng::Object& o) {
    const eng::Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

::testing::AssertionResult facing(const eng::Object& o, float degrees) {
    const float off = std::remainder(yawOf(o) - degrees, 360.f);
    if (std::abs(off) < 0.1f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "faces " << yawOf(o) << " degrees, not " << degrees;
}

// At the headless frame time, with the world's generator seeded, the
// detective as the game scene builds him, a floor, the room manager in cell
// (3, 4) with the game beside it (no map tables: that room is the only one),
// and the trace.
class LineScene : public ::testing::Test {
protected:
    void SetUp() override {
        auto& w = driver.world();
        w.random().seed(2024);
        w.addSystem<eng::PhysicsWorld>();
        audio = &w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>(true));
        ASSERT_TRUE(w.addSystem<eng::Trace>(w).open(traceFile().string()));
        testing_support::addFloor(w);
        game = &testing_support::addMaplessGame(w, dir, assets, {3, 4}).game;
        auto detective = testing_support::addDetective(w);
        detective.body.useGravity = false;  // stays at the height he is put at, off the floor too
        player = &detective.object;
        player->setPosition(kAway);
    }

    Enemy_Patrouling& addGunman(eng::Vec3 p1, eng::Vec3 p2, float speed, bool forward) {
        auto& w = driver.world();
        eng::Object& o = w.createObject("Gunman");
        o.setTag("Enemy");
        auto& capsule = o.addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.9f;
        capsule.center = {0.f, 0.95f, 0.f};
        auto& anim = o.addComponent<eng::Animator>();
        Enemy_Patrouling::SetUpAnimator(anim);
        o.addComponent<eng::AudioSource>();
        auto& e = o.addComponent<Enemy_Patrouling>();
        eng::Object& muzzle = w.createObject("Muzzle", &o);
        muzzle.setLocalPosition({0.f, 1.2f, 0.6f});
        e.pPoint1 = p1;
        e.pPoint2 = p2;
        e.moveSpeed = speed;
        e.forward = forward;
        e.m_anim = &anim;
        e.bulletAnchor = &muzzle;
        e.bulletPrefab = bullet;
        return e;
    }
    // On a line along +z so slow that it stands where it starts, facing +z.
    Enemy_Patrouling& standingGunman() { return addGunman({0.f, 0.f, 0.f}, {0.f, 0.f, 5.f}, 1e-4f, true); }

    EnemyController& addWanderer(eng::Vec3 at) {
        eng::Object& o = driver.world().createObject("Wanderer");
        o.setTag("Enemy");
        o.setPosition(at);
        auto& body = o.addComponent<eng::Rigidbody>();
        body.isKinematic = true;
        auto& capsule = o.addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.6f;
        capsule.center = {0.f, 0.8f, 0.f};
        return o.addComponent<EnemyController>();
    }

    eng::Object& fireBulletAt(const eng::Object& target) {
        const eng::Vec3 at = target.position() + eng::Vec3(0.f, 1.f, -1.5f);
        eng::Object& b = driver.world().instantiate(*bullet, at, eng::identityRotation());
        b.getComponent<eng::Rigidbody>()->setVelocity({0.f, 0.f, bulletSpeed});
        return b;
    }

    std::vector<eng::Object*> bullets() { return driver.world().findObjectsWithTag("bullet"); }
    double now() { return driver.world().time().time; }
    std::filesystem::path traceFile() const { return dir.path() / "trace.jsonl"; }

    static constexpr float bulletSpeed = 12.f;
    testing_support::TempDir dir;
    testing_support::EnvGuard assets;
    SceneDriver driver;  // 1/60 s a frame
    eng::AudioSystem* audio = nullptr;
    Game* game = nullptr;
    eng::Object* player = nullptr;
    eng::TemplatePtr bullet = tolvane::makeBulletTemplate(bulletSpeed);
};

}  // namespace

// --- the line -----------------------------------------------------------------------

TEST_F(LineScene, TheGunmanWalksSixUnitsInThreeSecondsAndTurnsBackAtOnce) {
    const eng::Vec3 p1{-3.f, 0.f, 0.f}, p2{3.f, 0.f, 0.f};
    // forward set: from pPoint1 first; clear (the default): from pPoint2 first.
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        Enemy_Patrouling& e = addGunman(p1, p2, 2.f, forward);
        const eng::Vec3 first = forward ? p1 : p2, second = forward ? p2 : p1;
        driver.step();
        const double t0 = now();
        EXPECT_LT(glm::distance(e.object().position(), first), 0.05f);
        driver.run(1.5);
        EXPECT_NEAR(e.object().position().x, 0.f, 0.05f);  // half way after half the time

        ASSERT_TRUE(driver.runUntil([&] { return e.forward != forward; }, 200));
        EXPECT_NEAR(now() - t0, 3.0, 1.5 * driver.frameTime());
        EXPECT_EQ(e.object().position(), second);
        EXPECT_TRUE(facing(e.object(), forward ? -90.f : 90.f));  // turned in the frame it arrived
        driver.step();
        EXPECT_LT(glm::distance(e.object().position(), second), 0.05f);
        EXPECT_NE(e.object().position(), second);  // and on its way back at once

        ASSERT_TRUE(driver.runUntil([&] { return e.forward == forward; }, 200));
        EXPECT_NEAR(now() - t0, 6.0, 3 * driver.frameTime());
        EXPECT_EQ(e.object().position(), first);
        EXPECT_TRUE(facing(e.object(), forward ? 90.f : -90.f));
        driver.world().destroy(e.object());
        driver.step();
    }
}

// A room left mid-walk and entered again: he stands where he was left and
// walks on from there, not where the clock would have carried him.
TEST_F(LineScene, HiddenAndShownAgainTheGunmanWalksOnFromWhereHeWas) {
    Enemy_Patrouling& e = addGunman({-3.f, 0.f, 0.f}, {3.f, 0.f, 0.f}, 2.f, true);
    driver.run(1.0);
    const eng::Vec3 left = e.object().position();
    e.object().setActive(false);
    driver.run(2.0);
    e.object().setActive(true);
    driver.step();
    EXPECT_NEAR(e.object().position().x, left.x, 2.f * 2.f * driver.frameTime());
    EXPECT_GT(e.object().position().x, left.x - 1e-4f);
    ASSERT_TRUE(driver.runUntil([&] { return !e.forward; }, 400));
    EXPECT_EQ(e.object().position(), eng::Vec3(3.f, 0.f, 0.f));
}

// End points the interpolation is easily off by a rounding step from: the
// gunman still arrives exactly, and so turns, at both ends.
TEST_F(LineScene, EndPointsWithAwkwardCoordinatesAreReachedExactly) {
    struct Line {
        eng::Vec3 p1, p2;
    };
    const Line lines[] = {
        {{0.1f, 0.f, 0.7f}, {0.7f, 0.f, 0.1f}},
        {{1e-3f, 0.f, 0.1f}, {0.1f, 0.f, 1e-3f}},
        {{-2.3f, 0.3f, 1e-3f}, {1.7f, 0.3f, -0.7f}},
        {{1234.567f, 0.f, 0.1f}, {0.1f, 0.f, 1234.567f}},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(testing::Message() << l.p1.x << "," << l.p1.z << " - " << l.p2.x << "," << l.p2.z);
        // One second a leg.
        Enemy_Patrouling& e = addGunman(l.p1, l.p2, glm::distance(l.p1, l.p2), true);
        for (int leg = 0; leg < 4; ++leg) {
            const bool before = e.forward;
            ASSERT_TRUE(driver.runUntil([&] { return e.forward != before; }, 70)) << "leg " << leg;
            const eng::Vec3 end = before ? l.p2 : l.p1;
            EXPECT_EQ(e.object().position().x, end.x);
            EXPECT_EQ(e.object().position().z, end.z);
        }
        driver.world().destroy(e.object());
        driver.step();
    }
}

TEST_F(LineScene, ALineWithBothEndsOnOneSpotStandsStillWithOneErrorAndStillShoots) {
    const std::vector<std::pair<eng::Vec3, eng::Vec3>> lines{
        {{1.f, 0.f, 1.f}, {1.f, 0.f, 1.f}},
        {{1.f, 0.f, 1.f}, {1.f, 2.f, 1.f}},  // apart in height only
    };
    for (const auto& [p1, p2] : lines) {
        SCOPED_TRACE(p2.y);
        eng::log::Capture log;
        Enemy_Patrouling& e = addGunman(p1, p2, 2.f, true);
        e.object().setPosition({-1.f, 0.f, 0.f});
        e.object().setRotation(eng::yawRotation(30.f));
        driver.run(2.0);
        EXPECT_EQ(e.object().position(), eng::Vec3(-1.f, 0.f, 0.f));
        int errors = 0;
        for (const std::string& line : log.texts(eng::log::Channel::Error))
            errors += line.find("stands still") != std::string::npos;
        EXPECT_EQ(errors, 1);

        // The shot's end faces the walking direction, which is none here:
        // the rotation stays as the shot left it.
        player->setPosition(e.object().position() + e.object().forward() * 4.f);
        driver.step();
        player->setPosition(kAway);
        ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
        driver.run(1.0);
        EXPECT_TRUE(facing(e.object(), 30.f));
        EXPECT_EQ(e.object().position(), eng::Vec3(-1.f, 0.f, 0.f));
        for (eng::Object* b : bullets()) driver.world().destroy(*b);
        driver.world().destroy(e.object());
        driver.step();
    }
}

// --- seeing and shooting ------------------------------------------------------------

struct Side {
    const char* name;
    eng::Vec3 player;  // the gunman stands at the origin facing +z
    float turnedTo;
};

void PrintTo(const Side& s, std::ostream* os) { *os << s.name; }

class Sides : public LineScene, public ::testing::WithParamInterface<Side> {};

TEST_P(Sides, TheGunmanTurnsTowardThePlayerItSeesAndShootsAlongItsNewFacing) {
    const Side side = GetParam();
    Enemy_Patrouling& e = standingGunman();
    driver.step();
    player->setPosition(side.player);
    driver.step();
    EXPECT_TRUE(facing(e.object(), side.turnedTo));
    auto* anim = e.object().getComponent<eng::Animator>();
    EXPECT_TRUE(anim->getBool("shoot"));
    EXPECT_FALSE(anim->getBool("moving"));
    driver.step(3);  // seen in front now: no further turn
    EXPECT_TRUE(facing(e.object(), side.turnedTo));
    ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
    eng::Object* b = bullets().front();
    const eng::Vec3 v = b->getComponent<eng::Rigidbody>()->velocity();
    EXPECT_NEAR(glm::distance(v, e.object().forward() * e.bulletSpeed), 0.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Around, Sides,
                         ::testing::Values(Side{"ahead", {0.f, 0.f, 3.f}, 0.f},
                                           Side{"right", {3.f, 0.f, 0.f}, 90.f},
                                           Side{"behind", {0.f, 0.f, -3.f}, 180.f},
                                           Side{"left", {-3.f, 0.f, 0.f}, -90.f}));

// One shot, but the gunman keeps turning toward a player who steps round it;
// the bullet leaves along the facing of that moment.
TEST_F(LineScene, DuringAShotTheGunmanKeepsTurningTowardThePlayer) {
    Enemy_Patrouling& e = standingGunman();
    driver.step();
    player->setPosition({0.f, 0.f, 3.f});
    driver.step();
    player->setPosition({3.f, 0.f, 0.f});  // now on its right
    driver.step();
    EXPECT_TRUE(facing(e.object(), 90.f));
    player->setPosition({0.f, 0.f, 3.f});  // now on its left
    driver.step();
    EXPECT_TRUE(facing(e.object(), 0.f));
    player->setPosition(kAway);
    ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
    EXPECT_TRUE(facing(*bullets().front(), 0.f));
    ASSERT_TRUE(driver.runUntil([&] { return !e.object().getComponent<eng::Animator>()->getBool("shoot"); }, 60));
    EXPECT_EQ(bullets().size(), 1u);
}

TEST_F(LineScene, WallsDoNotHideThePlayerButDistanceDoes) {
    Enemy_Patrouling& e = standingGunman();
    eng::Object& wall = driver.world().createObject("Wall");
    wall.setPosition({0.f, 1.5f, 1.5f});
    wall.addComponent<eng::BoxCollider>().size = {5.f, 3.f, 0.2f};
    driver.step();
    auto* anim = e.object().getComponent<eng::Animator>();

    player->setPosition({0.f, 0.f, 101.f});  // past the 100 units of sight
    driver.run(1.0);
    EXPECT_FALSE(anim->getBool("shoot"));
    player->setPosition({0.f, 0.f, 98.f});
    driver.step();
    EXPECT_TRUE(anim->getBool("shoot"));
}

// A shot stands the gunman still for twice its half length, with the bullet
// halfway, and the walk goes on from where it stopped: on either leg.
TEST_F(LineScene, AShotHoldsTheWalkForTwiceTheShotsHalfAndDelaysTheArrivalAsMuch) {
    auto* shotClip = audio->addClip(eng::AudioClip::silence("shot", 0.3f)).get();
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        Enemy_Patrouling& e = addGunman({-3.f, 0.f, 0.f}, {3.f, 0.f, 0.f}, 2.f, forward);
        e.shootDuration = 0.5f;
        e.ClipBullet = audio->clip("shot");
        auto* anim = e.object().getComponent<eng::Animator>();
        auto* source = e.object().getComponent<eng::AudioSource>();
        driver.step();
        const double t0 = now();
        driver.run(1.0);
        // Seen straight ahead (it still faces +z as the scene placed it): no turn.
        player->setPosition(e.object().position() + eng::Vec3(0.f, 0.f, 3.f));
        driver.step();
        const double shotAt = now();
        const eng::Vec3 stoodAt = e.object().position();
        player->setPosition(kAway);
        EXPECT_TRUE(anim->getBool("shoot"));
        driver.step();
        EXPECT_TRUE(anim->isInState("Shoot"));

        ASSERT_TRUE(driver.runUntil([&] { return !bullets().empty(); }, 60));
        EXPECT_NEAR(now() - shotAt, 0.5, 1.5 * driver.frameTime());
        eng::Object* b = bullets().front();
        EXPECT_LT(glm::distance(b->position(), e.bulletAnchor->position()), 0.25f);
        EXPECT_TRUE(facing(*b, 0.f));
        EXPECT_EQ(source->clip.get(), shotClip);
        EXPECT_TRUE(source->isPlaying());
        driver.world().destroy(*b);

        ASSERT_TRUE(driver.runUntil([&] { return !anim->getBool("shoot"); }, 60));
        EXPECT_NEAR(now() - shotAt, 1.0, 1.5 * driver.frameTime());
        EXPECT_EQ(e.object().position(), stoodAt);
        EXPECT_TRUE(facing(e.object(), forward ? 90.f : -90.f));  // along its walk again
        driver.step(2);
        EXPECT_NE(e.object().position(), stoodAt);
        EXPECT_TRUE(anim->getBool("moving"));  // on the way back as well
        EXPECT_TRUE(anim->isInState("Walk"));
        EXPECT_TRUE(bullets().empty());  // one shot, one bullet

        ASSERT_TRUE(driver.runUntil([&] { return e.forward != forward; }, 300));
        EXPECT_NEAR(now() - t0, 3.0 + 1.0, 2.5 * driver.frameTime());
        driver.world().destroy(e.object());
        driver.step();
    }
}

// --- the wanderer -------------------------------------------------------------------

TEST(WandererDraw, TheDrawRoundsToTheNearestIntegerWithHalvesToEven) {
    struct Case {
        float k;
        Direction heading;
    };
    const Case cases[] = {
        {0.f, Direction::West},   {0.49f, Direction::West},  {0.5f, Direction::West},
        {0.51f, Direction::North}, {1.f, Direction::North},  {1.5f, Direction::East},
        {2.f, Direction::East},   {2.5f, Direction::East},   {2.51f, Direction::South},
        {3.f, Direction::South},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnemyController::DirectionForDraw(c.k), c.heading) << "k = " << c.k;
    }
}

TEST_F(LineScene, NearAnEdgeTheWandererHeadsBackTowardTheMiddleXFirst) {
    struct Case {
        eng::Vec3 at;
        float facing;  // North 90, East 180, South -90, West 0
    };
    const Case cases[] = {
        {{4.f, 0.f, 0.f}, -90.f}, {{-4.f, 0.f, 0.f}, 90.f}, {{0.f, 0.f, -4.f}, 0.f},
        {{0.f, 0.f, 4.f}, 180.f}, {{4.f, 0.f, 4.f}, -90.f}, {{-4.f, 0.f, -4.f}, 90.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        EnemyController& w = addWanderer(c.at);
        w.object().setRotation(eng::yawRotation(45.f));
        driver.step();
        EXPECT_TRUE(facing(w.object(), c.facing));
        driver.world().destroy(w.object());
        driver.step();
    }
}

TEST_F(LineScene, OverALongRunTheWandererStaysOnItsFloorAndTurnsNoSoonerThanTwoSeconds) {
    EnemyController& w = addWanderer({4.f, 0.f, 0.f});
    w.speed = 3.f;  // reaches the edges often
    float lastYaw = 1000.f;
    double lastTurn = -10.0;
    float walked = 0.f, minX = 0.f, maxX = 0.f, minZ = 0.f, maxZ = 0.f;
    eng::Vec3 was = w.object().position();
    for (int frame = 0; frame < 60 * 600; ++frame) {
        driver.step();
        const eng::Vec3 at = w.object().position();
        ASSERT_LE(std::abs(at.x), EnemyController::kBound) << "frame " << frame;
        ASSERT_LE(std::abs(at.z), EnemyController::kBound) << "frame " << frame;
        ASSERT_EQ(at.y, 0.f);
        // One axis at a time, never faster than its speed.
        const eng::Vec3 step = at - was;
        ASSERT_TRUE(step.x == 0.f || step.z == 0.f);
        ASSERT_LE(glm::length(step), w.speed * driver.frameTime() * 1.001f);
        walked += glm::length(step);
        minX = std::min(minX, at.x), maxX = std::max(maxX, at.x);
        minZ = std::min(minZ, at.z), maxZ = std::max(maxZ, at.z);
        if (frame == 0) {
            ASSERT_TRUE(facing(w.object(), -90.f));  // South, back from x = 4
        }
        if (std::abs(std::remainder(yawOf(w.object()) - lastYaw, 360.f)) > 1.f) {
            ASSERT_GE(now() - lastTurn, 2.0 - 1e-6) << "frame " << frame;
            lastTurn = now();
            lastYaw = yawOf(w.object());
        }
        was = at;
    }
    // It did wander: about half the time walking, all over the floor.
    EXPECT_GT(walked, 0.3f * 600.f * w.speed);
    EXPECT_LT(walked, 0.7f * 600.f * w.speed);
    EXPECT_LT(minX, -4.f);
    EXPECT_GT(maxX, 4.f);
    EXPECT_LT(minZ, -4.f);
    EXPECT_GT(maxZ, 4.f);
}

// A contact with anything but a bullet or an object tagged "player" (lower
// case) picks a new heading in the next frame: the detective's "Player" does.
TEST_F(LineScene, ContactsTurnTheWandererInTheNextFrameExceptWithTagPlayerInLowerCase) {
    struct Case {
        const char* tag;
        bool turns;
    };
    for (const Case c : {Case{"Player", true}, Case{"Untagged", true}, Case{"player", false}}) {
        SCOPED_TRACE(c.tag);
        EnemyController& w = addWanderer({0.f, 0.f, 0.f});
        w.speed = 0.f;
        driver.step();
        // Over at an edge whose way back is another heading than now: a new
        // heading can only be that one.
        const bool south = facing(w.object(), -90.f);
        w.object().setPosition({south ? -4.f : 4.f, 0.f, 0.f});
        const float before = yawOf(w.object());
        driver.step();
        ASSERT_TRUE(facing(w.object(), before));  // its timer runs 2 s at least

        eng::Object* other = player;
        if (std::string(c.tag) != "Player") {
            other = &driver.world().createObject("Crate");
            other->setTag(c.tag);
            other->addComponent<eng::Rigidbody>().useGravity = false;
            other->addComponent<eng::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        }
        other->setPosition(w.object().position() + eng::Vec3(0.f, 0.f, 0.5f));
        driver.step(3);  // the contact at a physics step, the new heading in the frame after
        EXPECT_TRUE(facing(w.object(), c.turns ? (south ? 90.f : -90.f) : before));
        other->setPosition(kAway);
        if (other != player) driver.world().destroy(*other);
        driver.world().destroy(w.object());
        driver.step();
    }
}

// --- a bullet takes either out --------------------------------------------------------

TEST_F(LineScene, ABulletRemovesEitherOpponentWithATraceLineAndRecordsNothing) {
    for (bool gunman : {true, false}) {
        SCOPED_TRACE(gunman ? "gunman" : "wanderer");
        eng::log::Capture log;
        eng::Object& o = gunman ? standingGunman().object() : addWanderer({0.f, 0.f, 0.f}).object();
        o.setName(gunman ? "Lefty" : "Drifter");
        if (!gunman) o.getComponent<EnemyController>()->speed = 0.f;
        driver.step();
        const size_t before = testing_support::traceEvents(traceFile(), "opponent").size();
        const eng::Ref<eng::Object> shot = &fireBulletAt(o), self = &o;
        ASSERT_TRUE(driver.runUntil([&] { return !self; }, 30));
        driver.step();
        // The gunman destroys the bullet; the wanderer leaves it be.
        EXPECT_EQ(static_cast<bool>(shot), !gunman);
        EXPECT_EQ(log.count("Collision Enemy"), gunman ? 1 : 0);

        const auto lines = testing_support::traceEvents(traceFile(), "opponent");
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back()["cell"], (std::vector<int32_t>{3, 4}));
        EXPECT_EQ(lines.back()["name"], gunman ? "Lefty" : "Drifter");
        EXPECT_EQ(lines.back()["removed"], 0);
        EXPECT_EQ(game->CurrentRoomValue(), 0);
        for (eng::Object* b : bullets()) driver.world().destroy(*b);
        driver.step();
    }
}

// --- the stabber --------------------------------------------------------------------

TEST_F(LineScene, TheStabberDoesNothingAtAll) {
    eng::Object& o = driver.world().createObject("Stabber");
    o.setPosition({1.f, 0.f, 2.f});
    o.setRotation(eng::yawRotation(30.f));
    o.addComponent<EnemyStabbing>();
    eng::SeededRandom copy = driver.world().random();
    player->setPosition({1.f, 0.f, 4.f});
    driver.run(2.0);
    EXPECT_EQ(o.position(), eng::Vec3(1.f, 0.f, 2.f));
    EXPECT_TRUE(facing(o, 30.f));
    EXPECT_EQ(driver.world().random().nextU32(), copy.nextU32());  // drew nothing
    EXPECT_TRUE(bullets().empty());
}
