#pragma once
// Checks of the shipped map: the two tables against the room lists, the
// decoration sets themselves, and the maps the game builds from a seed.
// Every problem is one line naming the cell (or the set, or the table line).
#include <optional>
#include <string>
#include <vector>

#include "content/rooms.h"
#include "engine/core/component.h"
#include "world/MapBuilder.h"

// What a bouncer stands in the way of, as his room's data say ("blocks" on
// his kind): the doors whose passage he bars and the objects behind him. The
// doors he does not bar, and the rest of the room, are on his near side.
// Data for the map check; the game plays by the geometry itself.
class Blocking final : public eng::ComponentOf<Blocking> {
public:
    int32_t doors = 0;                 // sum of door codes
    std::vector<std::string> objects;  // names of objects of his set
};

struct MapTables {
    std::string ids;    // Map1_Raeume.csv
    std::string doors;  // Map1_Tueren.csv
};

// Reads both tables from `dir`; nothing (and the reason) if one is missing.
std::optional<MapTables> readMapTables(const std::string& dir, std::string* error);

// The map as the game builds it from the two tables and a seed (0 draws a
// seed, as a new game does).
struct BuiltMap {
    int seed = 0;
    mapbuild::Grid<int32_t> ids{};                   // after thinning
    mapbuild::Grid<std::optional<int32_t>> doors{};  // empty: the cell has no record
    mapbuild::Grid<eng::TemplatePtr> rooms{};
};
BuiltMap buildMap(const RoomLists& lists, const MapTables& tables, int seed);

// The text of `tolvane map show`.
std::string formatMap(const BuiltMap& map, int startColumn, int startRow);

// The tables against the lists: their form (20 lines of 30 values, LF line
// ends, a final line feed, on top of what the game's reader refuses), the limits of the thinned ids,
// list entries nobody addresses, the start cell's set, the box's cell (never
// the start set), doors out of the grid, into cells without a room or without
// a way back, and rooms the start cell cannot reach. Seed-independent: a cell whose id may be thinned is checked
// both ways.
std::vector<std::string> checkTables(const RoomLists& lists, const MapTables& tables, int startColumn, int startRow);

// Why the game cannot start on these tables, read as the game reads them,
// or empty: the start cell without a room (no door value, or an id and door
// value that name no set), or the map's limits broken (too few cells of a
// thinned id). With the lists, also a start cell that some seed leaves
// without a room, and a cell whose id or door value asks for an entry of
// SpecialDekosets or SpezailRooms that is missing. One line; a subset of
// what checkTables reports, the rest of which the game plays on despite.
std::string unplayableMap(const MapTables& tables, const RoomLists* lists, int startColumn, int startRow);

// The sets of the lists: doors and wall pieces by the Doormask, door tags and
// colliders, repeated entries of the by-index lists, the box template, and
// a set's own box (the one box comes from the room state).
std::vector<std::string> checkSets(const RoomLists& lists);

// What the story needs, by the components of the objects a set holds: the
// notebooks, money, record, gun and health pack as pick-ups ("Notizbuch1",
// "Notizbuch2", "Money", "Platte", "Gun", "Healthpack"), and "Informant",
// "PosZwilling", "PosZwillingPW", "NegZwilling", "Safe", "ArmorBouncer",
// "Skelett" and "Gramophone" by the cast class each carries. Sorted names.
std::vector<std::string> storyPieces(const eng::Template& set);

// The steps of the case in the order the story takes them, each with the
// pieces any one of which does it.
struct StoryStep {
    const char* name;
    std::vector<std::string> pieces;
};
const std::vector<StoryStep>& storySteps();

// Builds every seed in [first, last] and reports, one line each, every step
// of the case that cannot be reached from the start cell with the steps
// before it done. A bouncer's blocked side opens only once he is passed: the
// armoured one after his step (his password), the skeleton once the gun and
// he can be reached (a hit). The informant must stand in a northern room: a
// row north of the start cell's. Pieces outside the steps (the gun, the
// health pack, the bad twin, the skeleton) must be in some room the start
// reaches with every step done.
std::vector<std::string> checkSeeds(const RoomLists& lists, const MapTables& tables, int startColumn, int startRow,
                                    int first, int last);
