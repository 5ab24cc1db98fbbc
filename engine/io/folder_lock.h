#pragma once
// One program at a time in a folder: an advisory lock (flock) on a lock file
// inside it, held while the FolderLock lives and let go by the kernel when
// the process ends, however it ends. Programs that only read need none.
#include <filesystem>
#include <string>

namespace eng::io {

class FolderLock {
public:
    // The lock file's name inside the folder; it is left in place afterwards,
    // since removing it would race with the next taker.
    static constexpr const char* kFileName = ".lock";

    // Tries once, without waiting. Held, Busy (another open of the lock file
    // holds it: another process, or another FolderLock of this one), or
    // Unavailable: the folder cannot hold a lock file or does not do locks
    // (a read-only folder, a network file system without a lock service);
    // why() says which.
    enum class State { Held, Busy, Unavailable };
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    const std::string& why() const { return why_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string why_;
    unsigned long long device_ = 0, inode_ = 0;  // the folder's
};

// True while a FolderLock of this process holds the folder (the same folder
// under any name: it is told by device and inode).
bool holdsFolderLock(const std::filesystem::path& folder);

}  // namespace eng::io
