// A hit felt in the game scene: the red edges, the shake of the view and its
// setting, the grunt and the half heart that drops off the HUD, all of it
// laid over the view and the HUD without touching what the game reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/io/folders.h"
#include "engine/io/settings.h"
#include "engine/ui/controls.h"
#include "player/HitFeel.h"
#include "player/PlayerController.h"
#include "tests/support/game_scene.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "ui/GameSettings.h"

namespace {

// What the view and the falling piece show in one frame.
struct Seen {
    double since;  // seconds after the hit
    float flash;
    float shake;  // length of the view's offset
    eng::Vec3 cameraAt;
    eng::Quat cameraTurn;
    bool pieceShown;
    std::string piece;
    eng::Vec2 pieceAt;
    float pieceAlpha;
};

class HitFelt : public testing_support::GameScene {
protected:
    HitFelt() {
        eng::io::Settings::instance().useFile(tmp / "settings.json");
        loadGameSounds(*w().system<eng::AudioSystem>(), testing_support::sourceDir() + "/assets/sounds");
        loadGameScene();
        pc = w().findObjectOfType<PlayerController>();
        feel = w().findObjectOfType<HitFeel>();
        camera = eng::mainCamera(w());
    }
    ~HitFelt() override {
        eng::io::Settings::instance().useFile(std::filesystem::path(eng::io::configPath()) / "settings.json");
    }

    // A bullet reaches the detective; the frames of the next second, the
    // first of them the frame of the hit.
    std::vector<Seen> hitByABullet() {
        eng::Object& bullet = w().createObject("Bullet");
        bullet.setTag("bullet");
        const double at = w().time().time;
        pc->onCollisionEnter(bullet);
        std::vector<Seen> seen;
        for (int i = 0; i <= 60; ++i) {
            if (i > 0) driver.step();
            const eng::UiImage& piece = *feel->heartPiece;
            seen.push_back({w().time().time - at, camera->edgeFlash.a, glm::length(camera->shakeOffset),
                            camera->object().position(), camera->object().rotation(),
                            piece.object().activeInHierarchy(), piece.picture, piece.rect.offset, piece.color.a});
        }
        return seen;
    }

    testing_support::TempDir tmp;
    PlayerController* pc = nullptr;
    HitFeel* feel = nullptr;
    eng::Camera* camera = nullptr;
};

}  // namespace

TEST_F(HitFelt, TheSceneHasItAllAndNothingShowsBeforeAHit) {
    ASSERT_TRUE(pc && feel && camera);
    ASSERT_TRUE(feel->heartPiece);
    ASSERT_TRUE(feel->ClipGrunt);
    EXPECT_EQ(feel->ClipGrunt->name(), "grunt");
    driver.step(30);
    EXPECT_EQ(camera->edgeFlash.a, 0.f);
    EXPECT_EQ(camera->shakeOffset, eng::Vec3(0.f));
    EXPECT_FALSE(feel->heartPiece->object().activeInHierarchy());
}

// Two hits: full to half drops the right half, half to nothing the left.
TEST_F(HitFelt, EachHitFlashesShakesGruntsAndDropsTheHalfItTookThenAllSettles) {
    struct Case {
        int hpAfter;
        const char* piece;
        float aside;  // the way it falls away from the half that stays
    };
    const eng::Vec3 cameraAt = camera->object().position();
    const eng::Quat cameraTurn = camera->object().rotation();
    const eng::Vec2 heartAt = feel->heartPiece->rect.offset;
    for (const Case c : {Case{1, "heart_piece_right", 1.f}, Case{0, "heart_piece_left", -1.f}}) {
        SCOPED_TRACE(c.piece);
        const std::vector<Seen> seen = hitByABullet();
        EXPECT_EQ(pc->PlayerCurrHP, c.hpAfter);

        // The edges flash at once and fade out for good.
        EXPECT_GT(seen[0].flash, 0.5f);
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i].flash, seen[i - 1].flash) << seen[i].since;
        float shook = 0.f;
        for (const Seen& s : seen) {
            // The shake is laid over the drawn view: the camera object stays where the game put it.
            EXPECT_EQ(s.cameraAt, cameraAt) << s.since;
            EXPECT_EQ(s.cameraTurn, cameraTurn) << s.since;
            EXPECT_LE(s.shake, feel->shakeUnits * 1.0001f) << "a little, " << s.since;
            if (s.since < 0.2) shook = std::max(shook, s.shake);
            if (s.since >= feel->flashSeconds) EXPECT_EQ(s.flash, 0.f) << s.since;
            if (s.since >= feel->shakeSeconds) EXPECT_EQ(s.shake, 0.f) << s.since;
        }
        EXPECT_GT(shook, 0.3f * feel->shakeUnits);

        // The piece of the half lost, from the heart downward, fading, then gone.
        EXPECT_TRUE(seen[0].pieceShown);
        EXPECT_EQ(seen[0].piece, c.piece);
        EXPECT_NEAR(seen[0].pieceAt.y, heartAt.y, 0.5f);
        EXPECT_EQ(seen[0].pieceAlpha, 1.f);
        const Seen* last = nullptr;
        for (const Seen& s : seen) {
            if (!s.pieceShown) continue;
            if (last) EXPECT_GE(s.pieceAt.y, last->pieceAt.y) << s.since;
            last = &s;
        }
        ASSERT_TRUE(last);
        EXPECT_GT(last->pieceAt.y, heartAt.y + 0.5f * feel->dropPixels);
        EXPECT_LT(last->pieceAlpha, 0.5f);
        EXPECT_GT((last->pieceAt.x - heartAt.x) * c.aside, 0.f);
        EXPECT_FALSE(seen.back().pieceShown);
    }
}

TEST_F(HitFelt, TheGruntHasASourceOfItsOwnBesideTheDetectivesHitSound) {
    eng::Object& bullet = w().createObject("Bullet");
    bullet.setTag("bullet");
    pc->onCollisionEnter(bullet);
    ASSERT_TRUE(feel->m_audio);
    EXPECT_TRUE(feel->m_audio->isPlaying());
    EXPECT_EQ(feel->m_audio->clip, feel->ClipGrunt);
    ASSERT_TRUE(pc->m_audio);
    EXPECT_TRUE(pc->m_audio->isPlaying());
    EXPECT_EQ(pc->m_audio->clip, pc->ClipDamage) << "the game's own hit sound plays as before";
}

TEST_F(HitFelt, WithScreenShakeOffTheViewStaysStillAndTheRestIsFeltAsBefore) {
    ASSERT_TRUE(SetScreenShake(w(), false));
    std::vector<Seen> seen = hitByABullet();
    EXPECT_GT(seen[0].flash, 0.5f);
    EXPECT_TRUE(seen[0].pieceShown);
    for (const Seen& s : seen) EXPECT_EQ(s.shake, 0.f) << s.since;

    // Read at each hit: turned on again, the next one shakes.
    ASSERT_TRUE(SetScreenShake(w(), true));
    seen = hitByABullet();
    float most = 0.f;
    for (const Seen& s : seen) most = std::max(most, s.shake);
    EXPECT_GT(most, 0.f);
}
