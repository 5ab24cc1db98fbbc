#include "engine/io/files.h"

#include "engine/io/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace eng::io {
namespace {

std::atomic<testing::FailAt> g_failAt{testing::FailAt::None};

// True when a test asked this step to fail; sets errno as the call would.
bool injected(testing::FailAt step) {
    const testing::FailAt set = g_failAt.load(std::memory_order_relaxed);
    if (set == testing::FailAt::ReadOnlyFolder && step == testing::FailAt::Open) {
        errno = EACCES;
        return true;
    }
    if (set != step) return false;
    errno = EIO;
    return true;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string reason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, std::string_view bytes) {
    if (g_failAt.load(std::memory_order_relaxed) == testing::FailAt::DiskFull) {
        // Half the bytes land, then the disk is full.
        (void)!::write(fd, bytes.data(), bytes.size() / 2);
        errno = ENOSPC;
        return false;
    }
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A name no other writer in this folder uses: the process id keeps processes
// apart, the counter keeps threads apart, O_EXCL catches the rest.
fs::path tempNameFor(const fs::path& target, unsigned attempt) {
    static std::atomic<unsigned long> counter{0};
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt);
    return target.parent_path() / name;
}

std::atomic<long long> g_abandonedAfterSeconds{kAbandonedTempSeconds};

// A writer killed mid-write leaves its temporary file behind, and every
// crash would add one. kill() can only say a writer is gone from this PID
// namespace: one in a container or on another machine sharing the folder
// (a network home) looks gone while it writes. So a dead writer's file is
// taken as abandoned only when this process holds the folder's lock, which
// keeps every other writer of the game out, or when nothing has touched it
// for longer than any write takes. The change time counts, not the
// modification time: the old file's second name (see below) is new to the
// folder but keeps the old file's modification time.
void removeAbandonedTemps(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    DIR* dir = ::opendir(target.parent_path().c_str());
    if (!dir) return;
    const bool locked = holdsFolderLock(target.parent_path());
    const long long ageLimit = g_abandonedAfterSeconds.load(std::memory_order_relaxed);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos) continue;
        pid_t pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9' || pid > 100000000) digits = false;
            else pid = pid * 10 + (c - '0');
        }
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (!locked) {
            struct stat st{};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // A change time ahead of this clock (another machine's) is young.
            if (now.tv_sec - st.st_ctim.tv_sec < ageLimit) continue;
        }
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool fsyncFolder(const fs::path& folder) {
    int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace

namespace testing {
void setFailAt(FailAt step) { g_failAt.store(step); }
FailAt failAt() { return g_failAt.load(); }
void setAbandonedTempSeconds(long long seconds) { g_abandonedAfterSeconds.store(seconds); }
long long abandonedTempSeconds() { return g_abandonedAfterSeconds.load(); }
}  // namespace testing

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string sizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKiB = 1024, kMiB = kKiB * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

int openRegularFile(const fs::path& path, std::uintmax_t mostBytes, std::string* why) {
    auto refuse = [&](int fd, std::string reason) {
        if (fd >= 0) ::close(fd);
        if (why) *why = std::move(reason);
        return -1;
    };
    // O_NONBLOCK: opening a pipe for reading would wait for a writer.
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refuse(-1, std::strerror(errno));
    struct stat st{};
    if (::fstat(fd, &st) != 0) return refuse(fd, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse(fd, "it is a folder");
    if (S_ISFIFO(st.st_mode)) return refuse(fd, "it is a pipe, not a file");
    if (S_ISSOCK(st.st_mode)) return refuse(fd, "it is a socket, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return refuse(fd, "it is a device, not a file");
    if (!S_ISREG(st.st_mode)) return refuse(fd, "it is not a file");
    if (static_cast<std::uintmax_t>(st.st_size) > mostBytes)
        return refuse(fd, "it is larger than " + sizeText(mostBytes));
    // A regular file ignores the flag; cleared so the descriptor is an ordinary one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> readWholeFile(const fs::path& path, std::uintmax_t mostBytes, std::string* why) {
    const int fd = openRegularFile(path, mostBytes, why);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    std::string out;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (why) *why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Files of the kernel say size 0 and may go on; a file may grow while read.
        if (out.size() + static_cast<size_t>(n) > mostBytes) {
            if (why) *why = "it is larger than " + sizeText(mostBytes);
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> readWholeFile(const fs::path& path) { return readWholeFile(path, kMostFileBytes); }

bool replaceFileAtomically(const fs::path& pathIn, std::string_view contents, std::string* errorMessage) {
    auto fail = [&](const std::string& why) {
        if (errorMessage) *errorMessage = why;
        return false;
    };
    const fs::path path = pathIn.has_parent_path() ? pathIn : fs::path(".") / pathIn;
    const fs::path folder = path.parent_path();

    // Keep the old file's permissions; a new file gets the usual umask ones.
    struct stat old{};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) return fail(quoted(path) + " is a folder");
    const mode_t mode = hadOld ? (old.st_mode & 07777) : 0666;

    removeAbandonedTemps(path);
    fs::path temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = tempNameFor(path, attempt);
        fd = injected(testing::FailAt::Open)
                 ? -1
                 : openRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(reason("cannot create a temporary file in " + quoted(folder), errno));

    auto abandon = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(reason(what, err));
    };

    if (hadOld) ::fchmod(fd, mode);  // best effort: a foreign owner may refuse
    if (injected(testing::FailAt::Write) || !writeAll(fd, contents))
        return abandon("cannot write " + quoted(temp), errno);
    if (injected(testing::FailAt::Fsync) || ::fsync(fd) != 0)
        return abandon("cannot flush " + quoted(temp) + " to disk", errno);
    // close() can report a deferred write error (network file systems).
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("cannot close " + quoted(temp), errno);

    // A second name for the old file, so a failed folder flush can still put
    // it back. Without hard links (some file systems) there is no way back.
    fs::path keep;
    if (hadOld) {
        keep = tempNameFor(path, 0);
        if (::link(path.c_str(), keep.c_str()) != 0) keep.clear();
    }

    if (injected(testing::FailAt::Rename) || ::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        if (!keep.empty()) ::unlink(keep.c_str());
        return abandon("cannot rename " + quoted(temp) + " to " + quoted(path), err);
    }

    if (injected(testing::FailAt::DirFsync) || !fsyncFolder(folder)) {
        int err = errno;
        std::string why = reason("cannot flush folder " + quoted(folder) + " to disk", err);
        if (!keep.empty()) {
            if (::rename(keep.c_str(), path.c_str()) != 0) {
                ::unlink(keep.c_str());
                why += "; the new contents are in place";
            }
        } else if (!hadOld) {
            ::unlink(path.c_str());
        } else {
            why += "; the new contents are in place";
        }
        return fail(why);
    }
    if (!keep.empty()) ::unlink(keep.c_str());
    return true;
}

}  // namespace eng::io
