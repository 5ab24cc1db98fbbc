#pragma once
// The built map's cell whose room set holds the most patrol guards.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "opponents/Patroll.h"
#include "world/RoomController.h"

namespace testing_support {

// Makes that cell the current one (shown with rc.ChangeRoom(0)); the number
// of guards there, 0 when no room has any.
inline size_t goToBusiestGuardRoom(RoomController& rc) {
    size_t most = 0;
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            const auto& room = rc.map[c][r];
            if (!room || !room->dekosetprefab) continue;
            size_t guards = 0;
            for (const auto& o : room->dekosetprefab->objects()) guards += o->getComponent<Patroll>() != nullptr;
            if (guards > most) {
                most = guards;
                rc.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{c, r});
            }
        }
    return most;
}

}  // namespace testing_support
