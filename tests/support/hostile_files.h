#pragma once
// What a player (or an attacker) can put where the game reads a file: a
// pipe, a device, a sparse file of gigabytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

enum class Hostile { Pipe, Device, Sparse };

inline const char* nameOf(Hostile kind) {
    switch (kind) {
        case Hostile::Pipe: return "Pipe";
        case Hostile::Device: return "Device";
        case Hostile::Sparse: return "Sparse";
    }
    return "?";
}

inline constexpr std::uintmax_t kSparseBytes = std::uintmax_t{2} << 30;

// A pipe no one writes to, /dev/zero (through a link: endless zeros), or a
// sparse file of 2 GiB, at `path`, readable by its owner only.
inline bool makeHostile(Hostile kind, const std::filesystem::path& path) {
    switch (kind) {
        case Hostile::Pipe: return ::mkfifo(path.c_str(), 0600) == 0;
        case Hostile::Device: return ::symlink("/dev/zero", path.c_str()) == 0;
        case Hostile::Sparse: {
            std::ofstream(path).put('<');
            return ::chmod(path.c_str(), 0600) == 0 && ::truncate(path.c_str(), static_cast<off_t>(kSparseBytes)) == 0;
        }
    }
    return false;
}

// A reader that waits on a pipe for a writer would hang the test run: while
// this lives, a writer comes after a while and closes again, so such a
// reader goes on (with nothing read) and its test fails instead.
class PipeWriterLater {
public:
    explicit PipeWriterLater(std::filesystem::path pipe) : pipe_(std::move(pipe)), thread_([this] { run(); }) {}
    ~PipeWriterLater() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    PipeWriterLater(const PipeWriterLater&) = delete;
    PipeWriterLater& operator=(const PipeWriterLater&) = delete;

private:
    void run() {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::seconds(10), [this] { return over_; })) return;
        // Without a reader waiting this fails at once rather than wait itself.
        const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }

    std::filesystem::path pipe_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    std::thread thread_;
};

}  // namespace testing_support
