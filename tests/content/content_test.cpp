// The shipped content: the room sets load, their doors and wall pieces follow
// their masks, the player can walk to every door and pick-up, the tables keep
// the map's limits, and a seed always builds the same map. Also the set
// loader and its component kinds on small files of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/map_check.h"
#include "content/map_defaults.h"
#include "content/rooms.h"
#include "content/scene_tolvane.h"
#include "dialogue/Cast.h"
#include "dialogue/StoryActors.h"
#include "dialogue/riddleController.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/anim/animator.h"
#include "engine/io/files.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/controls.h"
#include "opponents/DogController.h"
#include "opponents/DogPose.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/PatrollingEnemy.h"
#include "player/MovableBox.h"
#include "player/PlayerController.h"
#include "player/WalkAnimation.h"
#include "player/collectable.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "ui/Pictures.h"
#include "ui/CityMapPage.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

using nlohmann::json;

namespace {

// The shipped files are read from the source tree by path, so these tests do not depend on the
// folder the game itself would look in.
const std::string kRooms = testing_support::sourceDir() + "/assets/rooms";
const std::string kTables = testing_support::sourceDir() + "/assets/StreamingAssets";

// The lists together with the problems met while loading them. Keeping the problems lets one test
// report them, while the others work with what did load.
struct Shipped {
    RoomLists lists;
    std::vector<std::string> errors;
};

// The sets are loaded once, on first use, and shared by every test in the run. A test that wants
// to add a set has to copy the lists first, as the checker tests do.
const Shipped& shipped() {
    static const Shipped s = [] {
        Shipped out;
        out.lists = loadRoomLists(kRooms, &out.errors);
        return out;
    }();
    return s;
}

// Read once like the sets. If reading fails, the test that asked first is marked as failed and
// later ones get empty tables, which their own checks on size or content then refuse.
const MapTables& shippedTables() {
    static const MapTables t = [] {
        std::string why;
        auto tables = readMapTables(kTables, &why);
        if (!tables) ADD_FAILURE() << why;
        return tables.value_or(MapTables{});
    }();
    return t;
}

// The set names of the manifest, read at registration so each set is a case.
std::vector<std::string> manifestSetNames() {
    // Names are kept in the order they are met, and a name found in several lists is kept once:
    // gtest needs a different name for each case, and the set's name is the case's name.
    std::vector<std::string> names;
    auto text = eng::io::readWholeFile(kRooms + "/lists.json");
    // This text stands in for a set name, so one case is registered and then fails in SetUp. An
    // empty list would register no cases at all.
    if (!text) return {"lists.json is missing"};
    // Parsing without exceptions matters here because the function runs while the tests are being
    // registered, outside any test. Broken JSON gives a value that is no object, and the loop adds
    // nothing.
    const json m = json::parse(*text, nullptr, false);
    for (const char* key : {"EmptyDekosets", "EnemyDekosets", "SpecialDekosets", "NPCDekosets", "SpezailRooms"})
        if (m.is_object() && m.contains(key))
            for (const auto& n : m[key])
                if (n.is_string() && std::find(names.begin(), names.end(), n.get<std::string>()) == names.end())
                    names.push_back(n.get<std::string>());
    return names;
}

// Finds a set by name in the five lists. It gives null for a name that is unknown or whose file
// did not load, since the by-index lists keep an empty place for such an entry.
eng::TemplatePtr shippedSet(const std::string& name) {
    const auto& l = shipped().lists;
    for (const auto* list : {&l.EmptyDekosets, &l.EnemyDekosets, &l.SpecialDekosets, &l.NPCDekosets, &l.SpezailRooms})
        for (const auto& t : *list)
            if (t && t->name() == name) return t;
    return nullptr;
}

// One side of a room. `code` is the side's bit in a door mask, `tag` the tag its door carries.
struct SideInfo {
    int code;
    const char* tag;
    eng::Vec3 out;     // from the room's centre through the door
    eng::Vec3 across;  // along the wall
};
// The position in this array is also the index into a Dekoset's Doors and Walls, and the code is 1
// shifted left by that position. A mask of 9, which is 1 + 8, therefore means entries 0 and 3:
// doors toward +x and +z.
const SideInfo kSides[4] = {{1, "Door1", {1, 0, 0}, {0, 0, 1}},
                            {2, "Door2", {0, 0, -1}, {1, 0, 0}},
                            {4, "Door4", {-1, 0, 0}, {0, 0, 1}},
                            {8, "Door8", {0, 0, 1}, {1, 0, 0}}};

constexpr float kPlayerRadius = 0.3f;
constexpr float kArrival = 3.5f;  // the player arrives this far from the centre
// Well below the body's width of 0.6, so the spheres tried at neighbouring cells overlap and a
// thin wall cannot slip between two steps.
constexpr float kStep = 0.125f;   // walking grid
constexpr int kHalfCells = 35;    // the grid reaches 35 * 0.125 = 4.375 from the centre

// One instance of a set in a scene with physics, nothing stepped.
struct Placed {
    eng::World world;
    eng::PhysicsWorld* physics = nullptr;
    eng::Object* root = nullptr;
    Dekoset* dekoset = nullptr;

    // The instance belongs to the world held here, so tests may move, hide and show its parts
    // without touching the shared template. The pointers are good as long as the Placed lives.
    explicit Placed(const eng::Template& t) {
        physics = &world.addSystem<eng::PhysicsWorld>();
        root = &world.instantiate(t);
        dekoset = root->getComponent<Dekoset>();
    }
    // Hidden objects are left out, also those hidden through a parent, so the counts are of what a
    // player would meet on entering. The order is the world's own, which the test of the armoured
    // bouncer relies on.
    std::vector<eng::Object*> tagged(const std::string& tag) const {
        std::vector<eng::Object*> out;
        for (eng::Object* o : world.allObjects())
            if (o->compareTag(tag) && o->activeInHierarchy()) out.push_back(o);
        return out;
    }
    // The player's body fits here: nothing at knee or chest height.
    bool free(eng::Vec3 p) const {
        // With a radius of 0.3 the two spheres cover heights from 0.2 to 0.8 and from 1.0 to 1.6.
        // The floor and anything flatter than 0.2 above it therefore do not stand in the way.
        return physics->overlapSphere(p + eng::Vec3(0, 0.5f, 0), kPlayerRadius).empty() &&
               physics->overlapSphere(p + eng::Vec3(0, 1.3f, 0), kPlayerRadius).empty();
    }
    std::optional<eng::RaycastHit> ray(eng::Vec3 from, eng::Vec3 dir, float length) const {
        return physics->raycast(from, dir, length);
    }
};

using Cell = std::pair<int, int>;
// Rounds to the nearest grid cell and ignores the height. A point at x = 3.8 gives 30.4 steps and
// so cell 30, whose own point is 3.75; a test asking for 3.8 is answered for that cell.
Cell cellOf(eng::Vec3 p) {
    return {static_cast<int>(std::lround(p.x / kStep)), static_cast<int>(std::lround(p.z / kStep))};
}
eng::Vec3 pointOf(Cell c) { return {static_cast<float>(c.first) * kStep, 0.f, static_cast<float>(c.second) * kStep}; }

// Where the player can walk from `start`, on a grid of kStep.
std::set<Cell> walkable(const Placed& room, eng::Vec3 start) {
    // A flood fill from the start cell. If the body does not fit there, the result is empty, so a
    // later question whether some spot is reached is answered with no.
    std::set<Cell> seen;
    const Cell s = cellOf(start);
    if (!room.free(pointOf(s))) return seen;
    std::vector<Cell> todo{s};
    // A cell is marked when it is put on the list, not when it is taken off, so no cell is listed
    // twice and the loop must end.
    seen.insert(s);
    while (!todo.empty()) {
        const Cell c = todo.back();
        todo.pop_back();
        // Steps go along the two axes and not diagonally, so the way cannot cut through the corner
        // where two obstacles touch.
        for (Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
            const Cell n{c.first + d.first, c.second + d.second};
            // The limit keeps the fill to 71 by 71 cells around the centre; without it the fill
            // could leave through a gap and go on over empty ground. The cheap tests come before
            // free(), which asks the physics twice.
            if (std::abs(n.first) > kHalfCells || std::abs(n.second) > kHalfCells || seen.count(n)) continue;
            if (!room.free(pointOf(n))) continue;
            seen.insert(n);
            todo.push_back(n);
        }
    }
    return seen;
}

// Gives 0, no doors at all, for a set whose root has no Dekoset.
int maskOf(const eng::Template& t) {
    const auto* d = t.root().getComponent<Dekoset>();
    return d ? d->Doormask : 0;
}

// A hit skeleton bouncer stands aside here (the room state moves him).
void moveBouncersAside(Placed& room) {
    // The position is relative to his parent and the same for every room. In a room without such a
    // figure nothing happens, so the tests may call this for any set.
    for (eng::Object* s : room.tagged("Skellet")) s->setLocalPosition({3.f, 0.015f, -1.5f});
}

}  // namespace

// --- the shipped lists ------------------------------------------------------------------

TEST(ShippedContent, EverySetOfTheManifestLoadsWithoutError) {
    const Shipped& s = shipped();
    for (const auto& e : s.errors) ADD_FAILURE() << e;
    // These two lists are addressed by position, so their lengths are fixed. An entry that failed
    // to load keeps its place as null, which is why the length alone proves little and each entry
    // is tested as well.
    EXPECT_EQ(s.lists.SpecialDekosets.size(), 20u);
    EXPECT_EQ(s.lists.SpezailRooms.size(), 11u);
    for (const auto* list : {&s.lists.SpecialDekosets, &s.lists.SpezailRooms})
        for (const auto& t : *list) EXPECT_TRUE(t);
    EXPECT_FALSE(s.lists.EmptyDekosets.empty());
    EXPECT_FALSE(s.lists.NPCDekosets.empty());
    EXPECT_FALSE(s.lists.EnemyDekosets.empty());
    ASSERT_TRUE(s.lists.BoxPrefab);
    EXPECT_EQ(s.lists.BoxPrefab->root().name(), "Box");
}

TEST(ShippedContent, EveryEntryOfTheByIndexListsIsARoomOfItsOwn) {
    for (const auto* list : {&shipped().lists.SpecialDekosets, &shipped().lists.SpezailRooms}) {
        // The loader hands out one template per set name, so a name listed twice gives the same
        // pointer twice. The set of pointers is then smaller than the list.
        std::set<const eng::Template*> distinct;
        for (const auto& t : *list) distinct.insert(t.get());
        EXPECT_EQ(distinct.size(), list->size());
    }
}

TEST(ShippedContent, EveryPickUpSaysWhatItIsAndTheBoxCanBePushed) {
    int pickUps = 0;
    for (const auto* list : {&shipped().lists.EmptyDekosets, &shipped().lists.EnemyDekosets,
                             &shipped().lists.SpecialDekosets, &shipped().lists.NPCDekosets,
                             &shipped().lists.SpezailRooms})
        for (const auto& t : *list)
            for (const auto& o : t->objects()) {
                if (!o->compareTag("Collectable")) continue;
                ++pickUps;
                const auto* c = o->getComponent<collectable>();
                // Stops the test here because the next line reads through the pointer.
                ASSERT_TRUE(c) << t->name() << ": " << o->name();
                EXPECT_EQ(c->Name, o->name()) << t->name();
            }
    // A lower limit, so the test cannot pass by finding no pick-ups.
    EXPECT_GE(pickUps, 7);
    const eng::Object& box = shipped().lists.BoxPrefab->root();
    ASSERT_TRUE(box.getComponent<collectable>());
    EXPECT_EQ(box.getComponent<collectable>()->Name, "Box");
    EXPECT_TRUE(box.getComponent<MovableBox>());
}

TEST(ShippedContent, TheCheckerRefusesASetThatHoldsABox) {
    // A copy, because the shared lists must stay as shipped for the other tests. The pointers
    // inside still lead to the shared sets; only the list gains an entry.
    RoomLists lists = shipped().lists;
    auto set = std::make_shared<eng::Template>("crate_room");
    eng::Object& crate = set->create("Crate");
    crate.setTag("Collectable");
    crate.addComponent<collectable>().Name = "Box";
    lists.EmptyDekosets.push_back(set);
    // The set made here is bare, and the checker may find more to say about it. The test therefore
    // searches the problems for the one about the box and does not count them.
    const auto problems = checkSets(lists);
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.starts_with("crate_room.json: ") && p.find("is a box; the one box comes from the room state") !=
                                                         std::string::npos;
    }));
}

// The city map names each room by its set's title: every shipped set has
// one of its own, and the check refuses one missing, in lower case, too long
// for the map's room or taken by another set.
TEST(ShippedContent, EverySetHasATitleOfItsOwnForTheCityMap) {
    std::set<std::string> titles;
    // Each set comes once here, however many lists name it. The number of different titles can
    // then equal the number of sets only if no two share one.
    const auto sets = shipped().lists.distinct();
    for (const auto& t : sets) {
        const auto* d = t->root().getComponent<Dekoset>();
        ASSERT_TRUE(d) << t->name();
        EXPECT_FALSE(d->Title.empty()) << t->name();
        titles.insert(d->Title);
    }
    EXPECT_EQ(titles.size(), sets.size());
    // Each count is 0 or 1, so the sum is 2 only when both titles are there.
    EXPECT_EQ(titles.count("THE JAZZ CLUB") + titles.count("MARKET STREET"), 2u);
    // The pages name a room by its set once the sets are read.
    EXPECT_EQ(CityRoomName("jazz_club"), "THE JAZZ CLUB");
    // For a name without a set, the title is made from the name itself: the underscore turns into
    // a space and the letters into capitals. An empty name stays empty.
    EXPECT_EQ(CityRoomName("old_mill"), "OLD MILL") << "a set this game does not have";
    EXPECT_EQ(CityRoomName(""), "");

    // Each title breaks one rule, and the messages are compared whole. The third title has 32
    // bytes against the 26 allowed; the last one belongs to a shipped set already.
    const struct {
        const char* title;
        const char* problem;
    } kCases[] = {
        {"", "tin_shed.json: the set has no \"Title\" for the city map"},
        {"The Tin Shed", "tin_shed.json: the title \"The Tin Shed\" is not upper case"},
        {"THE TIN SHED BEHIND THE GASWORKS", "tin_shed.json: the title \"THE TIN SHED BEHIND THE GASWORKS\" is longer than 26 bytes"},
        {"THE JAZZ CLUB", "tin_shed.json: the title \"THE JAZZ CLUB\" is jazz_club's too"},
    };
    for (const auto& c : kCases) {
        RoomLists lists = shipped().lists;
        auto set = std::make_shared<eng::Template>("tin_shed");
        set->root().addComponent<Dekoset>().Title = c.title;
        lists.NPCDekosets.push_back(set);  // after the jazz club, whose title it takes
        const auto problems = checkSets(lists);
        // Other problems of this bare set are allowed, but the expected one must appear exactly
        // once. A checker that reported the same title twice would fail here.
        EXPECT_EQ(std::count(problems.begin(), problems.end(), std::string(c.problem)), 1)
            << c.title << ": " << ::testing::PrintToString(problems);
    }
}

TEST(ShippedContent, TheCheckerFindsNothingWrongWithTheSetsOrTheTables) {
    // Every problem becomes a failure of its own, so one run shows the whole list.
    for (const auto& p : checkSets(shipped().lists)) ADD_FAILURE() << p;
    for (const auto& p : checkTables(shipped().lists, shippedTables(), kStartColumn, kStartRow)) ADD_FAILURE() << p;
}

TEST(ShippedContent, TheBoxTemplateIsACrateThePlayerCanPickUpAndPush) {
    ASSERT_TRUE(shipped().lists.BoxPrefab);
    // The box is not part of a set: it has a template of its own in the lists, and the room state
    // places it. That is why its measurements are checked apart from the sets.
    const eng::Object& box = shipped().lists.BoxPrefab->root();
    EXPECT_TRUE(box.compareTag("Collectable"));
    ASSERT_TRUE(box.getComponent<eng::Rigidbody>());
    const auto* col = box.getComponent<eng::BoxCollider>();
    ASSERT_TRUE(col);
    // Dropped at 0.25 above the floor, it must stand on the floor and reach
    // the height of the pick-up ray (1 above the feet).
    const float bottom = 0.25f + col->center.y - col->size.y / 2;
    // Half the height goes up and half goes down from the collider's centre. A centre at 0.3 with
    // a height of 1.1, for example, gives 0.25 + 0.3 - 0.55 = 0 for the bottom and 1.1 for the
    // top, which passes both checks below.
    const float top = 0.25f + col->center.y + col->size.y / 2;
    EXPECT_NEAR(bottom, 0.f, 0.01f);
    EXPECT_GT(top, 1.05f);
}

// --- each set -----------------------------------------------------------------------------

class ShippedSet : public ::testing::TestWithParam<std::string> {
protected:
    // Finds the set the case is named after. A set that did not load fails here, and gtest then
    // leaves out the test body, so the tests below can use `set` at once.
    void SetUp() override {
        set = shippedSet(GetParam());
        ASSERT_TRUE(set) << GetParam() << " did not load";
    }
    eng::TemplatePtr set;
};

TEST_P(ShippedSet, DoorsAndWallPiecesFollowTheDoormask) {
    const auto* d = set->root().getComponent<Dekoset>();
    ASSERT_TRUE(d);
    // At least one door, or nobody could enter, and no bits beyond the four sides.
    ASSERT_GE(d->Doormask, 1);
    ASSERT_LE(d->Doormask, 15);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("side " + std::to_string(k));
        // Picks the side's bit out of the mask. With a mask of 5, sides 0 and 2 have doors (1 + 4)
        // and sides 1 and 3 have none.
        const bool has = (d->Doormask & kSides[k].code) != 0;
        // Both directions count: a bit without its door is wrong, and so is a door without its
        // bit. The assertion also protects the lines below, which read through both pointers.
        ASSERT_EQ(d->Doors[k] != nullptr, has);
        ASSERT_EQ(d->Walls[k] != nullptr, has);
        if (!has) continue;
        EXPECT_EQ(d->Doors[k]->tag(), kSides[k].tag);
        // As shipped, every door is open: the door is active and the wall piece that could close
        // it is hidden. Closing a door means swapping the two.
        EXPECT_TRUE(d->Doors[k]->activeSelf());
        EXPECT_FALSE(d->Walls[k]->activeSelf());
        // The wall piece must not carry a door's tag, or a ray that meets it would take the closed
        // side for a door.
        EXPECT_EQ(d->Walls[k]->tag(), "Untagged");
        // The references must lead to objects of this very template. One into another set would
        // switch objects that are not in the room.
        EXPECT_TRUE(d->Doors[k]->owningTemplate() == set.get() && d->Walls[k]->owningTemplate() == set.get());
    }
}

TEST_P(ShippedSet, EveryObjectCarriesATagTheGameKnows) {
    // The game looks objects up by tag, so a misspelt tag would raise no error; the object would
    // simply not be found.
    static const std::set<std::string> known = {"Untagged", "StartRoom", "NPCRoom", "EnemyRoom", "PickUp",     "Armor",
                                                "Street",   "Door1",     "Door2",   "Door4",     "Door8",      "NPC",
                                                "Enemy",    "Dog",       "Ball",    "Skellet",   "Collectable"};
    for (const auto& o : set->objects()) EXPECT_TRUE(known.count(o->tag())) << objectPath(*o) << ": " << o->tag();
    // The root's tag says what kind of room it is, so fewer tags are allowed there. "NPC" on a
    // root would pass the check above and fail this one.
    static const std::set<std::string> rooms = {"Untagged", "StartRoom", "NPCRoom", "EnemyRoom",
                                                "PickUp",   "Armor",     "Street"};
    EXPECT_TRUE(rooms.count(set->root().tag())) << set->root().tag();
}

TEST_P(ShippedSet, ItsContentsAreWhatItsRoomKindRestores) {
    Placed room(*set);
    const std::string kind = set->root().tag();
    // The counts are taken from an instance and leave out hidden objects.
    const size_t npcs = room.tagged("NPC").size(), enemies = room.tagged("Enemy").size();
    const size_t dogs = room.tagged("Dog").size(), balls = room.tagged("Ball").size();
    const size_t skeletons = room.tagged("Skellet").size(), items = room.tagged("Collectable").size();
    if (kind == "PickUp") {
        EXPECT_EQ(items, 1u) << "a pick-up room hides its first item once taken";
    }
    if (kind == "NPCRoom") {
        EXPECT_GE(npcs, 1u);
    }
    if (kind == "EnemyRoom") {
        // The room state counts one kind of opponent: gunmen, else balls, else dogs.
        EXPECT_EQ((enemies > 0) + (balls > 0) + (dogs > 0), 1);
        EXPECT_LE(enemies + balls + dogs, 3u);
    }
    if (kind == "Armor") {
        EXPECT_GE(skeletons + enemies, 1u);
    }
    // The reverse of the checks above: opponents belong in these two kinds of room and nowhere
    // else, and the next check does the same for characters.
    if (kind != "EnemyRoom" && kind != "Armor") {
        EXPECT_EQ(enemies + dogs + balls + skeletons, 0u) << kind;
    }
    if (kind != "NPCRoom") {
        EXPECT_EQ(npcs, 0u) << kind;
    }
    // Everything the player touches, shoots or picks up is found through the physics, so without a
    // collider it would be there to see but not to meet.
    for (const char* tag : {"NPC", "Enemy", "Dog", "Ball", "Skellet", "Collectable"})
        for (eng::Object* o : room.tagged(tag)) EXPECT_FALSE(o->getComponents<eng::Collider>().empty()) << o->name();
}

TEST_P(ShippedSet, ThePlayerCanWalkFromEachArrivalSpotToEveryDoor) {
    Placed room(*set);
    moveBouncersAside(room);
    const int mask = maskOf(*set);
    std::set<Cell> reach;
    for (const SideInfo& s : kSides) {
        if (!(mask & s.code)) continue;
        const eng::Vec3 spot = s.out * kArrival;
        EXPECT_TRUE(room.free(spot)) << "the arrival spot of door " << s.code << " is taken";
        // One fill, from the first arrival spot that is free, is enough. Ways go both directions,
        // so if the other spots lie in it, each can be reached from each. While `reach` is empty,
        // the next spot is tried.
        if (reach.empty()) reach = walkable(room, spot);
        EXPECT_TRUE(reach.count(cellOf(spot))) << "door " << s.code << "'s arrival spot is cut off";
    }
    for (const SideInfo& s : kSides) {
        if (!(mask & s.code)) continue;
        SCOPED_TRACE(std::string("door ") + s.tag);
        // Walking at the centre line or a little to either side, the first
        // collider within the ray's 0.6 is the door.
        for (float off : {-0.4f, 0.f, 0.4f}) {
            // A spot just in front of the door, 3.8 from the centre. The ray leaves it at a height
            // of 0.5 and ends 0.6 further out, so the door's collider has to begin within 4.4 of
            // the centre.
            const eng::Vec3 at = s.out * 3.8f + s.across * off;
            EXPECT_TRUE(reach.count(cellOf(at))) << "the player cannot get in front of the door (offset " << off << ")";
            auto hit = room.ray(at + eng::Vec3(0, 0.5f, 0), s.out, 0.6f);
            // Stops the test when nothing was hit, since the next line reads the object from the
            // hit.
            ASSERT_TRUE(hit) << "offset " << off;
            EXPECT_EQ(hit->object->tag(), s.tag) << hit->object->name();
        }
    }
}

TEST_P(ShippedSet, AWalledUpDoorIsSealedAndNoLongerADoor) {
    Placed room(*set);
    for (int k = 0; k < 4; ++k) {
        if (!room.dekoset->Doors[k]) continue;
        const SideInfo& s = kSides[k];
        // The same swap the game makes to close a side. The sides are closed one after another in
        // one instance and not opened again; the rays for one side do not reach the others.
        room.dekoset->Doors[k]->setActive(false);
        room.dekoset->Walls[k]->setActive(true);
        // The middle and both edges of the opening are tried, so a wall piece that leaves a gap at
        // one side is noticed.
        for (float off : {-0.6f, 0.f, 0.6f}) {
            auto hit = room.ray(s.across * off + eng::Vec3(0, 0.5f, 0) + s.out * 3.8f, s.out, 2.f);
            ASSERT_TRUE(hit) << "the opening of door " << s.code << " lets the player out";
            EXPECT_NE(hit->object->tag(), s.tag);
            // The ray could go 2 units, but the wall has to come within 1.1 of its start, so
            // before 4.9 from the centre. Something farther out would not count as closing the
            // door.
            EXPECT_LT(hit->distance, 1.1f);
        }
    }
}

TEST_P(ShippedSet, EveryPickUpCanBeReachedByThePickUpRay) {
    Placed room(*set);
    moveBouncersAside(room);
    const int mask = maskOf(*set);
    // The first side with a door, in the order of kSides. Starting from one door is enough,
    // because another test proves that the arrival spots of a set are connected.
    const SideInfo* first = nullptr;
    for (const SideInfo& s : kSides)
        if (!first && (mask & s.code)) first = &s;
    ASSERT_TRUE(first);
    const std::set<Cell> reach = walkable(room, first->out * kArrival);
    for (eng::Object* item : room.tagged("Collectable")) {
        const auto* col = item->getComponent<eng::BoxCollider>();
        ASSERT_TRUE(col) << item->name();
        const eng::Vec3 centre = item->transformPoint(col->center);
        // Tries spots on four sides of the item, from 0.35 to 1.3 away in steps of 0.05, until one
        // works. For an item at x = 2, approached toward +x from 0.5 away, the spot is x = 1.5 and
        // the ray runs at height 1 from there to 2.5.
        bool ok = false;
        for (const SideInfo& s : kSides)
            for (float d = 0.35f; d <= 1.3f && !ok; d += 0.05f) {
                eng::Vec3 spot = centre - s.out * d;
                spot.y = 0.f;
                // The cell must be reachable and the exact spot free as well: the spot may lie up
                // to half a step from the grid point that was tested.
                if (!reach.count(cellOf(spot)) || !room.free(spot)) continue;
                auto hit = room.ray(spot + eng::Vec3(0, 1.f, 0), s.out, 1.f);
                // The item itself has to be what the ray meets first. A shelf or a lamp in front
                // of it would make the spot useless, and the search goes on.
                ok = hit && hit->object == item;
            }
        EXPECT_TRUE(ok) << item->name() << " cannot be picked up from anywhere the player can stand";
    }
}

INSTANTIATE_TEST_SUITE_P(Manifest, ShippedSet, ::testing::ValuesIn(manifestSetNames()),
                         [](const auto& info) { return info.param; });

// --- the story's rooms ------------------------------------------------------------------------

TEST(StoryRooms, TheSkeletonBouncerBarsHisDoorUntilAHitMovesHimAside) {
    for (const auto& t : shipped().lists.SpecialDekosets) {
        if (!t || !t->root().compareTag("Armor")) continue;
        Placed room(*t);
        // Other rooms with the tag "Armor" have an armed guard and no skeleton; they are left to
        // the next test.
        if (room.tagged("Skellet").empty()) continue;
        SCOPED_TRACE(t->name());
        // He stands in front of the west door; from the east the door is out of reach.
        const auto blocked = walkable(room, kSides[0].out * kArrival);
        // Entry 0 of kSides is the east side and entry 2 the west. Taken alone, this would also
        // hold if the start were blocked and the fill empty; the second fill, which must reach the
        // door, rules that out.
        EXPECT_FALSE(blocked.count(cellOf(kSides[2].out * 3.8f)));
        moveBouncersAside(room);
        const auto open = walkable(room, kSides[0].out * kArrival);
        EXPECT_TRUE(open.count(cellOf(kSides[2].out * 3.8f)));
    }
}

TEST(StoryRooms, TheArmouredBouncerIsTheFirstOpponentOfHisRoom) {
    bool found = false;
    for (const auto& t : shipped().lists.SpecialDekosets) {
        if (!t) continue;
        Placed room(*t);
        const auto enemies = room.tagged("Enemy");
        // Rooms without this figure are passed over, so the checks below apply to his room alone.
        if (std::none_of(enemies.begin(), enemies.end(), [](eng::Object* o) { return o->name() == "ArmorBouncer"; }))
            continue;
        found = true;
        EXPECT_TRUE(t->root().compareTag("Armor")) << t->name();
        // tagged() keeps the world's order, so this compares the first gunman found. Another
        // opponent placed before him in the file would fail here.
        EXPECT_EQ(enemies.front()->name(), "ArmorBouncer") << t->name();
        EXPECT_FALSE(room.tagged("Enemy").empty());
        bool safe = false;
        for (eng::Object* o : room.world.allObjects()) safe = safe || o->name() == "Safe";
        EXPECT_TRUE(safe) << "the armoured bouncer guards the safe";
    }
    // Without this, renaming the figure in the data would turn the test into one that checks
    // nothing.
    EXPECT_TRUE(found);
}

TEST(StoryRooms, EachStoryPieceIsInTheSetsTheTablesAddress) {
    // The names from all these sets are put together, so it does not matter here which set holds a
    // piece, only that one does.
    std::set<std::string> pieces;
    for (const auto& t : shipped().lists.SpecialDekosets)
        if (t)
            for (const auto& p : storyPieces(*t)) pieces.insert(p);
    for (const char* p : {"Notizbuch1", "Notizbuch2", "Money", "Platte", "Gun", "Healthpack", "Informant",
                          "PosZwilling", "PosZwillingPW", "NegZwilling", "Safe", "ArmorBouncer", "Skelett", "Gramophone"})
        EXPECT_TRUE(pieces.count(p)) << p;
    // The one box comes from the room state, never from a set.
    EXPECT_FALSE(pieces.count("Box"));
    // The gramophone is in the start room, where the record is played.
    const auto& start = shipped().lists.SpecialDekosets.front();
    // The first entry of the list is the one the map's id 2 leads to, and the tables put that id
    // into the start cell.
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->root().compareTag("StartRoom"));
    const auto startPieces = storyPieces(*start);
    EXPECT_NE(std::find(startPieces.begin(), startPieces.end(), "Gramophone"), startPieces.end());
}

namespace {

// The game's own components of an object (not the engine's), with whether each starts enabled.
std::vector<std::pair<std::string, bool>> gameComponents(const eng::Object& o) {
    // The components are told apart by the name of their class: those beginning with "eng::"
    // belong to the engine and are left out. The order of the rest is kept, because the tests
    // compare it.
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& c : o.components())
        if (c->className().rfind("eng::", 0) != 0) out.emplace_back(std::string(c->className()), c->enabled());
    return out;
}

// Gives the first object of that name, or null when there is none.
const eng::Object* objectNamed(const eng::Template& t, const std::string& name) {
    for (const auto& o : t.objects())
        if (o->name() == name) return o.get();
    return nullptr;
}

// What one figure has to carry, found by its set and its name. `false` marks a component that is
// there from the start but switched off.
struct Casting {
    const char* set;
    const char* object;
    std::vector<std::pair<std::string, bool>> components;  // in order, with their starting state
};

}  // namespace

TEST(StoryRooms, EachFigureOfTheCaseCarriesTheTriggersTheRiddleLooksForInTheirStartingStates) {
    const std::vector<Casting> cast = {
        {"detective_office", "Gramophone", {{"GramophonDialogue", true}}},
        {"flower_shop", "PosZwilling", {{"PosZwillingDialogue", true}}},
        {"hotel_lobby", "PosZwillingPW", {{"PosZwillingPWDialogue", true}, {"PosZwillingAfterPW", false}}},
        {"dressing_room", "NegZwilling", {{"NegZwilling", true}, {"negZw", true}}},
        {"informant_hideaway",
         "Informant",
         {{"InfromantDialogue", true}, {"InformantDialogueMoney", false}, {"informantDeath", true}}},
        {"vault", "Safe", {{"SaveDialogue", true}, {"SaveNotizbuch", true}, {"SaveOpend", false}}},
        {"vault", "ArmorBouncer", {{"SkelettDialogue", true}, {"Blocking", true}, {"SkelettNotizbuch", true}}},
        {"speakeasy_cellar", "Skelett", {{"skelett", true}, {"Blocking", true}}},
        {"bookmaker_office", "Notizbuch1", {{"collectable", true}, {"Password1Found", true}, {"ItemGlint", true}}},
        {"record_shop", "Platte", {{"collectable", true}, {"PlattenDialogue", true}, {"ItemGlint", true}}},
        {"counting_room", "Money", {{"collectable", true}, {"ItemGlint", true}}},
        {"newspaper_office", "Notizbuch2", {{"collectable", true}, {"ItemGlint", true}}},
    };
    for (const Casting& c : cast) {
        SCOPED_TRACE(std::string(c.set) + "/" + c.object);
        const auto set = shippedSet(c.set);
        ASSERT_TRUE(set);
        const eng::Object* o = objectNamed(*set, c.object);
        ASSERT_TRUE(o);
        // The lists are compared whole, so a missing component, an extra one, another order or
        // another starting state all fail.
        EXPECT_EQ(gameComponents(*o), c.components);
    }
    // The riddle's talking pick-ups speak only once picked up; the record
    // brings the one entry its own stage replaces.
    for (const char* item : {"Notizbuch1", "Platte"})
        for (const auto& t : shipped().lists.SpecialDekosets) {
            // The item may stand in several sets, so each one is looked at. The inner condition
            // passes over empty entries as well as sets without the item.
            if (const eng::Object* o = t ? objectNamed(*t, item) : nullptr) {
                EXPECT_FALSE(o->getComponent<collectable>()->taken) << item;
            }
        }
    const eng::Object* record = objectNamed(*shippedSet("record_shop"), "Platte");
    EXPECT_EQ(record->getComponent<PlattenDialogue>()->dialogues.size(), 1u);
}

TEST(StoryRooms, EveryBystanderClassTalksSomewhereAndEveryTalkerCanBeTouched) {
    // Gathers the classes of bystanders met in the sets, to be compared with the full cast at the
    // end.
    std::set<std::string> bystanders;
    for (const auto& name : manifestSetNames()) {
        const auto set = shippedSet(name);
        ASSERT_TRUE(set) << name;
        for (const auto& o : set->objects()) {
            SCOPED_TRACE(name + "/" + o->name());
            // The player is found by this name; a figure called so would be taken for him.
            EXPECT_NE(o->name(), "Player");
            const auto triggers = o->getComponents<DialogueTrigger>();
            // Rooms are found by tag and talks by component, so the two must agree: whoever is
            // tagged as a character has to have something to say.
            if (o->compareTag("NPC")) {
                EXPECT_FALSE(triggers.empty()) << "a character who cannot be talked to";
            }
            if (triggers.empty()) continue;
            // Bullets and the player's ray meet a body.
            EXPECT_FALSE(o->getComponents<eng::Collider>().empty());
            // Asking for the common base finds every kind of bystander; the class name then says
            // which one it is.
            for (const auto* b : o->getComponents<Bystander>()) bystanders.insert(std::string(b->className()));
        }
    }
    std::set<std::string> all;
    // Builds npc1 to npc10. Comparing the two sets finds both a class that stands nowhere and a
    // bystander this list does not know.
    for (int n = 1; n <= 10; ++n) all.insert("npc" + std::to_string(n));
    EXPECT_EQ(bystanders, all);
}

TEST(StoryRooms, ThePlayerCanStepUpCloseToEveryoneHeTalksTo) {
    // What reaches a character is the distance to its origin; the riddle's
    // reach must be more than this, and well below a room's width.
    constexpr float kClose = 1.3f;
    for (const auto& name : manifestSetNames()) {
        const auto set = shippedSet(name);
        if (!set) continue;
        // Items that talk once picked up do not count as people to walk up to. The word `template`
        // is needed because the lambda's parameter has no fixed type, and `<` would otherwise be
        // read as a comparison.
        const bool talkers = std::any_of(set->objects().begin(), set->objects().end(), [](const auto& o) {
            return o->template getComponent<DialogueTrigger>() && !o->template getComponent<collectable>();
        });
        if (!talkers) continue;
        Placed room(*set);
        const SideInfo* first = nullptr;
        for (const SideInfo& s : kSides)
            if (!first && (maskOf(*set) & s.code)) first = &s;
        ASSERT_TRUE(first);
        moveBouncersAside(room);
        // Where the player gets to while the armoured bouncer still stands there; skeletons are
        // moved aside already.
        const auto before = walkable(room, first->out * kArrival);
        // The armoured bouncer talks before his password, everyone behind him after it.
        bool armoured = false;
        // Takes the armoured bouncer out of the way by hiding him, as his password does. The
        // second fill below is made only for a room that has him.
        for (eng::Object* o : room.world.allObjects())
            if (o->getComponent<SkelettDialogue>()) {
                o->setActive(false);
                armoured = true;
            }
        const auto after = armoured ? walkable(room, first->out * kArrival) : before;
        for (eng::Object* o : room.world.allObjects()) {
            const auto triggers = o->getComponents<DialogueTrigger>();
            if (triggers.empty() || o->getComponent<collectable>()) continue;
            // He himself is measured against the first fill, because he is talked to while he bars
            // the way; all others are measured against the second.
            const auto& reach = o->getComponent<SkelettDialogue>() ? before : after;
            // Starts so large that an empty fill fails the check. The distance is taken on the
            // floor, without height.
            float nearest = 1e9f;
            for (const Cell& c : reach) {
                const eng::Vec3 d = pointOf(c) - o->position();
                nearest = std::min(nearest, std::sqrt(d.x * d.x + d.z * d.z));
            }
            EXPECT_LE(nearest, kClose) << name << "/" << o->name();
        }
    }
}

TEST(StoryRooms, TheGramophoneIsTheFirstTriggerTheStartRoomYields) {
    const auto& start = shipped().lists.SpecialDekosets.front();
    ASSERT_TRUE(start);
    Placed room(*start);
    const auto triggers = room.world.findObjectsOfType<DialogueTrigger>();
    ASSERT_FALSE(triggers.empty());
    // The search goes through the instance in the world's order, and the gramophone must come
    // first. Another figure with something to say, placed earlier in this room, would take its
    // place.
    EXPECT_EQ(triggers.front()->className(), "GramophonDialogue");
}

namespace {

// The player can stand beside the object: a walkable spot within reach of
// the footprint of its box collider.
bool besideObject(const std::set<Cell>& reach, const eng::Object& o) {
    // Works with the box collider alone; an object without one is never called reachable.
    const auto* box = o.getComponent<eng::BoxCollider>();
    if (!box) return false;
    constexpr float kReach = kPlayerRadius + 0.3f;
    for (const Cell& c : reach) {
        // Turning the spot into the object's own coordinates lets a rotated object be measured
        // along its own sides.
        const eng::Vec3 local = o.inverseTransformPoint(pointOf(c));
        // The distance to the edge of the box, or 0 for a spot between its sides. For a box 1 by 1
        // around the origin and a spot at (0.9, 0.9), both parts are 0.4; their squares add up to
        // 0.32, which is within 0.6 squared, 0.36.
        const float dx = std::max(0.f, std::abs(local.x - box->center.x) - box->size.x / 2);
        const float dz = std::max(0.f, std::abs(local.z - box->center.z) - box->size.z / 2);
        if (dx * dx + dz * dz <= kReach * kReach) return true;
    }
    return false;
}

}  // namespace

TEST(StoryRooms, EveryBouncerBarsWhatHisRoomDataSayUntilHeIsPassed) {
    // Counted so that the test fails when a bouncer loses his component or a new one comes without
    // this number being raised.
    int bouncers = 0;
    for (const auto& name : manifestSetNames()) {
        const auto set = shippedSet(name);
        if (!set) continue;
        for (const auto& o : set->objects()) {
            const auto* blocking = o->getComponent<Blocking>();
            if (!blocking) continue;
            ++bouncers;
            SCOPED_TRACE(name + "/" + o->name());
            const int mask = maskOf(*set);
            // The first door that he does not bar, which is the side the player comes from. In a
            // room with a mask of 5 where he bars door 4, that is door 1.
            const SideInfo* near = nullptr;
            for (const SideInfo& s : kSides)
                if (!near && (mask & s.code) && !(blocking->doors & s.code)) near = &s;
            ASSERT_TRUE(near) << "a bouncer who bars every door of his room";

            Placed room(*set);
            // `o` belongs to the template. To hide the figure in the room, its copy has to be
            // found, by the same name and the same component.
            eng::Object* figure = nullptr;
            for (eng::Object* p : room.world.allObjects())
                if (p->name() == o->name() && p->getComponent<Blocking>()) figure = p;
            ASSERT_TRUE(figure);
            // What the player gets to: a blocked door's front, beside a
            // blocked object, or (with `talk`) within a talk's reach of it.
            const float talk = riddleController{}.DialogueDistance;
            // Lists the things he should bar that the player gets to nonetheless, so an empty list
            // means that he bars them all. With `orTalk`, being near enough for a talk counts as
            // reaching an object.
            auto blocked = [&](const std::set<Cell>& reach, bool orTalk) {
                std::vector<std::string> out;
                for (const SideInfo& s : kSides)
                    if ((blocking->doors & s.code) && reach.count(cellOf(s.out * 3.8f)))
                        out.push_back(std::string("door ") + s.tag);
                for (const auto& n : blocking->objects)
                    for (eng::Object* p : room.world.allObjects()) {
                        if (p->name() != n) continue;
                        bool inReach = besideObject(reach, *p);
                        for (const Cell& c : reach) {
                            const eng::Vec3 d = pointOf(c) - p->position();
                            inReach = inReach || (orTalk && std::sqrt(d.x * d.x + d.z * d.z) <= talk);
                        }
                        if (inReach) out.push_back(n);
                    }
                return out;
            };
            // He stands in the way from the near side, and nothing behind him
            // can be talked to or opened through the bars...
            EXPECT_EQ(blocked(walkable(room, near->out * kArrival), true), std::vector<std::string>{});
            // ...until the password takes him away or a hit moves him aside.
            if (figure->getComponent<SkelettDialogue>())
                figure->setActive(false);
            else
                moveBouncersAside(room);
            const auto open = walkable(room, near->out * kArrival);
            // Once he is out of the way, everything he barred must be within reach: his objects
            // plus one for each door bit. Door 4 and one object make 2. Talking distance no longer
            // counts here; the player must get right beside the object.
            size_t wanted = blocking->objects.size();
            for (const SideInfo& s : kSides) wanted += (blocking->doors & s.code) ? 1 : 0;
            EXPECT_EQ(blocked(open, false).size(), wanted);
        }
    }
    // Two bouncers are shipped, the skeleton and the armoured one.
    EXPECT_EQ(bouncers, 2);
}

// --- the tables ----------------------------------------------------------------------------------

namespace {

// Splits the text into lines and each line at its commas. A line feed at the end adds no empty
// row, so 20 lines give 20 rows. A value that is no number throws, which fails the test that
// asked.
std::vector<std::vector<int>> parseCsv(const std::string& text) {
    std::vector<std::vector<int>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<int> row;
        std::istringstream cells(line);
        for (std::string v; std::getline(cells, v, ',');) row.push_back(std::stoi(v));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(ShippedTables, AreTwentyLinesOfThirtyValuesWithLineFeedsOnly) {
    for (const std::string* text : {&shippedTables().ids, &shippedTables().doors}) {
        ASSERT_FALSE(text->empty());
        EXPECT_EQ(text->back(), '\n');
        // A carriage return would become part of the last value of its line, so the tables are
        // held to plain line feeds.
        EXPECT_EQ(text->find('\r'), std::string::npos);
        const auto rows = parseCsv(*text);
        ASSERT_EQ(rows.size(), 20u);
        for (const auto& row : rows) EXPECT_EQ(row.size(), 30u);
    }
}

TEST(ShippedTables, KeepTheLimitsAndAddressEveryListEntry) {
    const auto ids = parseCsv(shippedTables().ids);
    const auto doors = parseCsv(shippedTables().doors);
    ASSERT_EQ(ids.size(), 20u);
    std::map<int, int> count;
    std::set<int> special, fixed;
    for (size_t r = 0; r < ids.size(); ++r)
        for (size_t c = 0; c < ids[r].size(); ++c) {
            // The two tables describe the same cells: the id picks the room, the door value says
            // which sides are open. Here the row comes first and the column second.
            const int id = ids[r][c], door = doors[r][c];
            // A door value of 0 marks a cell without a room, whose id says nothing.
            if (door == 0) continue;
            ++count[id];
            // Turns an id into the place it addresses in SpecialDekosets. Ids 2 to 15 give 0 to
            // 13, id 19 gives 14, ids 23 to 26 give 15 to 18 and id 28 gives 19: twenty places in
            // all.
            if (id >= 2 && id <= 15) special.insert(id - 2);
            if (id == 19) special.insert(14);
            if (id >= 23 && id <= 26) special.insert(id - 8);
            if (id == 28) special.insert(19);
            // The remaining ids draw from SpezailRooms by the shape of their doors. Door values
            // without a room there give no index and are passed over.
            if (auto k = mapbuild::fixedRoomIndex(door); k && (id <= 0 || id == 27 || id >= 29)) fixed.insert(*k);
        }
    EXPECT_GE(count[6], 1);
    EXPECT_GE(count[4], 1);
    EXPECT_GE(count[9], 3);
    EXPECT_GE(count[7], 2);
    // The sets hold positions, each once, so reaching the lengths of the two lists means that no
    // entry is left unaddressed.
    EXPECT_EQ(special.size(), 20u);
    EXPECT_EQ(fixed.size(), 11u);
    // The start cell is a single special room, never a drawn or thinned one.
    EXPECT_EQ(ids[kStartRow][kStartColumn], 2);
}

TEST(ShippedTables, EverySeedGivesTheStartCellTheStartRoom) {
    // A few seeds, among them both ends of the range the command line takes.
    for (int seed : {1, 2, 500, 999}) {
        const BuiltMap map = buildMap(shipped().lists, shippedTables(), seed);
        // The built map is indexed by column and then row, the other way round from the rows of
        // the table above.
        ASSERT_TRUE(map.rooms[kStartColumn][kStartRow]);
        EXPECT_TRUE(map.rooms[kStartColumn][kStartRow]->root().compareTag("StartRoom"));
    }
}

TEST(ShippedTables, TheSameSeedBuildsTheSameMapAndAnotherSeedAnother) {
    const std::string a = formatMap(buildMap(shipped().lists, shippedTables(), 17), kStartColumn, kStartRow);
    const std::string b = formatMap(buildMap(shipped().lists, shippedTables(), 17), kStartColumn, kStartRow);
    EXPECT_EQ(a, b);
    bool differs = false;
    // One seed with another map is enough, and the loop ends there. The first eight characters are
    // left out on both sides, so a difference found in them alone does not count.
    for (int seed = 1; seed <= 10 && !differs; ++seed)
        differs = formatMap(buildMap(shipped().lists, shippedTables(), seed), kStartColumn, kStartRow).substr(8) !=
                  a.substr(8);
    EXPECT_TRUE(differs) << "the seed changes nothing on the map";
}

TEST(ShippedTables, TheToolsBuildTheMapTheGameBuilds) {
    // The controller reads the tables by itself while it builds, so the folder has to be set
    // before it starts. It is unset again below, because the environment is shared by the whole
    // run.
    setenv("TOLVANE_ASSETS_DIR", (testing_support::sourceDir() + "/assets").c_str(), 1);
    testing_support::SceneDriver driver;
    eng::Object& holder = driver.world().createObject("GameController");
    auto& rc = holder.addComponent<RoomController>();
    assignRoomLists(rc, shipped().lists);
    rc.RNGSeed = 42;
    rc.currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{kStartColumn, kStartRow});
    rc.StartRoomController();
    // The map is not ready when the call returns; frames are run until it is, up to a limit that
    // keeps a failure from hanging.
    EXPECT_TRUE(driver.runUntil([&] { return rc.MapBuilt(); }, 600));
    unsetenv("TOLVANE_ASSETS_DIR");
    const BuiltMap tool = buildMap(shipped().lists, shippedTables(), 42);
    for (int c = 0; c < RoomController::kColumns; ++c)
        for (int r = 0; r < RoomController::kRows; ++r) {
            EXPECT_EQ(rc.roomIDs[c][r], tool.ids[c][r]);
            const auto game = rc.map[c][r] ? rc.map[c][r]->dekosetprefab : nullptr;
            // Both sides were built from the same lists, so the same set means the same pointer.
            // Cells without a room are compared as well, as null against null.
            EXPECT_EQ(game, tool.rooms[c][r]) << c << ", " << r;
        }
    ASSERT_TRUE(rc.activeRoom);
    EXPECT_TRUE(rc.activeRoom->compareTag("StartRoom"));
}

// --- the loader on files of its own ------------------------------------------------------------

namespace {

// Gives a test a folder of its own to write set files into. Problems from every load gather in
// `errors`, in order, and stay there until the test clears them.
class SetFiles : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.path() / name) << text; }
    // Takes the set's name without ".json", while write() takes the whole file name.
    eng::TemplatePtr load(const std::string& name) { return loadSetFile(dir.path().string(), name, errors); }
    std::string allErrors() const {
        std::string s;
        for (const auto& e : errors) s += e + "\n";
        return s;
    }
    testing_support::TempDir dir;
    std::vector<std::string> errors;
};

// A room with doors on +x and +z, wall pieces hidden, and some furniture.
const char* kTwoDoorRoom = R"({
  "tag": "PickUp",
  "components": [{"kind": "Dekoset", "Doormask": 9, "Doors": ["East", null, null, "North"], "Walls": ["EastWall", null, null, "NorthWall"]}],
  "children": [
    {"name": "East", "tag": "Door1", "position": [4.4, 0, 0], "rotation": 90,
     "components": [{"kind": "BoxCollider", "size": [1.4, 2.2, 0.3], "center": [0, 1.1, 0]}]},
    {"name": "EastWall", "active": false, "components": [{"kind": "BoxCollider", "size": [0.3, 3, 1.4]}]},
    {"name": "North", "tag": "Door8", "position": [0, 0, 4.4], "components": [{"kind": "BoxCollider"}]},
    {"name": "NorthWall", "active": false, "components": [{"kind": "BoxCollider"}]},
    {"name": "Lamp", "layer": "Ignore Raycast", "scale": 2, "rotation": [0, 0, 0, 2],
     "components": [{"kind": "Light", "type": "spot", "color": "#ff8000", "intensity": 2, "range": 6, "spotAngle": 30},
                    {"kind": "MeshRenderer", "shape": "cone", "size": [0.5, 0.3, 0.5], "offset": [0, 0.1, 0],
                     "color": [0.2, 0.4, 0.6, 0.5], "material": "brass", "emissive": 0.75, "castShadows": false}],
     "children": [{"name": "Bulb", "position": [0, -0.1, 0], "rotation": [90, 0, 0]}]},
    {"name": "Crate", "tag": "Collectable",
     "components": [{"kind": "Rigidbody", "mass": 4, "isKinematic": true, "useGravity": false,
                     "constraints": ["FreezeRotation", "FreezePositionY"]},
                    {"kind": "CapsuleCollider", "radius": 0.3, "height": 1.2, "isTrigger": true},
                    {"kind": "SphereCollider", "radius": 0.25, "center": [0, 0.5, 0]}]}
  ]
})";

}  // namespace

TEST_F(SetFiles, EveryFieldOfTheFileReachesItsObjectOrComponent) {
    write("room.json", kTwoDoorRoom);
    auto t = load("room");
    ASSERT_TRUE(t) << allErrors();
    EXPECT_EQ(t->name(), "room");
    EXPECT_EQ(t->root().tag(), "PickUp");
    const auto* d = t->root().getComponent<Dekoset>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Doormask, 9);
    EXPECT_EQ(d->Doors[0], t->root().findChild("East"));
    // The mask of 9 has bits 1 and 8, so the doors stand at the first and the last place and the
    // two between are null.
    EXPECT_EQ(d->Doors[3], t->root().findChild("North"));
    EXPECT_EQ(d->Walls[3], t->root().findChild("NorthWall"));
    EXPECT_EQ(d->Doors[1], nullptr);
    EXPECT_FALSE(t->root().findChild("EastWall")->activeSelf());

    const eng::Object* east = t->root().findChild("East");
    // Compares where the turned axis points and not the quaternion itself, because a quaternion
    // and its negative mean the same rotation.
    EXPECT_NEAR(glm::length(east->localRotation() * eng::kForward - eng::kRight), 0.f,
                1e-5f);  // yaw 90: +z turns to +x

    const eng::Object* lamp = t->root().findChild("Lamp");
    EXPECT_EQ(lamp->layer(), eng::Layers::IgnoreRaycast);
    // A single number in the file scales all three axes alike.
    EXPECT_EQ(lamp->localScale(), eng::Vec3(2.f));
    // The file gives [0, 0, 0, 2], so the last of the four numbers is w. Read in another order, w
    // would come out as 0.
    EXPECT_NEAR(lamp->localRotation().w, 1.f, 1e-6f);  // the quaternion is normalised
    const auto* light = lamp->getComponent<eng::Light>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->kind, eng::LightKind::Spot);
    // The green part of "#ff8000" is hexadecimal 80, which is 128 out of 255.
    EXPECT_NEAR(light->color.g, 128.f / 255.f, 1e-6f);
    EXPECT_FLOAT_EQ(light->spotAngle, 30.f);
    const auto* mesh = lamp->getComponent<eng::MeshRenderer>();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->shape, eng::Shape::Cone);
    EXPECT_EQ(mesh->offset, eng::Vec3(0.f, 0.1f, 0.f));
    EXPECT_EQ(mesh->color, (eng::Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(mesh->material, "brass");
    EXPECT_FLOAT_EQ(mesh->emissive, 0.75f);
    EXPECT_FALSE(mesh->castShadows);
    const eng::Object* bulb = lamp->findChild("Bulb");
    ASSERT_TRUE(bulb);
    EXPECT_NEAR(glm::length(bulb->localRotation() * eng::kUp - eng::kForward), 0.f, 1e-5f);  // pitch 90: +y to +z

    const eng::Object* crate = t->root().findChild("Crate");
    const auto* body = crate->getComponent<eng::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->mass, 4.f);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    // The names in the list are joined into one set of flags.
    EXPECT_EQ(body->constraints, eng::FreezeRotation | eng::FreezePositionY);
    const auto* capsule = crate->getComponent<eng::CapsuleCollider>();
    ASSERT_TRUE(capsule);
    EXPECT_TRUE(capsule->isTrigger);
    EXPECT_FLOAT_EQ(capsule->height, 1.2f);
    EXPECT_EQ(crate->getComponent<eng::SphereCollider>()->center, eng::Vec3(0.f, 0.5f, 0.f));
}

TEST_F(SetFiles, AnInstanceOfALoadedSetRefersToItsOwnDoors) {
    write("room.json", kTwoDoorRoom);
    auto t = load("room");
    ASSERT_TRUE(t) << allErrors();
    eng::World world;
    eng::Object& copy = world.instantiate(*t);
    const auto* d = copy.getComponent<Dekoset>();
    ASSERT_TRUE(d && d->Doors[0]);
    // The copy's reference must lead to the copy's own door. Had it kept pointing into the
    // template, closing a door in one room would change the template instead of the room.
    EXPECT_EQ(d->Doors[0], copy.findChild("East"));
    EXPECT_EQ(d->Doors[0]->world(), &world);
}

// One mistake in a set file, and what the message about it must say.
struct BadCase {
    const char* name;
    const char* child;    // one child object of an otherwise good set
    const char* object;   // the object the message names
    const char* message;  // a part of it
};

// Lets gtest print the case's name in its messages; without this it would print the bytes of the
// struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadSetting : public SetFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSetting, IsAnErrorNamingTheFileAndTheObject) {
    const BadCase& c = GetParam();
    // The set around the case has one door and one wall piece and is correct, so the single
    // problem expected below must come from the object added at the end of its children.
    write("bad.json",
          std::string(R"({"components": [{"kind": "Dekoset", "Doormask": 1, "Doors": ["D", null, null, null],
        "Walls": ["W", null, null, null]}], "children": [{"name": "D", "tag": "Door1"}, {"name": "W", "active": false}, )") +
              c.child + "]}");
    EXPECT_FALSE(load("bad"));
    // One mistake gives one message. A loader that also complained about what follows from it
    // would fail here.
    ASSERT_EQ(errors.size(), 1u) << allErrors();
    // The message has to begin with the file and the path of the object, so whoever edits a set
    // finds the place at once.
    EXPECT_EQ(errors[0].rfind(std::string("bad.json: object \"") + c.object + "\": ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSetting,
    ::testing::Values(
        BadCase{"UnknownKind", R"({"name": "a", "components": [{"kind": "Teleporter"}]})", "a",
                "unknown component kind \"Teleporter\""},
        BadCase{"KindMissing", R"({"name": "a", "components": [{"shape": "box"}]})", "a", "without a \"kind\""},
        BadCase{"PickUpWithoutAName", R"({"name": "a", "components": [{"kind": "collectable"}]})", "a",
                "a pick-up needs its name"},
        BadCase{"PickUpOfAnUnknownName", R"({"name": "a", "components": [{"kind": "collectable", "Name": "Hat"}]})",
                "a", "\"Name\" wants one of"},
        BadCase{"MisspeltSetting", R"({"name": "a", "components": [{"kind": "MeshRenderer", "colour": "#ffffff"}]})",
                "a", "\"colour\" is not a setting"},
        BadCase{"UnknownMaterial", R"({"name": "a", "components": [{"kind": "MeshRenderer", "material": "marble"}]})",
                "a", "\"material\" wants one of"},
        BadCase{"UnknownShape", R"({"name": "a", "components": [{"kind": "MeshRenderer", "shape": "torus"}]})", "a",
                "\"shape\""},
        BadCase{"FlatSize", R"({"name": "a", "components": [{"kind": "BoxCollider", "size": [1, 0, 1]}]})", "a",
                "above 0"},
        BadCase{"ShortHexColour", R"({"name": "a", "components": [{"kind": "MeshRenderer", "color": "#12345"}]})", "a",
                "\"color\""},
        BadCase{"ColourPartAboveOne", R"({"name": "a", "components": [{"kind": "Light", "color": [1, 2, 0]}]})", "a",
                "\"color\""},
        BadCase{"GlowAboveOne", R"({"name": "a", "components": [{"kind": "MeshRenderer", "emissive": 2}]})", "a",
                "outside"},
        BadCase{"UnknownLightType", R"({"name": "a", "components": [{"kind": "Light", "type": "laser"}]})", "a",
                "\"type\""},
        BadCase{"ShortCapsule",
                R"({"name": "a", "components": [{"kind": "CapsuleCollider", "radius": 1, "height": 1}]})", "a",
                "twice the radius"},
        BadCase{"UnknownConstraint",
                R"({"name": "a", "components": [{"kind": "Rigidbody", "constraints": ["FreezeSideways"]}]})", "a",
                "FreezeSideways"},
        BadCase{"TextForANumber", R"({"name": "a", "components": [{"kind": "Rigidbody", "mass": "heavy"}]})", "a",
                "\"mass\" wants a number"},
        BadCase{"DoorsNotFour", R"({"name": "a", "components": [{"kind": "Dekoset", "Doors": ["D", null, null]}]})",
                "a", "four entries"},
        BadCase{"DoorNamesNothing",
                R"({"name": "a", "components": [{"kind": "Dekoset", "Doors": ["Nowhere", null, null, null]}]})", "a",
                "Doors[0] names \"Nowhere\", which is no object"},
        BadCase{"DoorNamesTwoObjects",
                R"({"name": "a", "components": [{"kind": "Dekoset", "Walls": [null, "Twin", null, null]}]},
                  {"name": "Twin"}, {"name": "Twin"})",
                "a", "2 objects"},
        BadCase{"MaskOutOfRange", R"({"name": "a", "components": [{"kind": "Dekoset", "Doormask": 16}]})", "a",
                "\"Doormask\" is 16"},
        BadCase{"MisspeltObjectField", R"({"name": "a", "positon": [0, 0, 0]})", "a", "\"positon\" is not a field"},
        // Keys and names from the file cannot break the line.
        BadCase{"LineBreakInAField", R"({"name": "a\r", "rotati\n": 90})", "a\\x0d", "\"rotati\\x0a\" is not a field"},
        BadCase{"RotationOfTwo", R"({"name": "a", "rotation": [1, 2]})", "a", "\"rotation\""},
        BadCase{"LayerOutOfRange", R"({"name": "a", "layer": 40})", "a", "\"layer\""},
        BadCase{"UnnamedChild", R"({"name": "a", "children": [{"tag": "NPC"}]})", "a/(unnamed)", "without a \"name\""},
        BadCase{"DeepChild",
                R"({"name": "a", "children": [{"name": "b", "components": [{"kind": "Light", "range": 0}]}]})", "a/b",
                "\"range\""},
        BadCase{"EnabledNotAFlag", R"({"name": "a", "components": [{"kind": "Light", "enabled": "no"}]})", "a",
                "\"enabled\" wants true or false"},
        BadCase{"UnknownPortrait", R"({"name": "a", "components": [{"kind": "npc1", "portrait": "portrait_cat"}]})",
                "a", "\"portrait\" wants one of"},
        BadCase{"NegativeActiveDialogue",
                R"({"name": "a", "components": [{"kind": "GramophonDialogue", "ActiveDialogue": -1}]})", "a",
                "\"ActiveDialogue\" is -1"},
        BadCase{"StageWithAStrayField",
                R"({"name": "a", "components": [{"kind": "PlattenDialogue", "dialogues": [
                  {"choices": [""], "sentences": [["A vinyl."]], "speaker": "me"}]}]})",
                "a", "entry 0: \"speaker\" is not a field of a stage"},
        BadCase{"StageWithoutItsLines",
                R"({"name": "a", "components": [{"kind": "PlattenDialogue", "dialogues": [{"choices": [""]}]}]})", "a",
                "wants \"choices\" ([\"\"] for none) and \"sentences\""},
        BadCase{"StageWithOneExchangeForTwoChoices",
                R"({"name": "a", "components": [{"kind": "npc2", "dialogues": [
                  {"choices": ["Hi", "Bye"], "sentences": [["Hi", "Hello"]]}]}]})",
                "a", "one list of lines per choice"},
        BadCase{"StageWhoseRightChoiceIsNone",
                R"({"name": "a", "components": [{"kind": "npc2", "dialogues": [
                  {"choices": ["Hi", "Bye"], "sentences": [["Hi"], ["Bye"]], "rightSentence": 3}]}]})",
                "a", "\"rightSentence\" wants 0 (none) or a choice from 1 to 2"},
        BadCase{"BlocksADoorThatIsNoDoor", R"({"name": "a", "components": [{"kind": "skelett", "blocks": [3]}]})", "a",
                "a door code is 1, 2, 4 or 8"},
        BadCase{"BlocksAnObjectThatIsNotThere",
                R"({"name": "a", "components": [{"kind": "SkelettDialogue", "blocks": ["Vault"]}]})", "a",
                "blocks names \"Vault\", which is no object"},
        BadCase{"BlocksOnAFigureThatBlocksNothing",
                R"({"name": "a", "components": [{"kind": "npc1", "blocks": [4]}]})", "a",
                "\"blocks\" is not a setting of npc1"},
        // The opponents: what they could not walk, run or find.
        BadCase{"GunmanRouteTwiceOnOneSpot",
                R"({"name": "a", "components": [{"kind": "PatrollingEnemy", "Points": [[1, 0, 1], [1, 0, 1]],
                  "bulletAnchor": "a"}]})",
                "a", "\"Points\" needs at least two points and no point twice in a row"},
        BadCase{"GunmanStartsPastHisRoute",
                R"({"name": "a", "components": [{"kind": "PatrollingEnemy", "Points": [[1, 0, 1], [2, 0, 1]],
                  "currPoint": 2, "bulletAnchor": "a"}]})",
                "a", "\"currPoint\" is 2, outside 0 .. 1"},
        BadCase{"GunmanWithoutAMuzzle",
                R"({"name": "a", "components": [{"kind": "PatrollingEnemy", "Points": [[1, 0, 1], [2, 0, 1]]}]})", "a",
                "\"bulletAnchor\" wants the name of an object"},
        BadCase{"LineOfOneSpot",
                R"({"name": "a", "components": [{"kind": "Enemy_Patrouling", "pPoint1": [1, 0, 1], "pPoint2": [1, 2, 1],
                  "bulletAnchor": "a"}]})",
                "a", "\"pPoint2\" lies on pPoint1"},
        BadCase{"GliderOfOnePoint",
                R"({"name": "a", "components": [{"kind": "BallBouncing", "pos1": [1, 0, 1], "pos2": [1, 0, 1]}]})", "a",
                "\"pos2\" equals pos1"},
        BadCase{"DogWhoBitesFartherThanItRuns",
                R"({"name": "a", "components": [{"kind": "DogController", "biteDistance": 2, "AttackRange": 1.5}]})",
                "a", "must lie between biteDistance and MaxAttackRange"},
        BadCase{"HopperThatStands", R"({"name": "a", "components": [{"kind": "BouncingDog", "speed": 0}]})", "a",
                "\"speed\" is 0"},
        BadCase{"DogWithThreeLegs",
                R"({"name": "a", "components": [{"kind": "DogPose", "Legs": ["a", "a", "a"], "Head": "a"}]})", "a",
                "\"Legs\" wants 4 object names"},
        BadCase{"WalkerLegNamesNothing",
                R"({"name": "a", "components": [{"kind": "WalkAnimation", "Legs": ["a", "Peg"]}]})", "a",
                "Legs[1] names \"Peg\", which is no object"}),
    [](const auto& info) { return std::string(info.param.name); });

// The opponents' kinds: the settings reach their components, and each gets
// the animator, sound source, agent or body its behaviour needs.
TEST_F(SetFiles, TheOpponentsSettingsReachTheirComponentsWithWhatTheyNeed) {
    // One room with each kind of opponent. The settings differ from one figure to the next, so a
    // value that ends up in the wrong component shows.
    write("foes.json", R"({"tag": "EnemyRoom", "children": [
      {"name": "Dealer", "components": [{"kind": "PatrollingEnemy", "Points": [[1, 0, 1], [2, 0, 1], [2, 0, 3]],
        "currPoint": 1, "shootduration": 0.8, "bulletSpeed": 7, "bulletAnchor": "DealerMuzzle", "speed": 1.5},
        {"kind": "WalkAnimation", "Legs": ["DealerLegL", "DealerLegR"]}],
       "children": [{"name": "DealerMuzzle"}, {"name": "DealerLegL"}, {"name": "DealerLegR"}]},
      {"name": "Hound", "components": [{"kind": "NavMovement", "speed": 2.5}]},
      {"name": "Rex", "tag": "Dog", "components": [{"kind": "BoxCollider"},
        {"kind": "DogController", "AttackRange": 2, "MaxAttackRange": 4.5, "biteDistance": 0.9},
        {"kind": "DogPose", "Legs": ["L1", "L2", "L3", "L4"], "Head": "RexHead"}],
       "children": [{"name": "L1"}, {"name": "L2"}, {"name": "L3"}, {"name": "L4"}, {"name": "RexHead"}]},
      {"name": "Terrier", "tag": "Ball", "components": [{"kind": "BouncingDog", "speed": -2, "hight": 1.5}]},
      {"name": "Barrel", "tag": "Ball",
       "components": [{"kind": "BallBouncing", "pos1": [0, 0, -1], "pos2": [2, 0, -1], "MoveSpeed": 1.2}]},
      {"name": "Lookout", "components": [{"kind": "Enemy_Patrouling", "pPoint1": [-3, 0, -1], "pPoint2": [1, 0, -1],
        "moveSpeed": 1.1, "forward": true, "shootDuration": 0.4, "bulletSpeed": 5, "bulletAnchor": "LookoutMuzzle"}],
       "children": [{"name": "LookoutMuzzle"}]},
      {"name": "Stoker", "components": [{"kind": "EnemyController", "speed": 0.8}, {"kind": "EnemyStabbing"}]}
    ]})");
    auto t = load("foes");
    ASSERT_TRUE(t) << allErrors();
    // Gives a reference, so the checks below need no null tests. A misspelt name throws, which
    // gtest reports as a failure of this test.
    auto named = [&](const char* name) -> eng::Object& {
        for (const auto& o : t->objects())
            if (o->name() == name) return *o;
        throw std::runtime_error(name);
    };
    eng::Object& dealer = named("Dealer");
    const auto* gunman = dealer.getComponent<PatrollingEnemy>();
    ASSERT_TRUE(gunman);
    EXPECT_EQ(gunman->Points.size(), 3u);
    EXPECT_EQ(gunman->Points[2], eng::Vec3(2, 0, 3));
    EXPECT_EQ(gunman->currPoint, 1);
    EXPECT_FLOAT_EQ(gunman->shootduration, 0.8f);
    EXPECT_FLOAT_EQ(gunman->bulletSpeed, 7.f);
    EXPECT_EQ(gunman->bulletAnchor, &named("DealerMuzzle"));
    // The file names no agent; the kind adds one, and the figure's "speed" goes to it. The hound
    // below works the same way.
    ASSERT_TRUE(dealer.getComponent<eng::NavAgent>());
    EXPECT_FLOAT_EQ(dealer.getComponent<eng::NavAgent>()->speed, 1.5f);
    ASSERT_TRUE(dealer.getComponent<eng::Animator>());
    // The shooting code has to find this state in the animator that came with the kind.
    EXPECT_TRUE(dealer.getComponent<eng::Animator>()->findState("Shoot"));
    EXPECT_TRUE(dealer.getComponent<eng::AudioSource>());
    const auto* walk = dealer.getComponent<WalkAnimation>();
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->Legs[1], &named("DealerLegR"));

    eng::Object& hound = named("Hound");
    EXPECT_TRUE(hound.getComponent<NavMovement>());
    ASSERT_TRUE(hound.getComponent<eng::NavAgent>());
    EXPECT_FLOAT_EQ(hound.getComponent<eng::NavAgent>()->speed, 2.5f);

    eng::Object& rex = named("Rex");
    const auto* dog = rex.getComponent<DogController>();
    ASSERT_TRUE(dog);
    EXPECT_FLOAT_EQ(dog->AttackRange, 2.f);
    EXPECT_FLOAT_EQ(dog->MaxAttackRange, 4.5f);
    EXPECT_FLOAT_EQ(dog->biteDistance, 0.9f);
    ASSERT_TRUE(rex.getComponent<eng::Rigidbody>());
    EXPECT_TRUE(rex.getComponent<eng::Rigidbody>()->isKinematic);  // moved by its own code, touches reported
    ASSERT_TRUE(rex.getComponent<eng::Animator>());
    EXPECT_TRUE(rex.getComponent<eng::Animator>()->findState("Bite"));
    EXPECT_TRUE(rex.getComponent<eng::AudioSource>());
    const auto* pose = rex.getComponent<DogPose>();
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->Legs[3], &named("L4"));
    EXPECT_EQ(pose->Head, &named("RexHead"));

    const auto* hopper = named("Terrier").getComponent<BouncingDog>();
    ASSERT_TRUE(hopper);
    // A negative speed is taken as it stands; a speed of 0 is what the loader refuses.
    EXPECT_FLOAT_EQ(hopper->speed, -2.f);
    EXPECT_FLOAT_EQ(hopper->hight, 1.5f);
    ASSERT_TRUE(named("Terrier").getComponent<eng::Rigidbody>());
    EXPECT_TRUE(named("Terrier").getComponent<eng::Rigidbody>()->isKinematic);
    const auto* glider = named("Barrel").getComponent<BallBouncing>();
    ASSERT_TRUE(glider);
    EXPECT_EQ(glider->pos2, eng::Vec3(2, 0, -1));
    EXPECT_FLOAT_EQ(glider->MoveSpeed, 1.2f);

    eng::Object& lookout = named("Lookout");
    const auto* line = lookout.getComponent<Enemy_Patrouling>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pPoint1, eng::Vec3(-3, 0, -1));
    EXPECT_FLOAT_EQ(line->moveSpeed, 1.1f);
    EXPECT_TRUE(line->forward);
    EXPECT_FLOAT_EQ(line->shootDuration, 0.4f);
    EXPECT_FLOAT_EQ(line->bulletSpeed, 5.f);
    EXPECT_EQ(line->bulletAnchor, &named("LookoutMuzzle"));
    ASSERT_TRUE(line->m_anim);
    // The line walker keeps a reference to its animator, which must be the one on the same object.
    EXPECT_EQ(line->m_anim.get(), lookout.getComponent<eng::Animator>());
    ASSERT_TRUE(lookout.getComponent<eng::Rigidbody>());
    EXPECT_TRUE(lookout.getComponent<eng::Rigidbody>()->isKinematic);

    eng::Object& stoker = named("Stoker");
    ASSERT_TRUE(stoker.getComponent<EnemyController>());
    EXPECT_FLOAT_EQ(stoker.getComponent<EnemyController>()->speed, 0.8f);
    EXPECT_TRUE(stoker.getComponent<EnemyStabbing>());
    // The wanderer bumps into the furniture: a body the physics moves.
    ASSERT_TRUE(stoker.getComponent<eng::Rigidbody>());
    EXPECT_FALSE(stoker.getComponent<eng::Rigidbody>()->isKinematic);
}

TEST_F(SetFiles, ProblemsOfTheFileItselfNameTheFile) {
    write("broken.json", "{\"tag\": ");
    EXPECT_FALSE(load("broken"));
    EXPECT_FALSE(load("absent"));
    // This name would lead out of the folder, and the message is about the name itself and not
    // about a file that could not be read.
    EXPECT_FALSE(load("../escape"));
    ASSERT_EQ(errors.size(), 3u);
    // The problems stand in the order of the three loads above.
    EXPECT_EQ(errors[0].rfind("broken.json: not valid JSON", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("absent.json: cannot be read", 0), 0u) << errors[1];
    EXPECT_NE(errors[2].find("not a set name"), std::string::npos) << errors[2];
}

TEST_F(SetFiles, GameKindsJoinTheStandardOnesInARegistryOfTheirOwn) {
    struct Marker : eng::ComponentOf<Marker> {
        int value = 0;
    };
    // A copy of the standard kinds. The kind added here is known to this registry alone, and the
    // last check makes sure that the standard one did not gain it.
    ComponentRegistry registry = ComponentRegistry::standard();
    registry.add("Marker", [](eng::Object& o, ComponentSettings& s, ObjectRefs&) {
        o.addComponent<Marker>().value = s.integer("value", 0, 0, 9);
    });
    write("m.json", R"({"components": [{"kind": "Marker", "value": 7}, {"kind": "Light"}]})");
    auto t = loadSetFile(dir.path().string(), "m", errors, registry);
    ASSERT_TRUE(t) << allErrors();
    EXPECT_EQ(t->root().getComponent<Marker>()->value, 7);
    EXPECT_FALSE(ComponentRegistry::standard().has("Marker"));
}

TEST_F(SetFiles, EveryCastClassAndStoryActorIsAKindOfItsOwnName) {
    json children = json::array();
    std::vector<std::string> kinds;
    for (const CastClass& c : CastClasses()) kinds.emplace_back(c.name);
    for (const char* actor : {"informantDeath", "negZw", "skelett"}) kinds.emplace_back(actor);
    // Each object is named after its one kind, so it can be found by that name below. The extra
    // pair of braces makes "components" a list that holds one object.
    for (const auto& kind : kinds) children.push_back({{"name", kind}, {"components", {{{"kind", kind}}}}});
    write("cast.json", json{{"children", children}}.dump());
    auto t = load("cast");
    ASSERT_TRUE(t) << allErrors();
    for (const auto& kind : kinds) {
        const eng::Object* o = t->root().findChild(kind);
        // Exactly one component: a kind that brought a second one along would fail here.
        ASSERT_TRUE(o && o->components().size() == 1u) << kind;
        EXPECT_EQ(o->components().front()->className(), kind);
        EXPECT_TRUE(o->components().front()->enabled()) << kind;
    }
}

TEST_F(SetFiles, AuthoredStagesStartingStatesAndWhatABouncerBlocksReachTheirComponents) {
    write("cast.json", R"({"components": [{"kind": "Dekoset", "Doormask": 5}], "children": [
      {"name": "Record", "components": [{"kind": "PlattenDialogue", "ActiveDialogue": 2, "portrait": "portrait_object",
        "dialogues": [{"name": "shelf", "playerStarting": true, "rightSentence": 2, "choices": ["Look", "Take"],
                       "sentences": [["A record.", "Dusty."], ["Mine now."]]},
                      {"choices": [""], "sentences": [["Again?"]]}]}]},
      {"name": "Informant", "components": [{"kind": "InfromantDialogue"}, {"kind": "InformantDialogueMoney", "enabled": false},
                                           {"kind": "CapsuleCollider", "enabled": false}, {"kind": "informantDeath"}]},
      {"name": "Safe"},
      {"name": "Bouncer", "components": [{"kind": "SkelettDialogue", "blocks": "Safe"}]},
      {"name": "Bones", "components": [{"kind": "skelett", "ZielPosition": [3, 0, -1.5], "blocks": [4, 1, "Safe"]}]}]})");
    auto t = load("cast");
    ASSERT_TRUE(t) << allErrors();

    const auto* record = t->root().findChild("Record")->getComponent<PlattenDialogue>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ActiveDialogue, 2);
    EXPECT_EQ(record->PortraitPicture(), "portrait_object");
    ASSERT_EQ(record->dialogues.size(), 2u);
    const Dialogue& first = *record->dialogues[0];
    EXPECT_EQ(first.name, std::optional<std::string>("shelf"));
    EXPECT_TRUE(first.playerStarting);
    // The right answer is counted from 1, with 0 for none, so 2 means "Take".
    EXPECT_EQ(first.rightSentence, 2);
    EXPECT_EQ(first.Choices, (std::vector<std::string>{"Look", "Take"}));
    EXPECT_EQ(first.Sentences, (std::vector<std::vector<std::string>>{{"A record.", "Dusty."}, {"Mine now."}}));
    const Dialogue& second = *record->dialogues[1];
    // The second stage leaves out every setting it may, which shows the defaults: no name, the
    // other side speaks first, no right answer. A single empty choice counts as no choices.
    EXPECT_FALSE(second.name);
    EXPECT_FALSE(second.playerStarting);
    EXPECT_EQ(second.rightSentence, 0);
    EXPECT_FALSE(second.HasChoices());

    // "enabled": false turns off the one component it stands with, whatever its kind.
    std::vector<std::pair<std::string, bool>> informant;
    for (const auto& c : t->root().findChild("Informant")->components())
        informant.emplace_back(std::string(c->className()), c->enabled());
    EXPECT_EQ(informant, (std::vector<std::pair<std::string, bool>>{{"InfromantDialogue", true},
                                                                     {"InformantDialogueMoney", false},
                                                                     {"eng::CapsuleCollider", false},
                                                                     {"informantDeath", true}}));
    // A room instance starts as its template does.
    eng::World world;
    const eng::Object& copy = world.instantiate(*t);
    EXPECT_FALSE(copy.findChild("Informant")->getComponent<InformantDialogueMoney>()->enabled());
    EXPECT_TRUE(copy.findChild("Informant")->getComponent<InfromantDialogue>()->enabled());

    const auto* guard = t->root().findChild("Bouncer")->getComponent<Blocking>();
    ASSERT_TRUE(guard);
    // A single name is accepted in place of a list. It goes to the objects, and no door is
    // blocked.
    EXPECT_EQ(guard->doors, 0);
    EXPECT_EQ(guard->objects, std::vector<std::string>{"Safe"});
    const auto* bones = t->root().findChild("Bones")->getComponent<Blocking>();
    ASSERT_TRUE(bones);
    // In a mixed list the numbers are door codes and are joined into one mask, 4 + 1 = 5, while
    // texts are names of objects.
    EXPECT_EQ(bones->doors, 5);
    EXPECT_EQ(bones->objects, std::vector<std::string>{"Safe"});
    EXPECT_FLOAT_EQ(t->root().findChild("Bones")->getComponent<skelett>()->ZielPosition.z, -1.5f);
    // Figures without a "blocks" block nothing.
    EXPECT_FALSE(t->root().findChild("Informant")->getComponent<Blocking>());
}

// --- the names the program draws --------------------------------------------------------------

namespace {

// A MeshRenderer asks for no references.
class NoRefs final : public ObjectRefs {
public:
    void request(const std::string& name, const std::string&, std::function<void(eng::Object&)>) override {
        ADD_FAILURE() << "asked for " << name;
    }
};

template <class Names>
std::string listed(const Names& names) {
    std::string out;
    // Puts a comma before every name but the first: the separator is chosen by whether anything
    // has been written yet. "a" and "b" become "a, b".
    for (std::string_view n : names) (out += out.empty() ? "" : ", ") += n;
    return out;
}

}  // namespace

TEST(ContentNames, SetFilesTakeEveryMaterialAndShapeTheRendererOffersAndNoOther) {
    eng::Template t("names");
    NoRefs refs;
    // Adds a new object with a MeshRenderer that has this one setting, and gives the component. A
    // value that is refused throws a ContentError before anything is returned.
    auto mesh = [&](const char* key, std::string_view value) {
        eng::Object& o = t.create(std::string(value));
        ComponentRegistry::standard().addTo(o, json{{"kind", "MeshRenderer"}, {key, std::string(value)}}, refs);
        return o.getComponent<eng::MeshRenderer>();
    };
    for (std::string_view m : eng::kMaterials) EXPECT_EQ(mesh("material", m)->material, m);
    // The position in the list of names has to be the number of the shape in the enumeration, so
    // the two must be kept in the same order.
    for (size_t i = 0; i < eng::kShapeNames.size(); ++i)
        EXPECT_EQ(mesh("shape", eng::kShapeNames[i])->shape, static_cast<eng::Shape>(i)) << eng::kShapeNames[i];
    // A refusal lists what is taken: exactly the renderer's lists.
    auto refusal = [&](const char* key) -> std::string {
        // Turns the refusal into its text. If the value is accepted, the word returned instead
        // appears in the failure message.
        try {
            mesh(key, "marble");
        } catch (const ContentError& e) {
            return e.what();
        }
        return "accepted";
    };
    // The words before and after the list are searched for along with it, so a name too many at
    // either end fails as much as one left out.
    EXPECT_NE(refusal("material").find("wants one of " + listed(eng::kMaterials) + ", not"), std::string::npos)
        << refusal("material");
    EXPECT_NE(refusal("shape").find("wants one of " + listed(eng::kShapeNames) + ", not"), std::string::npos)
        << refusal("shape");
}

TEST(ContentNames, TheGameSceneAndTheShippedSetsUseOnlyMaterialsAndPicturesTheProgramDraws) {
    eng::World world;
    // The physics and the sound are added before the scene is loaded. The silent backend makes the
    // scene usable on a machine without a sound device.
    world.addSystem<eng::PhysicsWorld>();
    world.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>());
    tolvane::registerScenes(world, {});
    world.loadSceneNow(tolvane::kGameScene);
    // The objects of the scene are copied into a list of const pointers, so that the templates,
    // which may only be read, can be put into the same list.
    const std::vector<eng::Object*> scene = world.allObjects();
    std::vector<const eng::Object*> objects(scene.begin(), scene.end());
    for (const auto* list : {&shipped().lists.EmptyDekosets, &shipped().lists.EnemyDekosets,
                             &shipped().lists.SpecialDekosets, &shipped().lists.NPCDekosets,
                             &shipped().lists.SpezailRooms})
        for (const auto& set : *list)
            if (set)
                for (const auto& o : set->objects()) objects.push_back(o.get());
    ASSERT_TRUE(shipped().lists.BoxPrefab);
    for (const auto& o : shipped().lists.BoxPrefab->objects()) objects.push_back(o.get());
    // The bullet is a template that is not in the scene until a shot is fired, so its objects are
    // added to the list by hand.
    const auto* detective = world.findObjectOfType<PlayerController>();
    ASSERT_TRUE(detective && detective->bulletPrefab);
    for (const auto& o : detective->bulletPrefab->objects()) objects.push_back(o.get());

    auto drawn = [](const auto& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    int meshes = 0, pictures = 0;
    for (const eng::Object* o : objects) {
        for (const auto* m : o->getComponents<eng::MeshRenderer>()) {
            ++meshes;
            EXPECT_TRUE(drawn(eng::kMaterials, m->material)) << o->name() << ": material " << m->material;
        }
        for (const auto* image : o->getComponents<eng::UiImage>()) {
            ++pictures;
            EXPECT_TRUE(drawn(kPictureNames, image->picture)) << o->name() << ": picture " << image->picture;
        }
        for (const auto* button : o->getComponents<eng::UiButton>()) {
            ++pictures;
            // A button may go without a picture. An image may not: its name is checked even when
            // empty.
            if (!button->picture.empty()) {
                EXPECT_TRUE(drawn(kPictureNames, button->picture)) << o->name() << ": picture " << button->picture;
            }
        }
    }
    // Lower limits, so that the test fails when the objects were not gathered and not only when a
    // name is wrong.
    EXPECT_GT(meshes, 100);
    EXPECT_GT(pictures, 0);
}

// --- the manifest -------------------------------------------------------------------------------

namespace {

// Writes a set that fits its mask: for each bit a door with the right tag and a hidden wall piece,
// both with a collider.
std::string setWithMask(int mask, const std::string& tag = "Untagged") {
    json doors = json::array(), walls = json::array(), children = json::array();
    const char* tags[] = {"Door1", "Door2", "Door4", "Door8"};
    for (int k = 0; k < 4; ++k) {
        if (mask & (1 << k)) {
            doors.push_back("d" + std::to_string(k));
            walls.push_back("w" + std::to_string(k));
            children.push_back(
                {{"name", "d" + std::to_string(k)}, {"tag", tags[k]}, {"components", {{{"kind", "BoxCollider"}}}}});
            children.push_back(
                {{"name", "w" + std::to_string(k)}, {"active", false}, {"components", {{{"kind", "BoxCollider"}}}}});
        } else {
            // A side without a door still takes its place in both lists. A mask of 9 gives the
            // doors "d0", null, null, "d3".
            doors.push_back(nullptr);
            walls.push_back(nullptr);
        }
    }
    return json{{"tag", tag},
                {"components", {{{"kind", "Dekoset"}, {"Doormask", mask}, {"Doors", doors}, {"Walls", walls}}}},
                {"children", children}}
        .dump();
}

// Lists that are right in form when called with 20 and 11. The set "broken" is named twice on
// purpose, in EmptyDekosets and as entry 3 of SpecialDekosets, because failures are treated
// differently in the two.
json manifest(int specials, int fixed) {
    json m = {{"EmptyDekosets", {"plain", "broken"}}, {"EnemyDekosets", {"plain"}},    {"NPCDekosets", json::array()},
              {"SpecialDekosets", json::array()},     {"SpezailRooms", json::array()}, {"BoxPrefab", "Box"}};
    for (int i = 0; i < specials; ++i) m["SpecialDekosets"].push_back(i == 3 ? "broken" : "plain");
    for (int i = 0; i < fixed; ++i) m["SpezailRooms"].push_back("plain");
    return m;
}

// Writes the files the manifests name: a set with all four doors, one with an unknown kind and the
// box. The box has no Dekoset, and one of the cases below uses it for that.
class Manifest : public SetFiles {
protected:
    void SetUp() override {
        write("plain.json", setWithMask(15));
        write("broken.json", R"({"components": [{"kind": "Nothing"}]})");
        write("Box.json", R"({"tag": "Collectable", "components": [{"kind": "BoxCollider"}, {"kind": "Rigidbody"}]})");
    }
};

}  // namespace

TEST_F(Manifest, SharesEachSetAndKeepsTheIndicesOfFailedEntries) {
    write("lists.json", manifest(20, 11).dump());
    const RoomLists l = loadRoomLists(dir.path().string(), &errors);
    // Only the broken set is reported, once although it is named twice.
    ASSERT_EQ(errors.size(), 1u) << allErrors();
    EXPECT_NE(errors[0].find("broken.json"), std::string::npos);
    // EmptyDekosets is drawn from, so a failed set can simply be dropped. SpecialDekosets is
    // addressed by position, where dropping one would shift all those after it.
    EXPECT_EQ(l.EmptyDekosets.size(), 1u);  // the broken one is left out
    ASSERT_EQ(l.SpecialDekosets.size(), 20u);
    EXPECT_EQ(l.SpecialDekosets[3], nullptr);  // but keeps its place here
    // Each file is loaded once; every entry that names it shares the template, also across lists.
    EXPECT_EQ(l.SpecialDekosets[0], l.SpecialDekosets[19]);
    EXPECT_EQ(l.SpecialDekosets[0], l.EmptyDekosets[0]);
    ASSERT_TRUE(l.BoxPrefab);

    RoomController rc;
    assignRoomLists(rc, l);
    EXPECT_EQ(rc.SpecialDekosets, l.SpecialDekosets);
    EXPECT_EQ(rc.SpezailRooms.size(), 11u);
    EXPECT_EQ(rc.BoxPrefab, l.BoxPrefab);
}

// `change` spoils a good manifest in one way, and `message` is a part of what the loader must then
// say.
struct ManifestCase {
    const char* name;
    std::function<void(json&)> change;
    const char* message;
};

void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class BadManifest : public Manifest, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(BadManifest, IsReported) {
    json m = manifest(20, 11);
    GetParam().change(m);
    write("lists.json", m.dump());
    const RoomLists l = loadRoomLists(dir.path().string(), &errors);
    const std::string all = allErrors();
    // The manifest contains the broken set in any case, so there is more than one problem. The
    // message is looked for in all of them together.
    EXPECT_NE(all.find(GetParam().message), std::string::npos) << all;
    // A list of 19 or 12 entries in the file still gives 20 and 11 places here, so code that uses
    // a fixed position stays within the list.
    EXPECT_EQ(l.SpecialDekosets.size(), 20u);  // the by-index lists keep their length
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadManifest,
    ::testing::Values(
        ManifestCase{"TooFewSpecials", [](json& m) { m["SpecialDekosets"].erase(0); },
                     "SpecialDekosets has 19 entries"},
        ManifestCase{"TooManyFixedRooms", [](json& m) { m["SpezailRooms"].push_back("plain"); },
                     "SpezailRooms has 12 entries"},
        ManifestCase{"MissingSet", [](json& m) { m["NPCDekosets"].push_back("nowhere"); },
                     "nowhere.json: cannot be read"},
        ManifestCase{"SetWithoutDekoset", [](json& m) { m["NPCDekosets"].push_back("Box"); },
                     "Box.json: the root has no Dekoset"},
        ManifestCase{"UnknownList", [](json& m) { m["BossRooms"] = json::array(); }, "\"BossRooms\" is not a list"},
        ManifestCase{"MissingList", [](json& m) { m.erase("EnemyDekosets"); }, "EnemyDekosets is missing"},
        ManifestCase{"NumberForAName", [](json& m) { m["EmptyDekosets"].push_back(5); },
                     "EmptyDekosets[2] wants a set name"}),
    [](const auto& info) { return std::string(info.param.name); });

// The files are read on several threads; a large broken file first finishes
// last, yet every problem stands where a read one file after another puts it.
TEST_F(Manifest, ProblemsOfManyFilesComeInTheOrderTheManifestUsesThem) {
    // Two thousand objects, each with an unknown kind, make this file by far the slowest, although
    // it is named first.
    std::string big = R"({"children": [)";
    for (int i = 0; i < 2000; ++i) big += std::string(i ? "," : "") + R"({"name": "x", "components": [{"kind": "Nothing"}]})";
    write("b0.json", big + "]}");
    json m = manifest(20, 11);
    // The number in the third place is a problem of the manifest itself and must appear between
    // those of the files. "b1" is named twice but is expected once, where it is first used.
    m["EmptyDekosets"] = {"b0", "b1", 5, "b2", "plain", "b3", "b1"};
    m["NPCDekosets"] = {"b4", "nowhere", "b5"};
    for (int i = 1; i <= 5; ++i) write("b" + std::to_string(i) + ".json", R"({"tag": 7})");
    write("lists.json", m.dump());
    // The set "broken" comes before "b4" because SpecialDekosets is gone through before
    // NPCDekosets. The JSON library sorts keys by name, so reading the lists in its order would
    // put them the other way round.
    const std::vector<std::string> expected = {"b0.json", "b1.json", "EmptyDekosets[2]", "b2.json", "b3.json",
                                               "broken.json", "b4.json", "nowhere.json", "b5.json"};
    // Which thread finishes first can change from run to run, so one run in the right order would
    // prove little.
    for (int run = 0; run < 5; ++run) {
        errors.clear();
        loadRoomLists(dir.path().string(), &errors);
        std::vector<std::string> firsts;  // each file's first problem, in order
        for (const std::string& e : errors) {
            // Finds which file or entry the problem speaks of, by the name in its text. Problems
            // in a row about the same one are then put together.
            const auto it = std::find_if(expected.begin(), expected.end(),
                                         [&](const std::string& x) { return e.find(x) != std::string::npos; });
            ASSERT_NE(it, expected.end()) << e;
            if (firsts.empty() || firsts.back() != *it) firsts.push_back(*it);
        }
        EXPECT_EQ(firsts, expected) << allErrors();
    }
}

TEST_F(Manifest, WithoutAnErrorListProblemsGoToTheErrorLog) {
    write("lists.json", manifest(20, 11).dump());
    eng::log::Capture capture;
    loadRoomLists(dir.path().string(), nullptr);
    // One failed set, one entry in the log, although the manifest names it twice.
    EXPECT_EQ(capture.texts(eng::log::Channel::Error).size(), 1u);
    EXPECT_TRUE(capture.contains("broken.json"));
    EXPECT_EQ(capture.problems().size(), 1u) << "unreadable game data is shown on the terminal";
}

// --- sets past their limits ---------------------------------------------------------------------

namespace {

// A chain of `levels` objects, each the only child of the one above.
std::string nestedObjects(int levels) {
    // Gives a leaf below `levels` objects, so the text is levels + 1 objects deep. Called with
    // kMostSetDepth, the leaf lies one level too deep; called with one less, it lies exactly at
    // the limit.
    std::string out;
    for (int i = 0; i < levels; ++i) out += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    out += R"({"name": "leaf"})";
    for (int i = 0; i < levels; ++i) out += "]}";
    return out;
}

// Wraps the objects into a root, which counts as an object too but not as a level below itself.
std::string withChildren(const std::string& children) { return R"({"children": [)" + children + "]}"; }

// Objects side by side, without nesting. With the root, kMostSetObjects of them are one too many.
// 200,000 of them make close to 3.9 million bytes, more than 2 MiB, so that case is refused for
// its size and not for its count.
std::string flatObjects(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += (i ? "," : "") + std::string(R"({"name": "o)") + std::to_string(i) + "\"}";
    return out;
}

// `file` is a function, so the long texts are made when their case runs and not while the cases
// are being registered.
struct OverLimitCase {
    const char* name;
    std::function<std::string()> file;
    const char* says;  // nullptr: the set loads
};

void PrintTo(const OverLimitCase& c, std::ostream* os) { *os << c.name; }

class SetLimits : public SetFiles, public ::testing::WithParamInterface<OverLimitCase> {};

}  // namespace

// The builder recurses through "children", and printing or copying a parsed
// value recurses too: a nest of 10,000 levels would overflow the stack.
TEST_P(SetLimits, ASetPastALimitIsRefusedInOneLineAndOneAtItLoads) {
    write("big.json", GetParam().file());
    const eng::TemplatePtr set = load("big");
    // The cases that lie exactly at a limit must load without any problem. Without them, a limit
    // set one too low would go unnoticed.
    if (!GetParam().says) {
        EXPECT_TRUE(set) << allErrors();
        EXPECT_TRUE(errors.empty()) << allErrors();
        return;
    }
    EXPECT_FALSE(set);
    // However deep or long the file is, the answer is one line.
    ASSERT_EQ(errors.size(), 1u) << allErrors();
    EXPECT_EQ(errors[0].rfind("big.json: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetLimits,
    ::testing::Values(
        OverLimitCase{"ObjectsNestedTenThousandDeep", [] { return withChildren(nestedObjects(10000)); },
                      "brackets nested more than 100 deep"},
        OverLimitCase{"BracketsNestedInAValue",
                      [] { return R"({"components": [{"kind": "BoxCollider", "size": )" + std::string(10000, '[') +
                                  std::string(10000, ']') + "}]}"; },
                      "brackets nested more than 100 deep"},
        OverLimitCase{"ObjectsOneLevelTooDeep", [] { return withChildren(nestedObjects(kMostSetDepth)); },
                      "levels below the root"},
        OverLimitCase{"ObjectsAsDeepAsAllowed", [] { return withChildren(nestedObjects(kMostSetDepth - 1)); }, nullptr},
        OverLimitCase{"TwoHundredThousandObjects", [] { return withChildren(flatObjects(200000)); },
                      "larger than 2 MiB"},
        OverLimitCase{"OneObjectTooMany", [] { return withChildren(flatObjects(kMostSetObjects)); },
                      "more than 5000 objects"},
        OverLimitCase{"AsManyObjectsAsAllowed", [] { return withChildren(flatObjects(kMostSetObjects - 1)); }, nullptr},
        OverLimitCase{"ALargerFile",
                      [] {
                          // The text alone fills the limit, and the braces and names around it go
                          // beyond. "note" is not a field of an object, but the answer has to be
                          // about the size, so the size is checked first.
                          return withChildren(R"({"name": "x", "note": ")" + std::string(kMostSetFileBytes, 'x') +
                                              "\"}");
                      },
                      "larger than 2 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Manifest, ADeeplyNestedListsFileIsRefusedInOneLine) {
    write("lists.json", R"({"EmptyDekosets": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}");
    loadRoomLists(dir.path().string(), &errors);
    // The other lists are absent from this file, yet nothing is said about them: reading stops at
    // the nesting.
    ASSERT_EQ(errors.size(), 1u) << allErrors();
    EXPECT_EQ(errors[0], "lists.json: brackets nested more than 100 deep");
}
