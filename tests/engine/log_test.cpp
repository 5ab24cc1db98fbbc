// The logs: what reaches the log file and what reaches the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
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
    // gtest calls this before the fixture's members are destroyed, so the log file is closed while
    // its directory still exists. Only the variable's presence counts: set to an empty value, it
    // still asks for quiet.
    void TearDown() override {
        eng::log::closeFile();
        eng::log::setQuiet(std::getenv("TOLVANE_QUIET_LOG") != nullptr);
    }

    // What standard error shows of one ordinary line on each channel and one problem.
    std::string terminalOfThreeLines(Terminal terminal) {
        eng::log::setTerminal(terminal);
        testing::internal::CaptureStderr();
        eng::log::info("walked east");
        // Goes to the error channel but is no problem, unlike the next line. The pair shows that
        // the channel alone does not decide what reaches the terminal.
        eng::log::error("Start writing save file");
        eng::log::problem(Channel::Error, "Unable to save file");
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
    eng::log::problem(Channel::Log, "three");
    // Flushed per line: readable while the game still runs.
    const auto lines = readLines(file);
    // An assertion, because the loop below indexes three lines and must not run on fewer.
    ASSERT_EQ(lines.size(), 3u);
    const char* ends[] = {"] [log] one", "] [error] two", "] [log] three"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].front(), '[') << lines[i];  // the time stamp
        EXPECT_TRUE(lines[i].ends_with(ends[i])) << lines[i];
    }
}

TEST_F(Logs, TheTerminalShowsWhatItsSettingAsksFor) {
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
    // The problem was logged on the ordinary channel and the error line is absent here, so the
    // mark is kept apart from the channel.
    EXPECT_EQ(cap.problems(), std::vector<std::string>{"No sound device: playing without sound"});
    EXPECT_EQ(cap.lines()[1].channel, Channel::Log);
}

TEST_F(Logs, TheFileIsRotatedIntoAFewFilesOfBoundedSize) {
    const fs::path file = dir / "tolvane.log";
    ASSERT_TRUE(eng::log::openFile(file));
    eng::log::setTerminal(Terminal::Nothing);
    const std::string line(1000, 'x');
    // Enough text to overfill the permitted files by one: with kFiles at 3, four files' worth. The
    // division drops less than one line, which the prefixes added to the lines more than make up
    // for.
    const size_t lines = (eng::log::kFiles + 1) * eng::log::kFileBytes / line.size();
    for (size_t i = 0; i < lines; ++i) eng::log::info(line);
    eng::log::closeFile();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
        // A file may run over by one whole line: its 1000 characters, plus 64 bytes for the time
        // stamp, channel and newline.
        EXPECT_LE(fs::file_size(entry.path()), eng::log::kFileBytes + line.size() + 64) << names.back();
    }
    // A directory is iterated in no particular order. Sorted, the numbered names come first, since
    // '1' sorts before 'l'.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tolvane.1.log", "tolvane.2.log", "tolvane.log"}));
}

TEST_F(Logs, AFileThatCannotBeWrittenIsRefusedWithAReasonAndTheLogGoesOn) {
    { std::ofstream(dir / "file") << "x"; }
    std::string why;
    // The parent of this path is a regular file, so no open can succeed, whatever rights the tests
    // run with.
    EXPECT_FALSE(eng::log::openFile(dir / "file" / "tolvane.log", &why));
    EXPECT_FALSE(why.empty());
    eng::log::Capture cap;
    eng::log::setTerminal(Terminal::Nothing);
    eng::log::info("still logged");
    EXPECT_TRUE(cap.contains("still logged"));
}

namespace {

// What lies where the log file should be. A link's target must stay as it
// was (or absent), and nothing may wait for a FIFO's reader.
struct HostileLog {
    const char* name;
    void (*make)(const fs::path& dir, const fs::path& log);
    bool readerOpen;  // a FIFO's reader is there: an open that follows it would succeed
    const char* why;  // part of the reason given
};

// gtest finds this by its name and argument type, and prints a failing case by name instead of as
// raw bytes.
void PrintTo(const HostileLog& c, std::ostream* os) { *os << c.name; }

void linkToAFile(const fs::path& d, const fs::path& log) { fs::create_symlink(d / "precious", log); }
void linkToNothing(const fs::path& d, const fs::path& log) { fs::create_symlink(d / "elsewhere", log); }
void fifo(const fs::path&, const fs::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }

class HostileLogFile : public Logs, public ::testing::WithParamInterface<HostileLog> {};

}  // namespace

TEST_P(HostileLogFile, IsRefusedWithAReasonAndNothingIsWrittenThroughIt) {
    const fs::path log = dir / "tolvane.log";
    { std::ofstream(dir / "precious") << "keep\n"; }
    GetParam().make(dir.path(), log);
    // Without O_NONBLOCK this open would itself wait for a writer. It has to follow make(), which
    // creates the FIFO.
    const int reader = GetParam().readerOpen ? ::open(log.c_str(), O_RDONLY | O_NONBLOCK) : -1;

    std::string why;
    // Run on another thread, so that an open that blocks shows up as a timeout rather than hanging
    // the whole run.
    auto opened = std::async(std::launch::async, [&] { return eng::log::openFile(log, &why); });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Records the failure but carries on, because the blocked thread must still be released:
        // get() below would otherwise wait for it forever.
        ADD_FAILURE() << "the open waits for the FIFO's reader";
        ::close(::open(log.c_str(), O_RDONLY | O_NONBLOCK));  // lets it go
    }
    // Also the point after which `why` may be read, as the other thread writes to it until then.
    EXPECT_FALSE(opened.get());
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    eng::log::setTerminal(Terminal::Nothing);
    // Logged after the refusal, so that a link still being followed would show up in the checks of
    // both targets below.
    eng::log::info("a line for the file");
    if (reader >= 0) ::close(reader);

    EXPECT_EQ(readLines(dir / "precious"), std::vector<std::string>{"keep"});
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, HostileLogFile,
    ::testing::Values(
        HostileLog{"LinkToAFile", linkToAFile, false, "symbolic link"},
        HostileLog{"LinkToNothingYet", linkToNothing, false, "symbolic link"},
        HostileLog{"FifoNobodyReads", fifo, false, "not a regular file"},
        HostileLog{"FifoBeingRead", fifo, true, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });
