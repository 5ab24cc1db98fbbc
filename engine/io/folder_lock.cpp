/*
 * Takes an exclusive flock on a lock file inside a folder and records the folder's device and
 * inode in a process-wide set, so that holdsFolderLock can answer without touching the lock file.
 * The constructor works in stages, and each one that fails leaves its reason in why_ and fd_ at
 * -1, which tells the destructor there is nothing to undo. The set is shared by the FolderLocks of
 * the process and is read and changed under one mutex.
 */
#include "engine/io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace eng::io {
namespace {

using FolderId = std::pair<unsigned long long, unsigned long long>;

std::mutex& heldMutex() {
    static std::mutex m;
    return m;
}

std::multiset<FolderId>& heldFolders() {
    static std::multiset<FolderId> held;
    return held;
}

// Follows links, so a folder reached by two names gives one id. False, with id unchanged, for a
// missing path or something that is not a folder.
bool folderId(const fs::path& folder, FolderId& id) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder) {
    FolderId id;
    if (!folderId(folder, id)) {
        why_ = "'" + folder.string() + "' is not a folder";
        return;
    }
    const fs::path file = folder / kFileName;
    // Open for writing though nothing is written: a network file system grants
    // an exclusive lock only on such a file. Read-only does for a file of
    // another owner on a local disk. Without blocking: a FIFO in its place
    // must not hang the start.
    int fd;
    do fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        why_ = "cannot open '" + file.string() + "': " + std::strerror(errno);
        return;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = "'" + file.string() + "' is not a file";
        ::close(fd);
        return;
    }
    int locked;
    do locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Kept first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        state_ = err == EWOULDBLOCK ? State::Busy : State::Unavailable;
        why_ = state_ == State::Busy ? "'" + file.string() + "' is locked"
                                     : "cannot lock '" + file.string() + "': " + std::strerror(err);
        return;
    }
    fd_ = fd;
    state_ = State::Held;
    device_ = id.first;
    inode_ = id.second;
    std::lock_guard lock(heldMutex());
    heldFolders().insert(id);
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    {
        std::lock_guard lock(heldMutex());
        auto& held = heldFolders();
        // Erases one entry by iterator; erasing by value would drop every equal entry. This comes
        // before the close, so the set does not list a folder whose lock is already gone.
        if (auto it = held.find({device_, inode_}); it != held.end()) held.erase(it);
    }
    ::close(fd_);  // lets the lock go
}

bool holdsFolderLock(const fs::path& folder) {
    FolderId id;
    if (!folderId(folder, id)) return false;
    std::lock_guard lock(heldMutex());
    return heldFolders().count(id) > 0;
}

}  // namespace eng::io
