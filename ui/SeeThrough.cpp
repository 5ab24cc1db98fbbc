#include "ui/SeeThrough.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <typeinfo>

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

// The walk down a room's scenery: enter(o) for each object it takes, the
// room first and parents before children, take(r) for each drawn shape of
// it, leave() as it comes back up from it.
template <class Enter, class Take, class Leave>
void walkScenery(const eng::Object& room, Enter&& enter, Take&& take, Leave&& leave) {
    if (!room.activeInHierarchy()) return;
    const Dekoset* set = room.getComponent<Dekoset>();
    auto visit = [&](auto& self, const eng::Object& o, bool top) -> void {
        enter(o);
        for (const auto& c : o.components())
            // The class is final: its type says as much as a cast would.
            if (typeid(*c) == typeid(eng::MeshRenderer) && c->enabled()) take(static_cast<eng::MeshRenderer&>(*c));
        for (const eng::Object* child : o.children())
            if (child->activeInHierarchy() && !(top && isShell(*child, set))) self(self, *child, false);
        leave();
    };
    visit(visit, room, true);
}

bool within(const eng::Object& o, const std::vector<const eng::Object*>& figures) {
    for (const eng::Object* f : figures)
        if (&o == f || o.isDescendantOf(f)) return true;
    return false;
}

// Slack for the rounding of the exact test, which the cheap one must never
// reject what it would meet for.
constexpr float kBoundSlack = 0.01f;

constexpr size_t kSizeChecksPerFrame = 16;

// The box and the test of segmentMeetsShape, apart: the box is found once
// for every segment and frame while its object stays put.
struct WorldBox {
    eng::Vec3 centre, half;
    eng::Quat back;
};

WorldBox worldBox(const eng::WorldPose& pose, const eng::MeshRenderer& shape) {
    // Into the box's own frame, where it is axis-aligned about the origin.
    return {pose.transformPoint(shape.offset), glm::abs(pose.scale) * glm::abs(shape.size) * 0.5f,
            glm::conjugate(pose.rotation)};
}

bool segmentMeetsBox(eng::Vec3 from, eng::Vec3 to, eng::Vec3 centre, eng::Vec3 half, const eng::Quat& back) {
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

}  // namespace

bool segmentMeetsShape(eng::Vec3 from, eng::Vec3 to, const eng::Object& object, const eng::MeshRenderer& shape) {
    const WorldBox box = worldBox(object.worldPose(), shape);
    return segmentMeetsBox(from, to, box.centre, box.half, box.back);
}

std::vector<eng::MeshRenderer*> roomScenery(const eng::Object& room) {
    std::vector<eng::MeshRenderer*> out;
    walkScenery(room, [](const eng::Object&) {}, [&](eng::MeshRenderer& r) { out.push_back(&r); }, [] {});
    return out;
}

std::vector<eng::Vec3> figurePoints(eng::Vec3 feet) {
    return {feet + eng::Vec3(0.f, 0.35f, 0.f), feet + eng::Vec3(0.f, 0.9f, 0.f), feet + eng::Vec3(0.f, 1.45f, 0.f)};
}

eng::Object* SeeThrough::shownRoom() const {
    if (Room) return Room.get();
    return rooms_ ? rooms_->activeRoom.get() : nullptr;
}

const eng::Object* SeeThrough::detective() const {
    if (Detective) return Detective.get();
    return player_ ? &player_->object() : nullptr;
}

std::vector<const eng::Object*> SeeThrough::figures(const eng::Object& he) const {
    std::vector<const eng::Object*> out{&he};

    if (panel_ && panel_->DialogueActive && panel_->activeTrigger) out.push_back(&panel_->activeTrigger->object());

    // The character he walks up to: the nearest one ahead within reach.
    const eng::Vec3 at = he.position(), facing = he.forward();
    const eng::Object* nearest = nullptr;
    float best = ApproachReach;
    for (DialogueTrigger* t : characters_) {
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

void SeeThrough::findAgain() {
    const eng::World& w = world();
    // One pass in the engine's order, as findObjectOfType and
    // findObjectsOfType would make four.
    rooms_ = nullptr;
    player_ = nullptr;
    panel_ = nullptr;
    characters_.clear();
    for (const eng::Object* o : w.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            // Most are shapes, which are nothing else: no casts for them.
            if (typeid(*c) == typeid(eng::MeshRenderer)) continue;
            if (!rooms_) rooms_ = dynamic_cast<RoomController*>(c.get());
            if (!player_) player_ = dynamic_cast<PlayerController*>(c.get());
            if (!panel_) panel_ = dynamic_cast<DialogueUI*>(c.get());
            if (auto* t = dynamic_cast<DialogueTrigger*>(c.get())) characters_.push_back(t);
        }
    }
    structure_ = w.structureVersion();
}

void SeeThrough::collectScenery(eng::Object* room) {
    sceneryRoom_ = room;
    sceneryNew_ = true;
    sizeTurn_ = 0;
    nodes_.clear();
    pieces_.clear();
    if (room) {
        // The room's parents, top first, then the walk down its scenery:
        // each node holds its own run of pieces and comes before those
        // under it.
        std::vector<int> path;
        for (const eng::Object* o = room->parent(); o; o = o->parent()) nodes_.push_back({o});
        std::reverse(nodes_.begin(), nodes_.end());
        for (size_t i = 0; i < nodes_.size(); ++i) {
            nodes_[i].parent = static_cast<int>(i) - 1;
            path.push_back(static_cast<int>(i));
        }
        walkScenery(
            *room,
            [&](const eng::Object& o) {
                const int first = static_cast<int>(pieces_.size());
                nodes_.push_back({&o, path.empty() ? -1 : path.back(), 0, first, first});
                path.push_back(static_cast<int>(nodes_.size()) - 1);
            },
            [&](eng::MeshRenderer& r) {
                pieces_.push_back({&r, &r.object(), path.back()});
                nodes_[path.back()].endPiece = static_cast<int>(pieces_.size());
            },
            [&] {
                nodes_[path.back()].end = static_cast<int>(nodes_.size());
                path.pop_back();
            });
        for (int i : path) nodes_[i].end = static_cast<int>(nodes_.size());
    }
    balls_.assign(pieces_.size(), glm::vec4(0.f));
    covering_.assign(pieces_.size(), 0);
}

void SeeThrough::placeBox(size_t i) {
    Piece& p = pieces_[i];
    const WorldBox box = worldBox(nodes_[p.node].pose, *p.shape);
    p.box = {box.centre, box.half, box.back};
    p.size = p.shape->size;
    p.offset = p.shape->offset;
    balls_[i] = glm::vec4(box.centre, glm::length(box.half));
    placed_.push_back(i);
}

void SeeThrough::placeBoxes() {
    placed_.clear();
    // A stamp later than the clock as the boxes were placed: that object or
    // one above it moved since. Each moved object's pose is found from its
    // parent's, as Object::worldPose would find it.
    for (size_t i = 0; i < nodes_.size();) {
        Node& n = nodes_[i];
        const Node* up = n.parent >= 0 ? &nodes_[n.parent] : nullptr;
        const bool above = sceneryNew_ || (up && up->moved);
        if (!above && n.object->subtreeStamp() <= posesAt_) {
            // Nothing under it moved: none of its nodes is looked at.
            for (; i < static_cast<size_t>(n.end); ++i) nodes_[i].moved = false;
            continue;
        }
        n.moved = above || n.object->transformStamp() > posesAt_;
        if (n.moved) {
            const eng::Object& o = *n.object;
            n.pose = up ? eng::WorldPose{up->pose.transformPoint(o.localPosition()),
                                         up->pose.rotation * o.localRotation(), up->pose.scale * o.localScale()}
                        : eng::WorldPose{o.localPosition(), o.localRotation(), o.localScale()};
            for (int k = n.firstPiece; k < n.endPiece; ++k) placeBox(static_cast<size_t>(k));
        }
        ++i;
    }
    posesAt_ = eng::Object::transformClock();
    // Nothing in the game resizes scenery, and a look at every shape's size
    // each frame would cost more than all the rest: a few a frame, in turn.
    const size_t n = pieces_.size();
    for (size_t k = 0; k < std::min(n, kSizeChecksPerFrame); ++k, sizeTurn_ = (sizeTurn_ + 1) % n) {
        const Piece& p = pieces_[sizeTurn_];
        if (p.shape->size != p.size || p.shape->offset != p.offset) placeBox(sizeTurn_);
    }
}

namespace {

// The ball near the segment from the eye along `along`.
[[gnu::always_inline]] inline bool nearSegment(const glm::vec4& ball, eng::Vec3 eye, eng::Vec3 along, float overLength2,
                                               float spread) {
    const eng::Vec3 centre(ball);
    const float t = std::clamp(glm::dot(centre - eye, along) * overLength2, 0.f, 1.f);
    const eng::Vec3 off = centre - (eye + t * along);
    const float reach = ball.w + spread;
    return glm::dot(off, off) <= reach * reach;
}

}  // namespace

bool SeeThrough::meets(size_t i, size_t figure) const {
    const Piece& piece = pieces_[i];
    for (size_t k = figure * 3; k < figure * 3 + 3; ++k) {
        const Group& s = segments_[k];
        if (nearSegment(balls_[i], eye_, s.along, s.overLength2, s.spread) &&
            segmentMeetsBox(eye_, points_[k], piece.box.centre, piece.box.half, piece.box.back))
            return !within(*piece.object, sighted_);
    }
    return false;
}

bool SeeThrough::covers(size_t i) const {
    for (size_t f = 0; f < groups_.size(); ++f) {
        const Group& g = groups_[f];
        if (nearSegment(balls_[i], eye_, g.along, g.overLength2, g.spread) && meets(i, f)) return true;
    }
    return false;
}

void SeeThrough::lateUpdate() {
    const bool restructured = world().structureVersion() != structure_;
    if (restructured) findAgain();
    eng::Object* room = shownRoom();
    // A room left behind is kept and may be shown again: as it was built.
    if (room != room_.get()) {
        restoreAll();
        room_ = room;
    }
    if (restructured || room != sceneryRoom_) collectScenery(room);
    for (Faded& f : faded_) f.covering = false;

    const eng::Object* he = detective();
    std::vector<const eng::Object*> sighted =
        room && he && he->activeInHierarchy() ? figures(*he) : std::vector<const eng::Object*>{};
    if (sighted.empty()) {
        sighted_.clear();  // nothing was tested: the next sight tests afresh
    } else {
        placeBoxes();
        const eng::Vec3 eye = object().position();
        std::vector<eng::Vec3> points;
        for (const eng::Object* f : sighted)
            for (const eng::Vec3& p : figurePoints(f->position())) points.push_back(p);
        // Only the shapes that moved need a test while the camera and the
        // figures stand where they stood.
        const bool sightChanged = sceneryNew_ || eye != eye_ || sighted != sighted_ || points != points_;
        if (sightChanged) {
            eye_ = eye;
            sighted_ = std::move(sighted);
            points_ = std::move(points);
            groups_.clear();
            for (size_t f = 0; f < sighted_.size(); ++f) {
                eng::Vec3 middle{0.f};
                for (size_t i = f * 3; i < f * 3 + 3; ++i) middle += points_[i] / 3.f;
                float spread = kBoundSlack;
                for (size_t i = f * 3; i < f * 3 + 3; ++i)
                    spread = std::max(spread, glm::length(points_[i] - middle) + kBoundSlack);
                const eng::Vec3 along = middle - eye_;
                const float length2 = glm::dot(along, along);
                groups_.push_back({along, length2 > 0.f ? 1.f / length2 : 0.f, spread});
            }
            segments_.clear();
            for (const eng::Vec3& p : points_) {
                const eng::Vec3 along = p - eye_;
                const float length2 = glm::dot(along, along);
                segments_.push_back({along, length2 > 0.f ? 1.f / length2 : 0.f, kBoundSlack});
            }
            // Figure by figure, in a tight loop: the cheap test rejects most.
            std::fill(covering_.begin(), covering_.end(), 0);
            for (size_t f = 0; f < groups_.size(); ++f) {
                const Group g = groups_[f];
                for (size_t i = 0; i < balls_.size(); ++i)
                    if (nearSegment(balls_[i], eye, g.along, g.overLength2, g.spread) && !covering_[i])
                        covering_[i] = meets(i, f);
            }
        } else {
            for (size_t i : placed_) covering_[i] = covers(i);
        }
        for (size_t i = 0; i < pieces_.size(); ++i)
            if (covering_[i]) entry(*pieces_[i].shape).covering = true;
        sceneryNew_ = false;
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
