// The map: reading the tables, building the grid from a seed, showing rooms,
// moving through doors and reapplying each room's recorded state.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "dialogue/Cast.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/folders.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"
#include "content/rooms.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "tests/support/grid_text.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "ui/UIMain.h"
#include "world/Dekoset.h"
#include "world/Direction.h"
#include "world/MapBuilder.h"
#include "world/MapTable.h"
#include "world/RoomController.h"
#include "world/RoomTrace.h"

using eng::log::Capture;
using testing_support::SceneDriver;
using testing_support::gridText;

namespace {

using Cell = std::vector<int32_t>;

// A decoration set with the doors of `mask` (each with its wall piece) and
// optional contents, each child tagged as given.
eng::TemplatePtr makeSet(const std::string& name, int mask, const std::string& tag = "Untagged",
                         const std::vector<std::string>& contents = {}) {
    // Bit `side` of the mask stands for the door of that side: mask 5 (1 + 4) makes sides 0 and 2,
    // tagged "Door1" and "Door4", and leaves the other entries of Doors and Walls untouched. The
    // doors and walls are created before the contents, so the contents are the last children of
    // the root; several tests reach them through children().back().
    auto t = std::make_shared<eng::Template>(name);
    t->root().setTag(tag);
    auto& d = t->root().addComponent<Dekoset>();
    d.Doormask = mask;
    static const char* kDoorTags[] = {"Door1", "Door2", "Door4", "Door8"};
    for (int side = 0; side < 4; ++side) {
        if (!(mask & (1 << side))) continue;
        eng::Object& door = t->create("door" + std::to_string(side));
        door.setTag(kDoorTags[side]);
        eng::Object& wall = t->create("wall" + std::to_string(side));
        wall.setActive(false);
        d.Doors[static_cast<size_t>(side)] = &door;
        d.Walls[static_cast<size_t>(side)] = &wall;
    }
    int i = 0;
    for (const auto& contentTag : contents) {
        // The running number makes the names distinct, "Enemy0", "Enemy1" and so on, which the
        // saved names of removed opponents rely on.
        eng::Object& o = t->create(contentTag + std::to_string(i++));
        o.setTag(contentTag);
        // The bouncers' room switches this collider when it reapplies its state, so a skeleton
        // without one could not show the effect.
        if (contentTag == "Skellet") o.addComponent<eng::BoxCollider>();
    }
    return t;
}

// Ends each line with a line feed, the last one too, so the split text has an empty final line, at
// which reading stops without an error.
std::string table(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// A world with the controller, the game and a player, but no tables yet. A test either calls
// build(), which goes through the files and shows the start room, or hands text to RoomIDsLoaded
// and RoomDoorsLoaded and calls loadMap(), which makes the grid alone. Room lists and recorded
// state are set on rc and game beforehand where the build has to see them.
class MapScene : public ::testing::Test {
protected:
    void SetUp() override {
        eng::io::setPersistentDataPathOverride(dir.path());
        // The tables are fetched from below this directory, so it has to be set before the game
        // starts; build() writes them to its StreamingAssets folder.
        setenv("TOLVANE_ASSETS_DIR", dir.path().c_str(), 1);
        auto& w = driver.world();
        physics = &w.addSystem<eng::PhysicsWorld>();
        w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        eng::Object& ctl = w.createObject("GameController");
        rc = &ctl.addComponent<RoomController>();
        game = &ctl.addComponent<Game>();
        ambience = &ctl.addComponent<eng::AudioSource>();
        // Eight seconds long and looping, so that a test running for one second can tell a clip
        // that plays on from one that was started again.
        ambience->setClip(std::make_shared<eng::AudioClip>(eng::AudioClip::silence("street", 8.f)));
        ambience->loop = true;
        eng::Object& playerObj = w.createObject("Player");
        playerObj.setTag("Player");
        player = &playerObj.addComponent<PlayerController>();
        playerObj.addComponent<riddleController>();
        rc->player = &playerObj;
        rc->currRoom = std::make_shared<Cell>(Cell{1, 1});
        rc->BoxPrefab = std::make_shared<eng::Template>("Box");
        // Tests recognise the box in a room by this tag, the same one that pick-up items carry.
        rc->BoxPrefab->root().setTag("Collectable");
        // A set fits a cell when it has all the cell's doors: "Empty15" fits any value from 1 to
        // 15, "Empty5" just 1, 4 and 5.
        rc->EmptyDekosets = {makeSet("Empty15", 15), makeSet("Empty5", 5)};
    }
    void TearDown() override {
        eng::io::setPersistentDataPathOverride({});
        // The variable belongs to the process and not to the scene, so left set it would point
        // later tests at a directory that is gone.
        unsetenv("TOLVANE_ASSETS_DIR");
    }

    // Ships the two tables and starts the game: the controller fetches them
    // and builds the map on the frame after both have arrived.
    void build(const std::string& ids, const std::string& doors, int seed = 7) {
        // Called after a test has set up its lists and the start cell, since the map is built from
        // them while this waits. A map that does not come up within the limit fails here, but the
        // ASSERT returns from this helper only and the test's next lines still run.
        std::filesystem::create_directories(dir.path() / "StreamingAssets");
        std::ofstream(dir.path() / "StreamingAssets" / "Map1_Raeume.csv") << ids;
        std::ofstream(dir.path() / "StreamingAssets" / "Map1_Tueren.csv") << doors;
        rc->RNGSeed = seed;
        ASSERT_TRUE(driver.runUntil([&] { return rc->MapBuilt(); }, 600));
    }

    // A plain pointer to the current instance. It dangles once that room is destroyed, so tests
    // that outlast a room hold an eng::Ref instead.
    eng::Object* shown() const { return rc->activeRoom.get(); }
    // The first object of the shown room with this tag.
    eng::Object* shownTagged(const std::string& tag) const {
        // Searches direct children alone, hidden ones included, and gives null when none has the
        // tag.
        for (eng::Object* k : shown()->children())
            if (k->compareTag(tag)) return k;
        return nullptr;
    }
    // A copy, as {column, row}, which stays as it was when the player moves on.
    Cell cellNow() const { return *rc->currRoom; }

    testing_support::TempDir dir;
    SceneDriver driver;
    eng::PhysicsWorld* physics = nullptr;
    RoomController* rc = nullptr;
    Game* game = nullptr;
    PlayerController* player = nullptr;
    eng::AudioSource* ambience = nullptr;
};

}  // namespace

// --- reading the tables ---------------------------------------------------------

TEST_F(MapScene, CrLfTablesReadExactlyLikeLfTables) {
    // Lines are rows and values are columns, while the grid is indexed by column first: the 3
    // ending the first line lands in roomIDs[2][0] and the 6 below it in roomIDs[2][1].
    rc->RoomIDsLoaded("1,2,3\r\n4,5,6\r\n");
    rc->RoomDoorsLoaded("1,5,0\r\n15,3,2\r\n");
    Capture cap;
    rc->loadMap();
    // The word begins both reading errors, so its absence means that neither table had a value
    // refused because of its carriage return.
    EXPECT_FALSE(cap.contains("GANGSTER"));
    EXPECT_EQ(rc->roomIDs[2][0], 3);
    EXPECT_EQ(rc->roomIDs[2][1], 6);
    EXPECT_EQ(rc->map[2][1]->DoorMask, 2);
}

// The refused "x" does not use up a column, so the 2 behind it moves up from the third place to
// column 1. The door table is read differently: there a bad value ends the line.
TEST_F(MapScene, ABadRoomIdTakesNoColumnAndLogsOnce) {
    rc->RoomIDsLoaded("1,x,2\n");
    rc->RoomDoorsLoaded("");
    Capture cap;
    rc->loadMap();
    EXPECT_EQ(rc->roomIDs[0][0], 1);
    EXPECT_EQ(rc->roomIDs[1][0], 2);
    EXPECT_EQ(cap.count("GANGSTER ERROR (RoomController - 142): "), 1);
}

// Of "1,x,2" the first cell gets its 1, the second a record that keeps door value 0, and the third
// no record because the line ended at the "x".
TEST_F(MapScene, ABadDoorValueEndsItsLineLeavingAFreshRecord) {
    rc->RoomIDsLoaded("1,1,1\n");  // ids above 0: no records before the door table
    rc->RoomDoorsLoaded("1,x,2\n");
    Capture cap;
    rc->loadMap();
    ASSERT_TRUE(rc->map[0][0]);
    EXPECT_EQ(rc->map[0][0]->DoorMask, 1);
    ASSERT_TRUE(rc->map[1][0]);
    EXPECT_EQ(rc->map[1][0]->DoorMask, 0);
    EXPECT_FALSE(rc->map[2][0]);
    EXPECT_EQ(cap.count("GANGSTER ERROR (RoomController - 186): "), 1);
}

// The grid has 30 columns and 20 rows. The first line holds 32 values, thirty 1s and then two 2s,
// and there are 21 lines, so both tables overrun in both directions. The ids report each value too
// many, while the doors report one per line, since their line ends at the first.
TEST_F(MapScene, ValuesBeyondTheGridAreErrors) {
    std::string wide;
    for (int i = 0; i < 32; ++i) wide += (i ? "," : "") + std::to_string(i < 30 ? 1 : 2);
    std::string ids, doors;
    for (int r = 0; r < 21; ++r) {
        ids += (r == 0 ? wide : "3,3") + "\n";
        doors += (r == 0 ? wide : "1,1") + "\n";
    }
    rc->RoomIDsLoaded(ids);
    rc->RoomDoorsLoaded(doors);
    Capture cap;
    rc->loadMap();
    // Row 0: two values past the 30th; row 20: both of its values.
    EXPECT_EQ(cap.count("RoomController - 142"), 2 + 2);
    // Row 0: the line ends at the 31st value; row 20: at its first.
    EXPECT_EQ(cap.count("RoomController - 186"), 1 + 1);
    // The last valid column still holds its 1: the 2s beyond it were dropped and not written over
    // the edge cell.
    EXPECT_EQ(rc->roomIDs[29][0], 1);
    EXPECT_EQ(rc->map[29][0]->DoorMask, 1);
}

// A line with just a carriage return is not empty: it counts as a row whose one value is bad,
// which gives the one error per table and puts the next line's value in row 2. The truly empty
// line after that ends the reading, so the values in row 4 are not taken.
TEST_F(MapScene, AnEmptyLineEndsATableButACarriageReturnLineDoesNot) {
    rc->RoomIDsLoaded("1\n\r\n2\n\n5,5,5\n");
    rc->RoomDoorsLoaded("3\n\r\n4\n\n7,7\n");
    Capture cap;
    rc->loadMap();
    EXPECT_EQ(rc->roomIDs[0][0], 1);
    EXPECT_EQ(rc->roomIDs[0][2], 2);
    EXPECT_EQ(rc->roomIDs[0][4], 0);  // after the empty line: never read
    EXPECT_EQ(rc->map[0][2]->DoorMask, 4);
    EXPECT_EQ(rc->map[0][4]->DoorMask, 0);  // the record of an id-0 cell
    EXPECT_EQ(cap.count("RoomController - 142"), 1);
    EXPECT_EQ(cap.count("RoomController - 186"), 1);
}

// A grid of zeros in both tables is complete and valid, so the empty piece behind the last line
// feed is the one thing that could be reported here.
TEST_F(MapScene, AFinalLineFeedLogsNothing) {
    Capture cap;
    build(gridText(0), gridText(0));
    EXPECT_FALSE(cap.contains("GANGSTER"));
}

TEST_F(MapScene, AReadingErrorNamesItsLineAndShowsNoRawBytes) {
    rc->RoomIDsLoaded("1\n2,+-5,3\n");
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end. The ten bytes run from the first 1 to the last line feed.
    rc->RoomDoorsLoaded(std::string("1,1\n4,x\0y\n", 10));
    Capture cap;
    rc->loadMap();
    EXPECT_EQ(rc->roomIDs[1][1], 3);  // the bad value took no column
    const std::vector<std::string> expected = {
        "GANGSTER ERROR (RoomController - 142): line 2: \"+-5\" is not a whole number",
        "GANGSTER ERROR (RoomController - 186): line 2: \"x\\x00y\" is not a whole number",
    };
    // Compared as a whole list, so the order, ids before doors, and the absence of further
    // messages are checked as well. Line numbers in the messages count from 1.
    EXPECT_EQ(cap.texts(eng::log::Channel::Log), expected);
}

// One value of a table, read alone.
struct ValueCase {
    const char* text;
    std::optional<int32_t> number;  // empty: refused
};

// Printed through quote(), because several of the values are blank or hold control characters and
// would be unreadable in a failure message.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << maptable::quote(c.text); }

class TableValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TableValue, HasAtMostOneSignAndWhiteSpaceOnlyAroundIt) {
    const ValueCase& c = GetParam();
    std::string why;
    // The second argument receives the reason for a refusal. It has to stay empty for a value that
    // is accepted, so a caller can report it without further checks.
    EXPECT_EQ(maptable::parseValue(c.text, &why), c.number);
    if (c.number) {
        EXPECT_TRUE(why.empty()) << why;
    } else {
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the reason begins with the quoted value followed by " is ".
        EXPECT_EQ(why.rfind(maptable::quote(c.text) + " is ", 0), 0u) << why;
    }
}

// White space around a number is dropped, a carriage return included, but not inside it or behind
// its sign. The two ends of the 32-bit range are accepted and the numbers one beyond them refused,
// so a value out of range is neither wrapped nor clamped.
INSTANTIATE_TEST_SUITE_P(
    Values, TableValue,
    ::testing::Values(ValueCase{"5", 5}, ValueCase{" 5 ", 5}, ValueCase{"5\r", 5}, ValueCase{"\t-7 ", -7},
                      ValueCase{"+5", 5}, ValueCase{"-0", 0}, ValueCase{"007", 7},
                      ValueCase{"2147483647", INT32_MAX}, ValueCase{"-2147483648", INT32_MIN},
                      ValueCase{"+-5", {}}, ValueCase{"-+5", {}}, ValueCase{"--5", {}}, ValueCase{"++5", {}},
                      ValueCase{"+", {}}, ValueCase{"-", {}}, ValueCase{"", {}}, ValueCase{" ", {}},
                      ValueCase{"\r", {}}, ValueCase{"- 5", {}}, ValueCase{"5 5", {}}, ValueCase{"5-", {}},
                      ValueCase{"0x5", {}}, ValueCase{"1e3", {}}, ValueCase{"2147483648", {}},
                      ValueCase{"-2147483649", {}}, ValueCase{"99999999999999999999", {}}));

// The seven bytes are a, zero, b, a quote, a backslash, 0xff and a carriage return. Quotes and
// backslashes get a backslash, other unprintable bytes their two hex digits.
TEST(TableText, QuotedValuesEscapeWhatIsNotPrintableAndCutLongOnes) {
    EXPECT_EQ(maptable::quote(std::string("a\0b\"\\\xff\r", 7)), "\"a\\x00b\\\"\\\\\\xff\\x0d\"");
    const std::string quoted = maptable::quote(std::string(5000, '7'));
    EXPECT_EQ(quoted, "\"" + std::string(40, '7') + "...\" (5000 bytes)");
    // Each zero byte is written as four characters, so forty of them would already take 160.
    // Staying below 80 means that the cut counts what is written and not the bytes read.
    const std::string zeros = maptable::quote(std::string(5000, '\0'));
    EXPECT_LT(zeros.size(), 80u);
    EXPECT_EQ(zeros.find('\0'), std::string::npos);
}

// splitLines keeps the carriage return and also returns empty lines; it is read() that stops at
// the first empty one. Of the four lines given to it, "4" therefore does not appear in the result.
TEST(TableText, LinesSplitAtLineFeedsOnlyAndReadingStopsAtTheFirstEmptyOne) {
    EXPECT_EQ(maptable::splitLines("1,2\r\n\n3\n"), (std::vector<std::string>{"1,2\r", "", "3", ""}));
    const auto table = maptable::read({"1,x", "\r", "", "4"});
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[0].size(), 2u);
    EXPECT_EQ(table[0][0].number, 1);
    EXPECT_FALSE(table[0][1].number);
    ASSERT_EQ(table[1].size(), 1u);  // a lone carriage return is a line with one bad value
    EXPECT_FALSE(table[1][0].number);
}

// --- thinning the limited ids -------------------------------------------------------

struct ThinCase {
    // `cells` is how many cells the table gives the id, `kept` how many still have it after the
    // map is built.
    int id;
    int cells;
    int kept;
};

void PrintTo(const ThinCase& c, std::ostream* os) { *os << "id " << c.id << " in " << c.cells << " cells"; }

class Thinning : public MapScene, public ::testing::WithParamInterface<ThinCase> {};

// Sets out cells of one limited id, lets loadMap() thin them, then repeats the draws with a second
// generator of the same seed and compares cell by cell. This fixes the order of the draws as well
// as the number kept: another draw before these, or another bound, would keep other cells.
TEST_P(Thinning, KeepsTheRightNumberWithTheDrawsOfTheSeed) {
    const ThinCase c = GetParam();
    std::vector<std::tuple<int, int, int>> cells;
    // Columns 2, 5, 8 and so on, one cell each and all in row 5, so that a column alone identifies
    // a cell in the comparison below.
    for (int i = 0; i < c.cells; ++i) cells.emplace_back(2 + i * 3, 5, c.id);
    // Each other limited kind gets exactly its quota so that it draws nothing surprising.
    const int quota = c.id == 9 ? 3 : (c.id == 7 ? 2 : 1);
    rc->RoomIDsLoaded(gridText(0, cells));
    rc->RoomDoorsLoaded("");
    rc->rng = eng::SeededRandom(11);
    rc->loadMap();

    // The same draws by hand: the bound is the remaining count minus one.
    eng::SeededRandom expected(11);
    std::vector<int> columns;
    for (auto& [col, r, v] : cells) columns.push_back(col);
    // The order in which the ids are thinned. Only the tested id occurs in the table, so the other
    // three find no cells and must not use up a draw.
    const std::vector<int> order = {6, 4, 9, 7};
    std::vector<int> keptColumns;
    for (int id : order) {
        if (id != c.id) continue;
        for (int i = 0; i < quota && !columns.empty(); ++i) {
            // With four cells the bound is 3 and the draw gives place 0, 1 or 2. The cell drawn is
            // taken out before the next draw, so no cell can be kept twice; with one cell left the
            // bound is 0 and the draw has to give 0.
            const int k = expected.below(static_cast<int>(columns.size()) - 1);
            keptColumns.push_back(columns[static_cast<size_t>(k)]);
            columns.erase(columns.begin() + k);
        }
    }
    int kept = 0;
    for (auto& [col, r, v] : cells) {
        const int now = rc->roomIDs[col][r];
        const bool isKept = std::find(keptColumns.begin(), keptColumns.end(), col) != keptColumns.end();
        // A cell that loses its limited id becomes an ordinary room with id 1 and not an empty
        // cell.
        EXPECT_EQ(now, isKept ? c.id : 1) << "column " << col;
        kept += now == c.id;
    }
    EXPECT_EQ(kept, c.kept);
}

// The counts at or below the quota matter as much as those above it: three cells of id 9 all stay,
// while a fourth brings the number back to 3.
INSTANTIATE_TEST_SUITE_P(LimitedIds, Thinning,
                         ::testing::Values(ThinCase{6, 1, 1}, ThinCase{6, 2, 1}, ThinCase{6, 4, 1},
                                           ThinCase{4, 3, 1}, ThinCase{9, 3, 3}, ThinCase{9, 4, 3},
                                           ThinCase{7, 2, 2}, ThinCase{7, 4, 2}));

TEST_F(MapScene, WithTwoCellsOfALimitedIdTheFirstInScanOrderIsKept) {
    for (int seed = 1; seed < 40; ++seed) {
        // Listed with the later cell first, so the result depends on the scan of the grid. The
        // bound for two cells is 1, which makes the draw 0 whatever the seed, and the first cell
        // in scan order is kept.
        rc->RoomIDsLoaded(gridText(0, {{3, 9, 6}, {3, 2, 6}}));  // (3,2) comes first: column-major
        rc->RoomDoorsLoaded("");
        rc->rng = eng::SeededRandom(static_cast<uint64_t>(seed));
        rc->loadMap();
        EXPECT_EQ(rc->roomIDs[3][2], 6);
        EXPECT_EQ(rc->roomIDs[3][9], 1);
    }
}

// --- fit test and template choice ---------------------------------------------------

TEST(FitTest, EveryDoorOfTheCellMustBeADoorOfTheTemplate) {
    // `t` is the template's door value, `m` the cell's. Both must lie between 1 and 15, and each
    // bit of m must be set in t: 13 (8 + 4 + 1) covers 5 (4 + 1), but 14 (8 + 4 + 2) lacks the 1.
    // The range matters on its own: -1 has the bit for m = 1 set and is refused all the same.
    struct Case {
        int t, m;
        bool fits;
    };
    const Case cases[] = {
        {5, 5, true},   {7, 5, true},  {13, 5, true}, {15, 5, true}, {1, 5, false}, {4, 5, false},
        {10, 5, false}, {15, 0, false}, {0, 1, false}, {16, 1, false}, {-1, 1, false}, {15, 24, false},
        {15, -3, false}, {8, 8, true}, {2, 3, false}, {3, 3, true},   {15, 15, true}, {14, 15, false},
    };
    for (const Case& c : cases) EXPECT_EQ(mapbuild::fits(c.t, c.m), c.fits) << c.t << " vs " << c.m;
}

TEST_F(MapScene, TemplateChoiceDrawsOnlyWhereAListHasCandidates) {
    // A special set stands two places below its id, so id 12 looks at entry 10. Its door value 3
    // does not cover the cell's 12 (4 + 8), and the cell goes without a set.
    rc->SpecialDekosets.assign(20, nullptr);
    rc->SpecialDekosets[10] = makeSet("Special10", 3);
    rc->SpezailRooms.assign(11, nullptr);
    rc->SpezailRooms[2] = makeSet("Fixed2", 15);
    rc->EmptyDekosets = {makeSet("Only5", 5)};
    rc->RoomIDsLoaded(gridText(0, {{0, 0, 1}, {1, 0, 1}, {2, 0, 12}, {3, 0, 27}, {4, 0, 1}}));
    // Door values from left to right: 5 fits the one empty set, 24 picks a fixed room, 12 and 3
    // belong to cells without a usable set, and 0 is no door at all.
    rc->RoomDoorsLoaded(table({"5,24,12,3,0"}));
    rc->loadMap();
    EXPECT_EQ(rc->map[0][0]->dekosetprefab->name(), "Only5");
    EXPECT_EQ(rc->map[1][0]->dekosetprefab->name(), "Fixed2");
    EXPECT_FALSE(rc->map[2][0]->dekosetprefab);  // the special set lacks a door
    EXPECT_FALSE(rc->map[3][0]->dekosetprefab);
    EXPECT_FALSE(rc->map[4][0]->dekosetprefab);  // door value 0
    // Counting draws guards the seed's meaning: if a fixed room or an empty choice drew as well,
    // the cells after it would get other rooms from the same seed.
    EXPECT_EQ(rc->rndCount, 1);  // the single candidate still cost a draw; nothing else did
}

TEST_F(MapScene, TheSameSeedGivesTheSameMap) {
    // The four sets all cover door value 5, D's 7 being 4 + 2 + 1, so each of the 600 cells has a
    // real choice and two seeds giving the same names would be a very unlikely chance.
    rc->EmptyDekosets = {makeSet("A", 15), makeSet("B", 15), makeSet("C", 15), makeSet("D", 7)};
    const std::string ids = gridText(1), doors = gridText(5);
    auto namesFor = [&](int seed) {
        rc->RoomIDsLoaded(ids);
        rc->RoomDoorsLoaded(doors);
        // The generator is started again for each map. Without this the second map would go on
        // from where the first one's draws ended and differ even for the same seed.
        rc->rng = eng::SeededRandom(static_cast<uint64_t>(seed));
        rc->loadMap();
        std::string names;
        for (int c = 0; c < 30; ++c)
            for (int r = 0; r < 20; ++r) names += rc->map[c][r]->dekosetprefab->name();
        return names;
    };
    EXPECT_EQ(namesFor(3), namesFor(3));
    EXPECT_NE(namesFor(3), namesFor(4));
}

// Feeds the same tables, lists and seed to the controller and to mapbuild::build, then compares
// ids, door values, chosen sets and the state of both generators. The table is mixed on purpose:
// limited ids above their quota, special sets that fit and that do not, fixed rooms, and door
// values that allow no set.
TEST_F(MapScene, TheBuilderAloneMakesTheControllersMapWithTheSameDraws) {
    rc->EmptyDekosets = {makeSet("A", 15), makeSet("B", 7), makeSet("C", 13), makeSet("D", 5)};
    rc->NPCDekosets = {makeSet("Bar", 15, "NPCRoom"), makeSet("Cafe", 5, "NPCRoom")};
    rc->SpecialDekosets.assign(20, nullptr);
    rc->SpecialDekosets[4] = makeSet("Vault", 5);   // id 6
    rc->SpecialDekosets[2] = makeSet("Office", 3);  // id 4: lacks a door of mask 5
    rc->SpezailRooms.assign(11, nullptr);
    rc->SpezailRooms[0] = makeSet("Square", 15);
    // Triples of column, row and value. The two 20s ask for the fixed room, while 0 and -2 are no
    // valid door values and leave their cells without a set.
    std::vector<std::tuple<int, int, int>> idCells, doorCells{{0, 3, 20}, {9, 9, 20}, {4, 4, 0}, {5, 4, -2}};
    for (int i = 0; i < 4; ++i) idCells.emplace_back(i * 7, 1, 6);
    for (int i = 0; i < 3; ++i) idCells.emplace_back(2 + i * 5, 2, 4);
    for (int i = 0; i < 5; ++i) idCells.emplace_back(1 + i * 6, 6, 9);
    for (int i = 0; i < 4; ++i) idCells.emplace_back(3 + i * 4, 8, 7);
    for (int i = 0; i < 6; ++i) idCells.emplace_back(i * 5, 12, 16 + i % 3);
    const std::string ids = gridText(1, idCells), doors = gridText(5, doorCells);

    rc->RoomIDsLoaded(ids);
    rc->RoomDoorsLoaded(doors);
    rc->rng = eng::SeededRandom(23);
    rc->loadMap();

    eng::SeededRandom rng(23);
    const mapbuild::Sets sets{rc->EmptyDekosets, rc->EnemyDekosets, rc->SpecialDekosets, rc->NPCDekosets,
                              rc->SpezailRooms};
    const mapbuild::Built built = mapbuild::build(maptable::splitLines(ids), maptable::splitLines(doors), sets, rng);
    EXPECT_EQ(built.roomIDs, rc->roomIDs);
    int fromLists = 0;
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 20; ++r) {
            ASSERT_TRUE(built.map[c][r] && rc->map[c][r]);
            EXPECT_EQ(built.map[c][r]->DoorMask, rc->map[c][r]->DoorMask);
            // Compares the shared pointers, so both sides must have chosen the very same set and
            // not merely one of the same name.
            EXPECT_EQ(built.map[c][r]->dekosetprefab, rc->map[c][r]->dekosetprefab) << c << ", " << r;
            const auto& t = built.map[c][r]->dekosetprefab;
            // Fixed rooms are taken without a draw, so "Square" is left out; every other set found
            // here came from a list and cost one.
            fromLists += t && t->name() != "Square";
        }
    // One draw per cell kept of a limited id (1 + 1 + 3 + 2) and one per cell
    // given a set from a list, the single special sets included.
    EXPECT_EQ(built.draws, 7 + fromLists);
    EXPECT_EQ(built.draws, rc->rndCount);
    // The counters could agree while one side drew uncounted, so the next number of each generator
    // is compared too.
    EXPECT_EQ(rng.nextU32(), rc->rng.nextU32());  // both generators stand at the same draw
    EXPECT_EQ(built.map[0][3]->dekosetprefab->name(), "Square");
    EXPECT_FALSE(built.map[4][4]->dekosetprefab);
    EXPECT_FALSE(built.map[5][4]->dekosetprefab);
}

TEST(MapBuild, TheSameSeedGivesTheSameGridAndAnotherSeedAnother) {
    mapbuild::Sets sets;
    for (const char* name : {"A", "B", "C", "D", "E"}) sets.EmptyDekosets.push_back(makeSet(name, 15));
    const auto lines = maptable::splitLines(gridText(1)), doors = maptable::splitLines(gridText(15));
    auto names = [&](uint64_t seed) {
        eng::SeededRandom rng(seed);
        const mapbuild::Built b = mapbuild::build(lines, doors, sets, rng);
        // 30 columns by 20 rows with id 1 throughout: no limited id to thin, and one draw per cell
        // for its set.
        EXPECT_EQ(b.draws, 600);
        std::string out;
        for (const auto& column : b.map)
            for (const auto& room : column) out += room->dekosetprefab->name();
        return out;
    };
    EXPECT_EQ(names(9), names(9));
    EXPECT_NE(names(9), names(10));
}

// A seed given by the player's settings or a test passes through unchanged. Zero asks for a fresh
// one, which is random, so the range is checked over fifty tries rather than one value.
TEST(MapBuild, ASeedOfZeroIsReplacedByOneFromOneTo999) {
    EXPECT_EQ(mapbuild::seedOrFresh(412), 412);
    for (int i = 0; i < 50; ++i) {
        const int32_t seed = mapbuild::seedOrFresh(0);
        EXPECT_GE(seed, 1);
        EXPECT_LE(seed, 999);
    }
}

// --- showing rooms and moving -----------------------------------------------------

namespace {
// A 3 x 3 block of rooms at columns 1..3, rows 1..3 with doors all round
// inside the block, every cell on the given list.
std::string blockDoors(int inner = 15) {
    // Bit 1 leads to the next column, 2 to the next row, 4 to the previous column and 8 to the
    // previous row. The corner (1, 1) thus has 3 (1 + 2) and the edge (2, 1) has 7 (1 + 2 + 4).
    // `inner` replaces the value of the middle cell (2, 2) alone; its neighbours keep their doors
    // towards it.
    return gridText(0, {{1, 1, 3}, {2, 1, 7}, {3, 1, 6}, {1, 2, 11}, {2, 2, inner}, {3, 2, 14},
                        {1, 3, 9}, {2, 3, 13}, {3, 3, 12}});
}
}  // namespace

// The same four ways are numbered as a walk from 1 to 4, a door bit, a side from 0 to 3 and a tag.
// Each row looks one way up by all four and expects the same answers, so a change to one numbering
// cannot drift from the others. A higher row lies towards -z, and the player arrives on the side
// opposite to the way walked: going +x ends at x = -3.5.
TEST(Directions, EveryNumberingOfTheFourWaysAgrees) {
    struct Row {
        int walk, door, side;
        const char* tag;
        int dc, dr;
        eng::Vec3 axis, arrival;
        int oppositeDoor;
    };
    const Row rows[] = {
        {1, 1, 0, "Door1", 1, 0, {1.f, 0.f, 0.f}, {-3.5f, 0.022f, 0.f}, 4},
        {2, 2, 1, "Door2", 0, 1, {0.f, 0.f, -1.f}, {0.f, 0.022f, 3.5f}, 8},
        {3, 4, 2, "Door4", -1, 0, {-1.f, 0.f, 0.f}, {3.5f, 0.022f, 0.f}, 1},
        {4, 8, 3, "Door8", 0, -1, {0.f, 0.f, 1.f}, {0.f, 0.022f, -3.5f}, 2},
    };
    for (const Row& r : rows) {
        // The lookups return an empty optional for a number that names no way, hence the ASSERT
        // before each use.
        const std::optional<Direction> found[] = {Direction::fromWalk(r.walk), Direction::fromDoor(r.door),
                                                  Direction::fromSide(r.side), Direction::fromDoorTag(r.tag)};
        for (const auto& d : found) {
            ASSERT_TRUE(d) << r.tag;
            EXPECT_EQ(d->walk(), r.walk);
            EXPECT_EQ(d->door(), r.door);
            EXPECT_EQ(d->side(), r.side);
            EXPECT_STREQ(d->doorTag(), r.tag);
            EXPECT_EQ(d->step().column, r.dc);
            EXPECT_EQ(d->step().row, r.dr);
            EXPECT_EQ(d->axis(), r.axis);
            EXPECT_EQ(d->arrival(), r.arrival);
            EXPECT_EQ(d->opposite().door(), r.oppositeDoor);
        }
    }
    for (int n : {0, 5, -1}) EXPECT_FALSE(Direction::fromWalk(n)) << n;
    // A door number must be a single bit of the four: 3 is two doors at once and 16 is beyond
    // them.
    for (int n : {0, 3, 5, 16, -1}) EXPECT_FALSE(Direction::fromDoor(n)) << n;
    for (int n : {4, -1}) EXPECT_FALSE(Direction::fromSide(n)) << n;
    for (const char* tag : {"Door3", "door1", "Door", ""}) EXPECT_FALSE(Direction::fromDoorTag(tag)) << tag;
}

TEST_F(MapScene, MaskFiveShowsTwoDoorsAndWallsUpTheOthers) {
    // Leaves no set with fewer doors to choose, so the shown room really has four doors of which
    // two must be walled up.
    rc->EmptyDekosets = {makeSet("Empty15", 15)};
    // Set before build(), because the room shown first is the one this cell names; here it is the
    // middle of the block, whose door value is 5.
    rc->currRoom = std::make_shared<Cell>(Cell{2, 2});
    build(gridText(1), blockDoors(5));
    auto* d = shown()->getComponent<Dekoset>();
    EXPECT_TRUE(d->Doors[0]->activeSelf());
    EXPECT_TRUE(d->Doors[2]->activeSelf());
    EXPECT_FALSE(d->Doors[1]->activeSelf());
    EXPECT_FALSE(d->Doors[3]->activeSelf());
    EXPECT_TRUE(d->Walls[1]->activeSelf());
    EXPECT_TRUE(d->Walls[3]->activeSelf());
    // Where the door stays the wall piece must stay hidden, or it would stand in the doorway.
    EXPECT_FALSE(d->Walls[0]->activeSelf());
}

TEST_F(MapScene, AFixedRoomKeepsEveryDoor) {
    rc->SpezailRooms.assign(11, nullptr);
    rc->SpezailRooms[0] = makeSet("Fixed0", 15);
    rc->currRoom = std::make_shared<Cell>(Cell{2, 2});
    // The door value 20 selects the fixed room and is not a mask here. Read as bits it would leave
    // the door of bit 4 and wall up the other three.
    build(gridText(0), gridText(0, {{2, 2, 20}}));
    auto* d = shown()->getComponent<Dekoset>();
    for (int side = 0; side < 4; ++side) EXPECT_TRUE(d->Doors[static_cast<size_t>(side)]->activeSelf());
}

namespace {

// An 8 x 8 floor with a walker; the +x door's wall piece stands across the
// room at x = 3.
eng::TemplatePtr walkersSet() {
    // The floor is one unit thick and centred at -0.5, so its top lies at y = 0, the height at
    // which the tests ask about the mesh.
    eng::TemplatePtr set = makeSet("Walkers15", 15);
    eng::Object& floor = set->create("floor");
    floor.setLocalPosition({0.f, -0.5f, 0.f});
    floor.addComponent<eng::BoxCollider>().size = {8.f, 1.f, 8.f};
    set->create("walker").addComponent<eng::NavAgent>();
    // makeSet leaves the wall hidden, so its collider counts for the mesh only in a room that
    // walls up the +x door. There it covers x from 2.8 to 3.2 over the full depth of the floor,
    // which takes the point at x = 3 off the mesh.
    eng::Object& wall = *set->root().getComponent<Dekoset>()->Walls[0];
    wall.setLocalPosition({3.f, 1.5f, 0.f});
    wall.addComponent<eng::BoxCollider>().size = {0.4f, 3.f, 8.f};
    return set;
}

}  // namespace

// A room with a walker bakes its mesh once per set and door value: a later
// fresh room of the same cell walks on the first one's mesh, which is what
// it would have baked itself; another door value, whose wall stands in the
// doorway, has its own.
TEST_F(MapScene, RoomsWithWalkersBakeOneMeshPerSetAndDoorValue) {
    eng::TemplatePtr set = walkersSet();
    rc->EmptyDekosets = {set};
    // (1,1) and (2,1) keep the +x door open, (3,1) walls it up.
    build(gridText(1), gridText(0, {{1, 1, 1}, {2, 1, 5}, {3, 1, 4}}));

    // Returns the mesh the shown room's walker uses. Comparing these pointers tells a shared mesh
    // from one that was baked again.
    auto walkersMesh = [&] { return shown()->findChild("walker")->getComponent<eng::NavAgent>()->mesh; };
    const eng::NavMesh* firstMesh = walkersMesh();
    ASSERT_NE(firstMesh, nullptr);
    EXPECT_TRUE(firstMesh->onMesh({3.f, 0.f, 0.f}));
    rc->ChangeRoom(1);
    // Door values 1 and 5 both leave the +x door open, yet the meshes are separate: they are kept
    // by door value and not by the shape that results.
    const eng::NavMesh* secondMesh = walkersMesh();
    EXPECT_NE(secondMesh, firstMesh) << "another door value";
    rc->ChangeRoom(1);
    EXPECT_FALSE(walkersMesh()->onMesh({3.f, 0.f, 0.f})) << "the wall stands in the doorway";
    rc->ChangeRoom(4);  // the kept room
    EXPECT_EQ(walkersMesh(), secondMesh);
    // The first cell's room was dropped on the second step out, so this is a new instance. Its
    // walker still gets the first mesh, which therefore has to outlive the room it was baked from.
    rc->ChangeRoom(4);  // a fresh room of the first cell, its first instance gone
    driver.step();
    ASSERT_EQ(walkersMesh(), firstMesh);

    eng::NavMesh baked;
    // Bakes the shown room independently, with the controller's own rule for what to leave out, as
    // the measure for the shared mesh.
    ASSERT_TRUE(baked.build(*shown(), &RoomController::MovesWithoutABody));
    EXPECT_EQ(baked.stats().polygons, firstMesh->stats().polygons);
    EXPECT_EQ(baked.stats().colliders, firstMesh->stats().colliders);
    // Samples the floor in steps of 0.3, so a difference in shape is found even where the numbers
    // of polygons and colliders agree.
    for (float x = -3.9f; x < 4.f; x += 0.3f)
        for (float z = -3.9f; z < 4.f; z += 0.3f)
            ASSERT_EQ(baked.onMesh({x, 0.f, z}), firstMesh->onMesh({x, 0.f, z})) << x << " " << z;
    const eng::NavPath a = baked.findPath({-3.f, 0.f, -3.f}, {3.5f, 0.f, 3.f});
    const eng::NavPath b = firstMesh->findPath({-3.f, 0.f, -3.f}, {3.5f, 0.f, 3.f});
    EXPECT_EQ(a.corners, b.corners);
}

// Once the map stands, idle frames bake the meshes its rooms with walkers
// need: a first visit then walks on one baked before it (a table added to
// the set afterwards is not in it), and a room already visited, or its twin
// of the same door value, is not baked again.
TEST_F(MapScene, RoomsWithWalkersGetTheirMeshesBakedAheadInIdleFrames) {
    eng::TemplatePtr set = walkersSet();
    rc->EmptyDekosets = {set};
    // The start (1,1) keeps the +x door, (2,1) and (4,1) wall it up, (3,1) keeps it.
    build(gridText(1), gridText(0, {{1, 1, 1}, {2, 1, 4}, {3, 1, 5}, {4, 1, 4}}));
    driver.step(3);
    // False says that there was nothing left to bake, so the frames stepped above have done the
    // work already.
    EXPECT_FALSE(rc->BakeNextWalkableMeshAhead()) << "two door values left to bake, one a frame";

    eng::Object& table = set->create("table");
    table.setLocalPosition({-2.f, 0.5f, 0.f});
    table.addComponent<eng::BoxCollider>().size = {1.f, 1.f, 1.f};
    auto walkersMesh = [&] { return shown()->findChild("walker")->getComponent<eng::NavAgent>()->mesh; };
    // The test moves by calling ChangeRoom itself, so it can go on to +x out of a cell whose value
    // 4 has no door there; what matters is that the next cell has a room.
    rc->ChangeRoom(1);
    const eng::NavMesh* walled = walkersMesh();
    ASSERT_NE(walled, nullptr);
    EXPECT_FALSE(walled->onMesh({3.f, 0.f, 0.f})) << "the wall stands in the doorway";
    EXPECT_TRUE(walled->onMesh({-2.f, 0.f, 0.f})) << "baked before the table came";
    // The counter-check: baked now, the same room does lose the table's place. Without this the
    // earlier result could just mean that the table never blocked anything.
    eng::NavMesh now;
    ASSERT_TRUE(now.build(*shown(), &RoomController::MovesWithoutABody));
    EXPECT_FALSE(now.onMesh({-2.f, 0.f, 0.f}));

    rc->ChangeRoom(1);
    EXPECT_TRUE(walkersMesh()->onMesh({-2.f, 0.f, 0.f})) << "the third cell's value was baked ahead too";
    rc->ChangeRoom(1);
    EXPECT_EQ(walkersMesh(), walled) << "the twin of the second cell";
}

// What the copy made ahead gives the mesh is what the room change's own
// instance gives it, for every shipped set with walkers and every door value.
TEST_F(MapScene, TheCopyMadeAheadGathersWhatTheShownRoomWould) {
    std::vector<std::string> problems;
    const RoomLists lists = loadRoomLists(testing_support::sourceDir() + "/assets/rooms", &problems);
    // Stops before the loop on a loading problem, since a set that failed to load would otherwise
    // be left out of the comparison unnoticed.
    ASSERT_TRUE(problems.empty()) << problems.front();
    build(gridText(1), blockDoors());
    int compared = 0;
    for (const eng::TemplatePtr& set : lists.distinct()) {
        if (!eng::NavSurface::HasAgents(set->root())) continue;
        for (int32_t mask : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20}) {
            SCOPED_TRACE(set->name() + " doors " + std::to_string(mask));
            // Writes the record straight into the grid, so any set can be shown with any door
            // value without passing the fit test.
            rc->map[2][1] = std::make_shared<Room>(Room{set, nullptr, mask});
            rc->currRoom = std::make_shared<Cell>(Cell{2, 1});
            // Zero is no door, so the room of the current cell is made anew in place from the
            // record just written.
            rc->ChangeRoom(0);  // as the change baked it
            const eng::NavGeometry shownRoom = shown()->getComponent<eng::NavSurface>()->gather();
            const eng::NavGeometry ahead = RoomController::FreshWalkableGeometry(*set, mask);
            EXPECT_EQ(ahead.verts, shownRoom.verts);
            EXPECT_EQ(ahead.tris, shownRoom.tris);
            EXPECT_EQ(ahead.areas, shownRoom.areas);
            EXPECT_EQ(ahead.colliders, shownRoom.colliders);
            // Lets the replaced instance be destroyed and the new one run before the next pair.
            driver.step();
            ++compared;
        }
    }
    // Without a set that has walkers the loop would compare nothing and the test would pass empty.
    EXPECT_GT(compared, 0) << "no shipped set has walkers";
}

TEST_F(MapScene, SteppingStraightBackReusesTheKeptRoom) {
    build(gridText(1), blockDoors());
    eng::Object* first = shown();
    rc->ChangeRoom(1);
    EXPECT_EQ(cellNow(), (Cell{2, 1}));
    // The room just left is hidden and not destroyed, which is what makes the return to the same
    // instance possible.
    EXPECT_FALSE(first->activeSelf());
    // Walking to +x puts the player just inside the -x door, and the way back below ends at +3.5.
    EXPECT_EQ(player->object().position(), eng::Vec3(-3.5f, 0.022f, 0.f));
    rc->ChangeRoom(4);
    EXPECT_EQ(shown(), first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(cellNow(), (Cell{1, 1}));
    EXPECT_EQ(player->object().position(), eng::Vec3(3.5f, 0.022f, 0.f));
}

TEST_F(MapScene, TwoStepsOutAndTwoBackReuseOnlyTheMiddleRoom) {
    build(gridText(1), blockDoors());
    // The Ref turns null when its object is destroyed, so it can be asked after the room is gone,
    // where a plain pointer could not.
    eng::Ref<eng::Object> first(shown());
    rc->ChangeRoom(1);
    eng::Ref<eng::Object> middle(shown());
    rc->ChangeRoom(1);
    driver.step();  // the first room's instance is destroyed at the frame's end
    EXPECT_FALSE(first);
    rc->ChangeRoom(4);
    EXPECT_EQ(shown(), middle.get());
    rc->ChangeRoom(4);
    // One room back is kept, not two: the first cell has to be built again, and comparing with the
    // middle room shows that the second step did change rooms.
    EXPECT_NE(shown(), middle.get());
    EXPECT_EQ(cellNow(), (Cell{1, 1}));
}

TEST_F(MapScene, ARefusedMoveStillSetsTheLastDirection) {
    // Cell (3,1) has a door +x into column 4, which has no room.
    build(gridText(1), gridText(0, {{1, 1, 1}, {2, 1, 5}, {3, 1, 4}}));
    eng::Object* first = shown();
    rc->ChangeRoom(1);
    eng::Object* middle = shown();
    Capture cap;
    rc->ChangeRoom(2);  // row 2: no room
    EXPECT_TRUE(cap.contains("Fehler"));
    // The refused move has overwritten the 1 of the last real one. Door 4 is then no longer seen
    // as the way straight back, since the opposite of 2 is 8, and the first cell gets a fresh
    // instance although its old one was still kept.
    EXPECT_EQ(rc->lastDirection, 2);
    EXPECT_EQ(shown(), middle);
    EXPECT_EQ(cellNow(), (Cell{2, 1}));
    rc->ChangeRoom(4);
    EXPECT_NE(shown(), first);  // a fresh instance
    EXPECT_EQ(cellNow(), (Cell{1, 1}));
}

TEST_F(MapScene, AnOddDirectionRecreatesTheRoomInPlace) {
    build(gridText(1), blockDoors());
    game->SaveCurrRoomStats();
    // A second handle on the current record, so it can be recognised after the change.
    auto before = game->CurrRoom;
    eng::Object* first = shown();
    player->object().setPosition({1.f, 0.f, 1.f});
    // 3 is two door bits at once and no way out. The room is replaced by a new instance, while
    // cell and player position stay.
    rc->ChangeRoom(3);
    EXPECT_NE(shown(), first);
    EXPECT_EQ(cellNow(), (Cell{1, 1}));
    EXPECT_EQ(player->object().position(), eng::Vec3(1.f, 0.f, 1.f));
    // Even a change in place moves the record of the room on: what was the current one becomes the
    // last.
    EXPECT_EQ(game->LastRoom, before);
}

TEST_F(MapScene, BulletsGoAtEveryChangeEvenARefusedOne) {
    build(gridText(1), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    for (int i = 0; i < 3; ++i) driver.world().createObject("bullet").setTag("bullet");
    rc->ChangeRoom(8);  // refused: outside the grid's rooms
    // Destroyed objects leave the world at the end of the frame, so the count is taken after a
    // step.
    driver.step();
    EXPECT_TRUE(driver.world().findObjectsWithTag("bullet").empty());
}

TEST_F(MapScene, StreetAmbiencePlaysOnlyInStreets) {
    rc->EmptyDekosets = {makeSet("Street", 15, "Street")};
    rc->NPCDekosets = {makeSet("Bar", 15, "NPCRoom")};
    // Id 1 draws from the streets, id 16 from the characters' list, so the row is street, street,
    // bar.
    build(gridText(0, {{1, 1, 1}, {2, 1, 1}, {3, 1, 16}}), gridText(0, {{1, 1, 1}, {2, 1, 5}, {3, 1, 4}}));
    EXPECT_TRUE(ambience->isPlaying());
    driver.run(1.0);
    const float t = ambience->time();
    rc->ChangeRoom(1);  // street again: keeps playing where it was
    EXPECT_TRUE(ambience->isPlaying());
    // A second of the loop has passed, so a clip started again would stand near 0 instead.
    EXPECT_NEAR(ambience->time(), t, 1e-4);
    rc->ChangeRoom(1);  // the bar
    EXPECT_EQ(cellNow(), (Cell{3, 1}));
    EXPECT_EQ(shown()->tag(), "NPCRoom");
    EXPECT_FALSE(ambience->isPlaying());
    rc->ChangeRoom(4);  // straight back into the kept street
    EXPECT_TRUE(ambience->isPlaying());
}

// --- reapplying room state ------------------------------------------------------

struct EnemyCase {
    // `value` is the number recorded for the cell, `opponents` how many gunmen the room has, and
    // `hidden` the state expected for each in child order.
    int value;
    int opponents;
    std::vector<bool> hidden;
};

void PrintTo(const EnemyCase& c, std::ostream* os) {
    *os << "value " << c.value << " with " << c.opponents << " opponents";
}

class EnemyRooms : public MapScene, public ::testing::WithParamInterface<EnemyCase> {};

// The value is recorded before the room exists. The step after the change gives the fresh room its
// first run, in which it reapplies the value.
TEST_P(EnemyRooms, HideOpponentsByTheRoomValue) {
    const EnemyCase c = GetParam();
    rc->EnemyDekosets = {makeSet("Gunmen", 15, "EnemyRoom", std::vector<std::string>(static_cast<size_t>(c.opponents), "Enemy"))};
    game->rooms[2][1] = c.value;
    build(gridText(0, {{1, 1, 1}, {2, 1, 20}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    std::vector<bool> hidden;
    for (eng::Object* child : shown()->children())
        if (child->compareTag("Enemy")) hidden.push_back(!child->activeSelf());
    EXPECT_EQ(hidden, c.hidden) << "value " << c.value;
}

// Not a plain bit mask: 1 and 2 both hide the first, 3 the first two, 4 the third, 5 the first and
// third, 6 the second and third, 7 all three. The values 8 and 9 hide nobody here. With one
// gunman, value 3 hides him and the places beyond him are ignored.
INSTANTIATE_TEST_SUITE_P(
    Values, EnemyRooms,
    ::testing::Values(EnemyCase{0, 3, {false, false, false}}, EnemyCase{1, 3, {true, false, false}},
                      EnemyCase{2, 3, {true, false, false}}, EnemyCase{3, 3, {true, true, false}},
                      EnemyCase{3, 1, {true}}, EnemyCase{4, 3, {false, false, true}},
                      EnemyCase{5, 3, {true, false, true}}, EnemyCase{6, 3, {false, true, true}},
                      EnemyCase{7, 3, {true, true, true}}, EnemyCase{8, 3, {false, false, false}},
                      EnemyCase{9, 2, {false, false}}));

// A dog or a hazard the detective runs into is removed; a fresh room leaves
// out that one, not "the first".
class TouchedOpponent : public MapScene, public ::testing::WithParamInterface<const char*> {};

TEST_P(TouchedOpponent, AFreshRoomLeavesOutTheOneTouched) {
    const std::string tag = GetParam();
    rc->EnemyDekosets = {makeSet("Pair", 15, "EnemyRoom", {tag, tag})};
    build(gridText(0, {{1, 1, 1}, {2, 1, 20}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    auto pair = [&] {
        std::vector<eng::Object*> out;
        for (eng::Object* k : shown()->children())
            if (k->compareTag(tag)) out.push_back(k);
        return out;
    };
    rc->ChangeRoom(1);
    driver.step();
    ASSERT_EQ(pair().size(), 2u);
    // Calls the collision directly on the second of the pair, so the outcome does not hang on
    // physics bringing the two together.
    player->onCollisionEnter(*pair()[1]);
    driver.step();
    // Read by the value's rule alone, a 2 would hide the first one, as it does for gunmen. That
    // the second is missing below shows that the room also knows which one was touched.
    EXPECT_EQ(game->rooms[2][1], 2);
    // Door 0 in between makes the start room anew and so gives up the kept room. Going 4 and then
    // 1 would step back into the old instance and test nothing about a fresh one.
    for (int door : {4, 0, 1}) {  // out, the start room made anew, in afresh
        rc->ChangeRoom(door);
        driver.step();
    }
    ASSERT_EQ(pair().size(), 2u);
    EXPECT_TRUE(pair()[0]->activeSelf());
    EXPECT_FALSE(pair()[1]->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(DogsAndHazards, TouchedOpponent, ::testing::Values("Dog", "Ball"),
                         [](const auto& info) { return std::string(info.param); });

// Value 3 hides the first two of the kind it applies to. That kind is the balls here, so both go
// while the dog between them in child order stays.
TEST_F(MapScene, BallsTakeTheValueWhenThereAreNoGunmenAndDogsAreThenIgnored) {
    rc->EnemyDekosets = {makeSet("Hazards", 15, "EnemyRoom", {"Ball", "Dog", "Ball"})};
    game->rooms[2][1] = 3;
    build(gridText(0, {{1, 1, 1}, {2, 1, 20}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    std::vector<bool> active;
    for (eng::Object* child : shown()->children())
        if (child->compareTag("Ball") || child->compareTag("Dog")) active.push_back(child->activeSelf());
    EXPECT_EQ(active, (std::vector<bool>{false, true, false}));
}

TEST_F(MapScene, OtherRoomKindsReapplyTheirOwnState) {
    auto twinRoom = makeSet("Twins", 15, "NPCRoom", {"NPC", "NPC"});
    // The twin is the last child because makeSet adds the contents last. She carries both forms,
    // with the later one switched off until the room's state swaps them.
    twinRoom->root().children().back()->addComponent<PosZwillingPWDialogue>();
    auto& after = twinRoom->root().children().back()->addComponent<PosZwillingAfterPW>();
    after.setEnabled(false);
    rc->NPCDekosets = {twinRoom};
    rc->SpecialDekosets.assign(20, nullptr);
    // Entry 0 answers id 2 and entry 1 id 3, the ids given to the third and fourth columns below.
    rc->SpecialDekosets[0] = makeSet("Shop", 15, "PickUp", {"Collectable", "Collectable"});
    rc->SpecialDekosets[1] = makeSet("Door", 15, "Armor", {"Enemy", "Skellet"});
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}, {3, 1, 2}, {4, 1, 3}}),
          gridText(0, {{1, 1, 1}, {2, 1, 5}, {3, 1, 5}, {4, 1, 4}}));
    // Recorded after the map is built but before these rooms are entered, which is early enough: a
    // room reads its value when it is shown.
    game->rooms[2][1] = 1;
    game->NotepadGiven = true;
    game->rooms[3][1] = 1;
    game->rooms[4][1] = 8;

    rc->ChangeRoom(1);
    driver.step();
    auto kids = shown()->children();
    std::vector<eng::Object*> npcs;
    for (auto* k : kids)
        if (k->compareTag("NPC")) npcs.push_back(k);
    ASSERT_EQ(npcs.size(), 2u);
    // Value 1 sends the ordinary character away, but not the twin, whose change hangs on
    // NotepadGiven.
    EXPECT_FALSE(npcs[0]->activeSelf());  // a character who left
    EXPECT_TRUE(npcs[1]->activeSelf());   // the twin changes form instead
    EXPECT_FALSE(npcs[1]->getComponent<PosZwillingPWDialogue>()->enabled());
    EXPECT_TRUE(npcs[1]->getComponent<PosZwillingAfterPW>()->enabled());

    rc->ChangeRoom(1);
    driver.step();
    std::vector<bool> items;
    for (auto* k : shown()->children())
        if (k->compareTag("Collectable")) items.push_back(k->activeSelf());
    // In a pick-up room value 1 takes away the first item and leaves the second.
    EXPECT_EQ(items, (std::vector<bool>{false, true}));

    rc->ChangeRoom(1);
    driver.step();
    eng::Object* skeleton = shownTagged("Skellet");
    eng::Object* guard = shownTagged("Enemy");
    ASSERT_TRUE(skeleton && guard);
    // Value 8 puts the skeleton at this fixed place; the bouncer beside him is not touched by it.
    EXPECT_EQ(skeleton->localPosition(), eng::Vec3(3.f, 0.015f, -1.5f));
    EXPECT_TRUE(skeleton->getComponent<eng::BoxCollider>()->enabled());
    EXPECT_TRUE(guard->activeSelf());  // 9 would have let him go
}

// The facts the room values cannot hold: value 1 in the twin's room may be a
// shot bystander, and a skeleton's 8 overwrites the armoured bouncer's 9.
struct FactCase {
    const char* label;
    int32_t value;
    bool fact;     // NotepadGiven for the twin's room, ArmorPassed for the bouncers'
    bool changed;  // the twin in her after form / the armoured bouncer gone
};

void PrintTo(const FactCase& c, std::ostream* os) { *os << c.label; }

// Names the cases of a table by their labels.
struct ByLabel {
    // Works for any case struct with a `label`. The labels use underscores instead of spaces
    // because gtest accepts only letters, digits and underscores in such names.
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.label;
    }
};

class TwinRoomFacts : public MapScene, public ::testing::WithParamInterface<FactCase> {};
class BouncerRoomFacts : public MapScene, public ::testing::WithParamInterface<FactCase> {};

// Varies the room value and the story fact separately. The twin's form must follow the fact and
// the other character the value: with value 1 and no fact he is gone and she is unchanged, with
// value 2 and the fact he is there and she has changed.
TEST_P(TwinRoomFacts, TheTwinsFormFollowsTheHandOverAndTheOthersTheValue) {
    const FactCase c = GetParam();
    auto twinRoom = makeSet("Twins", 15, "NPCRoom", {"NPC", "NPC"});
    eng::Object& twin = *twinRoom->root().children().back();
    twin.addComponent<PosZwillingPWDialogue>();
    twin.addComponent<PosZwillingAfterPW>().setEnabled(false);
    rc->NPCDekosets = {twinRoom};
    game->rooms[2][1] = c.value;
    game->NotepadGiven = c.fact;
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    std::vector<eng::Object*> npcs;
    for (auto* k : shown()->children())
        if (k->compareTag("NPC")) npcs.push_back(k);
    ASSERT_EQ(npcs.size(), 2u);
    EXPECT_EQ(npcs[0]->activeSelf(), c.value != 1);
    EXPECT_TRUE(npcs[1]->activeSelf());
    EXPECT_EQ(npcs[1]->getComponent<PosZwillingAfterPW>()->enabled(), c.changed);
    EXPECT_EQ(npcs[1]->getComponent<PosZwillingPWDialogue>()->enabled(), !c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwinRoomFacts,
    ::testing::Values(FactCase{"nothing_yet", 0, false, false},
                      FactCase{"a_bystander_shot", 1, false, false},
                      FactCase{"handed_over", 1, true, true},
                      FactCase{"handed_over_then_a_dog", 2, true, true}),
    ByLabel());

// Paying the informant writes no room value: a fresh instance of his room
// shows his paid form from the fact alone, and a shot informant stays away.
class InformantRoomFacts : public MapScene, public ::testing::WithParamInterface<FactCase> {};

// The two dialogues are exclusive: once he is paid the first is off and the money form on. Value 1
// hides him, but the forms are still swapped underneath, which is why the last case expects both.
TEST_P(InformantRoomFacts, ThePaidInformantSpeaksInHisPaidForm) {
    const FactCase c = GetParam();
    auto hideaway = makeSet("Hideaway", 15, "NPCRoom", {"NPC"});
    eng::Object& informant = *hideaway->root().children().back();
    informant.addComponent<InfromantDialogue>();
    informant.addComponent<InformantDialogueMoney>().setEnabled(false);
    rc->NPCDekosets = {hideaway};
    game->rooms[2][1] = c.value;
    game->InformantPaid = c.fact;
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    eng::Object* shownInformant = shownTagged("NPC");
    ASSERT_TRUE(shownInformant);
    EXPECT_EQ(shownInformant->activeSelf(), c.value != 1);
    EXPECT_EQ(shownInformant->getComponent<InformantDialogueMoney>()->enabled(), c.changed);
    EXPECT_EQ(shownInformant->getComponent<InfromantDialogue>()->enabled(), !c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InformantRoomFacts,
    ::testing::Values(FactCase{"not_paid", 0, false, false}, FactCase{"paid", 0, true, true},
                      FactCase{"paid_then_shot", 1, true, true}),
    ByLabel());

// The bouncer goes by ArmorPassed, the skeleton's place by value 8. When 8 has overwritten 9 the
// value no longer tells that the bouncer was passed, and the fact alone keeps him away.
TEST_P(BouncerRoomFacts, ThePassedBouncerStaysGoneWhateverTheSkeletonWrote) {
    const FactCase c = GetParam();
    rc->SpecialDekosets.assign(20, nullptr);
    rc->SpecialDekosets[1] = makeSet("Door", 15, "Armor", {"Enemy", "Skellet"});
    game->rooms[2][1] = c.value;
    game->ArmorPassed = c.fact;
    build(gridText(0, {{1, 1, 1}, {2, 1, 3}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    eng::Object* guard = nullptr;
    eng::Object* skeleton = nullptr;
    for (auto* k : shown()->children()) {
        if (k->compareTag("Enemy")) guard = k;
        if (k->compareTag("Skellet")) skeleton = k;
    }
    ASSERT_TRUE(guard && skeleton);
    EXPECT_EQ(guard->activeSelf(), !c.changed);
    EXPECT_EQ(skeleton->localPosition() == eng::Vec3(3.f, 0.015f, -1.5f), c.value == 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BouncerRoomFacts,
    ::testing::Values(FactCase{"nothing_yet", 0, false, false},
                      FactCase{"passed", 9, true, true},
                      FactCase{"skeleton_beaten", 8, false, false},
                      FactCase{"passed_then_skeleton_beaten", 8, true, true}),
    ByLabel());

// A continued game hides the opponents its save names for the cell; a save
// from before the names keeps the room value's rule.
struct NamedRemovalCase {
    // `names` is what the save lists for the cell, left empty for a save without such a list;
    // `hidden` is expected in child order.
    const char* label;
    int value;
    std::vector<std::string> names;
    std::vector<bool> hidden;
};

void PrintTo(const NamedRemovalCase& c, std::ostream* os) { *os << c.label; }

class ContinuedEnemyRoom : public MapScene, public ::testing::WithParamInterface<NamedRemovalCase> {};

// Writes a save, lets the game continue from it and walks into the gunmen's room. Where names are
// listed they decide and the value is ignored; without them the value's rule holds.
TEST_P(ContinuedEnemyRoom, HidesExactlyTheOpponentsTheSaveNames) {
    const NamedRemovalCase& c = GetParam();
    rc->EnemyDekosets = {makeSet("Gunmen", 15, "EnemyRoom", {"Enemy", "Enemy", "Enemy"})};
    GameData d;
    d.HP = 2;
    // One flat list for 30 columns of 20 rows, with a cell at column * 20 + row, so the room at
    // (2, 1) is entry 41.
    d.rooms = std::make_shared<std::vector<int32_t>>(600, 0);
    (*d.rooms)[2 * 20 + 1] = c.value;
    d.currRoom = std::make_shared<Cell>(Cell{1, 1});
    if (!c.names.empty()) d.StoryFacts.OpponentsRemoved = {{2, 1, c.names}};
    ASSERT_TRUE(d.SaveXml((dir.path() / "SaveFile.xml").string()));
    // Set before build(), because the save is loaded in place of a new game as the game starts.
    driver.world().createObject("UIMain").addComponent<UIMain>().LoadGame = true;
    build(gridText(0, {{1, 1, 1}, {2, 1, 20}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    std::vector<bool> hidden;
    for (eng::Object* child : shown()->children())
        if (child->compareTag("Enemy")) hidden.push_back(!child->activeSelf());
    EXPECT_EQ(hidden, c.hidden);
}

// The last two cases separate names from values: by value 3 the first two would be hidden, not the
// first and third, and value 2 would hide one and not all. The order of the names makes no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Saves, ContinuedEnemyRoom,
    ::testing::Values(NamedRemovalCase{"older_save", 2, {}, {true, false, false}},
                      NamedRemovalCase{"the_second", 2, {"Enemy1"}, {false, true, false}},
                      NamedRemovalCase{"first_and_third", 3, {"Enemy0", "Enemy2"}, {true, false, true}},
                      NamedRemovalCase{"all_three", 2, {"Enemy2", "Enemy1", "Enemy0"}, {true, true, true}}),
    ByLabel());

// The safe goes by the riddle's flag, which outlives every instance of its room.
class VaultSafe : public MapScene, public ::testing::WithParamInterface<bool> {};

TEST_P(VaultSafe, AFreshVaultShowsTheSafeAsTheRiddleLeftIt) {
    const bool opened = GetParam();
    auto vault = makeSet("Vault", 15, "Armor", {"Enemy", "Safe"});
    // The safe has its dialogues side by side, with the one for the opened state off, as a vault
    // not yet solved would start.
    eng::Object& safe = *vault->root().children().back();
    safe.addComponent<SaveDialogue>();
    safe.addComponent<SaveNotizbuch>();
    safe.addComponent<SaveOpend>().setEnabled(false);
    rc->SpecialDekosets.assign(20, nullptr);
    rc->SpecialDekosets[1] = vault;
    build(gridText(0, {{1, 1, 1}, {2, 1, 3}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    player->object().getComponent<riddleController>()->SaveOpened = opened;
    // Door 0 in the start room gives up the kept vault, so the last step builds a new one and its
    // state can come from the riddle's flag alone.
    for (int door : {1, 4, 0, 1}) {  // in, out, a fresh room in between, in afresh
        rc->ChangeRoom(door);
        driver.step();
    }
    ASSERT_EQ(cellNow(), (Cell{2, 1}));
    eng::Object* shownSafe = shownTagged("Safe");
    ASSERT_TRUE(shownSafe);
    EXPECT_EQ(shownSafe->getComponent<SaveDialogue>()->enabled(), !opened);
    EXPECT_EQ(shownSafe->getComponent<SaveOpend>()->enabled(), opened);
    // The notebook's dialogue is on in both cases; the flag swaps just the other two.
    EXPECT_TRUE(shownSafe->getComponent<SaveNotizbuch>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(LockedOrOpened, VaultSafe, ::testing::Values(false, true));

// A shot bystander stays gone when the room instance he fell in is shown
// again; a fresh instance goes by the room's value, which npc3 never writes.
struct RevisitCase {
    const char* label;
    bool npc3;
};

void PrintTo(const RevisitCase& c, std::ostream* os) { *os << c.label; }

class ShotBystanderRevisited : public MapScene, public ::testing::WithParamInterface<RevisitCase> {};

// Shoots one of two characters, then returns twice: straight back into the kept instance and into
// a fresh one. In the kept room the one shot stays hidden in both cases. Where the shot was
// recorded, the room value also removes the other character and holds for the fresh room; for npc3
// nothing is recorded, so the fresh room has him back alive.
TEST_P(ShotBystanderRevisited, GoneStraightBackAndAfterAnyOtherRouteUnlessNothingWasRecorded) {
    const bool npc3 = GetParam().npc3;
    auto bar = makeSet("Bar", 15, "NPCRoom", {"NPC", "NPC"});
    // The last two children are the characters, since doors and walls were created before them.
    const auto& kids = bar->root().children();
    if (npc3)
        kids[kids.size() - 2]->addComponent<::npc3>();
    else
        kids[kids.size() - 2]->addComponent<npc1>();
    kids.back()->addComponent<npc2>();
    rc->NPCDekosets = {bar};
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    rc->ChangeRoom(1);
    driver.step();
    eng::Object* const kept = shown();
    eng::Object* shot = shownTagged("NPC");
    eng::Object& bullet = driver.world().createObject("Bullet");
    bullet.setTag("bullet");
    // Watches for the bullet's destruction. It has hit and is hidden, but must still be found and
    // removed by the next room change.
    eng::Ref<eng::Object> bulletLeft = &bullet;
    shot->getComponent<Bystander>()->onCollisionEnter(bullet);

    rc->ChangeRoom(4);
    driver.step();
    EXPECT_FALSE(bulletLeft) << "the hidden bullet outlived the room change";
    rc->ChangeRoom(1);  // straight back: the same instance
    driver.step();
    ASSERT_EQ(shown(), kept);
    EXPECT_FALSE(shot->activeSelf());
    std::vector<eng::Object*> npcs;
    for (auto* k : shown()->children())
        if (k->compareTag("NPC")) npcs.push_back(k);
    ASSERT_EQ(npcs.size(), 2u);
    EXPECT_EQ(npcs[1]->activeSelf(), npc3) << "a recorded shot empties the room of its characters";

    rc->ChangeRoom(0);  // the cell afresh
    // The second frame gives the fresh room time to run and reapply its value before its
    // characters are looked at.
    driver.step(2);
    ASSERT_NE(shown(), kept);
    eng::Object* again = shownTagged("NPC");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->activeSelf(), npc3);
    if (npc3) {
        EXPECT_TRUE(again->getComponent<Bystander>()->enabled());
        EXPECT_FALSE(again->getComponent<Bystander>()->dead);
    }
}

INSTANTIATE_TEST_SUITE_P(Bystanders, ShotBystanderRevisited,
                         ::testing::Values(RevisitCase{"recorded", false}, RevisitCase{"npc3", true}),
                         ByLabel());

TEST_F(MapScene, TheBoxFollowsThePlayersChanges) {
    build(gridText(1), blockDoors());
    (*game->boxRoom) = Cell{2, 1};
    // With the cell set above this is the whole record of the box. No box object exists until the
    // player enters that cell and boxtmp is made from the prefab.
    game->boxPosition = {1.f, 0.25f, 1.f};
    rc->ChangeRoom(1);
    driver.step();
    ASSERT_TRUE(rc->boxtmp);
    EXPECT_EQ(rc->boxtmp->parent(), shown());
    EXPECT_EQ(rc->boxtmp->position(), eng::Vec3(1.f, 0.25f, 1.f));
    rc->boxtmp->setPosition({-2.f, 0.25f, 0.5f});  // pushed around
    rc->ChangeRoom(2);
    driver.step();
    // Leaving the room writes the box's present place into the record, so the push just made is
    // not lost.
    EXPECT_EQ(game->boxPosition, eng::Vec3(-2.f, 0.25f, 0.5f));
    rc->ChangeRoom(8);  // straight back: the kept room, its box still in it, no new one
    driver.step();
    int boxes = 0;
    // The kept room still has its box, so a second one made from the record would bring the count
    // to 2.
    for (auto* k : shown()->children()) boxes += k->compareTag("Collectable");
    EXPECT_EQ(boxes, 1);
    // From (2, 1) by way of (1, 1), (1, 2) and (2, 2), and back. The old instance has been dropped
    // on the way, so the box must come from the record, at the place it was pushed to.
    for (int door : {4, 2, 1, 8}) {  // round the block, back into the box's cell afresh
        rc->ChangeRoom(door);
        driver.step();
    }
    EXPECT_EQ(cellNow(), (Cell{2, 1}));
    ASSERT_TRUE(rc->boxtmp);
    EXPECT_EQ(rc->boxtmp->parent(), shown());
    EXPECT_EQ(rc->boxtmp->position(), eng::Vec3(-2.f, 0.25f, 0.5f));
}

// The start room reapplies only the box: put down there, it shows again in a
// fresh instance of the room and in the room a continued game opens in.
class StartRoomBox : public MapScene, public ::testing::WithParamInterface<bool> {};

TEST_P(StartRoomBox, ShowsWhereTheRecordSaysItLies) {
    const bool continued = GetParam();
    const eng::Vec3 at{-1.5f, 0.25f, 2.f};
    // Entry 0 is the room for door value 20, which the start cell gets below; its tag marks it as
    // the start room.
    rc->SpezailRooms = {makeSet("Office", 15, "StartRoom", {"NPC"})};
    game->rooms[1][1] = 1;  // would send a character away in any other room
    // Both ways have to lead to the same picture. The continued game reads the box's cell and
    // place from the save, while the other drops the box and walks far enough away for the room to
    // be made anew.
    if (continued) {
        GameData d;
        d.HP = 2;
        d.currRoom = std::make_shared<Cell>(Cell{1, 1});
        d.boxRoom = std::make_shared<Cell>(Cell{1, 1});
        d.boxPostion = at;
        d.rooms = std::make_shared<std::vector<int32_t>>(600, 0);
        (*d.rooms)[1 * 20 + 1] = 1;
        ASSERT_TRUE(d.SaveXml((dir.path() / "SaveFile.xml").string()));
        driver.world().createObject("UIMain").addComponent<UIMain>().LoadGame = true;
    }
    build(gridText(1), gridText(0, {{1, 1, 20}, {2, 1, 5}, {3, 1, 4}}));
    driver.step();
    ASSERT_TRUE(shown()->compareTag("StartRoom"));
    if (!continued) {
        game->DropBox(at);
        // Two rooms out and two back: one step out and back would show the kept room, in which the
        // dropped box simply still lies.
        for (int door : {1, 1, 4, 4}) {  // out and back, the office afresh
            rc->ChangeRoom(door);
            driver.step();
        }
    }
    ASSERT_EQ(cellNow(), (Cell{1, 1}));
    ASSERT_TRUE(rc->boxtmp) << "no box in the start room";
    EXPECT_EQ(rc->boxtmp->parent(), shown());
    EXPECT_EQ(rc->boxtmp->position(), at);
    // The recorded 1 hides a character in the other characters' rooms, so one who still stands
    // here shows that this room takes nothing but the box from its state.
    EXPECT_TRUE(shownTagged("NPC")->activeSelf()) << "the start room reapplied more than its box";
}

INSTANTIATE_TEST_SUITE_P(WalkedBackOrContinued, StartRoomBox, ::testing::Values(false, true));

TEST_F(MapScene, AContinuedGameWithTheBoxCarriedShowsNoSecondBox) {
    // A record that carries the box but names no cell for it, in the cell
    // where a new game's box waits.
    GameData d;
    d.HP = 2;
    // The save says twice that the box is carried, by flag and by inventory, and leaves its cell
    // unset. The room must not take that gap as a reason to put the box down here.
    d.box = true;
    d.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Box});
    d.currRoom = std::make_shared<Cell>(Cell{12, 15});
    ASSERT_TRUE(d.SaveXml((dir.path() / "SaveFile.xml").string()));
    driver.world().createObject("UIMain").addComponent<UIMain>().LoadGame = true;
    build(gridText(1), gridText(0, {{12, 15, 1}, {13, 15, 4}}));
    driver.step();  // the room's Dekoset reapplies the recorded state
    ASSERT_EQ(cellNow(), (Cell{12, 15}));
    ASSERT_TRUE(shown());
    EXPECT_TRUE(player->CarryingBox);
    EXPECT_FALSE(rc->boxtmp);
    // Checks the children as well as boxtmp, so a box made without being noted there would be
    // found too.
    for (auto* k : shown()->children()) EXPECT_FALSE(k->compareTag("Collectable")) << k->name();
}

// --- the trace ---------------------------------------------------------------------

TEST_F(MapScene, TheTraceListsEachRoomEnteredOnceAsItStandsAfterItsStateIsReapplied) {
    auto twinRoom = makeSet("Twins", 15, "NPCRoom", {"NPC", "NPC"});
    eng::Object& twin = *twinRoom->root().children().back();
    twin.addComponent<PosZwillingPWDialogue>();
    twin.addComponent<PosZwillingAfterPW>().setEnabled(false);
    twin.addComponent<eng::BoxCollider>();  // the engine's own: not listed
    // Created as a child of the twin and not of the room, to show that the trace looks below the
    // first level, and hidden, to show that hidden objects are listed.
    eng::Object& bag = twinRoom->create("Bag", &twin);  // deeper down, and hidden
    bag.setTag("Collectable");
    bag.setLocalPosition({0.5f, 0.022f, -1.f});
    bag.setActive(false);
    rc->NPCDekosets = {twinRoom};

    const std::string file = (dir.path() / "trace.jsonl").string();
    // The trace is opened before the map is built, so the start room's entry is in the file as
    // well.
    ASSERT_TRUE(driver.world().addSystem<eng::Trace>(driver.world()).open(file));
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    game->rooms[2][1] = 1;  // the character left
    game->NotepadGiven = true;  // and the twin changed form
    driver.step();
    rc->ChangeRoom(1);  // a fresh room: traced once it has first run
    driver.step(2);
    rc->ChangeRoom(4);  // the kept rooms, straight back and forth
    // No frame runs between the last two changes, yet the trace has an entry for each: a kept room
    // is recorded when it is shown, without waiting for a first run.
    rc->ChangeRoom(1);
    driver.step(2);

    std::vector<nlohmann::json> rooms;
    std::ifstream in(file);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        const auto e = nlohmann::json::parse(line);
        events.push_back(e["event"]);
        if (e["event"] == "room") rooms.push_back(e);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start", "room", "room", "room", "room"}));
    ASSERT_EQ(rooms.size(), 4u);
    // Cell and door of each entry in order. The start room was not entered through a door and has
    // 0.
    const std::vector<std::pair<Cell, int>> entered{{{1, 1}, 0}, {{2, 1}, 1}, {{1, 1}, 4}, {{2, 1}, 1}};
    for (size_t i = 0; i < rooms.size(); ++i) {
        EXPECT_EQ(rooms[i]["cell"].get<Cell>(), entered[i].first) << i;
        EXPECT_EQ(rooms[i]["door"], entered[i].second) << i;
    }
    EXPECT_EQ(rooms[1]["set"], "Twins");
    for (size_t i : {1u, 3u}) {
        const nlohmann::json& objects = rooms[i]["objects"];
        // The two characters and the bag. Doors, wall pieces and the twin's collider are not
        // listed.
        ASSERT_EQ(objects.size(), 3u) << i;
        EXPECT_EQ(objects[0]["tag"], "NPC");
        EXPECT_EQ(objects[0]["active"], false) << "the character who left is hidden";
        EXPECT_EQ(objects[1]["kinds"], nlohmann::json::array({"PosZwillingAfterPW"}));
        // The forms are split by whether they are enabled: "kinds" has those in force, "off" those
        // switched off. The object itself is active, which is recorded apart from them.
        EXPECT_EQ(objects[1]["off"], nlohmann::json::array({"PosZwillingPWDialogue"}));
        EXPECT_EQ(objects[1]["active"], true);
        EXPECT_EQ(objects[2]["name"], "Bag");
        EXPECT_EQ(objects[2]["active"], false);
        EXPECT_EQ(objects[2]["at"], nlohmann::json::array({0.5, 0.022, -1.0}));
    }
}

// Talking objects carry no tag of their own (the safe, the gramophone): their
// dialogue trigger lists them, hidden or not, in the room's order, once.
TEST(RoomTrace, ListsEveryObjectThatCanBeTalkedToWhateverItsTag) {
    SceneDriver driver;
    eng::World& w = driver.world();
    eng::Object& room = w.createObject("vault");
    w.createObject("Guard", &room).setTag("Enemy");
    w.createObject("Desk", &room);  // furniture: not listed
    eng::Object& safe = w.createObject("Safe", &room);
    // One dialogue off and one on, so the safe has an entry in both lists but is itself listed
    // once.
    safe.addComponent<SaveDialogue>().setEnabled(false);
    safe.addComponent<SaveOpend>();
    // Sits on a shelf, which is not listed itself, and is hidden; neither may keep it out of the
    // trace.
    eng::Object& gramophone = w.createObject("Gramophone", &w.createObject("Shelf", &room));
    gramophone.addComponent<GramophonDialogue>();
    gramophone.setActive(false);
    eng::Object& npc = w.createObject("Npc", &room);
    npc.setTag("NPC");
    npc.addComponent<npc1>();

    // Builds the members of a trace entry directly from a room, a cell and a door, with no
    // controller or file involved.
    const auto members = roomTraceMembers(room, {4, 5}, 2);
    std::vector<std::string> names;
    for (const auto& o : members["objects"]) names.push_back(o["name"]);
    // The order is that of the room's tree, with the gramophone at its shelf's place between the
    // safe and the last character.
    EXPECT_EQ(names, (std::vector<std::string>{"Guard", "Safe", "Gramophone", "Npc"}));
    const auto& listed = members["objects"];
    EXPECT_EQ(listed[1]["tag"], safe.tag());
    EXPECT_EQ(listed[1]["kinds"], nlohmann::json::array({"SaveOpend"}));
    EXPECT_EQ(listed[1]["off"], nlohmann::json::array({"SaveDialogue"}));
    EXPECT_EQ(listed[2]["active"], false);
}

// --- what the first drawn frame of a room shows --------------------------------------

namespace {

// Walks through a door from inside the frame's per-frame step, where the
// player's door check does it.
class DoorWalker : public eng::ComponentOf<DoorWalker> {
public:
    RoomController* rc = nullptr;
    int door = 0;
    void update() override {
        // The order is cleared before ChangeRoom runs, so it is carried out once. Zero means idle
        // here, so this walker cannot ask for a room to be made anew.
        if (door) rc->ChangeRoom(std::exchange(door, 0));
    }
};

// Records, at the frame's draw step, which tagged objects of the shown room
// are visible.
class DrawProbe : public eng::System {
public:
    RoomController* rc = nullptr;
    std::string tag;
    std::vector<bool> visible;
    void draw(eng::World&) override {
        // Emptied at each draw, so after a step it holds what the latest frame showed and nothing
        // from the frames before.
        visible.clear();
        if (!rc || !rc->activeRoom) return;
        for (eng::Object* child : rc->activeRoom->children())
            if (child->compareTag(tag)) visible.push_back(child->activeInHierarchy());
    }
};

struct FirstFrameCase {
    const char* roomTag;
    std::vector<std::string> contents;
    int value;
    std::vector<bool> visible;
};

void PrintTo(const FirstFrameCase& c, std::ostream* os) { *os << c.roomTag << " with value " << c.value; }

}  // namespace

class FirstDrawnFrame : public MapScene, public ::testing::WithParamInterface<FirstFrameCase> {};

// The room is changed in the update and drawn in the same frame. Were the state reapplied only in
// the next one, objects already taken or defeated would flash up for a frame, and the probe would
// see them.
TEST_P(FirstDrawnFrame, AFreshRoomIsDrawnWithItsStateAlreadyReapplied) {
    const FirstFrameCase c = GetParam();
    // Id 16 picks from this list whatever the set is, while the root's tag decides how the state
    // is reapplied, so one list serves all the room kinds tested.
    rc->NPCDekosets = {makeSet("Next", 15, c.roomTag, c.contents)};
    game->rooms[2][1] = c.value;
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}}), gridText(0, {{1, 1, 1}, {2, 1, 4}}));
    auto& probe = driver.world().addSystem<DrawProbe>();
    probe.rc = rc;
    probe.tag = c.contents.front();
    auto& walker = driver.world().createObject("walker").addComponent<DoorWalker>();
    walker.rc = rc;
    walker.door = 1;
    // Exactly one step: a second would overwrite the probe's record with a frame in which a late
    // room had caught up.
    driver.step();
    ASSERT_EQ(cellNow(), (Cell{2, 1}));
    EXPECT_EQ(probe.visible, c.visible);
}

// For each kind a value that hides something: the first item, the one character, the first gunman,
// then the first two.
INSTANTIATE_TEST_SUITE_P(
    Values, FirstDrawnFrame,
    ::testing::Values(FirstFrameCase{"PickUp", {"Collectable", "Collectable"}, 1, {false, true}},
                      FirstFrameCase{"NPCRoom", {"NPC"}, 1, {false}},
                      FirstFrameCase{"EnemyRoom", {"Enemy", "Enemy", "Enemy"}, 2, {false, true, true}},
                      FirstFrameCase{"EnemyRoom", {"Enemy", "Enemy", "Enemy"}, 3, {false, false, true}}));

// --- a kept Armor room shown again --------------------------------------------------------

class KeptArmorRoom : public MapScene, public ::testing::WithParamInterface<int> {};

// The bouncers' room is left with the skeleton's collider off and the room's
// value changed while the player was in it; stepping straight back reapplies
// the value and ends with the collider on.
TEST_P(KeptArmorRoom, SteppingBackEndsWithTheSkeletonsColliderOn) {
    const int value = GetParam();
    rc->SpecialDekosets.assign(20, nullptr);
    rc->SpecialDekosets[1] = makeSet("Bouncers", 15, "Armor", {"Enemy", "Skellet"});
    build(gridText(1, {{2, 1, 3}}), blockDoors());
    rc->ChangeRoom(1);
    driver.step();
    ASSERT_EQ(shown()->tag(), "Armor");
    eng::Object* guard = shownTagged("Enemy");
    eng::Object* skeleton = shownTagged("Skellet");
    ASSERT_TRUE(guard && skeleton);
    auto* collider = skeleton->getComponent<eng::BoxCollider>();
    ASSERT_TRUE(collider->enabled());

    // Changed while the player is inside, so the room was first set up without it and the value
    // can take effect only on the way back.
    game->rooms[2][1] = value;
    // Any place other than the one value 8 assigns will do: it tells a skeleton put there by the
    // room from one left alone.
    skeleton->setLocalPosition({0.5f, 0.f, 0.5f});
    collider->setEnabled(false);
    rc->ChangeRoom(1);
    driver.step();
    // No step follows before the checks, so the state must be reapplied within the room change
    // itself and not in a later frame.
    rc->ChangeRoom(4);  // straight back: the kept instance
    ASSERT_EQ(shown(), &skeleton->root());
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(collider->isActiveAndEnabled());
    EXPECT_EQ(skeleton->localPosition(), value == 8 ? eng::Vec3(3.f, 0.015f, -1.5f) : eng::Vec3(0.5f, 0.f, 0.5f));
    // Each value has one effect: 9 removes the bouncer, 8 moves the skeleton, 0 does neither. The
    // collider comes on in all three cases.
    EXPECT_EQ(guard->activeSelf(), value != 9);
}

INSTANTIATE_TEST_SUITE_P(Values, KeptArmorRoom, ::testing::Values(0, 8, 9));

// The map marks a room where someone of the cast stands once it is seen, no
// talk needed; a talking object is nobody, and one who left or was shot
// leaves the room unmarked.
TEST_F(MapScene, TheMapMarksRoomsWherePeopleStandOnceSeen) {
    // Four rooms in a row: the start, the informant's, a study with a notebook that can be talked
    // to, and a second room from the informant's list whose character has left. They separate a
    // person from a talking object and from somebody who is gone.
    auto hideaway = makeSet("Hideaway", 15, "NPCRoom", {"NPC"});
    hideaway->root().children().back()->addComponent<InfromantDialogue>();
    rc->NPCDekosets = {hideaway};
    rc->SpecialDekosets.assign(20, nullptr);
    rc->SpecialDekosets[0] = makeSet("Study", 15, "PickUp", {"Collectable"});
    rc->SpecialDekosets[0]->root().children().back()->addComponent<Password1Found>();
    build(gridText(0, {{1, 1, 1}, {2, 1, 16}, {3, 1, 2}, {4, 1, 16}}),
          gridText(0, {{1, 1, 1}, {2, 1, 5}, {3, 1, 5}, {4, 1, 4}}));
    game->rooms[4][1] = 1;  // the character there has left

    const Casebook& book = game->casebook;
    auto marked = [&](int column) {
        // Gives null for a cell not yet visited, so an unseen room counts as unmarked.
        const auto* c = book.Visited(column, 1);
        // Two conditions: somebody was seen there, and by the casebook's present knowledge
        // somebody is still there. The second is what a later shot changes.
        return c && c->people && book.PeopleIn(*c);
    };
    for (int step = 0; step < 3; ++step) {
        rc->ChangeRoom(1);
        driver.step();
    }
    ASSERT_EQ(cellNow(), (Cell{4, 1}));
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2)) << "seen, never talked to";
    // The list of people known by talk is still empty, so the mark came from seeing the room.
    EXPECT_TRUE(book.People().empty());
    EXPECT_FALSE(marked(3)) << "a notebook is nobody";
    EXPECT_FALSE(marked(4)) << "nobody left there";

    // Back through the kept room and into the informant's: shot there, the mark goes.
    rc->ChangeRoom(4);
    driver.step();
    rc->ChangeRoom(4);
    driver.step();
    ASSERT_EQ(cellNow(), (Cell{2, 1}));
    EXPECT_TRUE(marked(2));
    // Noted by the character's name. The mark goes at once, without a frame or another visit.
    game->NoteShot("THE INFORMANT");
    EXPECT_FALSE(marked(2));
}
