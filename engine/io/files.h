#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::io {

// True for an existing regular file (or a link to one); false for folders.
bool fileExists(const std::filesystem::path& path);

// The file's bytes, or nothing if it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces `path` with `contents` so that, whatever happens, the file holds
// either the old or the new contents in full: the bytes go to a temporary file
// in the same folder, which is flushed to disk and renamed over `path`, then
// the folder itself is flushed. On failure returns false, leaves the old file
// (or its absence) as it was, removes the temporary file and, if given, puts a
// readable reason in *errorMessage.
// On the way it removes the temporary files of this target that writers
// killed mid-write left: those of writers gone from this system, when this
// process holds the folder's FolderLock (folder_lock.h) or when they have
// been untouched for kAbandonedTempSeconds.
inline constexpr long long kAbandonedTempSeconds = 10 * 60;
bool replaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                           std::string* errorMessage = nullptr);

namespace testing {

// Makes replaceFileAtomically fail at the given step, as if the system call
// had failed, so tests can check what each failure leaves behind. DiskFull is
// a write that stops part way with ENOSPC, the way a full disk ends one;
// ReadOnlyFolder refuses the temporary file with EACCES, as a folder without
// write permission does even where permissions do not stop the tests (root).
enum class FailAt { None, Open, Write, Fsync, Rename, DirFsync, DiskFull, ReadOnlyFolder };
void setFailAt(FailAt step);
FailAt failAt();

// How long a temporary file must be untouched before it counts as abandoned
// in a folder without the lock (kAbandonedTempSeconds unless a test says).
void setAbandonedTempSeconds(long long seconds);
long long abandonedTempSeconds();

// Sets the failing step for one scope.
class ScopedFailAt {
public:
    explicit ScopedFailAt(FailAt step) : previous_(failAt()) { setFailAt(step); }
    ~ScopedFailAt() { setFailAt(previous_); }
    ScopedFailAt(const ScopedFailAt&) = delete;
    ScopedFailAt& operator=(const ScopedFailAt&) = delete;

private:
    FailAt previous_;
};

}  // namespace testing
}  // namespace eng::io
