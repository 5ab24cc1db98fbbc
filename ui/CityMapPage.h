#pragma once
// The city map: the rooms the detective has walked, drawn as an old street
// plan from the casebook. Each visited room is a block with its name, the
// doors seen join it to its neighbours (or run off into the blank), and the
// current room, people seen and opponents met are marked. Rooms not walked
// stay blank: the map tells nothing the player has not seen.
//
// The casebook's map page (Tab) holds it: buildCityMap fills that page.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace eng {
class Object;
class World;
}  // namespace eng
class Casebook;

namespace citymap {

// The plan and its legend, in reference pixels: the page must give this much.
inline constexpr eng::Vec2 kPageSize{1040.f, 420.f};
// One room of the plan, streets between included. Once the walked part of
// the city is larger, the window of rooms shown opens round the current room
// and the player moves it over the rest (the casebook's keys, wheel, drag).
inline constexpr eng::Vec2 kCellSize{130.f, 76.f};
inline constexpr int kColumnsShown = 8;
inline constexpr int kRowsShown = 5;

// The first column and row of the window of rooms shown.
struct View {
    int column = 0;
    int row = 0;
    bool operator==(const View&) const = default;
};

// The trace's words for the marks.
inline constexpr const char* kHere = "YOU ARE HERE";
inline constexpr const char* kPeople = "PEOPLE";
inline constexpr const char* kOpponents = "OPPONENTS";

}  // namespace citymap

namespace citymap {
// The window round `cell`, as the page opens.
View ViewRound(const Casebook& book, std::array<int32_t, 2> cell);
// `view` moved as little as it takes to keep the window over the walked part.
View Clamped(const Casebook& book, View view);
// The current room of the world's RoomController; {-1, -1} for none.
std::array<int32_t, 2> CurrentCell(eng::World& world);
}  // namespace citymap

// Fills `page` with the map's controls: the plan at the top, the legend at
// the foot. The rooms' names come from their sets (the RoomController of
// `world`); a set it does not know shows by its own name. Returns what the
// page shows, for the trace: each room shown, row by row and west to east,
// one line: its name, then its marks ("THE BAR: YOU ARE HERE, PEOPLE").
// The page owns its children: each call draws them anew.
// The window is `view` (clamped), or round `cell` without one.
std::string buildCityMap(eng::World& world, eng::Object& page, const Casebook& book, std::array<int32_t, 2> cell,
                         std::optional<citymap::View> view = std::nullopt);
// The same at the current room of the world's RoomController.
std::string buildCityMap(eng::World& world, eng::Object& page, const Casebook& book);

// A room set's name as the map and the casebook print it ("THE JAZZ CLUB"):
// its title, or for a set this run has not built its own name in capitals
// ("OLD MILL" for old_mill); empty for no set.
std::string CityRoomName(std::string_view set);
