#pragma once
// Map tables written in a test: 30 values a line, 20 lines.
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace testing_support {

// A 30 x 20 table with every value `fill`, and the given cells
// {column, row, value} overridden.
inline std::string gridText(int fill, const std::vector<std::tuple<int, int, int>>& cells = {}) {
    std::vector<std::vector<int>> g(20, std::vector<int>(30, fill));
    for (auto [c, r, v] : cells) g[static_cast<size_t>(r)][static_cast<size_t>(c)] = v;
    std::ostringstream s;
    for (const auto& row : g) {
        for (size_t c = 0; c < row.size(); ++c) s << (c ? "," : "") << row[c];
        s << "\n";
    }
    return s.str();
}

}  // namespace testing_support
