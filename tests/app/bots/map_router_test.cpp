// The walker's routes across the map, on small maps drawn as text: the
// fewest rooms, rooms of opponents only when there is no other way, and
// passages found closed left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/bots/map_router.h"

using tolvane::MapCell;
using namespace tolvane::bots;

namespace {

// A map as rows of cells: '.' a room, '#' none, 'g' gunmen, 'd' dogs or
// rolling balls, 's' the skeleton bouncer. Every room shows every door, so
// two rooms side by side are linked.
struct Drawn {
    std::vector<std::string> rows;
    int columns() const { return static_cast<int>(rows.front().size()); }
    char at(MapCell c) const { return rows[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)]; }
    MapRouter router() const {
        return MapRouter(
            columns(), static_cast<int>(rows.size()), [this](MapCell c) { return at(c) == '#' ? 0 : 15; },
            [this](MapCell c) {
                switch (at(c)) {
                    case 'g': return Threat::Guard;
                    case 'd': return Threat::Hazard;
                    case 's': return Threat::Skeleton;
                    default: return Threat::None;
                }
            });
    }
};

// The cells a route from `from` to `to` walks through, door by door.
std::vector<MapCell> walk(const MapRouter& r, MapCell from, MapCell to) {
    std::vector<MapCell> cells{from};
    while (!(cells.back() == to) && cells.size() < 50) {
        const auto way = r.firstDoor(cells.back(), to);
        if (!way) return {};
        cells.push_back(MapRouter::beyond(cells.back(), *way));
    }
    return cells;
}

std::string text(const std::vector<MapCell>& cells) {
    std::string s;
    for (MapCell c : cells) s += "[" + std::to_string(c.column) + "," + std::to_string(c.row) + "]";
    return s.empty() ? "no route" : s;
}

struct RouteCase {
    std::string name;
    std::vector<std::string> map;
    MapCell from, to;
    std::string route;  // the cells walked, or "no route"
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class MapRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(MapRoute, TheRouteIsTheCheapestByRoomsAndOpponents) {
    const RouteCase& c = GetParam();
    const Drawn map{c.map};
    EXPECT_EQ(text(walk(map.router(), c.from, c.to)), c.route);
}

// Rows count down the map's row index: the first string is row 0.
const RouteCase kRoutes[] = {
    {"StraightAlongARow", {"...."}, {0, 0}, {3, 0}, "[0,0][1,0][2,0][3,0]"},
    {"AroundMissingRooms", {"...", "##.", "..."}, {0, 0}, {0, 2}, "[0,0][1,0][2,0][2,1][2,2][1,2][0,2]"},
    {"RoomsApartHaveNoRoute", {".#."}, {0, 0}, {2, 0}, "no route"},
    {"GunmenAreWalkedAroundByALongerWay", {".g.", "...", "..."}, {0, 0}, {2, 0},
     "[0,0][0,1][1,1][2,1][2,0]"},
    {"GunmenOnTheOnlyWayAreWalkedThrough", {".g."}, {0, 0}, {2, 0}, "[0,0][1,0][2,0]"},
    {"DogsBeforeGunmen", {".g.", ".#.", ".d."}, {0, 1}, {2, 1}, "[0,1][0,2][1,2][2,2][2,1]"},
    {"TheSkeletonBeforeDogs", {".d.", ".#.", ".s."}, {0, 1}, {2, 1}, "[0,1][0,2][1,2][2,2][2,1]"},
    {"TheRoomOfGunmenItselfIsReached", {"..g"}, {0, 0}, {2, 0}, "[0,0][1,0][2,0]"},
};
INSTANTIATE_TEST_SUITE_P(Drawn, MapRoute, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return info.param.name; });

TEST(MapRouter, ADoorOneSideDoesNotShowLinksNothing) {
    // Room [0,0] shows only its +x door; [1,0] shows none back.
    const MapRouter r(2, 1, [](MapCell c) { return c.column == 0 ? Direction(Direction::PlusX).door() : 0; },
                      [](MapCell) { return Threat::None; });
    EXPECT_FALSE(r.linked({0, 0}, Direction::PlusX));
    EXPECT_FALSE(r.linked({0, 0}, Direction::MinusX)) << "off the map";
    EXPECT_FALSE(r.firstDoor({0, 0}, {1, 0}));
}

TEST(MapRouter, APassageFoundClosedIsRoutedAroundUntilOpenedAgain) {
    const Drawn map{{"...", ".#.", "..."}};
    MapRouter r = map.router();
    const std::string around = "[0,0][0,1][0,2][1,2][2,2][2,1][2,0]";
    r.close({0, 0}, Direction::PlusX);
    EXPECT_EQ(text(walk(r, {0, 0}, {2, 0})), around);
    // Closed one way only: the way back through it stays open.
    EXPECT_EQ(text(walk(r, {1, 0}, {0, 0})), "[1,0][0,0]");
    r.openAround({1, 0});
    EXPECT_EQ(text(walk(r, {0, 0}, {2, 0})), around) << "only the passages out of [1,0] opened";
    r.openAround({0, 0});
    EXPECT_EQ(text(walk(r, {0, 0}, {2, 0})), "[0,0][1,0][2,0]");
    r.close({0, 0}, Direction::PlusX);
    r.close({0, 0}, Direction::MinusZ);
    EXPECT_EQ(text(walk(r, {0, 0}, {2, 0})), "no route");
    r.openAll();
    EXPECT_EQ(text(walk(r, {0, 0}, {2, 0})), "[0,0][1,0][2,0]");
}

TEST(MapRouter, TheNearestWantedRoomIsTheCheapestReachableOneTheLowerColumnOnATie) {
    const Drawn map{{".g.#.", "...#.", "...##"}};
    const MapRouter r = map.router();
    const auto routes = r.routes({0, 0});
    struct Case {
        std::vector<MapCell> wanted;
        std::optional<MapCell> nearest;
    };
    const Case cases[] = {
        {{{2, 0}, {0, 2}}, MapCell{0, 2}},  // two rooms away beats four
        {{{1, 1}, {0, 2}}, MapCell{0, 2}},  // two rooms each
        {{{1, 0}, {2, 0}}, MapCell{2, 0}},  // four rooms around beat the gunmen's room
        {{{1, 0}}, MapCell{1, 0}},          // and the gunmen's room when it is the only one
        {{{4, 0}, {4, 1}}, std::nullopt},   // walled off
    };
    for (const Case& c : cases) {
        const auto found = r.nearest(routes, [&](MapCell m) {
            return std::find(c.wanted.begin(), c.wanted.end(), m) != c.wanted.end();
        });
        EXPECT_EQ(found, c.nearest) << text(c.wanted);
    }
}

}  // namespace
