#pragma once
// Routes across the map: the fewest rooms from one cell to another through
// doors both rooms show, rooms with opponents only when there is no other
// way (gunmen above all), and around passages found closed. Plain data: the
// walker tells it the doors and the worst threat of each cell.
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "world/Direction.h"

namespace tolvane {

struct MapCell {
    int column = 0, row = 0;
    bool operator==(const MapCell&) const = default;
};

}  // namespace tolvane

namespace tolvane::bots {

// Opponents by what they cost a route. Gunmen are the worst of them; the
// skeleton bouncer only hits who walks into him.
enum class Threat { None = 0, Skeleton = 1, Hazard = 2, Guard = 3 };
// What entering a room of that threat costs a route, in rooms.
int routeCost(Threat t);
const char* threatText(Threat t);

class MapRouter {
public:
    // The door code sum a cell shows (0 outside the map or for no room),
    // and the worst threat in it.
    using DoorsOf = std::function<int(MapCell)>;
    using ThreatIn = std::function<Threat(MapCell)>;
    MapRouter(int columns, int rows, DoorsOf doors, ThreatIn threat);

    // Route costs from a cell to every cell (max int where none leads).
    struct Routes {
        std::vector<int> cost;
        std::vector<int> via;  // the side walked into the cell, -1 at the start
    };
    Routes routes(MapCell from) const;
    size_t index(MapCell c) const { return static_cast<size_t>(c.column * rows_ + c.row); }
    // The first door of the route to `to`; nothing when there is no route.
    std::optional<Direction> firstDoor(MapCell from, MapCell to) const;
    // Of the cells `wanted` picks, the one of the cheapest route (the first
    // by column, then row, of equal ones); nothing when none can be reached.
    std::optional<MapCell> nearest(const Routes& r, const std::function<bool(MapCell)>& wanted) const;

    // Both rooms show the door between them.
    bool linked(MapCell c, Direction way) const;
    static MapCell beyond(MapCell c, Direction way) { return {c.column + way.step().column, c.row + way.step().row}; }

    // A passage found closed is left out of routes until opened again.
    void close(MapCell c, Direction way) { closed_.insert({{c.column, c.row}, way.side()}); }
    void openAll() { closed_.clear(); }
    void openAround(MapCell c);

private:
    int columns_, rows_;
    DoorsOf doors_;
    ThreatIn threat_;
    std::set<std::pair<std::pair<int, int>, int>> closed_;  // cell and side
};

}  // namespace tolvane::bots
