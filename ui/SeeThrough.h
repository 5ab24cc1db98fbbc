#pragma once
// On the camera: the room's scenery that stands between the camera and the
// detective (or the character he talks to, or walks up to) fades to
// see-through while it covers them, and comes back once they are clear.
// Only the look changes: colliders, rays and contacts stay as they are.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Object;
}  // namespace eng
class Dekoset;

// True when the segment from `from` to `to` passes through the box of the
// shape (its size about its offset, turned and scaled as its object is).
bool segmentMeetsShape(eng::Vec3 from, eng::Vec3 to, const eng::Object& object, const eng::MeshRenderer& shape);

// The shapes of a room instance that may fade: every drawn shape under the
// root except the room's shell (its floor, its walls, its doors and their
// wall pieces), which players expect to stay put.
std::vector<eng::MeshRenderer*> roomScenery(const eng::Object& room);

// The points of a standing figure whose object is at `feet` that the camera
// must see: shins, chest and head.
std::vector<eng::Vec3> figurePoints(eng::Vec3 feet);

class SeeThrough : public eng::ComponentOf<SeeThrough> {
public:
    float FadedAlpha = 0.3f;     // [0..1] share of a shape's own alpha while it covers
    float FadeTime = 0.25f;      // [> 0] seconds from clear to faded, and back
    float ApproachReach = 2.5f;  // a character this near ahead is the one walked to
    float ApproachCone = 0.5f;   // cosine of the widest angle off the detective's facing
    eng::Ref<eng::Object> Room;       // the room instance shown when left empty
    eng::Ref<eng::Object> Detective;  // the player's object when left empty

    // After every behaviour has moved things this frame.
    void lateUpdate() override;
    void onDisable() override;

    // 1 for a shape shown as it is, down to FadedAlpha while faded.
    float fadeOf(const eng::MeshRenderer& shape) const;

private:
    struct Faded {
        eng::Ref<eng::MeshRenderer> shape;
        float ownAlpha = 1.f;  // the shape's alpha before it faded
        float fade = 1.f;
        bool covering = false;
    };
    // The objects whose sight counts this frame: the detective, his talk
    // partner and the character he walks up to.
    std::vector<const eng::Object*> figures(const eng::Object& he) const;
    eng::Object* shownRoom() const;
    const eng::Object* detective() const;
    Faded& entry(eng::MeshRenderer& shape);
    void restoreAll();

    std::vector<Faded> faded_;
    eng::Ref<eng::Object> room_;  // the room instance the faded shapes belong to
};
