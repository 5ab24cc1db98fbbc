#pragma once
// One run of the game: the world with its systems and scenes, driven frame by
// frame by the windowed program or headless, with optional scripted input
// and a record of what the player did.
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session/cli.h"
#include "app/session/input_script.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

class RoomListCache;

namespace eng {
class AudioBackend;
class AudioSystem;
}  // namespace eng

namespace tolvane {

// The game's version, as a record's first line names it.
const char* gameVersion();

// Empty when the game data (the two map tables, the room sets' lists.json)
// can be read and the tables give the start cell a room within the map's
// limits; else one line naming what is missing and where it was looked for,
// or what is wrong with the tables. A run that starts a game at once checks
// the tables against the sets as well (unplayableMap).
std::string missingGameData();

// Runs `play` as the one game of the save folder (persistentDataPath()):
// while another game holds the folder, says so in one line and gives 1
// without playing, since two games there would replace each other's save.
// Catches the quit signals meanwhile (QuitSignals), for `play` to poll.
// A folder that cannot be locked (read-only, no lock service) is played
// without the lock, as before.
int playAsTheFoldersOnlyGame(const std::function<int()>& play);

class GameRun {
public:
    // A run whose script, record or game data cannot be used is not ok():
    // its error says why, and the game scene never starts (so nothing is saved).
    GameRun(const PlayOptions& options, std::unique_ptr<eng::AudioBackend> audio);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    eng::World& world() { return world_; }
    eng::Input& input() { return *input_; }
    eng::AudioSystem& audio() { return *audio_; }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Live input from the player; it is recorded when asked, as scripted input is.
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void click(float x, float y);
    void mouseMove(float x, float y);
    void mouseButton(bool down, float x, float y);
    // Any of the above, as an input script holds it.
    void apply(const InputEvent& e);  // applied and recorded

    // One frame of `dt` seconds; scripted events due by then are fed first.
    void frame(float dt);
    long framesRun() const { return frames_; }
    // The front end has shown a frame: drawn it in a window, or, headless,
    // run it. The first one is the end of the start-up.
    void frameShown();
    // The run is over: the frame limit was reached or the game asked to quit.
    bool finished() const;
    // Ends the run as closing the window does: the quit notification first.
    void quit();

private:
    void record(InputEvent e);

    PlayOptions options_;
    eng::World world_;
    eng::Input* input_ = nullptr;
    eng::AudioSystem* audio_ = nullptr;
    std::shared_ptr<RoomListCache> rooms_;  // the sets, read once for the check and the game scene
    std::vector<InputEvent> script_;
    size_t nextScripted_ = 0;
    std::ofstream record_;
    long frames_ = 0;
    bool quitNotified_ = false;
    bool shownOne_ = false;
    std::string error_;
    float pendingDt_ = 1.f / 60.f;
    // The time scripts and records go by: the game time, and the time a
    // pause stood on top, in which game time stands but the player acts.
    double clock_ = 0.0;
};

}  // namespace tolvane
