// The two map tables read together and built on a fixed seed. The input is
// the room-id table, a NUL byte and the door table; without a NUL the one
// text serves as both. Whatever the tables hold, the build logs its reading
// errors one line each and ends with a map the game can show: every set it
// placed fits its cell or is the cell's fixed room, the thinned ids keep at
// most their number of cells, and the same seed builds the same map again.
#include <array>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "fuzz/fuzz_support.h"
#include "world/Dekoset.h"
#include "world/MapBuilder.h"
#include "world/MapTable.h"

namespace {

eng::TemplatePtr set(const std::string& name, int32_t mask) {
    auto t = std::make_shared<eng::Template>(name);
    t->root().addComponent<Dekoset>().Doormask = mask;
    return t;
}

// Every door mask in each drawn list, and masks that fit no cell; by-index
// lists with a gap, as a damaged lists.json leaves them.
const mapbuild::Sets& sets() {
    static const mapbuild::Sets s = [] {
        mapbuild::Sets out;
        for (auto* list : {&out.EmptyDekosets, &out.EnemyDekosets, &out.NPCDekosets}) {
            for (int32_t mask : {0, 16, -1}) list->push_back(set("unfit", mask));
            for (int32_t mask = 1; mask <= 15; ++mask) list->push_back(set("set" + std::to_string(mask), mask));
            list->push_back(nullptr);
        }
        for (int32_t i = 0; i < 20; ++i) out.SpecialDekosets.push_back(i == 7 ? nullptr : set("special", 1 + i % 15));
        for (int32_t i = 0; i < 10; ++i) out.SpezailRooms.push_back(i == 3 ? nullptr : set("fixed", 15));
        return out;
    }();
    return s;
}

constexpr int32_t kSeed = 421;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    const std::string_view text = fuzz::textOf(data, size);
    const size_t nul = text.find('\0');
    const std::string_view idText = text.substr(0, nul);
    const std::string_view doorText = nul == std::string_view::npos ? text : text.substr(nul + 1);
    const auto idLines = maptable::splitLines(idText);
    const auto doorLines = maptable::splitLines(doorText);

    eng::log::Capture capture;
    eng::SeededRandom rng(kSeed);
    const mapbuild::Built built = mapbuild::build(idLines, doorLines, sets(), rng);
    fuzz::requireOneLineEach(capture);

    std::array<int, 4> limitedCount{};
    for (int column = 0; column < mapbuild::kColumns; ++column)
        for (int row = 0; row < mapbuild::kRows; ++row) {
            for (size_t k = 0; k < mapbuild::kLimitedIds.size(); ++k)
                if (built.roomIDs[column][row] == mapbuild::kLimitedIds[k].first) ++limitedCount[k];
            const auto& room = built.map[column][row];
            if (!room || !room->dekosetprefab) continue;
            fuzz::require(room->DoorMask != 0, "a cell without a room got a set");
            const bool fitting = mapbuild::fits(mapbuild::maskOf(room->dekosetprefab), room->DoorMask);
            const auto fixed = mapbuild::fixedRoomIndex(room->DoorMask);
            const bool fixedRoom = fixed && static_cast<size_t>(*fixed) < sets().SpezailRooms.size() &&
                                   sets().SpezailRooms[static_cast<size_t>(*fixed)] == room->dekosetprefab;
            fuzz::require(fitting || fixedRoom, "a cell got a set that neither fits its doors nor is its fixed room");
        }
    for (size_t k = 0; k < mapbuild::kLimitedIds.size(); ++k)
        fuzz::require(limitedCount[k] <= mapbuild::kLimitedIds[k].second, "a thinned id keeps too many cells");

    eng::log::Capture quiet;
    eng::SeededRandom again(kSeed);
    const mapbuild::Built rebuilt = mapbuild::build(idLines, doorLines, sets(), again);
    fuzz::require(rebuilt.draws == built.draws, "the same seed and tables make another number of draws");
    fuzz::require(rebuilt.roomIDs == built.roomIDs, "the same seed and tables give other room ids");
    for (int column = 0; column < mapbuild::kColumns; ++column)
        for (int row = 0; row < mapbuild::kRows; ++row) {
            const auto& a = built.map[column][row];
            const auto& b = rebuilt.map[column][row];
            fuzz::require(!a == !b, "the same seed and tables give another cell record");
            if (a)
                fuzz::require(a->DoorMask == b->DoorMask && a->dekosetprefab == b->dekosetprefab,
                              "the same seed and tables give another set in a cell");
        }
    return 0;
}
