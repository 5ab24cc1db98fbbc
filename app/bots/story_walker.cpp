#include "app/bots/story_walker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/bots/input_driver.h"
#include "app/bots/room_planner.h"
#include "app/bots/walked.h"
#include "app/session/game_run.h"
#include "content/scene_tolvane.h"
#include "dialogue/Cast.h"
#include "dialogue/Dialogue.h"
#include "dialogue/DialogueTrigger.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/StoryActors.h"
#include "dialogue/riddleController.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_queries.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "game/Game.h"
#include "game/RoomState.h"
#include "opponents/DogController.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/OpponentSupport.h"
#include "opponents/Patroll.h"
#include "opponents/PatrollingEnemy.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "ui/GameOverScript.h"
#include "ui/UIControllStript.h"
#include "ui/EndId.h"
#include "world/Dekoset.h"
#include "world/Direction.h"
#include "world/RoomController.h"

namespace tolvane {

using namespace bots;

namespace {

std::string text(MapCell c) { return "[" + std::to_string(c.column) + "," + std::to_string(c.row) + "]"; }

// Opponents: what shoots, bites, rolls or hits the detective in its room.
// Dogs, hoppers, gliders, wanderers and chasers by what they carry, tagged
// or not.
Threat threatOf(const eng::Object& o) {
    if (o.getComponent<Patroll>() || o.getComponent<PatrollingEnemy>() || o.getComponent<Enemy_Patrouling>() ||
        (o.compareTag("Enemy") && !o.getComponent<DialogueTrigger>()))
        return Threat::Guard;
    if (o.compareTag("Dog") || o.compareTag("Ball") || IsOpponent(o)) return Threat::Hazard;
    if (o.compareTag("Skellet")) return Threat::Skeleton;
    return Threat::None;
}

void forEachBelow(eng::Object& root, const std::function<void(eng::Object&)>& f) {
    f(root);
    for (eng::Object* child : root.children()) forEachBelow(*child, f);
}

constexpr float kReachMargin = 0.15f;  // kept inside a reach, for where a walk really ends
constexpr float kPickUpRay = 1.0f;     // the action key's ray: 1.0 up, 1.0 long
constexpr float kDoorRayHeight = 0.5f;

struct DoorInfo : DoorFace {
    eng::Object* door;
};

}  // namespace

struct StoryWalker::Impl final : CaseWalker {
    GameRun& run;
    InputDriver input;
    std::string failure;
    std::vector<std::string> log;
    std::string stepName = "start";
    int opponentRooms = 0;
    int guardRooms = 0;
    bool endExpected = false;
    bool started = false;  // the map and the detective were there once
    // Passages found closed (a door that cannot be reached from where the
    // room was entered) are left out of its routes; opened again when a bouncer leaves.
    MapRouter router;
    std::set<std::pair<std::string, std::pair<int, int>>> spent;  // finds already made, by cell
    RoomGrid cachedGrid;
    const eng::Object* gridRoom = nullptr;
    long gridFrame = 0;
    std::vector<signed char> threatCells;  // by cell: -1 not yet looked at
    std::set<std::pair<int, int>> skeletonsHit;
    StepHook stepHook;
    int heals = 0;
    bool fetchingPack = false;
    bool shootGunmen = true;
    int gunmenShot = 0;
    std::map<std::pair<int, int>, int> retries;  // door passes tried again, by cell

    Impl(GameRun& r, Limits l)
        : run(r),
          input(r, l.gameSeconds, l.frameTime),
          router(RoomController::kColumns, RoomController::kRows, [this](MapCell c) { return doorsOf(c); },
                 [this](MapCell c) { return threatIn(c); }) {
        input.watch([this] { return watchFrame(); });
    }

    eng::World& world() { return run.world(); }
    // Scene look-ups go through every object: found once, kept while alive.
    eng::Ref<PlayerController> playerRef;
    eng::Ref<RoomController> roomsRef;
    eng::Ref<UIControllStript> hudRef;
    template <class T>
    T* kept(eng::Ref<T>& ref) {
        if (!ref) ref = world().findObjectOfType<T>();
        return ref.get();
    }
    // What every piece in the game scene stands on: present() has held
    // since the run started and is checked again at each public call.
    Walked<> present() {
        PlayerController* pc = kept(playerRef);
        if (!pc) return stop("the scene has no detective");
        if (!kept(roomsRef)) return stop("the scene has no map");
        if (!pc->riddleC.get()) return stop("the detective has no riddle controller");
        if (!world().system<eng::PhysicsWorld>()) return stop("the run has no physics");
        return {};
    }
    PlayerController& player() { return *kept(playerRef); }
    RoomController& rooms() { return *kept(roomsRef); }
    riddleController& riddle() { return *player().riddleC.get(); }
    DialogueUI* panel() { return player().dialogueUI.get(); }
    eng::PhysicsWorld& physics() { return *world().system<eng::PhysicsWorld>(); }
    MapCell cell() {
        const RoomController* rc = kept(roomsRef);
        if (!rc) return {-1, -1};
        const auto& c = rc->currRoom;
        return c && c->size() >= 2 ? MapCell{(*c)[0], (*c)[1]} : MapCell{-1, -1};
    }
    eng::Object* room() {
        RoomController* rc = kept(roomsRef);
        return rc ? rc->activeRoom.get() : nullptr;
    }
    std::string roomText() {
        eng::Object* r = room();
        return text(cell()) + " (" + (r ? r->name() : std::string("no room")) + ")";
    }

    int endShown() {
        const auto* hud = kept(hudRef);
        if (!hud || !hud->EndScreen || !hud->EndScreen->activeInHierarchy()) return 0;
        const auto* screen = hud->EndScreen->getComponent<GameOverScript>();
        const std::string title = screen && screen->countinueText ? screen->countinueText->text : "";
        const std::string ending = screen && screen->text ? screen->text->text : "";
        if (title == "CASE CLOSED") return EndId::CaseClosed;
        if (ending.rfind("YOU WERE KILLED", 0) == 0) return EndId::Killed;
        if (ending.rfind("YOU KILLED", 0) == 0) return EndId::WitnessShot;
        return -1;
    }

    // --- time and keys ---------------------------------------------------------------------------

    // After each frame: an end or a death the walk did not ask for stops it.
    Walked<> watchFrame() {
        if (!endExpected && world().sceneName() == kGameScene) {
            if (const int end = endShown()) return stop("the game ended with end id " + std::to_string(end));
            const PlayerController* pc = kept(playerRef);
            if (!pc) return stop("the scene has no detective");
            if (pc->playerDeath) return stop("the detective died in " + roomText());
        }
        return {};
    }
    Walked<> frame() { return input.frame(); }
    Walked<> frames(int n) { return input.frames(n); }
    Walked<> seconds(double s) { return input.seconds(s); }
    void hold(Direction d) { input.hold(d); }
    void release() { input.release(); }
    Walked<> tap(const std::string& key) { return input.tap(key); }
    Walked<> closeInventory() {
        if (player().Inventory && player().Inventory->InvActive) return tap("I");
        return {};
    }

    // Just in at the door of gunmen, armed: a moment to shoot the ones who
    // cross his lines, so that the room is safe the next time he comes by.
    // Not where a gunman stands whom bullets do not remove: there every
    // moment in his sight is a risk for nothing.
    Walked<> holdTheDoor() {
        if (!shootGunmen || !player().GunCollected || find([](const eng::Object& o) {
                return threatOf(o) == Threat::Guard && !shootable(o);
            }))
            return {};
        const double until = world().time().time + 2.5;
        while (world().time().time < until && player().GunCurrBullets > 0) {
            const Walked<bool> shot = shootIfInLine();
            if (!shot) return shot.stop();
            if (!*shot)
                if (auto f = frame(); !f) return f;
        }
        return {};
    }

    // What a bullet of the detective removes; the dealer's kind of gunman
    // shrugs bullets off, and a shot at him only costs time in his sight.
    static bool shootable(const eng::Object& o) {
        if (o.getComponent<Patroll>()) return true;
        return o.getComponent<Enemy_Patrouling>() || o.getComponent<EnemyController>();
    }

    // A gunman of the room straight ahead along an axis, with nothing
    // between: a turn and a shot, before he shoots. True when one was fired
    // (the direction key is let go for it).
    Walked<bool> shootIfInLine() {
        PlayerController& pc = player();
        if (!shootGunmen || !pc.GunCollected || pc.GunCurrBullets < 1 || run.framesRun() % 4) return false;
        if (panel() && (panel()->DialogueActive || panel()->decisionActive)) return false;
        eng::Object* r = room();
        if (!r || threatIn(cell()) != Threat::Guard) return false;
        const float muzzle = pc.bulletAnchor ? pc.bulletAnchor->position().y - at().y : 1.f;
        for (Direction d : Direction::all()) {
            const auto hit = physics().raycast(at() + eng::Vec3(0.f, muzzle, 0.f), d.axis(), 9.f);
            if (!hit || !hit->object) continue;
            const eng::Object* o = hit->object;
            while (o && !shootable(*o) && o != r) o = o->parent();
            if (!o || o == r || !o->activeInHierarchy()) continue;
            // A line patroller in line has seen him first and fires sooner than
            // a turn and a shot: walking on out of his line is the safer way.
            if (o->getComponent<Enemy_Patrouling>()) continue;
            release();
            const Walked<bool> turned = turnTo(d);
            if (!turned) return turned.stop();
            if (!*turned) return true;
            // The bullet leaves from the gun, not from the eyes: fire only when it meets him too.
            const eng::Vec3 from = pc.bulletAnchor ? pc.bulletAnchor->position() : at() + eng::Vec3(0.f, muzzle, 0.f);
            const auto aim = physics().raycast(from, d.axis(), 9.f);
            if (!aim || !aim->object || !(aim->object == o || aim->object->isDescendantOf(o))) return true;
            if (auto t = tap("Space"); !t) return t.stop();
            if (auto s = seconds(1.2 * pc.shootduration); !s) return s.stop();
            ++gunmenShot;
            log.push_back("fired at a gunman in " + roomText());
            return true;
        }
        return false;
    }

    // One hit from death with a pack at hand: the pack's key, where he
    // stands. True when it was used (the direction key is let go for it).
    Walked<bool> healIfHurt() {
        PlayerController& pc = player();
        if (pc.PlayerCurrHP != 1 || pc.playerDeath || !pc.HasItem(Items::Healthpack)) return false;
        if (panel() && (panel()->DialogueActive || panel()->decisionActive)) return false;
        const auto& items = *pc.ActiveItems;
        const auto slot = std::find(items.begin(), items.end(), Items::Healthpack) - items.begin() + 1;
        if (slot > Inventory::kSlots) return false;
        release();
        if (auto c = closeInventory(); !c) return c.stop();
        if (auto t = tap(std::to_string(slot)); !t) return t.stop();
        if (auto f = frames(2); !f) return f.stop();
        if (auto c = closeInventory(); !c) return c.stop();
        if (player().PlayerCurrHP != 2) return false;
        ++heals;
        log.push_back("healed in " + roomText());
        return true;
    }

    // --- walking in a room -----------------------------------------------------------------------

    eng::Vec3 at() { return player().object().position(); }
    float moveStep() {
        const float fixed = world().time().fixedDeltaTime;
        return 10.f * fixed * player().m_Speed * fixed;
    }

    std::vector<DoorInfo> doors() {
        std::vector<DoorInfo> out;
        eng::Object* r = room();
        const auto* set = r ? r->getComponent<Dekoset>() : nullptr;
        if (!set) return out;
        for (Direction way : Direction::all()) {
            eng::Object* door = set->Doors[static_cast<size_t>(way.side())].get();
            if (!door || !door->activeInHierarchy()) continue;
            const eng::Vec3 p = door->position();
            float face = along(p, way) - 0.15f;
            const eng::Vec3 from = way.axis().x != 0.f ? eng::Vec3(0.f, at().y + kDoorRayHeight, p.z)
                                                        : eng::Vec3(p.x, at().y + kDoorRayHeight, 0.f);
            for (const auto& hit : physics().raycastAll(from, way.axis(), 6.f))
                if (hit.object && (hit.object == door || hit.object->isDescendantOf(door))) {
                    face = along(hit.point, way);
                    break;
                }
            out.push_back({{way, face, across(p, way)}, door});
        }
        return out;
    }

    // The room's solid colliders as the queries place them now, less the
    // detective and bullets in flight.
    std::vector<Obstacle> obstacles() {
        std::vector<Obstacle> out;
        const eng::Object& me = player().object();
        for (const eng::Collider* c : world().findObjectsOfType<eng::Collider>()) {
            const eng::Object& o = c->object();
            if (!c->enabled() || c->isTrigger || o.destroyRequested()) continue;
            if (&o == &me || o.isDescendantOf(&me) || o.compareTag("bullet")) continue;
            const eng::Vec3 scale = glm::abs(o.lossyScale());
            eng::PlacedShape s;
            s.position = o.transformPoint(c->center);
            s.rotation = glm::normalize(o.rotation());
            float reach = 0.f, up = 0.f;
            if (const auto* box = dynamic_cast<const eng::BoxCollider*>(c)) {
                s.kind = eng::ShapeKind::Box;
                s.halfExtents = glm::abs(box->size) * scale * 0.5f;
                const glm::mat3 m = glm::mat3_cast(s.rotation);
                up = std::abs(m[0].y) * s.halfExtents.x + std::abs(m[1].y) * s.halfExtents.y +
                     std::abs(m[2].y) * s.halfExtents.z;
                reach = glm::length(s.halfExtents);
            } else if (const auto* sphere = dynamic_cast<const eng::SphereCollider*>(c)) {
                s.kind = eng::ShapeKind::Sphere;
                s.radius = std::abs(sphere->radius) * std::max({scale.x, scale.y, scale.z});
                reach = up = s.radius;
            } else if (const auto* capsule = dynamic_cast<const eng::CapsuleCollider*>(c)) {
                s.kind = eng::ShapeKind::Capsule;
                s.radius = std::abs(capsule->radius) * std::max(scale.x, scale.z);
                s.halfSegment = std::max(std::abs(capsule->height) * scale.y * 0.5f - s.radius, 0.f);
                reach = up = s.radius + s.halfSegment;
            } else {
                continue;
            }
            out.push_back({s, reach, s.position.y - up, s.position.y + up});
        }
        return out;
    }

    // Where the room's hazards reach, as the detective's centre sees it
    // (`clear` his body and what a path keeps spare): a dog's attack range
    // round where it stands, a hopper's run along z, a glider's line, a
    // wanderer's close reach. Static, so no timing is needed.
    void markHazards(RoomGrid& g, float clear) {
        auto mark = [&](const std::function<bool(eng::Vec3)>& inside) { bots::markDanger(g, inside); };
        auto flatDistance = [](eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
        // From p to the segment a..b, across the floor.
        auto toSegment = [&](eng::Vec3 p, eng::Vec3 a, eng::Vec3 b) {
            const eng::Vec3 ab{b.x - a.x, 0.f, b.z - a.z};
            const float len2 = ab.x * ab.x + ab.z * ab.z;
            const float t =
                len2 > 0.f ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2, 0.f, 1.f) : 0.f;
            return flatDistance(p, a + ab * t);
        };
        constexpr float kHazardReach = 0.4f;  // a hopper's or glider's body, round its centre
        constexpr float kMargin = 0.1f;
        eng::Object* r = room();
        if (!r) return;
        forEachBelow(*r, [&](eng::Object& o) {
            if (!o.activeInHierarchy()) return;
            const eng::Vec3 at = o.position();
            if (const auto* d = o.getComponent<DogController>(); d && d->isActiveAndEnabled()) {
                const float reach = d->AttackRange + kMargin * 2.f;
                mark([&](eng::Vec3 p) { return flatDistance(p, at) < reach; });
            }
            if (o.getComponent<BouncingDog>()) {
                const float reach = kHazardReach + clear + kMargin;
                mark([&](eng::Vec3 p) { return toSegment(p, {at.x, 0.f, -3.f}, {at.x, 0.f, 3.f}) < reach; });
            }
            if (const auto* b = o.getComponent<BallBouncing>()) {
                const float reach = kHazardReach + clear + kMargin;
                mark([&](eng::Vec3 p) { return toSegment(p, b->pos1, b->pos2) < reach; });
            }
            // A line patroller sees along his line through walls, the whole room
            // long: cross it, never walk it.
            if (const auto* e = o.getComponent<Enemy_Patrouling>()) {
                const float reach = clear + kMargin;
                const eng::Vec3 a = e->pPoint1, b = e->pPoint2;
                const float dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
                if (len > 0.f)
                    mark([&](eng::Vec3 p) { return std::abs((p.x - a.x) * dz - (p.z - a.z) * dx) / len < reach; });
            }
            if (o.getComponent<EnemyController>()) {
                const float reach = 0.6f + clear;
                mark([&](eng::Vec3 p) { return flatDistance(p, at) < reach; });
            }
        });
    }

    // The grid of the shown room, kept while that room instance is shown;
    // `fresh` measures again (something moved into the way).
    RoomGrid grid(bool fresh = false) {
        eng::Object* r = room();
        if (!fresh && r && r == gridRoom && gridFrame + 600 > run.framesRun()) return cachedGrid;
        RoomGrid g;
        g.y = at().y;
        std::fill(g.ground.begin(), g.ground.end(), Ground::Free);
        const auto* capsule = player().object().getComponent<eng::CapsuleCollider>();
        const float body = capsule ? capsule->radius : 0.3f;
        const float clear = body + kSpare;
        markObstacles(g, obstacles(), body, clear);
        markHazards(g, body + kSpare);
        for (const DoorInfo& d : doors()) markDoor(g, d, clear);
        cachedGrid = g;
        gridRoom = r;
        gridFrame = run.framesRun();
        return g;
    }

    // False when a leg was blocked: the walk plans again from where the
    // detective stands.
    Walked<bool> walkLegs(const std::vector<Leg>& legs) {
        const float stride = moveStep();
        for (const Leg& leg : legs) {
            if (leg.to - along(at(), leg.way) <= stride) continue;
            hold(leg.way);
            float best = leg.to - along(at(), leg.way);
            int still = 0;
            while (leg.to - along(at(), leg.way) > stride) {
                if (auto f = frame(); !f) return f.stop();
                const Walked<bool> healed = healIfHurt();
                if (!healed) return healed.stop();
                bool turned = *healed;
                if (!turned) {
                    const Walked<bool> shot = shootIfInLine();
                    if (!shot) return shot.stop();
                    turned = *shot;
                }
                if (turned) hold(leg.way);
                const float left = leg.to - along(at(), leg.way);
                if (left < best - 0.005f) {
                    best = left;
                    still = 0;
                } else if (++still > 40) {
                    release();
                    if (auto f = frames(2); !f) return f.stop();
                    return false;
                }
            }
        }
        release();
        if (auto f = frames(2); !f) return f.stop();  // the release lands and the body stands
        return true;
    }

    // Walks to any cell of `goal` (cells of a grid of this room). False when
    // no path leads there; stops when the way keeps being blocked.
    Walked<bool> walkTo(const CellSet& goal, const std::string& what) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const RoomGrid g = grid(attempt > 0);
            const GridCell here = RoomGrid::cellOf(at());
            if (goal[flat(here)] && g.at(here) != Ground::Wall) return true;
            const auto path = planPath(g, here, goal);
            if (path.empty()) {
                if (attempt == 0) continue;  // measured again: the kept grid may be out of date
                return false;
            }
            const Walked<bool> walked = walkLegs(legsOf(path));
            if (!walked) return walked.stop();
            if (!*walked) continue;
            const GridCell end = path.back();
            const eng::Vec3 p = at();
            if (std::abs(p.x - gridAt(end.i)) < 0.08f && std::abs(p.z - gridAt(end.j)) < 0.08f) return true;
        }
        if (player().PlayerCurrHP <= 0) return stop("the detective died in " + roomText());
        return stop("the way to " + what + " in " + roomText() + " kept being blocked");
    }

    Walked<> face(Direction d) {
        const Walked<bool> turned = turnTo(d);
        if (!turned) return turned.stop();
        if (!*turned) return stop("the detective does not turn in " + roomText());
        return {};
    }
    // False when he would not turn (held by a shot or a hit).
    Walked<bool> turnTo(Direction d) {
        const eng::Vec3 axis = d.axis();
        auto facing = [&] {
            const eng::Vec3 f = player().object().forward();
            return f.x * axis.x + f.z * axis.z;
        };
        if (facing() > 0.999f) return true;
        hold(d);
        if (auto f = frame(); !f) return f.stop();
        release();
        for (int k = 0; k < 40 && facing() <= 0.999f; ++k)
            if (auto f = frame(); !f) return f.stop();
        return facing() > 0.999f;
    }

    // --- the map ---------------------------------------------------------------------------------

    std::shared_ptr<Room> roomAt(MapCell c) {
        if (!RoomController::InsideGrid(c.column, c.row)) return nullptr;
        auto r = rooms().map[static_cast<size_t>(c.column)][static_cast<size_t>(c.row)];
        return r && r->dekosetprefab ? r : nullptr;
    }
    // The doors a cell shows: its value, or for a fixed room (a value past
    // every door sum) the set's own doors.
    int doorsOf(MapCell c) {
        const auto r = roomAt(c);
        if (!r) return 0;
        if (r->DoorMask > 0 && r->DoorMask < 16) return r->DoorMask;
        const auto* set = r->dekosetprefab->root().getComponent<Dekoset>();
        return set ? set->Doormask : 0;
    }
    Threat threatIn(MapCell c) {
        if (threatCells.empty())
            threatCells.assign(static_cast<size_t>(RoomController::kColumns * RoomController::kRows), -1);
        signed char& known = threatCells[router.index(c)];
        if (known < 0) {
            Threat worst = Threat::None;
            if (const auto r = roomAt(c))
                for (const auto& o : r->dekosetprefab->objects()) worst = std::max(worst, threatOf(*o));
            known = static_cast<signed char>(worst);
        }
        return static_cast<Threat>(known);
    }
    bool holdsOpponents(MapCell c) { return threatIn(c) != Threat::None; }

    // Through the door of this room on `way`; false when it cannot be reached.
    Walked<bool> passDoor(Direction way) {
        std::optional<DoorInfo> door;
        for (const DoorInfo& d : doors())
            if (d.way == way) door = d;
        if (!door) return false;
        const Walked<bool> there = walkTo(doorApproach(*door), "the door " + std::to_string(way.door()));
        if (!there || !*there) return there;
        const auto before = rooms().currRoom;
        hold(way);
        for (int k = 0; rooms().currRoom == before; ++k) {
            if (k > 180) {
                release();
                return stop("walking into the door " + std::to_string(way.door()) + " of " + roomText() +
                            " changes no room");
            }
            if (auto f = frame(); !f) return f.stop();
            const Walked<bool> healed = healIfHurt();
            if (!healed) return healed.stop();
            if (*healed) hold(way);
        }
        release();
        gridRoom = nullptr;  // a new instance may take the old one's place in memory
        if (auto f = frames(3); !f) return f.stop();  // the new room first runs and is traced
        if (eng::Object* r = room()) {
            Threat worst = Threat::None;
            forEachBelow(*r, [&](eng::Object& o) {
                if (o.activeInHierarchy()) worst = std::max(worst, threatOf(o));
            });
            if (worst != Threat::None) {
                ++opponentRooms;
                guardRooms += worst == Threat::Guard;
                log.push_back("entered " + roomText() + " with " + threatText(worst));
            }
            if (worst == Threat::Guard)
                if (auto h = holdTheDoor(); !h) return h.stop();
        }
        return true;
    }

    Walked<> goTo(MapCell target) {
        for (int moves = 0; !(cell() == target); ++moves) {
            if (moves > 300) return stop("no end to the walk to " + text(target));
            const auto way = router.firstDoor(cell(), target);
            if (!way) return stop("no way from " + roomText() + " to " + text(target));
            const MapCell from = cell();
            // Into gunmen without a pack: one first, if one lies on this side of them.
            if (threatIn(MapRouter::beyond(from, *way)) == Threat::Guard) {
                if (auto p = fetchPackIfHurt(true); !p) return p;
                if (!(cell() == from)) continue;
            }
            const Walked<bool> passed = passDoor(*way);
            if (!passed) return passed.stop();
            if (*passed) {
                if (auto p = packOnTheWay(); !p) return p;
                continue;
            }
            // A gunman may stand in the way for a while: wait, and try again.
            // Opponents move: one may have stood in the way for a while. The next try
            // without stopping to shoot, as the turns may be what kept him from the door.
            if (threatIn(from) != Threat::None && (retries[{from.column, from.row}]++) < 3) {
                if (auto s = seconds(1.0); !s) return s;
                const bool shooting = shootGunmen;
                shootGunmen = false;
                const Walked<bool> again = passDoor(*way);
                if (!again) return again.stop();
                shootGunmen = shooting;
                if (*again)
                    if (auto p = packOnTheWay(); !p) return p;
                continue;
            }
            if (find(isSkeleton) && !skeletonsHit.count({from.column, from.row})) {
                if (auto s = passSkeleton(); !s) return s;
                continue;
            }
            router.close(from, *way);
        }
        return {};
    }

    // Walks to where `target` stands in line along an axis at the height of
    // the gun, with nothing between, and faces it.
    Walked<> lineUp(eng::Object& target, const std::string& what) {
        const float muzzle = player().bulletAnchor ? player().bulletAnchor->position().y - at().y : 1.f;
        auto inLine = [&](eng::Vec3 feet) -> std::optional<Direction> {
            for (Direction d : Direction::all()) {
                const auto hit = physics().raycast(feet + eng::Vec3(0.f, muzzle, 0.f), d.axis(), 6.f);
                if (hit && hit->object && (hit->object == &target || hit->object->isDescendantOf(&target)))
                    return d;
            }
            return std::nullopt;
        };
        const RoomGrid g = grid();
        CellSet goal(kGrid * kGrid, 0);
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                if (g.at({i, j}) == Ground::Free && inLine(g.point({i, j}))) goal[flat({i, j})] = 1;
        const Walked<bool> there = walkTo(goal, "a shot at " + what);
        if (!there) return there.stop();
        if (!*there) return stop("no place in " + roomText() + " has " + what + " in line");
        const auto way = inLine(at());
        if (!way) return stop(what + " is out of line where the walk ended in " + roomText());
        return face(*way);
    }

    // The gun with a bullet in it, fetched from the nearest room that has one.
    Walked<> armed() {
        if (player().GunCollected && player().GunCurrBullets >= 1) return {};
        const MapCell home = cell();
        if (auto r = goToRoomWith(collectableNamed("Gun"), "the gun"); !r) return r;
        if (auto r = pickUp(collectableNamed("Gun"), "the gun"); !r) return r;
        return goTo(home);
    }

    // The skeleton bouncer stands in the way: a shot, and his room shown
    // anew puts him aside.
    static bool isSkeleton(const eng::Object& o) { return o.getComponent<skelett>() != nullptr; }
    Walked<> passSkeleton() {
        const MapCell home = cell();
        skeletonsHit.insert({home.column, home.row});
        if (auto r = armed(); !r) return r;
        eng::Object* skeleton = find(isSkeleton);
        if (!skeleton) return stop("the skeleton bouncer of " + roomText() + " is gone");
        if (auto r = lineUp(*skeleton, "the skeleton bouncer"); !r) return r;
        Game* game = world().findObjectOfType<Game>();
        for (int shot = 0; shot < 3 && !(game && game->CurrentRoomValue() == RoomState::SkeletonHit); ++shot) {
            if (auto t = tap("Space"); !t) return t;
            // A shot holds the detective still for a while.
            if (auto s = seconds(2.0 * player().shootduration); !s) return s;
        }
        if (!(game && game->CurrentRoomValue() == RoomState::SkeletonHit))
            return stop("the skeleton bouncer of " + roomText() + " took no hit");
        log.push_back("shot the skeleton bouncer in " + text(home));
        const Walked<bool> refreshed = refreshRoom();
        if (!refreshed) return refreshed.stop();
        if (!*refreshed) return stop("could not leave " + roomText() + " and come back to it another way");
        router.openAround(home);
        return {};
    }

    // Out and back in by another way than straight back: the room is built
    // anew from its recorded state.
    Walked<bool> refreshRoom() {
        const MapCell home = cell();
        for (Direction a : Direction::all()) {
            if (!router.linked(home, a) || holdsOpponents(MapRouter::beyond(home, a))) continue;
            const Walked<bool> out = passDoor(a);
            if (!out || !*out) {
                if (!out) return out;
                continue;
            }
            const MapCell x = cell();
            for (Direction b : Direction::all()) {
                if (b == a.opposite() || !router.linked(x, b) || holdsOpponents(MapRouter::beyond(x, b))) continue;
                const Walked<bool> on = passDoor(b);
                if (!on) return on;
                if (!*on) continue;
                const Walked<bool> back = passDoor(b.opposite());
                if (!back || !*back) return back;
                return passDoor(a.opposite());
            }
            const Walked<bool> back = passDoor(a.opposite());
            if (!back || !*back) return back;
        }
        return false;
    }

    Walked<> goToRoomWith(const ObjectTest& test, const std::string& what) override {
        for (int tries = 0; tries < 20; ++tries) {
            const MapRouter::Routes r = router.routes(cell());
            const std::optional<MapCell> best = router.nearest(r, [&](MapCell m) {
                const auto room = roomAt(m);
                if (!room || spent.count({what, {m.column, m.row}})) return false;
                const auto& objects = room->dekosetprefab->objects();
                return std::any_of(objects.begin(), objects.end(), [&](const auto& o) { return test(*o); });
            });
            if (!best) return stop("no room on the map holds " + what + " (or none can be reached)");
            if (auto g = goTo(*best); !g) return g;
            if (cell() == *best) return {};
        }
        return stop("could not reach a room with " + what);
    }

    // --- what stands in the room -----------------------------------------------------------------

    eng::Object* find(const ObjectTest& test) {
        eng::Object* r = room();
        eng::Object* found = nullptr;
        if (r)
            forEachBelow(*r, [&](eng::Object& o) {
                if (!found && o.activeInHierarchy() && test(o)) found = &o;
            });
        return found;
    }

    // The character a talk from `p` reaches, as the riddle picks it: the
    // first trigger in the engine's order that may talk and is in reach.
    // `own` counts for triggers of `target`, `others` for the rest, so that
    // a plan keeps clear of the edges of reach.
    const eng::Object* partnerFrom(eng::Vec3 p, const eng::Object* target, float own, float others) {
        for (const DialogueTrigger* t : world().findObjectsOfType<DialogueTrigger>()) {
            const eng::Object& o = t->object();
            if (const auto* c = o.getComponent<collectable>(); c && !c->taken) continue;
            const std::string_view name = t->className();
            if (name == "SaveNotizbuch" || name == "SkelettNotizbuch" || !t->enabled()) continue;
            const bool mine = target && (&o == target || o.isDescendantOf(target));
            if (glm::length(o.position() - p) <= (mine ? own : others)) return &o;
        }
        return nullptr;
    }

    float talkReach() { return riddle().DialogueDistance; }

    // The way along which the action key's ray from `feet` meets `target`
    // first; with `spread`, rays that far to either side must meet it too.
    std::optional<Direction> rayHits(eng::Vec3 feet, const eng::Object& target, float length, float spread = 0.f) {
        for (Direction d : Direction::all()) {
            const eng::Vec3 side = eng::Vec3(d.axis().z, 0.f, d.axis().x) * spread;
            bool all = true;
            for (const eng::Vec3 off : {eng::Vec3(0.f), side, -side}) {
                const auto hit =
                    physics().raycast(feet + off + eng::Vec3(0.f, kPickUpRay, 0.f), d.axis(), length);
                all = all && hit && hit->object && (hit->object == &target || hit->object->isDescendantOf(&target));
                if (!all || spread == 0.f) break;
            }
            if (all) return d;
        }
        return std::nullopt;
    }

    // What a pick-up or a use changes.
    std::string state() {
        PlayerController& pc = player();
        riddleController& r = riddle();
        std::string s;
        for (Items i : *pc.ActiveItems) s += std::string(ItemName(i)) + ",";
        s += std::to_string(pc.GunCurrBullets) + ";" + std::to_string(pc.PlayerCurrHP) + ";" +
             std::to_string(r.MoneyFound) + std::to_string(r.BouncePasswordfound) +
             std::to_string(r.SavePasswordfound) + std::to_string(r.SaveOpened) + std::to_string(r.PlatteFound);
        return s;
    }

    void note(const std::string& line, const std::vector<std::string>& heard) {
        std::string l = line;
        if (!heard.empty()) {
            l += ", heard";
            for (const auto& h : heard) l += " " + h;
        }
        log.push_back(l);
    }

    // A talk or an item use with the panel, to its end: the right answer of
    // each stage, Space for each line. The names of the characters heard.
    Walked<std::vector<std::string>> converse() {
        std::vector<std::string> heard;
        auto hear = [&](DialogueUI& ui) {
            if (DialogueTrigger* t = ui.activeTrigger.get()) {
                const std::string name(t->className());
                if (heard.empty() || heard.back() != name) heard.push_back(name);
            }
        };
        const double until = world().time().time + 120.0;
        for (int quiet = 0; quiet < 8;) {
            if (world().time().time > until) return stop("a talk in " + roomText() + " does not end");
            DialogueUI* ui = panel();
            if (ui && ui->decisionActive) {
                quiet = 0;
                hear(*ui);
                const int right = ui->activedialogue ? ui->activedialogue->rightSentence : 1;
                if (auto t = tap(std::to_string(std::clamp(right, 1, 4))); !t) return t.stop();
            } else if (ui && ui->DialogueActive) {
                quiet = 0;
                hear(*ui);
                if (auto f = frames(4); !f) return f.stop();
                if (auto t = tap("Space"); !t) return t.stop();
            } else {
                ++quiet;
                if (auto f = frame(); !f) return f.stop();
            }
        }
        return heard;
    }

    // --- acting ----------------------------------------------------------------------------------

    // Walks to where the action key's ray meets the item, faces it and
    // closes the inventory: the press of F that picks it up comes next.
    Walked<> approachToTake(const ObjectTest& test, const std::string& what) {
        eng::Object* item = find(test);
        if (!item) return stop("no " + what + " to pick up in " + roomText());
        const float reach = kPickUpRay - kReachMargin - 0.05f;
        const RoomGrid g = grid();
        CellSet goal(kGrid * kGrid, 0);
        // Only cells near the item can see it along an axis.
        const eng::Vec3 c = item->position();
        for (int i = gridIndex(c.x - 1.6f); i <= gridIndex(c.x + 1.6f); ++i)
            for (int j = gridIndex(c.z - 1.6f); j <= gridIndex(c.z + 1.6f); ++j)
                if (g.at({i, j}) != Ground::Wall && g.at({i, j}) != Ground::Door &&
                    rayHits(g.point({i, j}), *item, reach, 0.08f))
                    goal[flat({i, j})] = 1;
        const Walked<bool> there = walkTo(goal, what);
        if (!there) return there.stop();
        if (!*there) return stop("no place in reach of " + what + " can be walked to in " + roomText());
        const auto way = rayHits(at(), *item, kPickUpRay);
        if (!way) return stop(what + " is out of reach where the walk ended in " + roomText());
        if (auto f = face(*way); !f) return f;
        const auto hit = physics().raycast(at() + eng::Vec3(0.f, kPickUpRay, 0.f), player().object().forward(),
                                           kPickUpRay);
        if (!hit || !hit->object || !(hit->object == item || hit->object->isDescendantOf(item)))
            return stop("the detective does not face " + what + " in " + roomText());
        return closeInventory();
    }

    Walked<> pickUp(const ObjectTest& test, const std::string& what) override {
        if (auto a = approachToTake(test, what); !a) return a;
        const std::string before = state();
        const MapCell where = cell();
        if (auto t = tap("F"); !t) return t;
        std::vector<std::string> heard;
        auto hearAll = [&]() -> Walked<> {
            auto more = converse();
            if (!more) return more.stop();
            heard.insert(heard.end(), more->begin(), more->end());
            return {};
        };
        // The pick-up takes effect after its animation; a find may open a talk.
        for (int k = 0; k < 120 && state() == before; ++k) {
            if (auto f = frame(); !f) return f;
            if (panel() && (panel()->DialogueActive || panel()->decisionActive))
                if (auto h = hearAll(); !h) return h;
        }
        if (state() == before) return stop("picking up " + what + " in " + roomText() + " changed nothing");
        if (auto h = hearAll(); !h) return h;
        spent.insert({what, {where.column, where.row}});
        note("picked up " + what + " in " + text(where), heard);
        return {};
    }

    // Walks to where a talk or an item use reaches `target`; for a talk,
    // where no other character comes first.
    Walked<> goNear(const eng::Object& target, const std::string& what, bool talk) {
        const float reach = talkReach();
        const RoomGrid g = grid();
        CellSet goal(kGrid * kGrid, 0);
        bool any = false;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const eng::Vec3 p = g.point({i, j});
                if (g.at({i, j}) == Ground::Wall || g.at({i, j}) == Ground::Door) continue;
                if (glm::length(target.position() - p) > reach - kReachMargin) continue;
                if (talk && partnerFrom(p, &target, reach - kReachMargin, reach + kReachMargin) != &target) continue;
                goal[flat({i, j})] = 1;
                any = true;
            }
        if (!any) return stop("nowhere in " + roomText() + " is in reach of " + what);
        const Walked<bool> there = walkTo(goal, what);
        if (!there) return there.stop();
        if (!*there) return stop("no place in reach of " + what + " can be walked to in " + roomText());
        if (glm::length(target.position() - at()) > reach) return stop(what + " is out of reach where the walk ended");
        return {};
    }

    // Turns along the axis nearest to `target`; the action key picks up what
    // it faces first, so never toward a find.
    Walked<> faceToward(const eng::Object& target) {
        auto facesFind = [&](Direction d) {
            const auto hit = physics().raycast(at() + eng::Vec3(0.f, kPickUpRay, 0.f), d.axis(), kPickUpRay);
            return hit && hit->object && hit->object->compareTag("Collectable");
        };
        const eng::Vec3 to = target.position() - at();
        const Direction toward = std::abs(to.x) >= std::abs(to.z) ? (to.x > 0.f ? Direction::PlusX : Direction::MinusX)
                                                                   : (to.z > 0.f ? Direction::PlusZ : Direction::MinusZ);
        std::vector<Direction> ways{toward};
        for (Direction d : Direction::all())
            if (!(d == toward)) ways.push_back(d);
        for (Direction d : ways)
            if (!facesFind(d)) return face(d);
        return {};
    }

    // Walks to where a talk reaches the character before any other, turns
    // as for the talk and closes the inventory: the press of F comes next.
    Walked<> approachToTalk(const ObjectTest& test, const std::string& what) {
        eng::Object* who = find(test);
        if (!who) return stop("no " + what + " in " + roomText());
        if (auto g = goNear(*who, what, true); !g) return g;
        if (auto f = faceToward(*who); !f) return f;
        return closeInventory();
    }

    // F where the detective stands, then whatever it opens heard to its end.
    Walked<> pressAction() {
        if (auto t = tap("F"); !t) return t;
        // A pick-up takes effect after its animation; a find may open a talk.
        for (int k = 0; k < 70; ++k) {
            if (auto f = frame(); !f) return f;
            if (panel() && (panel()->DialogueActive || panel()->decisionActive)) break;
        }
        const auto heard = converse();
        if (!heard) return heard.stop();
        note("pressed F in " + roomText(), *heard);
        return {};
    }

    Walked<> talkTo(const ObjectTest& test, const std::string& what) override {
        if (auto a = approachToTalk(test, what); !a) return a;
        const MapCell where = cell();
        if (auto t = tap("F"); !t) return t;
        const auto heard = converse();
        if (!heard) return heard.stop();
        note("talked to " + what + " in " + text(where), *heard);
        return {};
    }

    Walked<> useItemNear(Items item, const ObjectTest& test, const std::string& what) override {
        eng::Object* target = find(test);
        if (!target) return stop("no " + what + " in " + roomText());
        if (auto g = goNear(*target, what, false); !g) return g;
        if (auto f = faceToward(*target); !f) return f;
        return useItem(item, " near " + what);
    }

    // The item's number key where the detective stands, and what it opens.
    Walked<> useItem(Items item, const std::string& where = "") {
        const auto& items = *player().ActiveItems;
        const auto slot = std::find(items.begin(), items.end(), item);
        if (slot == items.end()) return stop("the inventory holds no " + std::string(ItemName(item)));
        const auto key = slot - items.begin() + 1;
        if (key > Inventory::kSlots) return stop(std::string(ItemName(item)) + " lies beyond the number keys");
        const MapCell here = cell();
        if (auto t = tap(std::to_string(key)); !t) return t;
        if (auto f = frames(2); !f) return f;
        const auto heard = converse();
        if (!heard) return heard.stop();
        note("used " + std::string(ItemName(item)) + where + " in " + text(here), *heard);
        return {};
    }

    Walked<> startRun() {
        for (int k = 0; k < 600; ++k) {
            if (auto f = frame(); !f) return f;
            auto* rc = world().findObjectOfType<RoomController>();
            if (rc && rc->MapBuilt() && rc->activeRoom && world().findObjectOfType<PlayerController>()) {
                if (auto f = frames(3); !f) return f;
                if (auto p = present(); !p) return p;
                started = true;
                log.push_back("started in " + roomText());
                return {};
            }
        }
        return stop("the map was not built");
    }

    void stepDone(const std::string& name) override {
        if (stepHook) stepHook(world().time().time, name);
    }

    // A pack lying in a room the walk passes, taken along when he carries
    // none: it is one more hit he can take in the rooms of gunmen.
    Walked<> packOnTheWay() {
        if (fetchingPack || player().HasItem(Items::Healthpack) || threatIn(cell()) == Threat::Guard) return {};
        const ObjectTest pack = collectableNamed("Healthpack");
        const MapCell here = cell();
        if (spent.count({"a health pack", {here.column, here.row}}) || !find(pack)) return {};
        fetchingPack = true;
        Walked<> took = pickUp(pack, "a health pack");
        if (took)
            if (const Walked<bool> healed = healIfHurt(); !healed) took = healed.stop();
        if (!took) {
            // A pack out of reach is no reason to stop; a death is.
            release();
            spent.insert({"a health pack", {here.column, here.row}});
            if (player().playerDeath) return took;
        }
        fetchingPack = false;
        return {};
    }

    // No pack in hand and one hit from death (or, with `whole`, at full
    // health with gunmen ahead): the nearest pack, used when he is hurt.
    Walked<> fetchPackIfHurt(bool whole = false) {
        if (fetchingPack || (player().PlayerCurrHP != 1 && !whole) || player().HasItem(Items::Healthpack)) return {};
        // Not past gunmen: a trip for a pack that costs the last hit helps nobody.
        if (!hasRoomWith(collectableNamed("Healthpack"), "a health pack", routeCost(Threat::Guard))) return {};
        fetchingPack = true;
        const std::string step = stepName;
        stepName = "fetch a health pack";
        if (auto g = goToRoomWith(collectableNamed("Healthpack"), "a health pack"); !g) return g;
        if (auto p = pickUp(collectableNamed("Healthpack"), "a health pack"); !p) return p;
        if (const Walked<bool> healed = healIfHurt(); !healed) return healed.stop();
        stepName = step;
        fetchingPack = false;
        return {};
    }

    // The first component of this kind in the shown room.
    template <class T>
    const T* shown() {
        const eng::Object* o = find([](const eng::Object& x) { return x.getComponent<T>() != nullptr; });
        return o ? o->getComponent<T>() : nullptr;
    }

    // --- the case script's walker ----------------------------------------------------------------

    Walked<> start() override {
        stepName = "start";
        return startRun();
    }
    Walked<> beginStep(const std::string& name) override {
        stepName = name;
        return fetchPackIfHurt();
    }
    bool hasRoomWith(const ObjectTest& test) override { return hasRoomWith(test, {}); }
    void reopenPassages() override { router.openAll(); }
    void expectEnd() override { endExpected = true; }
    Walked<int> awaitEnd(int n) override {
        for (int k = 0; k < n && endShown() == 0; ++k)
            if (auto f = frame(); !f) return f.stop();
        return endShown();
    }
    CaseFacts facts() override {
        const PlayerController& pc = player();
        const riddleController& r = riddle();
        CaseFacts f;
        if (const auto* twin = shown<PosZwillingDialogue>())
            f.twinAtLastStage =
                !twin->dialogues.empty() && twin->ActiveDialogue + 1 == static_cast<int>(twin->dialogues.size());
        if (const auto* informant = shown<InfromantDialogue>()) f.informantAsked = informant->ActiveDialogue >= 1;
        f.bouncerShown = find(castMember("SkelettNotizbuch")) != nullptr;
        f.moneyFound = r.MoneyFound;
        f.bouncePassword = r.BouncePasswordfound;
        f.savePassword = r.SavePasswordfound;
        f.safeOpened = r.SaveOpened;
        f.recordFound = r.PlatteFound;
        f.holdsMoney = pc.HasItem(Items::Money);
        f.holdsEvidence = pc.HasItem(Items::Evidence);
        f.holdsVinyl = pc.HasItem(Items::Vinyl);
        return f;
    }
    std::string where() override { return roomText(); }
    void note(const std::string& line) override { log.push_back(line); }

    // A reachable room with a matching object, by a route cheaper than
    // `within`; with `what`, one where no such find was made yet.
    bool hasRoomWith(const ObjectTest& test, const std::string& what,
                     int within = std::numeric_limits<int>::max()) {
        const MapRouter::Routes r = router.routes(cell());
        for (int c = 0; c < RoomController::kColumns; ++c)
            for (int row = 0; row < RoomController::kRows; ++row) {
                const auto room = roomAt({c, row});
                if (!room || r.cost[router.index({c, row})] >= within) continue;
                if (!what.empty() && spent.count({what, {c, row}})) continue;
                for (const auto& o : room->dekosetprefab->objects())
                    if (test(*o)) return true;
            }
        return false;
    }

    // --- leaving the game scene ------------------------------------------------------------------

    Walked<> waitFor(const std::function<bool()>& ready, double limit, const std::string& what) {
        return input.waitFor(ready, limit, what);
    }

    // In the menu: the focus moved by Down or Up onto the named button, then Return.
    Walked<> pressMenuButton(const std::string& name) {
        if (auto w = waitFor(
                [&] {
                    for (eng::UiFocusGroup* g : world().findObjectsOfType<eng::UiFocusGroup>())
                        for (const eng::UiButton* b : g->focusables())
                            if (b->object().name() == name) return true;
                    return false;
                },
                30.0, "the menu's button " + name);
            !w)
            return w;
        for (int moves = 0; moves < 12; ++moves) {
            // The focus stops at the ends: Up when the button lies above it.
            const char* key = "Down";
            for (eng::UiFocusGroup* g : world().findObjectsOfType<eng::UiFocusGroup>()) {
                const eng::UiButton* b = g->focused();
                if (b && b->object().name() == name) return tap("Return");
                const auto all = g->focusables();
                const auto at = std::find(all.begin(), all.end(), b);
                const auto wanted = std::find_if(all.begin(), all.end(),
                                                 [&](const eng::UiButton* o) { return o->object().name() == name; });
                if (at != all.end() && wanted != all.end() && wanted < at) key = "Up";
            }
            if (auto t = tap(key); !t) return t;
        }
        return stop("the focus does not come to the menu's button " + name);
    }

    Walked<> backToMenuAndContinue() override {
        stepName = "back to the menu and continue";
        release();
        if (auto c = closeInventory(); !c) return c;
        const bool ending = endExpected;
        endExpected = true;  // no detective while the menu is shown
        if (auto t = tap("Escape"); !t) return t;
        if (auto w = waitFor([&] { return world().sceneName() == kMenuScene; }, 30.0, "the menu"); !w) return w;
        if (auto p = pressMenuButton("ButtonPlayLoad"); !p) return p;
        if (auto w = waitFor([&] { return world().sceneName() == kGameScene; }, 30.0, "the continued game"); !w)
            return w;
        gridRoom = nullptr;
        endExpected = ending;
        if (auto s = startRun(); !s) return s;
        log.push_back("continued in " + roomText());
        stepDone("back to the menu and continue");
        return {};
    }

    Walked<> leaveGame() {
        stepName = "leave the game";
        endExpected = true;
        release();
        if (auto w = waitFor(
                [&] {
                    const auto* hud = kept(hudRef);
                    const auto* screen =
                        hud && hud->EndScreen ? hud->EndScreen->getComponent<GameOverScript>() : nullptr;
                    return screen && screen->a;
                },
                30.0, "the end screen to let go");
            !w)
            return w;
        if (auto t = tap("Return"); !t) return t;
        if (auto w = waitFor([&] { return world().sceneName() == kMenuScene; }, 30.0, "the menu"); !w) return w;
        if (auto p = pressMenuButton("ExitButton"); !p) return p;
        return waitFor([&] { return world().quitRequested(); }, 5.0, "the game to quit");
    }

    // --- the other endings ------------------------------------------------------------------------

    Walked<> shootGoodTwin() {
        if (auto s = start(); !s) return s;
        stepName = "shoot the good twin";
        if (auto a = armed(); !a) return a;
        if (auto g = goToRoomWith(castMember("PosZwillingDialogue"), "the good twin"); !g) return g;
        eng::Object* twin = find(castMember("PosZwillingDialogue"));
        if (!twin) return stop("no good twin in " + roomText());
        if (auto l = lineUp(*twin, "the good twin"); !l) return l;
        endExpected = true;
        for (int shot = 0; shot < 3 && endShown() == 0; ++shot) {
            if (auto t = tap("Space"); !t) return t;
            if (auto s = seconds(2.0 * player().shootduration); !s) return s;
        }
        if (auto w = waitFor([&] { return endShown() != 0; }, 10.0, "an end screen"); !w) return w;
        if (endShown() != 2)
            return stop("the shot at the good twin ended nothing (end id " + std::to_string(endShown()) + ")");
        log.push_back("shot the good twin in " + roomText());
        stepDone(stepName);
        return {};
    }

    Walked<> dieByGuard() {
        if (auto s = start(); !s) return s;
        stepName = "die by a guard";
        shootGunmen = false;
        const ObjectTest gunman = [](const eng::Object& o) { return threatOf(o) == Threat::Guard; };
        if (auto g = goToRoomWith(gunman, "gunmen"); !g) return g;
        endExpected = true;
        // Up to the gunman, and stand in his way until he has shot.
        const double until = world().time().time + 120.0;
        while (endShown() == 0) {
            if (world().time().time > until) return stop("the gunmen of " + roomText() + " never killed the detective");
            eng::Object* guard = find(gunman);
            if (!guard) return stop("no gunman left in " + roomText());
            // A walk cut short still leaves him in the gunman's way.
            (void)goNear(*guard, "a gunman", false);
            if (auto f = faceToward(*guard); !f) return f;
            if (auto s = seconds(1.0); !s) return s;
        }
        if (endShown() != 1) return stop("the walk among gunmen ended with end id " + std::to_string(endShown()));
        log.push_back("killed in " + roomText());
        stepDone(stepName);
        return {};
    }

    // Runs one public call: a stop becomes the failure, naming the step.
    template <class F>
    bool guarded(F&& f) {
        if (!failure.empty()) return false;
        Walked<> walked = started && world().sceneName() == kGameScene ? present() : Walked<>{};
        if (walked) walked = f();
        if (walked) return true;
        release();
        failure = "step \"" + stepName + "\": " + walked.why();
        return false;
    }
};

StoryWalker::StoryWalker(GameRun& run) : StoryWalker(run, Limits{}) {}
StoryWalker::StoryWalker(GameRun& run, Limits limits) : impl_(std::make_unique<Impl>(run, limits)) {}
StoryWalker::~StoryWalker() = default;

bool StoryWalker::playStory(int menuAfter) {
    return impl_->guarded([&] { return playCase(*impl_, menuAfter); });
}
void StoryWalker::onStep(StepHook hook) { impl_->stepHook = std::move(hook); }
bool StoryWalker::backToMenuAndContinue() {
    return impl_->guarded([&] { return impl_->backToMenuAndContinue(); });
}
bool StoryWalker::shootGoodTwin() {
    return impl_->guarded([&] { return impl_->shootGoodTwin(); });
}
bool StoryWalker::dieByGuard() {
    return impl_->guarded([&] { return impl_->dieByGuard(); });
}
bool StoryWalker::leaveGame() {
    return impl_->guarded([&] { return impl_->leaveGame(); });
}
int StoryWalker::healsUsed() const { return impl_->heals; }
bool StoryWalker::start() {
    return impl_->guarded([&] { return impl_->startRun(); });
}
bool StoryWalker::goToRoomWith(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "go to " + what;
    return impl_->guarded([&] { return impl_->goToRoomWith(test, what); });
}
bool StoryWalker::pickUp(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "pick up " + what;
    return impl_->guarded([&] { return impl_->pickUp(test, what); });
}
bool StoryWalker::talkTo(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "talk to " + what;
    return impl_->guarded([&] { return impl_->talkTo(test, what); });
}
bool StoryWalker::approachToTake(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "walk up to " + what;
    return impl_->guarded([&] { return impl_->approachToTake(test, what); });
}
bool StoryWalker::approachToTalk(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "walk up to " + what;
    return impl_->guarded([&] { return impl_->approachToTalk(test, what); });
}
bool StoryWalker::pressAction() {
    impl_->stepName = "press F";
    return impl_->guarded([&] { return impl_->pressAction(); });
}
bool StoryWalker::useItemNear(Items item, const ObjectTest& test, const std::string& what) {
    impl_->stepName = "use " + std::string(ItemName(item)) + " near " + what;
    return impl_->guarded([&] { return impl_->useItemNear(item, test, what); });
}

bool StoryWalker::useItem(Items item) {
    impl_->stepName = "use " + std::string(ItemName(item));
    return impl_->guarded([&] { return impl_->useItem(item); });
}

bool StoryWalker::failed() const { return !impl_->failure.empty(); }
const std::string& StoryWalker::failure() const { return impl_->failure; }
const std::vector<std::string>& StoryWalker::log() const { return impl_->log; }
int StoryWalker::endId() const { return impl_->endShown(); }
int StoryWalker::opponentRoomsEntered() const { return impl_->opponentRooms; }
int StoryWalker::guardRoomsEntered() const { return impl_->guardRooms; }
MapCell StoryWalker::cell() const { return impl_->cell(); }
double StoryWalker::gameSeconds() const { return impl_->run.world().time().time; }

}  // namespace tolvane
