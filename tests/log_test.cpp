// The logs: what reaches the log file and what reaches the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/read_lines.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::readLines;
using eng::log::Channel;
using eng::log::Terminal;

namespace {

// Ends in the state the test environment asked for, whatever a test set.
class Logs : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the log file is closed while dir still
    // exists.
    void TearDown() override {
        eng::log::closeFile();
        // Only the variable's presence counts: set to an empty string, it still makes the log
        // quiet.
        eng::log::setQuiet(std::getenv("TOLVANE_QUIET_LOG") != nullptr);
    }

    // What standard error shows of one ordinary line on each channel and one problem.
    std::string terminalOfThreeLines(Terminal terminal) {
        // The setting outlives this call, so a test can call the helper repeatedly only because
        // each call sets its own.
        eng::log::setTerminal(terminal);
        testing::internal::CaptureStderr();
        eng::log::info("walked east");
        eng::log::error("Start writing save file");
        eng::log::problem(Channel::Error, "Unable to save file");
        // Ends the capture as well as returning its text; googletest allows one stderr capture at
        // a time, so the pair must stay matched.
        return testing::internal::GetCapturedStderr();
    }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(Logs, TheFileKeepsEveryLineInOrderWithItsChannel) {
    const fs::path file = dir / "tolvane.log";
    ASSERT_TRUE(eng::log::openFile(file));
    eng::log::setTerminal(Terminal::Problems);
    eng::log::info("one");
    eng::log::error("two");
    // A problem on the log channel: the file tags it [log] like an ordinary line.
    eng::log::problem(Channel::Log, "three");
    // Flushed per line: readable while the game still runs.
    const auto lines = readLines(file);
    // Stops the test here on a wrong count, since the loop below indexes three lines.
    ASSERT_EQ(lines.size(), 3u);
    const char* ends[] = {"] [log] one", "] [error] two", "] [log] three"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].front(), '[') << lines[i];  // the time stamp
        // Compares endings only, because the time stamp in front differs from run to run.
        EXPECT_TRUE(lines[i].ends_with(ends[i])) << lines[i];
    }
}

TEST_F(Logs, TheTerminalShowsWhatItsSettingAsksFor) {
    // The ordinary line on the error channel is missing here: problem() decides what shows, not
    // the channel.
    EXPECT_EQ(terminalOfThreeLines(Terminal::Problems), "[error] Unable to save file\n");
    EXPECT_EQ(terminalOfThreeLines(Terminal::Everything),
              "[log] walked east\n[error] Start writing save file\n[error] Unable to save file\n");
    EXPECT_EQ(terminalOfThreeLines(Terminal::Nothing), "");
}

TEST_F(Logs, CapturesRecordEveryLineAndMarkTheProblems) {
    eng::log::setTerminal(Terminal::Nothing);
    eng::log::Capture cap;
    eng::log::error("IS NOT EDITOR");
    eng::log::problem(Channel::Log, "No sound device: playing without sound");
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"IS NOT EDITOR", "No sound device: playing without sound"}));
    EXPECT_EQ(cap.problems(), std::vector<std::string>{"No sound device: playing without sound"});
    EXPECT_EQ(cap.lines()[1].channel, Channel::Log);
}

TEST_F(Logs, TheFileIsRotatedIntoAFewFilesOfBoundedSize) {
    const fs::path file = dir / "tolvane.log";
    ASSERT_TRUE(eng::log::openFile(file));
    eng::log::setTerminal(Terminal::Nothing);
    const std::string line(1000, 'x');
    // One file's worth more than kFiles hold, counting the text alone, so the oldest lines have to
    // be dropped.
    const size_t lines = (eng::log::kFiles + 1) * eng::log::kFileBytes / line.size();
    for (size_t i = 0; i < lines; ++i) eng::log::info(line);
    eng::log::closeFile();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
        // A file may pass the limit by the line that crosses it: 1000 characters plus 64 bytes to
        // spare.
        EXPECT_LE(fs::file_size(entry.path()), eng::log::kFileBytes + line.size() + 64) << names.back();
    }
    // Directory iteration has no fixed order; sorted, the digits come before the "l" of "log".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tolvane.1.log", "tolvane.2.log", "tolvane.log"}));
}

TEST_F(Logs, AFileThatCannotBeWrittenIsRefusedWithAReasonAndTheLogGoesOn) {
    { std::ofstream(dir / "file") << "x"; }
    std::string why;
    // The parent in this path is a regular file, so opening fails whatever the user's permissions.
    EXPECT_FALSE(eng::log::openFile(dir / "file" / "tolvane.log", &why));
    EXPECT_FALSE(why.empty());
    eng::log::Capture cap;
    eng::log::setTerminal(Terminal::Nothing);
    eng::log::info("still logged");
    EXPECT_TRUE(cap.contains("still logged"));
}
