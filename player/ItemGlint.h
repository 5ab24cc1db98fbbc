#pragma once
// A slow glint on a key item not yet taken, so that a player scanning a room
// finds it: now and then a small star of light swells over it and fades, and
// the item's own shapes brighten with it. It stops for good once the item
// is taken. Draws only; no collider, so rays and walks do not see it.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Object;
}  // namespace eng

class ItemGlint : public eng::ComponentOf<ItemGlint> {
public:
    float period = 2.6f;     // seconds from one glint to the next
    float strength = 0.35f;  // glow added to the item's shapes at the peak
    float height = 0.35f;     // the star's height over the item's origin
    float starSize = 0.4f;  // the star's span at the peak

    // The star over the item, made when the glint starts.
    eng::Ref<eng::Object> star;

    // 0 .. 1 at game time `t`: a short swell at the start of each period,
    // dark for the rest of it.
    static float pulse(double t, float period);
    // The glow steps the renderer is handed: a pulse in a few looks, not a
    // new look each frame.
    static float stepped(float glow);

    void start() override;
    void update() override;

private:
    void show(float p);
    bool takenAway() const;
    bool stopped_ = false;
    std::vector<std::pair<eng::Ref<eng::MeshRenderer>, float>> shapes_;  // the item's own, with their own glow
};
