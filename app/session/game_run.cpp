#include "app/session/game_run.h"

#include <algorithm>
#include <iostream>

#include "app/session/quit_signals.h"
#include "content/map_check.h"
#include "content/map_defaults.h"
#include "content/rooms.h"
#include "content/scene_tolvane.h"
#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/core/display.h"
#include "engine/core/log.h"
#include "engine/core/program_clock.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"
#include "engine/io/folder_lock.h"
#include "engine/io/folders.h"
#include "engine/input/pointer.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "ui/GameSettings.h"

namespace tolvane {

const char* gameVersion() { return TOLVANE_VERSION; }

namespace {

// missingGameData(), and with `rooms` also what the sets tell of the map.
std::string checkGameData(RoomListCache* rooms) {
    std::string why;
    const std::string dir = eng::io::streamingAssetsPath();
    const std::string lists = eng::io::joinPath(roomsFolder(), "lists.json");
    auto tables = readMapTables(dir, &why);
    if (tables && !eng::io::readWholeFile(lists, kMostSetFileBytes, &why)) {
        why = "cannot read " + lists + " (" + why + ")";
        tables.reset();
    }
    if (!tables)
        return "the game data is missing: " + why +
               " (TOLVANE_ASSETS_DIR names the folder that holds StreamingAssets/ and rooms/)";
    // A map without a start room would play a game in a void.
    if (auto wrong = unplayableMap(*tables, rooms ? &rooms->lists() : nullptr, kStartColumn, kStartRow);
        !wrong.empty())
        return "the map tables in " + dir + " cannot be played: " + wrong;
    return {};
}

}  // namespace

std::string missingGameData() { return checkGameData(nullptr); }

GameRun::GameRun(const PlayOptions& options, std::unique_ptr<eng::AudioBackend> audio)
    : options_(options), rooms_(std::make_shared<RoomListCache>()) {
    // A fixed seed for the run's generator makes a replayed run the same run.
    world_.random().seed(options.seed      ? static_cast<uint64_t>(*options.seed) + 1000u
                         : options.runSeed ? *options.runSeed
                                           : eng::random::clockSeed());
    // Runs at a fixed frame time repeat exactly only if file requests do too.
    world_.setRequestsCompleteOnFirstPoll(options.headless || options.frames || !options.inputScript.empty());
    input_ = &world_.addSystem<eng::Input>();
    input_->setScreenSize(options.width, options.height);
    world_.addSystem<eng::UiSystem>(world_);
    world_.addSystem<eng::PhysicsWorld>();
    world_.addSystem<eng::ObjectPointer>();  // presses on objects: after Input and the physics
    audio_ = &world_.addSystem<eng::AudioSystem>(std::move(audio));
    loadGameSounds(*audio_);
    world_.addSystem<eng::DisplayRequest>();
    world_.addSystem<eng::PictureSettings>();
    ApplyGameSettings(world_);  // the ambience is the game scene's, set as it is built

    if (!options.inputScript.empty()) {
        if (auto events = loadInputScript(options.inputScript, &error_)) script_ = std::move(*events);
    }
    // A game that starts at once reads its sets now anyway; the menu reads
    // none, and the tables alone are checked then.
    const bool gameAtOnce = options.seed || options.continueGame;
    if (error_.empty()) error_ = checkGameData(gameAtOnce ? rooms_.get() : nullptr);
    // Last, so that a refused run leaves no empty record behind.
    if (error_.empty() && !options.record.empty()) {
        record_.open(options.record, std::ios::trunc);
        if (!record_) error_ = "cannot write the input record " + options.record;
        // Comment lines, skipped by a replay: what the record needs to play the same run.
        record_ << "# tolvane " << gameVersion() << "\n";
        if (options.seed)
            record_ << "# seed " << *options.seed << "\n";
        else if (options.continueGame)
            record_ << "# continued game\n";
        else
            record_ << "# from the menu\n";
        record_.flush();
    }
    if (!error_.empty()) return;

    // Before the first scene, so that its load is traced too.
    auto& trace = world_.addSystem<eng::Trace>(world_);
    if (std::string why; !options.trace.empty() && !trace.open(options.trace, &why)) {
        error_ = "cannot write the trace file " + options.trace + " (" + why + ")";
        return;
    }

    SceneSettings settings;
    settings.seed = options.seed.value_or(0);
    settings.continueGame = options.continueGame;
    registerScenes(world_, settings, rooms_);
    // A chosen map or the saved game opens at once, as scripts want; else the menu.
    world_.loadSceneNow(gameAtOnce ? kGameScene : kMenuScene);
}

GameRun::~GameRun() = default;

void GameRun::record(InputEvent e) {
    if (!record_.is_open()) return;
    // The event lands in the coming frame.
    e.time = clock_ + std::min(pendingDt_, world_.time().maximumDeltaTime);
    record_ << formatInputEvent(e) << '\n';
    record_.flush();
}

void GameRun::apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Down: input_->keyDown(e.key); break;
        case InputEvent::Up: input_->keyUp(e.key); break;
        case InputEvent::Click: input_->click({e.x, e.y}); break;
        case InputEvent::Press:
        case InputEvent::Release:
            input_->mouseMove({e.x, e.y});
            if (e.kind == InputEvent::Press)
                input_->mouseButtonDown();
            else
                input_->mouseButtonUp();
            break;
    }
    record(e);
}

void GameRun::keyDown(const std::string& key) { apply({0, InputEvent::Down, key}); }
void GameRun::keyUp(const std::string& key) { apply({0, InputEvent::Up, key}); }
void GameRun::click(float x, float y) { apply({0, InputEvent::Click, {}, x, y}); }
void GameRun::mouseButton(bool down, float x, float y) {
    apply({0, down ? InputEvent::Press : InputEvent::Release, {}, x, y});
}
void GameRun::mouseMove(float x, float y) { input_->mouseMove({x, y}); }

void GameRun::frame(float dt) {
    pendingDt_ = dt;
    // A little slack so that a recorded time, printed rounded, lands in its frame.
    const float step = std::clamp(dt, 0.f, world_.time().maximumDeltaTime);
    const double until = clock_ + step + 1e-5;
    while (nextScripted_ < script_.size() && script_[nextScripted_].time <= until) apply(script_[nextScripted_++]);
    world_.frame(dt);
    clock_ += step;
    ++frames_;
}

void GameRun::frameShown() {
    if (shownOne_) return;
    shownOne_ = true;
    if (!options_.traceStartup) return;
    if (auto* trace = eng::traceOf(world_))
        trace->emit("startup", {{"seconds", eng::secondsSinceProgramStart()}, {"unix", eng::unixSeconds()}});
}

bool GameRun::finished() const {
    if (world_.quitRequested()) return true;
    return options_.frames && frames_ >= *options_.frames;
}

void GameRun::quit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    world_.notifyQuit();
}

int playAsTheFoldersOnlyGame(const std::function<int()>& play) {
    const std::string folder = eng::io::persistentDataPath();
    // Before anything is read from the folder: a refused game must not even
    // move a damaged save aside under the running one.
    eng::io::FolderLock lock(folder);
    switch (lock.state()) {
        case eng::io::FolderLock::State::Busy:
            std::cerr << "tolvane: the case is open in another window (its save folder " << folder
                      << " is in use); close that game first\n";
            return 1;
        case eng::io::FolderLock::State::Unavailable:
            eng::log::info("The save folder cannot be locked (" + lock.why() + "); playing without the lock");
            break;
        case eng::io::FolderLock::State::Held: break;
    }
    QuitSignals signals;
    return play();
}

int playHeadless(const PlayOptions& options) {
    return playAsTheFoldersOnlyGame([&] {
        eng::log::info("Playing headless (no window, no sound device)");
        GameRun run(options, std::make_unique<eng::SilentAudioBackend>());
        if (!run.ok()) {
            std::cerr << "tolvane: " << run.error() << "\n";
            return 1;
        }
        while (!run.finished() && !QuitSignals::caught()) {
            run.frame(options.frameTime);
            run.frameShown();
        }
        if (const int signal = QuitSignals::caught())
            eng::log::info(std::string("Quitting on ") + QuitSignals::name(signal) + ", as a closed window does");
        // Escape has saved already; a run cut off by --frames or a signal ends
        // as a closed window does.
        if (!run.world().quitRequested()) run.quit();
        return 0;
    });
}

}  // namespace tolvane
