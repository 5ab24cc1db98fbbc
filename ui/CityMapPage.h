#pragma once
// The casebook's page of the city map. The panel calls buildCityMap each time
// the page opens, always with the same page object (its rectangle is the
// page's room); the function owns the page's children and draws them anew
// from the casebook's map.
#include <string>
#include <string_view>

namespace eng {
class Object;
class World;
}  // namespace eng
class Casebook;

void buildCityMap(eng::World& world, eng::Object& page, const Casebook& book);

// A room set's name as the casebook and the map print it ("JAZZ CLUB").
std::string CityRoomName(std::string_view set);
