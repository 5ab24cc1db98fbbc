#pragma once
// The map build: the two tables' lines, the decoration-set lists and a
// seeded generator in; the 30 x 20 grid of Room records out. Every rule,
// every draw in its order and every log line of the game's build lives here;
// RoomController::loadMap and the map tools call it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/template.h"
#include "world/Room.h"

namespace mapbuild {

inline constexpr int kColumns = 30;
inline constexpr int kRows = 20;
template <class T>
using Grid = std::array<std::array<T, kRows>, kColumns>;  // [column][row]

constexpr bool insideGrid(int column, int row) { return column >= 0 && column < kColumns && row >= 0 && row < kRows; }

// The lists the build draws from, named as the RoomController names them.
// SpecialDekosets and SpezailRooms are addressed by index; an entry may be null.
struct Sets {
    std::vector<eng::TemplatePtr> EmptyDekosets, EnemyDekosets, SpecialDekosets, NPCDekosets, SpezailRooms;
    // Every set of the five lists once, in list order, empty entries left out.
    std::vector<eng::TemplatePtr> distinct() const;
};

// The thinned ids, in the order they are thinned, with how many cells keep each.
inline constexpr std::array<std::pair<int32_t, int>, 4> kLimitedIds{{{6, 1}, {4, 1}, {9, 3}, {7, 2}}};

// The fit test of a template's door mask against a cell's.
bool fits(int32_t templateMask, int32_t cellMask);
// The door mask a set's Dekoset declares (0 without one).
int32_t maskOf(const eng::TemplatePtr& set);
// The index into SpecialDekosets of a room id that names one special set.
std::optional<size_t> specialIndex(int32_t id);
// The index into SpezailRooms for a fixed-room door value, if it is one.
std::optional<int> fixedRoomIndex(int32_t doorValue);
// The source list of templates for a room id (empty when it has none).
std::vector<eng::TemplatePtr> sourceFor(const Sets& sets, int32_t id);

// The tables as the game reads them, before any draw.
struct Grids {
    Grid<int32_t> roomIDs{};
    Grid<std::shared_ptr<Room>> map{};  // null: the cell has no record
};

// Reads the room ids, gives every cell with id 0 or less a record, then
// reads the door table into fresh records. Each reading error is one log
// line, "GANGSTER ERROR (RoomController - 142): " (ids) or "- 186): "
// (doors) with its text, which names the line; a look ahead at the tables
// that the build reads again passes `logErrors` false.
Grids readTables(const std::vector<std::string>& idLines, const std::vector<std::string>& doorLines,
                 bool logErrors = true);

struct Built : Grids {
    int32_t draws = 0;  // draws made on `rng`
};

// readTables, then the limited ids thinned and a template put in every cell
// with a door value, all draws on `rng` in the game's order.
Built build(const std::vector<std::string>& idLines, const std::vector<std::string>& doorLines, const Sets& sets,
            eng::SeededRandom& rng);

// The seed a map is built from: `seed`, or for 0 a fresh one from 1 to 999.
int32_t seedOrFresh(int32_t seed);

}  // namespace mapbuild
