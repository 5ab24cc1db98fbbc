// The walker's paths inside a room, on grids drawn by hand: what the cheapest
// path crosses and what it keeps off, without a game run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/bots/room_planner.h"

using namespace tolvane::bots;

namespace {

// Hand-drawn grids are given to planPath, and the cells it returns are checked for their ends,
// their single steps and the kinds they cross, before legsOf joins them into straight stretches. A
// path case starts from a floor that is all Free and marks only its own obstacles, so the fill has
// to come before the drawing or it would wipe the marks. The last two tests leave the planner out
// and check how markObstacles, markDoor and doorApproach turn world positions into cells.
RoomGrid freeFloor() {
    RoomGrid g;
    std::fill(g.ground.begin(), g.ground.end(), Ground::Free);
    return g;
}

// A band of `kind` across the floor at i = `column`, from j0 to j1.
void band(RoomGrid& g, int column, int j0, int j1, Ground kind) {
    for (int j = j0; j <= j1; ++j) g.at({column, j}) = kind;
}

// The goal is a mask with one entry per cell, indexed by flat; here a single cell is set.
CellSet goalAt(GridCell c) {
    CellSet goal(kGrid * kGrid, 0);
    goal[flat(c)] = 1;
    return goal;
}

// Counting starts at the second cell, so a start that itself lies in a wall adds nothing. The path
// must not be empty, or begin() + 1 would run past its end.
int countOf(const RoomGrid& g, const std::vector<GridCell>& path, Ground kind) {
    return static_cast<int>(std::count_if(path.begin() + 1, path.end(), [&](GridCell c) { return g.at(c) == kind; }));
}

struct PathCase {
    std::string name;
    std::function<void(RoomGrid&)> draw;
    GridCell from, to;
    bool found;
    int walls, dangers, doors;  // cells of each kind the path crosses after its start
    int legs;                   // stretches along one way, -1 any
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class RoomPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RoomPath, TheCheapestPathCrossesOnlyWhatItMust) {
    const PathCase& c = GetParam();
    RoomGrid g = freeFloor();
    c.draw(g);
    const auto path = planPath(g, c.from, goalAt(c.to));
    // A mismatch ends the test here, so front() and back() below are never called on an empty
    // path.
    ASSERT_EQ(!path.empty(), c.found);
    if (!c.found) return;
    EXPECT_EQ(path.front(), c.from);
    EXPECT_EQ(path.back(), c.to);
    // A distance of exactly one rules out diagonal moves, jumps and a cell repeated in place.
    for (size_t k = 1; k < path.size(); ++k)
        EXPECT_EQ(std::abs(path[k].i - path[k - 1].i) + std::abs(path[k].j - path[k - 1].j), 1) << "a move along an axis";
    EXPECT_EQ(countOf(g, path, Ground::Wall), c.walls);
    EXPECT_EQ(countOf(g, path, Ground::Danger), c.dangers);
    EXPECT_EQ(countOf(g, path, Ground::Door), c.doors);
    const auto legs = legsOf(path);
    if (c.legs >= 0) {
        EXPECT_EQ(static_cast<int>(legs.size()), c.legs);
    }
    // The last leg ends where the path does.
    ASSERT_FALSE(legs.empty());
    // A leg holds one coordinate along its own way, so the goal's point is projected onto that way
    // before the two are compared.
    EXPECT_FLOAT_EQ(legs.back().to, along(g.point(c.to), legs.back().way));
}

const PathCase kPaths[] = {
    {"OpenFloorIsOneStraightLeg", [](RoomGrid&) {}, {10, 10}, {30, 10}, true, 0, 0, 0, 1},
    {"ADiagonalTakesOneTurnNotAStaircase", [](RoomGrid&) {}, {10, 10}, {30, 30}, true, 0, 0, 0, 2},
    {"AWallWithAGapIsWalkedAround", [](RoomGrid& g) { band(g, 20, 0, 70, Ground::Wall); }, {10, 10}, {30, 10}, true, 0,
     0, 0, -1},
    {"AGoalWalledInHasNoPath",
     [](RoomGrid& g) {
         // The four sides form a closed ring from 25 to 35 around the goal at {30, 30}, corners
         // included, with the start outside it.
         for (int k = 25; k <= 35; ++k) g.at({k, 25}) = g.at({k, 35}) = g.at({25, k}) = g.at({35, k}) = Ground::Wall;
     },
     {10, 10}, {30, 30}, false, 0, 0, 0, -1},
    {"AStartTouchingAWallStepsOutOfIt",
     [](RoomGrid& g) {
         // The 3 by 3 block is centred on the start, so a straight walk crosses one wall cell,
         // {11, 10}; the start cell is not counted.
         for (int i = 9; i <= 11; ++i) band(g, i, 9, 11, Ground::Wall);
     },
     {10, 10}, {30, 10}, true, 1, 0, 0, 1},
    {"DangerIsWalkedAroundWhereThereIsAWay", [](RoomGrid& g) { band(g, 20, 0, 20, Ground::Danger); }, {10, 10},
     {30, 10}, true, 0, 0, 0, -1},
    {"DangerAcrossTheWholeRoomIsCrossedOnce", [](RoomGrid& g) { band(g, 20, 0, kGrid - 1, Ground::Danger); },
     {10, 10}, {30, 10}, true, 0, 1, 0, 1},
    {"ADoorZoneIsCrossedOnlyWhenItIsTheGoal", [](RoomGrid& g) { band(g, 20, 0, kGrid - 1, Ground::Door); }, {10, 10},
     {20, 10}, true, 0, 0, 1, 1},
};
// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(HandDrawn, RoomPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return info.param.name; });

// The box's side is at x = 0.5. With a body of 0.3 the wall reaches to about 0.8, and with a
// clearance of 0.5 the tight band ends near 1.0, so 0.9 and 1.1 fall on either side of that edge.
TEST(RoomGridMarks, ABoxIsWallWhereTheBodyTouchesItAndTightWithinTheSpare) {
    RoomGrid g = freeFloor();
    Obstacle box;
    box.shape.kind = eng::ShapeKind::Box;
    box.shape.position = {0.f, 0.5f, 0.f};
    box.shape.halfExtents = {0.5f, 0.5f, 0.5f};
    // Half the box's diagonal, about 0.87, which covers its corners whichever way it is turned.
    box.reach = glm::length(box.shape.halfExtents);
    box.low = 0.f;
    box.high = 1.f;
    const float body = 0.3f, clear = 0.5f;
    markObstacles(g, {box}, body, clear);
    auto at = [&](float x) { return g.at(RoomGrid::cellOf({x, 0.f, 0.f})); };
    EXPECT_EQ(at(0.f), Ground::Wall);
    EXPECT_EQ(at(0.8f), Ground::Wall);   // the body's width from the box's side
    EXPECT_EQ(at(0.9f), Ground::Tight);  // within the spare
    EXPECT_EQ(at(1.1f), Ground::Free);
    // Above the detective's head the box stands in nobody's way.
    RoomGrid high = freeFloor();
    // The height span is stored apart from the shape, so low and high have to move with the
    // position: 3 plus and minus 0.5. The reach stays, as the size does.
    box.shape.position.y = 3.f;
    box.low = 2.5f;
    box.high = 3.5f;
    markObstacles(high, {box}, body, clear);
    // Counting Free over the whole grid also shows that no Tight margin was left behind.
    EXPECT_EQ(std::count(high.ground.begin(), high.ground.end(), Ground::Free), kGrid * kGrid);
}

// The door's face is at x = 4 and its middle at z = 1. The point half a unit before it is in the
// zone, one a full unit before it is not, and neither is one at the right depth but two units to
// the side.
TEST(RoomGridMarks, ADoorsZoneAndItsApproachLieOnItsMiddleBeforeItsFace) {
    const DoorFace door{Direction::PlusX, 4.f, 1.f};
    RoomGrid g = freeFloor();
    markDoor(g, door, 0.38f);
    EXPECT_EQ(g.at(RoomGrid::cellOf({3.5f, 0.f, 1.f})), Ground::Door);
    EXPECT_EQ(g.at(RoomGrid::cellOf({3.f, 0.f, 1.f})), Ground::Free);
    EXPECT_EQ(g.at(RoomGrid::cellOf({3.5f, 0.f, -1.f})), Ground::Free);
    const CellSet approach = doorApproach(door);
    int cells = 0;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            if (approach[flat({i, j})]) {
                ++cells;
                // Cell centres need not fall exactly on the door's middle or at the stand-off
                // distance, hence the tolerances.
                EXPECT_NEAR(gridAt(j), door.lateral, 0.06f);
                EXPECT_NEAR(door.face - gridAt(i), kStandOff, 0.15f);
            }
    // Without this an empty approach would pass, since the loop would have checked nothing.
    EXPECT_GT(cells, 0);
}

}  // namespace
