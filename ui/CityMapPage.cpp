#include "ui/CityMapPage.h"

#include "engine/ui/controls.h"

void buildCityMap(eng::World&, eng::Object&, const Casebook&) {}

std::string CityRoomName(std::string_view set) {
    std::string name = eng::upperCase(set);
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}
