// A run of the game: scripted input, its record, and repeatable replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "game/GameData.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "player/PlayerController.h"
#include "tests/support/env_guard.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "world/RoomController.h"

using tolvane::InputEvent;
using tolvane::parseInputScript;

// Nine lines go in and six events come out: the comment, the empty line and the end of the text
// give none. The fourth event also has a leading space, a trailing one and a carriage return, none
// of which may end up in its key.
TEST(InputScript, ReadsEventsAndSkipsCommentsAndBlankLines) {
    std::string error;
    const auto events = parseInputScript("# walk\n0.5 down D\n1.0 down Left\n\n 1.25 up D \r\n2 click 640 360\n3 press 10 700\n3.5 release 10 700\n", &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].key, "D");
    EXPECT_EQ(events[1].key, "Left");
    EXPECT_EQ(events[2].kind, InputEvent::Up);
    EXPECT_DOUBLE_EQ(events[2].time, 1.25);
    EXPECT_EQ(events[3].kind, InputEvent::Click);
    EXPECT_FLOAT_EQ(events[3].x, 640.f);
    EXPECT_EQ(events[4].kind, InputEvent::Press);
    EXPECT_EQ(events[5].kind, InputEvent::Release);
    // Each event is written out and parsed again by itself, so the rule that times never go back
    // plays no part. The time may differ by 1e-4, as it passes through text; kind and key must be
    // identical.
    for (const auto& e : events) {
        std::string again;
        const auto round = parseInputScript(tolvane::formatInputEvent(e), &again);
        ASSERT_EQ(round.size(), 1u) << again;
        EXPECT_EQ(round[0].kind, e.kind);
        EXPECT_EQ(round[0].key, e.key);
        EXPECT_NEAR(round[0].time, e.time, 1e-4);
    }
}

struct BadScript {
    const char* name;
    const char* text;
    const char* why;  // part of the error after "line 2: "
};

class InputScriptRefusal : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptRefusal, AMalformedLineIsReportedWithItsNumber) {
    std::string error;
    EXPECT_TRUE(parseInputScript(GetParam().text, &error).empty());
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

// The rows cover what can fail in turn: the time, the event's word, its arguments, the key's name
// and the order. In "TimeGoesBack" both lines are well formed, and it is 1.5 after 2 that is
// refused.
INSTANTIATE_TEST_SUITE_P(
    InputScript, InputScriptRefusal,
    ::testing::Values(BadScript{"NotATime", "0.5 down D\nsoon down D\n", "expected a time"},
                      BadScript{"UnknownEvent", "0.5 down D\n1 hop D\n", "unknown event \"hop\""},
                      BadScript{"NoKey", "0.5 down D\n1 down\n", "a key name is missing"},
                      BadScript{"ClickWithoutY", "0.5 down D\n1 click 5\n", "click wants X and Y"},
                      BadScript{"NegativeTime", "0.5 down D\n-1 up D\n", "expected a time"},
                      // Names the window never sends would replay as nothing.
                      BadScript{"LowerCaseKey", "0.5 down D\n1 down d\n", "unknown key \"d\"; did you mean \"D\"?"},
                      BadScript{"ShoutedKey", "0.5 down D\n1 down ESCAPE\n", "did you mean \"Escape\"?"},
                      BadScript{"NotAnSdlName", "0.5 down D\n1 down Enter\n", "unknown key \"Enter\"; keys are named as SDL"},
                      BadScript{"TimeGoesBack", "2 down D\n1.5 up D\n", "time 1.5 comes before 2"},
                      // The reason stays one line, whatever the line held.
                      BadScript{"ReturnInAKey", "0.5 down D\n1 down A\rB\n", "unknown key \"A\\x0dB\";"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Where a run ended. Both members are copies, since the world they are read from is gone once
// `run` returns.
struct RunResult {
    eng::Vec3 position;
    std::vector<int32_t> cell;
};

// Waits for the menu's main panel and presses new game, focused when there
// is no save, with Return.
void startNewGameFromTheMenu(tolvane::GameRun& s) {
    // A failed ASSERT leaves this helper but not the test that called it, so callers go on and
    // fail at their own checks.
    ASSERT_EQ(s.world().sceneName(), tolvane::kMenuScene);
    // 250 frames of 1/60 s are a little over four seconds of game time.
    for (int i = 0; i < 250; ++i) s.frame(1.f / 60.f);
    // Press and release each get a frame of their own, so the game sees the key held before it
    // sees it let go.
    s.keyDown("Return");
    s.frame(1.f / 60.f);
    s.keyUp("Return");
    s.frame(1.f / 60.f);
    ASSERT_EQ(s.world().sceneName(), tolvane::kGameScene);
}

// Plays headless games in a folder of the test's own. The folder starts without a save, which
// startNewGameFromTheMenu counts on.
class Runs : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setQuiet(true);
        eng::io::setPersistentDataPathOverride(dir.path());
    }
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // Returns the full path, ready to be used as an input script.
    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir.path() / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // Plays a script from the start of the game and tells where it ended. The default of 300
    // frames is 5 s at 1/60 s each, long enough for the last event of the scripts here, at 3.2 s.
    // The fixed frame time matters as much as the seed: a measured one would make the runs differ.
    RunResult run(const std::string& script, const std::string& recordTo = "", long frames = 300) {
        tolvane::PlayOptions o;
        o.headless = true;
        // A given seed also starts the game at once; without one the run would begin in the menu,
        // where there is no player to read below.
        o.seed = 5;
        o.inputScript = script;
        o.record = recordTo;
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        EXPECT_TRUE(s.ok()) << s.error();
        for (long i = 0; i < frames; ++i) s.frame(1.f / 60.f);
        auto* pc = s.world().findObjectOfType<PlayerController>();
        auto* rc = s.world().findObjectOfType<RoomController>();
        return {pc->object().position(), *rc->currRoom};
    }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(Runs, TheSameScriptSeedAndFrameTimeGiveTheSameRun) {
    const auto script = write("walk.txt", "0.5 down D\n1.5 down W\n1.7 up W\n3.2 up D\n");
    const RunResult a = run(script), b = run(script);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.cell, b.cell);
    // Two runs in which nobody moved would agree as well, so the end must also differ from this
    // spot.
    EXPECT_NE(a.position, eng::Vec3(0.f, 0.022f, 0.f));
}

TEST_F(Runs, ARecordedRunReplaysToTheSamePlace) {
    const auto record = (dir.path() / "record.txt").string();
    RunResult live;
    {
        tolvane::PlayOptions o;
        o.headless = true;
        o.seed = 5;
        o.record = record;
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        for (int i = 0; i < 300; ++i) {
            // Keys change just before the frame with that number, so D is held for frames 20 to
            // 199, three seconds, with a short press of S inside that time.
            if (i == 20) s.keyDown("D");
            if (i == 140) s.keyDown("S");
            if (i == 150) s.keyUp("S");
            if (i == 200) s.keyUp("D");
            s.frame(1.f / 60.f);
        }
        live = {s.world().findObjectOfType<PlayerController>()->object().position(),
                *s.world().findObjectOfType<RoomController>()->currRoom};
    }
    // The block above has ended the live run, so its record is complete and closed when the replay
    // opens it.
    const RunResult replay = run(record);
    EXPECT_NEAR(replay.position.x, live.position.x, 1e-4);
    EXPECT_NEAR(replay.position.z, live.position.z, 1e-4);
    EXPECT_EQ(replay.cell, live.cell);
}

TEST_F(Runs, ARecordOfAReplayedScriptReplaysTheSameRun) {
    const auto record = (dir.path() / "record.txt").string();
    const RunResult scripted = run(write("walk.txt", "0.5 down D\n1.5 down W\n1.7 up W\n3.2 up D\n"), record);
    std::string error;
    const auto recorded = tolvane::loadInputScript(record, &error);
    ASSERT_TRUE(recorded) << error;
    // The script has four events and so must its record: replayed input is recorded too, and once
    // each.
    EXPECT_EQ(recorded->size(), 4u);
    const RunResult replay = run(record);
    EXPECT_EQ(replay.position, scripted.position);
    EXPECT_EQ(replay.cell, scripted.cell);
}

TEST_F(Runs, TwoRunsInOneProcessDrawFromTheirOwnGenerators) {
    // Makes a run on the heap, so that two can be alive together. The same seed goes into each, so
    // any difference must come from what they share.
    auto start = [] {
        tolvane::PlayOptions o;
        o.headless = true;
        o.seed = 5;
        return std::make_unique<tolvane::GameRun>(o, std::make_unique<eng::SilentAudioBackend>());
    };
    // The footstep volume after each frame of a walk up and down the room.
    auto step = [](tolvane::GameRun& r, std::vector<float>& volumes) {
        // The run's own frame count sets the keys, not the caller's loop, so interleaved runs
        // still get the same input: W for 60 frames, a pause of 10, then S for 60.
        const long f = r.framesRun();
        if (f == 20) r.keyDown("W");
        if (f == 80) r.keyUp("W");
        if (f == 90) r.keyDown("S");
        if (f == 150) r.keyUp("S");
        r.frame(1.f / 60.f);
        volumes.push_back(r.world().findObjectOfType<PlayerController>()->m_audio->volume);
    };
    std::vector<float> alone, a, b;
    {
        auto run = start();
        for (int i = 0; i < 180; ++i) step(*run, alone);
    }
    // A volume that hardly changed would make the comparisons below pass without testing anything,
    // so the lone run must show at least four different values.
    EXPECT_GT(std::set<float>(alone.begin(), alone.end()).size(), 3u);
    auto first = start(), second = start();
    // The runs take turns frame by frame. With one generator between them, each would use up
    // numbers the other needs, and neither list would match the one from the run that played
    // alone.
    for (int i = 0; i < 180; ++i) {
        step(*first, a);
        step(*second, b);
    }
    EXPECT_EQ(a, alone);
    EXPECT_EQ(b, alone);
}

// The sets are read and built once a run: a second game after a return to
// the menu is built from the very same templates.
TEST_F(Runs, ANewGameAfterAReturnToTheMenuReadsNoRoomSetAgain) {
    // Has to exist before the run does, so that nothing read while the run is built escapes the
    // count.
    eng::log::Capture log;
    tolvane::PlayOptions o;
    o.headless = true;
    tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(log.count("Room sets: read"), 0) << "the menu needs none of them";
    startNewGameFromTheMenu(s);
    // A copy, because the controller belongs to the scene that is about to be left.
    const auto first = s.world().findObjectOfType<RoomController>()->EmptyDekosets;
    ASSERT_FALSE(first.empty());

    s.keyDown("Escape");
    s.frame(1.f / 60.f);
    s.keyUp("Escape");
    // Gives the change of scene up to five frames. The limit lets a run that never gets back to
    // the menu fail at the next line instead of looping for ever.
    for (int i = 0; i < 5 && s.world().sceneName() != tolvane::kMenuScene; ++i) s.frame(1.f / 60.f);
    ASSERT_EQ(s.world().sceneName(), tolvane::kMenuScene);
    // Loads the scene directly: the helper's Return key counts on new game being focused, which is
    // so when there is no save, and by now there may be one.
    s.world().loadSceneNow(tolvane::kGameScene);
    s.frame(1.f / 60.f);

    EXPECT_EQ(s.world().findObjectOfType<RoomController>()->EmptyDekosets, first);
    // Still one after two games, so the second took its sets from memory.
    EXPECT_EQ(log.count("Room sets: read"), 1);
}

// The press lands in the middle of the arrow: 190 + 36 = 226 across, and 110 + 36 = 146 from the
// bottom, which is 574 from the top of a view 720 px high. Press and release fall at the same
// times as the key's down and up.
TEST_F(Runs, HoldingAnOnScreenArrowWalksLikeTheKey) {
    // The right arrow: 72 px square, its bottom left corner 190 px in and 110 px up.
    const auto button = run(write("button.txt", "0.5 press 226 574\n1.5 release 226 574\n"));
    const auto key = run(write("key.txt", "0.5 down D\n1.5 up D\n"));
    // Shows that the key really walked; otherwise two players standing still would pass.
    EXPECT_GT(key.position.x, 1.f);
    EXPECT_NEAR(button.position.x, key.position.x, 1e-4);
    EXPECT_NEAR(button.position.z, key.position.z, 1e-4);
    EXPECT_EQ(button.cell, key.cell);
}

namespace {

// Describes the map as one name per cell, column by column. A cell without a room or without a
// template gives "-" and is not skipped, so a place in the list means the same cell in any two
// lists.
std::vector<std::string> templateNames(tolvane::GameRun& s) {
    auto* rc = s.world().findObjectOfType<RoomController>();
    std::vector<std::string> names;
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            const auto& room = rc->map[c][r];
            names.push_back(room && room->dekosetprefab ? room->dekosetprefab->name() : "-");
        }
    return names;
}

}  // namespace

TEST_F(Runs, AContinuedGameRebuildsTheMapItWasSavedOn) {
    std::vector<std::string> before;
    int seed = 0;
    {
        tolvane::PlayOptions o;
        o.headless = true;  // no seed given: one is drawn, and the menu comes first
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        startNewGameFromTheMenu(s);
        for (int i = 0; i < 10; ++i) s.frame(1.f / 60.f);
        // Seed and names are read before the run ends, since the world goes with it at the end of
        // the block.
        seed = s.world().findObjectOfType<RoomController>()->RNGSeed;
        before = templateNames(s);
        s.quit();  // saves
    }
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 999);
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "SaveFile.xml"));
    EXPECT_EQ(GameData::LoadXml((dir.path() / "SaveFile.xml").string())->randomSeed, seed);

    tolvane::PlayOptions o;
    o.headless = true;
    // No seed is given here, so the one checked below can only have come from the save.
    o.continueGame = true;
    tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
    for (int i = 0; i < 10; ++i) s.frame(1.f / 60.f);
    EXPECT_EQ(s.world().findObjectOfType<RoomController>()->RNGSeed, seed);
    // The seed alone would not prove the map was rebuilt, so the template of every cell is
    // compared too.
    EXPECT_EQ(templateNames(s), before);
}

namespace {

// A game data folder with every file the check asks for: the shipped tables,
// which it reads, and a lists.json whose contents do not matter to it.
class GameDataCheck : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.path() / "StreamingAssets");
        std::filesystem::create_directories(assets.path() / "rooms");
        for (const char* table : {"StreamingAssets/Map1_Raeume.csv", "StreamingAssets/Map1_Tueren.csv"})
            std::filesystem::copy_file(testing_support::sourceDir() + "/assets/" + table, assets.path() / table);
        std::ofstream(assets.path() / "rooms/lists.json") << "0\n";
        eng::io::setPersistentDataPathOverride(data.path());
    }
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // Declared before `env`, which needs the path of `assets` when it is built.
    testing_support::TempDir assets, data;
    testing_support::EnvGuard env{"TOLVANE_ASSETS_DIR", assets.str()};
};

}  // namespace

// The baseline for the cases below: it shows that the folder passes when complete, so a refusal
// there comes from what was taken away. It uses the fixture without a parameter and so must not
// call GetParam.
TEST_F(GameDataCheck, AllPresentPasses) { EXPECT_EQ(tolvane::missingGameData(), ""); }

TEST_P(GameDataCheck, AMissingOrUnreadableFileStopsTheRunBeforeTheGameStarts) {
    const auto missing = assets.path() / GetParam();
    for (const bool unreadable : {false, true}) {
        // Works for a file and a folder alike, and does nothing when the path is already gone, as
        // in the second round.
        std::filesystem::remove_all(missing);
        if (unreadable) std::filesystem::create_directory(missing);  // there, but no file to read
        const std::string error = tolvane::missingGameData();
        // Compares the beginning only, so the row that removes the whole "rooms" folder also
        // accepts an error naming a file inside it.
        EXPECT_EQ(error.rfind("the game data is missing: cannot read " + missing.string(), 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);

        tolvane::PlayOptions o;
        o.headless = true;
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        EXPECT_FALSE(s.ok());
        // The run reports the very text of the check, so the two cannot drift apart.
        EXPECT_EQ(s.error(), error);
        EXPECT_EQ(s.world().findObjectOfType<RoomController>(true), nullptr);
        // Quitting is what saves a game, so a refused run is made to quit too and must leave no
        // file.
        s.quit();
        EXPECT_FALSE(std::filesystem::exists(data.path() / "SaveFile.xml"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GameDataCheck,
                         ::testing::Values("StreamingAssets/Map1_Raeume.csv", "StreamingAssets/Map1_Tueren.csv",
                                           "rooms/lists.json", "rooms"));

// --- a damaged map ------------------------------------------------------------------------------

namespace {

using Lines = std::vector<std::string>;  // a table's lines, without their line feeds

// A file that cannot be opened gives an empty list, not an error.
Lines shippedLines(const char* table) {
    std::ifstream in(testing_support::sourceDir() + "/assets/StreamingAssets/" + table);
    Lines out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The value at (column, row) of a table's lines set to `value`.
void setValue(Lines& lines, int column, int row, const std::string& value) {
    // Column and row count from 0. Each step of the loop moves past one comma: in "4,17,2", column
    // 1 starts at 2 and ends before the comma at 4, so "17" is replaced. In the last column no
    // comma follows, and replace then stops at the line's end. The column must exist: a missing
    // comma would send the search back to the start of the line.
    std::string& line = lines[static_cast<size_t>(row)];
    size_t start = 0;
    for (int c = 0; c < column; ++c) start = line.find(',', start) + 1;
    line.replace(start, line.find(',', start) - start, value);
}

// One way to spoil the tables. `damage` edits the shipped lines in place, and a case leaves alone
// the table it is not about.
struct DamagedMap {
    const char* name;
    std::function<void(Lines& ids, Lines& doors)> damage;
    const char* says;  // the reason, after "cannot be played: "
};

void PrintTo(const DamagedMap& c, std::ostream* os) { *os << c.name; }

// A copy of the game data whose tables can be damaged; the sets are the shipped ones.
class DamagedMapTables : public ::testing::TestWithParam<DamagedMap> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets / "StreamingAssets");
        // A link is enough here, because these cases change the tables and never the sets.
        std::filesystem::create_directory_symlink(testing_support::sourceDir() + "/assets/rooms", assets / "rooms");
        eng::io::setPersistentDataPathOverride(data.path());
        eng::log::setQuiet(true);
    }
    void TearDown() override {
        eng::io::setPersistentDataPathOverride({});
        eng::log::setQuiet(false);
    }
    void writeTables(const Lines& ids, const Lines& doors) {
        // Goes through pointers, so the tables are not copied. An empty list still makes a file,
        // though an empty one, so such a case is refused for its contents and not as missing. The
        // line feeds taken off by shippedLines are put back.
        for (auto [file, lines] : {std::pair{"Map1_Raeume.csv", &ids}, std::pair{"Map1_Tueren.csv", &doors}}) {
            std::ofstream out(assets / "StreamingAssets" / file);
            for (const std::string& line : *lines) out << line << "\n";
        }
    }

    testing_support::TempDir assets, data;
    testing_support::EnvGuard env{"TOLVANE_ASSETS_DIR", assets.str()};
};

}  // namespace

// The tables are read as ever (a bad value is a log line, a table may end
// early), but a map that gives the start cell no room, or too few of a
// thinned id, would start a game in a void: the run is refused before the
// game scene starts, in one line, and nothing is saved.
TEST_P(DamagedMapTables, AreRefusedBeforeTheGameStarts) {
    Lines ids = shippedLines("Map1_Raeume.csv"), doors = shippedLines("Map1_Tueren.csv");
    GetParam().damage(ids, doors);
    writeTables(ids, doors);
    // The full text, compared for equality with the check's answer, the run's error and the
    // program's stderr, so all three have to agree to the letter.
    const std::string expected =
        "the map tables in " + (assets / "StreamingAssets").string() + " cannot be played: " + GetParam().says;
    EXPECT_EQ(tolvane::missingGameData(), expected);

    // Once with a seed, which would start the game at once, and once without, which would begin in
    // the menu. A damaged map must stop both.
    for (const bool atOnce : {true, false}) {
        tolvane::PlayOptions o;
        o.headless = true;
        if (atOnce) o.seed = 5;
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.error(), expected);
        EXPECT_EQ(s.world().findObjectOfType<RoomController>(true), nullptr);
        s.quit();
    }

    // The program itself: one line, exit status 1.
    testing_support::EnvGuard state{"TOLVANE_STATE_DIR", (data / "state").string()};
    std::vector<std::string> args{"tolvane", "--headless", "--seed", "5", "--frames", "5"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    // The null makes an empty window function, which a headless line does not need. No --data-dir
    // is given either, so a save would go to the folder set in SetUp, where the last check looks.
    const int status = tolvane::runCommandLine(static_cast<int>(argv.size()), argv.data(), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tolvane: " + expected + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "SaveFile.xml"));
}

// The start cell is column 15, row 11. Cutting the doors to 8 lines leaves rows 0 to 7, so that
// row is gone; the junk table has 20 lines and so has the row, but without commas there is no
// column 15. With no ids at all, the start cell's id counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedMapTables,
    ::testing::Values(
        DamagedMap{"EmptyDoorTable", [](Lines&, Lines& doors) { doors.clear(); },
                   "the start cell (15, 11) has no room: the door table does not reach it"},
        DamagedMap{"DoorTableCutOffAboveTheStart", [](Lines&, Lines& doors) { doors.resize(8); },
                   "the start cell (15, 11) has no room: the door table does not reach it"},
        DamagedMap{"JunkDoorTable", [](Lines&, Lines& doors) { doors.assign(20, "\x01\xfe junk"); },
                   "the start cell (15, 11) has no room: the door table does not reach it"},
        DamagedMap{"EmptyRoomIdTable", [](Lines& ids, Lines&) { ids.clear(); },
                   "the start cell (15, 11) has no room: id 0 names no set"},
        DamagedMap{"NoDoorsAtTheStart", [](Lines&, Lines& doors) { setValue(doors, 15, 11, "0"); },
                   "the start cell (15, 11) has no room: its door value is 0"},
        DamagedMap{"NeitherMaskNorFixedRoomAtTheStart", [](Lines&, Lines& doors) { setValue(doors, 15, 11, "22"); },
                   "the start cell (15, 11) has no room: door value 22 is neither a door mask nor a fixed room"},
        DamagedMap{"TooFewOfAThinnedId",
                   [](Lines& ids, Lines&) {
                       // Rebuilds each line value by value and turns 9 into 1. Whole values are
                       // compared, so "9,19,9" would become "1,19,1" and the 19 stays. That leaves
                       // none of the 3 cells the map needs.
                       for (std::string& line : ids) {
                           std::istringstream in(line);
                           std::string thinned;
                           for (std::string v; std::getline(in, v, ',');)
                               thinned += (thinned.empty() ? "" : ",") + (v == "9" ? std::string("1") : v);
                           line = thinned;
                       }
                   },
                   "the room-id table has 0 cells of id 9; the map keeps 3 of them and needs at least that many"}),
    [](const auto& info) { return std::string(info.param.name); });

// What only the sets can tell: a game that starts at once, and reads its
// sets at once anyway, is refused too when the start cell's set is missing.
TEST(DamagedMapSets, AMissingStartSetRefusesAGameThatStartsAtOnce) {
    testing_support::TempDir assets, data;
    testing_support::EnvGuard env{"TOLVANE_ASSETS_DIR", assets.str()};
    const std::string shipped = testing_support::sourceDir() + "/assets";
    std::filesystem::create_directory_symlink(shipped + "/StreamingAssets", assets / "StreamingAssets");
    // A real copy, unlike the linked tables: the next line deletes a set, and through a link that
    // would delete the shipped one.
    std::filesystem::copy(shipped + "/rooms", assets / "rooms");
    std::filesystem::remove(assets / "rooms" / "detective_office.json");
    eng::io::setPersistentDataPathOverride(data.path());

    // The check passes, so the refusal below has to come from building the run.
    EXPECT_EQ(tolvane::missingGameData(), "") << "the tables alone are whole";
    tolvane::PlayOptions o;
    o.headless = true;
    o.seed = 5;
    tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "the map tables in " + (assets / "StreamingAssets").string() +
                             " cannot be played: the start cell (15, 11) gets no room: id 2 asks for "
                             "SpecialDekosets[0], which is missing");
    s.quit();
    EXPECT_FALSE(std::filesystem::exists(data.path() / "SaveFile.xml"));
    // There is no fixture to undo the override, so the test does it. The checks above are all
    // EXPECTs, so this line is reached even when one of them fails.
    eng::io::setPersistentDataPathOverride({});
}
