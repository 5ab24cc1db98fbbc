#include "player/HitFeel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "ui/GameSettings.h"

namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;

// 1 at the start of a span, easing to 0 at its end.
float fading(double since, float seconds) {
    if (since < 0.0 || seconds <= 0.f || since >= seconds) return 0.f;
    const float left = 1.f - static_cast<float>(since) / seconds;
    return left * left;
}

}  // namespace

void HitFeel::start() {
    if (!m_audio) m_audio = object().getComponent<eng::AudioSource>();
    if (heartPiece) {
        pieceHome_ = heartPiece->rect.offset;
        heartPiece->object().setActive(false);
    }
}

float HitFeel::FlashAt(double since) const { return flashColor.a * fading(since, flashSeconds); }

eng::Vec3 HitFeel::ShakeAt(double since) const {
    const float k = shakeUnits * fading(since, shakeSeconds);
    if (k == 0.f) return eng::Vec3(0.f);
    // Two rates that never fall into step: a jolt, not a sway.
    const float t = static_cast<float>(since);
    return {0.8f * k * std::sin(kTau * 19.f * t + 0.6f), 0.6f * k * std::sin(kTau * 27.f * t + 2.1f), 0.f};
}

void HitFeel::Felt(int hpBefore, int hpAfter) {
    hitAt_ = world().time().time;
    running_ = true;
    // Read at each hit, so that a change in the settings counts at once.
    shakes_ = ScreenShake();
    if (!camera_) camera_ = eng::mainCamera(world());
    if (m_audio && ClipGrunt) {
        m_audio->setClip(ClipGrunt);
        m_audio->play();
    }
    // Full to half loses the right half, half to nothing the left one.
    if (heartPiece && hpAfter < hpBefore && (hpBefore == 1 || hpBefore == 2)) {
        const bool right = hpBefore == 2;
        heartPiece->picture = right ? "heart_piece_right" : "heart_piece_left";
        pieceDrift_ = right ? 16.f : -16.f;
        heartPiece->rect.offset = pieceHome_;
        heartPiece->color = eng::withAlpha(heartPiece->color, 1.f);
        heartPiece->object().setActive(true);
    }
    Lay();
}

void HitFeel::lateUpdate() {
    if (running_) Lay();
}

void HitFeel::Lay() {
    const double since = world().time().time - hitAt_;
    if (camera_) {
        camera_->edgeFlash = eng::withAlpha(flashColor, FlashAt(since));
        camera_->shakeOffset = shakes_ ? ShakeAt(since) : eng::Vec3(0.f);
    }
    if (heartPiece && heartPiece->object().activeSelf()) {
        const float p = std::clamp(static_cast<float>(since) / dropSeconds, 0.f, 1.f);
        // Knocked a little aside at once, then it falls away and fades.
        heartPiece->rect.offset = pieceHome_ + eng::Vec2{pieceDrift_ * (0.4f + 0.6f * p), dropPixels * p * p};
        heartPiece->color = eng::withAlpha(heartPiece->color, std::clamp(2.f * (1.f - p), 0.f, 1.f));
        if (p >= 1.f) heartPiece->object().setActive(false);
    }
    if (since >= std::max({flashSeconds, shakeSeconds, dropSeconds})) running_ = false;
}
