#include "engine/core/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace eng::log {
namespace {

// One lock for the captures and the outputs, so that lines from other
// threads reach each output whole and in the same order.
struct State {
    std::mutex mutex;
    // Raw pointers to live captures: each adds itself in its constructor and takes itself out in
    // its destructor.
    std::vector<Capture*> captures;
    Terminal terminal = Terminal::Everything;
    std::shared_ptr<spdlog::logger> stderrLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
};

// A function-local static is built on first use, so logging from another file's static
// initialisation finds it ready.
State& state() {
    static State s;
    return s;
}

// Opens the log file for appending. Never through a symbolic link (the file
// would be written wherever the link points) and never waiting for a FIFO's
// reader; only a regular file is kept. -1 and the reason otherwise.
int openLogFile(const std::filesystem::path& file, bool truncate, std::string* why) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        // ENXIO: a FIFO nobody reads, or a socket.
        *why = errno == ELOOP ? "it is a symbolic link"
               : errno == ENXIO ? "it is not a regular file"
                                : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = "it is not a regular file";
        return -1;
    }
    return fd;
}

// spdlog's rotating file sink, but opening each file through openLogFile:
// its own open follows links and blocks on a FIFO. Rotated as spdlog does
// (file, file.1, file.2, with the extension kept after the number).
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static std::shared_ptr<LogFileSink> open(const std::filesystem::path& file, std::string* why) {
        const int fd = openLogFile(file, false, why);
        if (fd < 0) return nullptr;
        return std::shared_ptr<LogFileSink>(new LogFileSink(file, fd));
    }
    ~LogFileSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (fd_ < 0) return;
        spdlog::memory_buf_t text;
        formatter_->format(msg, text);
        if (size_ > 0 && size_ + text.size() > kFileBytes && !rotate()) return;
        const char* at = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, at, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return stop(n < 0 ? std::strerror(errno) : "nothing was written");
            at += n;
            left -= static_cast<size_t>(n);
        }
        size_ += text.size();
    }
    // Every line goes straight to the file: nothing is held back.
    void flush_() override {}

private:
    LogFileSink(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {
        struct stat st {};
        if (::fstat(fd_, &st) == 0) size_ = static_cast<size_t>(st.st_size);
    }

    bool rotate() {
        ::close(fd_);
        fd_ = -1;
        const std::string base = file_.string();
        for (size_t i = kFiles - 1; i > 0; --i) {
            const std::string from = spdlog::sinks::rotating_file_sink_mt::calc_filename(base, i - 1);
            const std::string to = spdlog::sinks::rotating_file_sink_mt::calc_filename(base, i);
            // Moves a link itself, never what it points to. A file that
            // will not move is cut short on reopening, so it stays bounded.
            std::rename(from.c_str(), to.c_str());
        }
        std::string why;
        fd_ = openLogFile(file_, true, &why);
        size_ = 0;
        if (fd_ < 0) stop(why);
        return fd_ >= 0;
    }

    // Said straight to standard error: the log's own lock is held here.
    void stop(const std::string& why) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        std::fprintf(stderr, "[error] The log file %s cannot be written any more (%s); the log goes on without it\n",
                     oneLine(file_.string()).c_str(), why.c_str());
    }

    std::filesystem::path file_;
    int fd_ = -1;
    size_t size_ = 0;
};

std::shared_ptr<spdlog::logger> makeStderrLogger() {
    auto logger = std::make_shared<spdlog::logger>("terminal", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::trace);
    return logger;
}

}  // namespace

void writeLine(Channel channel, std::string_view line, bool isProblem) {
    State& s = state();
    // std::mutex is not recursive, so nothing that runs under this lock may write a log line
    // itself.
    std::lock_guard lock(s.mutex);
    for (Capture* c : s.captures) c->lines_.push_back({channel, std::string(line), isProblem});
    const char* label = channel == Channel::Log ? "[log] " : "[error] ";
    const spdlog::level::level_enum level = channel == Channel::Log ? spdlog::level::info : spdlog::level::err;
    // The line goes in as an argument, so braces in it are not read as format fields.
    if (s.fileLogger) s.fileLogger->log(level, "{}{}", label, line);
    const bool shown = s.terminal == Terminal::Everything || (s.terminal == Terminal::Problems && isProblem);
    if (!shown) return;
    if (!s.stderrLogger) s.stderrLogger = makeStderrLogger();
    s.stderrLogger->log(level, "{}{}", label, line);
}

void write(Channel channel, std::string_view line) { writeLine(channel, line, false); }
void info(std::string_view line) { writeLine(Channel::Log, line, false); }
void error(std::string_view line) { writeLine(Channel::Error, line, false); }
void problem(Channel channel, std::string_view line) { writeLine(channel, line, true); }

void setTerminal(Terminal terminal) {
    std::lock_guard lock(state().mutex);
    state().terminal = terminal;
}

Terminal terminal() {
    std::lock_guard lock(state().mutex);
    return state().terminal;
}

ScopedTerminal::ScopedTerminal(Terminal shown) : before_(terminal()) { setTerminal(shown); }
ScopedTerminal::~ScopedTerminal() { setTerminal(before_); }

void setQuiet(bool quiet) { setTerminal(quiet ? Terminal::Nothing : Terminal::Everything); }

bool openFile(const std::filesystem::path& file, std::string* why) {
    std::string reason;
    auto sink = LogFileSink::open(file, &reason);
    if (!sink) {
        if (why) *why = reason;
        return false;
    }
    auto logger = std::make_shared<spdlog::logger>("file", std::move(sink));
    logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %v");
    logger->set_level(spdlog::level::trace);
    // A crash must not lose the lines that lead up to it.
    logger->flush_on(spdlog::level::trace);
    std::lock_guard lock(state().mutex);
    state().fileLogger = std::move(logger);
    return true;
}

void closeFile() {
    std::lock_guard lock(state().mutex);
    state().fileLogger.reset();
}

Capture::Capture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

Capture::~Capture() {
    std::lock_guard lock(state().mutex);
    auto& list = state().captures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<std::string> Capture::texts(Channel channel) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.channel == channel) out.push_back(l.text);
    return out;
}

std::vector<std::string> Capture::texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

std::vector<std::string> Capture::problems() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.problem) out.push_back(l.text);
    return out;
}

// Counts lines, not occurrences: a line holding the part twice adds one, and an empty part matches
// each line.
int Capture::count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.text.find(part) != std::string::npos;
    }));
}

namespace {

void appendHex(std::string& out, unsigned char byte) {
    // Room for four characters, such as \x0a, and the terminating null.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

}  // namespace

std::string quoted(std::string_view piece) {
    constexpr size_t kWidth = 40;  // printed characters of the piece, escapes included
    std::string out = "\"";
    size_t used = 0;
    // out already holds the opening quote, so 50 plain letters stop after 40 and end in ..." (50
    // bytes). The test comes before each byte, so an escape begun at 39 characters runs on to 43.
    for (; used < piece.size() && out.size() <= kWidth; ++used) {
        const char ch = piece[used];
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += ch;
        } else {
            appendHex(out, byte);
        }
    }
    if (used == piece.size()) return out + "\"";
    return out + "...\" (" + std::to_string(piece.size()) + " bytes)";
}

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass through, so UTF-8 text stays readable here, whereas quoted
        // writes them as escapes.
        if (byte >= 0x20 && byte != 0x7f)
            out += ch;
        else
            appendHex(out, byte);
    }
    return out;
}

}  // namespace eng::log
