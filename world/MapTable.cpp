/*
 * Turns table text into lines and lines into numbers, keeping no state between calls. The pieces
 * from splitLines go to read, which has parseValue judge what stands between commas. A failed
 * piece keeps its column, with an empty number and the reason beside it, so later columns do not
 * shift.
 */
#include "world/MapTable.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cctype>

namespace maptable {

namespace {

// The cast is needed because isspace is undefined for negative char values other than EOF.
bool space(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const size_t at = text.find('\n');
        lines.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return lines;
        text.remove_prefix(at + 1);
    }
}

std::vector<Line> read(const std::vector<std::string>& lines) {
    std::vector<Line> out;
    for (const std::string& text : lines) {
        // A line holding just a carriage return is not empty: it gives one value with an error,
        // and reading goes on.
        if (text.empty()) break;
        Line& line = out.emplace_back();
        line.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1);
        std::string_view rest = text;
        for (;;) {
            const size_t comma = rest.find(',');
            Value& v = line.emplace_back();
            v.number = parseValue(rest.substr(0, comma), &v.error);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return out;
}

std::optional<int32_t> parseValue(std::string_view piece, std::string* why) {
    std::string_view core = piece;
    while (!core.empty() && space(core.front())) core.remove_prefix(1);
    while (!core.empty() && space(core.back())) core.remove_suffix(1);
    const bool negative = !core.empty() && core.front() == '-';
    if (!core.empty() && (core.front() == '-' || core.front() == '+')) core.remove_prefix(1);

    // Starting from false for an empty core rejects "" and a lone "-"; "+-5" fails on its second
    // sign.
    bool digits = !core.empty();
    for (char ch : core) digits = digits && ch >= '0' && ch <= '9';
    if (!digits) {
        if (why) *why = quote(piece) + " is not a whole number";
        return std::nullopt;
    }
    // The magnitude may reach 2^31 for a negative value only.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t magnitude = 0;
    for (char ch : core) {
        magnitude = magnitude * 10 + (ch - '0');
        // Checked after each digit, so the product stays far below the 64-bit limit however long
        // the piece is.
        if (magnitude > limit) {
            if (why) *why = quote(piece) + " is outside the 32-bit range";
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string quote(std::string_view piece) { return eng::log::quoted(piece); }

}  // namespace maptable
