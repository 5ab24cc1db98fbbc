#pragma once
// The decoration sets as data: one JSON file per set under the rooms folder,
// and the manifest lists.json that puts them into the RoomController's lists.
//
// A set file describes its root object (named after the file):
//   { "tag": "NPCRoom", "components": [ {"kind": "Dekoset", ...} ],
//     "children": [ { "name": "Bar", "position": [1, 0, 2], "rotation": 90,
//                     "components": [...], "children": [...] } ] }
// Object fields: name, tag, layer (index or layer name), active, position,
// rotation (yaw degrees, [x, y, z] degrees applied yaw-pitch-roll, or a
// quaternion [x, y, z, w]), scale (number or [x, y, z]), components,
// children, and "note" for the author. Components are given by kind (see
// component_registry.h); references to objects are their names in the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/component_registry.h"
#include "engine/core/template.h"
#include "world/MapBuilder.h"

class RoomController;

// The lists the map is built from, and the box.
struct RoomLists : mapbuild::Sets {
    eng::TemplatePtr BoxPrefab;
};

// The shipped sets: eng::io::dataPath()/rooms.
std::string roomsFolder();

// Limits on a set, far above any shipped one (about 50 KiB, 250 objects, 5
// levels of objects): past them a set is refused with one line rather than
// exhaust the stack, the memory or the start-up. lists.json keeps to the
// same size and brackets.
inline constexpr std::uintmax_t kMostSetFileBytes = 2 << 20;
inline constexpr int kMostSetBrackets = 100;  // [ and { nested in the file's text
inline constexpr int kMostSetDepth = 32;      // objects below the root, through "children"
inline constexpr size_t kMostSetObjects = 5000;

// One set from its parsed file. Every problem is appended to `errors` as one
// line starting with `label` (the file name) and naming the object; with any
// problem the result is null. Objects deeper than kMostSetDepth, or past
// kMostSetObjects, are not built.
eng::TemplatePtr buildSet(const std::string& name, const nlohmann::json& file, const std::string& label,
                          std::vector<std::string>& errors,
                          const ComponentRegistry& registry = ComponentRegistry::standard());

// Reads and builds <dir>/<name>.json; a file past kMostSetFileBytes or
// kMostSetBrackets is refused before it is parsed.
eng::TemplatePtr loadSetFile(const std::string& dir, const std::string& name, std::vector<std::string>& errors,
                             const ComponentRegistry& registry = ComponentRegistry::standard());

// Reads <roomsDir>/lists.json and every set it names (each file once, shared
// by every list that names it). The Empty, Enemy and NPC lists leave out sets
// that failed; SpecialDekosets (20 entries) and SpezailRooms (11) keep their
// indices with a null entry instead. Problems go to `errors`, or to the error
// log when it is null. Each read is one line in the log. The files are read
// and built on a few threads at once; the problems keep the order of a read
// one file after another.
RoomLists loadRoomLists(const std::string& roomsDir, std::vector<std::string>* errors);

// The lists of one rooms folder, read on first use and kept: a game scene
// built again (a new game after a return to the menu) takes the same sets
// instead of reading and building every file once more. The sets are
// templates, which building a room only copies from.
class RoomListCache {
public:
    // Empty: the shipped sets, roomsFolder() as it is at the first use.
    explicit RoomListCache(std::string roomsDir = {}) : dir_(std::move(roomsDir)) {}
    // Problems of the one read go to the error log.
    const RoomLists& lists();

private:
    std::string dir_;
    std::optional<RoomLists> lists_;
};

void assignRoomLists(RoomController& controller, const RoomLists& lists);
