// A gunman's tell, on the shipped gunmen of each kind: it shows from the
// frame his shot begins and before his bullet leaves, and it changes nothing
// of what he does: the same walk, turns and launches as without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/bullet.h"
#include "content/foe_look.h"
#include "content/rooms.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/FoeAlert.h"
#include "opponents/OpponentSupport.h"
#include "opponents/Patroll.h"
#include "opponents/PatrollingEnemy.h"
#include "player/bulletScript.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"

namespace {

struct Gunman {
    const char* set;
    const char* name;
    eng::Vec3 detective;  // where she stands: in his sight soon after the start
};

std::ostream& operator<<(std::ostream& os, const Gunman& g) { return os << g.set << "/" << g.name; }

// What one frame of his shows of him and his shots.
struct Frame {
    eng::Vec3 position;
    eng::Quat rotation;
    std::vector<eng::Vec3> launches;  // where the bullets that flew this frame were launched
    bool operator==(const Frame&) const = default;
};

// His room's set as the game builds it, and the gunman alone out of it in a
// scene with physics, sound and the detective standing still.
class GunmanScene {
public:
    explicit GunmanScene(const Gunman& g, bool withTell) {
        std::vector<std::string> errors;
        set_ = loadSetFile(testing_support::sourceDir() + "/assets/rooms", g.set, errors);
        EXPECT_TRUE(set_ && errors.empty()) << g.set;
        if (!set_) return;
        auto& w = driver.world();
        w.random().seed(7);
        w.addSystem<eng::PhysicsWorld>();
        w.addSystem<eng::AudioSystem>(std::make_unique<eng::SilentAudioBackend>(true));
        player = &w.createObject("Player");
        player->setTag("Player");
        player->setLayer(eng::Layers::add("Player"));
        player->setPosition(g.detective);
        auto& capsule = player->addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.28f;
        capsule.height = 1.6f;
        capsule.center = {0.f, 0.8f, 0.f};
        for (const auto& o : set_->objects())
            if (o->name() == g.name && o->parent() == &set_->root()) man = &w.instantiate(*o);
        EXPECT_TRUE(man) << g.name;
        if (!man) return;
        // The detective's bullet, which the game hands to every gunman.
        setBullet(*man);
        tell = man->findChild(tolvane::kFoeTell);
        EXPECT_TRUE(tell);
        if (tell && !withTell) tell->setActive(false);
    }

    Frame step() {
        driver.step();
        Frame f{man->position(), man->rotation(), {}};
        for (eng::Object* b : driver.world().findObjectsWithTag("bullet"))
            f.launches.push_back(b->getComponent<bulletScript>()->launchedFrom);
        return f;
    }
    FoeAlert* alert() const { return tell ? tell->getComponent<FoeAlert>() : nullptr; }

    testing_support::SceneDriver driver;
    eng::Object* man = nullptr;
    eng::Object* tell = nullptr;
    eng::Object* player = nullptr;

private:
    void setBullet(eng::Object& o);
    eng::TemplatePtr set_;
    eng::TemplatePtr bullet_ = tolvane::makeBulletTemplate(6.f);
};

void GunmanScene::setBullet(eng::Object& o) {
    if (auto* p = o.getComponent<Patroll>()) p->bulletPrefab = bullet_;
    if (auto* p = o.getComponent<PatrollingEnemy>()) p->bulletPrefab = bullet_;
    if (auto* p = o.getComponent<Enemy_Patrouling>()) p->bulletPrefab = bullet_;
}

class EachGunman : public ::testing::TestWithParam<Gunman> {};

constexpr int kFrames = 5 * 60;

TEST_P(EachGunman, WalksTurnsAndShootsExactlyAsHeDoesWithoutHisTell) {
    GunmanScene with(GetParam(), true), without(GetParam(), false);
    ASSERT_TRUE(with.man && without.man);
    int shots = 0;
    for (int i = 0; i < kFrames; ++i) {
        const Frame a = with.step(), b = without.step();
        ASSERT_EQ(a, b) << "frame " << i;
        shots += !a.launches.empty();
    }
    EXPECT_GT(shots, 0) << "he never fired: the case proves nothing";
}

TEST_P(EachGunman, ShowsHisTellFromTheShotsStartBeforeHisBulletLeavesAndSettlesAfter) {
    GunmanScene scene(GetParam(), true);
    ASSERT_TRUE(scene.man && scene.alert());
    const FoeAlert& alert = *scene.alert();
    eng::Object* arm = alert.Arm.get();
    const eng::MeshRenderer* band = alert.Band ? alert.Band->getComponent<eng::MeshRenderer>() : nullptr;
    ASSERT_TRUE(arm && band);
    const eng::Quat armAtRest = arm->localRotation();
    const float bandAtRest = band->emissive;
    const eng::Color bandColour = band->color;

    bool aimedBefore = false;
    int aimFrame = -1, launchFrame = -1, raisedFrame = -1, flareFrame = -1;
    for (int i = 0; i < kFrames && launchFrame < 0; ++i) {
        const bool wasAiming = aimedBefore;
        const Frame f = scene.step();
        const bool aiming = GunmanAiming(*scene.man);
        if (!wasAiming && !aiming) {
            // Before his shot: nothing shows.
            EXPECT_EQ(arm->localRotation(), armAtRest) << "frame " << i;
            EXPECT_EQ(band->emissive, bandAtRest) << "frame " << i;
        }
        if (aiming && aimFrame < 0) aimFrame = i;
        if (alert.Raised() == 1.f && raisedFrame < 0) raisedFrame = i;
        if (band->emissive > bandAtRest && flareFrame < 0) flareFrame = i;
        if (!f.launches.empty()) launchFrame = i;
        aimedBefore = aimedBefore || aiming;
    }
    ASSERT_GE(aimFrame, 0);
    ASSERT_GE(launchFrame, 0);
    EXPECT_EQ(flareFrame, aimFrame) << "the band flares in the frame the shot begins";
    EXPECT_GE(raisedFrame, aimFrame);
    EXPECT_LT(raisedFrame, launchFrame) << "the arm is up before the bullet leaves";
    EXPECT_NE(arm->localRotation(), armAtRest);

    // Once the shot is over (and she is out of his sight), he stands as he did.
    scene.player->setPosition({60.f, 0.f, 300.f});
    ASSERT_TRUE(scene.driver.runUntil([&] { return !GunmanAiming(*scene.man); }, 600));
    scene.driver.run(0.5);
    const float off = glm::angle(arm->localRotation() * glm::inverse(armAtRest));
    EXPECT_LT(off, 1e-3f);
    EXPECT_EQ(band->emissive, bandAtRest);
    EXPECT_EQ(band->color, bandColour);
}

// One of each kind: the patrol guard, the gunman who finds his way and the
// gunman on a line.
INSTANTIATE_TEST_SUITE_P(Shipped, EachGunman,
                         ::testing::Values(Gunman{"gambling_den", "GunmanA", {3.5f, 0.f, -1.8f}},
                                           Gunman{"gambling_den", "Dealer", {-1.4f, 0.f, 4.f}},
                                           Gunman{"smugglers_cellar", "Lookout", {1.4f, 0.f, 2.f}}),
                         [](const auto& info) { return std::string(info.param.set) + "_" + info.param.name; });

}  // namespace
