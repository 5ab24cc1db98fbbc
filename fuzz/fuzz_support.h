#pragma once
// What every fuzz target shares: quiet logs, a broken property that aborts
// (so that libFuzzer keeps the input), the one-line rule for what a reader
// says about a damaged file, and a scratch folder for readers of files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/core/log.h"

namespace fuzz {

inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "broken property: %s\n", what.c_str());
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) broken(what);
}

// The logs keep every line for the checks but print none: a million runs
// of damaged files would otherwise fill the terminal.
inline void quietLogs() {
    static const bool done = [] {
        eng::log::setTerminal(eng::log::Terminal::Nothing);
        return true;
    }();
    (void)done;
}

// A refusal is one clear line: `what` says which text broke over lines.
inline void requireOneLine(std::string_view text, const std::string& what) {
    if (text.find_first_of("\r\n") != std::string_view::npos)
        broken(what + " breaks over lines: " + eng::log::quoted(text));
}

// Every line written while `capture` lived is one line.
inline void requireOneLineEach(const eng::log::Capture& capture) {
    for (const auto& line : capture.lines()) requireOneLine(line.text, "a log line");
}

// A folder of this process for the files a target writes, removed at exit;
// on a memory file system where there is one, as the readers flush to disk
// on every write.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
        path_ = base / ("tolvane-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path();
}

}  // namespace fuzz
