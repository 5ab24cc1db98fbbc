#pragma once
// Paths inside one room: the floor as a grid of what the detective's centre
// may cross (free, tight beside a collider, in a hazard's reach, in a door's
// zone, or wall), and the cheapest walk over it in moves along the axes, as
// the detective walks. Plain geometry: the walker measures the room and
// hands the shapes in.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/shape_queries.h"
#include "world/Direction.h"

namespace tolvane::bots {

constexpr float kReach = 4.3f;  // the detective's centre stays inside this square of the room
constexpr float kGridStep = 0.1f;
constexpr int kGrid = 87;        // cells a side: -kReach .. kReach
constexpr float kSpare = 0.08f;  // what a path keeps clear around the detective's body
constexpr float kDoorZone = 0.75f;  // this close to a door's face, facing it changes the room
constexpr float kDoorHalfWidth = 0.7f;
constexpr float kStandOff = 1.0f;  // where a walk through a door starts, from its face

// Danger: where a hazard runs or a dog starts its run; walked only when
// there is no other way.
enum class Ground : uint8_t { Free, Tight, Danger, Door, Wall };

float gridAt(int i);
int gridIndex(float v);

struct GridCell {
    int i = 0, j = 0;  // x, z
    bool operator==(const GridCell&) const = default;
};

// Along a way (signed) and across it.
float along(eng::Vec3 p, Direction d);
float across(eng::Vec3 p, Direction d);

struct RoomGrid {
    std::vector<Ground> ground = std::vector<Ground>(kGrid * kGrid, Ground::Wall);
    float y = 0.f;
    Ground at(GridCell c) const { return ground[static_cast<size_t>(c.i * kGrid + c.j)]; }
    Ground& at(GridCell c) { return ground[static_cast<size_t>(c.i * kGrid + c.j)]; }
    eng::Vec3 point(GridCell c) const { return {gridAt(c.i), y, gridAt(c.j)}; }
    static GridCell cellOf(eng::Vec3 p) { return {gridIndex(p.x), gridIndex(p.z)}; }
};

using CellSet = std::vector<char>;  // kGrid * kGrid flags
inline size_t flat(GridCell c) { return static_cast<size_t>(c.i * kGrid + c.j); }

// A solid collider of the room as the queries place it.
struct Obstacle {
    eng::PlacedShape shape;
    float reach;      // round the shape's centre, across the floor
    float low, high;  // what it spans in height
};
// Walls where the detective's body (`body` round his centre, as three
// spheres up his capsule from the grid's height) touches an obstacle, tight
// cells within `clear` of one.
void markObstacles(RoomGrid& g, const std::vector<Obstacle>& obstacles, float body, float clear);
// Free and tight cells whose floor point is `inside` become danger.
void markDanger(RoomGrid& g, const std::function<bool(eng::Vec3)>& inside);

// A door of the room as the walk sees it.
struct DoorFace {
    Direction way;
    float face;     // along the way, the door's face toward the room
    float lateral;  // across the way, the door's middle
};
// What is not wall within a door's zone becomes door.
void markDoor(RoomGrid& g, const DoorFace& door, float clear);
// Where a walk through the door starts: on its middle, kStandOff from its face.
CellSet doorApproach(const DoorFace& door);

// A stretch walked along one way, up to `to` along it.
struct Leg {
    Direction way;
    float to;
};

// The cheapest path of moves along the axes from `from` to any cell of
// `goal`: each cell costs 1, a tight one more, a danger much more, a door's
// zone most, a turn a little; walls only around the start (the detective
// may be touching something). Empty when there is none.
std::vector<GridCell> planPath(const RoomGrid& g, GridCell from, const CellSet& goal);
// The path as stretches along one way each.
std::vector<Leg> legsOf(const std::vector<GridCell>& path);

}  // namespace tolvane::bots
