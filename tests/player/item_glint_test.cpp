// A key item's glint: a star that swells over it now and then and a glow on
// its own shapes, in a few steps, until the item is taken.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/object.h"
#include "engine/core/render.h"
#include "player/ItemGlint.h"
#include "player/collectable.h"
#include "tests/support/scene_driver.h"

using testing_support::SceneDriver;

namespace {

class Glint : public ::testing::Test {
protected:
    void SetUp() override {
        driver.world().createObject("Main Camera").addComponent<eng::Camera>();
        addItem();
    }

    // A notebook with a plain cover and a shape that glows of its own.
    void addItem() {
        auto& w = driver.world();
        eng::Object& item = w.createObject("Notizbuch1");
        item.setTag("Collectable");
        pick = &item.addComponent<collectable>();
        pick->Name = "Notizbuch1";
        cover = &w.createObject("Cover", &item).addComponent<eng::MeshRenderer>();
        lamp = &w.createObject("Lamp", &item).addComponent<eng::MeshRenderer>();
        lamp->emissive = 0.5f;  // a glow of its own, kept under the glint's
        glint = &item.addComponent<ItemGlint>();
        driver.step();
    }

    eng::Object* star() const { return glint->star.get(); }
    bool starShown() const { return star() && star()->activeInHierarchy(); }

    SceneDriver driver;
    collectable* pick = nullptr;
    eng::MeshRenderer* cover = nullptr;
    eng::MeshRenderer* lamp = nullptr;
    ItemGlint* glint = nullptr;
};

}  // namespace

// Over two periods: the star shows for a short part of each and is dark the
// rest; the item's shapes brighten with it in a few steps and fall back to
// their own glow.
TEST_F(Glint, AnItemNotYetTakenGlintsOnceAPeriodInAFewSteps) {
    ASSERT_NE(star(), nullptr);
    const int frames = static_cast<int>(2.f * glint->period / driver.frameTime());
    int shown = 0, rises = 0;
    bool was = starShown();
    float brightest = 0.f;
    std::set<float> looks;
    for (int k = 0; k < frames; ++k) {
        driver.step();
        const bool now = starShown();
        shown += now;
        rises += now && !was;
        was = now;
        brightest = std::max(brightest, cover->emissive);
        looks.insert(cover->emissive);
        EXPECT_GE(lamp->emissive, 0.5f);
        if (!now) {
            EXPECT_EQ(cover->emissive, 0.f);
            EXPECT_EQ(lamp->emissive, 0.5f);
        }
    }
    EXPECT_EQ(rises, 2);
    EXPECT_GT(shown, frames / 10);
    EXPECT_LT(shown, frames / 2);
    EXPECT_NEAR(brightest, glint->strength, 1.f / 16.f);
    EXPECT_LE(looks.size(), 8u);
}

// Taken the one way or the other, the glint stops for good, whichever
// moment of a swell it is in.
TEST_F(Glint, ATakenItemStopsGlinting) {
    for (const bool byFlag : {false, true}) {
        SCOPED_TRACE(byFlag ? "taken" : "collected");
        addItem();
        ASSERT_TRUE(driver.runUntil([&] { return starShown() && cover->emissive > 0.f; }, 600));
        if (byFlag)
            pick->taken = true;
        else
            pick->Collected();
        driver.step();
        for (int k = 0; k < static_cast<int>(2.f * glint->period / driver.frameTime()); ++k) {
            ASSERT_FALSE(starShown());
            ASSERT_EQ(cover->emissive, 0.f);
            ASSERT_EQ(lamp->emissive, 0.5f);
            driver.step();
        }
    }
}

TEST(GlintPulse, SwellsAtTheStartOfEachPeriodAndIsDarkAfter) {
    struct Case {
        double t;
        float low, high;
    };
    for (const Case c : {Case{0.0, 0.f, 0.f}, Case{0.39, 0.99f, 1.f}, Case{2.99, 0.99f, 1.f}, Case{1.0, 0.f, 0.f},
                         Case{2.5, 0.f, 0.f}, Case{0.2, 0.4f, 0.99f}}) {
        const float p = ItemGlint::pulse(c.t, 2.6f);
        EXPECT_GE(p, c.low) << "at " << c.t;
        EXPECT_LE(p, c.high) << "at " << c.t;
    }
    EXPECT_EQ(ItemGlint::pulse(1.0, 0.f), 0.f);
}
