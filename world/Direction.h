#pragma once
// One of the four ways along the room grid, and every number the game writes
// it as: the walking code 1-4 (keys, on-screen buttons, moveDirektion), the
// door code 1/2/4/8 (door tags, ChangeRoom, door masks), the side index 0-3
// (Dekoset Doors and Walls), the step to the neighbouring cell and the world
// axis. The numbers stay where files and fields hold them; this converts.
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/math.h"

class Direction {
public:
    // By side index.
    enum Side : int { PlusX = 0, MinusZ = 1, MinusX = 2, PlusZ = 3 };

    constexpr Direction(Side side) : side_(side) {}

    // The four in side order: +x, -z, -x, +z.
    static constexpr std::array<Direction, 4> all() { return {PlusX, MinusZ, MinusX, PlusZ}; }

    // Nothing for a number that is not one of the four.
    static constexpr std::optional<Direction> fromWalk(int code) {
        if (code < 1 || code > 4) return std::nullopt;
        return Direction(static_cast<Side>(code - 1));
    }
    static constexpr std::optional<Direction> fromDoor(int code) {
        for (Direction d : all())
            if (d.door() == code) return d;
        return std::nullopt;
    }
    static constexpr std::optional<Direction> fromSide(int side) {
        if (side < 0 || side > 3) return std::nullopt;
        return Direction(static_cast<Side>(side));
    }
    static constexpr std::optional<Direction> fromDoorTag(std::string_view tag) {
        for (Direction d : all())
            if (tag == d.doorTag()) return d;
        return std::nullopt;
    }

    constexpr int side() const { return side_; }
    constexpr int walk() const { return side_ + 1; }
    constexpr int door() const { return 1 << side_; }
    // The tag of the door the player walks through this way.
    constexpr const char* doorTag() const {
        constexpr const char* kTags[] = {"Door1", "Door2", "Door4", "Door8"};
        return kTags[side_];
    }

    struct Step {
        int column, row;
    };
    // From a cell to the neighbour this way: a door in the -z wall leads to the next row.
    constexpr Step step() const {
        constexpr Step kSteps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        return kSteps[side_];
    }

    eng::Vec3 axis() const {
        constexpr float kAxes[][3] = {{1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}, {-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}};
        return {kAxes[side_][0], kAxes[side_][1], kAxes[side_][2]};
    }
    // Where the player stands after coming through the door this way: beside
    // the opposite wall of the next room (world coordinates).
    eng::Vec3 arrival() const {
        constexpr float kAt[][3] = {{-3.5f, 0.022f, 0.f}, {0.f, 0.022f, 3.5f}, {3.5f, 0.022f, 0.f}, {0.f, 0.022f, -3.5f}};
        return {kAt[side_][0], kAt[side_][1], kAt[side_][2]};
    }

    constexpr Direction opposite() const { return static_cast<Side>((side_ + 2) % 4); }

    constexpr bool operator==(const Direction&) const = default;

private:
    Side side_;
};
