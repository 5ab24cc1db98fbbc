#pragma once
// What the player can carry. The numbers and names are stored in save files:
// never renumber or rename one.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

enum class Items { Healthpack = 0, Box = 1, Notepad = 2, Money = 3, Vinyl = 4, Evidence = 5 };

inline constexpr std::array<std::string_view, 6> kItemNames = {"Healthpack", "Box",   "Notepad",
                                                               "Money",      "Vinyl", "Evidence"};

// The stored name; empty for a value outside the enum.
constexpr std::string_view ItemName(Items item) {
    auto i = static_cast<int>(item);
    return (i >= 0 && i < static_cast<int>(kItemNames.size())) ? kItemNames[static_cast<size_t>(i)]
                                                               : std::string_view();
}

// Exact, case-sensitive match on the stored name.
constexpr std::optional<Items> ItemFromName(std::string_view name) {
    for (size_t i = 0; i < kItemNames.size(); ++i)
        if (kItemNames[i] == name) return static_cast<Items>(i);
    return std::nullopt;
}

// Whether an item list holds this kind.
inline bool ListHolds(const std::vector<Items>& list, Items item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
