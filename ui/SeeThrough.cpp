#include "ui/SeeThrough.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "dialogue/DialogueTrigger.h"
#include "dialogue/DialogueUI.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "player/PlayerController.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

namespace {

// Alpha steps a fade passes through: each step is a look of its own in the
// window, so a fade makes a few and not one for every frame.
constexpr float kFadeSteps = 20.f;

bool isDoor(const eng::Object& o) {
    for (std::string_view tag : {"Door1", "Door2", "Door4", "Door8"})
        if (o.compareTag(tag)) return true;
    return false;
}

bool isShell(const eng::Object& child, const Dekoset* set) {
    if (child.name() == "Floor" || child.name() == "Walls" || isDoor(child)) return true;
    if (!set) return false;
    for (const auto& list : {set->Doors, set->Walls})
        for (const auto& piece : list)
            if (piece.get() == &child) return true;
    return false;
}

void collect(const eng::Object& o, std::vector<eng::MeshRenderer*>& out) {
    if (!o.activeInHierarchy()) return;
    for (eng::MeshRenderer* r : o.getComponents<eng::MeshRenderer>())
        if (r->enabled()) out.push_back(r);
    for (const eng::Object* child : o.children()) collect(*child, out);
}

bool within(const eng::Object& o, const std::vector<const eng::Object*>& figures) {
    for (const eng::Object* f : figures)
        if (&o == f || o.isDescendantOf(f)) return true;
    return false;
}

}  // namespace

bool segmentMeetsShape(eng::Vec3 from, eng::Vec3 to, const eng::Object& object, const eng::MeshRenderer& shape) {
    const eng::WorldPose pose = object.worldPose();
    const eng::Vec3 centre = pose.transformPoint(shape.offset);
    const eng::Vec3 half = glm::abs(pose.scale) * glm::abs(shape.size) * 0.5f;
    // Into the box's own frame, where it is axis-aligned about the origin.
    const eng::Quat back = glm::conjugate(pose.rotation);
    const eng::Vec3 a = back * (from - centre), d = back * (to - from);
    float t0 = 0.f, t1 = 1.f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-7f) {
            if (std::abs(a[i]) > half[i]) return false;
            continue;
        }
        float enter = (-half[i] - a[i]) / d[i], leave = (half[i] - a[i]) / d[i];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) return false;
    }
    return true;
}

std::vector<eng::MeshRenderer*> roomScenery(const eng::Object& room) {
    std::vector<eng::MeshRenderer*> out;
    if (!room.activeInHierarchy()) return out;
    const Dekoset* set = room.getComponent<Dekoset>();
    for (eng::MeshRenderer* r : room.getComponents<eng::MeshRenderer>())
        if (r->enabled()) out.push_back(r);
    for (const eng::Object* child : room.children())
        if (!isShell(*child, set)) collect(*child, out);
    return out;
}

std::vector<eng::Vec3> figurePoints(eng::Vec3 feet) {
    return {feet + eng::Vec3(0.f, 0.35f, 0.f), feet + eng::Vec3(0.f, 0.9f, 0.f), feet + eng::Vec3(0.f, 1.45f, 0.f)};
}

eng::Object* SeeThrough::shownRoom() const {
    if (Room) return Room.get();
    auto* rc = world().findObjectOfType<RoomController>();
    return rc ? rc->activeRoom.get() : nullptr;
}

const eng::Object* SeeThrough::detective() const {
    if (Detective) return Detective.get();
    auto* pc = world().findObjectOfType<PlayerController>();
    return pc ? &pc->object() : nullptr;
}

std::vector<const eng::Object*> SeeThrough::figures(const eng::Object& he) const {
    std::vector<const eng::Object*> out{&he};

    auto* panel = world().findObjectOfType<DialogueUI>();
    if (panel && panel->DialogueActive && panel->activeTrigger) out.push_back(&panel->activeTrigger->object());

    // The character he walks up to: the nearest one ahead within reach.
    const eng::Vec3 at = he.position(), facing = he.forward();
    const eng::Object* nearest = nullptr;
    float best = ApproachReach;
    for (DialogueTrigger* t : world().findObjectsOfType<DialogueTrigger>()) {
        if (!t->isActiveAndEnabled()) continue;
        eng::Vec3 to = t->object().position() - at;
        to.y = 0.f;
        const float distance = glm::length(to);
        if (distance >= best || distance < 1e-4f) continue;
        if (glm::dot(to / distance, eng::Vec3(facing.x, 0.f, facing.z)) < ApproachCone) continue;
        best = distance;
        nearest = &t->object();
    }
    if (nearest && std::find(out.begin(), out.end(), nearest) == out.end()) out.push_back(nearest);
    return out;
}

SeeThrough::Faded& SeeThrough::entry(eng::MeshRenderer& shape) {
    for (Faded& f : faded_)
        if (f.shape.get() == &shape) return f;
    faded_.push_back({&shape, shape.color.a, 1.f, false});
    return faded_.back();
}

void SeeThrough::restoreAll() {
    for (Faded& f : faded_)
        if (eng::MeshRenderer* r = f.shape.get()) r->color.a = f.ownAlpha;
    faded_.clear();
}

void SeeThrough::onDisable() { restoreAll(); }

void SeeThrough::lateUpdate() {
    eng::Object* room = shownRoom();
    // A room left behind is kept and may be shown again: as it was built.
    if (room != room_.get()) {
        restoreAll();
        room_ = room;
    }
    for (Faded& f : faded_) f.covering = false;

    const eng::Object* he = detective();
    const std::vector<const eng::Object*> sighted =
        room && he && he->activeInHierarchy() ? figures(*he) : std::vector<const eng::Object*>{};
    if (!sighted.empty()) {
        const eng::Vec3 eye = object().position();
        std::vector<eng::Vec3> points;
        for (const eng::Object* f : sighted)
            for (const eng::Vec3& p : figurePoints(f->position())) points.push_back(p);
        for (eng::MeshRenderer* r : roomScenery(*room)) {
            if (within(r->object(), sighted)) continue;
            for (const eng::Vec3& p : points)
                if (segmentMeetsShape(eye, p, r->object(), *r)) {
                    entry(*r).covering = true;
                    break;
                }
        }
    }

    const float step = world().time().deltaTime / std::max(FadeTime, 1e-3f) * (1.f - FadedAlpha);
    std::erase_if(faded_, [&](Faded& f) {
        eng::MeshRenderer* r = f.shape.get();
        if (!r) return true;
        f.fade = f.covering ? std::max(FadedAlpha, f.fade - step) : std::min(1.f, f.fade + step);
        if (f.fade >= 1.f) {
            r->color.a = f.ownAlpha;
            return true;
        }
        r->color.a = f.ownAlpha * std::round(f.fade * kFadeSteps) / kFadeSteps;
        return false;
    });
}

float SeeThrough::fadeOf(const eng::MeshRenderer& shape) const {
    for (const Faded& f : faded_)
        if (f.shape.get() == &shape) return f.fade;
    return 1.f;
}
