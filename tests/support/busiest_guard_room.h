#pragma once
// The built map's cells whose room sets hold the most opponents.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "opponents/OpponentSupport.h"
#include "opponents/Patroll.h"
#include "world/RoomController.h"

namespace testing_support {

// Makes the cell whose set holds the most objects passing `counts` the
// current one (shown with rc.ChangeRoom(0)); how many it holds, 0 when no
// room has any.
inline size_t goToBusiestRoom(RoomController& rc, const std::function<bool(const eng::Object&)>& counts) {
    size_t most = 0;
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            const auto& room = rc.map[c][r];
            if (!room || !room->dekosetprefab) continue;
            size_t n = 0;
            for (const auto& o : room->dekosetprefab->objects()) n += counts(*o);
            if (n > most) {
                most = n;
                rc.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{c, r});
            }
        }
    return most;
}

inline size_t goToBusiestGuardRoom(RoomController& rc) {
    return goToBusiestRoom(rc, [](const eng::Object& o) { return o.getComponent<Patroll>() != nullptr; });
}

inline size_t goToBusiestOpponentRoom(RoomController& rc) { return goToBusiestRoom(rc, IsOpponent); }

}  // namespace testing_support
