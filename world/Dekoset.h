#pragma once
// On the root of every decoration set: which doors the set has, the door and
// wall piece of each side, and the reapplication of the cell's recorded state.
#include <array>
#include <cstdint>

#include "engine/core/component.h"

class Dekoset : public eng::ComponentOf<Dekoset> {
public:
    int32_t Doormask = 0;  // sum of the door codes of this set's doors
    int32_t currDoormask = 0;
    std::array<eng::Ref<eng::Object>, 4> Doors{};  // by Direction::side(): +x, -z, -x, +z
    std::array<eng::Ref<eng::Object>, 4> Walls{};

    void start() override;
    void onEnable() override;
};
