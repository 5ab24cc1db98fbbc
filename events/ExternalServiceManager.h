#pragma once
// The progress hook: gameplay reports the story's milestones here. It
// forwards nothing; one hook lives for the whole run.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class World;
}

class ExternalServiceManager : public eng::ComponentOf<ExternalServiceManager> {
public:
    // Values are fixed: 0 to 9.
    enum class EventType {
        ShootOpponent = 0,
        CollectHealthPack = 1,
        GetPassword1 = 2,
        GetPassword2 = 3,
        FindInformantGetInfo = 4,
        KillBouncerSkeleton = 5,
        KillBouncerArmor = 6,
        GetEvidence = 7,
        FindRecord = 8,
        SolveGame = 9,
    };

    // The hook of the loaded scenes, or null when there is none.
    static ExternalServiceManager* Instance(eng::World& world);

    void SendEvent(EventType eEvent);
    // Through the scene's hook; false when there is none to take it.
    static bool Send(eng::World& world, EventType eEvent);

    void awake() override;

private:
    static eng::Ref<ExternalServiceManager> m_cInstance;
    bool leaving_ = false;  // a later duplicate, destroyed at the frame's end
};

std::string_view EventTypeName(ExternalServiceManager::EventType type);
