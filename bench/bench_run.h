#pragma once
// The benchmarks' game: headless, with a data folder of its own.
#include <filesystem>
#include <memory>

#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"

namespace bench_support {

// A headless game of seed 7 whose map is built and first room shown, with a
// data folder of its own that goes with it.
class BenchRun {
public:
    explicit BenchRun(const char* folder) : dataDir_(std::filesystem::temp_directory_path() / folder) {
        eng::log::setQuiet(true);
        eng::io::setPersistentDataPathOverride(dataDir_);
        tolvane::PlayOptions options;
        options.headless = true;
        options.seed = 7;
        run_ = std::make_unique<tolvane::GameRun>(options, std::make_unique<eng::SilentAudioBackend>());
        for (int i = 0; i < 120; ++i) run_->frame(1.f / 60.f);  // tables fetched, map built, room shown
    }
    ~BenchRun() {
        run_.reset();
        std::filesystem::remove_all(dataDir_);
    }
    tolvane::GameRun& operator*() { return *run_; }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<tolvane::GameRun> run_;
};

}  // namespace bench_support
