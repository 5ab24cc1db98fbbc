#include "world/Dekoset.h"

#include <map>
#include <mutex>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "world/RoomController.h"

namespace {

// Sets are built on a few threads at once.
std::mutex titlesLock;
std::map<std::string, std::string, std::less<>>& titles() {
    static std::map<std::string, std::string, std::less<>> known;
    return known;
}

}  // namespace

void KnowSetTitle(std::string_view set, std::string_view title) {
    const std::lock_guard hold(titlesLock);
    titles().insert_or_assign(std::string(set), std::string(title));
}

std::string KnownSetTitle(std::string_view set) {
    const std::lock_guard hold(titlesLock);
    const auto it = titles().find(set);
    return it == titles().end() ? std::string() : it->second;
}

void Dekoset::start() {
    auto* rc = world().findObjectOfType<RoomController>();
    if (!rc) return;
    // The start room too: a box dropped there must show again (the rest of
    // its state is not reapplied; see ReapplyRoomState).
    if (rc->activeRoom) rc->ApplyGameDataToRoom(*rc->activeRoom, false);
    rc->RoomStateApplied();
}

void Dekoset::onEnable() {
    // The enable that comes with creating the instance is skipped: the fresh
    // room is reapplied once, when it first runs. Reapplying here as well
    // would hide a second opponent for one that was removed.
    if (!started()) return;
    if (object().compareTag(RoomTag::Armor)) {
        for (eng::Object* s : world().findObjectsWithTag("Skellet"))
            if (auto* box = s->getComponent<eng::BoxCollider>()) box->setEnabled(false);
    }
    if (object().compareTag(RoomTag::StartRoom)) return;
    auto* rc = world().findObjectOfType<RoomController>();
    if (rc && rc->activeRoom) rc->ApplyGameDataToRoom(*rc->activeRoom, true);
}
