// `tolvane solve`: the story walker behind the program's own command, its
// lines, its record, and many seeds at once with their summary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/bots/solve.h"
#include "tests/support/read_lines.h"
#include "tests/support/temp_dir.h"

using testing_support::readLines;
using testing_support::TempDir;

namespace {

TEST(SolveSeeds, RangesListsAndRefusals) {
    struct Case {
        const char* text;
        std::vector<int> seeds;  // empty: refused
    };
    const Case cases[] = {
        {"7", {7}},        {"3-5", {3, 4, 5}}, {"1,4-5,999", {1, 4, 5, 999}},
        {"0-3", {}},       {"998-1000", {}},   {"5-3", {}},
        {"3-", {}},        {"a", {}},          {"", {}},
        {"2,,3", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> seeds;
        std::string why;
        const bool ok = tolvane::parseSeeds(c.text, seeds, &why);
        EXPECT_EQ(ok, !c.seeds.empty()) << c.text;
        if (ok) {
            EXPECT_EQ(seeds, c.seeds) << c.text;
        } else {
            EXPECT_NE(why.find("--seeds"), std::string::npos) << c.text;
        }
    }
}

// One seed: a line per story step in the order played, the closing line,
// and a record that names the game's version and the seed.
TEST(Solve, OneSeedPrintsEachStepAndTheCaseTime) {
    TempDir dir;
    tolvane::SolveOptions o;
    o.seeds = {15};
    o.record = (dir / "case.txt").string();
    std::ostringstream out;
    ASSERT_EQ(tolvane::runSolve(o, out), 0) << out.str();
    std::vector<std::string> steps;
    std::istringstream lines(out.str());
    std::string last;
    for (std::string line; std::getline(lines, line); last = line)
        if (const auto at = line.find(" s  "); at != std::string::npos) steps.push_back(line.substr(at + 4));
    EXPECT_EQ(steps, (std::vector<std::string>{"talk to the good twin", "find money", "talk to the informant",
                                               "pay the informant", "find the first notebook",
                                               "show the armoured bouncer the password", "get the second notebook",
                                               "open the safe", "find the record",
                                               "close the case at the gramophone"}));
    EXPECT_EQ(last.rfind("case closed at ", 0), 0u) << last;
    EXPECT_NE(last.find("s of game time; wall time "), std::string::npos) << last;
    const auto record = readLines(dir / "case.txt");
    ASSERT_GT(record.size(), 2u);
    EXPECT_EQ(record[0].rfind("# tolvane ", 0), 0u);
    EXPECT_EQ(record[1], "# seed 15");
}

// Seeds at once: a line each, a failure naming its step, and the summary.
TEST(Solve, ManySeedsGiveALineEachAndASummary) {
    tolvane::SolveOptions o;
    o.seeds = {2, 7};
    o.jobs = 2;
    std::ostringstream out;
    EXPECT_EQ(tolvane::runSolve(o, out), 0) << out.str();
    EXPECT_NE(out.str().find("seed 2: case closed at "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("seed 7: case closed at "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("solve: 2 seeds, 2 closed, 0 failed; game time median "), std::string::npos)
        << out.str();

    // Too little game time for the case: exit status 1, and the step it was on.
    o.seconds = 20.0;
    std::ostringstream cut;
    EXPECT_EQ(tolvane::runSolve(o, cut), 1) << cut.str();
    EXPECT_NE(cut.str().find("seed 2: FAILED: step \""), std::string::npos) << cut.str();
    EXPECT_NE(cut.str().find("out of game time"), std::string::npos) << cut.str();
    EXPECT_NE(cut.str().find("solve: 2 seeds, 0 closed, 2 failed; wall time "), std::string::npos) << cut.str();
    EXPECT_NE(cut.str().find("failed seeds: 2 7"), std::string::npos) << cut.str();
}

TEST(Solve, RefusesARecordForManySeedsAndAnUnknownPlay) {
    tolvane::SolveOptions o;
    o.seeds = {2, 3};
    o.record = "x.txt";
    std::ostringstream out;
    EXPECT_EQ(tolvane::runSolve(o, out), 2);
    EXPECT_EQ(out.str(), "solve: --record and --trace are for one seed (--seed N)\n");
    o = {};
    o.seeds = {2};
    o.play = "dance";
    std::ostringstream play;
    EXPECT_EQ(tolvane::runSolve(o, play), 2);
    EXPECT_EQ(play.str(), "solve: --play wants case, menu, twin or guard, not dance\n");
}

}  // namespace
