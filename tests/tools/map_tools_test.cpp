// `tolvane map show` and `tolvane map check`: the printed map of a small
// table, each kind of problem the check reports, and every seed of the
// shipped map.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <set>
#include <sstream>

#include "content/map_check.h"
#include "content/map_defaults.h"
#include "content/rooms.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/template.h"
#include "engine/io/files.h"
#include "opponents/DogController.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/PatrollingEnemy.h"
#include "tests/support/env_guard.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "tools/map_commands.h"

#include <nlohmann/json.hpp>

namespace {

// Set up before main. sourceDir() makes its string on demand, so the order in which the globals of
// different source files are initialised does not matter here.
const std::string kAssets = testing_support::sourceDir() + "/assets";

// What one command left behind. The two streams are kept apart so that a test can demand an empty
// output and still look for the message among the errors.
struct ToolRun {
    int status = 0;
    std::string out, err;
};

// Runs `tolvane map ...` in-process with the shipped sets, or those of `assets`.
ToolRun runMap(std::vector<std::string> args, const std::string& assets = kAssets) {
    // This only ever turns quiet on: a run without the variable leaves the log as an earlier call
    // set it.
    if (std::getenv("TOLVANE_QUIET_LOG")) eng::log::setQuiet(true);
    // The variable belongs to the whole process and is replaced here even if it was set. It is
    // removed again after the parse, not put back to an earlier value, so two runs must not
    // overlap and a test cannot count on its own setting surviving a run.
    setenv("TOLVANE_ASSETS_DIR", assets.c_str(), 1);
    CLI::App app;
    std::ostringstream out, err;
    int status = 0;
    // The commands are tied to these locals before the parse, so status and both streams have to
    // live until it is over.
    tolvane::addMapCommands(app, status, out, err);
    // Callers pass only what follows "map": {"show", "--seed", "5"} is parsed as tolvane map show
    // --seed 5.
    args.insert(args.begin(), "map");
    // The pointers lead into the strings of args, so args must not grow or change from here until
    // the parse is done. The first entry stands for the program's name, which the parser does not
    // treat as an argument.
    std::vector<const char*> argv{"tolvane"};
    for (const auto& a : args) argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help as well as a usage error by throwing. exit() prints the
        // fitting text to one of the two streams and gives the exit code, 0 for help.
        status = app.exit(e, out, err);
    }
    unsetenv("TOLVANE_ASSETS_DIR");
    return {status, out.str(), err.str()};
}

using Grid = std::vector<std::vector<std::string>>;  // [row][column]

// 20 rows of 30 columns, with the row as the first index. Messages and helpers name a cell the
// other way round, column first: cell (15, 11) is g[11][15].
Grid grid(const std::string& fill) { return Grid(20, std::vector<std::string>(30, fill)); }

// Writes a grid as the tables are stored: commas between values and a line feed after each row,
// the last one included. A row without values becomes a bare line feed, which the case with an
// empty line relies on.
std::string text(const Grid& g) {
    std::string s;
    for (const auto& row : g) {
        for (size_t c = 0; c < row.size(); ++c) s += (c ? "," : "") + row[c];
        s += "\n";
    }
    return s;
}

// Binary mode keeps carriage returns and junk bytes as given. The stream is a temporary, so the
// file is flushed and closed when the statement ends, before a command reads it.
void writeFile(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

}  // namespace

// --- map show ---------------------------------------------------------------------------------

class MapShow : public ::testing::Test {
protected:
    // The first id row has five values, the last of them no number; the second has two. The door
    // table is shorter still: its second row stops after one value, which leaves cell (1, 1) with
    // an id but no door entry.
    void SetUp() override {
        // A short table: the builder reads what is there. Special and fixed
        // rooms only, so no draw decides a set.
        writeFile(dir.path() / "Map1_Raeume.csv", "2,27,0,5,x\n7,7\n");
        writeFile(dir.path() / "Map1_Tueren.csv", "1,20,0,4\n2\n");
    }
    testing_support::TempDir dir;
};

TEST_F(MapShow, PrintsTheSeedStartIdsDoorsAndRoomsOfEveryCell) {
    // The capture has to exist before the run, since the log lines are counted from it afterwards.
    eng::log::Capture log;
    const ToolRun r = runMap({"show", "--seed", "5", "--tables", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The expected grids start out as the printed defaults, 0 for ids and doors and "-" for no
    // room, and only cells that the tables fill are set. The "x" in column 4 is printed as 0, so
    // ids[0][4] keeps its default.
    Grid ids = grid("0"), doors = grid("0"), rooms = grid("-");
    ids[0][0] = "2", ids[0][1] = "27", ids[0][3] = "5", ids[1][0] = "7", ids[1][1] = "7";
    doors[0][0] = "1", doors[0][1] = "20", doors[0][3] = "4", doors[1][0] = "2";
    doors[1][1] = ".";  // an id above 0 that the door table does not reach: no record
    rooms[0][0] = "detective_office", rooms[0][1] = "town_square", rooms[0][3] = "dressing_room";
    rooms[1][0] = "doctors_office";
    // The whole output is compared, so the order of the parts counts: seed, start cell, then the
    // ids, doors and rooms, each under a title line.
    const std::string expected = "seed 5\nstart " + std::to_string(kStartColumn) + " " + std::to_string(kStartRow) +
                                 "\nids\n" + text(ids) + "doors\n" + text(doors) + "rooms\n" + text(rooms);
    EXPECT_EQ(r.out, expected);

    // The bad value and the missing thinned ids are the game's own log lines.
    EXPECT_EQ(log.count("GANGSTER ERROR (RoomController - 142): "), 1);
    EXPECT_EQ(log.count("too few cells of a limited kind"), 3);
}

TEST_F(MapShow, TheTerminalShowsWhatWasReadWrongAndNothingRoutine) {
    // As the program starts: every log line on the terminal.
    const testing_support::EnvGuard loud("TOLVANE_QUIET_LOG", std::nullopt);
    // The terminal is opened for everything, so a log line that slipped past the command would
    // land in the captured stderr.
    const eng::log::ScopedTerminal shown(eng::log::Terminal::Everything);
    ::testing::internal::CaptureStderr();
    const ToolRun r = runMap({"show", "--seed", "5", "--tables", dir.path().string()});
    // Nothing may go to the process's own stderr: the messages belong in the stream handed to the
    // command, where they are read below.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines;
    std::istringstream said(r.err);
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    // One line for the bad value and three for the thinned ids, the same counts as in the test
    // above. Asserting the number first keeps lines[0] valid.
    ASSERT_EQ(lines.size(), 4u) << r.err;
    EXPECT_EQ(lines[0], "GANGSTER ERROR (RoomController - 142): line 1: \"x\" is not a whole number");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("too few cells of a limited kind"), std::string::npos) << lines[i];
}

TEST_F(MapShow, SeedZeroDrawsASeedAsANewGameDoesAndPrintsIt) {
    const ToolRun drawn = runMap({"show", "--seed", "0", "--tables", dir.path().string()});
    ASSERT_EQ(drawn.status, 0);
    // The output starts with "seed N". The number begins at position 5 and ends at the first line
    // feed: in "seed 77" that is found at 7, so 7 - 5 = 2 digits are taken.
    const int seed = std::stoi(drawn.out.substr(5, drawn.out.find('\n') - 5));
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 999);
    // Running again with the printed number must give the same text throughout, which shows that
    // the seed printed is the one the map was built from.
    const ToolRun again = runMap({"show", "--seed", std::to_string(seed), "--tables", dir.path().string()});
    EXPECT_EQ(again.out, drawn.out);
}

TEST_F(MapShow, ATablesFolderWithoutTheTablesIsAnError) {
    const testing_support::TempDir empty;
    const ToolRun r = runMap({"show", "--seed", "3", "--tables", empty.path().string()});
    EXPECT_EQ(r.status, 1);
    // The failure has to come before any printing, so that half a map is not taken for a result.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
}

TEST(MapShowShipped, TheShippedMapPutsTheStartRoomAtTheStartCell) {
    const ToolRun r = runMap({"show", "--seed", "77"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    // 65 lines: the seed and the start cell, then three parts of one title and 20 rows each.
    ASSERT_EQ(all.size(), 2u + 3u * 21u);
    EXPECT_EQ(all[0], "seed 77");
    // Skips the 2 head lines, the 42 lines of the ids and doors parts and the title of the rooms.
    // With start row 11 this is all[56].
    const std::string& startRow = all[2 + 42 + 1 + static_cast<size_t>(kStartRow)];
    std::vector<std::string> cells;
    std::istringstream row(startRow);
    for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells[kStartColumn], "detective_office");
}

// --- map check ----------------------------------------------------------------------------------

namespace {

// Both tables as text rather than numbers, so that a case can put in values such as "+-5" or
// shorten a row.
struct Tables {
    Grid ids, doors;
};

// Splits the shipped files into values that text() can join again, so a case differs from the
// shipped map only where it changes a cell. Splitting with getline drops an empty value after a
// final comma: "1,2," gives two values.
Tables shippedTables() {
    Tables t;
    for (auto [file, target] : {std::pair{"Map1_Raeume.csv", &t.ids}, std::pair{"Map1_Tueren.csv", &t.doors}}) {
        std::istringstream in(eng::io::readWholeFile(kAssets + "/StreamingAssets/" + file).value_or(""));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> row;
            std::istringstream cells(line);
            for (std::string c; std::getline(cells, c, ',');) row.push_back(c);
            target->push_back(row);
        }
    }
    return t;
}

// Takes column before row, like the messages: set(t, 0, 5, "1", "4") writes to ids[5][0] and
// doors[5][0]. A null pointer leaves that table's value alone. The indexes are not checked, so the
// cell must exist in the grid.
void set(Tables& t, int c, int r, const char* id, const char* doors) {
    if (id) t.ids[static_cast<size_t>(r)][static_cast<size_t>(c)] = id;
    if (doors) t.doors[static_cast<size_t>(r)][static_cast<size_t>(c)] = doors;
}

// One way to spoil the shipped tables and the message it has to cause. Faults in the cells go
// through breakIt; faults in the file's form, such as its line ends, cannot be expressed in a grid
// and go through edit.
struct CheckCase {
    const char* name;
    std::function<void(Tables&)> breakIt;
    const char* line;                                        // a problem line that must be reported (a part of it)
    std::function<std::string(std::string)> edit = nullptr;  // applied to the id table's text
};

// GoogleTest finds this overload by the parameter's type and prints the name in its messages,
// where it would otherwise show the bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Used by TEST_P and by plain TEST_F tests alike. The plain ones must not call GetParam(), which
// has a value only in a parameterised test.
class MapCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    // Writes both tables and runs the check on them. The assets folder stays the default, so the
    // changed tables are judged against the shipped room sets. Only the id table passes through
    // edit.
    ToolRun check(const Tables& t, const std::function<std::string(std::string)>& edit = nullptr) {
        const std::string ids = text(t.ids);
        writeFile(dir.path() / "Map1_Raeume.csv", edit ? edit(ids) : ids);
        writeFile(dir.path() / "Map1_Tueren.csv", text(t.doors));
        return runMap({"check", "--tables", dir.path().string()});
    }
    testing_support::TempDir dir;
};

}  // namespace

// The ground for the cases below: the shipped tables have no problems even after being split and
// joined again, so what a case reports comes from its own change.
TEST_F(MapCheck, TheShippedTablesPass) {
    const ToolRun r = check(shippedTables());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "map check: no problems\n");
}

TEST_P(MapCheck, ReportsTheProblemOnALineOfItsOwn) {
    const CheckCase& c = GetParam();
    Tables t = shippedTables();
    // Called without a test for null, so a case that only edits the text still has to pass an
    // empty function.
    c.breakIt(t);
    const ToolRun r = check(t, c.edit);
    EXPECT_EQ(r.status, 1);
    std::istringstream lines(r.out);
    bool found = false;
    // One matching line is enough. A single change can cause several problems, for instance a door
    // removed from a cell also takes away the way back from its neighbour, so the other lines are
    // not compared.
    for (std::string l; std::getline(lines, l);) found = found || l.find(c.line) != std::string::npos;
    EXPECT_TRUE(found) << "wanted a line with: " << c.line << "\ngot:\n" << r.out;
}

// Doors are bits that add up: 1 leads east, 2 south, 4 west and 8 north, and row numbers grow to
// the south. Door 4 in column 0 therefore leaves the grid. A cell with doors 5 needs 4 and 1, so a
// set with only 4 lacks the 1; a cell with 10 needs 8 and 2, and a set with 7 lacks the 8. The
// case names become parts of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapCheck,
    ::testing::Values(CheckCase{"TooFewCellsOfALimitedId",
                                [](Tables& t) {
                                    // Turns all cells of id 6 into id 1, so the count in the
                                    // message falls to 0 while the map still wants to keep one.
                                    for (auto& row : t.ids)
                                        for (auto& v : row)
                                            if (v == "6") v = "1";
                                },
                                "has 0 cells of id 6; the map keeps 1"},
                      CheckCase{"ADoorOutOfTheGrid", [](Tables& t) { set(t, 0, 5, "1", "4"); },
                                "cell (0, 5): door 4 leads out of the grid"},
                      CheckCase{"ADoorWithoutAWayBack", [](Tables& t) { set(t, 16, 11, nullptr, "8"); },
                                "cell (15, 11): door 1 to cell (16, 11) has no way back (that cell has no door 4)"},
                      CheckCase{"ADoorIntoACellWithoutARoom", [](Tables& t) { set(t, 16, 7, nullptr, "0"); },
                                "cell (15, 7): door 1 leads to cell (16, 7), which cannot be entered"},
                      CheckCase{"ARoomTheStartCannotReach",
                                [](Tables& t) {
                                    set(t, 25, 2, "1", "1");
                                    set(t, 26, 2, "1", "4");
                                },
                                "cell (25, 2) ("},
                      CheckCase{"AStartCellWithoutTheStartRoom",
                                [](Tables& t) { set(t, kStartColumn, kStartRow, "1", nullptr); },
                                "the start cell (15, 11) may get"},
                      CheckCase{"TheStartRoomOnTheBoxCell", [](Tables& t) { set(t, 12, 15, "2", nullptr); },
                                "the box's cell (12, 15) may get detective_office, a StartRoom set"},
                      CheckCase{"ASpecialSetNoCellUses", [](Tables& t) { set(t, 18, 9, "1", nullptr); },
                                "SpecialDekosets[1] (flower_shop) is used by no cell"},
                      CheckCase{"AFixedRoomNoCellUses", [](Tables& t) { set(t, 11, 13, "1", "5"); },
                                "SpezailRooms[10] (harbour_road) is used by no cell"},
                      CheckCase{"ASpecialSetWithoutTheCellsDoor", [](Tables& t) { set(t, 18, 9, nullptr, "5"); },
                                "cell (18, 9) gets no room: id 3 asks for SpecialDekosets[1] (flower_shop) whose doors "
                                "4 lack some of the cell's 5"},
                      CheckCase{"AThinnedCellTheKeptSetDoesNotFit", [](Tables& t) { set(t, 8, 9, nullptr, "10"); },
                                "cell (8, 9) gets no room when it keeps its id: id 6 asks for SpecialDekosets[4] "
                                "(vault) whose doors 7 lack some of the cell's 10"},
                      CheckCase{"ALineOfTwentyNineValues", [](Tables& t) { t.ids[2].pop_back(); },
                                "Map1_Raeume.csv line 3: 29 values, not 30"},
                      CheckCase{"CarriageReturns", [](Tables&) {},
                                "Map1_Raeume.csv line 1: ends with a carriage return",
                                [](std::string s) {
                                    std::string out;
                                    // Both branches have to be strings for the conditional to have
                                    // one type; a plain char would not match the two characters of
                                    // the other branch.
                                    for (char ch : s) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                                    return out;
                                }},
                      CheckCase{"NoFinalLineFeed", [](Tables&) {}, "Map1_Raeume.csv: the last line has no line feed",
                                [](std::string s) { return s.substr(0, s.size() - 1); }},
                      CheckCase{"TwoSigns", [](Tables& t) { set(t, 3, 2, "+-5", nullptr); },
                                "Map1_Raeume.csv line 3, value 4: \"+-5\" is not a whole number"},
                      CheckCase{"AnEmptyLineInside", [](Tables& t) { t.ids[4].clear(); },
                                "Map1_Raeume.csv line 5 is empty; the game reads no line after it"}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds the check bytes that are no table at all and tests two limits on what it prints: how many
// lines, and which characters.
TEST_F(MapCheck, AJunkTableGivesAScreenfulOfPrintableLines) {
    // Binary bytes in lines of up to 20,000 bytes, never two line feeds in a row.
    eng::SeededRandom rng(5);
    // The generator has a fixed seed, so a failure comes back with the same bytes on the next run.
    std::string junk;
    while (junk.size() < 400000) {
        // At least one byte per line: an empty line would end the table early, and the junk after
        // it would not be read.
        const int32_t length = rng.range(1, 20000);
        for (int32_t i = 0; i < length; ++i) {
            const char ch = static_cast<char>(rng.below(256));
            // A drawn line feed becomes a comma, so lines end only where the loop below ends them.
            junk += ch == '\n' ? ',' : ch;
        }
        junk += '\n';
    }
    writeFile(dir.path() / "Map1_Raeume.csv", junk);
    writeFile(dir.path() / "Map1_Tueren.csv", text(shippedTables().doors));
    const ToolRun r = runMap({"check", "--tables", dir.path().string()});
    EXPECT_EQ(r.status, 1);

    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Forty problems and a closing line with the number of the rest.
    ASSERT_EQ(lines.size(), 41u) << r.out;
    for (const std::string& l : lines) {
        EXPECT_LT(l.size(), 160u) << l;
        // Bytes quoted from the table must reach the terminal in printable form, from the space up
        // to 0x7e. The cast makes the message show a byte such as 0xff as 255, not as a negative
        // number.
        for (char ch : l) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "byte " << int(static_cast<unsigned char>(ch));
    }
    // The count of the rest is every problem the check finds, less the forty shown.
    std::string why;
    // Reads the same two files again through the library, to count the problems without the
    // command's limit on lines.
    const auto tables = readMapTables(dir.path().string(), &why);
    ASSERT_TRUE(tables) << why;
    const RoomLists lists = loadRoomLists(kAssets + "/rooms", nullptr);
    const size_t all = checkSets(lists).size() + checkTables(lists, *tables, kStartColumn, kStartRow).size();
    // Keeps the subtraction below from wrapping around: the count is unsigned, and with fewer than
    // 41 problems there would be no closing line to compare.
    ASSERT_GT(all, 40u);
    EXPECT_EQ(lines.back(), "... and " + std::to_string(all - 40) + " more");
}

// The sets' builder recursed through every level: a deep nest crashed the check.
TEST_F(MapCheck, ASetNestedTenThousandDeepIsOneProblemLine) {
    namespace fs = std::filesystem;
    // Builds a whole assets folder in the temporary one, because this test spoils a room set and
    // not a table. The copies take the files directly in the two folders, which are not copied
    // recursively.
    fs::copy(kAssets + "/StreamingAssets", dir / "StreamingAssets");
    fs::copy(kAssets + "/rooms", dir / "rooms");
    // 10,000 opened objects, one leaf, then as many closing pairs. The text is put together in
    // plain loops, so making the file needs no deep recursion of its own.
    std::string nest;
    for (int i = 0; i < 10000; ++i) nest += R"({"name": "n", "children": [)";
    nest += R"({"name": "leaf"})";
    for (int i = 0; i < 10000; ++i) nest += "]}";
    writeFile(dir / "rooms" / "bar.json", R"({"children": [)" + nest + "]}");

    // Without --tables the command takes the tables from the assets folder, here the copied one.
    const ToolRun r = runMap({"check"}, dir.str());
    EXPECT_EQ(r.status, 1);
    // The line feed in the wanted text makes sure the message ends there and does not go on to
    // quote the nested input.
    EXPECT_NE(r.out.find("bar.json: brackets nested more than 100 deep\n"), std::string::npos) << r.out;
}

// After the changes neither neighbour opens towards cell (14, 2): (15, 2) has doors 3, east and
// south, but no 4 to the west, and (14, 3) has only 2, south, but no 8 to the north. The cell can
// be left but not entered.
TEST_F(MapCheck, ASeedOnWhichAStoryStepIsCutOffIsReportedByItsSeedStepAndCell) {
    // Cut one of the informant's candidate cells off the map: the seeds that
    // keep him there lose his step, the others do not.
    Tables t = shippedTables();
    set(t, 14, 2, nullptr, "1");  // only a door to the east, which has none back
    set(t, 15, 2, nullptr, "3");
    set(t, 14, 3, nullptr, "2");
    writeFile(dir.path() / "Map1_Raeume.csv", text(t.ids));
    writeFile(dir.path() / "Map1_Tueren.csv", text(t.doors));
    std::string why;
    auto tables = readMapTables(dir.path().string(), &why);
    ASSERT_TRUE(tables) << why;
    std::vector<std::string> errors;
    const RoomLists lists = loadRoomLists(kAssets + "/rooms", &errors);
    ASSERT_TRUE(errors.empty());
    // Asks for the seeds directly, not through the command: the cut itself breaks the rule about
    // ways back, and those table problems would mix with the ones wanted here. Seeds 1 to 40 are
    // enough to meet both outcomes.
    const auto problems = checkSeeds(lists, *tables, kStartColumn, kStartRow, 1, 40);
    std::set<std::string> seeds;
    for (const auto& p : problems) {
        EXPECT_EQ(p.rfind("seed ", 0), 0u) << p;
        // The part before the first colon, such as "seed 7", serves both to rebuild the expected
        // line and as the key looked up in the last loop.
        const std::string seed = p.substr(0, p.find(':'));
        EXPECT_EQ(p, seed +
                         ": step informant: cell (14, 2) (informant_hideaway) cannot be reached from the start "
                         "cell (15, 11) with the steps before it done");
        seeds.insert(seed);
    }
    // Some seeds must fail and some must pass. With none or all of them reported, the comparison
    // below would not show that the report follows the seed.
    EXPECT_FALSE(seeds.empty());
    EXPECT_LT(seeds.size(), 40u);
    // The cell is the one the build keeps on exactly those seeds.
    for (int seed = 1; seed <= 40; ++seed) {
        // The built map is indexed by column first, so rooms[14][2] is cell (14, 2); the grids of
        // this file would need [2][14]. The entry may be null, hence the test before name().
        const BuiltMap map = buildMap(lists, *tables, seed);
        const bool kept = map.rooms[14][2] && map.rooms[14][2]->name() == "informant_hideaway";
        // Compares in both directions: a seed that keeps the informant there must be reported, and
        // one that does not must be absent.
        EXPECT_EQ(kept, seeds.count("seed " + std::to_string(seed)) == 1) << seed;
    }
}

// --- the case, step by step, on a small map of its own --------------------------------------------

namespace {

using nlohmann::json;

// Five rooms around a start cell at (5, 10):
//
//   (5, 8)  hideout: the informant
//     |
//   (5, 9)  cellar: the skeleton bars his north door
//     |
//   (5, 10) office: the gramophone, the gun -- (6, 10) hall: the good twin, money,
//                                                 both notebooks, the record
//                                                 -- (7, 10) vault: the armoured
//                                                    bouncer, the safe behind him
//                                                    -- (8, 10) annex: empty
struct StoryMap {
    std::map<std::string, json> sets;
    // Gives a reference into the set's array, so changes through it change the map. It lasts only
    // until that array grows or shrinks.
    json& figure(const std::string& set, const std::string& name) {
        for (json& c : sets[set]["children"])
            if (c["name"] == name) return c;
        // Records a failure without stopping the test. The static null value below only gives the
        // reference something to refer to.
        ADD_FAILURE() << set << " has no " << name;
        static json none;
        return none;
    }
    void move(const std::string& from, const std::string& to, const std::string& name) {
        // A copy, not a reference: the erase shifts the elements of the array, and the figure is
        // still needed for the other set.
        json moved = figure(from, name);
        // The reference stays good when the last line looks up another set, since a std::map does
        // not move its entries.
        auto& children = sets[from]["children"];
        children.erase(std::remove(children.begin(), children.end(), moved), children.end());
        sets[to]["children"].push_back(moved);
    }
    void remove(const std::string& set, const std::string& name) {
        auto& children = sets[set]["children"];
        children.erase(std::remove(children.begin(), children.end(), figure(set, name)), children.end());
    }
    // What the figure bars, taken from its first component, where talker() puts the behaviour.
    // Text entries name figures or items in the same room, numbers are doors.
    json& blocks(const std::string& set, const std::string& name) {
        auto& c = figure(set, name)["components"][0];
        return c["blocks"];
    }
};

// Makes the Dekoset the first component; the door mask is later read from that place. In these
// braces a list of key and value pairs becomes an object, and the extra pair of braces around it
// makes an array with that object as its one element.
json room(const char* tag, int mask, json children) {
    return {{"tag", tag}, {"components", {{{"kind", "Dekoset"}, {"Doormask", mask}}}}, {"children", children}};
}
// The entries of more are merged into the one component, so a bouncer gets his "blocks" beside his
// kind. By default nothing is added.
json talker(const char* name, const char* kind, json more = json::object()) {
    json c = {{"kind", kind}};
    c.update(more);
    return {{"name", name}, {"components", {c}}};
}
// The name is given twice, once for the object and once for the collectable component.
json item(const char* name) {
    return {{"name", name}, {"tag", "Collectable"}, {"components", {{{"kind", "collectable"}, {"Name", name}}}}};
}

// The masks follow the drawing above: the office has 9, east to the hall and north to the cellar;
// the cellar has 10, north and south; the hideout has 2, back south. Every call makes a new map,
// so the changes of one case do not reach the next.
StoryMap storyMap() {
    StoryMap m;
    m.sets["office"] = room("StartRoom", 9, {talker("Gramophone", "GramophonDialogue"), item("Gun")});
    m.sets["hall"] = room("NPCRoom", 5,
                          {talker("PosZwilling", "PosZwillingDialogue"), item("Money"), item("Notizbuch1"),
                           item("Notizbuch2"), item("Platte")});
    m.sets["vault"] = room("Armor", 5,
                           {talker("ArmorBouncer", "SkelettDialogue", {{"blocks", {"Safe"}}}),
                            talker("Safe", "SaveDialogue")});
    m.sets["annex"] = room("Untagged", 4, json::array());
    // Door 8 is the cellar's way north, so the hideout is shut off until the skeleton is dealt
    // with.
    m.sets["cellar"] = room("Armor", 10, {talker("Skelett", "skelett", {{"blocks", {8}}})});
    m.sets["hideout"] = room("NPCRoom", 2, {talker("Informant", "InfromantDialogue")});
    return m;
}

// The problems of seed 1 (every seed builds this map alike: one set per cell).
std::vector<std::string> checkStory(const StoryMap& m) {
    // Room ids address SpecialDekosets[id - 2]; the door table gives each cell its set's doors.
    const std::vector<std::tuple<const char*, int, int, int>> cells = {
        {"office", 2, 5, 10}, {"hall", 3, 6, 10}, {"vault", 5, 7, 10},
        {"annex", 8, 8, 10},  {"cellar", 10, 5, 9}, {"hideout", 11, 5, 8}};
    RoomLists lists;
    // Ten places hold the ids 2 to 11: the office goes to place 0, the hideout to place 9. Places
    // whose ids the map does not use stay empty.
    lists.SpecialDekosets.resize(10);
    Grid ids = grid("0"), doors = grid("0");
    std::vector<std::string> errors;
    for (const auto& [name, id, column, row] : cells) {
        auto set = buildSet(name, m.sets.at(name), std::string(name) + ".json", errors);
        // A set that did not load leaves its cell without id and doors. The errors it left are
        // reported after the loop.
        if (!set) continue;
        lists.SpecialDekosets[static_cast<size_t>(id - 2)] = set;
        ids[static_cast<size_t>(row)][static_cast<size_t>(column)] = std::to_string(id);
        // The doors come from the set itself, so the table and the room cannot disagree, and a
        // problem found is one of the story and not of the doors.
        doors[static_cast<size_t>(row)][static_cast<size_t>(column)] =
            std::to_string(m.sets.at(name)["components"][0]["Doormask"].get<int>());
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return checkSeeds(lists, MapTables{text(ids), text(doors)}, 5, 10, 1, 1);
}

// A change to the story map and the full list of problems it must give, in order. An empty list
// means the case can still be played through.
struct StoryCase {
    const char* name;
    std::function<void(StoryMap&)> change;
    std::vector<std::string> problems;
};

void PrintTo(const StoryCase& c, std::ostream* os) { *os << c.name; }

class StorySteps : public ::testing::TestWithParam<StoryCase> {};

// The common end of several expected lines. It begins with a space because a cell or a bouncer's
// name stands before it.
const std::string kUnreachable = " cannot be reached from the start cell (5, 10) with the steps before it done";

}  // namespace

TEST_P(StorySteps, AreCheckedInTheirOrderPastTheBouncers) {
    StoryMap m = storyMap();
    GetParam().change(m);
    // Compares the whole list, so an additional problem or a different order fails as well.
    EXPECT_EQ(checkStory(m), GetParam().problems);
}

// The expected lines show how the steps depend on one another. Where the gun lies behind the
// skeleton, it costs the informant's step and gets a line of its own; where the gun is on no cell,
// only the step is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorySteps,
    ::testing::Values(
        StoryCase{"TheWholeCaseCanBePlayed", [](StoryMap&) {}, {}},
        // The skeleton opens to a hit, and the gun must be found first.
        StoryCase{"NoGunForTheSkeleton", [](StoryMap& m) { m.remove("office", "Gun"); },
                  {"seed 1: step informant: cell (5, 8) (hideout)" + kUnreachable}},
        StoryCase{"TheGunBehindTheSkeleton", [](StoryMap& m) { m.move("office", "hideout", "Gun"); },
                  {"seed 1: step informant: cell (5, 8) (hideout)" + kUnreachable,
                   "seed 1: no room the start cell reaches holds Gun"}},
        // The armoured bouncer opens only to the first notebook's password.
        StoryCase{"TheFirstNotebookBehindTheArmouredBouncer",
                  [](StoryMap& m) {
                      m.move("hall", "vault", "Notizbuch1");
                      // Assigning replaces the whole list, so the safe has to be named again
                      // beside the notebook.
                      m.blocks("vault", "ArmorBouncer") = {"Safe", "Notizbuch1"};
                  },
                  {"seed 1: step first notebook: cell (7, 10) (vault), where Notizbuch1 is behind ArmorBouncer" +
                   kUnreachable}},
        StoryCase{"TheFirstNotebookPastHisDoor",
                  [](StoryMap& m) {
                      m.move("hall", "annex", "Notizbuch1");
                      // Door 1 is the vault's way east, the only one to the annex. The notebook
                      // with the password now lies past the man who asks for it, so the step can
                      // never be done.
                      m.blocks("vault", "ArmorBouncer") = {"Safe", 1};
                  },
                  {"seed 1: step first notebook: cell (8, 10) (annex)" + kUnreachable}},
        StoryCase{"TheSecondNotebookBehindHimComesAfterHim",
                  [](StoryMap& m) {
                      // The same barred door, but for the second notebook. The first one is still
                      // in the hall and opens the bouncer before this step comes, so no problem is
                      // expected.
                      m.move("hall", "annex", "Notizbuch2");
                      m.blocks("vault", "ArmorBouncer") = {"Safe", 1};
                  },
                  {}},
        StoryCase{"ASecondNotebookEitherWay", [](StoryMap& m) { m.remove("hall", "Notizbuch2"); },
                  {"seed 1: step second notebook: no cell of the map holds PosZwillingPW or Notizbuch2"}},
        StoryCase{"TheInformantAtTheStartRow", [](StoryMap& m) { m.move("hideout", "hall", "Informant"); },
                  {"seed 1: step informant: cell (6, 10) (hall) is no northern room: the informant stands in a row "
                   "north of the start cell's 10"}},
        StoryCase{"TheRecordOutOfReach",
                  [](StoryMap& m) {
                      m.move("hall", "hideout", "Platte");
                      // Without the gun the skeleton stays in the way, and the hideout now holds
                      // both the informant and the record: one closed door costs two steps.
                      m.remove("office", "Gun");
                  },
                  {"seed 1: step informant: cell (5, 8) (hideout)" + kUnreachable,
                   "seed 1: step record: cell (5, 8) (hideout)" + kUnreachable}}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no tables, since these rules look at a single set. Its mask 5 is made of doors 4 and 1:
// the skeleton's 4 exists and his 8 does not, and the second bouncer's 1 is a proper door, leaving
// only his presence to complain about.
TEST(MapCheckSets, ABouncerBlocksOnlyDoorsOfHisRoomAndIsTheOnlyOneInIt) {
    std::vector<std::string> errors;
    RoomLists lists;
    lists.SpecialDekosets.push_back(
        buildSet("cellar",
                 room("Armor", 5,
                      {talker("Skelett", "skelett", {{"blocks", {4, 8}}}),
                       talker("ArmorBouncer", "SkelettDialogue", {{"blocks", {1}}})}),
                 "cellar.json", errors));
    ASSERT_TRUE(errors.empty()) << errors.front();
    const auto problems = checkSets(lists);
    auto has = [&](const std::string& line) {
        return std::find(problems.begin(), problems.end(), line) != problems.end();
    };
    EXPECT_TRUE(has("cellar.json: Skelett blocks door 8, which the set does not have"));
    EXPECT_FALSE(has("cellar.json: Skelett blocks door 4, which the set does not have"));
    EXPECT_TRUE(has("cellar.json: Skelett and ArmorBouncer both block a way; one bouncer per room"));
}

// --- the opponents of a set ---------------------------------------------------------------------

namespace {

// The collider's centre is raised by half its height, so the position is the middle of the
// underside. The table at height 0 with size 0.8 fills 0 to 0.8, and the floor at -0.2 with size
// 0.2 has its top at 0.
json box(const char* name, std::vector<float> at, std::vector<float> size) {
    return {{"name", name},
            {"position", at},
            {"components", {{{"kind", "BoxCollider"}, {"size", size}, {"center", {0, size[1] / 2, 0}}}}}};
}
// The collider comes first and the behaviour second, which is why the cases reach into
// components[1]. A null tag leaves the key out altogether. The capsule is 1.9 high around 0.95, so
// it stands on the position given.
json figure(const char* name, const char* tag, std::vector<float> at, json behaviour, json children = json::array()) {
    json o = {{"name", name}, {"position", at}, {"children", children}};
    if (tag) o["tag"] = tag;
    o["components"] = {{{"kind", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.9}, {"center", {0, 0.95, 0}}},
                       behaviour};
    return o;
}
// A child placed relative to its figure. The behaviours refer to it by name, so the name must
// match their bulletAnchor.
json muzzle(const std::string& name) { return {{"name", name}, {"position", {0, 1.15, 0.6}}}; }

// A walled room of 9 x 9 with a table in its north-east, a guard who
// records his death, then those who never record: the dealer on his route,
// the lookout on his line, the stoker; a glider and a hopping hazard are
// added by the cases.
json opponentRoom() {
    // The walls are 0.3 thick around 4.65, so their inner faces lie at 4.5 and leave 9 by 9 free.
    // The table covers 1.5 to 2.5 on x and z; the routes given here keep clear of it. The order of
    // the children matters too: the guard has to stand before the dealer.
    json floor = box("Floor", {0, -0.2f, 0}, {9.6f, 0.2f, 9.6f});
    json children = {floor,
                     box("WallE", {4.65f, 0, 0}, {0.3f, 3, 9.6f}),
                     box("WallW", {-4.65f, 0, 0}, {0.3f, 3, 9.6f}),
                     box("WallN", {0, 0, 4.65f}, {9.6f, 3, 0.3f}),
                     box("WallS", {0, 0, -4.65f}, {9.6f, 3, 0.3f}),
                     box("Table", {2, 0, 2}, {1, 0.8f, 1}),
                     figure("Guard", "Enemy", {-2, 0, -2},
                            {{"kind", "Patroll"},
                             {"PatrollPoints", {{-2, 0, -2}, {2, 0, -2}}},
                             {"Gun", "GuardGun"},
                             {"bulletAnchor", "GuardMuzzle"}},
                            {{{"name", "GuardGun"}}, muzzle("GuardMuzzle")}),
                     figure("Dealer", "Enemy", {-3, 0, 0},
                            {{"kind", "PatrollingEnemy"},
                             {"Points", {{-3, 0, 0}, {0, 0, 0}, {0, 0, 3}}},
                             {"bulletAnchor", "DealerMuzzle"}},
                            {muzzle("DealerMuzzle")}),
                     figure("Lookout", nullptr, {-3, 0, 3},
                            {{"kind", "Enemy_Patrouling"},
                             {"pPoint1", {-3, 0, 3}},
                             {"pPoint2", {0, 0, 3}},
                             {"bulletAnchor", "LookoutMuzzle"}},
                            {muzzle("LookoutMuzzle")}),
                     figure("Stoker", nullptr, {1, 0, -1}, {{"kind", "EnemyController"}})};
    json set = room("EnemyRoom", 15, children);
    set["components"][0]["Title"] = "THE GUNMEN'S ROOM";
    return set;
}

// Finds a figure in a single set and hands out a reference into its children. Adding or removing
// children ends its validity.
json& child(json& set, const std::string& name) {
    for (json& c : set["children"])
        if (c["name"] == name) return c;
    ADD_FAILURE() << "no " << name;
    static json none;
    return none;
}

// Reaches the loaded component behind a name. There is nothing a missing one could refer to, so it
// throws, which GoogleTest reports as a failure of the test.
template <class T>
T& componentOf(const eng::Template& t, const std::string& name) {
    for (const auto& o : t.objects())
        if (o->name() == name && o->getComponent<T>()) return *o->getComponent<T>();
    throw std::runtime_error("no " + name);
}

// A case can act at two points: change alters the JSON before loading, tweak the finished template
// after it. Either may be null. The expected lines are compared only up to their own length, so
// they can stop before a measured number whose last digits are not fixed.
struct OpponentCase {
    const char* name;
    std::function<void(json&)> change;
    std::function<void(eng::Template&)> tweak;  // what the room data would refuse, set after loading
    std::vector<std::string> lines;  // each the start of one line of the opponents' problems
};
void PrintTo(const OpponentCase& c, std::ostream* os) { *os << c.name; }

class OpponentSets : public ::testing::TestWithParam<OpponentCase> {};

// The room state picks the balls once no gunman is tagged.
void ballRoom(json& s) {
    child(s, "Guard")["tag"] = "Ball";
    // The dealer has the Enemy tag as well, so it must go together with the guard's, or a gunman
    // would still be tagged.
    child(s, "Dealer").erase("tag");
}

// A ball-shaped opponent moved by its behaviour, without gravity. The sphere's centre lies one
// radius above the position, so it rests on the floor.
json hazard(const char* name, const char* tag, std::vector<float> at, json behaviour) {
    return {{"name", name},
            {"tag", tag},
            {"position", at},
            {"components",
             {{{"kind", "SphereCollider"}, {"radius", 0.3}, {"center", {0, 0.3, 0}}},
              {{"kind", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
              behaviour}}};
}

// A glider from (0, 0, -3.5) to `to`, the room's only other opponent kind.
void addBarrel(json& s, json to) {
    // The barrel is placed exactly on pos1, where its glide begins.
    s["children"].push_back(
        hazard("Barrel", "Ball", {0, 0, -3.5f}, {{"kind", "BallBouncing"}, {"pos1", {0, 0, -3.5}}, {"pos2", to}}));
    ballRoom(s);
}

}  // namespace

TEST_P(OpponentSets, AreReportedOneLineEach) {
    json set = opponentRoom();
    if (GetParam().change) GetParam().change(set);
    std::vector<std::string> errors;
    RoomLists lists;
    lists.EnemyDekosets.push_back(buildSet("room", set, "room.json", errors));
    // The loader must have accepted the set. Values it would refuse cannot come in through change
    // for this reason; they are set by tweak on the next line.
    ASSERT_TRUE(errors.empty()) << errors.front();
    if (GetParam().tweak) GetParam().tweak(*lists.EnemyDekosets.front());
    std::vector<std::string> lines;
    for (const std::string& p : checkSets(lists))
        if (p.rfind("room.json: ", 0) == 0 && p.find(": side ") == std::string::npos)
            lines.push_back(p);  // the fixture has no doors and no box
    // Has to stop the test on a different count, because the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), GetParam().lines.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, GetParam().lines[i].size()), GetParam().lines[i]);
}

// The numbers follow from the room. A line along z 2 meets the table, whose near face is at x 1.5,
// so the expected text ends at "(1." and leaves the rest open. A floor of size 8 reaches only 4
// from the middle, less than the 4.5 the stoker wanders; the usual 9.6 reaches 4.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpponentSets,
    ::testing::Values(
        OpponentCase{"AFairRoom", nullptr, nullptr, {}},
        OpponentCase{"ARoutePointInTheTable",
                     [](json& s) { child(s, "Dealer")["components"][1]["Points"][2] = {2, 0, 2.1}; },
                     nullptr,
                     {"room.json: Dealer: route point 2 (2, 0, 2.1) is off the walkable floor"}},
        OpponentCase{"ARoutePointInTheWall",
                     [](json& s) { child(s, "Dealer")["components"][1]["Points"][0] = {-4.5, 0, 0}; },
                     nullptr,
                     {"room.json: Dealer: route point 0 (-4.5, 0, 0) is off the walkable floor"}},
        OpponentCase{"ARouteThatStandsStill", nullptr,
                     [](eng::Template& t) { componentOf<PatrollingEnemy>(t, "Dealer").Points.resize(1); },
                     {"room.json: Dealer: its route needs at least two points and no point twice in a row"}},
        OpponentCase{"ALineThroughTheTable",
                     [](json& s) { child(s, "Lookout")["components"][1]["pPoint2"] = {3.5, 0, 2}; },
                     [](eng::Template& t) { componentOf<Enemy_Patrouling>(t, "Lookout").pPoint1 = {0, 0, 2}; },
                     {"room.json: Lookout: the line from (0, 0, 2) to (3.5, 0, 2) leaves the walkable floor at (1."}},
        OpponentCase{"ALineOfOneSpot", nullptr,
                     [](eng::Template& t) {
                         auto& e = componentOf<Enemy_Patrouling>(t, "Lookout");
                         // The height differs on purpose: two points with the same x and z count
                         // as one spot even if one lies higher.
                         e.pPoint2 = {e.pPoint1.x, 1.f, e.pPoint1.z};
                     },
                     {"room.json: Lookout: pPoint1 and pPoint2 are one spot"}},
        OpponentCase{"AGliderIntoTheWall",
                     [](json& s) { addBarrel(s, {0, 0, -5}); },
                     nullptr,
                     {"room.json: Barrel: the line from (0, 0, -3.5) to (0, 0, -5) leaves the walkable floor at (0, 0, -"}},
        OpponentCase{"AGliderOfOnePoint",
                     [](json& s) { addBarrel(s, {1, 0, -3.5}); },
                     [](eng::Template& t) { componentOf<BallBouncing>(t, "Barrel").pos2 = {0, 0, -3.5f}; },
                     {"room.json: Barrel: pos1 and pos2 are one spot"}},
        OpponentCase{"AHopperThroughTheTable",
                     [](json& s) {
                         s["children"].push_back(hazard("Terrier", "Ball", {2, 0, 0}, {{"kind", "BouncingDog"}}));
                         // The terrier carries the Ball tag, so the gunmen lose theirs; otherwise
                         // its tag would not be the one the room state looks for.
                         ballRoom(s);
                     },
                     nullptr,
                     {"room.json: Terrier: its run along z from -3 to 3 at x 2 is blocked at z 1."}},
        OpponentCase{"AWandererOnASmallFloor",
                     [](json& s) { child(s, "Floor")["components"][0]["size"] = {8, 0.2, 8}; },
                     nullptr,
                     {"room.json: Stoker: it wanders up to 4.5 from the middle on x and z, but the floor does not "
                      "reach (-4.5, 0, -4.5)"}},
        OpponentCase{"ADogWhoBitesFartherThanItRuns",
                     [](json& s) {
                         s["children"].push_back(hazard("Rex", "Enemy", {3, 0, -3}, {{"kind", "DogController"}}));
                     },
                     [](eng::Template& t) {
                         auto& d = componentOf<DogController>(t, "Rex");
                         // Breaks just the first half of the rule: 2 is not below 1.5, while 1.5
                         // is below 4.
                         d.biteDistance = 2.f;
                         d.AttackRange = 1.5f;
                         d.MaxAttackRange = 4.f;
                     },
                     {"room.json: Rex: wants biteDistance < AttackRange < MaxAttackRange, not 2, 1.5, 4"}},
        OpponentCase{"AGuardOutsideAnEnemyRoom", [](json& s) { s["tag"] = "NPCRoom"; }, nullptr,
                     {"room.json: Guard records its removal in the room state, but the room is tagged \"NPCRoom\", "
                      "not \"EnemyRoom\""}},
        OpponentCase{"ThreeThatRecord",
                     [](json& s) {
                         // Two more of the guard's kind make three that record. They borrow his
                         // gun and muzzle by name and walk a short line clear of the table.
                         for (const char* dog : {"Rex", "Fido"})
                             s["children"].push_back(hazard(dog, "Enemy", {3, 0, -3}, {{"kind", "Patroll"},
                                                                                       {"PatrollPoints", {{3, 0, -3}, {3, 0, -1}}},
                                                                                       {"Gun", "GuardGun"},
                                                                                       {"bulletAnchor", "GuardMuzzle"}}));
                         // The new figures stand after the dealer. If he kept his Enemy tag, a
                         // recorder behind one who does not record would be a second problem, as
                         // in the last case, and only one line is wanted.
                         child(s, "Dealer")["tag"] = "Untagged";
                     },
                     nullptr,
                     {"room.json: 3 opponents record their removal; the room state remembers two at most"}},
        OpponentCase{"ADogBesideTheGunmen",
                     [](json& s) { s["children"].push_back(hazard("Rex", "Dog", {3, 0, -3}, {{"kind", "DogController"}})); },
                     nullptr,
                     {"room.json: Rex records its removal as \"Dog\", but on re-entry the room state hides "
                      "\"Enemy\"-tagged opponents here"}},
        OpponentCase{"TheDealerBeforeTheGuard",
                     [](json& s) {
                         auto& c = s["children"];
                         // Copied before the erase, then added at the end, which puts the guard
                         // behind the dealer without changing anything else about him.
                         json guard = child(s, "Guard");
                         c.erase(std::find(c.begin(), c.end(), guard));
                         c.push_back(guard);
                     },
                     nullptr,
                     {"room.json: Guard records its removal but stands after Dealer, whom the room state would hide "
                      "in its place"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs on the shipped tables and sets, over the same range of 1 to 999 from which a new game's
// seed is drawn.
TEST(MapCheckAllSeeds, EveryStoryRoomOfTheShippedMapCanBeReachedOnEverySeed) {
    const ToolRun r = runMap({"check", "--all-seeds"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "map check: no problems on seeds 1 to 999\n");
}
