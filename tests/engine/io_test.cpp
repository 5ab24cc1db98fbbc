/*
 * Checks how the engine finds its folders, reads and replaces whole files, locks a folder, stores
 * settings and loads texts in the background. Tests that touch the disk work mostly in their own
 * temporary folder and judge by the result, the reason text and the files left behind. Folder
 * tests start from a fixture that clears the environment, because the paths are derived from it.
 * Failure tests switch on a hook inside the atomic write for one scope; settings are stored
 * through that same write, so a failed rename reaches them too. Text requests load on a worker but
 * finish only through poll().
 */
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folder_lock.h"
#include "engine/io/folders.h"
#include "engine/io/pending.h"
#include "engine/io/request.h"
#include "engine/io/settings.h"

#include <gtest/gtest.h>

#include "tests/support/env_guard.h"
#include "tests/support/hostile_files.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using eng::io::testing::FailAt;

namespace {

using testing_support::EnvGuard;
using testing_support::TempDir;

// The stream is a temporary, so it is flushed and closed before this returns and the code under
// test sees all bytes. Binary mode and a std::string keep NULs. Parent folders are not made, so
// callers create them first.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Sorted, because directory iteration has no defined order and callers compare whole lists. Names
// that begin with a dot are included, which is how leftover temporary files show up.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A clean environment: HOME in a temp folder, no XDG or game variables.
class IoFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Any of these set on the developer's machine would decide the paths instead of the test,
        // so all seven are removed before HOME is pointed at the temp folder.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "TOLVANE_DATA_DIR",
                                 "TOLVANE_CONFIG_DIR", "TOLVANE_STATE_DIR", "TOLVANE_ASSETS_DIR"})
            env.set(name, std::nullopt);
        env.set("HOME", tmp.path().string());
        eng::io::setPersistentDataPathOverride({});
    }
    // The override lives in the library, not in the environment, so it needs its own reset. Left
    // set, it would outrank the variables for whichever test runs next in this process.
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    TempDir tmp;
    EnvGuard env;
};

// ---- folders ----

struct XdgCase {
    const char* label;
    std::optional<std::string> value;  // "@" stands for the temp folder
    bool used;                         // false: the default under HOME applies
};

// gtest finds this by argument-dependent lookup and prints the label when a case fails, instead of
// the raw bytes of the struct.
void PrintTo(const XdgCase& c, std::ostream* os) { *os << c.label; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class IoXdgRules : public IoFolders, public ::testing::WithParamInterface<XdgCase> {};

TEST_P(IoXdgRules, DataConfigAndStateFollowTheSameRules) {
    const XdgCase& c = GetParam();
    std::optional<std::string> value = c.value;
    // Only a leading "@" is replaced: "@xdg-abs" turns into the temp folder plus "xdg-abs". An
    // absolute path can't be written in the table, since the temp folder is known only when the
    // test runs.
    if (value && value->rfind("@", 0) == 0) value = (tmp.path() / value->substr(1)).string();
    env.set("XDG_DATA_HOME", value);
    env.set("XDG_CONFIG_HOME", value);
    env.set("XDG_STATE_HOME", value);

    // A relative value such as "xdg/rel" must be ignored as a whole, not resolved against the
    // working folder, so the default under HOME is expected. Dereferencing the value is valid only
    // because every case marked used has one.
    const fs::path dataBase = c.used ? fs::path(*value) : tmp.path() / ".local/share";
    const fs::path configBase = c.used ? fs::path(*value) : tmp.path() / ".config";
    EXPECT_EQ(eng::io::persistentDataPath(), (dataBase / "tolvane").string());
    EXPECT_EQ(eng::io::configPath(), (configBase / "tolvane").string());
    const fs::path stateBase = c.used ? fs::path(*value) : tmp.path() / ".local/state";
    EXPECT_EQ(eng::io::statePath(), (stateBase / "tolvane").string());
    EXPECT_TRUE(fs::is_directory(dataBase / "tolvane")) << "created on first use";
}

// The labels become part of the test names, and gtest accepts only letters, digits and underscores
// there. They must also differ from each other.
INSTANTIATE_TEST_SUITE_P(Folders, IoXdgRules,
                         ::testing::Values(XdgCase{"Unset", std::nullopt, false}, XdgCase{"Empty", "", false},
                                           XdgCase{"Relative", "xdg/rel", false},
                                           XdgCase{"DotRelative", "./xdg", false},
                                           XdgCase{"Absolute", "@xdg-abs", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(IoFolders, DataFolderOverrideBeatsEnvironmentWhichBeatsXdg) {
    // All three sources are set at once, each to a different folder, and then taken away from the
    // strongest down. Each answer therefore shows which source wins over those still set.
    env.set("XDG_DATA_HOME", (tmp / "xdg").string());
    env.set("TOLVANE_DATA_DIR", (tmp / "from-env").string());
    eng::io::setPersistentDataPathOverride(tmp / "from-option");
    EXPECT_EQ(eng::io::persistentDataPath(), (tmp / "from-option").string());
    EXPECT_TRUE(fs::is_directory(tmp / "from-option"));

    eng::io::setPersistentDataPathOverride({});
    EXPECT_EQ(eng::io::persistentDataPath(), (tmp / "from-env").string());

    env.set("TOLVANE_DATA_DIR", "");
    // Only the XDG base gets "tolvane" appended, because it is shared with other programs. The
    // option and the game's own variable name the final folder and are used as they are.
    EXPECT_EQ(eng::io::persistentDataPath(), (tmp / "xdg" / "tolvane").string());
}

TEST_F(IoFolders, RelativeOverrideIsPinnedToTheStartingFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(tmp.path());
    // The working folder is the temp folder only during this call. Were "saves" resolved later,
    // when the path is asked for, it would land under the folder the tests were started in.
    eng::io::setPersistentDataPathOverride("saves");
    // The working folder belongs to the whole process, so it is put back before any check and a
    // failing check cannot leave later tests elsewhere.
    fs::current_path(before);
    EXPECT_EQ(eng::io::persistentDataPath(), (tmp / "saves").string());
}

TEST_F(IoFolders, ConfigAndStateEnvironmentBeatsXdg) {
    env.set("XDG_CONFIG_HOME", (tmp / "xdg").string());
    env.set("TOLVANE_CONFIG_DIR", (tmp / "cfg").string());
    // As with the data folder, the game's own variable is taken without "tolvane" appended, though
    // the XDG variable is set as well.
    EXPECT_EQ(eng::io::configPath(), (tmp / "cfg").string());
    env.set("XDG_STATE_HOME", (tmp / "xdg").string());
    env.set("TOLVANE_STATE_DIR", (tmp / "state").string());
    EXPECT_EQ(eng::io::statePath(), (tmp / "state").string());
}

TEST_F(IoFolders, AssetsEnvironmentOverridesAndStreamingAssetsIsInside) {
    env.set("TOLVANE_ASSETS_DIR", (tmp / "game-data").string());
    EXPECT_EQ(eng::io::dataPath(), (tmp / "game-data").string());
    // The streaming folder is derived from the data path, so the single variable moves both.
    EXPECT_EQ(eng::io::streamingAssetsPath(), (tmp / "game-data" / "StreamingAssets").string());
}

TEST_F(IoFolders, TestsRunFromTheBuildFolderFindTheSourceAssets) {
    // The fixture has removed TOLVANE_ASSETS_DIR, so this answer comes from the search itself and
    // not from a setting.
    EXPECT_EQ(fs::path(eng::io::dataPath()), fs::path(testing_support::sourceDir()) / "assets");
}

TEST_F(IoFolders, DataFolderSearchOrderBesideTheProgram) {
    const fs::path bin = tmp / "prefix" / "bin";
    const fs::path source = tmp / "source-assets";
    fs::create_directories(bin);

    // Nothing anywhere: the folder beside the program, so errors name it.
    EXPECT_EQ(eng::io::detail::findDataPath(bin, source), bin / "assets");
    // The candidates are created from the weakest to the strongest and none is removed. Each new
    // folder must win while the earlier ones still exist, which proves the order and not just that
    // each place is looked at.
    fs::create_directories(source);
    EXPECT_EQ(eng::io::detail::findDataPath(bin, source), source);
    fs::create_directories(bin / "assets");
    EXPECT_EQ(eng::io::detail::findDataPath(bin, source), bin / "assets");
    // The strongest place is relative to the program: from prefix/bin one level up, then
    // share/tolvane, the layout of an installed game.
    fs::create_directories(tmp / "prefix" / "share" / "tolvane");
    EXPECT_EQ(eng::io::detail::findDataPath(bin, source), tmp / "prefix" / "share" / "tolvane");
}

TEST(IoJoinPath, FollowsFilesystemRules) {
    EXPECT_EQ(eng::io::joinPath("a", "b"), "a/b");
    EXPECT_EQ(eng::io::joinPath("a/", "b"), "a/b");
    // An absolute right side replaces the left one, as operator/ of std::filesystem does. Callers
    // who join an outside name therefore get no promise that the result stays below the first
    // folder.
    EXPECT_EQ(eng::io::joinPath("a", "/b"), "/b");
    EXPECT_EQ(eng::io::joinPath("", "b"), "b");
}

// ---- whole files ----

TEST(IoFiles, ExistsOnlyForFiles) {
    TempDir tmp;
    writeFile(tmp / "f", "x");
    EXPECT_TRUE(eng::io::fileExists(tmp / "f"));
    EXPECT_FALSE(eng::io::fileExists(tmp.path()));
    EXPECT_FALSE(eng::io::fileExists(tmp / "missing"));
}

TEST(IoFiles, ReadKeepsEveryByte) {
    TempDir tmp;
    // The length is given because the literal holds a NUL: a, NUL, b, CR, LF and 0xff make 6
    // bytes. Without it the string would end after the "a".
    std::string bytes("a\0b\r\n\xff", 6);
    bytes += std::string(200000, 'z');  // more than one read
    writeFile(tmp / "f", bytes);
    EXPECT_EQ(eng::io::readWholeFile(tmp / "f"), bytes);
    writeFile(tmp / "empty", "");
    EXPECT_EQ(eng::io::readWholeFile(tmp / "empty"), "");
    // What cannot be read gives nullopt and not an empty string, so a caller can tell a failed
    // read from a file without contents.
    EXPECT_EQ(eng::io::readWholeFile(tmp / "missing"), std::nullopt);
    EXPECT_EQ(eng::io::readWholeFile(tmp.path()), std::nullopt);
}

// Whatever stands in place of the file, the read ends at once with a reason
// of one line: no wait for a pipe's writer, no endless read of a device, no
// gigabytes of a sparse file in memory.
class IoHostileFile : public ::testing::TestWithParam<testing_support::Hostile> {};

TEST_P(IoHostileFile, IsRefusedAtOnceWithItsReason) {
    TempDir tmp;
    const fs::path file = tmp / "f";
    ASSERT_TRUE(testing_support::makeHostile(GetParam(), file));
    testing_support::PipeWriterLater writer(file);
    std::string why;
    // The limit is in bytes, and 1 << 20 is 1048576, which the reason for an oversized file words
    // as 1 MiB.
    EXPECT_EQ(eng::io::readWholeFile(file, 1 << 20, &why), std::nullopt);
    // Indexed by the number of the Hostile value, so the texts must stand in the order of that
    // enum, and a new kind needs its text at the matching place.
    const char* expected[] = {"it is a pipe, not a file", "it is a device, not a file", "it is larger than 1 MiB"};
    EXPECT_EQ(why, expected[static_cast<int>(GetParam())]);
    // The lower-level open applies the same refusals and answers -1, so code that reads through a
    // descriptor is covered too.
    EXPECT_EQ(eng::io::openRegularFile(file, 1 << 20), -1);
}

INSTANTIATE_TEST_SUITE_P(IoFiles, IoHostileFile,
                         ::testing::Values(testing_support::Hostile::Pipe, testing_support::Hostile::Device,
                                           testing_support::Hostile::Sparse),
                         [](const auto& info) { return std::string(testing_support::nameOf(info.param)); });

TEST(IoFiles, AReadStopsAtItsLimitWhateverTheFileSaysItsSizeIs) {
    TempDir tmp;
    writeFile(tmp / "f", std::string(1000, 'x'));
    std::string why;
    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and fail with 999. A file that
    // is too large gives nothing at all, not its first part.
    EXPECT_EQ(eng::io::readWholeFile(tmp / "f", 1000, &why), std::string(1000, 'x'));
    EXPECT_EQ(eng::io::readWholeFile(tmp / "f", 999, &why), std::nullopt);
    EXPECT_EQ(why, "it is larger than 999 bytes");
    // The kernel's files say size 0 and have more.
    EXPECT_EQ(eng::io::readWholeFile("/proc/self/status", 16, &why), std::nullopt);
    // A check of the reported size alone would let this file through, since 0 is below 16. The
    // limit has to hold for the bytes actually read.
    EXPECT_EQ(why, "it is larger than 16 bytes");
    EXPECT_EQ(eng::io::readWholeFile(tmp.path(), 1000, &why), std::nullopt);
    EXPECT_EQ(why, "it is a folder");
    EXPECT_EQ(eng::io::readWholeFile(tmp / "missing", 1000, &why), std::nullopt);
    // For a missing file the reason is the system's own text for ENOENT, while a folder gets
    // wording of its own.
    EXPECT_EQ(why, "No such file or directory");
}

TEST(IoReplaceFile, CreatesAndReplacesKeepingPermissions) {
    TempDir tmp;
    const fs::path target = tmp / "save.xml";
    std::string why;
    ASSERT_TRUE(eng::io::replaceFileAtomically(target, "first", &why)) << why;
    EXPECT_EQ(eng::io::readWholeFile(target), "first");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(eng::io::replaceFileAtomically(target, "second", &why)) << why;
    EXPECT_EQ(eng::io::readWholeFile(target), "second");
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // chmod is not subject to the umask, so 0640 is exact. The mask drops the file type bits. A
    // replacement that kept the mode it was created with would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing but the target may remain: the temporary file is gone, and a plain replacement
    // leaves no lock file either.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"save.xml"});
}

TEST(IoReplaceFile, MissingFolderFailsWithReason) {
    TempDir tmp;
    std::string why;
    EXPECT_FALSE(eng::io::replaceFileAtomically(tmp / "no-such" / "f", "x", &why));
    // The reason has to name the path as well as the system's error, so that a player's message
    // says which folder is missing.
    EXPECT_NE(why.find("no-such"), std::string::npos) << why;
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

TEST(IoReplaceFile, RefusesToReplaceAFolder) {
    TempDir tmp;
    fs::create_directories(tmp / "dir");
    std::string why;
    EXPECT_FALSE(eng::io::replaceFileAtomically(tmp / "dir", "x", &why));
    EXPECT_TRUE(fs::is_directory(tmp / "dir"));
    EXPECT_FALSE(why.empty());
}

TEST(IoReplaceFile, RemovesTheTemporaryFilesOfKilledWritersOnly) {
    TempDir tmp;
    // A process that has surely ended, as one killed mid-write has.
    const pid_t gone = ::fork();
    // _exit skips exit handlers and the flushing of buffers copied from the parent, which would
    // print gtest's output twice. The parent then has to reap the child: until waitpid returns it
    // is a zombie, and kill() still finds its PID.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // The parent of this process is running for as long as the test is, and it is a process other
    // than the one that writes, so its PID stands for a live foreign writer.
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    // Each of the first three differs from a removable name in one respect: the PID is alive, the
    // target is another file, or the PID is not a number. The last is the target itself, whose
    // name stays while its contents are replaced.
    const std::vector<std::string> kept = {".save.xml.tmp-" + alive + "-0-0",   // a live writer's
                                           ".other.xml.tmp-" + dead + "-0-0",   // another file's
                                           ".save.xml.tmp-x-0-0", "save.xml"};  // not a writer's
    for (const std::string& name : kept) writeFile(tmp / name, "keep");
    writeFile(tmp / (".save.xml.tmp-" + dead + "-3-0"), "half a sa");
    writeFile(tmp / (".save.xml.tmp-" + dead + "-4-0"), "old");

    // As a game writes its save: holding the folder, so a dead writer's file is surely abandoned.
    eng::io::FolderLock lock(tmp.path());
    ASSERT_TRUE(lock.held()) << lock.why();
    ASSERT_TRUE(eng::io::replaceFileAtomically(tmp / "save.xml", "new"));
    std::vector<std::string> want = kept;
    // The lock's own file lies in the folder while the lock is held, so it belongs in the expected
    // list, which is sorted again to match namesIn.
    want.push_back(eng::io::FolderLock::kFileName);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(namesIn(tmp.path()), want);
    EXPECT_EQ(eng::io::readWholeFile(tmp / "save.xml"), "new");
}

// Without the folder's lock, kill() is no proof: a writer in another PID
// namespace or on another machine looks dead while it writes.
struct SweepCase {
    // Each case combines what may prove a temporary file abandoned, the lock or its age, with
    // whether the file must then be gone.
    const char* name;
    bool locked;
    long long ageLimit;   // seconds a file must be untouched
    bool secondName;      // the temporary is a second name of a file last written an hour ago
    bool removed;
    friend void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }
};

class IoSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(IoSweep, ADeadWritersFileGoesOnlyWhenTheLockOrItsAgeProvesItAbandoned) {
    const SweepCase c = GetParam();
    TempDir tmp;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const fs::path temp = tmp / (".save.xml.tmp-" + std::to_string(gone) + "-0-0");
    if (c.secondName) {
        writeFile(tmp / "old.xml", "old");
        const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "old.xml").c_str(), anHourAgo, 0), 0);
        // A hard link shares the inode, so the new name shows a modification time one hour old
        // although it was made just now. Making the link updates only the status change time, so
        // the modification time alone cannot tell that this name is fresh.
        fs::create_hard_link(tmp / "old.xml", temp);
    } else {
        writeFile(temp, "half a sa");
    }
    const long long before = eng::io::testing::abandonedTempSeconds();
    eng::io::testing::setAbandonedTempSeconds(c.ageLimit);
    // The optional lets only some cases take the lock and still keeps it until the end of the
    // test. A lock declared inside the if would be released before the write.
    std::optional<eng::io::FolderLock> lock;
    if (c.locked) lock.emplace(tmp.path());
    const bool written = eng::io::replaceFileAtomically(tmp / "save.xml", "new");
    // Restored before the ASSERT, which leaves the test at once on failure and would otherwise
    // leave the changed limit to later tests.
    eng::io::testing::setAbandonedTempSeconds(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(!fs::exists(temp), c.removed);
}

// A limit of 0 seconds makes a file written just now old enough, so no case has to wait. The first
// two cases differ only in the lock: the same fresh file stays without it and goes with it.
INSTANTIATE_TEST_SUITE_P(
    IoReplaceFile, IoSweep,
    ::testing::Values(SweepCase{"FreshWithoutTheLock", false, eng::io::kAbandonedTempSeconds, false, false},
                      SweepCase{"FreshUnderTheLock", true, eng::io::kAbandonedTempSeconds, false, true},
                      SweepCase{"UntouchedPastTheLimit", false, 0, false, true},
                      SweepCase{"NewSecondNameOfAnOldFile", false, eng::io::kAbandonedTempSeconds, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IoFolderLock, OneHolderAtATimeUnderAnyNameOfTheFolderAndFreeOnceLetGo) {
    TempDir tmp;
    fs::create_directories(tmp / "data");
    fs::create_directory_symlink(tmp / "data", tmp / "alias");
    {
        eng::io::FolderLock first(tmp / "data");
        ASSERT_EQ(first.state(), eng::io::FolderLock::State::Held) << first.why();
        // The lock was taken through "data" and is asked for through the symlink, so the folder
        // must be recognised by what it is and not by how its path is spelled.
        EXPECT_TRUE(eng::io::holdsFolderLock(tmp / "alias"));
        // Another open of the lock file, as another game's: refused at once.
        eng::io::FolderLock second(tmp / "alias");
        // Both attempts come from one process. Plain POSIX record locks belong to the process:
        // they would grant the second one, and closing any descriptor of the file would drop the
        // first.
        EXPECT_EQ(second.state(), eng::io::FolderLock::State::Busy);
        EXPECT_FALSE(second.why().empty());
        EXPECT_TRUE(eng::io::holdsFolderLock(tmp / "data")) << "the refused one let go of nothing";
    }
    // Both objects are destroyed at the end of the block, which releases the lock, so it can be
    // taken again in the same process.
    EXPECT_FALSE(eng::io::holdsFolderLock(tmp / "data"));
    eng::io::FolderLock again(tmp / "data");
    EXPECT_TRUE(again.held()) << again.why();
}

TEST(IoFolderLock, AFolderThatCannotHoldALockSaysWhyWithoutWaiting) {
    TempDir tmp;
    fs::create_directories(tmp / "fifo");
    // Opening a pipe for reading or writing alone normally blocks until the other end is opened,
    // so a pipe under the lock file's name would hang a careless open.
    ASSERT_EQ(::mkfifo((tmp / "fifo" / eng::io::FolderLock::kFileName).c_str(), 0600), 0);
    fs::create_directories(tmp / "dir" / eng::io::FolderLock::kFileName);
    for (const fs::path& folder : {tmp / "missing", tmp / "fifo", tmp / "dir"}) {
        eng::io::FolderLock lock(folder);
        // Unavailable is kept apart from Busy: here no other game holds the folder, the lock just
        // cannot be made. Neither state counts as holding it.
        EXPECT_EQ(lock.state(), eng::io::FolderLock::State::Unavailable) << folder;
        EXPECT_FALSE(lock.why().empty()) << folder;
        EXPECT_FALSE(eng::io::holdsFolderLock(folder)) << folder;
    }
}

// One step of the write that is made to fail, with or without an earlier save in place. Both are
// tried because undoing differs: either the old bytes are still there, or no file may appear at
// all.
struct FailureCase {
    FailAt step;
    bool targetExisted;
};

std::string stepName(FailAt step) {
    // Indexed by the number of the FailAt value, so the order must follow that enum and a new step
    // needs a name here, or the lookup reads the wrong entry.
    static const char* const names[] = {"None", "Open", "Write", "Fsync", "Rename", "DirFsync", "DiskFull", "ReadOnlyFolder"};
    return names[static_cast<int>(step)];
}

class IoReplaceFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(IoReplaceFileFailure, LeavesOldStateAndNoTemporaryFile) {
    const auto [step, existed] = GetParam();
    TempDir tmp;
    const fs::path target = tmp / "save.xml";
    // 13 bytes: 3 letters, the NUL, 8 letters and the newline. The embedded NUL shows that the old
    // save is kept byte for byte and not as C text.
    const std::string old("old\0contents\n", 13);
    if (existed) writeFile(target, old);

    std::string why;
    {
        // The failure is in force only while this object lives, so the checks and the second write
        // below run without it.
        eng::io::testing::ScopedFailAt fail(step);
        EXPECT_FALSE(eng::io::replaceFileAtomically(target, "new contents", &why));
    }
    EXPECT_FALSE(why.empty());
    if (existed) {
        // This holds for a failed folder sync as well. Such a sync only makes sense once the
        // rename is done, so there the old contents have to be brought back.
        EXPECT_EQ(eng::io::readWholeFile(target), old);
        EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"save.xml"});
    } else {
        EXPECT_TRUE(namesIn(tmp.path()).empty());
    }

    // The hook is gone once the scope ends.
    EXPECT_TRUE(eng::io::replaceFileAtomically(target, "new contents", &why)) << why;
    EXPECT_EQ(eng::io::readWholeFile(target), "new contents");
}

// Seven steps, each with and without an existing target, give 14 cases. None is left out because
// with it no step fails and the write would succeed.
INSTANTIATE_TEST_SUITE_P(EveryStep, IoReplaceFileFailure,
                         ::testing::Values(FailureCase{FailAt::Open, true}, FailureCase{FailAt::Write, true},
                                           FailureCase{FailAt::Fsync, true}, FailureCase{FailAt::Rename, true},
                                           FailureCase{FailAt::DirFsync, true}, FailureCase{FailAt::Open, false},
                                           FailureCase{FailAt::Write, false}, FailureCase{FailAt::Fsync, false},
                                           FailureCase{FailAt::Rename, false},
                                           FailureCase{FailAt::DirFsync, false}, FailureCase{FailAt::DiskFull, true},
                                           FailureCase{FailAt::DiskFull, false},
                                           FailureCase{FailAt::ReadOnlyFolder, true},
                                           FailureCase{FailAt::ReadOnlyFolder, false}),
                         [](const auto& info) {
                             // A failed rename over an existing save is reported as
                             // "Rename_Existing", for example.
                             return stepName(info.param.step) + (info.param.targetExisted ? "_Existing" : "_New");
                         });

// ---- settings ----

TEST(IoSettings, MissingFileReadsZeroWithoutComplaint) {
    TempDir tmp;
    // The capture starts before the settings object, so a complaint made while constructing or
    // loading would be caught too.
    eng::log::Capture cap;
    eng::io::Settings s(tmp / "settings.json");
    EXPECT_EQ(s.getFloat("volume"), 0.0f);
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_FALSE(fs::exists(tmp / "settings.json")) << "reading does not write";
}

TEST(IoSettings, ValuesSurviveANewInstance) {
    TempDir tmp;
    const fs::path file = tmp / "sub" / "settings.json";  // the folder is made on write
    {
        eng::io::Settings s(file);
        EXPECT_TRUE(s.setFloat("volume", 0.1f));
        EXPECT_TRUE(s.setFloat("sensitivity", -3.75f));
        EXPECT_TRUE(s.setFloat("volume", 0.7f));
        EXPECT_EQ(s.getFloat("volume"), 0.7f);
    }
    // A second object has nothing in memory, so these values can only come from the file. "volume"
    // was stored twice, and the later 0.7 must be the one found.
    eng::io::Settings again(file);
    EXPECT_EQ(again.getFloat("volume"), 0.7f);
    EXPECT_EQ(again.getFloat("sensitivity"), -3.75f);
    EXPECT_EQ(again.getFloat("missing"), 0.0f);
    // Short numbers in the file, not the nearest doubles.
    EXPECT_NE(eng::io::readWholeFile(file)->find("0.7"), std::string::npos);
    // 0.7f widened to double is about 0.69999999, and printing that would put the long form in the
    // file. The number has to be written with the shortest digits that still read back as the same
    // float.
    EXPECT_EQ(eng::io::readWholeFile(file)->find("0.69999"), std::string::npos);
}

TEST(IoSettings, FailedWriteKeepsFileAndValue) {
    TempDir tmp;
    eng::io::Settings s(tmp / "settings.json");
    ASSERT_TRUE(s.setFloat("volume", 0.5f));
    const auto before = eng::io::readWholeFile(tmp / "settings.json");
    eng::log::Capture cap;
    {
        eng::io::testing::ScopedFailAt fail(FailAt::Rename);
        // The new value may be taken over in memory only after the file is replaced. Otherwise the
        // game would go on with 0.9 while the next start reads 0.5.
        EXPECT_FALSE(s.setFloat("volume", 0.9f));
    }
    EXPECT_EQ(s.getFloat("volume"), 0.5f);
    EXPECT_EQ(eng::io::readWholeFile(tmp / "settings.json"), before);
    EXPECT_EQ(cap.texts(eng::log::Channel::Error).size(), 1u);
}

// Copies of a Pending share one result: the thread completes its own copy, and the callback
// registered on the original runs there.
TEST(IoPending, WhatFollowsRunsOnTheCompletingThreadOnceOrAtOnceWhenAlreadyDone) {
    eng::io::Pending<int> p;
    std::thread::id ranOn;
    int runs = 0;
    p.whenDone([&](const eng::io::Pending<int>& done) {
        ranOn = std::this_thread::get_id();
        // Adding makes the count of runs visible. One run with the value 2 gives 2, a second would
        // give 4, and a run caused by the late fail() without a value would subtract 1.
        runs += done.value().value_or(-1);
    });
    std::thread completer([p]() mutable {
        p.complete(2);
        p.fail("too late");
    });
    // Read before the join, since a joined thread returns the id of no thread.
    const std::thread::id completerId = completer.get_id();
    // The join also orders the thread's writes before the reads below, so ranOn and runs can be
    // plain variables.
    completer.join();
    EXPECT_EQ(ranOn, completerId);
    EXPECT_EQ(runs, 2);
    // Already done: at once, on the caller's thread.
    p.whenDone([&](const eng::io::Pending<int>& done) {
        ranOn = std::this_thread::get_id();
        runs += done.value().value_or(-1);
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(runs, 4);
    // A Pending made as failed is already done, so its callback runs inside whenDone and the
    // reason is there on the next line.
    auto failed = eng::io::Pending<int>::failed("no");
    std::string why;
    failed.whenDone([&](const eng::io::Pending<int>& done) { why = done.error(); });
    EXPECT_EQ(why, "no");
}

TEST(IoSettings, TextsWrittenByHandSurviveStoringANumberAndAreNoNumbers) {
    TempDir tmp;
    const fs::path file = tmp / "settings.json";
    writeFile(file, R"({"host": "https://a.example", "volume": 0.5})");
    {
        eng::log::Capture cap;
        eng::io::Settings s(file);
        EXPECT_EQ(s.findText("host"), "https://a.example");
        // Asking for a number as text finds nothing but is no damage: the capture stays empty and
        // the file stays in place.
        EXPECT_EQ(s.findText("volume"), std::nullopt);
        // Storing one number rewrites the whole file, so entries this object holds as text have to
        // be carried along, or "host" would vanish.
        ASSERT_TRUE(s.setFloat("speed", 2.f));
        EXPECT_TRUE(cap.lines().empty());
    }
    eng::io::Settings again(file);
    EXPECT_EQ(again.findText("host"), "https://a.example");
    EXPECT_EQ(again.getFloat("volume"), 0.5f);
    EXPECT_EQ(again.getFloat("speed"), 2.f);
    // Asked for as a number, the text is the damage it always was.
    eng::log::Capture cap;
    // Asking for a text as a number condemns the whole file: it is moved aside, one problem is
    // reported, and the sound numbers go too. "volume" was 0.5 a moment ago and reads 0 from here
    // on.
    EXPECT_EQ(again.find("host"), std::nullopt);
    EXPECT_EQ(cap.problems().size(), 1u);
    EXPECT_EQ(again.getFloat("volume"), 0.f);
    EXPECT_TRUE(fs::exists(tmp / "settings.json.damaged"));
}

// Two games on one settings file (two windows, or two save folders): each
// change lands on the file as it is, not on what the writer read at start.
TEST(IoSettings, AChangeStoresOverTheFileAsItIsNowSoAChangeMadeElsewhereStays) {
    TempDir tmp;
    const fs::path file = tmp / "settings.json";
    writeFile(file, R"({"volume": 0.5, "brightness": 1})");
    eng::io::Settings first(file), second(file);
    // Both objects read before either one writes, so each holds brightness 1 and volume 0.5.
    // Without these reads an object that loads late could pass by luck.
    ASSERT_EQ(first.getFloat("volume"), 0.5f);
    ASSERT_EQ(second.getFloat("volume"), 0.5f);

    ASSERT_TRUE(second.setFloat("brightness", 1.25f));
    // This object still remembers brightness 1. Writing out its own copy would undo the 1.25 just
    // stored, so it must read the file again and change only "volume".
    ASSERT_TRUE(first.setFloat("volume", 0.75f));
    EXPECT_EQ(first.getFloat("brightness"), 1.25f) << "what the other stored is read from then on";
    eng::io::Settings after(file);
    EXPECT_EQ(after.getFloat("volume"), 0.75f);
    EXPECT_EQ(after.getFloat("brightness"), 1.25f);

    // A text a maintainer wrote in by hand meanwhile stays too.
    writeFile(file, R"({"eventsHost": "https://a.example", "volume": 0.75, "brightness": 1.25})");
    // The second object began with volume 0.5, and the file now says 0.75. Only the new key may
    // change; the older 0.5 must not come back.
    ASSERT_TRUE(second.setFloat("textSpeed", 2.f));
    eng::io::Settings last(file);
    EXPECT_EQ(last.findText("eventsHost"), "https://a.example");
    EXPECT_EQ(last.getFloat("volume"), 0.75f);
    EXPECT_EQ(last.getFloat("textSpeed"), 2.f);
}

TEST(IoSettings, AFileDamagedSinceItWasReadIsMovedAsideAndWrittenFromWhatTheGameKnows) {
    TempDir tmp;
    const fs::path file = tmp / "settings.json";
    writeFile(file, R"({"volume": 0.5})");
    eng::io::Settings s(file);
    // This read puts 0.5 in memory before the file is cut off, and it is the only place the value
    // can be recovered from later.
    ASSERT_EQ(s.getFloat("volume"), 0.5f);
    writeFile(file, "{\"volume\": 0.");
    eng::log::Capture cap;
    // The damaged file cannot be merged with, so the new one is built from the remembered volume
    // and the new brightness. The store still succeeds, and the broken bytes are kept beside it.
    ASSERT_TRUE(s.setFloat("brightness", 1.25f));
    EXPECT_EQ(cap.problems().size(), 1u);
    EXPECT_EQ(cap.texts().size(), 1u);
    EXPECT_EQ(eng::io::readWholeFile(tmp / "settings.json.damaged"), "{\"volume\": 0.");
    eng::io::Settings after(file);
    EXPECT_EQ(after.getFloat("volume"), 0.5f);
    EXPECT_EQ(after.getFloat("brightness"), 1.25f);
}

TEST(IoSettings, NonFiniteValuesAreRefused) {
    TempDir tmp;
    eng::log::Capture cap;
    eng::io::Settings s(tmp / "settings.json");
    // JSON has no notation for NaN or infinity, so storing one would produce a file that the next
    // start treats as damaged. The refusal comes before anything is written.
    EXPECT_FALSE(s.setFloat("volume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(s.setFloat("volume", std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(fs::exists(tmp / "settings.json"));
}

class IoDamagedSettings : public ::testing::TestWithParam<const char*> {};

TEST_P(IoDamagedSettings, ReadAsDefaultsWithOneProblemLineAndMovedAsideSoTheNextStartIsQuiet) {
    TempDir tmp;
    const fs::path file = tmp / "settings.json";
    writeFile(file, GetParam());
    {
        eng::log::Capture cap;
        eng::io::Settings s(file);
        EXPECT_EQ(s.getFloat("volume"), 0.0f);
        // The second lookup must not report the damage again: the counts below cover both reads.
        EXPECT_EQ(s.find("other"), std::nullopt);
        auto errors = cap.texts(eng::log::Channel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_EQ(cap.texts().size(), 1u);
        EXPECT_EQ(cap.problems(), errors) << "the player hears of it";
    }
    EXPECT_FALSE(fs::exists(file));
    // The parameters are C strings, so the comparison ends at the first NUL; a damaged sample
    // containing one could not be added to this table as it is.
    EXPECT_EQ(eng::io::readWholeFile(tmp / "settings.json.damaged"), std::string(GetParam()));
    eng::log::Capture cap;
    // With the bad file out of the way, this start sees a missing file, which reads as zero
    // without complaint.
    eng::io::Settings again(file);
    EXPECT_EQ(again.getFloat("volume"), 0.0f);
    EXPECT_TRUE(cap.lines().empty());
    // Storing afterwards writes a sound file of the one new value.
    ASSERT_TRUE(again.setFloat("volume", 1.f));
    EXPECT_EQ(eng::io::Settings(file).find("volume"), 1.f);
}

// The samples cover cut-off text, text that is no JSON, JSON that is no object, and entries that
// are no usable number. 1e300 is valid JSON but lies beyond the largest float, about 3.4e38, so it
// counts as damage and is not turned into infinity.
INSTANTIATE_TEST_SUITE_P(IoSettings, IoDamagedSettings,
                         ::testing::Values("", "{\"volume\": 0.5", "not json", "[0.5]", "0.5",
                                           "{\"volume\": \"loud\"}", "{\"volume\": null}",
                                           "{\"volume\": 1e300}", "\xff\xfe{}", "{\"volume\": NaN}",
                                           "{\"volume\": [1]}", "{\"volume\": true}"));

TEST(IoSettings, DefaultInstanceLivesInTheConfigFolder) {
    TempDir tmp;
    EnvGuard env;
    env.set("TOLVANE_CONFIG_DIR", tmp.path().string());
    // The variable is set before the shared object is asked for, since its path has to come from
    // it. No other test in this suite calls instance(), and one that did so earlier could fix the
    // path first.
    eng::io::Settings& s = eng::io::Settings::instance();
    EXPECT_EQ(&s, &eng::io::Settings::instance());
    EXPECT_EQ(s.file(), tmp / "settings.json");
}

// ---- text requests ----

// Polls once per simulated frame until done; false if it never was.
bool pollUntilDone(eng::io::TextRequest& r) {
    // Up to 5000 rounds with a pause of at least 1 ms give a slow disk about five seconds before
    // the test fails instead of hanging. There is no pause once the request is done.
    for (int frame = 0; frame < 5000 && !r.isDone(); ++frame) {
        r.poll();
        if (!r.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.isDone();
}

TEST(IoTextRequest, CompletesOnlyWhenPolled) {
    TempDir tmp;
    writeFile(tmp / "notes.txt", "the bouncer wants a password");
    eng::io::TextRequest r((tmp / "notes.txt").string());
    // Long enough for the worker to have finished; it must not flip isDone itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Though the worker has probably finished, nothing is handed over without poll(), so game code
    // sees a result appear only at a known point of its frame.
    EXPECT_FALSE(r.isDone());
    EXPECT_EQ(r.text(), "");
    ASSERT_TRUE(pollUntilDone(r));
    EXPECT_EQ(r.text(), "the bouncer wants a password");
    EXPECT_EQ(r.error(), "");
    r.poll();  // later frames change nothing
    EXPECT_EQ(r.text(), "the bouncer wants a password");
}

TEST(IoTextRequest, CompletesAtTheFirstPollInReproducibleRuns) {
    TempDir tmp;
    writeFile(tmp / "map.csv", "1,2,3\n");
    for (const std::string name : {"map.csv", "missing.csv"}) {
        // With this flag the first poll waits for the worker, so the frame in which a text arrives
        // does not depend on the speed of the disk. A missing file has to finish at that same
        // poll.
        eng::io::TextRequest r((tmp / name).string(), /*completeOnFirstPoll=*/true);
        r.poll();
        EXPECT_TRUE(r.isDone()) << name;
    }
}

TEST(IoTextRequest, FileAddressIsDecoded) {
    TempDir tmp;
    writeFile(tmp / "case 7 %.txt", "Vinyl");
    // %20 becomes a space and %25 a percent sign, so "case%207%20%25.txt" names "case 7 %.txt".
    // The temp path goes in without escaping, so it must not contain a percent sign, "?" or "#"
    // itself.
    std::string address = "file://" + tmp.path().string() + "/case%207%20%25.txt";
    eng::io::TextRequest r(address);
    ASSERT_TRUE(pollUntilDone(r));
    EXPECT_EQ(r.error(), "");
    EXPECT_EQ(r.text(), "Vinyl");
}

struct FailedRequest {
    const char* label;
    std::string address;    // "@" stands for the temp folder
    const char* errorHas;  // expected in error()
};

void PrintTo(const FailedRequest& c, std::ostream* os) { *os << c.label; }

class IoTextRequestFailure : public ::testing::TestWithParam<FailedRequest> {};

TEST_P(IoTextRequestFailure, DeliversEmptyTextAndAReason) {
    TempDir tmp;
    std::string address = GetParam().address;
    if (auto at = address.find('@'); at != std::string::npos) address.replace(at, 1, tmp.path().string());
    eng::io::TextRequest r(address);
    // A malformed address could be rejected in the constructor, but it is reported through poll
    // like a failed read, so callers handle one kind of failure.
    EXPECT_FALSE(r.isDone()) << "even an early failure waits for poll";
    ASSERT_TRUE(pollUntilDone(r));
    EXPECT_EQ(r.text(), "");
    EXPECT_NE(r.error().find(GetParam().errorHas), std::string::npos) << r.error();
}

// "%2." and "%zz" lack two hex digits, and %00 would end the path early in system calls, so none
// of them reaches the disk as a name. A host other than this computer is refused, not dropped, or
// a local file of the same path would be read instead.
INSTANTIATE_TEST_SUITE_P(
    IoTextRequest, IoTextRequestFailure,
    ::testing::Values(FailedRequest{"MissingPath", "@/missing.txt", "missing.txt"},
                      FailedRequest{"MissingAddress", "file://@/missing.txt", "No such file"},
                      FailedRequest{"Folder", "@", "folder"},
                      FailedRequest{"BadEscape", "file://@/a%2.txt", "escape"},
                      FailedRequest{"NonHexEscape", "file://@/a%zz.txt", "escape"},
                      FailedRequest{"NulEscape", "file://@/a%00.txt", "NUL"},
                      FailedRequest{"OtherHost", "file://server/share/a.txt", "another computer"},
                      FailedRequest{"OtherScheme", "https://example.org/a.txt", "only file://"},
                      FailedRequest{"Empty", "", "empty"}),
    [](const auto& info) { return std::string(info.param.label); });

struct AddressCase {
    const char* address;
    // nullopt means the address is refused because no local path can be taken from it.
    std::optional<std::string> path;
};

class IoAddressToPath : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IoAddressToPath, Decodes) { EXPECT_EQ(eng::io::filePathFromAddress(GetParam().address), GetParam().path); }

// The scheme is matched in any case, and a colon alone does not make one, as "rel/notes:v2.txt"
// shows. "?" and "#" cut the address before it is decoded: "a.txt?v=2#top" loses its tail, while
// %3F becomes a real question mark in the name. %C3%A9 gives the two UTF-8 bytes of one letter.
// "file:a.txt" has no absolute path and is refused.
INSTANTIATE_TEST_SUITE_P(
    IoTextRequest, IoAddressToPath,
    ::testing::Values(AddressCase{"/plain/a%20b.txt", "/plain/a%20b.txt"},  // plain paths are not decoded
                      AddressCase{"rel/notes:v2.txt", "rel/notes:v2.txt"},
                      AddressCase{"file:///a/b%20c.txt", "/a/b c.txt"},
                      AddressCase{"FILE:///a/%C3%A9.txt", "/a/\xC3\xA9.txt"},
                      AddressCase{"file://localhost/a.txt", "/a.txt"},
                      AddressCase{"file:/a.txt", "/a.txt"},
                      AddressCase{"file:///a.txt?v=2#top", "/a.txt"},
                      AddressCase{"file:///a%3Fb.txt", "/a?b.txt"},
                      AddressCase{"file://", std::nullopt},
                      AddressCase{"file:a.txt", std::nullopt}));

// A pipe used to keep the worker waiting for a writer, and a reproducible
// run's first poll with it.
TEST(IoTextRequest, APipeIsAFailedReadAtTheFirstPollNotAWaitForAWriter) {
    TempDir tmp;
    const fs::path fifo = tmp / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing_support::PipeWriterLater writer(fifo);
    // The first poll waits for the worker in this mode, so a worker stuck opening the pipe would
    // stop the game's own thread.
    eng::io::TextRequest r(fifo.string(), /*completeOnFirstPoll=*/true);
    r.poll();
    ASSERT_TRUE(r.isDone());
    EXPECT_EQ(r.text(), "");
    // The message joins the path with the reason from the whole-file read, word for word as
    // readWholeFile gives it for a pipe.
    EXPECT_EQ(r.error(), "cannot read " + fifo.string() + " (it is a pipe, not a file)");
}

TEST(IoTextRequest, DestroyingRightAfterStartIsSafe) {
    TempDir tmp;
    writeFile(tmp / "big.txt", std::string(4 << 20, 'x'));
    // Each request is destroyed at the end of its round without a poll, quite possibly while its
    // worker still reads the 4 MiB. The worker must not touch the destroyed object, and 20 rounds
    // vary the moment at which the two meet.
    for (int i = 0; i < 20; ++i) eng::io::TextRequest r((tmp / "big.txt").string());
}

}  // namespace
