#include "events/ExternalServiceManager.h"

#include <array>

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

eng::Ref<ExternalServiceManager> ExternalServiceManager::m_cInstance;

namespace {

// Creation order: by object, then by place on the object.
bool createdBefore(const ExternalServiceManager& a, const ExternalServiceManager& b) {
    if (&a.object() != &b.object()) return a.object().id() < b.object().id();
    for (const auto& c : a.object().components()) {
        if (c.get() == &a) return true;
        if (c.get() == &b) return false;
    }
    return false;
}

}  // namespace

ExternalServiceManager* ExternalServiceManager::Instance(eng::World& world) {
    // The cache may hold the hook of another world (tests run several).
    if (!m_cInstance || m_cInstance->object().world() != &world)
        m_cInstance = world.findObjectOfType<ExternalServiceManager>();
    return m_cInstance.get();
}

bool ExternalServiceManager::Send(eng::World& world, EventType eEvent) {
    ExternalServiceManager* hook = Instance(world);
    if (hook) hook->SendEvent(eEvent);
    return hook != nullptr;
}

void ExternalServiceManager::SendEvent(EventType eEvent) {
    // Nothing is forwarded; the trace shows that the milestone was reached.
    if (auto* t = eng::traceOf(world())) t->emit("milestone", {{"kind", EventTypeName(eEvent)}});
}

void ExternalServiceManager::awake() {
    // The first hook created stays, whichever wakes first: counting hooks
    // alone made two in one scene both leave.
    for (ExternalServiceManager* other : world().findObjectsOfType<ExternalServiceManager>(true)) {
        if (other == this || other->leaving_ || other->object().destroyRequested()) continue;
        if (createdBefore(*other, *this)) {
            leaving_ = true;
            world().destroy(*this);
            return;
        }
    }
    world().dontDestroyOnLoad(object());
}

std::string_view EventTypeName(ExternalServiceManager::EventType type) {
    static constexpr std::array<std::string_view, 10> names = {
        "ShootOpponent", "CollectHealthPack", "GetPassword1", "GetPassword2",  "FindInformantGetInfo",
        "KillBouncerSkeleton", "KillBouncerArmor", "GetEvidence", "FindRecord", "SolveGame"};
    const auto i = static_cast<size_t>(type);
    return i < names.size() ? names[i] : std::string_view("?");
}
