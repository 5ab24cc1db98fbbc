/*
 * Each frame the late hook compares the room shown with the one last entered. A new room goes
 * through Enter, which walks its object tree once and keeps the opponents and lamps found. Later
 * frames only recheck those lists and move cold_ between 0 and 1, from which the lamps' tint is
 * computed.
 */
#include "world/RoomCue.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "world/RoomController.h"

namespace {

void collect(eng::Object& o, std::vector<eng::Ref<eng::Object>>& opponents, std::vector<eng::Ref<eng::Light>>& lamps) {
    // An opponent inactive at entry is not listed, so waking later does not make the room hostile.
    if (RoomController::MovesWithoutABody(o) && o.activeInHierarchy()) opponents.emplace_back(&o);
    for (eng::Light* l : o.getComponents<eng::Light>()) lamps.emplace_back(l);
    for (eng::Object* child : o.children()) collect(*child, opponents, lamps);
}

// Clamping at the target lets lateUpdate's exact comparison end the easing.
float toward(float from, float to, float by) { return from < to ? std::min(from + by, to) : std::max(from - by, to); }

}  // namespace

void RoomCue::awake() {
    if (!m_roomController) m_roomController = world().findObjectOfType<RoomController>(true);
    if (!m_audio) m_audio = object().getComponent<eng::AudioSource>();
}

void RoomCue::Enter(eng::Object& room) {
    room_ = &room;
    opponents_.clear();
    lamps_.clear();
    collect(room, opponents_, lamps_);
    hostile_ = !opponents_.empty();
    // Every entry has its cue, stepping back into the room just left too.
    cold_ = 0.f;
    // Clears a tint left from an earlier visit; without opponents, lateUpdate returns before
    // tinting.
    TintLamps();
    if (hostile_ && m_audio && ClipSting) {
        m_audio->setClip(ClipSting);
        m_audio->play();
    }
}

void RoomCue::lateUpdate() {
    RoomController* rooms = m_roomController.get();
    if (!rooms) return;
    eng::Object* shown = rooms->activeRoom.get();
    if (shown != room_.get()) {
        // Entered once its recorded state stands: a fresh room's first run,
        // which reapplies it, comes before the late hooks of its first frame.
        if (!shown || !shown->activeInHierarchy() || !rooms->RoomStateReapplied()) return;
        Enter(*shown);
    }
    // Only Enter can set this true again.
    if (hostile_)
        hostile_ = std::any_of(opponents_.begin(), opponents_.end(),
                               [](const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); });
    const float target = hostile_ ? 1.f : 0.f;
    if (cold_ == target) return;
    // With 0.8 seconds, a 0.016 second frame moves cold_ by 0.02; a zero duration jumps at once.
    const float step = easeSeconds > 0.f ? world().time().deltaTime / easeSeconds : 1.f;
    cold_ = toward(cold_, target, step);
    TintLamps();
}

void RoomCue::TintLamps() {
    // For example, 0.25 gives 0.156, while 0.5 stays 0.5.
    const float k = cold_ * cold_ * (3.f - 2.f * cold_);  // eased at both ends
    const eng::Color tint{1.f + (coldTint.r - 1.f) * k, 1.f + (coldTint.g - 1.f) * k, 1.f + (coldTint.b - 1.f) * k,
                          1.f};
    for (const eng::Ref<eng::Light>& lamp : lamps_)
        if (lamp) lamp->tint = tint;
}
