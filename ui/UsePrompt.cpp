/*
 * Marks the thing the player's action key would act on: a rim on its meshes and a label floating
 * above it. Each lateUpdate() asks the player for the current target, Show() switches rim, label
 * and trace when that target changes, and Place() then moves the panel over it. shown_, marked_
 * and shownName_ remember what was lit, so that it can be put out again later.
 */
#include "ui/UsePrompt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "player/PlayerController.h"

namespace {

constexpr float kAbove = 0.25f;    // world units over the thing's top
constexpr float kMargin = 12.f;    // reference pixels kept from the screen's edges
constexpr float kHeight = 40.f;    // the panel, in reference pixels
constexpr float kPadding = 34.f;
constexpr float kLetter = 12.5f;   // an upper-case letter of the label, about

// Visits the root first, then its descendants, inactive ones included. f must leave the child
// lists alone while the walk runs over them.
void forEachBelow(eng::Object& root, const std::function<void(eng::Object&)>& f) {
    f(root);
    for (eng::Object* child : root.children()) forEachBelow(*child, f);
}

void setRim(eng::Object& root, float rim) {
    forEachBelow(root, [rim](eng::Object& o) {
        for (eng::MeshRenderer* r : o.getComponents<eng::MeshRenderer>()) r->rim = rim;
    });
}

}  // namespace

std::string UsePrompt::PromptText(ActionTarget::Act act) {
    return std::string(kKey) + "  " + std::string(ActLabel(act));
}

void UsePrompt::lateUpdate() {
    // Without a player the target is empty, which takes the prompt away.
    Show(player ? player->KeyActionChoice() : ActionTarget{});
    if (shown_.object) Place(*shown_.object);
}

// Puts the rim out too, which would otherwise stay lit on the thing while nothing updates it.
void UsePrompt::onDisable() { Show({}); }

void UsePrompt::Show(const ActionTarget& target) {
    const bool same = target.act == shown_.act && target.object == shown_.object && marked_.get() == target.object;
    if (same) return;
    auto* trace = eng::traceOf(world());
    // The old mark goes before the new one comes. If only the act changed, both are the same
    // object, and the reverse order would put out the rim just lit. The closing trace uses the
    // stored name, so it does not need the object.
    if (shown_.act != ActionTarget::Act::None) {
        if (marked_) setRim(*marked_, 0.f);
        if (trace) trace->emit("prompt", {{"name", shownName_}, {"act", ""}});
    }
    shown_ = target;
    marked_ = target.object;
    shownName_ = target.object ? target.object->name() : std::string();
    if (target.act != ActionTarget::Act::None && target.object) {
        setRim(*target.object, rim);
        if (trace) trace->emit("prompt", {{"name", shownName_}, {"act", ActTraceName(target.act)}});
    } else {
        shown_ = {};
    }
    if (text) text->text = PromptText(shown_.act);
    if (panel) panel->setActive(shown_.act != ActionTarget::Act::None);
}

// Over the thing's top as the camera sees it, kept inside the screen.
void UsePrompt::Place(const eng::Object& target) {
    auto* ui = panel ? panel->getComponent<eng::UiImage>() : nullptr;
    const eng::Camera* camera = eng::mainCamera(world());
    const eng::Input* input = world().system<eng::Input>();
    if (!ui || !camera || !input) return;
    const int width = std::max(input->screenWidth(), 1), height = std::max(input->screenHeight(), 1);

    float top = -std::numeric_limits<float>::infinity();
    forEachBelow(const_cast<eng::Object&>(target), [&](eng::Object& o) {
        // Hidden parts must not push the prompt up.
        if (!o.activeInHierarchy()) return;
        for (const eng::MeshRenderer* r : o.getComponents<eng::MeshRenderer>()) {
            const eng::Vec3 centre = o.transformPoint(r->offset);
            // Half the scaled height over the centre; abs() covers a negative scale. A mesh
            // centred at 1 and 2 high has its top at 2, so the prompt aims at 2.25.
            top = std::max(top, centre.y + std::abs(r->size.y * o.lossyScale().y) * 0.5f);
        }
    });
    eng::Vec3 at = target.position();
    // With no active mesh top stays infinite, and 1.8 above the object's origin stands in for it.
    at.y = (std::isfinite(top) ? top : at.y + 1.8f) + kAbove;
    const eng::Vec3 screen = eng::worldToScreenPoint(camera->object(), *camera, at, width, height);

    const float scale = eng::canvasScale({1280.f, 720.f}, {static_cast<float>(width), static_cast<float>(height)}, 0.5f);
    // The width is estimated from the character count, not measured: 10 characters give 34 + 125 =
    // 159.
    const float w = kPadding + kLetter * static_cast<float>(PromptText(shown_.act).size());
    // Screen pixels divided by scale are reference pixels, the unit of the rect: at a scale of 1.5
    // a width of 1920 becomes 1280.
    const float screenW = static_cast<float>(width) / scale, screenH = static_cast<float>(height) / scale;
    // Behind the camera the point means nothing: the prompt waits at the bottom.
    const float x = screen.z > 0.f ? screen.x / scale - w * 0.5f : (screenW - w) * 0.5f;
    const float y = screen.z > 0.f ? screen.y / scale - kHeight : screenH - kHeight - kMargin;
    // std::clamp needs a lower bound no greater than the upper one, so the inner max() covers a
    // screen too small for the panel. At 1280 wide and w = 159, x stays within 12 and 1109.
    ui->rect = {eng::Anchor::TopLeft,
                {std::clamp(x, kMargin, std::max(kMargin, screenW - w - kMargin)),
                 std::clamp(y, kMargin, std::max(kMargin, screenH - kHeight - kMargin))},
                {w, kHeight}};
}
