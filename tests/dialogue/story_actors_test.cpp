// The cast under fire: bystanders, the informant and the bad twin silenced by
// a bullet, the good twin's shot ending the game (end id 2) once, and the
// skeleton bouncer's hits and M key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "content/bullet.h"
#include "dialogue/Cast.h"
#include "dialogue/StoryActors.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "events/ExternalServiceManager.h"
#include "game/Game.h"
#include "opponents/Patroll.h"
#include "player/PlayerController.h"
#include "tests/support/detective_scene.h"
#include "ui/GameOverScript.h"
#include "ui/UIControllStript.h"
#include "world/Direction.h"
#include "world/RoomController.h"

namespace {

// Length of one simulated step in seconds, taken from the base fixture. Timing checks allow a few
// of these as slack, because a delay can only be observed at a step boundary.
constexpr float kFrame = testing_support::FightSceneTest::kFrame;

// Shared fixture. The world owns what SetUp creates; the pointers kept here are plain observers.
// Tests mostly call a character's onCollisionEnter by hand and then read the triggers, the
// animator, the room value and the recorded events.
class StoryActors : public testing_support::FightSceneTest {
protected:
    void SetUp() override {
        SetUpFightScene();
        auto& w = driver.world();
        // The skeleton's milestone events depend on this component: one test finds it by type and
        // destroys it to provoke the error path.
        w.createObject("Hook").addComponent<ExternalServiceManager>();

        eng::Object& hud = w.createObject("HUD");
        ui = &hud.addComponent<UIControllStript>();
        eng::Object& endScreen = w.createObject("EndScreen");
        endScreen.addComponent<GameOverScript>();
        // Starts hidden, since the tests recognise an ending by this object becoming active.
        endScreen.setActive(false);
        ui->EndScreen = &endScreen;

        eng::Object& p = testing_support::addDetective(w).object;
        source = &p.addComponent<eng::AudioSource>();
        pc = &p.addComponent<PlayerController>();
        pc->m_Speed = 10.f;
        // Two separate clips, so that comparing the audio source's clip shows which stage of the
        // death sequence has been reached.
        pc->ClipDeath = audio->addClip(eng::AudioClip::silence("death", 1.f));
        pc->ClipDeathLoop = audio->addClip(eng::AudioClip::silence("death loop", 1.f));
        pc->DeathCountinueTxt = &w.createObject("DeathCountinueTxt");
        // Hidden at first for the same reason as the end screen: its activation marks the last
        // stage the timing test waits for.
        pc->DeathCountinueTxt->setActive(false);
        pc->bulletAnchor = &testing_support::addBulletAnchor(w, p);
        pc->bulletPrefab = tolvane::makeBulletTemplate(12.f);
        pc->bulletSpeed = 12.f;
        player = &p;

        room = &w.createObject("Room");
        driver.step();
        game->rc = rc;
        // Two snapshots, so that a death's save has something to write.
        game->SaveCurrRoomStats();
        game->SaveCurrRoomStats();
    }

    // A character of the cast in the room, 3 ahead of the detective, on a
    // solid capsule as the room data gives them.
    template <class Trigger>
    Trigger& character(const char* name, eng::Vec3 at = {0.f, 0.f, 3.f}) {
        // Parented to the room, so switching the room off and on hides and shows the character
        // with it. Two tests rely on this.
        eng::Object& o = driver.world().createObject(name, room);
        o.setTag("NPC");
        o.setPosition(at);
        auto& capsule = o.addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.9f;
        // Half of the 1.9 height, so the capsule stands on the floor and spans y 0 to 1.9. A shot
        // at height 0.95 meets its middle.
        capsule.center = {0.f, 0.95f, 0.f};
        // fell() dereferences the animator without a null check, so each character made here must
        // have one.
        o.addComponent<eng::Animator>();
        return o.addComponent<Trigger>();
    }

    // A loose object that stands in for the other party of a contact. It has no collider and lies
    // at (8, 0, 8), away from the cast, so nothing touches it physically; a test passes it
    // straight to a handler, which looks at its tag.
    eng::Object& body(const char* tag) {
        eng::Object& o = driver.world().createObject(std::string(tag) + "Body");
        o.setTag(tag);
        o.setPosition({8.f, 0.f, 8.f});
        return o;
    }

    // Looks at whether the GameOver trigger is set on the animator, not at a finished animation.
    // The object must have an Animator.
    static bool fell(const eng::Object& o) { return o.getComponent<eng::Animator>()->getTrigger("GameOver"); }
    // True when at least one dialogue trigger on the object is still enabled. A character can
    // carry several, such as the notepad twin with her after form, so checking a single component
    // would miss one that can still talk.
    static bool anyTriggerOn(const eng::Object& o) {
        for (const DialogueTrigger* t : o.getComponents<DialogueTrigger>())
            if (t->enabled()) return true;
        return false;
    }
    // Reads the room the detective is in. In this scene that is rooms[3][4], which is why tests
    // that preset a value write to that cell and read it back here.
    int32_t value() const { return game->CurrentRoomValue(); }


    UIControllStript* ui = nullptr;
    PlayerController* pc = nullptr;
    eng::AudioSource* source = nullptr;
    eng::Object* player = nullptr;
    eng::Object* room = nullptr;
};

// --- a bullet's touch reaches the character, whoever fired it ------------------------

enum class Shooter { Detective, Guard };

// One shooter paired with one character. The character is described by a function rather than an
// object, because parameters are built before any test has a world to create it in.
struct DeliveryCase {
    std::string label;
    Shooter shooter;
    // Typed on the base fixture because BulletDelivery is declared further down; the lambdas in
    // deliveryCases() cast back to it.
    std::function<eng::Object&(StoryActors&)> place;
    std::string handledBy;  // the class that reports the shot
    bool takesTheBullet;    // the good twin's first form leaves it be
};

// GoogleTest finds this by argument lookup and prints the label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.label; }

class BulletDelivery : public StoryActors, public ::testing::WithParamInterface<DeliveryCase> {
public:
    // Public, because the free function deliveryCases() has to reach it, while character() is
    // protected. It returns the object rather than the component, so that cases with different
    // component types share one signature.
    template <class T>
    eng::Object& place(const char* name) {
        return character<T>(name).object();
    }
};

// Characters stand on solid colliders and bullets have moving bodies, so the
// engine reports the touch as a contact on both sides.
TEST_P(BulletDelivery, AGuardsStrayBulletDoesWhatTheDetectivesDoes) {
    const DeliveryCase& c = GetParam();
    eng::Object& target = c.place(*this);
    driver.step();
    if (c.shooter == Shooter::Detective) {
        pc->ShootPhysicalBullet();
    } else {
        // A guard beyond the character, firing back at the detective.
        eng::Object& g = driver.world().createObject("Guard");
        g.setTag("Enemy");
        auto& guard = g.addComponent<Patroll>();
        guard.PatrollPoints = {{0.f, 0.f, 6.f}, {1.f, 0.f, 6.f}};
        guard.stop = true;
        // Both shooters use the same bullet template, so a difference in the outcome can't come
        // from the bullet.
        guard.bulletPrefab = pc->bulletPrefab;
        eng::Object& anchor = driver.world().createObject("GuardAnchor", &g);
        // With the guard at z 6 and turned towards -z, the muzzle lies near z 5.45, level with the
        // middle of the capsule. The character at z 3 is then between it and the detective.
        anchor.setLocalPosition({0.f, 0.95f, 0.55f});
        guard.bulletAnchor = &anchor;
        driver.step();
        // Turned after the step and directly before the shot, so nothing that runs during the step
        // can change the aim.
        g.setRotation(eng::lookRotation({0.f, 0.f, -1.f}));
        guard.Shooting = true;
        guard.ShootPhysicalBullet();
    }
    // The wait is bounded, so a miss fails instead of hanging. It has to be an ASSERT, because the
    // next lines index the first shot event.
    ASSERT_TRUE(driver.runUntil([&] { return !events("shot").empty(); }, 100)) << "the bullet never reached her";
    EXPECT_EQ(events("shot")[0]["character"], c.handledBy);
    EXPECT_EQ(events("shot")[0]["name"], target.name());
    EXPECT_FALSE(anyTriggerOn(target));
    EXPECT_TRUE(fell(target));
    // A character may switch the bullet off, as bystanders do, or destroy it, as the informant
    // does. An empty search by tag covers both.
    if (c.takesTheBullet) {
        EXPECT_TRUE(driver.world().findObjectsWithTag("bullet").empty());
    }
    // Long enough for a bullet that was not stopped to arrive: at speed 12 the 3 units from the
    // character to the detective take about 0.25 s.
    driver.run(0.5);
    EXPECT_EQ(pc->PlayerCurrHP, 2) << "the bullet went on to the detective";
}

// Builds two shooters times four characters, eight cases, with labels such as guard_bad_twin. The
// stored lambdas capture nothing, so they stay valid after this function returns; label captures
// by reference but is used up within its own loop pass.
std::vector<DeliveryCase> deliveryCases() {
    std::vector<DeliveryCase> out;
    for (Shooter s : {Shooter::Detective, Shooter::Guard}) {
        const std::string by = s == Shooter::Detective ? "detective_" : "guard_";
        auto label = [&](const char* who) { return by + who; };
        // The downcast holds because these cases are instantiated for BulletDelivery alone, so the
        // fixture passed in is always one.
        out.push_back({label("bystander"), s, [](StoryActors& t) -> eng::Object& {
                           return static_cast<BulletDelivery&>(t).place<npc4>("Barfly");
                       },
                       "npc4", true});
        out.push_back({label("informant"), s, [](StoryActors& t) -> eng::Object& {
                           eng::Object& o = static_cast<BulletDelivery&>(t).place<InfromantDialogue>("Informant");
                           // The shot is reported by this added component, not by the dialogue
                           // beside it, hence the handledBy value below.
                           o.addComponent<informantDeath>();
                           return o;
                       },
                       "informantDeath", true});
        out.push_back({label("bad_twin"), s, [](StoryActors& t) -> eng::Object& {
                           return static_cast<BulletDelivery&>(t).place<NegZwilling>("NegZwilling");
                       },
                       "NegZwilling", true});
        out.push_back({label("good_twin"), s, [](StoryActors& t) -> eng::Object& {
                           return static_cast<BulletDelivery&>(t).place<PosZwillingDialogue>("PosZwilling");
                       },
                       "PosZwillingDialogue", false});
    }
    return out;
}

// GoogleTest needs unique test names made of letters, digits and underscores, which the labels
// have to respect.
INSTANTIATE_TEST_SUITE_P(Shooters, BulletDelivery, ::testing::ValuesIn(deliveryCases()),
                         [](const auto& info) { return info.param.label; });

// --- bystanders, the informant and the bad twin ----------------------------------------

TEST_F(StoryActors, AShotBystanderFallsSilentAndOnlyNpc3LeavesNoRecord) {
    struct Case {
        std::function<Bystander&()> make;
        // Room value expected after the shot: 1 where the death is recorded, 0 for npc3.
        int32_t recorded;
    };
    const Case cases[] = {{[&]() -> Bystander& { return character<npc1>("A"); }, 1},
                          {[&]() -> Bystander& { return character<npc10>("B"); }, 1},
                          {[&]() -> Bystander& { return character<npc3>("C"); }, 0}};
    for (const Case& c : cases) {
        // The cases share one room. Without this reset npc3 would read the 1 left by npc10 and its
        // 0 could not be checked.
        game->rooms[3][4] = 0;
        Bystander& b = c.make();
        eng::Object& bullet = body("bullet");
        // Opened after the character is made, so the count covers the contact alone.
        eng::log::Capture cap;
        b.onCollisionEnter(bullet);
        SCOPED_TRACE(b.className());
        EXPECT_EQ(cap.count("hit"), 1);
        EXPECT_FALSE(bullet.activeSelf());
        // The bystander switches the bullet off but does not destroy it, unlike the informant,
        // whose bullet is marked for destruction.
        EXPECT_FALSE(bullet.destroyRequested());
        EXPECT_TRUE(fell(b.object()));
        EXPECT_FALSE(b.enabled());
        EXPECT_TRUE(b.dead);
        EXPECT_TRUE(b.object().activeSelf()) << "he lies where he fell until the room is left";
        EXPECT_EQ(value(), c.recorded);
    }
}

// Walking into a character, or an item touching one, is no shot.
TEST_F(StoryActors, AContactThatIsNoBulletOnlyLogsHit) {
    struct Case {
        const char* who;
        std::function<eng::Component&()> make;
        // Log lines expected per contact. The three good twin forms log nothing for these tags.
        int hits;
    };
    const Case cases[] = {
        {"bystander", [&]() -> eng::Component& { return character<npc2>("Npc"); }, 1},
        {"informant",
         [&]() -> eng::Component& { return character<InfromantDialogue>("Informant").object().addComponent<informantDeath>(); },
         1},
        {"bad twin", [&]() -> eng::Component& { return character<NegZwilling>("Neg"); }, 1},
        {"good twin", [&]() -> eng::Component& { return character<PosZwillingDialogue>("Pos"); }, 0},
        {"notepad twin", [&]() -> eng::Component& { return character<PosZwillingPWDialogue>("PosPW"); }, 0},
        {"after twin", [&]() -> eng::Component& { return character<PosZwillingAfterPW>("PosAfter"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        eng::Component& handler = c.make();
        eng::log::Capture cap;
        // Three contacts per character, so a handler that logs once per contact gives 3 and a
        // silent one gives 0.
        for (const char* tag : {"Player", "Collectable", "Enemy"}) handler.onCollisionEnter(body(tag));
        EXPECT_EQ(cap.count("hit"), 3 * c.hits);
        EXPECT_TRUE(anyTriggerOn(handler.object()));
        EXPECT_FALSE(fell(handler.object()));
        EXPECT_EQ(value(), 0);
        EXPECT_FALSE(pc->GameOver);
    }
    // Longer than the 1.5 s before the good twin's ending, so an ending started by mistake would
    // have shown its screen by now.
    driver.run(2.0);
    EXPECT_FALSE(ui->EndScreen->activeSelf());
    EXPECT_TRUE(events("save").empty());
}

// The money form sits beside his first trigger; a shot silences both, so the
// dead informant cannot be paid or talked to.
TEST_F(StoryActors, TheShotInformantFallsSilentInHisMoneyFormToo) {
    auto& first = character<InfromantDialogue>("Informant");
    eng::Object& informant = first.object();
    auto& money = informant.addComponent<InformantDialogueMoney>();
    auto& death = informant.addComponent<informantDeath>();
    first.setEnabled(false);  // he was paid
    eng::Object& bullet = body("bullet");
    death.onCollisionEnter(bullet);
    EXPECT_FALSE(money.enabled());
    EXPECT_FALSE(first.enabled());
    EXPECT_TRUE(death.dead);
    EXPECT_TRUE(bullet.destroyRequested());
    EXPECT_EQ(value(), 1);

    // Shown again in the same room instance: gone.
    room->setActive(false);
    room->setActive(true);
    // activeSelf is the object's own flag, not the room's, so false here means the dead informant
    // was switched off himself while the room is active again.
    EXPECT_FALSE(informant.activeSelf());
}

TEST_F(StoryActors, TheBadTwinsSecondComponentReactsToBothBulletTagsAndChangesNothing) {
    auto& neg = character<NegZwilling>("NegZwilling");
    auto& second = neg.object().addComponent<negZw>();
    driver.step();
    // Taken after a step, so coroutines already running at that point are part of the baseline and
    // the later counts show just what the shots add.
    const size_t before = driver.world().runningCoroutines();

    // The capital-B tag no bullet of the game carries: only the second component acts.
    eng::Object& odd = body("Bullet");
    // Calling both handlers by hand imitates the engine, which reports one contact to each
    // component of the object.
    neg.onCollisionEnter(odd);
    second.onCollisionEnter(odd);
    EXPECT_TRUE(fell(neg.object()));
    EXPECT_TRUE(neg.enabled());
    EXPECT_TRUE(odd.activeSelf());
    EXPECT_EQ(value(), 0);
    EXPECT_EQ(driver.world().runningCoroutines(), before + 1);
    // The two extra frames let the 4 s wait run out and the coroutine be removed before the count
    // is read.
    driver.run(4.0 + 2 * kFrame);
    EXPECT_EQ(driver.world().runningCoroutines(), before) << "die ends after 4 s";

    eng::Object& bullet = body("bullet");
    neg.onCollisionEnter(bullet);
    second.onCollisionEnter(bullet);
    EXPECT_FALSE(neg.enabled());
    EXPECT_FALSE(bullet.activeSelf());
    EXPECT_EQ(value(), 1);
    // One more than the baseline, not two: the second component starts its coroutine again, and
    // the first starts none.
    EXPECT_EQ(driver.world().runningCoroutines(), before + 1);
    EXPECT_FALSE(pc->GameOver);
}

// --- the good twin: end id 2, once -------------------------------------------------------

enum class Form { First, Notepad, After };

struct FormCase {
    const char* label;
    Form form;
    bool deathSoundPlays;  // the first form plays it; the after form only selects it
    bool bulletRemoved;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.label; }

class GoodTwin : public StoryActors, public ::testing::WithParamInterface<FormCase> {
protected:
    // Builds the form under test and returns the component whose handler is to be called. For the
    // after form that is the second component on the object, with the first one disabled.
    DialogueTrigger& twin() {
        switch (GetParam().form) {
            case Form::First: return character<PosZwillingDialogue>("PosZwilling");
            case Form::Notepad: return character<PosZwillingPWDialogue>("PosZwillingPW");
            case Form::After: {
                // The notepad twin after her hand-over: the first trigger is off.
                auto& pw = character<PosZwillingPWDialogue>("PosZwillingPW");
                pw.setEnabled(false);
                return pw.object().addComponent<PosZwillingAfterPW>();
            }
        }
        // The cases above return for each enumerator; this covers the path where the switch
        // matches none, which would otherwise leave the function without a return value.
        throw std::logic_error("no such form");
    }
};

TEST_P(GoodTwin, AShotEndsTheGameWithTheWitnessEndingAfter1Point5Seconds) {
    DialogueTrigger& t = twin();
    driver.step();
    eng::Object& bullet = body("bullet");
    const double shot = now();
    t.onCollisionEnter(bullet);

    // Checked before any further step, so the save and the flags below must be set inside the
    // contact handler itself, not later in the sequence.
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_TRUE(pc->GameOver);
    EXPECT_TRUE(pc->m_dead) << "input is blocked from the shot on";
    EXPECT_FALSE(anyTriggerOn(t.object()));
    EXPECT_TRUE(fell(t.object()));
    EXPECT_EQ(bullet.activeSelf(), !GetParam().bulletRemoved);
    EXPECT_EQ(source->isPlaying(), GetParam().deathSoundPlays);
    // The notepad form plays no death sound, so its clip at this moment is left unchecked.
    if (GetParam().form != Form::Notepad) {
        EXPECT_EQ(source->clip, pc->ClipDeath);
    }
    EXPECT_EQ(value(), 0) << "no room state for her";

    ASSERT_TRUE(driver.runUntil([&] { return ui->EndScreen->activeSelf(); }, 200));
    // The end screen comes 1.5 s after the shot; two frames of slack cover the rounding to whole
    // steps.
    EXPECT_NEAR(now() - shot, 1.5, 2 * kFrame);
    ASSERT_EQ(events("end").size(), 1u);
    EXPECT_EQ(events("end")[0]["id"], 2);
    EXPECT_EQ(source->clip, pc->ClipDeathLoop);
    ASSERT_TRUE(driver.runUntil([&] { return pc->DeathCountinueTxt->activeSelf(); }, 400));
    // Another 4 s after the end screen: 1.5 + 4 = 5.5. The slack is a frame wider because a second
    // wait adds its own rounding.
    EXPECT_NEAR(now() - shot, 5.5, 3 * kFrame);
}

// Her room hidden right after the shot (the detective walked out, or the
// room was swapped): the sequence runs on the detective and ends as ever.
TEST_P(GoodTwin, LeavingHerRoomInTheFirstSecondsStillEndsWithTheEndScreen) {
    DialogueTrigger& t = twin();
    driver.step();
    t.onCollisionEnter(body("bullet"));
    driver.step();
    room->setActive(false);
    EXPECT_TRUE(driver.runUntil([&] { return ui->EndScreen->activeSelf(); }, 200));
    EXPECT_EQ(events("end").size(), 1u);
}

// While the ending waits: no step, no shot, no hurt, and a second bullet
// starts nothing (she may be hit by several in one step).
TEST_P(GoodTwin, OneEndingPerGameAndTheDetectiveIsHeldMeanwhile) {
    DialogueTrigger& t = twin();
    driver.step();
    pc->GunCurrBullets = 3;
    // With 1 HP left a single bullet that counts would kill him, setting playerDeath and logging a
    // death event, so an unblocked hit can't pass unnoticed. The three rounds likewise reveal a
    // shot that gets through.
    pc->PlayerCurrHP = 1;
    t.onCollisionEnter(body("bullet"));
    t.onCollisionEnter(body("bullet"));
    const eng::Vec3 at = player->position();
    driver.press("D");
    driver.tap("Space");
    pc->Fire();  // the touch layout's gun button
    pc->KeyDownMovement(Direction(Direction::PlusX).walk());  // and its arrows
    driver.step(10);
    pc->onCollisionEnter(body("bullet"));  // a guard's bullet within the 1.5 s
    // Runs past the 5.5 s at which the whole sequence is over, so a second ending queued by the
    // second bullet would be in the event counts below.
    driver.run(7.0);
    EXPECT_NEAR(player->position().x, at.x, 1e-3f);
    EXPECT_NEAR(player->position().z, at.z, 1e-3f);
    EXPECT_EQ(pc->GunCurrBullets, 3);
    EXPECT_EQ(pc->PlayerCurrHP, 1);
    EXPECT_FALSE(pc->playerDeath);
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_EQ(events("end").size(), 1u);
    EXPECT_TRUE(events("death").empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, GoodTwin,
                         ::testing::Values(FormCase{"first", Form::First, true, false},
                                           FormCase{"notepad", Form::Notepad, false, true},
                                           FormCase{"after_hand_over", Form::After, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoryActors, TheDetectivesOwnDeathStandsWhenAStrayBulletThenHitsTheGoodTwin) {
    auto& twin = character<PosZwillingPWDialogue>("PosZwillingPW");
    // One hit is now fatal, so his own death begins before the twin is touched. That order is what
    // the test is about.
    pc->PlayerCurrHP = 1;
    pc->onCollisionEnter(body("bullet"));
    ASSERT_TRUE(pc->playerDeath);
    twin.onCollisionEnter(body("bullet"));
    EXPECT_TRUE(driver.runUntil([&] { return ui->EndScreen->activeSelf(); }, 400));
    // Time for a second ending to appear after the first screen. There must still be one save and
    // one end event, with id 1 for his own death rather than the twin's 2.
    driver.run(1.0);
    EXPECT_EQ(events("save").size(), 1u);
    ASSERT_EQ(events("end").size(), 1u);
    EXPECT_EQ(events("end")[0]["id"], 1);
}

// No object both named and tagged "Player": the after form saves for a
// death and does nothing else; the first form still falls silent.
TEST_F(StoryActors, WithoutTheDetectiveTheTwinsShotSavesAndEndsNothing) {
    // The tag stays "Player", so only half of the name and tag pair still matches. The fixture's
    // pc pointer keeps working and can be used for the checks.
    player->setName("Detective");
    auto& pw = character<PosZwillingPWDialogue>("PosZwillingPW");
    pw.setEnabled(false);
    auto& after = pw.object().addComponent<PosZwillingAfterPW>();
    // Placed 2 to the side so that the two capsules, each 0.3 in radius, don't overlap.
    auto& first = character<PosZwillingDialogue>("PosZwilling", {2.f, 0.f, 3.f});

    after.onCollisionEnter(body("bullet"));
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_TRUE(after.enabled());
    EXPECT_FALSE(fell(after.object()));

    first.onCollisionEnter(body("bullet"));
    EXPECT_EQ(events("save").size(), 2u);
    EXPECT_FALSE(first.enabled());
    // Outlasts the 1.5 s delay, so the checks below show that no ending was started rather than
    // that it is still pending.
    driver.run(2.0);
    EXPECT_FALSE(ui->EndScreen->activeSelf());
    EXPECT_FALSE(pc->GameOver);
    EXPECT_FALSE(pc->m_dead);
}

// --- the skeleton bouncer ------------------------------------------------------------------

class Skeleton : public StoryActors {
protected:
    // Built without character(): he has a box collider and no Animator, so fell() must not be used
    // on him.
    skelett& skeleton() {
        eng::Object& o = driver.world().createObject("Skelett", room);
        o.setTag("Skellet");
        o.addComponent<eng::BoxCollider>();
        return o.addComponent<skelett>();
    }
    // Counts the milestone events of this kind since the test began. Each comparison adds 0 or 1,
    // and the total never resets, so tests compare it with a running sum.
    size_t beaten() const {
        size_t n = 0;
        for (const auto& e : events("milestone")) n += e["kind"] == "KillBouncerSkeleton";
        return n;
    }
};

TEST_F(Skeleton, ABoxOrABulletBeatsHimEachTimeAndOtherContactsDoNot) {
    skelett& s = skeleton();
    const struct {
        const char* tag;
        bool counts;
    } cases[] = {{"Collectable", true}, {"bullet", true}, {"Player", false}, {"Bullet", false}, {"NPC", false}};
    // Carries over between cases: 2 after the boxes, 4 after the bullets, then 4 to the end, as
    // the other tags add nothing.
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        for (int i = 0; i < 2; ++i) {
            // Set again before each contact, so a hit that counts shows as a change from 9 to 8
            // even when the previous one already wrote 8.
            game->rooms[3][4] = 9;  // the armoured bouncer's value, should they share the room
            eng::Object& other = body(c.tag);
            s.onCollisionEnter(other);
            expected += c.counts;
            EXPECT_EQ(value(), c.counts ? 8 : 9);
            EXPECT_EQ(beaten(), expected);
            // Unlike the bystanders, he leaves the bullet or box active.
            EXPECT_TRUE(other.activeSelf());
        }
    }
    EXPECT_TRUE(s.object().activeSelf());
}

TEST_F(Skeleton, WithoutTheProgressHookAHitLogsMorvekErrorAndStillCounts) {
    skelett& s = skeleton();
    driver.world().destroy(driver.world().findObjectOfType<ExternalServiceManager>()->object());
    // Destruction is requested first and carried out later, so a step has to pass before the hook
    // is really gone.
    driver.step();
    eng::log::Capture cap;
    s.onCollisionEnter(body("Collectable"));
    EXPECT_EQ(cap.count("Morvek Error"), 1);
    // The room value is written although the event could not be sent.
    EXPECT_EQ(value(), 8);
}

TEST_F(Skeleton, TheMKeySendsTheEventEachTimeAndChangesNothingElse) {
    // A control run: with no skeleton in the room the key must send nothing, so the events counted
    // later come from his component.
    driver.tap("M");
    driver.step();
    EXPECT_EQ(beaten(), 0u) << "no skeleton bouncer in the room";
    skeleton();
    driver.step();
    for (int i = 0; i < 3; ++i) {
        driver.tap("M");
        driver.step();
    }
    EXPECT_EQ(beaten(), 3u);
    // The key sends the event without recording a defeat; a real hit would have left 8 here.
    EXPECT_EQ(value(), 0);
    EXPECT_FALSE(pc->GameOver);
}

}  // namespace
