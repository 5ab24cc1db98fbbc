// A run of the game: scripted input, its record, and repeatable replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "game/GameData.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "player/PlayerController.h"
#include "tests/support/temp_dir.h"
#include "tools/game_run.h"
#include "world/RoomController.h"

using tolvane::InputEvent;
using tolvane::parseInputScript;

// The last line of the script, at 1.0 s, must land between 0.5 and 1.25, so the parser orders
// events by time and not by where they stand in the text. The comment, the blank line, and the
// stray spaces and carriage return around "1.25 up D" must leave no trace, which makes six events
// from eight lines.
TEST(InputScript, ReadsEventsAndSkipsCommentsAndBlankLines) {
    std::string error;
    const auto events = parseInputScript("# walk\n0.5 down D\n\n 1.25 up D \r\n2 click 640 360\n3 press 10 700\n3.5 release 10 700\n1.0 down Left\n", &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].key, "D");
    EXPECT_EQ(events[1].key, "Left");  // sorted by time
    EXPECT_EQ(events[2].kind, InputEvent::Up);
    EXPECT_DOUBLE_EQ(events[2].time, 1.25);
    EXPECT_EQ(events[3].kind, InputEvent::Click);
    EXPECT_FLOAT_EQ(events[3].x, 640.f);
    EXPECT_EQ(events[4].kind, InputEvent::Press);
    EXPECT_EQ(events[5].kind, InputEvent::Release);
    // Every event kind goes out through formatInputEvent and back through the parser, since a
    // recorded run is only useful if it reads back as the same input. Time gets a tolerance
    // because the text form may round it.
    for (const auto& e : events) {
        std::string again;
        const auto round = parseInputScript(tolvane::formatInputEvent(e), &again);
        ASSERT_EQ(round.size(), 1u) << again;
        EXPECT_EQ(round[0].kind, e.kind);
        EXPECT_EQ(round[0].key, e.key);
        EXPECT_NEAR(round[0].time, e.time, 1e-4);
    }
}

// In each text the first line is good and the second is bad: a time that is no number, an unknown
// action, a missing key, a missing y, a negative time. The good event must not survive, so one bad
// line empties the whole result.
TEST(InputScript, AMalformedLineIsReportedWithItsNumber) {
    const char* bad[] = {"0.5 down D\nsoon down D\n", "0.5 down D\n1 hop D\n", "0.5 down D\n1 down\n",
                         "0.5 down D\n1 click 5\n", "0.5 down D\n-1 up D\n"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_TRUE(parseInputScript(text, &error).empty()) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

namespace {

struct RunResult {
    eng::Vec3 position;
    std::vector<int32_t> cell;
};

class Runs : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setQuiet(true);
        // Saves go to this test's own temporary folder. The override is global, so TearDown clears
        // it before the dir member is destroyed.
        eng::io::setPersistentDataPathOverride(dir.path());
    }
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir.path() / name).string();
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // game opens the path.
        std::ofstream(path) << text;
        return path;
    }

    // Plays the script in a fresh game with a fixed seed and a fixed frame time; 300 frames of
    // 1/60 s make 5 s, longer than any script here. An empty recordTo leaves the record path
    // empty.
    RunResult run(const std::string& script, const std::string& recordTo = "", long frames = 300) {
        tolvane::PlayOptions o;
        o.headless = true;
        o.seed = 5;
        o.inputScript = script;
        o.record = recordTo;
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        EXPECT_TRUE(s.ok()) << s.error();
        for (long i = 0; i < frames; ++i) s.frame(1.f / 60.f);
        auto* pc = s.world().findObjectOfType<PlayerController>();
        auto* rc = s.world().findObjectOfType<RoomController>();
        // Both values are copied out while the game still lives, because pc and rc point into its
        // world.
        return {pc->object().position(), *rc->currRoom};
    }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(Runs, TheSameScriptSeedAndFrameTimeGiveTheSameRun) {
    const auto script = write("walk.txt", "0.5 down D\n1.5 down W\n1.7 up W\n3.2 up D\n");
    const RunResult a = run(script), b = run(script);
    // Exact equality on purpose: identical steps must give identical floats, and a tolerance would
    // hide drift.
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.cell, b.cell);
    // Two runs that ignored the script would also agree, so he must have left his starting point.
    EXPECT_NE(a.position, eng::Vec3(0.f, 0.022f, 0.f));
}

TEST_F(Runs, ARecordedRunReplaysToTheSamePlace) {
    const auto record = (dir.path() / "record.txt").string();
    // Declared outside the block so that it outlives the live game, which has to end before the
    // replay reads its record.
    RunResult live;
    {
        tolvane::PlayOptions o;
        o.headless = true;
        o.seed = 5;
        o.record = record;
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        for (int i = 0; i < 300; ++i) {
            // Keys go in between frames: D is held from frame 20 to 200, about 0.33 s to 3.33 s,
            // with a short tap of S in the middle.
            if (i == 20) s.keyDown("D");
            if (i == 140) s.keyDown("S");
            if (i == 150) s.keyUp("S");
            if (i == 200) s.keyUp("D");
            s.frame(1.f / 60.f);
        }
        live = {s.world().findObjectOfType<PlayerController>()->object().position(),
                *s.world().findObjectOfType<RoomController>()->currRoom};
    }
    const RunResult replay = run(record);
    EXPECT_NEAR(replay.position.x, live.position.x, 1e-4);
    EXPECT_NEAR(replay.position.z, live.position.z, 1e-4);
    EXPECT_EQ(replay.cell, live.cell);
}

// The press point is the button's middle: 190 + 36 = 226 across, and 110 + 36 = 146 up, which is
// 574 down from the top of a 720 px high screen.
TEST_F(Runs, HoldingAnOnScreenArrowWalksLikeTheKey) {
    // The right arrow: 72 px square, its bottom left corner 190 px in and 110 px up.
    const auto button = run(write("button.txt", "0.5 press 226 574\n1.5 release 226 574\n"));
    const auto key = run(write("key.txt", "0.5 down D\n1.5 up D\n"));
    // Without this, two runs in which nobody moved would pass the comparisons below.
    EXPECT_GT(key.position.x, 1.f);
    EXPECT_NEAR(button.position.x, key.position.x, 1e-4);
    EXPECT_NEAR(button.position.z, key.position.z, 1e-4);
    EXPECT_EQ(button.cell, key.cell);
}

namespace {

std::vector<std::string> templateNames(tolvane::GameRun& s) {
    auto* rc = s.world().findObjectOfType<RoomController>();
    std::vector<std::string> names;
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            const auto& room = rc->map[c][r];
            // A cell without a room or template still adds a "-", so the lists keep one entry per
            // cell and two maps compare place by place.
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
        o.headless = true;  // no seed given: one is drawn
        tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
        for (int i = 0; i < 10; ++i) s.frame(1.f / 60.f);
        seed = s.world().findObjectOfType<RoomController>()->RNGSeed;
        before = templateNames(s);
        // The seed and the names are read before this call, while the world is certainly still in
        // play.
        s.quit();  // saves
    }
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 999);
    // An assertion, because the next line dereferences what it loads from this file.
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "SaveFile.xml"));
    EXPECT_EQ(GameData::LoadXml((dir.path() / "SaveFile.xml").string())->randomSeed, seed);

    tolvane::PlayOptions o;
    o.headless = true;
    // No seed is set here either, so a matching one can only come from the save.
    o.continueGame = true;
    tolvane::GameRun s(o, std::make_unique<eng::SilentAudioBackend>());
    for (int i = 0; i < 10; ++i) s.frame(1.f / 60.f);
    EXPECT_EQ(s.world().findObjectOfType<RoomController>()->RNGSeed, seed);
    EXPECT_EQ(templateNames(s), before);
}
