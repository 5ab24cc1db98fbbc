#pragma once
// A test fixture that plays a map seed headless from its start, as
// `--seed N --headless --trace FILE` does, its save and trace in a folder of
// its own, with the frames, keys and clicks a player gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/session/game_run.h"
#include "engine/audio/audio_backend.h"
#include "engine/io/folders.h"
#include "engine/ui/ui_system.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class HeadlessRun : public ::testing::Test {
public:
    static constexpr float kFrame = 1.f / 60.f;

    // Starts the run and plays its first frames: the map stands and the start room shows.
    void startRun(int seed) {
        eng::io::setPersistentDataPathOverride(dir.path());
        tolvane::PlayOptions options;
        options.headless = true;
        options.seed = seed;
        options.trace = (dir / "trace.jsonl").string();
        run = std::make_unique<tolvane::GameRun>(options, std::make_unique<eng::SilentAudioBackend>());
        ASSERT_TRUE(run->ok()) << run->error();
        frames(10);
    }
    void TearDown() override {
        run.reset();
        eng::io::setPersistentDataPathOverride({});
    }

    eng::World& w() { return run->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run->frame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    // Down for a frame, then up for one.
    void tap(const std::string& key) {
        run->keyDown(key);
        frames(1);
        run->keyUp(key);
        frames(1);
    }
    // A click in the middle of a shown control, as a mouse or a finger makes it.
    void clickOn(const eng::Object& o) {
        for (const auto& p : w().system<eng::UiSystem>()->layout())
            if (&p.control->object() == &o) {
                run->click(p.rect.center().x, p.rect.center().y);
                frames(2);
                return;
            }
        ADD_FAILURE() << o.name() << " is not shown";
    }

    TempDir dir;
    std::unique_ptr<tolvane::GameRun> run;
};

}  // namespace testing_support
