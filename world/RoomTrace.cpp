#include "world/RoomTrace.h"

#include <algorithm>

#include "dialogue/DialogueTrigger.h"
#include "engine/core/object.h"

namespace {

// Talking objects such as the gramophone and the safe carry no tag of
// their own; their dialogue trigger counts them in.
bool traced(const eng::Object& o) {
    return std::find(kTracedTags.begin(), kTracedTags.end(), o.tag()) != kTracedTags.end() ||
           o.getComponent<DialogueTrigger>() != nullptr;
}

// The game's own components by class name; the engine's (colliders, bodies,
// renderers, sounds) say nothing about the game and are left out.
eng::Trace::Members objectMembers(const eng::Object& o) {
    auto kinds = eng::Trace::Members::array(), off = eng::Trace::Members::array();
    for (const auto& c : o.components()) {
        const std::string_view name = c->className();
        // Tested before the enabled split, so engine components appear in neither "kinds" nor
        // "off".
        if (name.starts_with("eng::")) continue;
        (c->enabled() ? kinds : off).push_back(name);
    }
    return {{"name", o.name()},
            {"tag", o.tag()},
            {"kinds", std::move(kinds)},
            {"off", std::move(off)},
            {"at", eng::Trace::point(o.position())},
            {"active", o.activeInHierarchy()}};
}

void collect(const eng::Object& o, eng::Trace::Members& out) {
    // An untagged object adds no record, but its children are still searched, so a tagged object
    // nested under plain grouping nodes is found; parents precede their children.
    if (traced(o)) out.push_back(objectMembers(o));
    for (const eng::Object* child : o.children()) collect(*child, out);
}

}  // namespace

eng::Trace::Members roomTraceMembers(const eng::Object& room, const std::vector<int32_t>& cell, int32_t door) {
    auto objects = eng::Trace::Members::array();
    collect(room, objects);
    return {{"cell", cell}, {"set", room.name()}, {"door", door}, {"objects", std::move(objects)}};
}
