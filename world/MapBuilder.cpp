/*
 * Turns the text of the two map tables into a grid of rooms, each with a door value and, where one
 * can be found, a decoration set. The ids and doors are read first, the limited ids are then
 * thinned to id 1, and last a set is picked per cell from the list its id names, filtered by the
 * door value; a value that no set fits may name a fixed room instead. The draws share one
 * generator, so the map of a seed depends on their number and order: turning a loop round or
 * adding a draw can change every later pick.
 */
#include "world/MapBuilder.h"

#include <algorithm>

#include "engine/core/log.h"
#include "world/Dekoset.h"
#include "world/Direction.h"
#include "world/MapTable.h"

namespace mapbuild {

namespace {

constexpr const char* kIdError = "GANGSTER ERROR (RoomController - 142): ";
constexpr const char* kDoorError = "GANGSTER ERROR (RoomController - 186): ";

std::string lineText(size_t row) { return "line " + std::to_string(row + 1) + ": "; }

std::string outsideText(size_t column, size_t row) {
    return lineText(row) + "cell (" + std::to_string(column) + ", " + std::to_string(row) +
           ") lies outside the 30 x 20 grid";
}

// A bad value takes up no column: the next good one fills its place.
void readRoomIds(const std::vector<std::string>& lines, Grid<int32_t>& ids, bool log) {
    const auto table = maptable::read(lines);
    for (size_t r = 0; r < table.size(); ++r) {
        size_t c = 0;
        for (const maptable::Value& v : table[r]) {
            if (!v.number) {
                if (log) eng::log::info(kIdError + lineText(r) + v.error);
            } else if (!insideGrid(static_cast<int>(c), static_cast<int>(r))) {
                if (log) eng::log::info(kIdError + outsideText(c, r));
            } else {
                // The line "1,x,3" puts 1 in column 0 and 3 in column 1. Once c reaches 30 it
                // stays there, so each further value logs its own error.
                ids[c][r] = *v.number;
                ++c;
            }
        }
    }
}

// The column is the value's position; a bad value ends its line, after its
// cell has been given a fresh record.
void readDoors(const std::vector<std::string>& lines, Grid<std::shared_ptr<Room>>& map, bool log) {
    const auto table = maptable::read(lines);
    for (size_t r = 0; r < table.size(); ++r)
        for (size_t c = 0; c < table[r].size(); ++c) {
            if (!insideGrid(static_cast<int>(c), static_cast<int>(r))) {
                if (log) eng::log::info(kDoorError + outsideText(c, r));
                break;
            }
            auto room = std::make_shared<Room>();
            // Replaces any record the cell had, so a bad value leaves door value 0, which build
            // skips. The line "1,x,3" gives column 0 the value 1 and column 1 a blank record, and
            // leaves column 2 as it was.
            map[c][r] = room;
            const maptable::Value& v = table[r][c];
            if (!v.number) {
                if (log) eng::log::info(kDoorError + lineText(r) + v.error);
                break;
            }
            room->DoorMask = *v.number;
        }
}

class Draws {
public:
    explicit Draws(eng::SeededRandom& rng) : rng_(rng) {}
    int32_t below(int32_t n) {
        ++count;
        return rng_.below(n);
    }
    int32_t count = 0;

private:
    eng::SeededRandom& rng_;
};

// A cell erased from the list keeps its limited id; those still listed after the draws become id
// 1. With five cells and keep 3, the bounds are 4, 3 and 2, and two cells turn into id 1.
void keepLimited(std::vector<std::array<int, 2>>& cells, int keep, Grid<int32_t>& ids, Draws& draws) {
    for (int i = 0; i < keep; ++i) {
        if (cells.empty()) {
            eng::log::error("The room-id table holds too few cells of a limited kind");
            break;
        }
        // The bound is the count minus one: the last cell is never taken
        // while two or more remain.
        const int32_t k = draws.below(static_cast<int32_t>(cells.size()) - 1);
        cells.erase(cells.begin() + k);
    }
    for (const auto& cell : cells) ids[cell[0]][cell[1]] = 1;
}

}  // namespace

Grids readTables(const std::vector<std::string>& idLines, const std::vector<std::string>& doorLines,
                 bool logErrors) {
    Grids g;
    readRoomIds(idLines, g.roomIDs, logErrors);
    // Cells the id table never reached still hold 0 and get a record too. This must run before
    // readDoors, or it would overwrite door values with blank records.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (g.roomIDs[column][row] <= 0) g.map[column][row] = std::make_shared<Room>();
    readDoors(doorLines, g.map, logErrors);
    return g;
}

Built build(const std::vector<std::string>& idLines, const std::vector<std::string>& doorLines, const Sets& sets,
            eng::SeededRandom& rng) {
    Built out;
    static_cast<Grids&>(out) = readTables(idLines, doorLines);
    Draws draws(rng);

    // The cells of each limited id, collected before any is thinned.
    std::array<std::vector<std::array<int, 2>>, kLimitedIds.size()> limited;
    // Column by column: this order decides which cell a drawn index removes from its list.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            for (size_t k = 0; k < kLimitedIds.size(); ++k)
                if (out.roomIDs[column][row] == kLimitedIds[k].first) limited[k].push_back({column, row});
    for (size_t k = 0; k < kLimitedIds.size(); ++k) keepLimited(limited[k], kLimitedIds[k].second, out.roomIDs, draws);

    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const std::shared_ptr<Room>& room = out.map[column][row];
            if (!room || room->DoorMask == 0) continue;
            std::vector<eng::TemplatePtr> candidates;
            for (const auto& t : sourceFor(sets, out.roomIDs[column][row]))
                if (t && fits(maskOf(t), room->DoorMask)) candidates.push_back(t);
            if (!candidates.empty()) {
                // A single candidate still costs a draw, which counts in the total.
                room->dekosetprefab = candidates[static_cast<size_t>(draws.below(static_cast<int32_t>(candidates.size())))];
            } else if (auto fixed = fixedRoomIndex(room->DoorMask)) {
                // Reached without a draw. Cells with id 0 or less come here too, as they have no
                // source list.
                if (*fixed < static_cast<int>(sets.SpezailRooms.size()))
                    room->dekosetprefab = sets.SpezailRooms[static_cast<size_t>(*fixed)];
                else
                    eng::log::error("No fixed room " + std::to_string(*fixed) + " for door value " +
                                    std::to_string(room->DoorMask));
            }
        }
    out.draws = draws.count;
    return out;
}

// The ids skipped here leave no gap in the index: 15 gives 13, 19 gives 14, 23 gives 15 and 28
// gives 19.
std::optional<size_t> specialIndex(int32_t id) {
    if (id >= 2 && id <= 15) return static_cast<size_t>(id - 2);
    if (id == 19) return 14;
    if (id >= 23 && id <= 26) return static_cast<size_t>(id - 23 + 15);
    if (id == 28) return 19;
    return std::nullopt;
}

std::vector<eng::TemplatePtr> sourceFor(const Sets& sets, int32_t id) {
    if (id == 1) return sets.EmptyDekosets;
    if (id >= 16 && id <= 18) return sets.NPCDekosets;
    if (id >= 20 && id <= 22) return sets.EnemyDekosets;
    // A null entry comes back as a list of one null, which build passes over.
    if (auto index = specialIndex(id); index && *index < sets.SpecialDekosets.size())
        return {sets.SpecialDekosets[*index]};
    return {};
}

std::vector<eng::TemplatePtr> Sets::distinct() const {
    std::vector<eng::TemplatePtr> out;
    for (const auto* list : {&EmptyDekosets, &EnemyDekosets, &SpecialDekosets, &NPCDekosets, &SpezailRooms})
        for (const eng::TemplatePtr& set : *list)
            if (set && std::find(out.begin(), out.end(), set) == out.end()) out.push_back(set);
    return out;
}

// A set with mask 0 fits no cell, so one without a Dekoset is never picked by id.
int32_t maskOf(const eng::TemplatePtr& set) {
    const auto* d = set ? set->root().getComponent<Dekoset>() : nullptr;
    return d ? d->Doormask : 0;
}

// The doors 8, 4, 2, 1 in turn, by shifting: a value of 16 or more, or
// below 0, has none of them, so it neither fits nor is fitted.
bool fits(int32_t t, int32_t m) {
    int counted = 0;
    for (int side = 3; side >= 0; --side) {
        const int32_t code = Direction::fromSide(side)->door();
        const bool cellHas = (m >> side) == 1;
        if (cellHas) {
            ++counted;
            // Taking the door off lets the next shift come out as exactly 1 or 0: 5 becomes 1
            // after side 2, so side 0 is still found.
            if (side >= 1) m -= code;
        }
        const bool templateHas = (t >> side) == 1;
        if (templateHas && side >= 1) t -= code;
        // The set may have more doors than the cell, never fewer: 7 fits a cell of 5, while 3
        // fails at door 4.
        if (cellHas && !templateHas) return false;
    }
    return counted > 0;
}

// Values 22 and 23 name no room, so 21 gives 1 and 24 gives 2.
std::optional<int> fixedRoomIndex(int32_t v) {
    if (v == 20) return 0;
    if (v == 21) return 1;
    if (v >= 24 && v <= 32) return v - 22;
    return std::nullopt;
}

int32_t seedOrFresh(int32_t seed) {
    if (seed != 0) return seed;
    eng::SeededRandom clock(eng::random::clockSeed());
    return clock.range(1, 1000);
}

}  // namespace mapbuild
