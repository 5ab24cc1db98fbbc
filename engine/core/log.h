#pragma once
// The two logs of the engine: the ordinary log and the error log. Both go to
// standard error through spdlog; tests capture the lines they need.
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Channel { Log, Error };

void write(Channel channel, std::string_view line);
void info(std::string_view line);   // the ordinary log
void error(std::string_view line);  // the error log

// While alive, records every line written to either log (in order), besides
// printing it. Captures nest; each sees the lines written during its life.
class Capture {
public:
    struct Line {
        Channel channel;
        std::string text;
    };
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> texts(Channel channel) const;
    std::vector<std::string> texts() const;  // both channels, in order
    // Number of lines on either channel that contain `part`.
    int count(std::string_view part) const;
    bool contains(std::string_view part) const { return count(part) > 0; }
    void clear() { lines_.clear(); }

private:
    friend void write(Channel, std::string_view);
    std::vector<Line> lines_;
};

// Silences printing (captures still record); the tools use it to keep
// standard error to the lines a user should read.
void setQuiet(bool quiet);

}  // namespace eng::log
