#pragma once
// The two logs of the engine: the ordinary log and the error log. By default
// every line goes to standard error through spdlog (the tools rely on that);
// a game run keeps the lines in a rotating log file instead and shows only
// real problems on the terminal. Tests capture the lines they need.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Channel { Log, Error };

void write(Channel channel, std::string_view line);
void info(std::string_view line);   // the ordinary log
void error(std::string_view line);  // the error log

// A real problem the player should hear of (a failed save, unreadable data,
// no sound device): written to `channel` like any line, and shown on the
// terminal even while ordinary lines are kept to the log file. The error log
// carries ordinary lines too, so the channel alone cannot say this.
void problem(Channel channel, std::string_view line);

// While alive, records every line written to either log (in order), besides
// printing it. Captures nest; each sees the lines written during its life.
class Capture {
public:
    struct Line {
        Channel channel;
        std::string text;
        bool problem = false;
    };
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> texts(Channel channel) const;
    std::vector<std::string> texts() const;  // both channels, in order
    std::vector<std::string> problems() const;  // the lines marked as problems
    // Number of lines on either channel that contain `part`.
    int count(std::string_view part) const;
    bool contains(std::string_view part) const { return count(part) > 0; }
    void clear() { lines_.clear(); }

private:
    friend void writeLine(Channel, std::string_view, bool);
    std::vector<Line> lines_;
};

// What standard error shows: every line (the default, and --verbose), only
// the problems, or nothing.
enum class Terminal { Everything, Problems, Nothing };
void setTerminal(Terminal terminal);
Terminal terminal();

// Shows `terminal` for as long as it lives, then what was shown before.
class ScopedTerminal {
public:
    explicit ScopedTerminal(Terminal terminal);
    ~ScopedTerminal();
    ScopedTerminal(const ScopedTerminal&) = delete;
    ScopedTerminal& operator=(const ScopedTerminal&) = delete;

private:
    Terminal before_;
};

// Nothing on the terminal (captures and the log file still get every line);
// the tools use it to keep standard error to the lines a user should read.
// setQuiet(false) shows everything again.
void setQuiet(bool quiet);

// Keeps every line in `file` as well, from now on: appended, flushed per
// line, and rotated at kFileBytes into at most kFiles files (file,
// file.1, file.2 with the extension kept after the number). False, with the
// reason in *why, when the file cannot be written; the other outputs go on.
inline constexpr size_t kFileBytes = 1024 * 1024;
inline constexpr size_t kFiles = 3;
bool openFile(const std::filesystem::path& file, std::string* why = nullptr);
void closeFile();

// Outside text (a value of a file, a key) as one line may show it: in double
// quotes, bytes that are not printable text written as \x0a, a long piece cut
// after 40 characters with its length given. A line holding it stays one line.
std::string quoted(std::string_view piece);
// The whole text with its control characters written as \x0a, so that a
// line built from outside pieces stays one line.
std::string oneLine(std::string_view text);

}  // namespace eng::log
