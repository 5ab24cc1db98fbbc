#pragma once
// What a hit feels like, laid over the game and never part of it: the
// screen's edges flash red, the camera shakes a little (unless the setting
// SCREEN SHAKE is off), the detective grunts, and the half of the heart he
// lost drops off the HUD. The player's controller tells it of each hit. It
// runs on game time and writes only what the program draws and plays: the
// main camera's shake and edge flash (never its transform), its own image
// and its own sound source, so nothing the game reads or traces changes.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/render.h"

namespace eng {
class AudioClip;
class AudioSource;
class UiImage;
}  // namespace eng

class HitFeel : public eng::ComponentOf<HitFeel> {
public:
    using Clip = std::shared_ptr<const eng::AudioClip>;

    eng::Ref<eng::AudioSource> m_audio;  // on this object, the grunt's own: the detective's source plays the hit
    Clip ClipGrunt;
    // The falling piece: hidden until a hit, laid over the health icon
    // (its rect where the heart is; the fall starts from there).
    eng::Ref<eng::UiImage> heartPiece;
    eng::Color flashColor{0.8f, 0.05f, 0.03f, 0.7f};  // alpha: its share at the very border, at the hit
    float flashSeconds = 0.5f;
    float shakeUnits = 0.12f;   // the offset of the view at most, world units
    float shakeSeconds = 0.4f;
    float dropPixels = 90.f;    // how far the piece falls, reference pixels
    float dropSeconds = 0.8f;

    // A hit took the health from `hpBefore` to `hpAfter` (2 full, 1 half, 0 dead).
    void Felt(int hpBefore, int hpAfter);

    void start() override;
    void lateUpdate() override;

    // The flash's share and the view's offset (its right, up and forward
    // axes) `since` seconds after a hit; nothing before it and after the end.
    float FlashAt(double since) const;
    eng::Vec3 ShakeAt(double since) const;

private:
    // Writes the flash, the shake and the piece as they stand now.
    void Lay();
    eng::Ref<eng::Camera> camera_;
    double hitAt_ = 0.0;
    bool running_ = false;  // an effect is under way: the frame has something to write
    bool shakes_ = true;    // the setting, as it was at the hit
    eng::Vec2 pieceHome_{0.f};
    float pieceDrift_ = 0.f;  // sideways, away from the half that stays
};
