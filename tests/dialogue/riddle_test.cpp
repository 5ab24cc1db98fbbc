// The riddle: who a talk goes to, the notepad at the armoured bouncer and the
// safe, paying the informant, the record, the gramophone and the closed case,
// the pick-ups of riddle finds, the trace of the flags, and the reach of a
// talk on the shipped rooms. The game scene gives the real detective and HUD;
// the characters are the cast's own classes with stages set up here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/rooms.h"
#include "content/scene_tolvane.h"
#include "dialogue/Cast.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/folders.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/Game.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "tests/support/env_guard.h"
#include "tests/support/read_lines.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "ui/UIControllStript.h"

using eng::log::Capture;
using nlohmann::json;
using testing_support::SceneDriver;

namespace {

// The driver's frame is 0.02 s. The test of paying in reach leaves the driver aside and feeds the
// world frames of 0.005 s, a quarter of this, to tell a frame from a physics step.
constexpr float kFrame = 1.f / 50.f;
// The tests need a distance of 1 to be within riddle->DialogueDistance and 3.5 to be beyond it,
// measured from where the detective starts. One talk case also puts a character at 1.4 and expects
// him in reach, so a new reach has to lie between 1.4 and 3.5 or these spots must move with it.
const eng::Vec3 kNear{0.f, 0.f, 1.f};  // in front of the detective at the centre
const eng::Vec3 kFar{0.f, 0.f, 3.5f};  // by the wall

// The game scene without map tables: the detective, the HUD with the
// inventory, the dialogue panel and the end screen, the progress hook; no
// room but a floor. The trace is on.
struct Riddle : ::testing::Test {
    // The order matters: the data path and the assets directory are set before the scene loads,
    // and the systems and the trace are in the world before the scenes are registered, so that
    // loading already runs against the temporary folder and with the trace open.
    void SetUp() override {
        eng::io::setPersistentDataPathOverride(dir.path());
        env.set("TOLVANE_ASSETS_DIR", dir.str());  // no tables here: no map is built
        eng::World& w = world();
        w.addSystem<eng::PhysicsWorld>();
        w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        ASSERT_TRUE(w.addSystem<eng::Trace>(w).open(traceFile()));
        tolvane::registerScenes(w, {.seed = 5});
        w.loadSceneNow(tolvane::kGameScene);
        eng::Object& floor = w.createObject("Floor");
        // The box is 1 high and centred at -0.5, so its upper face lies at height 0, where the
        // tests place the detective and the characters.
        floor.setPosition({0.f, -0.5f, 0.f});
        floor.addComponent<eng::BoxCollider>().size = {40.f, 1.f, 40.f};
        // One step runs before the lookups so that the loaded objects have had a frame to start up
        // in.
        driver.step();
        pc = w.findObjectOfType<PlayerController>();
        ASSERT_TRUE(pc);
        riddle = pc->object().getComponent<riddleController>();
        ui = w.findObjectOfType<DialogueUI>();
        game = w.findObjectOfType<Game>();
        hud = w.findObjectOfType<UIControllStript>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // pointers without checking them again.
        ASSERT_TRUE(riddle && ui && game && hud && pc->Inventory);
    }
    // The override is global to the process, so it is cleared for the next test. GoogleTest calls
    // TearDown even after a failed SetUp, and the temporary folder is still there then, because
    // the fixture's members are destroyed later.
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    eng::World& world() { return driver.world(); }
    std::string traceFile() const { return (dir / "trace.jsonl").string(); }
    eng::Object& player() const { return pc->object(); }

    // A character's object at `at`, the room's kind of thing it stands for.
    eng::Object& spot(const std::string& name, eng::Vec3 at) {
        // The tag is a default: the record, the bouncer and the safe replace it right after the
        // call.
        eng::Object& o = world().createObject(name);
        o.setTag("NPC");
        o.setPosition(at);
        return o;
    }
    // One of the cast on `o`, with `stages` stages of its own in front of any
    // it builds itself.
    template <class T>
    T& cast(eng::Object& o, int stages = 1, bool enabled = true) {
        // The stages are pushed before the component has had a frame, which gives them the indices
        // from 0 up. A gramophone cast with 3 stages therefore has entries 0, 1 and 2 ready, and
        // the tests can ask for entry 2. Each stage holds one exchange of one sentence, and the
        // single empty choice stands for no choices.
        T& t = o.addComponent<T>();
        for (int i = 0; i < stages; ++i) {
            auto d = std::make_shared<Dialogue>();
            d->playerStarting = true;
            d->Choices = {""};
            d->Sentences = {{"Line " + std::to_string(i)}};
            t.dialogues.push_back(d);
        }
        t.setEnabled(enabled);
        return t;
    }
    template <class T>
    T& cast(const std::string& name, eng::Vec3 at, int stages = 1, bool enabled = true) {
        return cast<T>(spot(name, at), stages, enabled);
    }

    // Whom the panel was last started with (null: nobody yet).
    const DialogueTrigger* talkedTo() const { return ui->activeTrigger.get(); }
    // A panel without a notice object counts as not showing one.
    bool noticeShown() const { return ui->NotUsableDisplay && ui->NotUsableDisplay->activeSelf(); }
    std::vector<Items> items() const { return *pc->ActiveItems; }
    // The tests see 0 here while the bouncer still stands, and 9 once his password has sent him
    // away.
    int32_t startCellValue() const { return game->CurrentRoomValue(); }

    // Reads the whole trace file anew at each call, so the result holds what was written up to
    // that moment and keeps the order of writing. Every line has to be a JSON object of its own,
    // since a line that does not parse throws and fails the test.
    std::vector<json> events(const std::string& name) const {
        std::vector<json> out;
        for (const std::string& line : testing_support::readLines(traceFile())) {
            json j = json::parse(line);
            if (j["event"] == name) out.push_back(j);
        }
        return out;
    }
    // The kinds come in the order they were reached, and a repeated one appears twice. Comparing
    // the whole list therefore checks order and absence of duplicates at once.
    std::vector<std::string> milestones() const {
        std::vector<std::string> out;
        for (const json& j : events("milestone")) out.push_back(j["kind"]);
        return out;
    }

    // Members are destroyed in reverse order: the driver goes first, then the environment guard,
    // then the folder that holds the trace file. Keep the folder declared ahead of the driver.
    testing_support::TempDir dir;
    testing_support::EnvGuard env;
    SceneDriver driver{kFrame};
    PlayerController* pc = nullptr;
    riddleController* riddle = nullptr;
    DialogueUI* ui = nullptr;
    Game* game = nullptr;
    UIControllStript* hud = nullptr;
};

using Strings = std::vector<std::string>;

}  // namespace

// --- who a talk goes to --------------------------------------------------------------------------

namespace {

struct TalkCase {
    const char* name;
    // Builds the scene and returns the character the talk must reach (null: nobody).
    std::function<DialogueTrigger*(Riddle&)> build;
    // What TriggerDialogue must return, which is not the same as somebody being reached. It is
    // false when there is no trigger on an active object at all; a character who is out of reach,
    // disabled or an untaken collectable still gives true, with nobody talked to.
    bool returns = true;
};

struct Talk : Riddle, ::testing::WithParamInterface<TalkCase> {};

// Puts a record in reach and returns what the talk must find: the trigger when the collectable is
// taken, null when it still lies there to be picked up.
DialogueTrigger* onCollectable(Riddle& r, bool taken) {
    eng::Object& record = r.spot("Platte", kNear);
    record.setTag("Collectable");
    record.addComponent<collectable>().taken = taken;
    auto& t = r.cast<Plattedialogue>(record);
    return taken ? &t : nullptr;
}

// The table is built before any test runs, so it holds functions instead of objects. Each builder
// gets the fixture once SetUp is done and creates its characters in that test's own world.
const TalkCase kTalkCases[] = {
    {"NoTriggerAtAll", [](Riddle&) -> DialogueTrigger* { return nullptr; }, false},
    {"OnlyOnAHiddenObject",
     [](Riddle& r) -> DialogueTrigger* {
         // Hiding the object takes the trigger out of the search altogether, hence the false
         // return. A disabled trigger on a visible object, in a case further down, gives true.
         r.cast<npc1>("Npc", kNear).object().setActive(false);
         return nullptr;
     },
     false},
    {"OnlyOutOfReach",
     [](Riddle& r) -> DialogueTrigger* {
         r.cast<npc1>("Npc", kFar);
         return nullptr;
     }},
    {"JustInsideTheReach",
     [](Riddle& r) -> DialogueTrigger* {
         const eng::Vec3 p = r.player().position();
         // The two cases at the edge stay 0.01 to either side of the limit, so rounding cannot tip
         // them over. They start from the detective's real position and lie along different axes,
         // one to the side and one behind him.
         return &r.cast<npc1>("Npc", p + eng::Vec3(r.riddle->DialogueDistance - 0.01f, 0.f, 0.f));
     }},
    {"JustOutsideTheReach",
     [](Riddle& r) -> DialogueTrigger* {
         const eng::Vec3 p = r.player().position();
         r.cast<npc1>("Npc", p + eng::Vec3(0.f, 0.f, -r.riddle->DialogueDistance - 0.01f));
         return nullptr;
     }},
    {"OnlyDisabled",
     [](Riddle& r) -> DialogueTrigger* {
         r.cast<npc1>("Npc", kNear, 1, false);
         return nullptr;
     }},
    {"OnAnUntakenCollectable", [](Riddle& r) { return onCollectable(r, false); }},
    {"OnATakenCollectable", [](Riddle& r) { return onCollectable(r, true); }},
    {"TheTwoThatSpeakOnlyThroughANotepad",
     [](Riddle& r) -> DialogueTrigger* {
         // Both are enabled and in reach, yet a plain talk passes them over: they answer to
         // Notizbuch, as the notepad tests show.
         r.cast<SaveNotizbuch>("Safe", kNear);
         r.cast<SkelettNotizbuch>("Bouncer", kNear);
         return nullptr;
     }},
    {"TheFirstInOrderNotTheNearest",
     [](Riddle& r) -> DialogueTrigger* {
         // Both are in reach, at 1.4 and 0.5. The one created first wins, so a search that sorted
         // by distance would fail here.
         auto& first = r.cast<npc1>("Farther", {0.f, 0.f, 1.4f});
         r.cast<npc2>("Nearer", {0.f, 0.f, 0.5f});
         return &first;
     }},
    {"PastOnesThatDoNotQualify",
     [](Riddle& r) -> DialogueTrigger* {
         // Four candidates that fail for different reasons stand ahead of the one that qualifies:
         // disabled, notepad only, out of reach, and untaken. The search has to go on after each
         // of them. The last character is about 0.71 away.
         r.cast<npc1>("Disabled", kNear, 1, false);
         r.cast<SaveNotizbuch>("Safe", kNear);
         r.cast<npc2>("Away", kFar);
         onCollectable(r, false);
         return &r.cast<npc4>("Here", {0.5f, 0.f, 0.5f});
     }},
    {"TheSecondTriggerOfAnObjectWhenTheFirstIsOff",
     [](Riddle& r) -> DialogueTrigger* {
         // Two triggers share one object, so a search that looked at just the first trigger of
         // each object would find nobody.
         eng::Object& twin = r.spot("PosZwillingPW", kNear);
         r.cast<PosZwillingPWDialogue>(twin, 1, false);
         return &r.cast<PosZwillingAfterPW>(twin);
     }},
};

}  // namespace

TEST_P(Talk, GoesToTheFirstQualifyingCharacterAndIsFalseOnlyWithoutAny) {
    // The step after building lets the new characters start before the talk. The tests of freshly
    // built rooms cover a talk without that step.
    DialogueTrigger* expected = GetParam().build(*this);
    driver.step();
    EXPECT_EQ(riddle->TriggerDialogue(), GetParam().returns);
    EXPECT_EQ(talkedTo(), expected);
    EXPECT_FALSE(noticeShown()) << "a talk that reaches nobody says nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, Talk, ::testing::ValuesIn(kTalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Riddle, TheActionKeyWithNothingCollectableAheadTalks) {
    auto& informant = cast<InfromantDialogue>("Informant", kNear);
    driver.step();
    // Goes through the real key instead of calling TriggerDialogue, which proves that F ends in
    // the same talk when there is nothing to pick up.
    driver.tap("F");
    driver.step();
    EXPECT_EQ(talkedTo(), &informant);
}

// --- talking objects that change the riddle ------------------------------------------------------

TEST_F(Riddle, TalkingToTheRecordOrTheOpenedSafeSetsTheirFlags) {
    eng::Object& record = spot("Platte", kNear);
    record.setTag("Collectable");
    // Marked as taken by hand, because an untaken collectable does not qualify for a talk and the
    // flag would stay unset.
    record.addComponent<collectable>().taken = true;
    auto& platten = cast<PlattenDialogue>(record);
    driver.step();
    Capture cap;
    riddle->TriggerDialogue();
    EXPECT_EQ(talkedTo(), &platten);
    EXPECT_TRUE(riddle->PlatteFound);
    EXPECT_EQ(cap.count("plattenTrigger"), 1);
    // The record comes first in order and would answer the second talk too, so it has to go before
    // the safe is tried.
    world().destroy(record);
    driver.step();

    auto& opened = cast<SaveOpend>("Safe", kNear);
    driver.step();
    riddle->TriggerDialogue();
    EXPECT_EQ(talkedTo(), &opened);
    EXPECT_TRUE(riddle->SaveOpened);
}

// --- the gramophone and the closed case ----------------------------------------------------------

namespace {

// What was found decides the entry: nothing gives entry 2, either one of the two finds gives entry
// 1, and both together give no entry, since the case closes instead.
struct GramophoneCase {
    bool saveOpened, platteFound;
    int entry;  // the entry played; -1: the case closes
};
struct Gramophone : Riddle, ::testing::WithParamInterface<GramophoneCase> {};

}  // namespace

TEST_P(Gramophone, PlaysTheEntryForTheFindsOrClosesTheCase) {
    const GramophoneCase c = GetParam();
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();  // the closed case writes the snapshot before the current one
    auto& gramophone = cast<GramophonDialogue>("Gramophone", kNear, 3);
    // The gramophone has its first frame before the flags are set, and the flags are set directly
    // so that no pick-up or talk leaves a milestone that would spoil the empty list expected
    // below.
    driver.step();
    riddle->SaveOpened = c.saveOpened;
    riddle->PlatteFound = c.platteFound;
    riddle->TriggerDialogue();
    driver.step();
    if (c.entry >= 0) {
        EXPECT_EQ(talkedTo(), &gramophone);
        EXPECT_EQ(gramophone.ActiveDialogue, c.entry);
        // Compares shared pointers, so the panel must hold this very stage of the gramophone and
        // not one with equal text.
        EXPECT_EQ(ui->activedialogue, gramophone.dialogues[static_cast<size_t>(c.entry)]);
        EXPECT_FALSE(pc->m_dead);
        EXPECT_TRUE(events("end").empty());
        EXPECT_TRUE(milestones().empty());
    } else {
        EXPECT_EQ(talkedTo(), nullptr) << "the gramophone does not speak";
        EXPECT_TRUE(pc->m_dead);
        EXPECT_TRUE(hud->EndScreen->activeSelf());
        const auto ends = events("end");
        // The size is asserted fatally because the next line reads the first element.
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]["id"], 3);
        EXPECT_EQ(events("save").size(), 1u);
        EXPECT_EQ(milestones(), Strings{"SolveGame"});
    }
}

INSTANTIATE_TEST_SUITE_P(Finds, Gramophone,
                         ::testing::Values(GramophoneCase{false, false, 2}, GramophoneCase{true, false, 1},
                                           GramophoneCase{false, true, 1}, GramophoneCase{true, true, -1}),
                         [](const auto& info) {
                             // Gives LockedNoRecord, OpenedNoRecord, LockedWithRecord and
                             // OpenedWithRecord. GoogleTest needs the names to differ and to
                             // consist of letters, digits and underscores.
                             return std::string(info.param.saveOpened ? "Opened" : "Locked") +
                                    (info.param.platteFound ? "WithRecord" : "NoRecord");
                         });

TEST_F(Riddle, TheCaseClosesOnceAndTheDetectiveStopsWhereHeStands) {
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    cast<GramophonDialogue>("Gramophone", {0.f, 0.f, 1.2f}, 3);
    // Created after the gramophone, so he is second in order and stays silent until the gramophone
    // is hidden. From then on he would be the one to answer, if a talk were still possible.
    auto& bystander = cast<npc1>("Npc", {0.8f, 0.f, 0.f});
    pc->ActiveItems->assign({Items::Vinyl, Items::Evidence});
    riddle->SaveOpened = riddle->PlatteFound = true;
    driver.step();
    driver.press("W");
    driver.run(0.2);
    const float walking = glm::length(pc->m_rb->velocity());
    // Without proof that the detective was walking, the check that he stands still afterwards
    // would show nothing.
    ASSERT_GT(walking, 0.f);

    riddle->TriggerDialogue();
    driver.run(0.5);
    // W stays down from before the case closes until the end of the test. The position is taken
    // after half a second, and any later drift must stay below 0.01 although the key still asks
    // him to walk.
    const eng::Vec3 stopped = player().position();
    // The action key and both record items: none closes the case again.
    driver.tap("F");
    // The two keys use the items by their place in the inventory assigned above: 1 is the vinyl
    // and 2 the evidence.
    driver.tap("1");
    driver.tap("2");
    riddle->TriggerDialogue();
    riddle->UseVinyl();
    // Nor does a talk open over the end screen (a pick-up that was still
    // waiting, with the bystander now the first in reach).
    world().find("Gramophone")->setActive(false);
    riddle->TriggerDialogue();
    driver.run(1.0);
    driver.release("W");

    EXPECT_EQ(talkedTo(), nullptr);
    EXPECT_TRUE(bystander.enabled());
    EXPECT_LT(glm::distance(player().position(), stopped), 0.01f);
    EXPECT_EQ(events("end").size(), 1u);
    // One save for the whole test: the repeated attempts must not write another, just as they must
    // not trace a second end or milestone.
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_EQ(milestones(), Strings{"SolveGame"});
}

// The setup is the one that closes the case elsewhere: two snapshots, both finds and the
// gramophone in reach. GameOver is the one difference, so it alone accounts for the empty trace.
TEST_F(Riddle, AnEndingAlreadyBegunLeavesTheCaseOpen) {
    game->SaveCurrRoomStats();
    game->SaveCurrRoomStats();
    cast<GramophonDialogue>("Gramophone", kNear, 3);
    riddle->SaveOpened = riddle->PlatteFound = true;
    driver.step();
    pc->GameOver = true;  // the detective has been shot, his end is on its way
    riddle->TriggerDialogue();
    driver.step();
    EXPECT_FALSE(pc->m_dead);
    EXPECT_TRUE(events("end").empty());
    EXPECT_TRUE(events("save").empty());
    EXPECT_TRUE(milestones().empty());
}

// --- the record items --------------------------------------------------------------------------

TEST_F(Riddle, TheRecordWhereTheFirstTriggerIsNotTheGramophoneShowsTheNotice) {
    // He is created before the gramophone, which makes him the first trigger. The gramophone is in
    // reach too, one unit behind the detective, but UseVinyl goes by the first trigger in order
    // and so refuses.
    auto& npc = cast<npc1>("Npc", kNear);
    cast<GramophonDialogue>("Gramophone", {0.f, 0.f, -1.f}, 3);
    driver.step();
    // Kept to compare afterwards: the refusal toggles the inventory once, so the state must differ
    // whichever way it began.
    const bool open = pc->Inventory->InvActive;
    riddle->UseVinyl();
    EXPECT_TRUE(noticeShown());
    EXPECT_NE(pc->Inventory->InvActive, open);
    EXPECT_EQ(talkedTo(), nullptr);
    // Takes the first notice down, so that the second check cannot pass on what is left of it.
    ui->NotPossibleHide();

    // No trigger at all: the same.
    world().destroy(npc.object());
    world().destroy(*world().find("Gramophone"));
    driver.step();
    riddle->UseVinyl();
    EXPECT_TRUE(noticeShown());
}

TEST_F(Riddle, TheRecordWhereTheGramophoneComesFirstActsLikeTheActionKey) {
    // The reverse of the test before: the gramophone is first in order but out of reach. Its place
    // in the order is enough for UseVinyl to go ahead, and the talk that follows picks its partner
    // by the usual rules of reach.
    auto& gramophone = cast<GramophonDialogue>("Gramophone", kFar, 3);
    auto& npc = cast<npc1>("Npc", kNear);
    driver.step();
    const bool open = pc->Inventory->InvActive;
    riddle->UseVinyl();
    EXPECT_EQ(talkedTo(), &npc) << "the first in reach, as the action key would";
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(pc->Inventory->InvActive, open);

    // Now about 4.2 away, so neither character is in reach. The panel keeps its last trigger,
    // which is why the check compares with the earlier one instead of null.
    npc.object().setPosition({-3.f, 0.f, -3.f});
    const DialogueTrigger* before = talkedTo();
    riddle->UseVinyl();
    EXPECT_EQ(talkedTo(), before) << "beyond reach of everyone nothing happens";
    EXPECT_FALSE(noticeShown());

    gramophone.object().setPosition(kNear);
    riddle->UseVinyl();
    EXPECT_EQ(talkedTo(), &gramophone);
    // With neither find made, the gramophone plays entry 2, the same as through an ordinary talk.
    EXPECT_EQ(gramophone.ActiveDialogue, 2);
}

// --- the notepad -------------------------------------------------------------------------------

namespace {

// The armoured bouncer and the safe, each with the triggers the riddle expects.
struct Vault {
    // The first two triggers sit on the bouncer and the other three on the safe. The world owns
    // them, so the pointers go stale once either object is destroyed.
    SkelettDialogue* asking;
    SkelettNotizbuch* hearing;
    SaveDialogue* locked;
    SaveNotizbuch* opening;
    SaveOpend* opened;
};

// Sets up the state before any password is used: everything on the bouncer is enabled, and of the
// safe's three triggers just the one for the opened safe starts disabled. The bouncer is created
// first, so he is also first in order.
Vault placeVault(Riddle& r, eng::Vec3 bouncerAt, eng::Vec3 safeAt) {
    Vault v{};
    eng::Object& bouncer = r.spot("ArmorBouncer", bouncerAt);
    bouncer.setTag("Enemy");
    v.asking = &r.cast<SkelettDialogue>(bouncer);
    v.hearing = &r.cast<SkelettNotizbuch>(bouncer);
    eng::Object& safe = r.spot("Safe", safeAt);
    safe.setTag("Untagged");
    v.locked = &r.cast<SaveDialogue>(safe);
    v.opening = &r.cast<SaveNotizbuch>(safe);
    v.opened = &r.cast<SaveOpend>(safe, 1, false);
    return v;
}

// The vault as the detective finds it: whether the bouncer stands and
// whether the safe is locked, with a "?" for a half-made switch.
std::string state(const Vault& v) {
    // All three must agree. An inactive object whose triggers are still enabled gives "bouncer?",
    // so a switch that stopped halfway fails the comparison and the text shows which side it was.
    const bool on[] = {v.asking->object().activeSelf(), v.asking->enabled(), v.hearing->enabled()};
    const bool bouncer = on[0] && on[1] && on[2], gone = !on[0] && !on[1] && !on[2];
    const bool locked = v.locked->enabled() && !v.opened->enabled();
    // The opened safe must also be visible, unlike the bouncer, who goes away as an object.
    const bool open = !v.locked->enabled() && v.opened->enabled() && v.opened->object().activeSelf();
    return std::string(bouncer ? "bouncer" : gone ? "no bouncer" : "bouncer?") + ", " +
           (locked ? "locked" : open ? "open" : "safe?");
}

// The vault, and the detective with both passwords in `items`.
Vault holdingBoth(Riddle& r, eng::Vec3 bouncerAt, eng::Vec3 safeAt, std::vector<Items> items = {Items::Notepad}) {
    // The flags are set directly, without the pick-ups, so neither GetPassword1 nor GetPassword2
    // stands in the list of milestones the tests compare.
    Vault v = placeVault(r, bouncerAt, safeAt);
    r.pc->ActiveItems->assign(items.begin(), items.end());
    r.riddle->BouncePasswordfound = r.riddle->SavePasswordfound = true;
    r.driver.step();
    return v;
}

}  // namespace

TEST_F(Riddle, TheBouncersPasswordSendsHimAwayAndKeepsTheNotepadForTheSafe) {
    // The bouncer is at 1 and the safe at 3.5, so one use can spend one password. The notepad
    // stays in the inventory as long as either password is unused.
    Vault v = holdingBoth(*this, kNear, kFar);
    const bool open = pc->Inventory->InvActive;
    Capture cap;
    riddle->Notizbuch();
    EXPECT_EQ(cap.count("password"), 1);
    EXPECT_EQ(talkedTo(), v.hearing);
    EXPECT_EQ(state(v), "no bouncer, locked") << "the safe is out of reach";
    EXPECT_FALSE(riddle->BouncePasswordfound);
    EXPECT_TRUE(riddle->SavePasswordfound);
    EXPECT_EQ(items(), std::vector<Items>{Items::Notepad}) << "the safe's password is still held";
    EXPECT_EQ(pc->Inventory->InvActive, open) << "toggled twice: redrawn";
    EXPECT_EQ(startCellValue(), 9);
    EXPECT_TRUE(game->ArmorPassed);
    EXPECT_EQ(milestones(), Strings{"KillBouncerArmor"});
    EXPECT_FALSE(noticeShown());

    // He is gone: the same use again finds no one.
    riddle->Notizbuch();
    EXPECT_TRUE(noticeShown());
    // The list is still one entry long: using the notepad again neither repeats the milestone nor
    // finds the inactive bouncer.
    EXPECT_EQ(milestones(), Strings{"KillBouncerArmor"});
}

TEST_F(Riddle, TheSafesPasswordOpensItOnceAndKeepsTheNotepadForTheBouncer) {
    Vault v = holdingBoth(*this, kFar, kNear);
    riddle->Notizbuch();
    EXPECT_EQ(talkedTo(), v.opening);
    EXPECT_EQ(state(v), "bouncer, open");
    EXPECT_FALSE(riddle->SavePasswordfound);
    EXPECT_TRUE(riddle->SaveOpened);
    EXPECT_TRUE(riddle->BouncePasswordfound);
    // The evidence goes behind the notepad, which remains because the bouncer's password has not
    // been used.
    EXPECT_EQ(items(), (std::vector<Items>{Items::Notepad, Items::Evidence}));
    EXPECT_EQ(milestones(), Strings{"GetEvidence"});
    EXPECT_EQ(startCellValue(), 0);

    // A second notebook for the opened safe: no second evidence.
    v.asking->object().setPosition({-3.f, 0.f, -3.f});
    // Holding this notebook sets the password flag again, yet the safe is open already. The
    // bouncer was moved out of reach first, because his password is still held and he would have
    // answered.
    riddle->PickUpNotizbuch2();
    riddle->Notizbuch();
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(items(), (std::vector<Items>{Items::Notepad, Items::Evidence}));
    EXPECT_EQ(milestones(), (Strings{"GetEvidence", "GetPassword2"}));
    EXPECT_TRUE(riddle->SavePasswordfound) << "the password stays unused";

    // Talking to the opened safe.
    driver.step();
    riddle->TriggerDialogue();
    EXPECT_EQ(talkedTo(), v.opened);
}

TEST_F(Riddle, BothPasswordsInReachOfBothSendTheBouncerAwayAndOpenTheSafeInOneUse) {
    // Both are in reach, at 1 and about 1.12. The money ahead of the notepad shows that spending
    // the notepad removes that item alone: Money and Notepad become Money and Evidence.
    Vault v = holdingBoth(*this, kNear, {0.5f, 0.f, 1.f}, {Items::Money, Items::Notepad});
    riddle->Notizbuch();
    EXPECT_EQ(talkedTo(), v.opening) << "the safe's text is the one left in the panel";
    EXPECT_EQ(state(v), "no bouncer, open");
    EXPECT_TRUE(riddle->SaveOpened);
    EXPECT_FALSE(riddle->BouncePasswordfound || riddle->SavePasswordfound);
    EXPECT_EQ(items(), (std::vector<Items>{Items::Money, Items::Evidence}));
    // The order of the milestones shows that the bouncer is dealt with before the safe within the
    // one call.
    EXPECT_EQ(milestones(), (Strings{"KillBouncerArmor", "GetEvidence"}));
    EXPECT_FALSE(noticeShown());
}

TEST_F(Riddle, ANotepadWithNoMatchingCharacterInReachShowsTheNoticeAndChangesNothing) {
    struct Case {
        const char* what;
        // A password works just at its own character. Two of the cases hold one password and stand
        // at the other character, so reach or possession alone must not be enough.
        bool bouncePassword, savePassword;
        eng::Vec3 bouncerAt, safeAt;
    };
    const Case cases[] = {
        {"both passwords, both far", true, true, kFar, {3.5f, 0.f, 0.f}},
        {"the safe's password at the bouncer", false, true, kNear, kFar},
        {"the bouncer's password at the safe", true, false, kFar, kNear},
        {"no password left, both here", false, false, kNear, {0.5f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh vault, which is destroyed at the end of the pass. A bouncer or
        // safe left over would be in the search of the next case.
        Vault v = placeVault(*this, c.bouncerAt, c.safeAt);
        pc->ActiveItems->assign({Items::Notepad});
        riddle->BouncePasswordfound = c.bouncePassword;
        riddle->SavePasswordfound = c.savePassword;
        driver.step();
        ui->NotPossibleHide();
        const bool open = pc->Inventory->InvActive;
        riddle->Notizbuch();
        EXPECT_TRUE(noticeShown());
        EXPECT_NE(pc->Inventory->InvActive, open);
        // Nobody speaks in any of the cases, so the panel's trigger is still null from the start
        // of the test and needs no reset between them.
        EXPECT_EQ(talkedTo(), nullptr);
        EXPECT_EQ(riddle->BouncePasswordfound, c.bouncePassword);
        EXPECT_EQ(riddle->SavePasswordfound, c.savePassword);
        EXPECT_FALSE(riddle->SaveOpened);
        EXPECT_EQ(state(v), "bouncer, locked");
        EXPECT_EQ(items(), std::vector<Items>{Items::Notepad});
        world().destroy(v.asking->object());
        world().destroy(v.locked->object());
        driver.step();
    }
    EXPECT_TRUE(milestones().empty());
    EXPECT_EQ(startCellValue(), 0);
}

// --- paying the informant -------------------------------------------------------------------------

namespace {

// Two triggers on one object, with two stages each. Before he is paid the asking one is enabled
// and the paid one is not; paying swaps them.
struct Informant {
    InfromantDialogue* asking;
    InformantDialogueMoney* paid;
};

Informant placeInformant(Riddle& r, eng::Vec3 at) {
    eng::Object& o = r.spot("Informant", at);
    return {&r.cast<InfromantDialogue>(o, 2), &r.cast<InformantDialogueMoney>(o, 2, false)};
}

}  // namespace

TEST_F(Riddle, PayingTheInformantInReachOpensHisMoneyTalkOnePhysicsStepLater) {
    Informant inf = placeInformant(*this, kNear);
    // The count goes up with each pick-up while the inventory holds a single money item. Giving it
    // hands over the whole count at once, so 2 falls to 0 and not to 1.
    riddle->PickUpMoney();
    riddle->PickUpMoney();
    EXPECT_EQ(riddle->MoneyFound, 2);
    EXPECT_EQ(items(), std::vector<Items>{Items::Money}) << "two pick-ups, one item";
    driver.step();
    const bool open = pc->Inventory->InvActive;
    // Taken before paying, to measure the delay in physics steps.
    const uint64_t step = world().fixedStepCount();
    Capture cap;
    riddle->GiveMoney();
    EXPECT_EQ(cap.count("test"), 1);
    EXPECT_FALSE(inf.asking->enabled());
    EXPECT_TRUE(inf.paid->enabled());
    EXPECT_EQ(riddle->MoneyFound, 0);
    EXPECT_TRUE(items().empty());
    EXPECT_NE(pc->Inventory->InvActive, open);
    EXPECT_EQ(milestones(), Strings{"FindInformantGetInfo"});
    EXPECT_EQ(talkedTo(), nullptr) << "not yet";
    // Frames shorter than the physics step: the talk waits for the step, not the frame.
    int frames = 0;
    // Frames of 0.005 s are shorter than a physics step, so several pass before the talk opens.
    // Exactly one step must have run by then, and more than one frame, which rules out a talk that
    // simply waits for the next frame. The limit of 20 frames, 0.1 s in all, keeps a failure from
    // looping forever.
    while (!talkedTo() && frames < 20) {
        world().frame(0.005f);
        ++frames;
    }
    EXPECT_EQ(talkedTo(), inf.paid);
    EXPECT_EQ(world().fixedStepCount(), step + 1);
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(noticeShown());
}

TEST_F(Riddle, AnInformantSilencedBeforeThePhysicsStepSaysNothing) {
    Informant inf = placeInformant(*this, kNear);
    riddle->PickUpMoney();
    driver.step();
    riddle->GiveMoney();
    // Falls between the payment and the physics step that would open the talk, so the delayed talk
    // has to check the trigger again when its time comes.
    inf.paid->setEnabled(false);  // as a shot character's triggers are
    driver.run(0.1);
    EXPECT_EQ(talkedTo(), nullptr);
    EXPECT_EQ(riddle->MoneyFound, 0) << "the money is his all the same";
}

TEST_F(Riddle, PayingTheInformantOutOfReachPaysWithoutATalk) {
    // Paying does not ask for reach: the money goes, the triggers swap and the milestone is
    // traced. The talk that follows does ask for it, and finds nobody.
    Informant inf = placeInformant(*this, kFar);
    riddle->PickUpMoney();
    driver.step();
    riddle->GiveMoney();
    driver.run(0.2);
    EXPECT_TRUE(inf.paid->enabled());
    EXPECT_EQ(riddle->MoneyFound, 0);
    EXPECT_EQ(talkedTo(), nullptr);
    EXPECT_EQ(milestones(), Strings{"FindInformantGetInfo"});
}

TEST_F(Riddle, MoneyThatCannotBeGivenIsKept) {
    struct Case {
        const char* what;
        int money;
        bool informant, informantEnabled;
        // Says whether the refusal is shown. The same value also tells whether the inventory is
        // toggled, since the two go together.
        bool notice;
    };
    const Case cases[] = {
        {"no money", 0, true, true, true},
        {"no informant", 1, false, false, true},
        // Paid already (or shot): not even the notice.
        {"a disabled informant", 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty pointers mark the case without an informant, and the clean-up at the end of the
        // pass relies on that.
        Informant inf{};
        if (c.informant) {
            inf = placeInformant(*this, kNear);
            inf.asking->setEnabled(c.informantEnabled);
        }
        // Set directly, so the count can disagree with the inventory: the case with no money still
        // holds a money item and shows that the count decides.
        riddle->MoneyFound = c.money;
        pc->ActiveItems->assign({Items::Money});
        driver.step();
        ui->NotPossibleHide();
        const bool open = pc->Inventory->InvActive;
        riddle->GiveMoney();
        driver.run(0.1);
        EXPECT_EQ(noticeShown(), c.notice);
        EXPECT_EQ(pc->Inventory->InvActive != open, c.notice);
        EXPECT_EQ(riddle->MoneyFound, c.money);
        EXPECT_EQ(items(), std::vector<Items>{Items::Money});
        EXPECT_EQ(talkedTo(), nullptr);
        if (inf.paid) {
            EXPECT_FALSE(inf.paid->enabled());
            // Both triggers sit on this one object, so destroying it removes the informant
            // completely before the next case.
            world().destroy(inf.paid->object());
        }
        driver.step();
    }
    EXPECT_TRUE(milestones().empty());
}

// --- the pick-ups ------------------------------------------------------------------------------

TEST_F(Riddle, TheNotebooksGiveOneNotepadAndTheirEvents) {
    riddle->PickUpNotizbuch1();
    EXPECT_TRUE(riddle->BouncePasswordfound);
    riddle->PickUpNotizbuch2();
    EXPECT_TRUE(riddle->SavePasswordfound);
    // Both notebooks share one item. The flags tell the passwords apart, so the second pick-up
    // adds a flag and a milestone but no second notepad.
    EXPECT_EQ(items(), std::vector<Items>{Items::Notepad});
    EXPECT_EQ(milestones(), (Strings{"GetPassword1", "GetPassword2"}));
}

TEST_F(Riddle, PickingUpTheRecordOpensItsOwnTextAndGivesTheVinyl) {
    eng::Object& record = spot("Platte", {0.f, 0.f, 0.7f});
    record.setTag("Collectable");
    // The pick-up needs something to hit. The box is 1.4 high with its centre at 0.7, so it
    // reaches from the floor up to 1.4.
    auto& box = record.addComponent<eng::BoxCollider>();
    box.size = {0.4f, 1.4f, 0.4f};
    box.center = {0.f, 0.7f, 0.f};
    record.addComponent<collectable>().Name = "Platte";
    cast<PlattenDialogue>(record);
    cast<npc1>("Npc", kFar);
    driver.step(2);
    // Untaken, the record is nobody to talk to.
    riddle->TriggerDialogue();
    EXPECT_EQ(talkedTo(), nullptr);

    Capture cap;
    driver.tap("F");
    // The pick-up is not finished on the frame of the key press, so the test waits up to 60 frames
    // for the flag instead of counting on a fixed delay.
    ASSERT_TRUE(driver.runUntil([&] { return riddle->PlatteFound; }, 60));
    EXPECT_EQ(cap.count("plattenTrigger"), 1) << "the record's own trigger was talked to";
    EXPECT_EQ(items(), std::vector<Items>{Items::Vinyl});
    EXPECT_EQ(milestones(), Strings{"FindRecord"});
    // The pick-up destroys the record: the panel holds no trigger that is gone.
    EXPECT_FALSE(world().find("Platte"));
    // Null although the log shows that the record was talked to: its trigger went with it, and the
    // panel's reference has to notice that.
    EXPECT_EQ(talkedTo(), nullptr);
}

// --- the trace ---------------------------------------------------------------------------------

TEST_F(Riddle, EveryChangeOfAFlagInPlayIsTracedOnceAndALoadedSaveIsNot) {
    // Loading sets several flags and the second load puts them back to their defaults. Neither may
    // be traced, so the first entry expected below is the first money picked up in play.
    GameData saved;
    saved.Money = 3;
    saved.SaveOpened = true;
    saved.PlatteFound = true;
    riddle->LoadState(saved);
    riddle->LoadState(GameData{});

    // The record comes first in order: its talk at the pick-up finds the flag set already.
    eng::Object& record = spot("Platte", {-0.5f, 0.f, 0.5f});
    record.addComponent<collectable>().taken = true;
    cast<PlattenDialogue>(record);
    placeVault(*this, kNear, {0.5f, 0.f, 1.f});
    driver.step();
    riddle->PickUpMoney();
    riddle->PickUpMoney();
    riddle->PickUpNotizbuch1();
    riddle->PickUpNotizbuch1();  // already held: no change
    riddle->PickUpNotizbuch2();
    // One use accounts for three entries in a row: the bouncer's password cleared, the safe's
    // password cleared, then the safe opened.
    riddle->Notizbuch();
    riddle->PickUpPlatte();
    // Talking to the record would set PlatteFound too, but the pick-up just did. The flag appears
    // once in the expected list, because writing the value it already has is no change.
    riddle->TriggerDialogue();

    std::vector<std::pair<std::string, json>> seen;
    for (const json& e : events("riddle")) seen.emplace_back(e["flag"], e["value"]);
    const std::vector<std::pair<std::string, json>> expected = {
        {"MoneyFound", 1},
        {"MoneyFound", 2},
        {"BouncePasswordfound", true},
        {"SavePasswordfound", true},
        {"BouncePasswordfound", false},
        {"SavePasswordfound", false},
        {"SaveOpened", true},
        {"PlatteFound", true},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(Riddle, PayingTracesTheMoneyGoingBackToNought) {
    placeInformant(*this, kFar);
    riddle->PickUpMoney();
    driver.step();
    riddle->GiveMoney();
    const auto e = events("riddle");
    // One entry for the pick-up, which brings the count to 1, and one for the payment. The fatal
    // check protects the index below.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1]["flag"], "MoneyFound");
    EXPECT_EQ(e[1]["value"], 0);
}

// --- the reach of a talk on the shipped rooms ----------------------------------------------------

namespace {

// Read straight from the source tree, because the fixture points the assets directory at an empty
// folder to keep the map from being built.
const std::string kRooms = testing_support::sourceDir() + "/assets/rooms";

// Adds to the fixture what a test on real room sets needs: loading a set, finding its parts, and
// moving the detective by position or by key, so that reach is measured where the furniture really
// stops him.
struct ShippedRoom : Riddle {
    // A shipped set at the centre of the scene.
    eng::Object& show(const std::string& set) {
        std::vector<std::string> errors;
        eng::TemplatePtr t = loadSetFile(kRooms, set, errors);
        EXPECT_TRUE(t && errors.empty()) << set;
        eng::Object& root = world().instantiate(*t);
        driver.step(2);
        return root;
    }
    eng::Object& part(eng::Object& root, const std::string& name) {
        eng::Object* o = root.findChild(name);
        EXPECT_TRUE(o) << name;
        // GoogleTest's fatal checks work just in functions that return void. A part that is not
        // found is reported, and the root stands in for it so that the test can run to its end.
        return o ? *o : root;
    }
    void standAt(eng::Vec3 at) {
        player().setPosition(at);
        // Clears the speed left from an earlier walk, which would carry him off the spot during
        // the steps that follow.
        if (pc->m_rb) pc->m_rb->setVelocity(eng::Vec3(0.f));
        driver.step(3);
    }
    // The shipped object's own trigger of this kind, else one of ours: the
    // sets may carry the cast themselves.
    template <class T>
    T& ensure(eng::Object& o, bool enabled = true) {
        // A trigger that the set brings along is returned as it is; `enabled` counts just for one
        // added here.
        if (T* t = o.getComponent<T>()) return *t;
        return cast<T>(o, 1, enabled);
    }
    // Whether the last talk went to something on `o`.
    bool talkedToSomethingOn(const eng::Object& o) const { return talkedTo() && &talkedTo()->object() == &o; }
    // Space until the panel closes; a panel that Space does not close is let go.
    void endTalk() {
        // At most 40 presses, with frames between them for the panel to react, so a talk that
        // stays open cannot hang the test.
        for (int i = 0; i < 40 && ui->DialogueActive; ++i) {
            driver.tap("Space");
            driver.step(5);
        }
        ui->DialogueActive = false;
        driver.step();
    }
    // Walks with `key` held until something stops the detective.
    void walkUntilStopped(const char* key) {
        driver.press(key);
        eng::Vec3 last = player().position();
        bool moved = false;
        int still = 0;
        // Gives up after 500 frames, about 10 s at the driver's frame.
        for (int i = 0; i < 500 && still < 10; ++i) {
            driver.step();
            const float d = glm::distance(player().position(), last);
            last = player().position();
            moved = moved || d > 1e-3f;
            // Standing still counts only after he has moved, or the frames before he gets going
            // would end the walk. Ten frames in a row below 0.0001 are needed and a single larger
            // one starts the count again, so a short catch on a corner does not pass for the end.
            still = moved && d < 1e-4f ? still + 1 : 0;
        }
        driver.release(key);
        driver.step();
        EXPECT_TRUE(moved && still >= 10) << "the walk with " << key << " did not end against anything";
    }
};

// One approach to one character. The walk starts at `from` and ends wherever the room stops him,
// so the cases give no final position and follow the shipped furniture.
struct WalkCase {
    const char* name;
    const char* set;
    const char* target;  // the object the trigger goes on
    eng::Vec3 from;      // where the walk starts
    const char* key;
    eng::Vec3 across;    // a spot across the room
};
struct Walk : ShippedRoom, ::testing::WithParamInterface<WalkCase> {};

const WalkCase kWalks[] = {
    {"InformantAcrossHisTable", "informant_hideaway", "Informant", {0.f, 0.f, 0.f}, "W", {0.f, 0.f, -3.8f}},
    {"InformantFromTheSide", "informant_hideaway", "Informant", {-3.f, 0.f, 3.75f}, "D", {-3.8f, 0.f, -3.8f}},
    {"TwinFromBelow", "hotel_lobby", "PosZwillingPW", {2.f, 0.f, -1.f}, "W", {-3.5f, 0.f, -3.5f}},
    {"ArmouredBouncer", "vault", "ArmorBouncer", {0.f, 0.f, -1.f}, "W", {0.f, 0.f, -3.8f}},
    {"GramophoneFromTheWest", "detective_office", "Gramophone", {1.5f, 0.f, 3.7f}, "D", {-3.5f, 0.f, -3.5f}},
    {"PianistFromTheStagesEdge", "jazz_club", "Pianist", {2.7f, 0.f, -1.f}, "W", {-3.5f, 0.f, -3.f}},
    {"GramophoneFromTheSouth", "detective_office", "Gramophone", {3.75f, 0.f, 0.8f}, "W", {-3.5f, 0.f, -3.5f}},
};

}  // namespace

TEST_P(Walk, ADetectiveWhoWalksUpToItReachesItAndOneAcrossTheRoomDoesNot) {
    const WalkCase& c = GetParam();
    eng::Object& root = show(c.set);
    eng::Object& target = part(root, c.target);
    if (!target.getComponent<DialogueTrigger>()) cast<npc1>(target);
    driver.step();

    // The far spot has to come first: the panel keeps its last trigger, so after a successful talk
    // this check would fail even when nobody was reached.
    standAt(c.across);
    riddle->TriggerDialogue();
    EXPECT_FALSE(talkedToSomethingOn(target)) << "across the room, "
                                   << glm::distance(player().position(), target.position()) << " away";

    standAt(c.from);
    walkUntilStopped(c.key);
    const float away = glm::distance(player().position(), target.position());
    riddle->TriggerDialogue();
    EXPECT_TRUE(talkedToSomethingOn(target)) << "in front of it, " << away << " away";
}

INSTANTIATE_TEST_SUITE_P(ShippedRooms, Walk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// The armoured bouncer blocks the cage of the safe: the password reaches him
// where he stops the detective, and the safe where the detective stops once
// he has gone.
TEST_F(ShippedRoom, InTheVaultTheNotepadReachesTheBouncerAndThenTheSafe) {
    eng::Object& root = show("vault");
    eng::Object& bouncer = part(root, "ArmorBouncer");
    eng::Object& safe = part(root, "Safe");
    ensure<SkelettDialogue>(bouncer);
    auto& hearing = ensure<SkelettNotizbuch>(bouncer);
    ensure<SaveDialogue>(safe);
    auto& opening = ensure<SaveNotizbuch>(safe);
    ensure<SaveOpend>(safe, false);
    // Just the first password is held on the way to the bouncer, so this use cannot open the safe.
    // The second notebook is picked up after he has gone.
    riddle->PickUpNotizbuch1();
    driver.step();

    standAt({0.f, 0.f, -1.f});
    walkUntilStopped("W");
    riddle->Notizbuch();
    EXPECT_EQ(talkedTo(), &hearing) << glm::distance(player().position(), bouncer.position()) << " away";
    EXPECT_FALSE(bouncer.activeSelf());

    // The bouncer's text is still open in the panel and has to close before the detective is sent
    // walking again.
    endTalk();
    riddle->PickUpNotizbuch2();
    // Goes on from where the bouncer stopped him, now that the inactive object no longer blocks
    // the way.
    walkUntilStopped("W");
    riddle->Notizbuch();
    EXPECT_EQ(talkedTo(), &opening) << glm::distance(player().position(), safe.position()) << " away";
    EXPECT_TRUE(riddle->SaveOpened);
}

// Wherever the pick-up ray reaches the record on its counter, the record's
// own text opens with the pick-up.
TEST_F(ShippedRoom, TheRecordOnItsCounterTalksFromAnywhereItCanBePickedUp) {
    eng::Object& root = show("record_shop");
    eng::Object& record = part(root, "Platte");
    ensure<PlattenDialogue>(record);
    // Asked directly for the ray, so the test can look for the limit of the pick-up without
    // pressing the key at every spot.
    const auto* physics = world().system<eng::PhysicsWorld>();
    driver.step();

    // Straight in front of the counter and to either edge of the record, at
    // the farthest spot from which the ray still reaches it.
    for (float x : {2.2f, 2.0f, 2.4f}) {
        SCOPED_TRACE(x);
        // Zero means no hit yet. The scan runs from -1.9 towards 0 in steps of 0.01 and each hit
        // overwrites the last, so what remains is the hit farthest from the record. If it is still
        // 0, the check below fails.
        float farthest = 0.f;
        for (float z = -1.9f; z <= 0.f; z += 0.01f) {
            // A ray of length 1 at height 1, straight towards the counter. Comparing the object
            // keeps a hit on anything else from counting as the record.
            const auto hit = physics->raycast({x, 1.f, z}, {0.f, 0.f, -1.f}, 1.f);
            if (hit && hit->object == &record) farthest = z;
        }
        ASSERT_LT(farthest, 0.f) << "the ray never reaches the record";
        const eng::Vec3 at{x, 0.f, farthest};
        // The farthest spot is the hardest one: if the talk reaches the record from there, it also
        // does from the spots closer in on the same line.
        EXPECT_LE(glm::distance(at, record.position()), riddle->DialogueDistance);
    }

    // And the real pick-up from the counter.
    standAt({2.2f, 0.f, 0.f});
    walkUntilStopped("S");
    Capture cap;
    driver.tap("F");
    // Leaves time for the pick-up to finish, as it takes more than the frame of the press.
    driver.run(1.0);
    EXPECT_EQ(cap.count("plattenTrigger"), 1);
    EXPECT_TRUE(riddle->PlatteFound);
}

// A room shown in the step the detective acts in (his room built as the map
// tables arrive, and the action key read later in that same step) has not
// first run when he talks: whoever he reaches there still speaks, with his
// own stages, built once.
namespace {

struct FreshCase {
    const char* name;
    const char* set;
    const char* target;
    eng::Vec3 standAt;
    // Compared with the number of stages after the first run, so stages built once for the talk
    // and again at the start would show as twice this number.
    size_t stages;  // what the character builds for himself
};
struct FreshRoom : ShippedRoom, ::testing::WithParamInterface<FreshCase> {};

const FreshCase kFreshRooms[] = {
    {"PianistWithoutChoices", "jazz_club", "Pianist", {2.f, 0.f, 0.5f}, 1},
    {"InformantWithChoices", "informant_hideaway", "Informant", {0.f, 0.f, 2.5f}, 2},
    {"GramophoneOnItsThirdEntry", "detective_office", "Gramophone", {3.75f, 0.f, 2.2f}, 3},
};

}  // namespace

TEST_P(FreshRoom, ATalkBeforeTheRoomFirstRanPlaysTheCharactersOwnStage) {
    const FreshCase& c = GetParam();
    // He takes his place before the room exists, because standAt steps the world and would give
    // the room its first run. For the same reason the set is instantiated here by hand: show()
    // steps too.
    standAt(c.standAt);
    std::vector<std::string> errors;
    eng::TemplatePtr t = loadSetFile(kRooms, c.set, errors);
    ASSERT_TRUE(t && errors.empty());

    // Starts ahead of the room's creation, so problems logged while it is built count as well as
    // those from the talk.
    Capture cap;
    eng::Object& root = world().instantiate(*t);
    eng::Object& target = part(root, c.target);
    auto* character = target.getComponent<DialogueTrigger>();
    // The state this test is about. Were the character already started, the talk would prove
    // nothing about building stages early.
    ASSERT_TRUE(character && !character->started());
    riddle->TriggerDialogue();
    driver.step(2);

    // The message is built only when the check fails, and then the list has an entry, so front()
    // is valid.
    EXPECT_TRUE(cap.problems().empty()) << cap.problems().front();
    EXPECT_EQ(talkedTo(), character);
    EXPECT_TRUE(ui->DialogueActive);
    ASSERT_TRUE(ui->activedialogue);
    // The active index must fit the stages he built himself; at() throws if it does not. The
    // gramophone, with neither find made, is expected to play the third of its three.
    EXPECT_EQ(ui->activedialogue, character->dialogues.at(static_cast<size_t>(character->ActiveDialogue)));
    EXPECT_TRUE(character->started());
    EXPECT_EQ(character->dialogues.size(), c.stages) << "its first run must not add its stages again";
}

INSTANTIATE_TEST_SUITE_P(ShippedRooms, FreshRoom, ::testing::ValuesIn(kFreshRooms),
                         [](const auto& info) { return std::string(info.param.name); });
