// The detective's fight: the shot and its window, the bullet, hits by each
// kind of contact, death with its save and end sequence, and one ending per game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "content/bullet.h"
#include "content/scene_tolvane.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "game/Game.h"
#include "opponents/Patroll.h"
#include "player/PlayerController.h"
#include "player/bulletScript.h"
#include "tests/support/busiest_guard_room.h"
#include "tests/support/detective_scene.h"
#include "tests/support/read_lines.h"
#include "tests/support/trace_events.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "ui/UIControllStript.h"
#include "world/RoomController.h"

using testing_support::SceneDriver;
using testing_support::TempDir;

namespace {

// The length of one frame. The last test treats 3000 frames as 60 s, which puts a frame at 0.02 s,
// so the tolerance of 2 * kFrame used below is about 0.04 s.
constexpr float kFrame = testing_support::FightSceneTest::kFrame;

// Builds a detective, a HUD and a gun by hand so that tests can read and set their state directly.
// Contacts are either flown in as real bullets with bulletAt or delivered by calling the collision
// handlers on a tagged object, which leaves geometry out of the question.
class Combat : public testing_support::FightSceneTest {
protected:
    void SetUp() override {
        SetUpFightScene();
        auto& w = driver.world();

        eng::Object& hud = w.createObject("HUD");
        ui = &hud.addComponent<UIControllStript>();
        ui->EndScreen = &hidden("EndScreen");

        const testing_support::DetectiveBody detective = testing_support::addDetective(w);
        eng::Object& p = detective.object;
        body = &detective.body;
        capsule = &detective.capsule;
        anim = &p.addComponent<eng::Animator>();
        anim->addState("Idle", 1.f, true);
        anim->addState("Walk", 0.8f, true);
        anim->addTransition(eng::AnimTransition::onBool("Idle", "Walk", "moving", true));
        anim->addTransition(eng::AnimTransition::onBool("Walk", "Idle", "moving", false));
        source = &p.addComponent<eng::AudioSource>();
        p.addComponent<riddleController>();
        pc = &p.addComponent<PlayerController>();
        // The combat states are added to the animator that already holds Idle and Walk, and take
        // their timing from the controller's own shootduration, so the controller has to exist
        // first.
        PlayerController::AddCombatStates(*anim, pc->shootduration);
        pc->m_Speed = 10.f;
        pc->Clipstep = audio->addClip(eng::AudioClip::silence("step", 0.2f));
        pc->Clipbullet = audio->addClip(eng::AudioClip::silence("shot", 0.3f));
        pc->ClipDamage = audio->addClip(eng::AudioClip::silence("hit", 0.3f));
        pc->ClipDeath = audio->addClip(eng::AudioClip::silence("death", 1.f));
        pc->ClipDeathLoop = audio->addClip(eng::AudioClip::silence("death loop", 1.f));
        // Full health is 2 points, so the full display starts shown while the half and empty ones
        // start hidden. The controller swaps them as points are lost.
        pc->HPFull = &w.createObject("HPFull");
        pc->HPHalf = &hidden("HPHalf");
        pc->HPempty = &hidden("HPempty");
        pc->DeathCountinueTxt = &hidden("DeathCountinueTxt");
        eng::Object& gunButton = w.createObject("GunButtom");
        // The count label is a child of the gun button, so hiding the button hides the number with
        // it.
        countLabel = &w.createObject("Count", &gunButton).addComponent<eng::UiText>();
        pc->GunButtom = &gunButton;
        pc->bulletAnchor = &testing_support::addBulletAnchor(w, p);
        pc->GunModel = &w.createObject("GunModel", &p);
        pc->GunModel->setActive(false);
        // The speed is given twice, once to the template and once to the controller. A test that
        // wants another speed changes both.
        pc->bulletPrefab = tolvane::makeBulletTemplate(12.f);
        pc->bulletSpeed = 12.f;
        player = &p;
        driver.step();
        game->rc = rc;
    }

    eng::Object& hidden(const char* name) {
        eng::Object& o = driver.world().createObject(name);
        o.setActive(false);
        return o;
    }

    // Sets the count and the collected flag together, because the gun counts as collected only
    // while it has bullets; arm(0) therefore leaves it uncollected. Writing the fields does not
    // refresh the display, hence the UpdateUI call.
    void arm(int bullets) {
        pc->GunCurrBullets = bullets;
        pc->GunCollected = bullets > 0;
        pc->UpdateUI();
    }

    // Counts the bullets in the world by tag. The template in bulletPrefab is not among them,
    // otherwise the waits for a first bullet would end at once.
    size_t bullets() { return driver.world().findObjectsWithTag("bullet").size(); }


    // A bullet of the template, flying at the player from `from`.
    eng::Object& bulletAt(eng::Vec3 from) {
        // Aims 0.9 above the player's position, at the body and not the feet. Callers start their
        // bullets at height 0.9 too, so with the player at height 0 the flight is level.
        eng::Vec3 to = player->position() + eng::Vec3(0.f, 0.9f, 0.f);
        return driver.world().instantiate(*pc->bulletPrefab, from, eng::lookRotation(to - from));
    }

    // Makes an object that is known by its tag alone. It stands at (5, 0, 5) without a collider,
    // so it takes part in a contact only when a test passes it to a handler or gives it a collider
    // and a place.
    eng::Object& tagged(const char* name, const char* tag) {
        eng::Object& o = driver.world().createObject(name);
        o.setTag(tag);
        o.setPosition({5.f, 0.f, 5.f});
        return o;
    }

    // These pointers refer to components and objects owned by the driver's world and are valid
    // only as long as it keeps them.
    UIControllStript* ui = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::CapsuleCollider* capsule = nullptr;
    eng::Animator* anim = nullptr;
    eng::AudioSource* source = nullptr;
    PlayerController* pc = nullptr;
    eng::UiText* countLabel = nullptr;
    eng::Object* player = nullptr;
};

}  // namespace

// --- the shot ------------------------------------------------------------------

TEST_F(Combat, AShotLaunchesOneBulletHalfwayThroughItsAnimationAndLocksTheGunFor1Point4Seconds) {
    arm(6);
    driver.tap("Space");
    // Times are measured from the controller's own start of the shot, not from the key press, so
    // frames spent by the tap do not count.
    const double fired = pc->shootStartTime;
    EXPECT_TRUE(pc->shooting);
    EXPECT_TRUE(pc->GunModel->activeSelf());
    // The bullet is paid for on the press, before any bullet exists in the world.
    EXPECT_EQ(pc->GunCurrBullets, 5);
    EXPECT_EQ(countLabel->text, "5");

    ASSERT_TRUE(driver.runUntil([&] { return bullets() > 0; }, 100));
    // Half of the animation is 0.35 s, so the whole takes 0.7 s and the lock of 1.4 s lasts twice
    // as long. Two frames of slack are allowed because the state is seen only between frames.
    EXPECT_NEAR(now() - fired, 0.35, 2 * kFrame);
    // The flag stays set for the rest of the window, long after the launch, and is cleared when
    // the window closes. It marks this shot's bullet as already launched.
    EXPECT_TRUE(pc->spawnedBullet);
    EXPECT_FALSE(anim->getTrigger("shooting"));

    // A second press inside the window neither fires nor launches.
    driver.run(0.5);
    // This press comes about 0.85 s after the shot: past the launch, but still inside the 1.4 s
    // window.
    driver.tap("Space");
    EXPECT_EQ(pc->GunCurrBullets, 5);
    EXPECT_TRUE(driver.runUntil([&] { return !pc->shooting; }, 100));
    EXPECT_NEAR(now() - fired, 1.4, 2 * kFrame);
    EXPECT_FALSE(pc->GunModel->activeSelf());
    EXPECT_FALSE(pc->spawnedBullet);
    EXPECT_EQ(events("fire").size(), 1u);
    // With the window closed the same key fires again, so the earlier press was refused because of
    // the time and not because the gun had stopped working.
    driver.tap("Space");
    EXPECT_EQ(pc->GunCurrBullets, 4);
}

TEST_F(Combat, TheSixthShotEmptiesTheGunAndHidesItsButtonAndAnEmptyGunDoesNothing) {
    arm(6);
    for (int shot = 1; shot <= 6; ++shot) {
        driver.tap("Space");
        EXPECT_EQ(pc->GunCurrBullets, 6 - shot);
        // The collected flag holds through shot 5, which leaves one bullet, and drops on shot 6
        // together with the count reaching 0.
        EXPECT_EQ(pc->GunCollected, shot < 6);
        // Just longer than the 1.4 s lock, so the next press in the loop is accepted.
        driver.run(1.45);
    }
    EXPECT_FALSE(pc->GunButtom->activeSelf());
    driver.tap("Space");
    EXPECT_FALSE(pc->shooting);
    EXPECT_EQ(pc->GunCurrBullets, 0);
    std::vector<int> left;
    // Each fire event carries the count left after the shot. The press on the empty gun must add
    // no seventh entry.
    for (const auto& e : events("fire")) left.push_back(e["bullets"]);
    EXPECT_EQ(left, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST_F(Combat, AShotStopsAWalkAndDropsDirectionPressesFor1Point05Seconds) {
    arm(2);
    driver.press("D");
    driver.step(10);
    ASSERT_TRUE(pc->playerMoving);
    driver.release("D");
    driver.tap("Space");
    EXPECT_FALSE(pc->playerMoving);
    EXPECT_FALSE(anim->getBool("moving"));

    driver.run(0.9);
    // About 0.9 s after the shot, still inside the 1.05 s in which directions are dropped.
    driver.tap("W");
    EXPECT_FALSE(pc->playerMoving);  // lost, not remembered
    // This brings the time to about 1.2 s, past the 1.05 s limit. A remembered press would start a
    // walk here.
    driver.run(0.3);
    EXPECT_FALSE(pc->playerMoving);
    // Walking is allowed again although the gun stays locked until 1.4 s: the two limits are
    // separate.
    driver.press("W");
    driver.step();
    EXPECT_TRUE(pc->playerMoving);
}

TEST_F(Combat, SpaceWithTheNoticeShownOnlyHidesIt) {
    arm(3);
    // A new object is active, so the notice counts as shown from the start.
    eng::Object& notice = driver.world().createObject("NotUsable");
    eng::Object& panel = driver.world().createObject("DialoguePanel");
    pc->dialogueUI = &panel.addComponent<DialogueUI>();
    pc->dialogueUI->NotUsableDisplay = &notice;
    driver.tap("Space");
    EXPECT_FALSE(notice.activeSelf());
    EXPECT_EQ(pc->GunCurrBullets, 3);
    // The notice is hidden now, so the same key reaches the gun and the count goes from 3 to 2.
    driver.tap("Space");
    EXPECT_EQ(pc->GunCurrBullets, 2);
}

TEST_F(Combat, ThePlayersBulletFliesOutOfItAndStopsAtAThinWall) {
    eng::Object& wall = driver.world().createObject("Wall");
    wall.setPosition({0.f, 1.f, 3.f});
    wall.addComponent<eng::BoxCollider>().size = {4.f, 2.f, 0.05f};
    // At 60 units a second a bullet moves 1.2 units in a 0.02 s frame, while the wall is 0.05
    // thick. Checking only the end position of each step would miss the wall.
    pc->bulletSpeed = 60.f;  // more than a wall's thickness a step
    pc->bulletPrefab->root().getComponent<bulletScript>()->speed = 60.f;
    arm(1);
    driver.tap("Space");
    ASSERT_TRUE(driver.runUntil([&] { return bullets() > 0; }, 100));
    eng::Object* bullet = driver.world().findWithTag("bullet");
    ASSERT_TRUE(bullet);
    // The bullet starts at the player's own body, so it has to ignore that body or it would hit
    // the one who fired it.
    EXPECT_EQ(bullet->getComponent<eng::Rigidbody>()->ignoreCollisionsWith.get(), player);
    EXPECT_TRUE(driver.runUntil([&] { return bullets() == 0; }, 50));
    // Health still at 2 and no hit event show that the bullet ended at the wall and not on the
    // player.
    EXPECT_EQ(pc->PlayerCurrHP, 2);
    EXPECT_TRUE(events("hit").empty());
}

// One kind of target and the fate of a bullet that touches it.
struct TargetCase {
    const char* name;
    const char* tag;
    bool bulletStays;  // what it hit decides what becomes of the bullet
};

class BulletTargets : public Combat, public ::testing::WithParamInterface<TargetCase> {};

INSTANTIATE_TEST_SUITE_P(Tags, BulletTargets,
                         ::testing::Values(TargetCase{"enemy", "Enemy", true}, TargetCase{"character", "NPC", true},
                                           TargetCase{"item", "Collectable", false},
                                           TargetCase{"door", "Door1", false}, TargetCase{"wall", "Untagged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BulletTargets, ABulletGoesOnTouchingAnythingButAnOpponentACharacterOrThePlayer) {
    eng::Object& target = tagged("Target", GetParam().tag);
    // The box is 0.5 wide, so its near face is at x = -2.75. A bullet from x = -1 at 12 units a
    // second has 1.75 to cover and arrives after about 0.15 s.
    target.setPosition({-3.f, 1.f, 0.f});
    target.addComponent<eng::BoxCollider>().size = {0.5f, 2.f, 2.f};
    // Launched without a velocity: the bullet keeps to its facing at its own speed.
    driver.world().instantiate(*pc->bulletPrefab, {-1.f, 1.f, 0.f}, eng::lookRotation({-1.f, 0.f, 0.f}));
    driver.run(0.1);
    ASSERT_EQ(bullets(), 1u);
    // After 0.1 s the bullet should be at -1 - 1.2 = -2.2, short of the target. The tolerance of
    // 0.25 is about one frame of flight, 12 * 0.02 = 0.24.
    EXPECT_NEAR(driver.world().findWithTag("bullet")->position().x, -1.f - 12.f * 0.1f, 0.25f);
    // By now the flight has lasted 0.6 s, well past the arrival, so a bullet still present has
    // survived the touch.
    driver.run(0.5);
    EXPECT_EQ(bullets(), GetParam().bulletStays ? 1u : 0u);
}

// --- hits by each kind of contact ------------------------------------------------

struct ContactCase {
    const char* name;
    const char* tag;
    int hp;           // after the contact, from full health
    bool stays;       // the other object is still shown
    int roomValue;    // the cell's room state afterwards
};

class Contacts : public Combat, public ::testing::WithParamInterface<ContactCase> {};

// The rows fall into three groups: bullet, dog and ball cost a point and vanish, the skeleton
// costs a point and stays, enemy and wall cost nothing. Only dog and ball also change the room's
// state, to 2.
INSTANTIATE_TEST_SUITE_P(Tags, Contacts,
                         ::testing::Values(ContactCase{"bullet", "bullet", 1, false, 0},
                                           ContactCase{"dog", "Dog", 1, false, 2},
                                           ContactCase{"ball", "Ball", 1, false, 2},
                                           ContactCase{"skeleton", "Skellet", 1, true, 0},
                                           ContactCase{"enemy", "Enemy", 2, true, 0},
                                           ContactCase{"wall", "Untagged", 2, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Contacts, CostOnePointOrNothingByTag) {
    const ContactCase& c = GetParam();
    eng::Object& other = tagged("Other", c.tag);
    // The contact may destroy the other object, which would leave a plain reference dangling. The
    // Ref can be tested for that afterwards.
    eng::Ref<eng::Object> ref(&other);
    pc->onCollisionEnter(other);
    driver.step();
    EXPECT_EQ(pc->PlayerCurrHP, c.hp);
    // An object counts as gone whether it was destroyed or merely deactivated.
    EXPECT_EQ(ref && ref->activeSelf(), c.stays);
    EXPECT_EQ(game->rooms[3][4], c.roomValue);
    EXPECT_EQ(pc->HPHalf->activeSelf(), c.hp == 1);
    EXPECT_EQ(pc->HPFull->activeSelf(), c.hp == 2);
    if (c.hp == 1) {
        EXPECT_EQ(source->clip, pc->ClipDamage);
        EXPECT_TRUE(source->isPlaying());
        ASSERT_EQ(events("hit").size(), 1u);
        EXPECT_EQ(events("hit")[0]["by"], c.tag);
        EXPECT_EQ(events("hp")[0]["hp"], 1);
    } else {
        EXPECT_TRUE(events("hit").empty());
    }
}

TEST_F(Combat, TheSameObjectTwiceInARowCountsOnceUnlessAnotherCameBetween) {
    // More than full health, so that several hits can be counted without the player dying and the
    // controller shutting down.
    pc->PlayerCurrHP = 9;
    eng::Object& a = tagged("SkelA", "Skellet");
    eng::Object& b = tagged("SkelB", "Skellet");
    pc->onCollisionEnter(a);
    driver.run(5.0);
    // Five seconds do not make the same object count anew; only a contact with another one does.
    // The health runs 9, 8, 8, then 7 for b and 6 for a again.
    pc->onCollisionEnter(a);
    EXPECT_EQ(pc->PlayerCurrHP, 8);
    pc->onCollisionEnter(b);
    pc->onCollisionEnter(a);
    EXPECT_EQ(pc->PlayerCurrHP, 6);
}

TEST_F(Combat, ASkeletonCostsAPointWhenTouchedAndOneMoreEveryTwoSecondsOfContact) {
    pc->PlayerCurrHP = 9;
    eng::Object& skeleton = tagged("Skelett", "Skellet");
    const double touched = now();
    pc->onCollisionEnter(skeleton);
    std::vector<int> lostAt;  // whole seconds after the first touch
    // Read after the first touch has already cost its point (9 to 8), so that loss does not appear
    // in lostAt.
    int hp = pc->PlayerCurrHP;
    // The limit of 6.5 s takes in the loss at 6 s and stops well before the one due at 8 s.
    while (now() - touched < 6.5) {
        driver.step();
        // The test delivers the lasting contact itself, once a frame, since the skeleton has no
        // collider.
        pc->onCollisionStay(skeleton);
        if (pc->PlayerCurrHP != hp) {
            // Adding 0.5 before the cut rounds to the nearest second, so a loss seen a frame late
            // at 2.02 s is still recorded as 2.
            lostAt.push_back(static_cast<int>(now() - touched + 0.5));
            hp = pc->PlayerCurrHP;
        }
    }
    EXPECT_EQ(lostAt, (std::vector<int>{2, 4, 6}));
    // One point for the touch and three for the contact: 9 - 1 - 3 = 5.
    EXPECT_EQ(pc->PlayerCurrHP, 5);
}

TEST_F(Combat, ABulletFromAGuardHitsThePlayerThroughThePhysicsAndIsGone) {
    // Four units at 12 a second take about a third of a second, some 17 frames of the 100 allowed.
    bulletAt({0.f, 0.9f, 4.f});
    EXPECT_TRUE(driver.runUntil([&] { return pc->PlayerCurrHP == 1; }, 100));
    driver.step();
    EXPECT_EQ(bullets(), 0u);
    ASSERT_EQ(events("hit").size(), 1u);
    EXPECT_EQ(events("hit")[0]["by"], "bullet");
}

// --- death ---------------------------------------------------------------------

TEST_F(Combat, TheSecondHitKillsSavesOnceStopsTheGuardsAndEndsWithTheScreenAndThePrompt) {
    // A death writes a save only once two snapshots have been taken; with fewer the save check
    // below would fail.
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    eng::Object& guardObject = tagged("Guard", "Enemy");
    auto& guard = guardObject.addComponent<Patroll>();
    // Two different objects are needed, because the same one twice in a row would count once and
    // leave the player at 1 point.
    pc->onCollisionEnter(tagged("Dog", "Dog"));
    pc->onCollisionEnter(tagged("Ball", "Ball"));
    const double died = now();

    EXPECT_EQ(pc->PlayerCurrHP, 0);
    EXPECT_TRUE(pc->HPempty->activeSelf());
    EXPECT_FALSE(pc->HPHalf->activeSelf());
    EXPECT_TRUE(pc->playerDeath);
    EXPECT_FALSE(pc->enabled());
    // With the capsule off nothing holds the body up, so gravity is switched off and the body
    // frozen as well. The position check at the end of the test depends on this.
    EXPECT_FALSE(capsule->enabled());
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->constraints, static_cast<uint32_t>(eng::FreezeAll));
    EXPECT_TRUE(guard.stop);
    EXPECT_EQ(source->clip, pc->ClipDeath);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_EQ(events("death").size(), 1u);

    const eng::Vec3 at = player->position();
    // The key stays down through the whole end sequence to show that a dead player does not walk.
    driver.press("D");
    EXPECT_TRUE(driver.runUntil([&] { return ui->EndScreen->activeSelf(); }, 1000));
    // The screen comes 6 s after death and the prompt 4 s after that, at 10 s. The witness ending
    // below keeps the same gap of 4 s but shows its screen at 1.5 s.
    EXPECT_NEAR(now() - died, 6.0, 2 * kFrame);
    EXPECT_TRUE(pc->m_dead);
    EXPECT_EQ(source->clip, pc->ClipDeathLoop);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(pc->DeathCountinueTxt->activeSelf());
    EXPECT_TRUE(driver.runUntil([&] { return pc->DeathCountinueTxt->activeSelf(); }, 1000));
    EXPECT_NEAR(now() - died, 10.0, 2 * kFrame);
    EXPECT_NEAR(glm::length(player->position() - at), 0.f, 1e-4f);  // neither walked nor fell
    EXPECT_TRUE(anim->isInState("Dead"));
}

TEST_F(Combat, DyingBeforeTwoSnapshotsSavesNothing) {
    // One point left makes a single contact deadly. No snapshot is taken in this test, which is
    // what keeps the save from being written.
    pc->PlayerCurrHP = 1;
    pc->onCollisionEnter(tagged("Dog", "Dog"));
    EXPECT_TRUE(pc->playerDeath);
    EXPECT_TRUE(events("save").empty());
}

TEST_F(Combat, AKeyWitnessShotShowsTheScreenAfter1Point5SecondsAndThePrompt4SecondsLater) {
    const double started = now();
    // The sequence is started on the HUD component, although the controller supplies it.
    ui->startCoroutine(pc->PlayDeathLoop(2));
    EXPECT_TRUE(driver.runUntil([&] { return ui->EndScreen->activeSelf(); }, 1000));
    EXPECT_NEAR(now() - started, 1.5, 2 * kFrame);
    EXPECT_TRUE(driver.runUntil([&] { return pc->DeathCountinueTxt->activeSelf(); }, 1000));
    EXPECT_NEAR(now() - started, 5.5, 2 * kFrame);
}

// --- one ending per game -----------------------------------------------------------

TEST_F(Combat, TwoDeadlyBulletsInOnePhysicsStepKillOnceWithOneSave) {
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    pc->PlayerCurrHP = 1;
    // Both bullets start 3 units away on opposite sides with the same speed, so they reach the
    // player in the same step.
    bulletAt({-3.f, 0.9f, 0.f});
    bulletAt({3.f, 0.9f, 0.f});
    EXPECT_TRUE(driver.runUntil([&] { return pc->playerDeath; }, 100));
    // Runs on after the death so that a late second save or death event would still be counted.
    driver.run(0.5);
    EXPECT_EQ(pc->PlayerCurrHP, 0);
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_EQ(events("death").size(), 1u);
    EXPECT_EQ(driver.world().runningCoroutines(), 1u);  // one end sequence
}

// Contacts of one step are delivered one after the other, whatever the
// colliders: the second must find the player dead already.
TEST_F(Combat, ASecondDeadlyContactInTheSameStepCountsForNothing) {
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    pc->PlayerCurrHP = 1;
    // No frame passes between the two calls, so the death must take full effect inside the first
    // one and not wait for the next update.
    pc->onCollisionEnter(tagged("Dog", "Dog"));
    pc->onCollisionEnter(tagged("Ball", "Ball"));
    EXPECT_EQ(pc->PlayerCurrHP, 0);
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_EQ(events("death").size(), 1u);
    // The first contact reports the drop to 0; the second must not report health at all.
    EXPECT_EQ(events("hp").size(), 1u);
    EXPECT_EQ(driver.world().runningCoroutines(), 1u);
}

enum class Ending { WitnessShot, CaseClosed };

// Runs its tests once for each ending that does not come from losing health.
class AfterAnEnding : public Combat, public ::testing::WithParamInterface<Ending> {
protected:
    void begin() {
        // Two snapshots make a save possible. Without them the checks for no save would pass for
        // the wrong reason.
        game->SaveCurrRoomStats();
        game->SaveCurrRoomStats();
        if (GetParam() == Ending::WitnessShot)
            ui->startCoroutine(pc->PlayDeathLoop(2));
        else
            ui->GameOverScreen(3);  // the riddle closes the case through the HUD
    }
};

INSTANTIATE_TEST_SUITE_P(Endings, AfterAnEnding, ::testing::Values(Ending::WitnessShot, Ending::CaseClosed),
                         [](const auto& info) {
                             return std::string(info.param == Ending::WitnessShot ? "witness_shot" : "case_closed");
                         });

TEST_P(AfterAnEnding, ABulletNeitherHurtsNorStartsTheOtherEnding) {
    begin();
    // At 1 point a hit that counted would kill and start the death sequence, so unchanged health
    // shows the ending has shut it out.
    pc->PlayerCurrHP = 1;
    bulletAt({0.f, 0.9f, 3.f});
    // The bullet needs about 0.25 s to arrive. In the witness case the screen appears only at 1.5
    // s, so the protection has to begin with the ending and not with its screen.
    driver.run(1.0);
    // The bullet is still used up on the player, though it does nothing to him.
    EXPECT_EQ(bullets(), 0u);
    EXPECT_EQ(pc->PlayerCurrHP, 1);
    EXPECT_FALSE(pc->playerDeath);
    EXPECT_TRUE(events("save").empty());
}

TEST_P(AfterAnEnding, PausingOrQuittingWritesNoSave) {
    begin();
    // During play, pausing and quitting do save, as the next test shows, so silence here is due to
    // the ending.
    driver.world().notifyPause(true);
    driver.world().notifyQuit();
    EXPECT_TRUE(events("save").empty());
}

TEST_F(Combat, PausingAndQuittingDuringPlaySaveAsBefore) {
    driver.world().notifyPause(true);
    driver.world().notifyPause(false);
    driver.world().notifyQuit();
    // Three notifications give two saves. No snapshots are taken here, so unlike a death these
    // saves do not depend on them.
    EXPECT_EQ(events("save").size(), 2u);
}

// --- in the game scene ----------------------------------------------------------

TEST(GameScene, TheDetectivesShotLeavesTheGunOnceAndEndsAtTheRoomsEdge) {
    SceneDriver driver(kFrame);
    eng::World& w = driver.world();
    w.addSystem<eng::PhysicsWorld>();
    w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>(true));
    tolvane::registerScenes(w, {.seed = 5});
    w.loadSceneNow(tolvane::kGameScene);
    driver.step(5);
    auto* pc = w.findObjectOfType<PlayerController>();
    ASSERT_TRUE(pc);
    // Loading the scene does not hand the test a loaded gun, so the count and the collected flag
    // are set together, as arm does.
    pc->GunCurrBullets = 6;
    pc->GunCollected = true;
    driver.tap("Space");
    // Waiting for the launch first matters: the next wait ends when no bullet is flying, which
    // would also be true before the shot.
    ASSERT_TRUE(driver.runUntil([&] { return w.findWithTag("bullet") != nullptr; }, 100));
    float farthest = 0.f;
    size_t most = 0;
    // The condition is evaluated as the frames go by and doubles as a recorder, keeping the
    // largest distance from the origin on either floor axis and the largest number of bullets at
    // once.
    EXPECT_TRUE(driver.runUntil(
        [&] {
            const auto flying = w.findObjectsWithTag("bullet");
            most = std::max(most, flying.size());
            for (const eng::Object* b : flying)
                farthest = std::max({farthest, std::abs(b->position().x), std::abs(b->position().z)});
            return flying.empty();
        },
        200));
    EXPECT_EQ(most, 1u);
    EXPECT_LT(farthest, 5.f);
    EXPECT_EQ(pc->PlayerCurrHP, 2);
    EXPECT_EQ(pc->GunCurrBullets, 5);
}

// The busiest gunmen's room of seed 7, the detective standing where two
// guards walk toward him: their bullets kill him once, and the end follows.
TEST(GameScene, GuardsKillADetectiveWhoStandsInTheirWayOnceAndTheEndScreenFollows) {
    // Declared before the run so that it is destroyed after it; the trace is written into this
    // directory.
    TempDir dir;
    tolvane::PlayOptions options;
    options.headless = true;
    options.seed = 7;
    options.trace = (dir / "trace.jsonl").string();
    tolvane::GameRun run(options, std::make_unique<eng::SilentAudioBackend>());
    ASSERT_TRUE(run.ok());
    for (int i = 0; i < 120; ++i) run.frame(kFrame);
    eng::World& w = run.world();
    auto* rc = w.findObjectOfType<RoomController>();
    auto* pc = w.findObjectOfType<PlayerController>();
    ASSERT_TRUE(rc && pc);
    ASSERT_GE(testing_support::goToBusiestGuardRoom(*rc), 2u);
    rc->ChangeRoom(0);
    for (int i = 0; i < 5; ++i) run.frame(kFrame);
    // Set after the room change and the few frames that follow it, so that entering the room
    // cannot move him away again.
    pc->object().setPosition({-2.6f, 0.022f, -2.6f});

    // Reads the whole trace file anew on each call, so the result is the total since the run
    // began. Each comparison adds 0 or 1 to n.
    auto count = [&](const std::string& event) {
        size_t n = 0;
        for (const std::string& line : testing_support::readLines(dir / "trace.jsonl"))
            n += nlohmann::json::parse(line)["event"] == event;
        return n;
    };
    int frames = 0;
    while (!pc->playerDeath && frames++ < 3000) run.frame(kFrame);
    ASSERT_TRUE(pc->playerDeath) << "no guard shot the detective in 60 s";
    // 600 frames are 12 s, past the 10 s after death at which the prompt appears.
    for (int i = 0; i < 12 * 50; ++i) run.frame(kFrame);  // the end screen, the prompt and some more

    EXPECT_EQ(pc->PlayerCurrHP, 0);
    EXPECT_EQ(count("death"), 1u);
    EXPECT_EQ(count("end"), 1u);
    EXPECT_TRUE(pc->DeathCountinueTxt && pc->DeathCountinueTxt->activeSelf());
    // Every guard in the world must have stopped, not just the one whose bullet killed.
    for (const Patroll* guard : w.findObjectsOfType<Patroll>()) EXPECT_TRUE(guard->stop);
    // Quitting on the end screen leaves the death's save as it is.
    const size_t saves = count("save");
    run.quit();
    // Compared with the count taken just before quitting, so the test does not depend on how many
    // saves the run wrote earlier.
    EXPECT_EQ(count("save"), saves);
}
