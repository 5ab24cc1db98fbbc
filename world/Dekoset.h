#pragma once
// On the root of every decoration set: which doors the set has, the door and
// wall piece of each side, and the reapplication of the cell's recorded state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <string_view>

#include "engine/core/component.h"

// The tags of a decoration set's root: which state the shown room reapplies
// (the street also plays its ambience). The start room is never restored.
namespace RoomTag {
inline constexpr std::string_view StartRoom = "StartRoom";
inline constexpr std::string_view NPCRoom = "NPCRoom";
inline constexpr std::string_view PickUp = "PickUp";
inline constexpr std::string_view Armor = "Armor";
inline constexpr std::string_view EnemyRoom = "EnemyRoom";
inline constexpr std::string_view Street = "Street";
inline constexpr std::array<std::string_view, 6> kAll = {StartRoom, NPCRoom, PickUp, Armor, EnemyRoom, Street};
}  // namespace RoomTag

// The titles of the sets built in this run, by set name: the pages that
// name a room no longer shown (the casebook's people, the city map) read
// them here. Kept when a set is built from its data.
void KnowSetTitle(std::string_view set, std::string_view title);
std::string KnownSetTitle(std::string_view set);  // empty for a set not built

class Dekoset : public eng::ComponentOf<Dekoset> {
public:
    int32_t Doormask = 0;  // sum of the door codes of this set's doors
    int32_t currDoormask = 0;
    std::string Title;  // the room's name on the city map, upper case; every shipped set has one
    static constexpr size_t kMostTitleBytes = 26;  // what a room of the map holds on two lines
    std::array<eng::Ref<eng::Object>, 4> Doors{};  // by Direction::side(): +x, -z, -x, +z
    std::array<eng::Ref<eng::Object>, 4> Walls{};

    void start() override;
    void onEnable() override;
};
