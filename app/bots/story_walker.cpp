#include "app/bots/story_walker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <utility>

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
#include "world/Dekoset.h"
#include "world/Direction.h"
#include "world/RoomController.h"

namespace tolvane {

namespace {

// The walk cannot go on: the reason travels up to the public call.
struct Stop {
    std::string why;
};
[[noreturn]] void stop(std::string why) { throw Stop{std::move(why)}; }

std::string text(MapCell c) { return "[" + std::to_string(c.column) + "," + std::to_string(c.row) + "]"; }

// Opponents: what shoots, bites, rolls or hits the detective in its room.
// Gunmen are the worst of them; the skeleton bouncer only hits who walks
// into him. Dogs, hoppers, gliders, wanderers and chasers by what they
// carry, tagged or not.
enum class Threat { None = 0, Skeleton = 1, Hazard = 2, Guard = 3 };
Threat threatOf(const eng::Object& o) {
    if (o.getComponent<Patroll>() || o.getComponent<PatrollingEnemy>() || o.getComponent<Enemy_Patrouling>() ||
        (o.compareTag("Enemy") && !o.getComponent<DialogueTrigger>()))
        return Threat::Guard;
    if (o.compareTag("Dog") || o.compareTag("Ball") || IsOpponent(o)) return Threat::Hazard;
    if (o.compareTag("Skellet")) return Threat::Skeleton;
    return Threat::None;
}
// What entering a room of that threat costs a route, in rooms.
int routeCost(Threat t) {
    constexpr int kCost[] = {1, 20, 200, 1000};
    return kCost[static_cast<int>(t)];
}
const char* threatText(Threat t) {
    constexpr const char* kText[] = {"", "the skeleton bouncer", "dogs or rolling balls", "gunmen"};
    return kText[static_cast<int>(t)];
}

void forEachBelow(eng::Object& root, const std::function<void(eng::Object&)>& f) {
    f(root);
    for (eng::Object* child : root.children()) forEachBelow(*child, f);
}

// --- the grid of a room ------------------------------------------------------------------------

constexpr float kReach = 4.3f;  // the detective's centre stays inside this square of the room
constexpr float kGridStep = 0.1f;
constexpr int kGrid = 87;        // cells a side: -kReach .. kReach
constexpr float kSpare = 0.08f;  // what a path keeps clear around the detective's body
constexpr float kDoorZone = 0.75f;   // this close to a door's face, facing it changes the room
constexpr float kDoorHalfWidth = 0.7f;
constexpr float kStandOff = 1.0f;    // where a walk through a door starts, from its face
constexpr float kReachMargin = 0.15f;  // kept inside a reach, for where a walk really ends
constexpr float kPickUpRay = 1.0f;     // the action key's ray: 1.0 up, 1.0 long
constexpr float kDoorRayHeight = 0.5f;

// Danger: where a hazard runs or a dog starts its run; walked only when
// there is no other way.
enum class Ground : uint8_t { Free, Tight, Danger, Door, Wall };

float gridAt(int i) { return -kReach + static_cast<float>(i) * kGridStep; }
int gridIndex(float v) {
    return std::clamp(static_cast<int>(std::lround((v + kReach) / kGridStep)), 0, kGrid - 1);
}

struct GridCell {
    int i = 0, j = 0;  // x, z
    bool operator==(const GridCell&) const = default;
};

// Along a way (signed) and across it.
float along(eng::Vec3 p, Direction d) { return p.x * d.axis().x + p.z * d.axis().z; }
float across(eng::Vec3 p, Direction d) { return d.axis().x != 0.f ? p.z : p.x; }

struct DoorInfo {
    Direction way;
    eng::Object* door;
    float face;     // along the way, the door's face toward the room
    float lateral;  // across the way, the door's middle
};

struct RoomGrid {
    std::vector<Ground> ground = std::vector<Ground>(kGrid * kGrid, Ground::Wall);
    float y = 0.f;
    Ground at(GridCell c) const { return ground[static_cast<size_t>(c.i * kGrid + c.j)]; }
    Ground& at(GridCell c) { return ground[static_cast<size_t>(c.i * kGrid + c.j)]; }
    eng::Vec3 point(GridCell c) const { return {gridAt(c.i), y, gridAt(c.j)}; }
    static GridCell cellOf(eng::Vec3 p) { return {gridIndex(p.x), gridIndex(p.z)}; }
};

using CellSet = std::vector<char>;  // kGrid * kGrid flags
size_t flat(GridCell c) { return static_cast<size_t>(c.i * kGrid + c.j); }

// A stretch walked along one way, up to `to` along it.
struct Leg {
    Direction way;
    float to;
};

// The cheapest path of moves along the axes from `from` to any cell of
// `goal`: each cell costs 1, a tight one more, a door's zone much more, a
// turn a little; walls only around the start (the detective may be
// touching something). Empty when there is none.
std::vector<GridCell> planPath(const RoomGrid& g, GridCell from, const CellSet& goal) {
    constexpr int kDirs = 4;
    constexpr GridCell kSteps[kDirs] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};  // by side: +x, -z, -x, +z
    const size_t states = static_cast<size_t>(kGrid * kGrid * (kDirs + 1));
    std::vector<int> cost(states, std::numeric_limits<int>::max());
    std::vector<int> previous(states, -1);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    auto state = [](GridCell c, int dir) { return (c.i * kGrid + c.j) * (kDirs + 1) + dir; };
    const int first = state(from, kDirs);
    cost[static_cast<size_t>(first)] = 0;
    open.push({0, first});
    int found = -1;
    while (!open.empty()) {
        auto [c0, s] = open.top();
        open.pop();
        if (c0 != cost[static_cast<size_t>(s)]) continue;
        const int cellIndex = s / (kDirs + 1), dir = s % (kDirs + 1);
        const GridCell here{cellIndex / kGrid, cellIndex % kGrid};
        if (goal[flat(here)] && g.at(here) != Ground::Wall) {
            found = s;
            break;
        }
        for (int d = 0; d < kDirs; ++d) {
            const GridCell next{here.i + kSteps[d].i, here.j + kSteps[d].j};
            if (next.i < 0 || next.j < 0 || next.i >= kGrid || next.j >= kGrid) continue;
            int step = 10;
            switch (g.at(next)) {
                case Ground::Free: break;
                case Ground::Tight: step += 40; break;
                case Ground::Danger: step += 500; break;
                case Ground::Door: step += 2000; break;
                case Ground::Wall:
                    if (std::abs(next.i - from.i) + std::abs(next.j - from.j) > 3) continue;
                    step += 400;
                    break;
            }
            if (dir != kDirs && dir != d) step += 30;
            const int ns = state(next, d);
            if (c0 + step < cost[static_cast<size_t>(ns)]) {
                cost[static_cast<size_t>(ns)] = c0 + step;
                previous[static_cast<size_t>(ns)] = s;
                open.push({c0 + step, ns});
            }
        }
    }
    std::vector<GridCell> path;
    for (int s = found; s >= 0; s = previous[static_cast<size_t>(s)]) {
        const int cellIndex = s / (kDirs + 1);
        path.push_back({cellIndex / kGrid, cellIndex % kGrid});
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<Leg> legsOf(const std::vector<GridCell>& path) {
    std::vector<Leg> legs;
    for (size_t k = 1; k < path.size(); ++k) {
        const int di = path[k].i - path[k - 1].i, dj = path[k].j - path[k - 1].j;
        const Direction way = di > 0 ? Direction::PlusX
                              : di < 0 ? Direction::MinusX
                              : dj > 0 ? Direction::PlusZ
                                       : Direction::MinusZ;
        const eng::Vec3 p{gridAt(path[k].i), 0.f, gridAt(path[k].j)};
        if (!legs.empty() && legs.back().way == way)
            legs.back().to = along(p, way);
        else
            legs.push_back({way, along(p, way)});
    }
    return legs;
}

const char* keyOf(Direction d) {
    constexpr const char* kKeys[] = {"D", "S", "A", "W"};  // by side: +x, -z, -x, +z
    return kKeys[d.side()];
}

}  // namespace

ObjectTest collectableNamed(std::string name) {
    return [name = std::move(name)](const eng::Object& o) {
        const auto* c = o.getComponent<collectable>();
        return c && c->Name == name;
    };
}

ObjectTest castMember(std::string className) {
    return [className = std::move(className)](const eng::Object& o) {
        for (const DialogueTrigger* t : o.getComponents<DialogueTrigger>())
            if (t->className() == className) return true;
        return false;
    };
}

struct StoryWalker::Impl {
    GameRun& run;
    Limits limits;
    std::string failure;
    std::vector<std::string> log;
    std::string stepName = "start";
    int opponentRooms = 0;
    int guardRooms = 0;
    bool endExpected = false;
    std::string held;  // the direction key held down
    // Passages found closed (a door that cannot be reached from where the
    // room was entered): cell and side. Opened again when a bouncer leaves.
    std::set<std::pair<std::pair<int, int>, int>> closed;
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

    Impl(GameRun& r, Limits l) : run(r), limits(l) {}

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
    PlayerController& player() {
        auto* pc = kept(playerRef);
        if (!pc) stop("the scene has no detective");
        return *pc;
    }
    RoomController& rooms() {
        auto* rc = kept(roomsRef);
        if (!rc) stop("the scene has no map");
        return *rc;
    }
    riddleController& riddle() {
        auto* r = player().riddleC.get();
        if (!r) stop("the detective has no riddle controller");
        return *r;
    }
    DialogueUI* panel() { return player().dialogueUI.get(); }
    eng::PhysicsWorld& physics() {
        auto* p = world().system<eng::PhysicsWorld>();
        if (!p) stop("the run has no physics");
        return *p;
    }
    MapCell cell() {
        const auto& c = rooms().currRoom;
        return c && c->size() >= 2 ? MapCell{(*c)[0], (*c)[1]} : MapCell{-1, -1};
    }
    eng::Object* room() { return rooms().activeRoom.get(); }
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
        if (title == "CASE CLOSED") return 3;
        if (ending.rfind("YOU WERE KILLED", 0) == 0) return 1;
        if (ending.rfind("YOU KILLED", 0) == 0) return 2;
        return -1;
    }

    // --- time ------------------------------------------------------------------------------------

    void frame() {
        run.frame(limits.frameTime);
        if (world().time().time > limits.gameSeconds) stop("out of game time");
        if (!endExpected && world().sceneName() == kGameScene) {
            if (const int end = endShown()) stop("the game ended with end id " + std::to_string(end));
            if (player().playerDeath) stop("the detective died in " + roomText());
        }
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) frame();
    }
    void seconds(double s) {
        const double until = world().time().time + s;
        while (world().time().time < until) frame();
    }

    // --- keys ------------------------------------------------------------------------------------

    void hold(Direction d) {
        const std::string key = keyOf(d);
        if (held == key) return;
        if (!held.empty()) run.keyUp(held);
        run.keyDown(key);
        held = key;
    }
    void release() {
        if (held.empty()) return;
        run.keyUp(held);
        held.clear();
    }
    void tap(const std::string& key) {
        run.keyDown(key);
        frame();
        run.keyUp(key);
        frame();
    }
    void closeInventory() {
        if (player().Inventory && player().Inventory->InvActive) tap("I");
    }

    // Just in at the door of gunmen, armed: a moment to shoot the ones who
    // cross his lines, so that the room is safe the next time he comes by.
    // Not where a gunman stands whom bullets do not remove: there every
    // moment in his sight is a risk for nothing.
    void holdTheDoor() {
        if (!shootGunmen || !player().GunCollected || find([](const eng::Object& o) {
                return threatOf(o) == Threat::Guard && !shootable(o);
            }))
            return;
        const double until = world().time().time + 2.5;
        while (world().time().time < until && player().GunCurrBullets > 0)
            if (!shootIfInLine()) frame();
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
    bool shootIfInLine() {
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
            if (!turnTo(d)) return true;
            // The bullet leaves from the gun, not from the eyes: fire only when it meets him too.
            const eng::Vec3 from = pc.bulletAnchor ? pc.bulletAnchor->position() : at() + eng::Vec3(0.f, muzzle, 0.f);
            const auto aim = physics().raycast(from, d.axis(), 9.f);
            if (!aim || !aim->object || !(aim->object == o || aim->object->isDescendantOf(o))) return true;
            tap("Space");
            seconds(1.2 * pc.shootduration);
            ++gunmenShot;
            log.push_back("fired at a gunman in " + roomText());
            return true;
        }
        return false;
    }

    // One hit from death with a pack at hand: the pack's key, where he
    // stands. True when it was used (the direction key is let go for it).
    bool healIfHurt() {
        PlayerController& pc = player();
        if (pc.PlayerCurrHP != 1 || pc.playerDeath || !pc.HasItem(Items::Healthpack)) return false;
        if (panel() && (panel()->DialogueActive || panel()->decisionActive)) return false;
        const auto& items = *pc.ActiveItems;
        const auto slot = std::find(items.begin(), items.end(), Items::Healthpack) - items.begin() + 1;
        if (slot > Inventory::kSlots) return false;
        release();
        closeInventory();
        tap(std::to_string(slot));
        frames(2);
        closeInventory();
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
            out.push_back({way, door, face, across(p, way)});
        }
        return out;
    }

    // The room's solid colliders as the queries place them now, less the
    // detective and bullets in flight.
    struct Obstacle {
        eng::PlacedShape shape;
        float reach;      // round the shape's centre, across the floor
        float low, high;  // what it spans in height
    };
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
    void markDanger(RoomGrid& g, float clear) {
        auto mark = [&](auto&& inside) {
            for (int i = 0; i < kGrid; ++i)
                for (int j = 0; j < kGrid; ++j) {
                    Ground& ground = g.at({i, j});
                    if (ground == Ground::Free || ground == Ground::Tight)
                        if (inside(eng::Vec3(gridAt(i), 0.f, gridAt(j)))) ground = Ground::Danger;
                }
        };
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
        // The detective as three spheres up his capsule.
        constexpr float kHeights[] = {0.40f, 0.85f, 1.30f};
        for (const Obstacle& o : obstacles()) {
            const float around = o.reach + clear;
            const int i0 = gridIndex(o.shape.position.x - around), i1 = gridIndex(o.shape.position.x + around);
            const int j0 = gridIndex(o.shape.position.z - around), j1 = gridIndex(o.shape.position.z + around);
            for (const float h : kHeights) {
                const float y = g.y + h;
                if (y + clear < o.low || y - clear > o.high) continue;
                for (int i = i0; i <= i1; ++i)
                    for (int j = j0; j <= j1; ++j) {
                        Ground& ground = g.at({i, j});
                        if (ground == Ground::Wall) continue;
                        const float d = eng::distanceToShape(o.shape, {gridAt(i), y, gridAt(j)});
                        if (d <= body + 0.02f)
                            ground = Ground::Wall;
                        else if (d <= clear)
                            ground = Ground::Tight;
                    }
            }
        }
        markDanger(g, body + kSpare);
        for (const DoorInfo& d : doors())
            for (int i = 0; i < kGrid; ++i)
                for (int j = 0; j < kGrid; ++j) {
                    const eng::Vec3 p = g.point({i, j});
                    Ground& ground = g.at({i, j});
                    if (ground != Ground::Wall && along(p, d.way) > d.face - kDoorZone &&
                        std::abs(across(p, d.way) - d.lateral) < kDoorHalfWidth + clear)
                        ground = Ground::Door;
                }
        cachedGrid = g;
        gridRoom = r;
        gridFrame = run.framesRun();
        return g;
    }

    // A blocked leg: the walk plans again from where the detective stands.
    struct Blocked {};

    void walkLegs(const std::vector<Leg>& legs) {
        const float stride = moveStep();
        for (const Leg& leg : legs) {
            if (leg.to - along(at(), leg.way) <= stride) continue;
            hold(leg.way);
            float best = leg.to - along(at(), leg.way);
            int still = 0;
            while (leg.to - along(at(), leg.way) > stride) {
                frame();
                if (healIfHurt() || shootIfInLine()) hold(leg.way);
                const float left = leg.to - along(at(), leg.way);
                if (left < best - 0.005f) {
                    best = left;
                    still = 0;
                } else if (++still > 40) {
                    release();
                    frames(2);
                    throw Blocked{};
                }
            }
        }
        release();
        frames(2);  // the release lands and the body stands
    }

    // Walks to any cell of `goal` (cells of a grid of this room). False when
    // no path leads there; stops when the way keeps being blocked.
    bool walkTo(const CellSet& goal, const std::string& what) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const RoomGrid g = grid(attempt > 0);
            const GridCell here = RoomGrid::cellOf(at());
            if (goal[flat(here)] && g.at(here) != Ground::Wall) return true;
            const auto path = planPath(g, here, goal);
            if (path.empty()) {
                if (attempt == 0) continue;  // measured again: the kept grid may be out of date
                return false;
            }
            try {
                walkLegs(legsOf(path));
            } catch (const Blocked&) {
                continue;
            }
            const GridCell end = path.back();
            const eng::Vec3 p = at();
            if (std::abs(p.x - gridAt(end.i)) < 0.08f && std::abs(p.z - gridAt(end.j)) < 0.08f) return true;
        }
        if (player().PlayerCurrHP <= 0) stop("the detective died in " + roomText());
        stop("the way to " + what + " in " + roomText() + " kept being blocked");
    }

    void face(Direction d) {
        if (!turnTo(d)) stop("the detective does not turn in " + roomText());
    }
    // False when he would not turn (held by a shot or a hit).
    bool turnTo(Direction d) {
        const eng::Vec3 axis = d.axis();
        auto facing = [&] {
            const eng::Vec3 f = player().object().forward();
            return f.x * axis.x + f.z * axis.z;
        };
        if (facing() > 0.999f) return true;
        hold(d);
        frame();
        release();
        for (int k = 0; k < 40 && facing() <= 0.999f; ++k) frame();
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
        signed char& known = threatCells[cellIndex(c)];
        if (known < 0) {
            Threat worst = Threat::None;
            if (const auto r = roomAt(c))
                for (const auto& o : r->dekosetprefab->objects()) worst = std::max(worst, threatOf(*o));
            known = static_cast<signed char>(worst);
        }
        return static_cast<Threat>(known);
    }
    bool holdsOpponents(MapCell c) { return threatIn(c) != Threat::None; }

    // Route costs from `from` to every cell: a room costs 1, one with
    // opponents by the worst of them; passages found closed are left out.
    struct Routes {
        std::vector<int> cost;
        std::vector<int> via;  // the side walked into the cell, -1 at the start
    };
    static size_t cellIndex(MapCell c) { return static_cast<size_t>(c.column * RoomController::kRows + c.row); }
    Routes routes(MapCell from) {
        const size_t n = static_cast<size_t>(RoomController::kColumns * RoomController::kRows);
        Routes r{std::vector<int>(n, std::numeric_limits<int>::max()), std::vector<int>(n, -1)};
        using Entry = std::pair<int, std::pair<int, int>>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        r.cost[cellIndex(from)] = 0;
        open.push({0, {from.column, from.row}});
        while (!open.empty()) {
            const auto [c0, where] = open.top();
            open.pop();
            const MapCell here{where.first, where.second};
            if (c0 != r.cost[cellIndex(here)]) continue;
            for (Direction way : Direction::all()) {
                if (!linked(here, way) || closed.count({{here.column, here.row}, way.side()})) continue;
                const MapCell next = beyond(here, way);
                const int c1 = c0 + routeCost(threatIn(next));
                if (c1 < r.cost[cellIndex(next)]) {
                    r.cost[cellIndex(next)] = c1;
                    r.via[cellIndex(next)] = way.side();
                    open.push({c1, {next.column, next.row}});
                }
            }
        }
        return r;
    }
    // The first door of the route to `to`; nothing when there is no route.
    std::optional<Direction> firstDoor(MapCell from, MapCell to) {
        const Routes r = routes(from);
        if (r.cost[cellIndex(to)] == std::numeric_limits<int>::max()) return std::nullopt;
        MapCell c = to;
        std::optional<Direction> way;
        while (!(c == from)) {
            way = Direction::fromSide(r.via[cellIndex(c)]);
            c = beyond(c, way->opposite());
        }
        return way;
    }

    // Through the door of this room on `way`; false when it cannot be reached.
    bool passDoor(Direction way) {
        std::optional<DoorInfo> door;
        for (const DoorInfo& d : doors())
            if (d.way == way) door = d;
        if (!door) return false;
        CellSet goal(kGrid * kGrid, 0);
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const eng::Vec3 p{gridAt(i), 0.f, gridAt(j)};
                const float off = door->face - along(p, way);
                if (std::abs(across(p, way) - door->lateral) < 0.06f && off > kStandOff - 0.15f &&
                    off < kStandOff + 0.15f)
                    goal[flat({i, j})] = 1;
            }
        if (!walkTo(goal, "the door " + std::to_string(way.door()))) return false;
        const auto before = rooms().currRoom;
        hold(way);
        for (int k = 0; rooms().currRoom == before; ++k) {
            if (k > 180) {
                release();
                stop("walking into the door " + std::to_string(way.door()) + " of " + roomText() +
                     " changes no room");
            }
            frame();
            if (healIfHurt()) hold(way);
        }
        release();
        gridRoom = nullptr;  // a new instance may take the old one's place in memory
        frames(3);  // the new room first runs and is traced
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
            if (worst == Threat::Guard) holdTheDoor();
        }
        return true;
    }

    void goTo(MapCell target) {
        for (int moves = 0; !(cell() == target); ++moves) {
            if (moves > 300) stop("no end to the walk to " + text(target));
            const auto way = firstDoor(cell(), target);
            if (!way) stop("no way from " + roomText() + " to " + text(target));
            const MapCell from = cell();
            // Into gunmen without a pack: one first, if one lies on this side of them.
            if (threatIn(beyond(from, *way)) == Threat::Guard) {
                fetchPackIfHurt(true);
                if (!(cell() == from)) continue;
            }
            if (passDoor(*way)) {
                packOnTheWay();
                continue;
            }
            // A gunman may stand in the way for a while: wait, and try again.
            // Opponents move: one may have stood in the way for a while. The next try
            // without stopping to shoot, as the turns may be what kept him from the door.
            if (threatIn(from) != Threat::None && (retries[{from.column, from.row}]++) < 3) {
                seconds(1.0);
                const bool shooting = shootGunmen;
                shootGunmen = false;
                const bool passed = passDoor(*way);
                shootGunmen = shooting;
                if (passed) packOnTheWay();
                continue;
            }
            if (find(isSkeleton) && !skeletonsHit.count({from.column, from.row})) {
                passSkeleton();
                continue;
            }
            closed.insert({{from.column, from.row}, way->side()});
        }
    }

    MapCell beyond(MapCell c, Direction way) { return {c.column + way.step().column, c.row + way.step().row}; }
    bool linked(MapCell c, Direction way) {
        return (doorsOf(c) & way.door()) && (doorsOf(beyond(c, way)) & way.opposite().door());
    }

    // Walks to where `target` stands in line along an axis at the height of
    // the gun, with nothing between, and faces it.
    void lineUp(eng::Object& target, const std::string& what) {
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
        if (!walkTo(goal, "a shot at " + what)) stop("no place in " + roomText() + " has " + what + " in line");
        const auto way = inLine(at());
        if (!way) stop(what + " is out of line where the walk ended in " + roomText());
        face(*way);
    }

    // The gun with a bullet in it, fetched from the nearest room that has one.
    void armed() {
        if (player().GunCollected && player().GunCurrBullets >= 1) return;
        const MapCell home = cell();
        goToRoomWith(collectableNamed("Gun"), "the gun");
        pickUp(collectableNamed("Gun"), "the gun");
        goTo(home);
    }

    // The skeleton bouncer stands in the way: a shot, and his room shown
    // anew puts him aside.
    static bool isSkeleton(const eng::Object& o) { return o.getComponent<skelett>() != nullptr; }
    void passSkeleton() {
        const MapCell home = cell();
        skeletonsHit.insert({home.column, home.row});
        armed();
        eng::Object* skeleton = find(isSkeleton);
        if (!skeleton) stop("the skeleton bouncer of " + roomText() + " is gone");
        lineUp(*skeleton, "the skeleton bouncer");
        Game* game = world().findObjectOfType<Game>();
        for (int shot = 0; shot < 3 && !(game && game->CurrentRoomValue() == 8); ++shot) {
            tap("Space");
            // A shot holds the detective still for a while.
            seconds(2.0 * player().shootduration);
        }
        if (!(game && game->CurrentRoomValue() == 8)) stop("the skeleton bouncer of " + roomText() + " took no hit");
        log.push_back("shot the skeleton bouncer in " + text(home));
        if (!refreshRoom()) stop("could not leave " + roomText() + " and come back to it another way");
        std::erase_if(closed, [&](const auto& c) { return c.first == std::make_pair(home.column, home.row); });
    }

    // Out and back in by another way than straight back: the room is built
    // anew from its recorded state.
    bool refreshRoom() {
        const MapCell home = cell();
        for (Direction a : Direction::all()) {
            if (!linked(home, a) || holdsOpponents(beyond(home, a)) || !passDoor(a)) continue;
            const MapCell x = cell();
            for (Direction b : Direction::all()) {
                if (b == a.opposite() || !linked(x, b) || holdsOpponents(beyond(x, b)) || !passDoor(b)) continue;
                return passDoor(b.opposite()) && passDoor(a.opposite());
            }
            if (!passDoor(a.opposite())) return false;
        }
        return false;
    }

    void goToRoomWith(const ObjectTest& test, const std::string& what) {
        for (int tries = 0; tries < 20; ++tries) {
            const Routes r = routes(cell());
            std::optional<MapCell> best;
            int bestCost = std::numeric_limits<int>::max();
            for (int c = 0; c < RoomController::kColumns; ++c)
                for (int row = 0; row < RoomController::kRows; ++row) {
                    const MapCell m{c, row};
                    const auto room = roomAt(m);
                    if (!room || spent.count({what, {c, row}})) continue;
                    const auto& objects = room->dekosetprefab->objects();
                    if (std::none_of(objects.begin(), objects.end(), [&](const auto& o) { return test(*o); }))
                        continue;
                    if (r.cost[cellIndex(m)] < bestCost) {
                        bestCost = r.cost[cellIndex(m)];
                        best = m;
                    }
                }
            if (!best) stop("no room on the map holds " + what + " (or none can be reached)");
            goTo(*best);
            if (cell() == *best) return;
        }
        stop("could not reach a room with " + what);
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

    // A talk or an item use with the panel, to its end: the right answer of
    // each stage, Space for each line. The names of the characters heard.
    std::vector<std::string> converse() {
        std::vector<std::string> heard;
        auto hear = [&](DialogueUI& ui) {
            if (DialogueTrigger* t = ui.activeTrigger.get()) {
                const std::string name(t->className());
                if (heard.empty() || heard.back() != name) heard.push_back(name);
            }
        };
        const double until = world().time().time + 120.0;
        for (int quiet = 0; quiet < 8;) {
            if (world().time().time > until) stop("a talk in " + roomText() + " does not end");
            DialogueUI* ui = panel();
            if (ui && ui->decisionActive) {
                quiet = 0;
                hear(*ui);
                const int right = ui->activedialogue ? ui->activedialogue->rightSentence : 1;
                tap(std::to_string(std::clamp(right, 1, 4)));
            } else if (ui && ui->DialogueActive) {
                quiet = 0;
                hear(*ui);
                frames(4);
                tap("Space");
            } else {
                ++quiet;
                frame();
            }
        }
        return heard;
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

    // --- acting ----------------------------------------------------------------------------------

    void pickUp(const ObjectTest& test, const std::string& what) {
        eng::Object* item = find(test);
        if (!item) stop("no " + what + " to pick up in " + roomText());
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
        if (!walkTo(goal, what)) stop("no place in reach of " + what + " can be walked to in " + roomText());
        const auto way = rayHits(at(), *item, kPickUpRay);
        if (!way) stop(what + " is out of reach where the walk ended in " + roomText());
        face(*way);
        const auto hit = physics().raycast(at() + eng::Vec3(0.f, kPickUpRay, 0.f), player().object().forward(),
                                           kPickUpRay);
        if (!hit || !hit->object || !(hit->object == item || hit->object->isDescendantOf(item)))
            stop("the detective does not face " + what + " in " + roomText());
        closeInventory();
        const std::string before = state();
        const MapCell where = cell();
        tap("F");
        std::vector<std::string> heard;
        // The pick-up takes effect after its animation; a find may open a talk.
        for (int k = 0; k < 120 && state() == before; ++k) {
            frame();
            if (panel() && (panel()->DialogueActive || panel()->decisionActive)) {
                auto more = converse();
                heard.insert(heard.end(), more.begin(), more.end());
            }
        }
        if (state() == before) stop("picking up " + what + " in " + roomText() + " changed nothing");
        auto more = converse();
        heard.insert(heard.end(), more.begin(), more.end());
        spent.insert({what, {where.column, where.row}});
        note("picked up " + what + " in " + text(where), heard);
    }

    // Walks to where a talk or an item use reaches `target`; for a talk,
    // where no other character comes first.
    void goNear(const eng::Object& target, const std::string& what, bool talk) {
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
        if (!any) stop("nowhere in " + roomText() + " is in reach of " + what);
        if (!walkTo(goal, what)) stop("no place in reach of " + what + " can be walked to in " + roomText());
        if (glm::length(target.position() - at()) > reach) stop(what + " is out of reach where the walk ended");
    }

    // Turns along the axis nearest to `target`; the action key picks up what
    // it faces first, so never toward a find.
    void faceToward(const eng::Object& target) {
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
            if (!facesFind(d)) {
                face(d);
                return;
            }
    }

    void talkTo(const ObjectTest& test, const std::string& what) {
        eng::Object* who = find(test);
        if (!who) stop("no " + what + " in " + roomText());
        goNear(*who, what, true);
        faceToward(*who);
        closeInventory();
        const MapCell where = cell();
        tap("F");
        note("talked to " + what + " in " + text(where), converse());
    }

    void useItemNear(Items item, const ObjectTest& test, const std::string& what) {
        eng::Object* target = find(test);
        if (!target) stop("no " + what + " in " + roomText());
        goNear(*target, what, false);
        faceToward(*target);
        useItem(item, " near " + what);
    }

    // The item's number key where the detective stands, and what it opens.
    void useItem(Items item, const std::string& where = "") {
        const auto& items = *player().ActiveItems;
        const auto slot = std::find(items.begin(), items.end(), item);
        if (slot == items.end()) stop("the inventory holds no " + std::string(ItemName(item)));
        const auto key = slot - items.begin() + 1;
        if (key > Inventory::kSlots) stop(std::string(ItemName(item)) + " lies beyond the number keys");
        const MapCell here = cell();
        tap(std::to_string(key));
        frames(2);
        note("used " + std::string(ItemName(item)) + where + " in " + text(here), converse());
    }

    void startRun() {
        for (int k = 0; k < 600; ++k) {
            frame();
            auto* rc = world().findObjectOfType<RoomController>();
            if (rc && rc->MapBuilt() && rc->activeRoom && world().findObjectOfType<PlayerController>()) {
                frames(3);
                log.push_back("started in " + roomText());
                return;
            }
        }
        stop("the map was not built");
    }

    // --- the story -------------------------------------------------------------------------------

    // One step of the case: to the nearest room with `where`, there the act,
    // and then `done` must hold.
    enum class Act { PickUp, Talk, Use };
    struct Step {
        const char* name;
        Act act;
        ObjectTest where;
        const char* what;
        std::function<bool()> done;
        const char* notDone;
        Items item = Items::Notepad;  // what a Use uses
    };
    void take(const Step& s) {
        stepName = s.name;
        fetchPackIfHurt();
        goToRoomWith(s.where, s.what);
        switch (s.act) {
            case Act::PickUp: pickUp(s.where, s.what); break;
            case Act::Talk: talkTo(s.where, s.what); break;
            case Act::Use: useItemNear(s.item, s.where, s.what); break;
        }
        if (!s.done()) stop(std::string(s.notDone) + " (in " + roomText() + ")");
        stepDone(s.name);
    }
    void stepDone(const std::string& name) {
        if (stepHook) stepHook(world().time().time, name);
    }

    // A pack lying in a room the walk passes, taken along when he carries
    // none: it is one more hit he can take in the rooms of gunmen.
    void packOnTheWay() {
        if (fetchingPack || player().HasItem(Items::Healthpack) || threatIn(cell()) == Threat::Guard) return;
        const ObjectTest pack = collectableNamed("Healthpack");
        const MapCell here = cell();
        if (spent.count({"a health pack", {here.column, here.row}}) || !find(pack)) return;
        fetchingPack = true;
        try {
            pickUp(pack, "a health pack");
            healIfHurt();
        } catch (const Stop&) {
            release();
            spent.insert({"a health pack", {here.column, here.row}});
            if (player().playerDeath) throw;
        }
        fetchingPack = false;
    }

    // No pack in hand and one hit from death (or, with `whole`, at full
    // health with gunmen ahead): the nearest pack, used when he is hurt.
    void fetchPackIfHurt(bool whole = false) {
        if (fetchingPack || (player().PlayerCurrHP != 1 && !whole) || player().HasItem(Items::Healthpack)) return;
        // Not past gunmen: a trip for a pack that costs the last hit helps nobody.
        if (!hasRoomWith(collectableNamed("Healthpack"), "a health pack", routeCost(Threat::Guard))) return;
        fetchingPack = true;
        const std::string step = stepName;
        stepName = "fetch a health pack";
        goToRoomWith(collectableNamed("Healthpack"), "a health pack");
        pickUp(collectableNamed("Healthpack"), "a health pack");
        healIfHurt();
        stepName = step;
        fetchingPack = false;
    }

    // The first component of this kind in the shown room.
    template <class T>
    const T* shown() {
        const eng::Object* o = find([](const eng::Object& x) { return x.getComponent<T>() != nullptr; });
        return o ? o->getComponent<T>() : nullptr;
    }

    // The case, step by step; `menuAfter` steps done, to the menu and back.
    std::vector<std::function<void()>> story() {
        std::vector<std::function<void()>> out;
        const Step steps[] = {
            {"talk to the good twin", Act::Talk, castMember("PosZwillingDialogue"), "the good twin",
             [this] {
                 const auto* t = shown<PosZwillingDialogue>();
                 return t && !t->dialogues.empty() && t->ActiveDialogue + 1 == static_cast<int>(t->dialogues.size());
             },
             "the good twin did not reach her last stage"},
            {"find money", Act::PickUp, collectableNamed("Money"), "money", [this] { return riddle().MoneyFound > 0; },
             "no money was found"},
            {"talk to the informant", Act::Talk, castMember("InfromantDialogue"), "the informant",
             [this] {
                 const auto* t = shown<InfromantDialogue>();
                 return t && t->ActiveDialogue >= 1;
             },
             "the informant did not ask for money"},
            {"pay the informant", Act::Use, castMember("InfromantDialogue"), "the informant",
             [this] { return riddle().MoneyFound == 0 && !player().HasItem(Items::Money); },
             "the informant did not take the money", Items::Money},
            {"find the first notebook", Act::PickUp, collectableNamed("Notizbuch1"), "the first notebook",
             [this] { return riddle().BouncePasswordfound; }, "the first notebook gave no password"},
            {"show the armoured bouncer the password", Act::Use, castMember("SkelettNotizbuch"),
             "the armoured bouncer",
             [this] { return !riddle().BouncePasswordfound && !find(castMember("SkelettNotizbuch")); },
             "the armoured bouncer is still there"},
        };
        for (const Step& s : steps) out.push_back([this, s] { take(s); });
        out.push_back([this] {
            closed.clear();  // the bouncer may have stood in a passage
            // The good twin hands the second notebook over; a map without her has it lying somewhere.
            auto safePassword = [this] { return riddle().SavePasswordfound; };
            if (hasRoomWith(castMember("PosZwillingPWDialogue")))
                take({"get the second notebook", Act::Talk, castMember("PosZwillingPWDialogue"),
                      "the good twin with the notepad", safePassword, "no safe password was found"});
            else
                take({"get the second notebook", Act::PickUp, collectableNamed("Notizbuch2"), "the second notebook",
                      safePassword, "no safe password was found"});
        });
        out.push_back([this] {
            take({"open the safe", Act::Use, castMember("SaveNotizbuch"), "the safe",
                  [this] { return riddle().SaveOpened && player().HasItem(Items::Evidence); },
                  "the safe did not open"});
        });
        out.push_back([this] {
            take({"find the record", Act::PickUp, collectableNamed("Platte"), "the record",
                  [this] { return riddle().PlatteFound && player().HasItem(Items::Vinyl); },
                  "the record was not found"});
        });
        out.push_back([this] {
            endExpected = true;
            take({"close the case at the gramophone", Act::Talk, castMember("GramophonDialogue"), "the gramophone",
                  [this] {
                      for (int k = 0; k < 120 && endShown() == 0; ++k) frame();
                      return endShown() == 3;
                  },
                  "the end screen of the closed case did not appear"});
            log.push_back("case closed");
        });
        return out;
    }

    void playStory(int menuAfter) {
        stepName = "start";
        startRun();
        const auto steps = story();
        for (size_t k = 0; k < steps.size(); ++k) {
            if (static_cast<int>(k) == menuAfter) backToMenuAndContinue();
            steps[k]();
        }
    }

    // A reachable room with a matching object, by a route cheaper than
    // `within`; with `what`, one where no such find was made yet.
    bool hasRoomWith(const ObjectTest& test, const std::string& what = {},
                     int within = std::numeric_limits<int>::max()) {
        const Routes r = routes(cell());
        for (int c = 0; c < RoomController::kColumns; ++c)
            for (int row = 0; row < RoomController::kRows; ++row) {
                const auto room = roomAt({c, row});
                if (!room || r.cost[cellIndex({c, row})] >= within) continue;
                if (!what.empty() && spent.count({what, {c, row}})) continue;
                for (const auto& o : room->dekosetprefab->objects())
                    if (test(*o)) return true;
            }
        return false;
    }

    // --- leaving the game scene ------------------------------------------------------------------

    // Waits for a condition, frame by frame, up to `limit` seconds of game time.
    template <class F>
    void waitFor(F&& ready, double limit, const std::string& what) {
        const double until = world().time().time + limit;
        while (!ready()) {
            if (world().time().time > until) stop("waited in vain for " + what);
            frame();
        }
    }

    // In the menu: the focus moved by Down or Up onto the named button, then Return.
    void pressMenuButton(const std::string& name) {
        waitFor(
            [&] {
                for (eng::UiFocusGroup* g : world().findObjectsOfType<eng::UiFocusGroup>())
                    for (const eng::UiButton* b : g->focusables())
                        if (b->object().name() == name) return true;
                return false;
            },
            30.0, "the menu's button " + name);
        for (int moves = 0; moves < 12; ++moves) {
            // The focus stops at the ends: Up when the button lies above it.
            const char* key = "Down";
            for (eng::UiFocusGroup* g : world().findObjectsOfType<eng::UiFocusGroup>()) {
                const eng::UiButton* b = g->focused();
                if (b && b->object().name() == name) {
                    tap("Return");
                    return;
                }
                const auto all = g->focusables();
                const auto at = std::find(all.begin(), all.end(), b);
                const auto wanted = std::find_if(all.begin(), all.end(),
                                                 [&](const eng::UiButton* o) { return o->object().name() == name; });
                if (at != all.end() && wanted != all.end() && wanted < at) key = "Up";
            }
            tap(key);
        }
        stop("the focus does not come to the menu's button " + name);
    }

    void backToMenuAndContinue() {
        stepName = "back to the menu and continue";
        release();
        closeInventory();
        const bool ending = endExpected;
        endExpected = true;  // no detective while the menu is shown
        tap("Escape");
        waitFor([&] { return world().sceneName() == kMenuScene; }, 30.0, "the menu");
        pressMenuButton("ButtonPlayLoad");
        waitFor([&] { return world().sceneName() == kGameScene; }, 30.0, "the continued game");
        gridRoom = nullptr;
        endExpected = ending;
        startRun();
        log.push_back("continued in " + roomText());
        stepDone("back to the menu and continue");
    }

    void leaveGame() {
        stepName = "leave the game";
        endExpected = true;
        release();
        waitFor(
            [&] {
                const auto* hud = kept(hudRef);
                const auto* screen = hud && hud->EndScreen ? hud->EndScreen->getComponent<GameOverScript>() : nullptr;
                return screen && screen->a;
            },
            30.0, "the end screen to let go");
        tap("Return");
        waitFor([&] { return world().sceneName() == kMenuScene; }, 30.0, "the menu");
        pressMenuButton("ExitButton");
        waitFor([&] { return world().quitRequested(); }, 5.0, "the game to quit");
    }

    // --- the other endings ------------------------------------------------------------------------

    void shootGoodTwin() {
        stepName = "start";
        startRun();
        stepName = "shoot the good twin";
        armed();
        goToRoomWith(castMember("PosZwillingDialogue"), "the good twin");
        eng::Object* twin = find(castMember("PosZwillingDialogue"));
        if (!twin) stop("no good twin in " + roomText());
        lineUp(*twin, "the good twin");
        endExpected = true;
        for (int shot = 0; shot < 3 && endShown() == 0; ++shot) {
            tap("Space");
            seconds(2.0 * player().shootduration);
        }
        waitFor([&] { return endShown() != 0; }, 10.0, "an end screen");
        if (endShown() != 2) stop("the shot at the good twin ended nothing (end id " + std::to_string(endShown()) + ")");
        log.push_back("shot the good twin in " + roomText());
        stepDone(stepName);
    }

    void dieByGuard() {
        stepName = "start";
        startRun();
        stepName = "die by a guard";
        shootGunmen = false;
        const ObjectTest gunman = [](const eng::Object& o) { return threatOf(o) == Threat::Guard; };
        goToRoomWith(gunman, "gunmen");
        endExpected = true;
        // Up to the gunman, and stand in his way until he has shot.
        const double until = world().time().time + 120.0;
        while (endShown() == 0) {
            if (world().time().time > until) stop("the gunmen of " + roomText() + " never killed the detective");
            eng::Object* guard = find(gunman);
            if (!guard) stop("no gunman left in " + roomText());
            try {
                goNear(*guard, "a gunman", false);
            } catch (const Stop&) {
            }
            faceToward(*guard);
            seconds(1.0);
        }
        if (endShown() != 1) stop("the walk among gunmen ended with end id " + std::to_string(endShown()));
        log.push_back("killed in " + roomText());
        stepDone(stepName);
    }

    // Runs one public call: a stop becomes the failure, naming the step.
    template <class F>
    bool guarded(F&& f) {
        if (!failure.empty()) return false;
        try {
            f();
            return true;
        } catch (const Stop& s) {
            release();
            failure = "step \"" + stepName + "\": " + s.why;
            return false;
        }
    }
};

StoryWalker::StoryWalker(GameRun& run) : StoryWalker(run, Limits{}) {}
StoryWalker::StoryWalker(GameRun& run, Limits limits) : impl_(std::make_unique<Impl>(run, limits)) {}
StoryWalker::~StoryWalker() = default;

bool StoryWalker::playStory(int menuAfter) {
    return impl_->guarded([&] { impl_->playStory(menuAfter); });
}
void StoryWalker::onStep(StepHook hook) { impl_->stepHook = std::move(hook); }
bool StoryWalker::backToMenuAndContinue() {
    return impl_->guarded([&] { impl_->backToMenuAndContinue(); });
}
bool StoryWalker::shootGoodTwin() {
    return impl_->guarded([&] { impl_->shootGoodTwin(); });
}
bool StoryWalker::dieByGuard() {
    return impl_->guarded([&] { impl_->dieByGuard(); });
}
bool StoryWalker::leaveGame() {
    return impl_->guarded([&] { impl_->leaveGame(); });
}
int StoryWalker::healsUsed() const { return impl_->heals; }
bool StoryWalker::start() {
    return impl_->guarded([&] { impl_->startRun(); });
}
bool StoryWalker::goToRoomWith(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "go to " + what;
    return impl_->guarded([&] { impl_->goToRoomWith(test, what); });
}
bool StoryWalker::pickUp(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "pick up " + what;
    return impl_->guarded([&] { impl_->pickUp(test, what); });
}
bool StoryWalker::talkTo(const ObjectTest& test, const std::string& what) {
    impl_->stepName = "talk to " + what;
    return impl_->guarded([&] { impl_->talkTo(test, what); });
}
bool StoryWalker::useItemNear(Items item, const ObjectTest& test, const std::string& what) {
    impl_->stepName = "use " + std::string(ItemName(item)) + " near " + what;
    return impl_->guarded([&] { impl_->useItemNear(item, test, what); });
}

bool StoryWalker::useItem(Items item) {
    impl_->stepName = "use " + std::string(ItemName(item));
    return impl_->guarded([&] { impl_->useItem(item); });
}

bool StoryWalker::failed() const { return !impl_->failure.empty(); }
const std::string& StoryWalker::failure() const { return impl_->failure; }
const std::vector<std::string>& StoryWalker::log() const { return impl_->log; }
int StoryWalker::endId() const { return impl_->endShown(); }
int StoryWalker::opponentRoomsEntered() const { return impl_->opponentRooms; }
int StoryWalker::guardRoomsEntered() const { return impl_->guardRooms; }
MapCell StoryWalker::cell() const {
    try {
        return impl_->cell();
    } catch (const Stop&) {
        return {-1, -1};
    }
}
double StoryWalker::gameSeconds() const { return impl_->run.world().time().time; }

}  // namespace tolvane
