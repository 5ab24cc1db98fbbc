#pragma once
#include <cstdint>

#include "engine/core/template.h"

// One map cell: the decoration set shown there and its door value.
struct Room {
    eng::TemplatePtr dekosetprefab;  // empty if the cell received none
    eng::Object* dekoset = nullptr;
    int32_t DoorMask = 0;
};
