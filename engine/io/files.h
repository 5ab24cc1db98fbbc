#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::io {

// True for an existing regular file (or a link to one); false for folders.
bool fileExists(const std::filesystem::path& path);

// Every reader of a file a player can damage or swap goes through here: the
// file is opened without waiting (a pipe or a device in its place would hang
// the reader for ever), taken only if it is a regular file, and refused
// before a byte is read when it is larger than the reader's own limit. A
// refusal's reason is one line without the path, for the caller to name the
// file with: "No such file or directory", "it is a folder", "it is a pipe,
// not a file", "it is larger than 64 KiB".

// Readers without a limit of their own.
inline constexpr std::uintmax_t kMostFileBytes = std::uintmax_t{64} << 20;

// "64 KiB", "2 MiB", "100 bytes": a limit as a refusal names it.
std::string sizeText(std::uintmax_t bytes);

// A descriptor open for reading on the regular file `path` of at most
// `mostBytes` bytes (the caller closes it), or -1 with the reason in *why.
int openRegularFile(const std::filesystem::path& path, std::uintmax_t mostBytes, std::string* why = nullptr);

// The file's bytes, or nothing with the reason in *why. A file that grows
// past `mostBytes` while it is read is refused too.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t mostBytes,
                                         std::string* why = nullptr);
std::optional<std::string> readWholeFile(const std::filesystem::path& path);  // kMostFileBytes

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
