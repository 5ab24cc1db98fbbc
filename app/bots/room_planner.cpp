/*
 * Turns a room's shapes into a grid of ground kinds and searches it for a walk. A RoomGrid begins
 * as all wall and no mark function frees a cell, so the floor has to be set free beforehand.
 * Obstacles are marked first, since markObstacles would turn danger or door cells back to tight;
 * danger and doors follow. planPath then searches from a cell to a set such as doorApproach gives,
 * and legsOf folds the cells into straight stretches.
 */
#include "app/bots/room_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <utility>

namespace tolvane::bots {

float gridAt(int i) { return -kReach + static_cast<float>(i) * kGridStep; }
// Rounds to the nearest grid line: 1.23 gives 55, which gridAt places at 1.2. Points outside the
// square land on the edge cells, so the index is always valid.
int gridIndex(float v) {
    return std::clamp(static_cast<int>(std::lround((v + kReach) / kGridStep)), 0, kGrid - 1);
}

float along(eng::Vec3 p, Direction d) { return p.x * d.axis().x + p.z * d.axis().z; }
// Unlike along, this has no sign of the way: opposite ways give the same value.
float across(eng::Vec3 p, Direction d) { return d.axis().x != 0.f ? p.z : p.x; }

void markObstacles(RoomGrid& g, const std::vector<Obstacle>& obstacles, float body, float clear) {
    // The detective as three spheres up his capsule.
    constexpr float kHeights[] = {0.40f, 0.85f, 1.30f};
    for (const Obstacle& o : obstacles) {
        const float around = o.reach + clear;
        const int i0 = gridIndex(o.shape.position.x - around), i1 = gridIndex(o.shape.position.x + around);
        const int j0 = gridIndex(o.shape.position.z - around), j1 = gridIndex(o.shape.position.z + around);
        for (const float h : kHeights) {
            const float y = g.y + h;
            // Skips spheres that pass wholly over or under the obstacle. With the grid at height 0
            // and `clear` 0.3, the lowest sphere reaches down to 0.10, so something 0.05 high
            // marks nothing.
            if (y + clear < o.low || y - clear > o.high) continue;
            for (int i = i0; i <= i1; ++i)
                for (int j = j0; j <= j1; ++j) {
                    Ground& ground = g.at({i, j});
                    // Ground only gets worse here: a later sphere or obstacle can turn tight into
                    // wall, never wall into tight.
                    if (ground == Ground::Wall) continue;
                    const float d = eng::distanceToShape(o.shape, {gridAt(i), y, gridAt(j)});
                    if (d <= body + 0.02f)
                        ground = Ground::Wall;
                    else if (d <= clear)
                        ground = Ground::Tight;
                }
        }
    }
}

void markDanger(RoomGrid& g, const std::function<bool(eng::Vec3)>& inside) {
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            Ground& ground = g.at({i, j});
            // Walls and door zones keep their kind, so a hazard reaching over them changes
            // nothing.
            if (ground == Ground::Free || ground == Ground::Tight)
                if (inside(eng::Vec3(gridAt(i), 0.f, gridAt(j)))) ground = Ground::Danger;
        }
}

void markDoor(RoomGrid& g, const DoorFace& d, float clear) {
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const eng::Vec3 p = g.point({i, j});
            Ground& ground = g.at({i, j});
            // There is no far limit along the way: with the face at 4.0, cells beyond 3.25 count
            // right to the grid's edge. Danger is overwritten too.
            if (ground != Ground::Wall && along(p, d.way) > d.face - kDoorZone &&
                std::abs(across(p, d.way) - d.lateral) < kDoorHalfWidth + clear)
                ground = Ground::Door;
        }
}

CellSet doorApproach(const DoorFace& door) {
    CellSet goal(kGrid * kGrid, 0);
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const eng::Vec3 p{gridAt(i), 0.f, gridAt(j)};
            const float off = door.face - along(p, door.way);
            // The 0.06 is just over half a grid step, so a door's middle lying between two grid
            // lines still catches one. With the face at 4.0 and the middle at 0, the goal is the
            // cells at 2.9, 3.0 and 3.1.
            if (std::abs(across(p, door.way) - door.lateral) < 0.06f && off > kStandOff - 0.15f &&
                off < kStandOff + 0.15f)
                goal[flat({i, j})] = 1;
        }
    return goal;
}

std::vector<GridCell> planPath(const RoomGrid& g, GridCell from, const CellSet& goal) {
    constexpr int kDirs = 4;
    constexpr GridCell kSteps[kDirs] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};  // by side: +x, -z, -x, +z
    // A state is a cell plus the direction it was entered by, so that turns can be priced. The
    // fifth direction marks the start, whose first move is no turn.
    const size_t states = static_cast<size_t>(kGrid * kGrid * (kDirs + 1));
    std::vector<int> cost(states, std::numeric_limits<int>::max());
    std::vector<int> previous(states, -1);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    auto state = [](GridCell c, int dir) { return (c.i * kGrid + c.j) * (kDirs + 1) + dir; };
    const int first = state(from, kDirs);
    cost[static_cast<size_t>(first)] = 0;
    open.push({0, first});
    int found = -1;
    while (!open.empty()) {
        auto [c0, s] = open.top();
        open.pop();
        if (c0 != cost[static_cast<size_t>(s)]) continue;
        const int cellIndex = s / (kDirs + 1), dir = s % (kDirs + 1);
        const GridCell here{cellIndex / kGrid, cellIndex % kGrid};
        // Tested when taken from the queue, not when pushed, since only then is the cost known to
        // be the lowest.
        if (goal[flat(here)] && g.at(here) != Ground::Wall) {
            found = s;
            break;
        }
        for (int d = 0; d < kDirs; ++d) {
            const GridCell next{here.i + kSteps[d].i, here.j + kSteps[d].j};
            if (next.i < 0 || next.j < 0 || next.i >= kGrid || next.j >= kGrid) continue;
            // Ten units make one plain cell, so a turn weighs as much as three more cells, tight
            // ground four, danger fifty and a door zone two hundred.
            int step = 10;
            switch (g.at(next)) {
                case Ground::Free: break;
                case Ground::Tight: step += 40; break;
                case Ground::Danger: step += 500; break;
                case Ground::Door: step += 2000; break;
                case Ground::Wall:
                    // Walls can be crossed only within three moves of the start, enough to step
                    // out of a collider.
                    if (std::abs(next.i - from.i) + std::abs(next.j - from.j) > 3) continue;
                    step += 400;
                    break;
            }
            if (dir != kDirs && dir != d) step += 30;
            const int ns = state(next, d);
            if (c0 + step < cost[static_cast<size_t>(ns)]) {
                cost[static_cast<size_t>(ns)] = c0 + step;
                previous[static_cast<size_t>(ns)] = s;
                open.push({c0 + step, ns});
            }
        }
    }
    std::vector<GridCell> path;
    // Follows the links back to the start, whose link is -1. If no goal was reached, `found` is
    // still -1 and the path stays empty.
    for (int s = found; s >= 0; s = previous[static_cast<size_t>(s)]) {
        const int cellIndex = s / (kDirs + 1);
        path.push_back({cellIndex / kGrid, cellIndex % kGrid});
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<Leg> legsOf(const std::vector<GridCell>& path) {
    std::vector<Leg> legs;
    // Starts at the second cell, as a leg needs a move: an empty path or the start alone gives no
    // legs. Cells (43,43), (44,43), (45,43), (45,44) become +x up to 0.2, then +z up to 0.1.
    for (size_t k = 1; k < path.size(); ++k) {
        const int di = path[k].i - path[k - 1].i, dj = path[k].j - path[k - 1].j;
        const Direction way = di > 0 ? Direction::PlusX
                              : di < 0 ? Direction::MinusX
                              : dj > 0 ? Direction::PlusZ
                                       : Direction::MinusZ;
        const eng::Vec3 p{gridAt(path[k].i), 0.f, gridAt(path[k].j)};
        if (!legs.empty() && legs.back().way == way)
            legs.back().to = along(p, way);
        else
            legs.push_back({way, along(p, way)});
    }
    return legs;
}

}  // namespace tolvane::bots
