#include "app/bots/soak.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/bots/story_walker.h"
#include "app/session/game_run.h"
#include "app/session/key_names.h"
#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace tolvane {

long residentBytes() {
    // statm: total size, then the resident pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long total = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &total, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

namespace {

constexpr double kMinute = 60.0;

// The keys the game acts on, drawn more often than the rest of the keyboard.
constexpr const char* kGameKeys[] = {"W",      "A",     "S",     "D", "Up", "Down", "Left",
                                     "Right",  "Escape", "Return", "Space", "I", "F", "Tab"};
constexpr const char* kMoveKeys[] = {"W", "A", "S", "D", "Up", "Down", "Left", "Right"};

double mib(long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Random input, planned ahead as timed events and fed to the run as they fall due.
class RandomPlayer {
public:
    RandomPlayer(uint64_t seed, float width, float height) : random_(seed), width_(width), height_(height) {}

    // Feeds the events due by `now`, planning more when the plan runs dry.
    void play(GameRun& run, double now) {
        // Escape takes the game back to the menu: in the game it comes
        // rarely, or the runs would hardly leave the first room.
        inGame_ = run.world().sceneName() == kGameScene;
        while (nextPlan_ <= now) plan(nextPlan_);
        while (!due_.empty() && due_.begin()->first <= now) {
            const InputEvent e = due_.begin()->second;
            due_.erase(due_.begin());
            run.apply(e);
        }
    }
    // A new run starts with nothing held.
    void forget() { due_.clear(); }

private:
    void at(double t, InputEvent::Kind kind, std::string key = {}, float x = 0.f, float y = 0.f) {
        due_.emplace(t, InputEvent{t, kind, std::move(key), x, y});
    }
    void tap(double t, const std::string& key, double hold) {
        at(t, InputEvent::Down, key);
        at(t + hold, InputEvent::Up, key);
    }
    double frames(int a, int b) { return random_.range(a, b + 1) / 60.0; }
    std::string anyKey() {
        if (random_.below(10) < 6) {
            std::string key = kGameKeys[random_.below(std::size(kGameKeys))];
            return key == "Escape" && inGame_ && random_.below(10) ? "Space" : key;
        }
        const auto names = keyNames();
        return std::string(names[static_cast<size_t>(random_.below(static_cast<int32_t>(names.size())))]);
    }

    void plan(double t) {
        const int what = random_.below(100);
        const float x = random_.rangeInclusive(0.f, width_), y = random_.rangeInclusive(0.f, height_);
        if (what < 30) {
            tap(t, anyKey(), frames(1, 20));
        } else if (what < 45) {
            tap(t, kMoveKeys[random_.below(std::size(kMoveKeys))], random_.rangeInclusive(0.5f, 6.f));
        } else if (inGame_ && what < 65 && random_.below(4)) {
            // A long walk one way, so that the detective reaches other rooms and their opponents.
            tap(t, kMoveKeys[random_.below(std::size(kMoveKeys))], random_.rangeInclusive(2.f, 10.f));
        } else if (what < 65) {
            at(t, InputEvent::Click, {}, x, y);
        } else if (what < 70) {
            // A held on-screen button.
            at(t, InputEvent::Press, {}, x, y);
            at(t + random_.rangeInclusive(0.1f, 2.f), InputEvent::Release, {}, x, y);
        } else if (what < 75 && (!inGame_ || random_.below(10) == 0)) {
            // Escape and Return as fast as a hand goes: in and out of menus and panels.
            double when = t;
            for (int i = random_.range(4, 13); i > 0; --i) {
                tap(when, i % 2 ? "Escape" : "Return", frames(1, 2));
                when += frames(2, 4);
            }
        } else if (what < 82) {
            // A panel opened and shut: the inventory by its key, the rest by Escape.
            const char* key = random_.below(inGame_ ? 10 : 2) ? "I" : "Escape";
            tap(t, key, frames(1, 3));
            tap(t + random_.rangeInclusive(0.1f, 3.f), key, frames(1, 3));
        }  // else: idle, so that the story, the opponents and the screens move on
        nextPlan_ = t + random_.rangeInclusive(0.05f, 0.6f);
    }

    eng::SeededRandom random_;
    float width_, height_;
    double nextPlan_ = 0.0;
    bool inGame_ = false;
    std::multimap<double, InputEvent> due_;
};

// What the runs did, counted from their trace as it grows.
class Tally {
public:
    explicit Tally(std::string file) : file_(std::move(file)) {}
    // Reads what the trace gained; a new run replaces the file, so `restart` reads it from the top next time.
    void read(bool restart = false) {
        if (file_.empty()) return;
        std::ifstream in(file_);
        in.seekg(offset_);
        std::string line;
        while (std::getline(in, line)) {
            for (Count& c : counts_)
                if (line.find(c.member) != std::string::npos) ++c.count;
            offset_ += static_cast<std::streamoff>(line.size() + 1);
        }
        if (restart) offset_ = 0;
    }
    void print(std::ostream& out) const {
        for (size_t i = 0; i < counts_.size(); ++i) out << (i ? ", " : "") << counts_[i].name << " " << counts_[i].count;
    }

private:
    std::string file_;
    std::streamoff offset_ = 0;
    struct Count {
        explicit Count(const char* event) : name(event), member(std::string("\"event\":\"") + event + "\"") {}
        const char* name;
        std::string member;  // as a trace line holds it
        int count = 0;
    };
    std::vector<Count> counts_{Count("start"), Count("room"), Count("save"),    Count("hit"),
                               Count("death"), Count("end"),  Count("dialogue")};
};

}  // namespace

// Random input alone seldom gets hit, killed or to an ending, so every other
// run is first walked to one of them through the game's own input, and random
// input takes over from the end screen.
class GuidedWalks {
public:
    enum Walk { Guard, Twin, Case, MenuAndBack, kWalks };

    explicit GuidedWalks(uint64_t seed) : seed_(seed) {}
    // The run that starts now: walked first, or random input from the menu.
    bool nextIsWalked() const { return runs_ % 2 == 0; }
    int mapSeed() const { return static_cast<int>(1 + (seed_ * 131 + static_cast<uint64_t>(runs_)) % 999); }
    // Plays the walk on a run that has not yet run a frame, up to `limit`
    // seconds of its game time; the game time it took.
    double walk(GameRun& run, double limit) {
        const Walk kind = static_cast<Walk>((runs_ / 2) % kWalks);
        StoryWalker walker(run, {.gameSeconds = limit});
        switch (kind) {
            case Case: walker.playStory(); break;
            case Guard: walker.dieByGuard(); break;
            case Twin: walker.shootGoodTwin(); break;
            default: walker.playStory(3); break;
        }
        ++walked_;
        // A walk the map does not allow is no fault of the game; random input goes on from there.
        if (walker.failed()) ++unfinished_;
        return walker.gameSeconds();
    }
    void ended() { ++runs_; }
    void print(std::ostream& out) const { out << "walks " << walked_ << " (" << unfinished_ << " cut short)"; }

private:
    uint64_t seed_;
    int runs_ = 0, walked_ = 0, unfinished_ = 0;
};

// Random input after a walk, and a whole random run, end at this game time,
// so that the runs take turns.
constexpr double kRandomRunSeconds = 240.0;

int runSoak(const SoakOptions& options, std::ostream& out) {
    out << std::fixed << std::setprecision(1);
    eng::log::Capture log;  // cleared every minute, so it stays small
    PlayOptions play;
    play.headless = true;
    play.frameTime = options.frameTime;
    play.runSeed = options.seed;
    play.trace = options.trace;
    Tally tally(options.trace);
    GuidedWalks walks(options.seed);
    double time = 0.0, runStart = 0.0;
    long frames = 0;
    auto start = [&] {
        PlayOptions these = play;
        if (options.walks && walks.nextIsWalked()) these.seed = walks.mapSeed();
        auto next = std::make_unique<GameRun>(these, std::make_unique<eng::SilentAudioBackend>());
        runStart = time;
        if (next->ok() && these.seed) {
            const double walked = walks.walk(*next, std::max(1.0, options.seconds - time));
            time += walked;
            frames += std::lround(walked / options.frameTime);
        }
        return next;
    };
    const long rssStart = residentBytes();
    const auto wallStart = std::chrono::steady_clock::now();
    auto run = start();
    if (!run->ok()) {
        out << "soak: the run cannot start: " << run->error() << "\n";
        return 1;
    }
    RandomPlayer player(options.seed, static_cast<float>(play.width), static_cast<float>(play.height));

    long rssWarm = 0;  // the peak of the warm-up minutes
    long minutePeak = rssStart, lastPeak = 0;
    double nextSample = 1.0;
    int restarts = 0, menus = 0, games = 0;
    std::string scene = run->world().sceneName();
    if (!scene.empty() && scene != kMenuScene) ++games;
    int minute = 0;
    out << "soak: seed " << options.seed << ", " << options.seconds << " s of game time, RSS at start "
        << mib(rssStart) << " MiB\n";

    auto problems = [&]() {
        const auto found = log.problems();
        for (const auto& line : found) out << "soak: problem at " << time << " s: " << line << "\n";
        log.clear();
        return !found.empty();
    };
    while (time < options.seconds) {
        player.play(*run, time);
        run->frame(options.frameTime);
        time += options.frameTime;
        ++frames;
        if (const std::string& now = run->world().sceneName(); now != scene) {
            scene = now;
            ++(scene == kMenuScene ? menus : games);
        }
        // The menu's exit button quits, or the run has had its turn; the player starts the game again.
        if (run->finished() || (options.walks && time - runStart >= kRandomRunSeconds)) {
            run->quit();
            tally.read(true);
            player.forget();
            walks.ended();
            run.reset();
            run = start();
            ++restarts;
            scene = run->world().sceneName();
            if (!scene.empty() && scene != kMenuScene) ++games;  // a walked run is in the game already
        }
        // The size swings with the scene, so each minute is judged by its peak, sampled every second.
        if (time >= nextSample) {
            nextSample = std::floor(time) + 1.0;
            minutePeak = std::max(minutePeak, residentBytes());
        }
        // A walk plays minutes at once: each minute it covered gets its line, at the size after it.
        while (time >= (minute + 1) * kMinute) {
            ++minute;
            const long rss = minutePeak, now = residentBytes();
            lastPeak = minutePeak;
            if (minute <= options.warmUpMinutes) rssWarm = std::max(rssWarm, rss);
            tally.read();
            out << "soak minute " << minute << ": RSS peak " << mib(rss) << " MiB, now " << mib(now)
                << " MiB, scene " << scene << "; ";
            tally.print(out);
            out << "\n";
            out.flush();
            if (problems()) return 1;
            minutePeak = now;
        }
    }
    // Measured with the run alive, as every minute's figure is.
    const long rssEnd = residentBytes();
    run->quit();
    run.reset();
    tally.read();
    const bool failed = problems();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << "soak: " << time << " s of game time (" << frames << " frames) in " << wall << " s; RSS start "
        << mib(rssStart) << " MiB, end " << mib(rssEnd) << " MiB, growth " << mib(rssEnd - rssStart)
        << " MiB; scenes opened: game " << games << ", menu " << menus << "; restarts " << restarts << "; ";
    walks.print(out);
    out << "; ";
    tally.print(out);
    out << "\n";
    if (failed) return 1;
    if (minute > options.warmUpMinutes) {
        const double growth = 100.0 * static_cast<double>(lastPeak - rssWarm) / static_cast<double>(rssWarm);
        out << "soak: peak of the last minute " << mib(lastPeak) << " MiB against " << mib(rssWarm)
            << " MiB in the first " << options.warmUpMinutes << ": " << std::showpos << growth << std::noshowpos
            << " % (allowed " << options.growthPercent << " %)\n";
        if (growth > options.growthPercent) {
            out << "soak: memory grew\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace tolvane
