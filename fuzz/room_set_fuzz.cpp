// One decoration set's file on any bytes: JSON that is not a set is refused
// with lines that each name the file, and nothing else; a set that builds
// goes through the checks the map tools make of the shipped sets and is
// placed in a scene with physics and sound, as a room change places it.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/map_check.h"
#include "content/rooms.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "fuzz/fuzz_support.h"

namespace {
constexpr const char* kLabel = "fuzzed.json";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    eng::log::Capture capture;
    const auto file = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    if (file.is_discarded()) return 0;

    std::vector<std::string> errors;
    const eng::TemplatePtr set = buildSet("fuzzed", file, kLabel, errors);
    fuzz::require(!set == !errors.empty(), "a set is refused without a reason, or built in spite of one");
    for (const std::string& e : errors) {
        fuzz::require(e.rfind(kLabel, 0) == 0, "a reason to refuse a set does not name its file");
        fuzz::requireOneLine(e, "a reason to refuse a set");
    }
    if (set) {
        RoomLists lists;
        lists.EmptyDekosets.push_back(set);
        lists.SpecialDekosets.assign(20, set);
        lists.SpezailRooms.assign(11, set);
        lists.BoxPrefab = set;
        for (const std::string& line : checkSets(lists)) fuzz::requireOneLine(line, "a finding of the set check");
        (void)storyPieces(*set);

        eng::World world;
        world.addSystem<eng::PhysicsWorld>();
        world.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
        world.instantiate(*set);
    }
    fuzz::requireOneLineEach(capture);
    return 0;
}
