/*
 * Builds a filled-in GameData whose values are fixed, so that a record that was saved and loaded
 * can be compared with a fresh one.
 */
#pragma once
// Save records for tests and benchmarks.
#include <memory>
#include <vector>

#include "game/GameData.h"

namespace testing_support {

// Each call allocates its own array, so two records never share one.
inline GameData::IntArray ints(std::vector<int32_t> v) { return std::make_shared<std::vector<int32_t>>(std::move(v)); }
inline GameData::ItemList items(std::vector<Items> v) { return std::make_shared<std::vector<Items>>(std::move(v)); }

// Every field away from its default, a full room grid and repeated items.
inline GameData fullRecord() {
    GameData g;
    g.randomSeed = -1234567;
    std::vector<int32_t> rooms(600);
    // Column by column, 20 rows each, with values from -1 to 9: column 2, row 3 is index 43 and
    // holds 23 % 11 - 1 = 0.
    for (int column = 0; column < 30; ++column)
        for (int row = 0; row < 20; ++row) rooms[column * 20 + row] = (column * 7 + row * 3) % 11 - 1;
    g.rooms = ints(rooms);
    g.HP = 87;
    g.currBullets = 5;
    // The largest 32-bit signed value.
    g.Money = 2147483647;
    g.HealthPacks = 3;
    g.box = true;
    g.SavePassword = true;
    g.BouncerPassword = false;
    g.SaveOpened = true;
    g.PlatteFound = true;
    g.boxRoom = ints({12, 7});
    g.boxPostion = {1.5f, 0.022f, -3.5f};
    g.playerPos = {-104.375f, 1e-7f, 3.0e7f};
    g.inventory = items({Items::Evidence, Items::Healthpack, Items::Vinyl, Items::Box, Items::Notepad, Items::Money,
                         Items::Vinyl});
    // The last column and row of the 30 x 20 grid.
    g.currRoom = ints({29, 19});
    g.StoryFacts = {.NotepadGiven = true,
                    .ArmorPassed = true,
                    .OpponentsRemoved = {{2, 7, {"GunmanA", "Lookout"}}, {29, 0, {"DogB"}}}};
    return g;
}

}  // namespace testing_support
