/*
 * Sends each log line to the live captures, an open log file and standard error. The writing
 * functions all end in writeLine, which holds one shared mutex while it feeds these outputs in
 * that order. The terminal setting filters standard error alone. Changes to the shared state, such
 * as opening a file or starting a capture, take the same lock. Two helpers rewrite outside text so
 * that it fits on one line.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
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

void setQuiet(bool quiet) { setTerminal(quiet ? Terminal::Nothing : Terminal::Everything); }

// The new logger is built in full before the lock is taken and it is swapped in; if the sink
// throws, the file logger in use stays.
bool openFile(const std::filesystem::path& file, std::string* why) {
    std::shared_ptr<spdlog::logger> logger;
    try {
        // The sink's count covers just the rotated files beside the current one, so kFiles = 3
        // passes 2.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kFileBytes, kFiles - 1);
        logger = std::make_shared<spdlog::logger>("file", std::move(sink));
    } catch (const spdlog::spdlog_ex& e) {
        if (why) *why = e.what();
        return false;
    }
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
