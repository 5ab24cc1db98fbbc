/*
 * Finds cheapest routes over the map with Dijkstra's search. routes() fills the cost and the
 * entering side of each cell from one start; firstDoor() follows those sides back, and nearest()
 * scans the costs. Doors and threats are asked for anew in each search, so between searches the
 * router itself remembers just the closed passages.
 */
#include "app/bots/map_router.h"

#include <limits>
#include <queue>

namespace tolvane::bots {

// Indexed by the value of Threat, so the order must match the enum. One skeleton room costs 20, so
// a way round through 19 empty rooms is preferred to it.
int routeCost(Threat t) {
    constexpr int kCost[] = {1, 20, 200, 1000};
    return kCost[static_cast<int>(t)];
}
const char* threatText(Threat t) {
    constexpr const char* kText[] = {"", "the skeleton bouncer", "dogs or rolling balls", "gunmen"};
    return kText[static_cast<int>(t)];
}

MapRouter::MapRouter(int columns, int rows, DoorsOf doors, ThreatIn threat)
    : columns_(columns), rows_(rows), doors_(std::move(doors)), threat_(std::move(threat)) {}

bool MapRouter::linked(MapCell c, Direction way) const {
    const MapCell next = beyond(c, way);
    if (next.column < 0 || next.row < 0 || next.column >= columns_ || next.row >= rows_) return false;
    // The bounds test above comes first, so doors_ is not asked about a neighbour off the map.
    return (doors_(c) & way.door()) && (doors_(next) & way.opposite().door());
}

MapRouter::Routes MapRouter::routes(MapCell from) const {
    const size_t n = static_cast<size_t>(columns_ * rows_);
    Routes r{std::vector<int>(n, std::numeric_limits<int>::max()), std::vector<int>(n, -1)};
    using Entry = std::pair<int, std::pair<int, int>>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    r.cost[index(from)] = 0;
    open.push({0, {from.column, from.row}});
    while (!open.empty()) {
        const auto [c0, where] = open.top();
        open.pop();
        const MapCell here{where.first, where.second};
        // A cell is pushed again whenever its cost drops; the older, dearer entries are dropped
        // here.
        if (c0 != r.cost[index(here)]) continue;
        for (Direction way : Direction::all()) {
            // A closing counts for the side of the cell it was recorded on, not for the way back
            // from the neighbour.
            if (!linked(here, way) || closed_.count({{here.column, here.row}, way.side()})) continue;
            const MapCell next = beyond(here, way);
            const int c1 = c0 + routeCost(threat_(next));
            if (c1 < r.cost[index(next)]) {
                r.cost[index(next)] = c1;
                r.via[index(next)] = way.side();
                open.push({c1, {next.column, next.row}});
            }
        }
    }
    return r;
}

std::optional<Direction> MapRouter::firstDoor(MapCell from, MapCell to) const {
    const Routes r = routes(from);
    if (r.cost[index(to)] == std::numeric_limits<int>::max()) return std::nullopt;
    MapCell c = to;
    std::optional<Direction> way;
    // Walks back from the goal, so the last side read is the one leaving the start. With `to`
    // equal to `from` the loop does not run and the result is empty, as it is without a route.
    while (!(c == from)) {
        way = Direction::fromSide(r.via[index(c)]);
        c = beyond(c, way->opposite());
    }
    return way;
}

std::optional<MapCell> MapRouter::nearest(const Routes& r, const std::function<bool(MapCell)>& wanted) const {
    std::optional<MapCell> best;
    int bestCost = std::numeric_limits<int>::max();
    for (int c = 0; c < columns_; ++c)
        for (int row = 0; row < rows_; ++row) {
            const MapCell m{c, row};
            if (!wanted(m)) continue;
            // Strictly less: unreachable cells, at max int, are never picked, and the first of
            // equals stays.
            if (r.cost[index(m)] < bestCost) {
                bestCost = r.cost[index(m)];
                best = m;
            }
        }
    return best;
}

void MapRouter::openAround(MapCell c) {
    std::erase_if(closed_, [&](const auto& k) { return k.first == std::make_pair(c.column, c.row); });
}

}  // namespace tolvane::bots
