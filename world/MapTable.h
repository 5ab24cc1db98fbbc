#pragma once
// The one reader of the two map tables: lines at line feeds, values at
// commas, each value a decimal 32-bit integer. The game's build and the map
// checker both read through here; what a bad value costs (a column, the rest
// of a line, a problem line) is theirs to decide.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace maptable {

inline constexpr const char* kRoomIdsFile = "Map1_Raeume.csv";
inline constexpr const char* kDoorsFile = "Map1_Tueren.csv";
// A table of 20 lines of 30 values is about 1 KiB; anything near this is
// no map (and every value past the grid costs a log line).
inline constexpr std::uintmax_t kMostTableBytes = 1 << 20;

// The text split at every line feed, empty pieces kept: "1\n2\n" gives
// "1", "2" and "". A carriage return stays with its line.
std::vector<std::string> splitLines(std::string_view text);

// One comma-separated value of a line.
struct Value {
    std::optional<int32_t> number;  // empty: a reading error
    std::string error;              // why, when it is one: "\"+-5\" is not a whole number"
};
using Line = std::vector<Value>;

// The lines a table is read to: up to the first empty line (which a final
// line feed makes the last), each split at every comma and every value parsed.
std::vector<Line> read(const std::vector<std::string>& lines);

// Optional white space, at most one sign, decimal digits, optional white
// space (a carriage return included), within the 32-bit range. Anything else
// is nothing, with the reason in `why`.
std::optional<int32_t> parseValue(std::string_view piece, std::string* why = nullptr);

// A piece as it may be printed: in double quotes, bytes that are not
// printable text written as \x00, a long piece cut with its length given.
std::string quote(std::string_view piece);

}  // namespace maptable
