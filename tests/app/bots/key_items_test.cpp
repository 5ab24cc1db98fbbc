// The case's key items as a player meets them: walked to on the shipped map,
// each one must show through the room's camera at the window's size, with no
// scenery in front of it, and lie where the detective can stand and take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/bots/story_walker.h"
#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "engine/physics/shape_queries.h"
#include "player/ItemGlint.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "tests/support/save_folder.h"
#include "tests/support/temp_dir.h"
#include "world/RoomController.h"

using testing_support::TempDir;
using tolvane::collectableNamed;
using tolvane::StoryWalker;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kLeastPixels = 12.f;

std::string told(const StoryWalker& w) {
    std::string s = w.failure();
    for (const std::string& line : w.log()) s += "\n  " + line;
    return s;
}

void forEachBelow(const eng::Object& root, const std::function<void(const eng::Object&)>& f) {
    f(root);
    for (const eng::Object* child : root.children()) forEachBelow(*child, f);
}

bool within(const eng::Object& o, const eng::Object& root) { return &o == &root || o.isDescendantOf(&root); }

// What the camera sees of one shape: its box's corners.
std::vector<eng::Vec3> corners(const eng::Object& o, const eng::MeshRenderer& r) {
    const eng::WorldPose pose = o.worldPose();
    std::vector<eng::Vec3> out;
    for (int k = 0; k < 8; ++k) {
        const eng::Vec3 local = r.offset + 0.5f * r.size * eng::Vec3(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f,
                                                                        k & 4 ? 1.f : -1.f);
        out.push_back(pose.transformPoint(local));
    }
    return out;
}

// The shapes an item is drawn with, less any added only to draw the eye.
std::vector<std::pair<const eng::Object*, const eng::MeshRenderer*>> shapesOf(const eng::Object& item) {
    std::vector<std::pair<const eng::Object*, const eng::MeshRenderer*>> out;
    const auto* glint = item.getComponent<ItemGlint>();
    const eng::Object* star = glint ? glint->star.get() : nullptr;
    forEachBelow(item, [&](const eng::Object& o) {
        if (!o.activeInHierarchy() || (star && within(o, *star))) return;
        for (const auto* r : o.getComponents<eng::MeshRenderer>())
            if (r->enabled()) out.emplace_back(&o, r);
    });
    return out;
}

struct ScreenBox {
    float width = 0.f, height = 0.f;
};

ScreenBox drawnSize(const eng::Object& camera, const eng::Camera& view, const eng::Object& item) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& [o, r] : shapesOf(item))
        for (const eng::Vec3& p : corners(*o, *r)) {
            const eng::Vec3 s = eng::worldToScreenPoint(camera, view, p, kWidth, kHeight);
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
            y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
    return x1 < x0 ? ScreenBox{} : ScreenBox{x1 - x0, y1 - y0};
}

// The room's shapes between the camera and the middle of each of the item's
// shapes, by name; each shape taken as its box, the detective left out.
std::vector<std::string> inFront(const eng::World& w, const eng::Object& camera, const eng::Object& item,
                                 const eng::Object& detective) {
    std::vector<std::string> out;
    const eng::Vec3 eye = camera.position();
    for (const auto& [o, r] : shapesOf(item)) {
        const eng::Vec3 target = o->worldPose().transformPoint(r->offset);
        const float length = glm::length(target - eye);
        const eng::Vec3 dir = (target - eye) / length;
        for (const auto* other : w.findObjectsOfType<eng::MeshRenderer>()) {
            const eng::Object& so = other->object();
            if (!other->enabled() || within(so, item) || within(so, detective)) continue;
            const eng::WorldPose pose = so.worldPose();
            eng::PlacedShape box;
            box.position = pose.transformPoint(other->offset);
            box.rotation = pose.rotation;
            box.halfExtents = glm::abs(other->size * pose.scale) * 0.5f;
            if (eng::intersectRay(box, eye, dir, length - 0.01f)) {
                const std::string name = (so.parent() ? so.parent()->name() + "/" : "") + so.name();
                if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
            }
        }
    }
    return out;
}

const std::vector<std::string> kKeyItems = {"Gun", "Money", "Notizbuch1", "Notizbuch2", "Platte"};

// The room sets the map can show that hold a key item.
std::set<std::string> keyItemRooms(const RoomController& rc) {
    std::set<std::string> out;
    for (const auto* list : {&rc.EmptyDekosets, &rc.EnemyDekosets, &rc.SpecialDekosets, &rc.NPCDekosets, &rc.SpezailRooms})
        for (const auto& set : *list) {
            if (!set) continue;
            forEachBelow(set->root(), [&](const eng::Object& o) {
                const auto* c = o.getComponent<collectable>();
                if (c && std::find(kKeyItems.begin(), kKeyItems.end(), c->Name) != kKeyItems.end()) out.insert(set->name());
            });
        }
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

using testing_support::SaveFolder;

class KeyItems : public ::testing::TestWithParam<int> {
protected:
    KeyItems() { eng::log::setQuiet(true); }
    TempDir dir;
    SaveFolder saves{dir.path()};
};

}  // namespace

// On each map the tests walk: the gun first (it clears the skeleton bouncer's
// way), then the finds of the case, each in the room the map holds it in.
TEST_P(KeyItems, EachKeyItemShowsInItsRoomAndLiesInReach) {
    tolvane::PlayOptions o;
    o.headless = true;
    o.seed = GetParam();
    tolvane::GameRun run(o, std::make_unique<eng::SilentAudioBackend>());
    ASSERT_TRUE(run.ok()) << run.error();
    StoryWalker walker(run, {.gameSeconds = 900.0});
    ASSERT_TRUE(walker.start()) << told(walker);
    eng::World& w = run.world();
    const auto* rc = w.findObjectOfType<RoomController>();
    ASSERT_NE(rc, nullptr);
    std::set<std::string> seen;

    for (const std::string& name : kKeyItems) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(walker.goToRoomWith(collectableNamed(name), name)) << told(walker);
        ASSERT_TRUE(rc->activeRoom);
        seen.insert(rc->activeRoom->name());
        eng::Object* item = nullptr;
        for (auto* c : w.findObjectsOfType<collectable>())
            if (c->Name == name && c->object().isDescendantOf(rc->activeRoom.get())) item = &c->object();
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->getComponent<ItemGlint>(), nullptr) << name << " has no glint";
        const eng::Camera* view = eng::mainCamera(w);
        ASSERT_NE(view, nullptr);
        const auto* detective = w.findObjectOfType<PlayerController>();
        ASSERT_NE(detective, nullptr);

        const ScreenBox size = drawnSize(view->object(), *view, *item);
        EXPECT_GE(size.width, kLeastPixels) << name << " is " << size.width << " x " << size.height << " pixels";
        EXPECT_GE(size.height, kLeastPixels) << name << " is " << size.width << " x " << size.height << " pixels";
        const auto hiding = inFront(w, view->object(), *item, detective->object());
        EXPECT_TRUE(hiding.empty()) << name << " lies behind " << joined(hiding);

        // The walker stands where the action key's ray meets the item, and takes it.
        ASSERT_TRUE(walker.pickUp(collectableNamed(name), name)) << told(walker);
    }
    // Each room set that can hold a key item was one of those looked at.
    const auto rooms = keyItemRooms(*rc);
    EXPECT_EQ(rooms.size(), kKeyItems.size());
    for (const auto& set : rooms) EXPECT_TRUE(seen.count(set)) << set << " holds a key item and was not looked at";
}

INSTANTIATE_TEST_SUITE_P(ShippedMap, KeyItems, ::testing::Values(1, 2, 3, 7, 12, 15),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });
