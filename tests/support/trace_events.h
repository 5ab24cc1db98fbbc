#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/read_lines.h"

namespace testing_support {

// The events of one name in a trace file as it is now, in order.
inline std::vector<nlohmann::json> traceEvents(const std::filesystem::path& file, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : readLines(file)) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == name) out.push_back(std::move(j));
    }
    return out;
}

}  // namespace testing_support
