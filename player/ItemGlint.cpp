#include "player/ItemGlint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "player/collectable.h"

namespace {
constexpr float kSwell = 0.3f;     // the part of a period the glint shows
constexpr float kSteps = 16.f;     // glow steps from none to full
constexpr float kStarRay = 0.09f;  // a ray's width against its length
constexpr float kStarCore = 0.2f;  // the bright middle, against the rays' length
}  // namespace

float ItemGlint::pulse(double t, float period) {
    if (period <= 0.f) return 0.f;
    const double phase = std::fmod(std::max(t, 0.0), static_cast<double>(period)) / period;
    if (phase >= kSwell) return 0.f;
    const double s = std::sin(std::numbers::pi * phase / kSwell);
    return static_cast<float>(s * s);
}

float ItemGlint::stepped(float glow) { return std::round(std::clamp(glow, 0.f, 1.f) * kSteps) / kSteps; }

void ItemGlint::start() {
    const auto gather = [this](const auto& self, eng::Object& o) -> void {
        for (auto* r : o.getComponents<eng::MeshRenderer>()) shapes_.emplace_back(r, r->emissive);
        for (eng::Object* child : o.children()) self(self, *child);
    };
    gather(gather, object());
    // A four-pointed star of two crossed rays round a small diamond, turned
    // to the camera each frame.
    eng::Object& s = world().createObject("Glint", &object());
    s.setLocalPosition({0.f, height, 0.f});
    const auto part = [&](const char* name, eng::Vec3 size, float roll) {
        eng::Object& o = world().createObject(name, &s);
        o.setLocalRotation(glm::angleAxis(glm::radians(roll), eng::kForward));
        auto& r = o.addComponent<eng::MeshRenderer>();
        r.size = size;
        r.color = {1.f, 0.95f, 0.8f, 1.f};
        r.emissive = 1.f;
        r.castShadows = false;
    };
    part("RayAcross", {1.f, kStarRay, 0.01f}, 0.f);
    part("RayUp", {kStarRay, 1.f, 0.01f}, 0.f);
    part("Core", {kStarCore, kStarCore, 0.01f}, 45.f);
    star = &s;
    show(0.f);
}

bool ItemGlint::takenAway() const {
    const auto* c = object().getComponent<collectable>();
    return c && (c->taken || c->collected);
}

void ItemGlint::update() {
    if (stopped_) return;
    if (takenAway()) {
        show(0.f);
        stopped_ = true;
        return;
    }
    show(pulse(world().time().time, period));
}

void ItemGlint::show(float p) {
    const float glow = stepped(p);
    for (auto& [r, own] : shapes_)
        if (r) r->emissive = std::min(1.f, own + stepped(strength * glow));
    eng::Object* s = star.get();
    if (!s) return;
    if (s->activeSelf() != (glow > 0.f)) s->setActive(glow > 0.f);
    if (glow <= 0.f) return;
    s->setLocalScale(eng::Vec3(starSize * glow));
    if (const eng::Camera* view = eng::mainCamera(world())) {
        // Face the camera, turning a little as it swells, as a twinkle does.
        const eng::Vec3 to = view->object().position() - s->position();
        if (glm::length(to) > 1e-4f)
            s->setRotation(eng::lookRotation(-to) * glm::angleAxis(glm::radians(20.f * glow), eng::kForward));
    }
}
