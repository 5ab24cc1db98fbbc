#include "app/session/game_run.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iomanip>
#include <sstream>

#include "app/session/key_names.h"
#include "content/map_check.h"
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
#include "engine/io/folders.h"
#include "engine/input/pointer.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "ui/GameSettings.h"

namespace tolvane {

namespace {

// A near miss of a key name, such as "d" for "D" or "ESCAPE" for "Escape".
std::string_view keyNamedAlike(std::string_view name) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (std::string_view known : keyNames())
        if (std::ranges::equal(known, name, {}, lower, lower)) return known;
    return {};
}

}  // namespace

std::vector<InputEvent> parseInputScript(const std::string& text, std::string* error) {
    std::vector<InputEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return std::vector<InputEvent>{};
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        InputEvent e;
        std::string kind;
        if (!(in >> e.time >> kind) || e.time < 0) return fail("expected a time and down, up or click");
        if (kind == "down" || kind == "up") {
            e.kind = kind == "down" ? InputEvent::Down : InputEvent::Up;
            std::getline(in >> std::ws, e.key);
            while (!e.key.empty() && (e.key.back() == ' ' || e.key.back() == '\t')) e.key.pop_back();
            if (e.key.empty()) return fail("a key name is missing");
            if (!isKeyName(e.key)) {
                const std::string_view alike = keyNamedAlike(e.key);
                return fail("unknown key \"" + e.key + "\"" +
                            (alike.empty() ? std::string("; keys are named as SDL names them (A, 1, Left, Return, "
                                                         "Space, Escape, F1 ...)")
                                           : "; did you mean \"" + std::string(alike) + "\"?"));
            }
        } else if (kind == "click" || kind == "press" || kind == "release") {
            e.kind = kind == "click" ? InputEvent::Click : (kind == "press" ? InputEvent::Press : InputEvent::Release);
            if (!(in >> e.x >> e.y)) return fail(kind + " wants X and Y");
        } else {
            return fail("unknown event \"" + kind + "\"");
        }
        // Events play in the order written; a time that goes back is a slip.
        if (!events.empty() && e.time < events.back().time) {
            std::ostringstream why;
            why << "time " << e.time << " comes before " << events.back().time
                << " of an earlier line; events go in time order";
            return fail(why.str());
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::optional<std::vector<InputEvent>> loadInputScript(const std::string& path, std::string* error) {
    auto text = eng::io::readWholeFile(path);
    if (!text) {
        if (error) *error = "cannot read the input script " + path;
        return std::nullopt;
    }
    std::string why;
    auto events = parseInputScript(*text, &why);
    if (!why.empty()) {
        if (error) *error = "input script " + path + " " + why;
        return std::nullopt;
    }
    return events;
}

std::string formatInputEvent(const InputEvent& e) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(6) << e.time << ' ';
    switch (e.kind) {
        case InputEvent::Down: out << "down " << e.key; break;
        case InputEvent::Up: out << "up " << e.key; break;
        case InputEvent::Click: out << std::setprecision(0) << "click " << e.x << ' ' << e.y; break;
        case InputEvent::Press: out << std::setprecision(0) << "press " << e.x << ' ' << e.y; break;
        case InputEvent::Release: out << std::setprecision(0) << "release " << e.x << ' ' << e.y; break;
    }
    return out.str();
}

std::string missingGameData() {
    std::string why;
    const std::string lists = eng::io::joinPath(roomsFolder(), "lists.json");
    if (readMapTables(eng::io::streamingAssetsPath(), &why)) {
        if (eng::io::readWholeFile(lists)) return {};
        why = "cannot read " + lists;
    }
    return "the game data is missing: " + why +
           " (TOLVANE_ASSETS_DIR names the folder that holds StreamingAssets/ and rooms/)";
}

GameRun::GameRun(const PlayOptions& options, std::unique_ptr<eng::AudioBackend> audio) : options_(options) {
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
    ApplyMasterVolume(*audio_);  // the ambience is the game scene's, set as it is built

    if (!options.inputScript.empty()) {
        if (auto events = loadInputScript(options.inputScript, &error_)) script_ = std::move(*events);
    }
    if (error_.empty()) error_ = missingGameData();
    // Last, so that a refused run leaves no empty record behind.
    if (error_.empty() && !options.record.empty()) {
        record_.open(options.record, std::ios::trunc);
        if (!record_) error_ = "cannot write the input record " + options.record;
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
    registerScenes(world_, settings);
    // A chosen map or the saved game opens at once, as scripts want; else the menu.
    world_.loadSceneNow(options.seed || options.continueGame ? kGameScene : kMenuScene);
}

GameRun::~GameRun() = default;

void GameRun::record(InputEvent e) {
    if (!record_.is_open()) return;
    // The event lands in the coming frame.
    e.time = world_.time().time + std::min(pendingDt_, world_.time().maximumDeltaTime);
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
    const double until = world_.time().time + std::min(dt, world_.time().maximumDeltaTime) + 1e-5;
    while (nextScripted_ < script_.size() && script_[nextScripted_].time <= until) apply(script_[nextScripted_++]);
    world_.frame(dt);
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

int playHeadless(const PlayOptions& options) {
    eng::log::info("Playing headless (no window, no sound device)");
    GameRun run(options, std::make_unique<eng::SilentAudioBackend>());
    if (!run.ok()) {
        std::cerr << "tolvane: " << run.error() << "\n";
        return 1;
    }
    while (!run.finished()) {
        run.frame(options.frameTime);
        run.frameShown();
    }
    // Escape has saved already; a run cut off by --frames ends as a closed window does.
    if (!run.world().quitRequested()) run.quit();
    return 0;
}

}  // namespace tolvane
