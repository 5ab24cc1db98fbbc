// What a shot shows: the flash at the muzzle, the spark where the bullet is
// taken out of play by what it struck (and none where it is cleared away),
// both drawn only and short-lived; and what the trace says of the opponents'
// shots and of the bullets that hit the detective.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "content/bullet.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "opponents/OpponentSupport.h"
#include "player/PlayerController.h"
#include "player/ShotEffects.h"
#include "player/bulletScript.h"
#include "tests/support/busiest_guard_room.h"
#include "tests/support/read_lines.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "world/RoomController.h"

using testing_support::SceneDriver;

namespace {

std::vector<eng::Object*> named(const eng::World& w, std::string_view name) {
    std::vector<eng::Object*> out;
    for (eng::Object* o : w.allObjects())
        if (o->name() == name && o->activeInHierarchy() && !o->destroyRequested()) out.push_back(o);
    return out;
}

// Nothing of it a body, a contact or a ray could meet.
::testing::AssertionResult drawnOnly(const eng::Object& o) {
    std::function<const eng::Object*(const eng::Object&)> touchable = [&](const eng::Object& x) -> const eng::Object* {
        if (x.getComponent<eng::Collider>() || x.getComponent<eng::Rigidbody>() ||
            x.layer() != eng::Layers::IgnoreRaycast)
            return &x;
        for (const eng::Object* c : x.children())
            if (const eng::Object* t = touchable(*c)) return t;
        return nullptr;
    };
    if (const eng::Object* t = touchable(o)) return ::testing::AssertionFailure() << t->name() << " can be touched";
    if (!o.getComponent<eng::MeshRenderer>()) return ::testing::AssertionFailure() << o.name() << " draws nothing";
    return ::testing::AssertionSuccess();
}

// Takes a bullet out of play on touching it, as the detective (destroyed)
// or a bystander (hidden) does.
class BulletTaker : public eng::ComponentOf<BulletTaker> {
public:
    bool hide = false;
    void onCollisionEnter(eng::Object& other) override {
        if (!other.compareTag("bullet")) return;
        if (hide) other.setActive(false);
        else world().destroy(other);
    }
};

// A bullet fired along +z from the origin at what stands 3 units ahead.
class BulletFlight : public ::testing::Test {
public:
    void SetUp() override {
        w().addSystem<eng::PhysicsWorld>();
        w().registerScene("Elsewhere", [](eng::World&) {});
        shooter = &w().createObject("Shooter");
    }
    eng::World& w() { return driver.world(); }

    eng::Object& target(const char* tag) {
        eng::Object& t = w().createObject("Target");
        t.setTag(tag);
        t.setPosition({0.f, 1.f, 3.f});
        t.addComponent<eng::BoxCollider>().size = {2.f, 2.f, 0.4f};
        return t;
    }
    eng::Object& fire() {
        return bulletScript::Launch(w(), *bullet, kMuzzle, eng::identityRotation(), {0.f, 0.f, 12.f}, *shooter);
    }
    // Steps until the bullet is gone from play, at most a second.
    void untilGone(eng::Object& b) {
        eng::Ref<eng::Object> ref(&b);
        ASSERT_TRUE(driver.runUntil([&] { return !ref || !ref->activeInHierarchy(); }, 60));
    }

    static constexpr eng::Vec3 kMuzzle{0.f, 1.f, 0.f};
    SceneDriver driver;
    eng::Object* shooter = nullptr;
    eng::TemplatePtr bullet = tolvane::makeBulletTemplate(12.f);
};

TEST_F(BulletFlight, TheMuzzleFlashesForAFewFramesWhereTheBulletLeavesAndTheBulletFliesAsBefore) {
    eng::Object& b = fire();
    EXPECT_EQ(b.getComponent<bulletScript>()->launchedFrom, kMuzzle);
    auto flashes = named(w(), "MuzzleFlash");
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->position(), kMuzzle);
    EXPECT_TRUE(drawnOnly(*flashes[0]));
    EXPECT_EQ(flashes[0]->getComponent<eng::MeshRenderer>()->emissive, 1.f);
    driver.step(2);
    EXPECT_EQ(named(w(), "MuzzleFlash").size(), 1u);
    EXPECT_NEAR(b.getComponent<eng::Rigidbody>()->velocity().z, 12.f, 1e-3f);
    driver.run(0.1);
    EXPECT_TRUE(named(w(), "MuzzleFlash").empty());
    // The bullet itself glows in flight, its streak drawn only.
    EXPECT_GT(b.getComponent<eng::MeshRenderer>()->emissive, 0.5f);
    const eng::Object* streak = b.findChild("Streak");
    ASSERT_TRUE(streak);
    EXPECT_TRUE(drawnOnly(*streak));
}

// Each way a bullet leaves play, and whether it sparks there.
struct Fate {
    const char* what;
    std::function<void(BulletFlight&, eng::Object& bullet)> act;
    bool sparks;
};

void PrintTo(const Fate& f, std::ostream* os) { *os << f.what; }

class BulletFates : public BulletFlight, public ::testing::WithParamInterface<Fate> {};

TEST_P(BulletFates, SparkOnlyWhereSomethingStruckTakesTheBulletOutOfPlay) {
    eng::Object& b = fire();
    GetParam().act(*this, b);
    untilGone(b);
    const auto sparks = named(w(), "Spark");
    ASSERT_EQ(sparks.size(), GetParam().sparks ? 1u : 0u);
    if (sparks.empty()) return;
    // At the face it struck, the near one 2.8 ahead.
    EXPECT_NEAR(sparks[0]->position().z, 2.8f, 0.35f);
    EXPECT_NEAR(sparks[0]->position().x, 0.f, 1e-3f);
    EXPECT_TRUE(drawnOnly(*sparks[0]));
    driver.run(0.25);
    EXPECT_TRUE(named(w(), "Spark").empty()) << "a spark is gone in a moment";
}

INSTANTIATE_TEST_SUITE_P(
    Each, BulletFates,
    ::testing::Values(
        Fate{"WallItDestroysItselfOn", [](BulletFlight& f, eng::Object&) { f.target("Untagged"); }, true},
        Fate{"DetectiveWhoDestroysIt",
             [](BulletFlight& f, eng::Object&) { f.target("Player").addComponent<BulletTaker>(); }, true},
        Fate{"CharacterWhoHidesIt",
             [](BulletFlight& f, eng::Object&) { f.target("NPC").addComponent<BulletTaker>().hide = true; }, true},
        Fate{"RoomLeftMidFlight",
             [](BulletFlight& f, eng::Object& b) {
                 f.driver.step(3);
                 bulletScript::Discard(b);
             },
             false},
        Fate{"SceneUnloadedMidFlight",
             [](BulletFlight& f, eng::Object&) {
                 f.driver.step(3);
                 f.w().loadSceneNow("Elsewhere");
             },
             false}),
    [](const auto& info) { return std::string(info.param.what); });

// --- the trace of a fight ----------------------------------------------------------

std::vector<nlohmann::json> traced(const std::filesystem::path& file, const std::set<std::string>& events) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : testing_support::readLines(file)) {
        auto j = nlohmann::json::parse(line);
        if (events.count(j["event"].get<std::string>())) out.push_back(std::move(j));
    }
    return out;
}

// The busiest gunmen's room of seed 7, the detective standing where two
// guards walk toward her, until she falls: every opponent's bullet is
// traced where it left his muzzle, with his name and the room, and each hit
// by a bullet names the launch point of the bullet that struck her.
TEST(FightTrace, EachOpponentsShotIsTracedAtItsMuzzleAndEachBulletHitSaysWhereItCameFrom) {
    testing_support::TempDir dir;
    tolvane::PlayOptions options;
    options.headless = true;
    options.seed = 7;
    options.trace = (dir / "trace.jsonl").string();
    tolvane::GameRun run(options, std::make_unique<eng::SilentAudioBackend>());
    ASSERT_TRUE(run.ok());
    constexpr float kFrame = 1.f / 50.f;
    for (int i = 0; i < 120; ++i) run.frame(kFrame);
    eng::World& w = run.world();
    auto* rc = w.findObjectOfType<RoomController>();
    auto* pc = w.findObjectOfType<PlayerController>();
    ASSERT_TRUE(rc && pc);
    ASSERT_GE(testing_support::goToBusiestGuardRoom(*rc), 2u);
    rc->ChangeRoom(0);
    for (int i = 0; i < 5; ++i) run.frame(kFrame);
    pc->object().setPosition({-2.6f, 0.022f, -2.6f});
    const std::vector<int32_t> cell = *rc->currRoom;

    // Every bullet as it first shows, by frame: where it was launched, and
    // whether a muzzle flash stood there then.
    std::set<const eng::Object*> seen;
    std::map<uint64_t, std::vector<eng::Vec3>> launchedIn;
    std::set<std::string> gunmen;
    for (eng::Object* o : w.allObjects())
        if (IsGunman(*o) && o->activeInHierarchy()) gunmen.insert(o->name());
    int frames = 0, unflashed = 0;
    while (!pc->playerDeath && frames++ < 3000) {
        run.frame(kFrame);
        const auto flashes = named(w, "MuzzleFlash");
        for (eng::Object* b : w.findObjectsWithTag("bullet")) {
            if (!seen.insert(b).second) continue;
            const eng::Vec3 from = b->getComponent<bulletScript>()->launchedFrom;
            launchedIn[w.time().frameCount].push_back(from);
            unflashed += std::none_of(flashes.begin(), flashes.end(),
                                      [&](const eng::Object* f) { return glm::distance(f->position(), from) < 1e-4f; });
        }
    }
    ASSERT_TRUE(pc->playerDeath) << "no guard shot the detective in 60 s";
    EXPECT_EQ(unflashed, 0) << "bullets launched without a flash at the muzzle";

    std::vector<nlohmann::json> launches;
    size_t bulletHits = 0;
    for (const auto& e : traced(dir / "trace.jsonl", {"enemy-fire", "hit", "fire"})) {
        if (e["event"] == "fire") ADD_FAILURE() << "the detective did not fire";
        if (e["event"] == "enemy-fire") {
            EXPECT_EQ(e["cell"], nlohmann::json(cell));
            EXPECT_TRUE(gunmen.count(e["name"].get<std::string>())) << e["name"];
            // In the frame the bullet first showed, from its muzzle.
            const auto& at = launchedIn[e["frame"].get<uint64_t>()];
            const eng::Vec3 from{e["from"][0].get<float>(), e["from"][1].get<float>(), e["from"][2].get<float>()};
            EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](eng::Vec3 p) { return glm::distance(p, from) < 1e-3f; }))
                << e.dump();
            launches.push_back(e);
            continue;
        }
        if (e["by"] != "bullet") {
            EXPECT_FALSE(e.contains("from")) << e.dump();
            continue;
        }
        ++bulletHits;
        ASSERT_TRUE(e.contains("from")) << e.dump();
        EXPECT_TRUE(std::any_of(launches.begin(), launches.end(), [&](const auto& l) { return l["from"] == e["from"]; }))
            << "a hit from where no opponent fired: " << e.dump();
    }
    EXPECT_GE(launches.size(), 2u);
    EXPECT_EQ(bulletHits, 2u);  // two hits, and she falls
}

}  // namespace
