// The cue of a room with opponents: a sting when it is entered and its lamps
// a shade colder while an opponent is about, judged once the room's recorded
// state stands, and nothing of the lamps' own colours changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/io/folders.h"
#include "engine/physics/physics_world.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "dialogue/riddleController.h"
#include "tests/support/env_guard.h"
#include "tests/support/grid_text.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"
#include "world/RoomCue.h"

using testing_support::gridText;

namespace {

// Deliberately neither white nor neutral: the cue may change a lamp's tint only, so the tests
// compare this colour for equality after a cue and a change to it would show.
const eng::Color kLampColour{1.f, 0.85f, 0.6f, 1.f};

// A room with doors all round, a lamp, and the given contents by tag.
eng::TemplatePtr roomSet(const std::string& name, const std::string& roomTag, const std::vector<std::string>& contents) {
    // Door value 15 is 1 + 2 + 4 + 8, so the set fits a cell with any mix of the four doors.
    // Contents are named by tag and index, so {"Enemy", "Dog"} gives "Enemy0" and "Dog1", the
    // names by which a test finds them again.
    auto t = std::make_shared<eng::Template>(name);
    t->root().setTag(roomTag);
    auto& d = t->root().addComponent<Dekoset>();
    d.Doormask = 15;
    static const char* kDoorTags[] = {"Door1", "Door2", "Door4", "Door8"};
    for (int side = 0; side < 4; ++side) {
        eng::Object& door = t->create("door" + std::to_string(side));
        door.setTag(kDoorTags[side]);
        eng::Object& wall = t->create("wall" + std::to_string(side));
        // The wall piece starts hidden because the door stands in its place until the room's door
        // value walls that side up.
        wall.setActive(false);
        d.Doors[static_cast<size_t>(side)] = &door;
        d.Walls[static_cast<size_t>(side)] = &wall;
    }
    t->create("Lamp").addComponent<eng::Light>().color = kLampColour;
    for (size_t i = 0; i < contents.size(); ++i) t->create(contents[i] + std::to_string(i)).setTag(contents[i]);
    return t;
}

// Walks through a door in its update, as the detective's door check does:
// the fresh room is then shown before it first runs.
struct DoorWalker final : eng::ComponentOf<DoorWalker> {
    RoomController* rooms = nullptr;
    int door = -1;
    void update() override {
        // Idle is -1 rather than 0, since 0 is itself an order to ChangeRoom: it makes the current
        // room anew.
        if (door < 0) return;
        rooms->ChangeRoom(door);
        // Cleared after the change so that one order moves the player once and not again in each
        // later frame.
        door = -1;
    }
};

// Cells in a row: (1, 1) a street, (2, 1) the opponents' room, (3, 1) the bar.
class RoomCueScene : public ::testing::Test {
protected:
    void SetUp() override {
        eng::io::setPersistentDataPathOverride(dir.path());
        env.set("TOLVANE_ASSETS_DIR", dir.str());
        auto& w = driver.world();
        w.addSystem<eng::PhysicsWorld>();
        auto backend = std::make_unique<eng::SilentAudioBackend>(true);
        // The audio system takes ownership of the backend in the move below, so the plain pointer
        // for reading the recorded events has to be taken first. It is valid as long as the world
        // keeps that system.
        sound = backend.get();
        w.addSystem<eng::AudioSystem>(std::move(backend));
        eng::Object& ctl = w.createObject("GameController");
        rc = &ctl.addComponent<RoomController>();
        game = &ctl.addComponent<Game>();
        eng::Object& player = w.createObject("Player");
        player.setTag("Player");
        player.addComponent<PlayerController>();
        player.addComponent<riddleController>();
        rc->player = &player;
        rc->currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 1});
        rc->BoxPrefab = std::make_shared<eng::Template>("Box");
        walker = &ctl.addComponent<DoorWalker>();
        walker->rooms = rc;
        rc->EmptyDekosets = {roomSet("Street", "Street", {})};
        rc->NPCDekosets = {roomSet("Bar", "NPCRoom", {"NPC"})};

        eng::Object& cueObject = w.createObject("RoomCue");
        cue = &cueObject.addComponent<RoomCue>();
        cue->m_audio = &cueObject.addComponent<eng::AudioSource>();
        // The clip's name is what stings() looks for among the recorded events; another name would
        // make it count nothing.
        cue->ClipSting = std::make_shared<eng::AudioClip>(eng::AudioClip::silence("sting", 1.f));
    }
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // Id 1 takes the street, 20 the opponents' list and 16 the bar's list. The door values join
    // the row: 1 opens +x, 5 (1 + 4) both ways, 4 opens -x. An ASSERT in here ends this helper
    // alone, and the calling test goes on with the failure recorded.
    void build(const std::vector<std::string>& opponents) {
        rc->EnemyDekosets = {roomSet("Gunmen", "EnemyRoom", opponents)};
        std::filesystem::create_directories(dir.path() / "StreamingAssets");
        std::ofstream(dir.path() / "StreamingAssets" / "Map1_Raeume.csv")
            << gridText(0, {{1, 1, 1}, {2, 1, 20}, {3, 1, 16}});
        std::ofstream(dir.path() / "StreamingAssets" / "Map1_Tueren.csv")
            << gridText(0, {{1, 1, 1}, {2, 1, 5}, {3, 1, 4}});
        rc->RNGSeed = 7;
        ASSERT_TRUE(driver.runUntil([&] { return rc->MapBuilt(); }, 600));
        // One more frame lets the start room run, so that a wrong sting in the street would
        // already be counted when a test looks.
        driver.step();
    }
    // Through a door in the frame's update, then the frames of `seconds`.
    void walk(int door, double seconds = 1.0) {
        // The order is carried out in the walker's update within the next step. The seconds after
        // it must cover the whole ease, because callers compare the lamp's tint with the full cold
        // tint for equality.
        walker->door = door;
        driver.step();
        driver.run(seconds);
    }
    // Counts over the whole log of the backend, so the number grows with each sting since the
    // scene began and is not per room.
    int stings() const {
        int n = 0;
        for (const auto& e : sound->events()) n += e.kind == eng::SilentAudioBackend::Event::Kind::Play && e.clip == "sting";
        return n;
    }
    // Looked up afresh at each call, so it follows the room being shown. It needs a shown room
    // with a "Lamp", as those made by roomSet have.
    eng::Light& lamp() const { return *rc->activeRoom->findChild("Lamp")->getComponent<eng::Light>(); }

    testing_support::TempDir dir;
    testing_support::EnvGuard env;
    testing_support::SceneDriver driver;
    eng::SilentAudioBackend* sound = nullptr;
    RoomController* rc = nullptr;
    Game* game = nullptr;
    DoorWalker* walker = nullptr;
    RoomCue* cue = nullptr;
};

}  // namespace

struct CueCase {
    const char* name;
    std::vector<std::string> contents;
    int roomValue;  // the cell's recorded state when it is entered
    bool cue;
};

void PrintTo(const CueCase& c, std::ostream* os) { *os << c.name; }

class RoomCues : public RoomCueScene, public ::testing::WithParamInterface<CueCase> {};

TEST_P(RoomCues, AStingAndColderLampsExactlyWhereAnOpponentIsAboutOnceTheRoomsStateStands) {
    const CueCase& c = GetParam();
    // Indexed by column, then row. The value is set before the walk because the fresh room reads
    // it when it first runs, and the cue has to be judged after that.
    game->rooms[2][1] = c.roomValue;
    build(c.contents);
    EXPECT_EQ(stings(), 0) << "the street holds nobody";
    walk(1);
    EXPECT_EQ(rc->activeRoom->name(), "Gunmen");
    EXPECT_EQ(stings(), c.cue ? 1 : 0);
    EXPECT_EQ(cue->Hostile(), c.cue);
    // A default colour stands for the tint of a lamp the cue has not touched.
    const eng::Color want = c.cue ? cue->coldTint : eng::Color{};
    EXPECT_EQ(lamp().tint, want);
    EXPECT_EQ(lamp().color, kLampColour) << "the lamp's own colour stays";
}

// The removal cases turn on who is left: value 1 hides the first of two gunmen, so the second
// still calls for the cue, while value 3 hides the one gunman there is and the room stays quiet.
// The last case shows that contents count, not the room's tag: it too is an "EnemyRoom", but holds
// a character.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomCues,
    ::testing::Values(CueCase{"Gunmen", {"Enemy", "Enemy"}, 0, true}, CueCase{"ADog", {"Dog"}, 0, true},
                      CueCase{"AHazard", {"Ball"}, 0, true}, CueCase{"TheSkeletonBouncer", {"Skellet"}, 0, true},
                      CueCase{"OneGunmanOfTwoRemoved", {"Enemy", "Enemy"}, 1, true},
                      CueCase{"TheOnlyGunmanRemoved", {"Enemy"}, 3, false},
                      CueCase{"NobodyButACharacter", {"NPC"}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomCueScene, TheLampsEaseColdAndWarmAgainOnceTheLastOpponentIsGone) {
    build({"Enemy", "Dog"});
    // Ordered directly instead of through walk(), whose extra second would carry the ease past the
    // early value checked here.
    walker->door = 1;
    driver.step(2);  // the door, then the room's first run
    const float first = cue->Coldness();
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 0.2f) << "eased, not at once";
    // Together with the frames already run this covers the full ease, so the coldness must have
    // stopped at exactly 1 and not run beyond it.
    driver.run(cue->easeSeconds);
    EXPECT_EQ(cue->Coldness(), 1.f);

    rc->activeRoom->findChild("Dog1")->setActive(false);  // bitten once, gone
    driver.run(0.5);
    EXPECT_EQ(cue->Coldness(), 1.f) << "a gunman is still about";
    rc->activeRoom->findChild("Enemy0")->setActive(false);
    // The extra tenth leaves room for the frame in which the cue notices that the last opponent is
    // gone before the way back to 0 begins.
    driver.run(cue->easeSeconds + 0.1);
    EXPECT_FALSE(cue->Hostile());
    EXPECT_EQ(cue->Coldness(), 0.f);
    EXPECT_EQ(lamp().tint, eng::Color{});
    EXPECT_EQ(stings(), 1) << "the sting is the entry's alone";
}

// Door 1 leads to +x and door 4 back to -x, so the walk ends in the same instance of the
// opponents' room it had left. Two stings are expected: one for the first entry, none for the bar,
// one for the return.
TEST_F(RoomCueScene, EveryEntryHasItsCueTheKeptRoomSteppedBackIntoToo) {
    build({"Enemy"});
    walk(1);  // into the gunmen's room
    walk(1);  // on into the bar
    EXPECT_EQ(rc->activeRoom->name(), "Bar");
    EXPECT_FALSE(cue->Hostile());
    EXPECT_EQ(lamp().tint, eng::Color{});
    walk(4);  // straight back: the kept room
    EXPECT_EQ(rc->activeRoom->name(), "Gunmen");
    EXPECT_EQ(stings(), 2);
    EXPECT_EQ(lamp().tint, cue->coldTint);
}
