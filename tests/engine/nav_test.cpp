// Navigation meshes built from a room's scenery and the agents that walk
// them: detours around furniture, clearance from walls, doorways, arrival,
// halting, unreachable targets and rebuilding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/physics_world.h"
#include "tests/support/floor_rect.h"
#include "tests/support/scene_driver.h"

using eng::BoxCollider;
using eng::NavAgent;
using eng::NavMesh;
using eng::NavPath;
using eng::NavPathStatus;
using eng::Object;
using eng::Vec3;
using testing_support::SceneDriver;

namespace {

// Walls' inner faces are at +-3.9.
constexpr float kInner = 3.9f;
// The mesh is built for this radius. Clearance checks allow for rasterising by asking for kRadius
// - kSlack.
constexpr float kRadius = 0.3f;
// Rasterising may move an edge by up to a cell.
const float kSlack = eng::NavMeshSettings{}.cellSize + 0.01f;

using Rect = testing_support::FloorRect;

// An 8 x 8 room: floor, four walls and whatever furniture a test adds.
struct Room {
    // Must stay declared before root: members are initialised in this order, and root is created
    // in the driver's world.
    SceneDriver driver;
    Object& root;
    NavMesh mesh;

    // The floor's centre is half its height below zero, so its top is at y = 0. Walls centred at 4
    // and 0.2 thick have their inner faces at 4 - 0.1 = 3.9, which is kInner.
    explicit Room(bool physics = false) : root(makeRoot(driver, physics)) {
        box("floor", {0.f, -0.5f, 0.f}, {8.f, 1.f, 8.f});
        box("north", {0.f, 1.5f, 4.f}, {8.f, 3.f, 0.2f});
        box("south", {0.f, 1.5f, -4.f}, {8.f, 3.f, 0.2f});
        box("east", {4.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
        box("west", {-4.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
        mesh.settings.agentRadius = kRadius;
    }

    // Static, because it runs in the initialiser list while the room is only partly made. Physics
    // is added before the first object exists.
    static Object& makeRoot(SceneDriver& d, bool physics) {
        if (physics) d.world().addSystem<eng::PhysicsWorld>();
        return d.world().createObject("room");
    }

    // `at` is the centre, so a box standing on the floor needs half its height as y. Being a child
    // of root is what makes it part of the scenery that build() is given.
    Object& box(const char* name, Vec3 at, Vec3 size) {
        Object& o = driver.world().createObject(name, &root);
        o.setPosition(at);
        o.addComponent<BoxCollider>().size = size;
        return o;
    }
    // A wall across the room at x = 0 with a gap of `gap` centred on z = 0.
    void partition(float gap) {
        // A closed wall is a single piece named part_s. Tests that open it up look it up by that
        // name, and there is no part_n in this case.
        if (gap <= 0.f) {
            box("part_s", {0.f, 1.5f, 0.f}, {0.2f, 3.f, 8.f});
            return;
        }
        // For a gap of 1.2, half is 0.6 and len 3.4. The centres fall at z = -2.3 and 2.3, so the
        // pieces cover -4 to -0.6 and 0.6 to 4.
        const float half = gap * 0.5f;
        const float len = 4.f - half;
        box("part_s", {0.f, 1.5f, -half - len * 0.5f}, {0.2f, 3.f, len});
        box("part_n", {0.f, 1.5f, half + len * 0.5f}, {0.2f, 3.f, len});
    }
    // The assertion returns from this function only. A failed build is reported, but the calling
    // test carries on.
    void build() { ASSERT_TRUE(mesh.build(root)); }

    // Created outside root, so the walker is not part of the scenery. It keeps a pointer to this
    // room's mesh, so building again needs no new assignment, and the room must outlive its use.
    NavAgent& agent(Vec3 at) {
        Object& o = driver.world().createObject("walker");
        o.setPosition(at);
        auto& a = o.addComponent<NavAgent>();
        a.mesh = &mesh;
        return a;
    }
};

// The footprint of the box in addTable: 2 by 1 around the origin gives x from -1 to 1 and z from
// -0.5 to 0.5. Change both together.
const Rect kTable{-1.f, -0.5f, 1.f, 0.5f};

void addTable(Room& room) { room.box("table", {0.f, 0.4f, 0.f}, {2.f, 0.8f, 1.f}); }

// Every point along the path keeps `clearance` from the rectangle and the walls.
void expectClear(const std::vector<Vec3>& corners, const Rect& obstacle, float clearance) {
    // Samples 21 points per segment, ends included. Checking the corners alone would miss a
    // segment that cuts across the furniture between two good corners.
    for (size_t i = 1; i < corners.size(); ++i) {
        for (int s = 0; s <= 20; ++s) {
            const Vec3 p = glm::mix(corners[i - 1], corners[i], static_cast<float>(s) / 20.f);
            EXPECT_GE(obstacle.distance(p), clearance) << "at " << p.x << ", " << p.z;
            EXPECT_LE(std::max(std::abs(p.x), std::abs(p.z)), kInner - clearance) << "at " << p.x << ", " << p.z;
        }
    }
}

TEST(NavMesh, PathGoesAroundTheTableAndKeepsOffWallsAndFurniture) {
    Room room;
    addTable(room);
    room.build();

    const NavPath path = room.mesh.findPath({-3.f, 0.f, 0.f}, {3.f, 0.f, 0.f});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the table";
    // The straight line measures 6. Passing the table's corners at a radius, by way of about (-1,
    // 0.8) and (1, 0.8), takes about 2.15 + 2 + 2.15 = 6.3, so the bounds admit a tight detour and
    // refuse a wide one.
    EXPECT_GT(path.length(), 6.2f);
    EXPECT_LT(path.length(), 8.f);
    expectClear(path.corners, kTable, kRadius - kSlack);

    // Along the wall: the path is pulled in by the radius.
    const NavPath corner = room.mesh.findPath({-3.f, 0.f, -3.f}, {3.8f, 0.f, 3.8f});
    ASSERT_EQ(corner.status, NavPathStatus::Complete);
    expectClear(corner.corners, kTable, kRadius - kSlack);
    // The target at 3.8 is too near the walls to stand on. The path still counts as complete, but
    // ends at about 3.9 - 0.3 = 3.6.
    EXPECT_LE(corner.corners.back().x, kInner - kRadius + kSlack);
    EXPECT_GE(corner.corners.back().x, kInner - kRadius - kSlack);
}

TEST(NavMesh, PointQueries) {
    Room room;
    addTable(room);
    room.build();
    const NavMesh& mesh = room.mesh;
    EXPECT_TRUE(mesh.onMesh({-3.f, 0.f, 0.f}));
    // A point slightly above the floor still counts as on the mesh; the one at 1.5 below does not.
    EXPECT_TRUE(mesh.onMesh({2.f, 0.1f, 2.f}));
    EXPECT_FALSE(mesh.onMesh({0.f, 0.f, 0.f})) << "under the table";
    EXPECT_FALSE(mesh.onMesh({0.f, 0.8f, 0.f})) << "on the table top";
    EXPECT_FALSE(mesh.onMesh({1.1f, 0.f, 0.f})) << "within a radius of the table";
    EXPECT_FALSE(mesh.onMesh({3.8f, 0.f, 0.f})) << "within a radius of the wall";
    EXPECT_FALSE(mesh.onMesh({-3.f, 1.5f, 0.f})) << "in the air";
    EXPECT_FALSE(mesh.onMesh({6.f, 0.f, 0.f})) << "outside the room";

    const auto inTable = mesh.nearestPoint({0.2f, 0.f, 0.1f});
    ASSERT_TRUE(inTable);
    EXPECT_TRUE(mesh.onMesh(*inTable));
    // The nearest point to one inside the table lies on the edge of the hole, which is the table's
    // outline widened by the radius.
    EXPECT_NEAR(kTable.distance(*inTable), kRadius, kSlack);
    const auto outside = mesh.nearestPoint({6.f, 0.f, 1.f});
    ASSERT_TRUE(outside);
    EXPECT_NEAR(outside->x, kInner - kRadius, kSlack);
    // The room's edge is straight here, so the nearest point lies directly across and z stays as
    // it was.
    EXPECT_NEAR(outside->z, 1.f, 0.05f);

    // A mesh that was never built answers each query with a plain "nothing" rather than failing.
    NavMesh empty;
    EXPECT_FALSE(empty.nearestPoint({0.f, 0.f, 0.f}));
    EXPECT_FALSE(empty.onMesh({0.f, 0.f, 0.f}));
    EXPECT_EQ(empty.findPath({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}).status, NavPathStatus::None);
}

TEST(NavMesh, EveryColliderShapeBlocksItsFootprint) {
    Room room;
    // A long crate turned 45 degrees: its ends stick out along the diagonal.
    Object& crate = room.box("crate", {-2.f, 0.4f, -2.f}, {2.f, 0.8f, 0.4f});
    crate.setRotation(eng::yawRotation(45.f));
    Object& ball = room.driver.world().createObject("globe", &room.root);
    ball.setPosition({2.f, 0.5f, -2.f});
    ball.addComponent<eng::SphereCollider>().radius = 0.5f;
    Object& post = room.driver.world().createObject("post", &room.root);
    post.setPosition({2.f, 1.f, 2.f});
    post.addComponent<eng::CapsuleCollider>().radius = 0.25f;
    Object& hidden = room.box("stored", {-2.f, 0.4f, 2.f}, {1.f, 0.8f, 1.f});
    // An inactive object and, below, a trigger must leave the floor under them walkable. Both are
    // set before build(), which reads the scenery as it stands at that moment.
    hidden.setActive(false);
    room.box("trigger", {0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f}).getComponent<BoxCollider>()->isTrigger = true;
    room.build();

    struct Case {
        const char* what;
        Vec3 at;
        bool walkable;
    };
    // The end lies 0.7 * 1.414 = 0.99 from the centre, just within the half length of 1. The
    // mirrored point beside it is as far off, yet clear of the crate; the crate's axis-aligned
    // bounds reach about 0.85 each way and would wrongly block it.
    const float end = 0.7f;  // along the turned crate's diagonal, inside it
    for (const Case c : {Case{"crate", {-2.f, 0.f, -2.f}, false},
                         Case{"crate end", {-2.f + end, 0.f, -2.f - end}, false},
                         Case{"beside the crate's end", {-2.f + end, 0.f, -2.f + end}, true},
                         Case{"sphere", {2.f, 0.f, -2.f}, false},
                         Case{"past the sphere", {2.f, 0.f, -2.f + 0.5f + kRadius + kSlack}, true},
                         Case{"capsule", {2.f, 0.f, 2.f}, false},
                         Case{"past the capsule", {2.f + 0.25f + kRadius + kSlack, 0.f, 2.f}, true},
                         Case{"inactive box", {-2.f, 0.f, 2.f}, true},
                         Case{"trigger", {0.f, 0.f, 0.f}, true}}) {
        EXPECT_EQ(room.mesh.onMesh(c.at), c.walkable) << c.what;
    }
}

TEST(NavMesh, DoorwaysPassOnlyWhatFitsThrough) {
    struct Case {
        float gap;
        bool passable;
    };
    // An agent of radius 0.3 needs a width of 0.6. The gaps stay well away from that figure, as
    // rasterising can shift each edge by up to a cell.
    for (const Case c : {Case{1.2f, true}, Case{1.0f, true}, Case{0.5f, false}, Case{0.3f, false}, Case{0.f, false}}) {
        SCOPED_TRACE(c.gap);
        Room room;
        room.partition(c.gap);
        room.build();
        const NavPath path = room.mesh.findPath({-2.f, 0.f, 2.f}, {2.f, 0.f, -2.f});
        EXPECT_EQ(path.status, c.passable ? NavPathStatus::Complete : NavPathStatus::Partial);
        if (c.passable) {
            // Through the gap, never through the wall.
            for (size_t i = 1; i < path.corners.size(); ++i) {
                const Vec3 a = path.corners[i - 1], b = path.corners[i];
                // Only a segment whose ends lie on different sides of x = 0 crosses the wall. That
                // also means b.x differs from a.x, so the division below cannot be by zero.
                if ((a.x < 0.f) == (b.x < 0.f)) continue;
                // Interpolates z where the segment meets x = 0. From (-0.5, 0.4) to (0.5, -0.2),
                // in x and z, that is 0.4 - 0.6 * 0.5 / 1 = 0.1.
                const float z = a.z + (b.z - a.z) * (-a.x) / (b.x - a.x);
                // The agent's centre must stay a radius inside the opening: for a gap of 1.2,
                // within 0.6 - 0.3 = 0.3 of the middle, plus slack.
                EXPECT_LE(std::abs(z), c.gap * 0.5f - kRadius + kSlack);
            }
        } else {
            ASSERT_FALSE(path.corners.empty());
            EXPECT_LT(path.corners.back().x, 0.f) << "stops on the near side";
        }
    }
}

TEST(NavMesh, RebuildFollowsTheScenery) {
    Room room;
    room.partition(0.f);
    Object& movable = room.box("crate", {-2.f, 0.4f, -2.f}, {1.f, 0.8f, 1.f});
    // Moving bodies and agents are not scenery.
    Object& cart = room.box("cart", {2.f, 0.4f, 2.f}, {1.f, 0.8f, 1.f});
    cart.addComponent<eng::Rigidbody>();
    // Has a collider as well as an agent. If it counted as scenery, a walker would cut a hole in
    // the mesh under its own feet.
    room.box("walker", {2.f, 0.9f, -2.f}, {0.5f, 1.8f, 0.5f}).addComponent<NavAgent>();
    room.build();
    const auto first = room.mesh.version();
    EXPECT_EQ(room.mesh.findPath({-2.f, 0.f, 2.f}, {2.f, 0.f, -2.f}).status, NavPathStatus::Partial);
    EXPECT_FALSE(room.mesh.onMesh({-2.f, 0.f, -2.f}));
    EXPECT_TRUE(room.mesh.onMesh({2.f, 0.f, 2.f}));
    EXPECT_TRUE(room.mesh.onMesh({2.f, 0.f, -2.f}));

    room.driver.world().destroy(*room.root.findChild("part_s"));
    // Only the collider goes and the crate object stays, while the wall above is destroyed whole.
    // Both ways of removing an obstacle must open the floor.
    room.driver.world().destroy(*movable.getComponent<BoxCollider>());
    room.driver.step();
    room.build();
    EXPECT_GT(room.mesh.version(), first);
    EXPECT_EQ(room.mesh.findPath({-2.f, 0.f, 2.f}, {2.f, 0.f, -2.f}).status, NavPathStatus::Complete);
    EXPECT_TRUE(room.mesh.onMesh({-2.f, 0.f, -2.f}));
}

// The room's geometry gathered here and baked on a worker makes the mesh
// that building it here makes: same polygons, same points on it, same paths.
TEST(NavBake, AMeshBakedOnAWorkerIsTheOneBuildMakes) {
    Room room;
    addTable(room);
    room.box("chair", {2.f, 0.4f, -2.f}, {0.5f, 0.8f, 0.5f});
    room.build();
    // Gathering reads the live objects here, on the test's thread; the bake works from what was
    // gathered, with the same settings as the mesh it is compared with.
    eng::NavBake bake(NavMesh::gather(room.root, room.mesh.settings));
    const std::shared_ptr<NavMesh> baked = bake.take();
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(bake.take(), nullptr) << "taken once";
    EXPECT_EQ(baked->settings.agentRadius, kRadius) << "the gathered settings come along";
    EXPECT_EQ(baked->stats().polygons, room.mesh.stats().polygons);
    EXPECT_EQ(baked->stats().colliders, room.mesh.stats().colliders);
    // Walks a grid of 0.2 from wall to wall, so that the holes and borders are compared too, not
    // just the totals above.
    for (float x = -3.9f; x < 4.f; x += 0.2f)
        for (float z = -3.9f; z < 4.f; z += 0.2f)
            ASSERT_EQ(baked->onMesh({x, 0.f, z}), room.mesh.onMesh({x, 0.f, z})) << x << " " << z;
    for (const auto& [from, to] : {std::pair{Vec3(-3.f, 0.f, 0.f), Vec3(3.f, 0.f, 0.f)},
                                  {Vec3(3.f, 0.f, -3.f), Vec3(-3.f, 0.f, 3.f)}, {Vec3(0.f, 0.f, -3.f), Vec3(0.f, 0.f, 3.f)}})
        EXPECT_EQ(baked->findPath(from, to).corners, room.mesh.findPath(from, to).corners);

    // Nothing walkable: no mesh, as build() says false.
    eng::NavMeshSettings tiny = room.mesh.settings;
    tiny.floorWidth = tiny.floorDepth = 0.2f;
    EXPECT_EQ(eng::NavBake(NavMesh::gather(room.root, tiny)).take(), nullptr);
}

TEST(NavAgent, WalksAroundTheTableAndArrivesWithinStoppingDistance) {
    Room room;
    addTable(room);
    room.build();
    // Starting and ending at z = 0.2 puts the table in the way but off centre, so one way round is
    // shorter and the route does not hang on a tie.
    NavAgent& agent = room.agent({-3.f, 0.f, 0.2f});
    agent.stoppingDistance = 0.2f;
    const Vec3 goal{3.f, 0.f, 0.2f};

    ASSERT_TRUE(agent.setDestination(goal));
    const NavPath path = room.mesh.findPath({-3.f, 0.f, 0.2f}, goal);
    EXPECT_NEAR(agent.remainingDistance(), path.length(), 1e-3f) << "right away, before any step";
    EXPECT_FALSE(agent.arrived());

    float last = agent.remainingDistance();
    // The checks inside run whenever the condition is tested, so they cover the whole walk. They
    // are EXPECTs because an ASSERT does not compile in a lambda that returns a value.
    const bool arrived = room.driver.runUntil([&] {
        const Vec3 p = agent.object().position();
        EXPECT_GE(kTable.distance(p), kRadius - kSlack) << "at " << p.x << ", " << p.z;
        EXPECT_LE(agent.remainingDistance(), last + 1e-4f);
        last = agent.remainingDistance();
        return agent.arrived();
    }, 600);
    ASSERT_TRUE(arrived) << "remaining " << agent.remainingDistance();
    EXPECT_LE(glm::distance(agent.object().position(), goal), agent.stoppingDistance + 1e-3f);
    // With the line above, this makes a band: the walker must stop between 0.1 and 0.201 from the
    // goal, neither early nor on top of it.
    EXPECT_GT(glm::distance(agent.object().position(), goal), agent.stoppingDistance - 0.1f) << "stops short";
    EXPECT_FLOAT_EQ(agent.object().position().y, 0.f);

    const Vec3 rest = agent.object().position();
    room.driver.step(10);
    EXPECT_EQ(agent.object().position(), rest);
    // Arriving does not drop the path; resetPath() does, as the next test shows.
    EXPECT_TRUE(agent.hasPath());
}

TEST(NavAgent, HaltKeepsThePathResumeGoesOnResetDropsIt) {
    Room room;
    room.build();
    NavAgent& agent = room.agent({-3.f, 0.f, 0.f});
    agent.speed = 2.f;
    ASSERT_TRUE(agent.setDestination({3.f, 0.f, 0.f}));
    room.driver.run(0.5);
    const Vec3 halted = agent.object().position();
    // Half a second at speed 2 covers at most 1 unit. Asking for half of that leaves room for a
    // gradual start.
    EXPECT_GT(halted.x, -3.f + 0.5f);

    agent.halt();
    room.driver.run(0.5);
    EXPECT_TRUE(agent.isStopped());
    EXPECT_EQ(agent.object().position(), halted);
    EXPECT_TRUE(agent.hasPath());
    // The room is empty, so the way left is a straight line along x and can be worked out from the
    // position.
    EXPECT_NEAR(agent.remainingDistance(), 3.f - halted.x, 1e-3f);

    agent.resume();
    room.driver.run(0.5);
    EXPECT_GT(agent.object().position().x, halted.x + 0.5f);

    agent.resetPath();
    const Vec3 reset = agent.object().position();
    room.driver.run(0.5);
    EXPECT_FALSE(agent.hasPath());
    // Zero after a reset, but infinity after a failed search, so remainingDistance() alone does
    // not tell that a walker has arrived.
    EXPECT_EQ(agent.remainingDistance(), 0.f);
    EXPECT_EQ(agent.object().position(), reset);

    // A new destination after a reset walks again.
    ASSERT_TRUE(agent.setDestination({-3.f, 0.f, 0.f}));
    room.driver.run(0.5);
    EXPECT_LT(agent.object().position().x, reset.x - 0.5f);
}

TEST(NavAgent, UnreachableOrMissingMeshMeansNoMovement) {
    Room room;
    room.partition(0.f);
    room.build();
    NavAgent& agent = room.agent({-2.f, 0.f, 0.f});
    // findPath() would offer a partial path to the wall here. The agent takes that as a failure
    // and keeps no path, rather than walking to a dead end.
    EXPECT_FALSE(agent.setDestination({2.f, 0.f, 0.f}));
    EXPECT_TRUE(agent.pathFailed());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.arrived());
    EXPECT_EQ(agent.remainingDistance(), std::numeric_limits<float>::infinity()) << "never reads as arrived";
    room.driver.run(0.5);
    EXPECT_EQ(agent.object().position(), Vec3(-2.f, 0.f, 0.f));

    // A reachable destination clears the failure.
    EXPECT_TRUE(agent.setDestination({-2.f, 0.f, 2.f}));
    EXPECT_FALSE(agent.pathFailed());

    NavAgent& lost = room.agent({0.f, 0.f, 0.f});
    lost.mesh = nullptr;
    EXPECT_FALSE(lost.setDestination({1.f, 0.f, 1.f}));
    EXPECT_TRUE(lost.pathFailed());
}

TEST(NavAgent, OffMeshDestinationGoesToTheNearestPoint) {
    Room room;
    addTable(room);
    room.build();
    NavAgent& agent = room.agent({-3.f, 0.f, -3.f});
    // With no stopping distance the walker ends on the nearest point itself, so its distance from
    // the table can be checked against the radius.
    agent.stoppingDistance = 0.f;
    ASSERT_TRUE(agent.setDestination({0.f, 0.f, -0.2f}));  // inside the table
    // destination() gives the point the agent moved the goal to, not the one it was handed.
    EXPECT_TRUE(room.mesh.onMesh(agent.destination()));
    ASSERT_TRUE(room.driver.runUntil([&] { return agent.arrived(); }, 600));
    EXPECT_NEAR(kTable.distance(agent.object().position()), kRadius, kSlack);
    // The goal is 0.3 from the table's edge at z = -0.5 and 0.7 from the opposite one, so the
    // nearest floor is on the lower side.
    EXPECT_LT(agent.object().position().z, kTable.z0);
}

TEST(NavAgent, ReplansWhenTheMeshIsRebuilt) {
    Room room;
    room.partition(1.2f);
    room.build();
    NavAgent& agent = room.agent({-2.f, 0.f, 3.f});
    ASSERT_TRUE(agent.setDestination({2.f, 0.f, 3.f}));
    const float around = agent.remainingDistance();
    // The walker passes the doorway at z = 0.3 or less. From (-2, 3) to (0, 0.3) is about 3.4, and
    // the same again beyond it makes about 6.7, while the straight line is 4.
    EXPECT_GT(around, 4.f + 2.f) << "down to the doorway and back";

    room.driver.world().destroy(*room.root.findChild("part_n"));
    room.driver.step();
    room.build();
    // setDestination() is not called again: this step is the agent's chance to notice the rebuilt
    // mesh and plan anew.
    room.driver.step();
    EXPECT_LT(agent.remainingDistance(), 4.1f) << "straight across now";
}

TEST(NavAgent, DrivesARigidbodyThroughItsVelocity) {
    Room room(true);
    addTable(room);
    room.build();
    ASSERT_NE(room.driver.world().system<eng::PhysicsWorld>(), nullptr);
    // The object's position is the capsule's centre, so half of the 1.8 height puts its foot on
    // the floor.
    NavAgent& agent = room.agent({-3.f, 0.9f, 0.f});
    auto& capsule = agent.object().addComponent<eng::CapsuleCollider>();
    // Slightly slimmer than the 0.3 the mesh was built for, so the body has a little room when it
    // follows a path along the table's edge.
    capsule.radius = 0.28f;
    capsule.height = 1.8f;
    agent.object().addComponent<eng::Rigidbody>().constraints = eng::FreezeRotation;
    agent.stoppingDistance = 0.2f;

    ASSERT_TRUE(agent.setDestination({3.f, 0.f, 0.f}));
    const bool arrived = room.driver.runUntil([&] {
        EXPECT_GE(kTable.distance(agent.object().position()), 0.28f);
        return agent.arrived();
    }, 900);
    ASSERT_TRUE(arrived) << agent.object().position().x << " " << agent.object().position().y << " "
                         << agent.object().position().z << " left " << agent.remainingDistance();
    // Multiplying by (1, 0, 1) drops the height: the body's centre rides about 0.9 above a goal
    // that lies on the floor.
    EXPECT_LE(glm::distance(agent.object().position() * Vec3(1, 0, 1), Vec3(3.f, 0.f, 0.f)), 0.3f);
    room.driver.run(0.3);
    const auto* rb = agent.object().getComponent<eng::Rigidbody>();
    EXPECT_LT(glm::length(rb->velocity() * Vec3(1, 0, 1)), 0.05f) << "stands once there";
}

// The walker gets to `target` within 300 steps.
void expectWalksTo(SceneDriver& driver, NavAgent& walker, Vec3 target) {
    // Assertions here leave only this helper, so a failed search skips the walk but the calling
    // test continues.
    ASSERT_TRUE(walker.setDestination(target));
    ASSERT_TRUE(driver.runUntil([&] { return walker.arrived(); }, 300));
    EXPECT_LT(glm::distance(walker.object().position(), target), 0.2f);
}

// A room template with a surface, an 8 x 8 floor and one walker.
void furnishWalkersRoom(eng::Template& room) {
    // Set on the template so that the copies bring the radius along. The walker below gets no mesh
    // here; a copy's surface hands it one on build() or use().
    room.root().addComponent<eng::NavSurface>().settings.agentRadius = kRadius;
    Object& floor = room.create("floor");
    floor.setLocalPosition({0.f, -0.5f, 0.f});
    floor.addComponent<BoxCollider>().size = {8.f, 1.f, 8.f};
    room.create("walker").addComponent<NavAgent>();
}

// Rooms are copies of one template: each copy bakes its own mesh, over its
// own floor, for the walkers under it.
TEST(NavSurface, EachCopyOfARoomBakesItsOwnMeshForItsOwnWalkers) {
    SceneDriver driver;
    eng::Template room("room");
    furnishWalkersRoom(room);

    auto& w = driver.world();
    Object& here = w.instantiate(room, {0.f, 0.f, 0.f}, eng::identityRotation());
    // The floors are 8 wide and their centres 20 apart, so they cover x from -4 to 4 and from 16
    // to 24. A point at x = 21 can belong to the second room only.
    Object& there = w.instantiate(room, {20.f, 0.f, 0.f}, eng::identityRotation());
    auto& hereSurface = *here.getComponent<eng::NavSurface>();
    auto& thereSurface = *there.getComponent<eng::NavSurface>();
    // Making a copy does not bake anything; the mesh appears with build().
    EXPECT_EQ(thereSurface.mesh(), nullptr);
    ASSERT_TRUE(hereSurface.build());
    ASSERT_TRUE(thereSurface.build());
    NavAgent& hereWalker = *here.findChild("walker")->getComponent<NavAgent>();
    NavAgent& thereWalker = *there.findChild("walker")->getComponent<NavAgent>();
    EXPECT_NE(hereSurface.mesh(), thereSurface.mesh());
    EXPECT_EQ(hereWalker.mesh, hereSurface.mesh());
    EXPECT_EQ(thereWalker.mesh, thereSurface.mesh());
    EXPECT_TRUE(thereSurface.mesh()->onMesh({21.f, 0.f, 1.f}));
    EXPECT_FALSE(hereSurface.mesh()->onMesh({21.f, 0.f, 1.f}));
    EXPECT_EQ(hereSurface.settings.agentRadius, kRadius) << "the settings come along";

    // A copy of a built room starts without one: it never shares the original's.
    Object& copy = w.instantiate(here);
    EXPECT_EQ(copy.getComponent<eng::NavSurface>()->mesh(), nullptr);
    w.destroy(copy);

    // One room gone with its mesh, the other's walker walks on.
    w.destroy(here);
    driver.step();
    expectWalksTo(driver, thereWalker, {22.f, 0.f, 2.f});
}

}  // namespace

// Two copies of one room standing alike can walk on one mesh: it outlives
// the copy that baked it, and a copy that bakes again gets a mesh of its own
// rather than changing the one its twin walks on.
TEST(NavSurface, ASharedMeshOutlivesItsBakerAndIsNeverRebakedUnderAnother) {
    SceneDriver driver;
    eng::Template room("room");
    furnishWalkersRoom(room);

    auto& w = driver.world();
    Object& first = w.instantiate(room);
    Object& second = w.instantiate(room);
    auto& firstSurface = *first.getComponent<eng::NavSurface>();
    auto& secondSurface = *second.getComponent<eng::NavSurface>();
    ASSERT_TRUE(firstSurface.build());
    // No bake takes place here: the second surface takes on the first one's mesh and points the
    // walkers under it there.
    secondSurface.use(firstSurface.sharedMesh());
    NavAgent& walker = *second.findChild("walker")->getComponent<NavAgent>();
    EXPECT_EQ(walker.mesh, firstSurface.mesh());
    const uint64_t version = firstSurface.mesh()->version();

    // The second copy gets a table in the middle and bakes again: its twin's mesh stays.
    Object& table = w.createObject("table", &second);
    table.addComponent<BoxCollider>().size = {1.f, 1.f, 1.f};
    table.setLocalPosition({0.f, 0.5f, 0.f});
    ASSERT_TRUE(secondSurface.build());
    EXPECT_NE(secondSurface.mesh(), firstSurface.mesh());
    EXPECT_EQ(walker.mesh, secondSurface.mesh());
    // The mesh is both unreplaced and unchanged: the version is the same, and the middle of the
    // floor, which the table blocks in the second room, is still walkable.
    EXPECT_EQ(firstSurface.mesh()->version(), version);
    EXPECT_TRUE(firstSurface.mesh()->onMesh({0.f, 0.f, 0.f}));
    EXPECT_FALSE(secondSurface.mesh()->onMesh({0.f, 0.f, 0.f}));

    // Shared again, then the baker goes: the walker walks on.
    secondSurface.use(firstSurface.sharedMesh());
    w.destroy(table);
    // The second surface must hold its share before this line. From here on nothing of the first
    // room is left to keep the mesh for the walker.
    w.destroy(first);
    driver.step();
    expectWalksTo(driver, walker, {2.f, 0.f, 2.f});
}
