#pragma once
// Entering a room that holds opponents has a short cue: a sting, and the
// room's lamps easing a shade colder, warm again once no opponent is left
// about. A room counts as entered once its recorded state is reapplied, so
// that opponents already removed there do not count. Only what is heard and
// drawn changes (the sting's own source, the lamps' tint), nothing the game
// reads or traces.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/render.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng
class RoomController;

class RoomCue : public eng::ComponentOf<RoomCue> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    eng::Ref<RoomController> m_roomController;  // found at creation when not set
    eng::Ref<eng::AudioSource> m_audio;         // on this object
    Clip ClipSting;
    eng::Color coldTint{0.7f, 0.87f, 1.15f, 1.f};  // on the lamps' colours, fully cold
    float easeSeconds = 0.8f;                      // warm to cold, and back

    void awake() override;
    void lateUpdate() override;

    // The room shown last holds an opponent that is still about.
    bool Hostile() const { return hostile_; }
    // 0 warm, 1 as cold as the tint goes.
    float Coldness() const { return cold_; }

private:
    void Enter(eng::Object& room);
    void TintLamps();
    eng::Ref<eng::Object> room_;  // the room instance last entered
    std::vector<eng::Ref<eng::Object>> opponents_;
    std::vector<eng::Ref<eng::Light>> lamps_;
    bool hostile_ = false;
    float cold_ = 0.f;
};
