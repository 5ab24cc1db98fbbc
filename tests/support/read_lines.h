#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// The lines of a text file as they are now (none if it cannot be read).
inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace testing_support
