// Scenery between the camera and the detective fades while it covers him,
// the room's shell never does, and the bouncers stand in the camera's sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "content/rooms.h"
#include "content/scene_tolvane.h"
#include "dialogue/Cast.h"
#include "dialogue/DialogueUI.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/physics/collider.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "ui/SeeThrough.h"
#include "world/RoomController.h"

using eng::Vec3;
using testing_support::SceneDriver;

namespace {

// Drives the SeeThrough component in small built worlds and in the shipped room sets, and reads
// the result from the alpha of the shapes' colours. The fading scenes put a camera at
// tolvane::kCameraPosition, give SeeThrough its Room and Detective, and run frames before they
// look. segmentMeetsShape is tested by itself first, and the last test uses it again, without
// running a frame, to look for scenery in front of the bouncers. Sets are loaded by name from the
// folder below, and a json file added there comes under the room-wide tests.
const std::string kRooms = testing_support::sourceDir() + "/assets/rooms";

// --- the segment and the shape -------------------------------------------------------------------

struct SegmentCase {
    const char* name;
    Vec3 from, to;
    float yaw;          // of the shape's object, degrees
    float scale;        // of its parent
    Vec3 offset;        // of the shape from its object
    bool meets;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class Segment : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(Segment, MeetsTheShapeOnlyWhereItsTurnedScaledBoxLies) {
    const SegmentCase& c = GetParam();
    SceneDriver d;
    eng::Object& parent = d.world().createObject("Parent");
    // The scale sits on the parent and the turn on the child, so both have to reach the box. At
    // scale 2 the cube extends 1.0 to each side instead of 0.5, which is why a line at x 0.8 meets
    // it.
    parent.setLocalScale(Vec3(c.scale));
    eng::Object& post = d.world().createObject("Post", &parent);
    post.setLocalRotation(eng::yawRotation(c.yaw));
    auto& shape = post.addComponent<eng::MeshRenderer>();
    shape.size = {1.f, 1.f, 1.f};
    shape.offset = c.offset;
    EXPECT_EQ(segmentMeetsShape(c.from, c.to, post, shape), c.meets);
}

// A cube of side 1 fills -0.5 to 0.5, and the cases lie close to its faces: x 0.6 passes beside
// it, and a line ending at z -0.6 stops 0.1 before it. An offset of 1.5 lifts it to y 1 to 2, so a
// level line at y 0 goes under it while one dropping from y 9 goes through.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Segment,
    ::testing::Values(
        SegmentCase{"through the middle", {0, 0, -5}, {0, 0, 5}, 0, 1, {}, true},
        SegmentCase{"beside it", {0.6f, 0, -5}, {0.6f, 0, 5}, 0, 1, {}, false},
        SegmentCase{"stopping short of it", {0, 0, -5}, {0, 0, -0.6f}, 0, 1, {}, false},
        SegmentCase{"ending inside it", {0, 0, -5}, {0, 0, 0}, 0, 1, {}, true},
        // Turned by 45 degrees the box reaches 0.71 to the side.
        SegmentCase{"by the corner of a turned box", {0.65f, 0, -5}, {0.65f, 0, 5}, 45, 1, {}, true},
        SegmentCase{"past the corner of a turned box", {0.75f, 0, -5}, {0.75f, 0, 5}, 45, 1, {}, false},
        SegmentCase{"beside, under a parent scaled twice", {0.8f, 0, -5}, {0.8f, 0, 5}, 0, 2, {}, true},
        SegmentCase{"under a shape lifted by its offset", {0, 0, -5}, {0, 0, 5}, 0, 1, {0, 1.5f, 0}, false},
        SegmentCase{"down from above onto a lifted shape", {0, 9, 0}, {0, 0, 0}, 0, 1, {0, 1.5f, 0}, true}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores in a test name, so "beside it" becomes
        // beside_it. Two case names must not turn into the same one this way.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// --- a scene of a shipped room -------------------------------------------------------------------

// Every drawn shape under an object, with its path from the room's root.
void shapesUnder(const eng::Object& o, const std::string& path, std::map<std::string, eng::MeshRenderer*>& out) {
    // Counts the shapes on this one object. The first keeps the bare path and later ones get their
    // number: Pole, Pole#2, Pole#3. The increment is complete before the text is built, so the
    // second shape reads 2 there.
    int n = 0;
    for (eng::MeshRenderer* r : o.getComponents<eng::MeshRenderer>())
        out[path + (n++ ? "#" + std::to_string(n) : "")] = r;
    // The root adds no name, so its children's paths start without a slash, as in LampSE/Pole.
    // shellPath needs this to find the top-level object.
    for (const eng::Object* c : o.children()) shapesUnder(*c, path.empty() ? c->name() : path + "/" + c->name(), out);
}

// What players take for the room's shell: the floor, the walls, the doors
// and the wall pieces that close a doorway.
bool shellPath(const std::string& path) {
    // Only the top-level object decides: LampSE/Pole is judged as LampSE. Without a slash find
    // returns npos and substr gives the whole path, which then is the object's own name.
    const std::string top = path.substr(0, path.find('/'));
    return top == "Floor" || top == "Walls" || top.starts_with("Door") || top.starts_with("WallPiece");
}

// A shipped set with a camera, a detective and SeeThrough joined up. The pointers lead into the
// driver's world and last as long as the scene. After a failed load room stays null, so a test
// checks room before it uses the rest.
struct CoverScene {
    SceneDriver driver;
    eng::Object* room = nullptr;
    eng::Object* detective = nullptr;
    SeeThrough* fade = nullptr;
    std::map<std::string, eng::MeshRenderer*> shapes;
    // Copied under the same keys as shapes before the first frame runs, so no fade has touched
    // these values yet.
    std::map<std::string, float> ownAlpha;

    explicit CoverScene(const std::string& set) {
        eng::World& w = driver.world();
        std::vector<std::string> errors;
        eng::TemplatePtr t = loadSetFile(kRooms, set, errors);
        // The ASSERT macros return from their function and cannot be used in a constructor, so a
        // failed load is recorded here and the early return leaves the pointers null.
        EXPECT_TRUE(t && errors.empty()) << set;
        if (!t) return;
        room = &w.instantiate(*t);
        eng::Object& camera = w.createObject("Main Camera");
        camera.setPosition(tolvane::kCameraPosition);
        detective = &w.createObject("Detective");
        fade = &camera.addComponent<SeeThrough>();
        fade->Room = room;
        fade->Detective = detective;
        shapesUnder(*room, "", shapes);
        for (const auto& [path, r] : shapes) ownAlpha[path] = r->color.a;
    }
    // The detective stands there, facing the far wall, for half a second.
    void standAt(Vec3 at) {
        detective->setPosition(at);
        driver.run(0.5);
    }
    // Lists the shapes whose alpha differs from their own right now, in the order of their paths.
    // The comparison is exact, so a shape still on its way back counts as faded, and a fade has to
    // end on the very value it began from.
    std::vector<std::string> faded() const {
        std::vector<std::string> out;
        for (const auto& [path, r] : shapes)
            if (r->color.a != ownAlpha.at(path)) out.push_back(path);
        return out;
    }
};

struct CoverCase {
    const char* set;
    Vec3 behind;        // a spot where the cover stands between the camera and him
    const char* cover;  // the shape that must fade there
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.set << " " << c.cover; }

class CoverInRoom : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverInRoom, FadesWhileItCoversTheDetectiveAndComesBackWhenHeHasPassed) {
    const CoverCase& c = GetParam();
    CoverScene s(c.set);
    ASSERT_TRUE(s.room);
    // Checked first, because operator[] below would add a null pointer for a path the set does not
    // have, and that pointer would be dereferenced.
    ASSERT_TRUE(s.shapes.count(c.cover)) << c.cover;
    eng::MeshRenderer& cover = *s.shapes[c.cover];

    s.standAt(c.behind);
    EXPECT_NEAR(cover.color.a, s.ownAlpha[c.cover] * s.fade->FadedAlpha, 0.03f);
    for (const std::string& path : s.faded()) EXPECT_FALSE(shellPath(path)) << path << " faded";

    // Out in the open, south of the room's middle: nothing stands between.
    s.standAt({0.f, 0.f, -0.8f});
    EXPECT_EQ(cover.color.a, s.ownAlpha[c.cover]);
    EXPECT_EQ(s.fade->fadeOf(cover), 1.f);
    // front() on an empty list would be undefined, but gtest evaluates the message only when the
    // expectation fails, and then the list has an entry.
    EXPECT_TRUE(s.faded().empty()) << s.faded().front();
}

INSTANTIATE_TEST_SUITE_P(Shipped, CoverInRoom,
                         ::testing::Values(CoverCase{"town_square", {1.45f, 0.f, -0.3f}, "LampSE/Pole"},
                                           CoverCase{"diner", {-2.72f, 0.f, -1.62f}, "LampB/Shade"},
                                           CoverCase{"speakeasy_cellar", {-2.75f, 0.f, -2.f}, "Partition/South"}),
                         [](const auto& info) { return std::string(info.param.set); });

std::vector<std::string> shippedSets() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(kRooms)) {
        const std::string name = e.path().stem().string();
        if (e.path().extension() == ".json" && name != "lists" && name != "Box") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SeeThrough, NoRoomsFloorWallOrDoorFadesWhereverTheDetectiveWalks) {
    const std::vector<std::string> sets = shippedSets();
    // Without a lower limit, a folder with few or no sets would let the loop below pass having
    // looked at almost nothing.
    ASSERT_GE(sets.size(), 40u);
    int fadedSomewhere = 0;
    for (const std::string& set : sets) {
        CoverScene s(set);
        ASSERT_TRUE(s.room) << set;
        // One step at each spot then shows the finished fade for that spot, with nothing left over
        // from the spot before.
        s.fade->FadeTime = 1e-3f;  // a frame fades all the way
        bool any = false;
        // Out to the doorways, where the door's head hangs over him.
        for (float x = -4.4f; x <= 4.5f; x += 0.55f)
            for (float z = -4.4f; z <= 4.5f; z += 0.55f) {
                // The grid runs from -4.4 to 4.4 in steps of 0.55, so 17 by 17 or 289 spots a
                // room. The loop limit of 4.5 keeps rounding in the repeated additions from
                // dropping the last row.
                s.detective->setPosition({x, 0.f, z});
                s.driver.step();
                for (const std::string& path : s.faded()) {
                    EXPECT_FALSE(shellPath(path)) << set << ": " << path << " faded, the detective at " << x << ", "
                                                  << z;
                    any = true;
                }
            }
        fadedSomewhere += any;
    }
    // The walk meets cover in many rooms: the check above is not idle.
    EXPECT_GE(fadedSomewhere, 10);
}

// --- the characters whose sight counts too -------------------------------------------------------

struct Approach {
    const char* name;
    Vec3 detective;
    float yaw;        // his facing; 0 looks along +z, at the character
    bool talking;     // a talk with the character is open
    bool coverFades;
};

void PrintTo(const Approach& c, std::ostream* os) { *os << c.name; }

class CharacterCover : public ::testing::TestWithParam<Approach> {};

// Without a talk both nearness and facing are needed: from 1.5 away the shelf fades only if he
// faces the character, and from 3.8 away it stays solid even so. An open talk overrides both, so
// it fades from 3.8 away with his back turned.
TEST_P(CharacterCover, FadesForTheCharacterHeTalksToOrWalksUpTo) {
    const Approach& c = GetParam();
    SceneDriver d;
    eng::World& w = d.world();
    eng::Object& room = w.createObject("Room");
    // A high shelf just south of the character, between him and the camera.
    eng::Object& shelf = w.createObject("Shelf", &room);
    shelf.setLocalPosition({0.f, 0.f, 1.2f});
    auto& shape = shelf.addComponent<eng::MeshRenderer>();
    // The shelf fills x -0.6 to 0.6, y 0 to 3 and z 1.0 to 1.4, ending 0.3 in front of the
    // character at z 1.7.
    shape.size = {1.2f, 3.f, 0.4f};
    shape.offset = {0.f, 1.5f, 0.f};
    eng::Object& waiter = w.createObject("Waiter", &room);
    waiter.setLocalPosition({0.f, 0.f, 1.7f});
    auto& trigger = waiter.addComponent<npc1>();
    auto& panel = w.createObject("DialogueUI").addComponent<DialogueUI>();
    panel.DialogueActive = c.talking;
    if (c.talking) panel.activeTrigger = &trigger;

    eng::Object& he = w.createObject("Detective");
    he.setPosition(c.detective);
    he.setRotation(eng::yawRotation(c.yaw));
    eng::Object& camera = w.createObject("Main Camera");
    camera.setPosition(tolvane::kCameraPosition);
    auto& fade = camera.addComponent<SeeThrough>();
    fade.Room = &room;
    fade.Detective = &he;
    d.run(0.5);
    EXPECT_EQ(fade.fadeOf(shape) < 1.f, c.coverFades);
    EXPECT_EQ(shape.color.a < 1.f, c.coverFades);
}

// The detective stands 1.5 east of the character, clear of the shelf
// himself; he faces the character at a yaw of -90.
INSTANTIATE_TEST_SUITE_P(
    Shelf, CharacterCover,
    ::testing::Values(Approach{"walking_up_to_him", {1.5f, 0.f, 1.7f}, -90.f, false, true},
                      Approach{"turned_away", {1.5f, 0.f, 1.7f}, 90.f, false, false},
                      Approach{"too_far_to_be_walked_to", {3.8f, 0.f, 1.7f}, -90.f, false, false},
                      Approach{"talking_to_him_turned_away", {1.5f, 0.f, 1.7f}, 90.f, true, true},
                      Approach{"talking_to_him_from_afar", {3.8f, 0.f, 1.7f}, 90.f, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeeThrough, AFadedShapeGetsItsOwnAlphaBackAtOnceWhenTheRoomIsLeft) {
    SceneDriver d;
    eng::World& w = d.world();
    eng::Object& room = w.createObject("Room");
    eng::Object& pane = w.createObject("GlassScreen", &room);
    pane.setLocalPosition({0.f, 0.f, -1.f});
    auto& glass = pane.addComponent<eng::MeshRenderer>();
    glass.size = {1.f, 3.f, 0.1f};
    glass.offset = {0.f, 1.5f, 0.f};
    // An own alpha below 1 tells a return to the built value from a return to full opacity.
    glass.color.a = 0.6f;
    eng::Object& he = w.createObject("Detective");
    eng::Object& camera = w.createObject("Main Camera");
    camera.setPosition(tolvane::kCameraPosition);
    auto& fade = camera.addComponent<SeeThrough>();
    fade.Room = &room;
    fade.Detective = &he;

    d.run(0.5);
    EXPECT_NEAR(glass.color.a, 0.6f * fade.FadedAlpha, 0.03f);
    // Half way back, then the room changes: the kept room is as it was built.
    he.setPosition({3.f, 0.f, 0.f});
    // Long enough to begin the way back and too short to finish it. With the pane already at 0.6
    // here, the check after the room change would pass without anything being restored.
    d.run(0.1);
    EXPECT_LT(glass.color.a, 0.6f);
    // The pane still exists under the old room, so the single step must put its alpha back
    // directly and not by way of the fade.
    fade.Room = &w.createObject("NextRoom");
    d.step();
    EXPECT_EQ(glass.color.a, 0.6f);
}

// --- the scenery changing while the detective stands still --------------------------------------

// The detective at the room's middle; a crate on a cart in the room, a
// stool aside, and a screen outside the room in the camera's sight of him.
struct StillScene {
    SceneDriver driver;
    eng::Object* room = nullptr;
    eng::Object* cart = nullptr;
    eng::Object* crate = nullptr;
    eng::Object* stool = nullptr;
    eng::Object* outside = nullptr;
    SeeThrough* fade = nullptr;

    static eng::MeshRenderer& shapeOn(eng::Object& o) {
        auto& r = o.addComponent<eng::MeshRenderer>();
        r.size = {1.2f, 3.f, 0.4f};
        r.offset = {0.f, 1.5f, 0.f};
        return r;
    }
    explicit StillScene(Vec3 crateAt) {
        eng::World& w = driver.world();
        room = &w.createObject("Room");
        cart = &w.createObject("Cart", room);
        crate = &w.createObject("Crate", cart);
        crate->setLocalPosition(crateAt);
        shapeOn(*crate);
        stool = &w.createObject("Stool", room);
        stool->setLocalPosition({-3.f, 0.f, 2.f});
        shapeOn(*stool);
        outside = &w.createObject("Screen");
        // On the camera's line from the first frame, yet outside the room, so SeeThrough must
        // leave it alone until a case moves it under the room.
        outside->setLocalPosition({0.f, 0.f, -1.f});
        shapeOn(*outside);
        eng::Object& he = w.createObject("Detective");
        eng::Object& camera = w.createObject("Main Camera");
        camera.setPosition(tolvane::kCameraPosition);
        fade = &camera.addComponent<SeeThrough>();
        fade->Room = room;
        fade->Detective = &he;
    }
    static bool faded(const eng::MeshRenderer& r) { return r.color.a < 1.f; }
};

struct StillCase {
    const char* name;
    Vec3 crateAt;
    // What changes; the shape to look at afterwards.
    std::function<eng::MeshRenderer&(StillScene&)> change;
    bool fadesAfter;
};

void PrintTo(const StillCase& c, std::ostream* os) { *os << c.name; }

class SceneryChanges : public ::testing::TestWithParam<StillCase> {};

TEST_P(SceneryChanges, FadeFollowsWhileTheDetectiveStandsStill) {
    const StillCase& c = GetParam();
    StillScene s(c.crateAt);
    s.driver.run(0.5);
    // For the checks before the change only. One case destroys the crate, so afterwards the test
    // reads just the shape that change returns.
    eng::MeshRenderer& crate = *s.crate->getComponent<eng::MeshRenderer>();
    // The start state is read from the crate's x: at 0 it covers the detective, while the cases at
    // 1, 1.5 and 3 start clear of the line. A new case has to keep to this.
    const bool inSight = c.crateAt.x == 0.f;
    ASSERT_EQ(StillScene::faded(crate), inSight);
    ASSERT_FALSE(StillScene::faded(*s.outside->getComponent<eng::MeshRenderer>()));

    // Neither the detective nor the camera moves from here on, so a fade worked out anew only when
    // one of them moves would miss the change.
    eng::MeshRenderer& looked = c.change(s);
    s.driver.run(0.5);
    EXPECT_EQ(StillScene::faded(looked), c.fadesAfter);
    EXPECT_EQ(s.fade->fadeOf(looked) < 1.f, c.fadesAfter);
}

constexpr Vec3 kInSight{0.f, 0.f, -1.f}, kAside{3.f, 0.f, -1.f};

eng::MeshRenderer& crateShape(StillScene& s) { return *s.crate->getComponent<eng::MeshRenderer>(); }

// The lambdas spell out their reference return type. Left to deduction they would return a copy of
// the shape, and the test would look at that instead of the one in the world.
INSTANTIATE_TEST_SUITE_P(
    Still, SceneryChanges,
    ::testing::Values(
        StillCase{"moved_into_sight", kAside,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      s.crate->setLocalPosition(kInSight);
                      return crateShape(s);
                  },
                  true},
        StillCase{"moved_out_of_sight", kInSight,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      s.crate->setLocalPosition(kAside);
                      return crateShape(s);
                  },
                  false},
        StillCase{"carried_into_sight_by_its_cart", kAside,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      // 3 and -3 add up to x 0 in the world, while the crate's own local position
                      // stays as it was.
                      s.cart->setLocalPosition({-3.f, 0.f, 0.f});
                      return crateShape(s);
                  },
                  true},
        StillCase{"turned_into_sight_with_the_room", {1.f, 0.f, 0.f},
                  [](StillScene& s) -> eng::MeshRenderer& {
                      // A quarter turn takes +x to -z, so the crate goes from (1, 0, 0) to (0, 0,
                      // -1). Its 1.2 side now lies along z, and the 0.4 side still spans x 0.
                      s.room->setLocalRotation(eng::yawRotation(90.f));
                      return crateShape(s);
                  },
                  true},
        StillCase{"grown_into_sight", {1.5f, 0.f, -1.f},
                  [](StillScene& s) -> eng::MeshRenderer& {
                      // Around x 1.5 a width of 1.2 covers 0.9 to 2.1, and a width of 4 covers
                      // -0.5 to 3.5, which takes in x 0. No transform changes.
                      crateShape(s).size.x = 4.f;
                      return crateShape(s);
                  },
                  true},
        StillCase{"made_in_sight", kAside,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      eng::Object& o = s.driver.world().createObject("Barrel", s.room);
                      o.setLocalPosition(kInSight);
                      return StillScene::shapeOn(o);
                  },
                  true},
        StillCase{"brought_into_the_room", kAside,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      // The cart is still at the origin, so the screen keeps its place and only
                      // its belonging to the room changes.
                      s.outside->setParent(s.cart);
                      return *s.outside->getComponent<eng::MeshRenderer>();
                  },
                  true},
        StillCase{"taken_out_of_the_room", kInSight,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      // Still on the camera's line but no longer in the room, so it must get its
                      // alpha back and not stay as faded as it left.
                      s.crate->setParent(nullptr);
                      return crateShape(s);
                  },
                  false},
        StillCase{"switched_off", kInSight,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      crateShape(s).setEnabled(false);
                      return crateShape(s);
                  },
                  false},
        StillCase{"another_shape_destroyed", kInSight,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      s.driver.world().destroy(*s.stool);
                      return crateShape(s);
                  },
                  true},
        StillCase{"a_covering_shape_destroyed_beside_a_new_one", kInSight,
                  [](StillScene& s) -> eng::MeshRenderer& {
                      // One shape goes and one comes, so the number of shapes under the room ends
                      // where it was, and a check by count alone would notice nothing.
                      s.driver.world().destroy(*s.crate);
                      eng::Object& o = s.driver.world().createObject("Barrel", s.room);
                      o.setLocalPosition({0.f, 0.f, -2.f});
                      return StillScene::shapeOn(o);
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the bouncers ---------------------------------------------------------------------------------

// The scenery shapes of `room` on the camera's line to a figure standing at
// `feet`, leaving out the figure's own: to his middle, and at chest height
// to the four corners of the body he blocks with.
std::vector<std::string> coverOf(const eng::Object& room, const eng::Object& figure, Vec3 feet) {
    std::vector<Vec3> points = figurePoints(feet);
    // Half extents across and along the figure, so y holds a depth and not a height. With neither
    // collider it stays 0 and the four corners fall together 1.3 above the feet. A capsule's
    // radius serves for both directions and replaces a box's values.
    eng::Vec2 half{0.f};
    if (auto* box = figure.getComponent<eng::BoxCollider>()) half = {box->size.x * 0.5f, box->size.z * 0.5f};
    if (auto* capsule = figure.getComponent<eng::CapsuleCollider>()) half = eng::Vec2(capsule->radius);
    // The corners follow the figure's own right and forward, so they turn with him. At the hit
    // spot he is taken to keep his present facing.
    for (float across : {-half.x, half.x})
        for (float along : {-half.y, half.y})
            points.push_back(feet + figure.right() * across + figure.forward() * along + Vec3(0.f, 1.3f, 0.f));
    std::vector<std::string> out;
    for (eng::MeshRenderer* r : roomScenery(room)) {
        if (&r->object() == &figure || r->object().isDescendantOf(&figure)) continue;
        for (Vec3 p : points)
            if (segmentMeetsShape(tolvane::kCameraPosition, p, r->object(), *r)) {
                out.push_back(r->object().name());
                break;
            }
    }
    return out;
}

TEST(SeeThrough, TheBouncersAndTheSpotAHitSkeletonGoesToLieInTheCamerasSight) {
    int bouncers = 0;
    for (const std::string& set : shippedSets()) {
        CoverScene s(set);
        ASSERT_TRUE(s.room) << set;
        std::vector<eng::Object*> guards = s.driver.world().findObjectsWithTag("Skellet");
        for (eng::Object* o : s.driver.world().findObjectsWithTag("Enemy"))
            if (o->getComponent<SkelettDialogue>()) guards.push_back(o);
        for (eng::Object* g : guards) {
            ++bouncers;
            for (const std::string& name : coverOf(*s.room, *g, g->position()))
                ADD_FAILURE() << set << ": " << name << " hides " << g->name();
            if (!g->compareTag("Skellet")) continue;
            // kSkeletonHitSpot is relative to the guard's parent, while coverOf needs the feet in
            // world space.
            const Vec3 spot = g->parent()->transformPoint(RoomController::kSkeletonHitSpot);
            for (const std::string& name : coverOf(*s.room, *g, spot))
                ADD_FAILURE() << set << ": " << name << " hides the spot a hit " << g->name() << " goes to";
        }
    }
    // Counted over all the sets. If the tags stopped matching, the loops would have nothing to
    // check and the test would still pass without this.
    EXPECT_EQ(bouncers, 2);
}

}  // namespace
