#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace eng::log {
namespace {

std::mutex& captureMutex() {
    static std::mutex m;
    return m;
}

std::vector<Capture*>& captures() {
    static std::vector<Capture*> list;
    return list;
}

bool& quietFlag() {
    static bool quiet = false;
    return quiet;
}

std::shared_ptr<spdlog::logger> makeLogger(const char* name) {
    auto logger = spdlog::get(name);
    if (!logger) {
        logger = spdlog::stderr_color_mt(name);
        logger->set_pattern("[%n] %v");
        logger->set_level(spdlog::level::trace);
    }
    return logger;
}

}  // namespace

void write(Channel channel, std::string_view line) {
    {
        std::lock_guard lock(captureMutex());
        for (Capture* c : captures()) c->lines_.push_back({channel, std::string(line)});
    }
    if (quietFlag()) return;
    static auto logLogger = makeLogger("log");
    static auto errorLogger = makeLogger("error");
    if (channel == Channel::Log)
        logLogger->info("{}", line);
    else
        errorLogger->error("{}", line);
}

void info(std::string_view line) { write(Channel::Log, line); }
void error(std::string_view line) { write(Channel::Error, line); }
void setQuiet(bool quiet) { quietFlag() = quiet; }

Capture::Capture() {
    std::lock_guard lock(captureMutex());
    captures().push_back(this);
}

Capture::~Capture() {
    std::lock_guard lock(captureMutex());
    auto& list = captures();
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

int Capture::count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.text.find(part) != std::string::npos;
    }));
}

}  // namespace eng::log
