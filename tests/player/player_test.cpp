// The detective's movement: keys and their priorities, turning, walking speed,
// the door check and the footsteps.
#include <gtest/gtest.h>

#include <cmath>

#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "player/PlayerController.h"
#include "tests/support/detective_scene.h"
#include "tests/support/scene_driver.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

using testing_support::SceneDriver;

namespace {

// Each test sends the detective key presses or direct calls, steps frames of 1/50 s, and reads the
// outcome from the controller's public fields, the body, the animator and the audio source. The
// pointers are filled in SetUp and point into the world held by driver, so they are valid as long
// as the fixture is. The direction codes seen throughout are 1 for +x, 2 for -z, 3 for -x and 4
// for +z.
class Walking : public ::testing::Test {
protected:
    void SetUp() override {
        auto& w = driver.world();
        w.addSystem<eng::PhysicsWorld>();
        audio = &w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>(true));
        testing_support::addFloor(w);

        eng::Object& ctl = w.createObject("GameController");
        rc = &ctl.addComponent<RoomController>();

        const testing_support::DetectiveBody detective = testing_support::addDetective(w);
        eng::Object& p = detective.object;
        body = &detective.body;
        anim = &p.addComponent<eng::Animator>();
        source = &p.addComponent<eng::AudioSource>();
        p.addComponent<riddleController>();
        pc = &p.addComponent<PlayerController>();
        pc->m_Speed = 10.f;  // 2 units per second
        pc->Clipstep = audio->addClip(eng::AudioClip::silence("step", 0.41f));
        pc->ClipStreetSteps = audio->addClip(eng::AudioClip::silence("street step", 0.3f));
        player = &p;
        driver.step();
    }

    eng::Vec3 facing() const { return player->forward(); }
    // Compares the ground plane only, to 1e-3, so callers first step past the 8 frames a quarter
    // turn takes.
    void expectFacing(eng::Vec3 v) {
        EXPECT_NEAR(facing().x, v.x, 1e-3);
        EXPECT_NEAR(facing().z, v.z, 1e-3);
    }

    SceneDriver driver{1.f / 50.f};
    eng::AudioSystem* audio = nullptr;
    RoomController* rc = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::Animator* anim = nullptr;
    eng::AudioSource* source = nullptr;
    PlayerController* pc = nullptr;
    eng::Object* player = nullptr;
};

}  // namespace

TEST_F(Walking, HoldingDThenWTurnsAndWalksUpThenBackWhenWIsReleased) {
    driver.press("D");
    driver.step(20);
    EXPECT_EQ(pc->moveDirektion, 1);
    expectFacing({1, 0, 0});
    EXPECT_TRUE(anim->getBool("moving"));

    driver.press("W");
    driver.step(20);
    EXPECT_EQ(pc->moveDirektion, 4);
    expectFacing({0, 0, 1});
    const eng::Vec3 before = player->position();
    // 25 frames are 0.5 s, about 1 unit at 2 units per second, so 0.5 is a loose lower bound. The
    // unchanged x shows that nothing of the earlier walk along +x is left over.
    driver.step(25);
    EXPECT_GT(player->position().z, before.z + 0.5f);
    EXPECT_NEAR(player->position().x, before.x, 1e-3);

    driver.release("W");  // D still held: back along +x
    driver.step(20);
    EXPECT_EQ(pc->moveDirektion, 1);
    expectFacing({1, 0, 0});
    EXPECT_TRUE(pc->playerMoving);
    driver.release("D");
    driver.step();
    EXPECT_FALSE(pc->playerMoving);
    EXPECT_FALSE(anim->getBool("moving"));
}

TEST_F(Walking, ReleasingAnOldDirectionFirstChangesNothing) {
    driver.press("D");
    driver.step(3);
    driver.press("W");
    driver.step(3);
    driver.release("D");  // not the current direction
    driver.step(3);
    EXPECT_EQ(pc->moveDirektion, 4);
    EXPECT_TRUE(pc->playerMoving);
    driver.release("W");
    driver.step();
    EXPECT_FALSE(pc->playerMoving);
}

TEST_F(Walking, ReleasingTheCurrentDirectionFollowsTheHeldOneWithTheHighestPriority) {
    struct Case {
        const char* current;
        std::vector<const char*> held;
        int expected;
    };
    // Together the rows rank the held directions: 4 wins over 1 and 2, 3 wins over 1 and 2, and 1
    // wins over 2. Letter and arrow keys are mixed because both lead to the same codes.
    const Case cases[] = {
        {"S", {"D", "W"}, 4},      {"S", {"Right", "A"}, 3}, {"W", {"D", "S"}, 1},
        {"D", {"Down", "Up"}, 4},  {"A", {"S"}, 2},          {"W", {"Left", "Right", "Down"}, 3},
    };
    for (const Case& c : cases) {
        // The held keys go down a frame before the current one, so the current key is the latest
        // press and its release forces the choice among the rest.
        for (const char* k : c.held) driver.press(k);
        driver.step();
        driver.press(c.current);
        driver.step(3);
        driver.release(c.current);
        driver.step(2);
        EXPECT_EQ(pc->moveDirektion, c.expected) << "releasing " << c.current;
        EXPECT_TRUE(pc->playerMoving);
        // Letting go of the rest brings her to a stop, so the next row starts with no key down.
        for (const char* k : c.held) driver.release(k);
        driver.step(2);
        EXPECT_FALSE(pc->playerMoving);
    }
}

TEST_F(Walking, SpeedComesFromThePhysicsStepAndNothingFalls) {
    driver.press("Right");
    driver.step(5);
    const eng::Vec3 start = player->position();
    driver.run(1.0);
    const eng::Vec3 end = player->position();
    // 10 * 0.02 * 10 gives 2 units for the one second run. The tolerance of 0.05 covers one 0.02 s
    // step more or less, which is 0.04 units.
    EXPECT_NEAR(end.x - start.x, 10.f * 0.02f * pc->m_Speed, 0.05f);
    EXPECT_NEAR(end.y, start.y, 1e-3);
    EXPECT_NEAR(body->velocity().x, 2.f, 1e-4);
    EXPECT_NEAR(body->velocity().y, 0.f, 1e-4);
}

TEST_F(Walking, TheTurnBeginsInThePressFrameAndTakesAboutASeventhOfASecond) {
    driver.press("A");
    driver.step();  // p = 0 at the press, p = 0.14 at the frame's end, then 0.14 a frame
    EXPECT_TRUE(pc->m_cRotatingCo);
    // Counts from 1 because the press frame above already advanced the turn. The limit of 100
    // makes a turn that never ends fail the count instead of hanging the test.
    int frames = 1;
    while (pc->m_cRotatingCo && frames < 100) {
        driver.step();
        ++frames;
    }
    EXPECT_EQ(frames, 8);  // p reaches 1.12 in the 8th frame and snaps to the target
    expectFacing({-1, 0, 0});
}

TEST_F(Walking, AnUnknownDirectionCodeStandsStillFacingTheIdentity) {
    pc->KeyDownMovement(1);
    // She must have turned to +x and be walking first; otherwise standing still and facing +z
    // would prove nothing about code 7.
    driver.step(20);
    pc->KeyDownMovement(7);
    driver.step(20);
    EXPECT_NEAR(body->velocity().x, 0.f, 1e-5);
    expectFacing({0, 0, 1});
}

TEST_F(Walking, OnScreenButtonsDriveTheSameMovement) {
    pc->KeyDownMovement(2);
    driver.step(10);
    EXPECT_TRUE(pc->playerMoving);
    EXPECT_LT(body->velocity().z, 0.f);
    // No key is held behind the button, so its release finds no direction to follow and she stops.
    pc->ButtonUp(2);
    driver.step();
    EXPECT_FALSE(pc->playerMoving);
}

TEST_F(Walking, FootstepsStartAtOnceAndWaitForThePreviousSound) {
    driver.press("D");
    driver.step();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, pc->Clipstep);
    EXPECT_FLOAT_EQ(source->pitch, 0.82f);
    EXPECT_GE(source->volume, 0.25f);
    EXPECT_LE(source->volume, 0.35f);

    // 0.41 s at pitch 0.82 lasts 0.5 s: 25 frames of 0.02 s.
    auto& log = static_cast<eng::SilentAudioBackend&>(audio->backend()).events();
    // Counts the whole log anew on each call, so the checks below compare totals taken at
    // different moments.
    auto plays = [&] {
        return std::count_if(log.begin(), log.end(),
                             [](const auto& e) { return e.kind == eng::SilentAudioBackend::Event::Kind::Play; });
    };
    const auto first = plays();
    // With the press frame this makes 24 frames, or 0.48 s, just short of the 0.5 s sound. Four
    // more reach 0.56 s, enough for exactly one further step.
    driver.step(23);
    EXPECT_EQ(plays(), first);
    driver.step(4);
    EXPECT_EQ(plays(), first + 1);

    driver.release("D");
    // 40 frames are 0.8 s, longer than one footstep, so a sound begun before the release has ended
    // before the silent stretch is measured.
    driver.step(40);
    const auto standing = plays();
    driver.step(40);
    EXPECT_EQ(plays(), standing);
}

TEST_F(Walking, NoFootstepDuringAShot) {
    pc->shooting = true;
    pc->shootduration = 5.f;  // presses locked for 7.5 s, the shot lasts 10 s
    // Eight seconds ago lies between the two limits: the press is accepted again, yet the shot is
    // still running, which leaves the shot as the reason for the silence.
    pc->shootStartTime = static_cast<float>(driver.world().time().time) - 8.f;
    driver.press("D");
    driver.step(5);
    EXPECT_TRUE(pc->playerMoving);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Walking, StandingStillFacingANearDoorChangesTheRoom) {
    auto room = std::make_shared<eng::Template>("Next");
    room->root().addComponent<Dekoset>().Doormask = 15;
    // Only the start cell and its neighbour along the first index are filled, the one that a door
    // on the +x side leads to.
    rc->map[5][5] = std::make_shared<Room>(Room{room, nullptr, 4});
    rc->map[6][5] = std::make_shared<Room>(Room{room, nullptr, 4});
    rc->currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{5, 5});
    rc->player = player;

    eng::Object& door = driver.world().createObject("Door");
    door.setTag("Door1");
    door.setPosition({0.65f, 1.1f, 0.f});  // its face 0.5 ahead of the ray's start
    door.addComponent<eng::BoxCollider>().size = {0.3f, 2.2f, 1.4f};
    driver.step();
    EXPECT_EQ((*rc->currRoom)[0], 5);  // facing +z: the door is beside, not ahead

    pc->KeyDownMovement(1);
    pc->ButtonUp(1);  // a tap: turn to the door and stand
    // 15 frames cover the 8 of the turn, which goes on after the button is up, and leave some for
    // the door check.
    driver.step(15);
    EXPECT_EQ((*rc->currRoom)[0], 6);
    // She left towards +x, so she comes in at the -x side of the next room.
    EXPECT_NEAR(player->position().x, -3.5f, 1e-3);
}
