#include "events/ExternalServiceManager.h"

#include <array>

#include "engine/core/world.h"

ExternalServiceManager* ExternalServiceManager::Instance(eng::World& world) {
    return world.findObjectOfType<ExternalServiceManager>();
}

void ExternalServiceManager::SendEvent(EventType) {}

void ExternalServiceManager::awake() {}

std::string_view EventTypeName(ExternalServiceManager::EventType type) {
    static constexpr std::array<std::string_view, 10> kNames = {
        "ShootOpponent",        "CollectHealthPack",   "GetPassword1", "GetPassword2", "FindInformantGetInfo",
        "KillBouncerSkeleton", "KillBouncerArmor", "GetEvidence",  "FindRecord",   "SolveGame"};
    const auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view();
}
