/*
 * Plays the game without a display, through a StoryWalker, on one seed or many, and turns each run
 * into an Outcome and an exit status. runSolve checks the options first; a single seed is then
 * played in this process with its steps printed live, any other count goes to solveMany. There
 * each seed gets a forked child, which calls solveOne and sends its Outcome as text through a pipe
 * to the parent, which decodes, prints and tallies it. Only a failed run is followed by a check of
 * its map.
 */
#include "app/bots/solve.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/bots/story_walker.h"
#include "app/session/game_run.h"
#include "app/session/scratch_folder.h"
#include "content/map_check.h"
#include "content/map_defaults.h"
#include "content/rooms.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"
#include "ui/EndId.h"

namespace tolvane {

namespace {

// Both bounds are included. The message in parseSeeds spells them out as text, so the two change
// together.
constexpr int kFirstSeed = 1;
constexpr int kLastSeed = 999;

// All fields but done cross the pipe in solveMany, in the order encode writes them; a new field
// has to be added to encode and decode alike.
struct Outcome {
    int seed = 0;
    bool ok = false;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    std::string failure;
    std::vector<std::string> mapFaults;
    std::vector<std::string> done;  // what the walker did, for a failure of one seed
};

// The ending that counts as success. "case" and "menu" share the last return, and runSolve has
// refused any other word by then. A new kind of play needs its branch here, in reached and in
// solveOne.
int endWanted(const std::string& play) {
    if (play == "twin") return EndId::WitnessShot;
    if (play == "guard") return EndId::Killed;
    return EndId::CaseClosed;
}

std::string fixed(double v, int digits = 1) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

// The steps the map itself makes impossible, found without playing.
std::vector<std::string> mapFaultsOf(int seed) {
    // When the tables cannot be read, the reason itself is returned as the one entry, so it is
    // printed where a map fault would be. The seed is passed as both ends of the range, to check
    // just this map.
    std::string why;
    const auto tables = readMapTables(eng::io::streamingAssetsPath(), &why);
    if (!tables) return {why};
    const RoomLists lists = loadRoomLists(roomsFolder(), nullptr);
    return checkSeeds(lists, *tables, kStartColumn, kStartRow, seed, seed);
}

// A folder of its own for the run's save, settings and log: the walker saves
// at every ending, and seeds played at once must not share a slot.
class ScratchFolder {
public:
    // An empty dir_ means no folder could be made: nothing is redirected, the destructor does
    // nothing, and ok() is false. The caller must test ok() before starting a run.
    ScratchFolder() : dir_(makeScratchFolder("solve")) {
        if (!dir_.empty()) keepRunFilesIn(dir_);
    }
    // The path override is cleared before the folder it points into is deleted. The error code
    // overload keeps a failed removal from throwing out of a destructor, which would end the
    // process.
    ~ScratchFolder() {
        if (dir_.empty()) return;
        eng::io::setPersistentDataPathOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A copy would delete the folder while the other object still counts on it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool ok() const { return !dir_.empty(); }

private:
    std::string dir_;
};

// Plays one seed from new game to ending. With steps null nothing is printed along the way, as in
// a child, whose report travels by pipe. The early returns leave both times at zero.
Outcome solveOne(const SolveOptions& o, int seed, std::ostream* steps) {
    const auto wallStart = std::chrono::steady_clock::now();
    Outcome out;
    out.seed = seed;
    // Declared before the GameRun so that it is destroyed after it: the run is gone by the time
    // its folder is removed.
    ScratchFolder scratch;
    if (!scratch.ok()) {
        out.failure = "cannot make a scratch folder for the run";
        return out;
    }
    PlayOptions play;
    play.headless = true;
    play.seed = seed;
    play.record = o.record;
    play.trace = o.trace;
    GameRun run(play, std::make_unique<eng::SilentAudioBackend>());
    if (!run.ok()) {
        out.failure = run.error();
        return out;
    }
    StoryWalker walker(run, {.gameSeconds = o.seconds});
    if (steps)
        walker.onStep([steps](double t, const std::string& step) {
            *steps << std::setw(8) << fixed(t) << " s  " << step << "\n" << std::flush;
        });
    // For "menu" the 3 asks for the return to the menu once three steps are done; -1 matches no
    // step, so "case" plays straight through.
    if (o.play == "twin")
        walker.shootGoodTwin();
    else if (o.play == "guard")
        walker.dieByGuard();
    else
        walker.playStory(o.play == "menu" ? 3 : -1);
    out.gameSeconds = walker.gameSeconds();
    // Both tests are needed: a walk can finish without failing and still stand at another ending
    // than the one asked for.
    out.ok = !walker.failed() && walker.endId() == endWanted(o.play);
    // Out through the menu, so that the record ends the run it replays.
    if (out.ok && !walker.leaveGame()) out.ok = false;
    // The map is checked only now, to tell a map that cannot be played from a walker that got
    // stuck. The walker's log is kept for the single seed report.
    if (!out.ok) {
        out.failure = walker.failed() ? walker.failure() : "the game ended with end id " + std::to_string(walker.endId());
        out.mapFaults = mapFaultsOf(seed);
        out.done = walker.log();
    }
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return out;
}

const char* reached(const std::string& play) {
    if (play == "twin") return "the good twin shot";
    if (play == "guard") return "killed by a gunman";
    return "case closed";
}

// --- many seeds, one child process each ------------------------------------------------------

// A child's outcome through its pipe: one field a line.
std::string encode(const Outcome& r) {
    std::ostringstream s;
    s << r.seed << "\n" << r.ok << "\n" << r.gameSeconds << "\n" << r.wallSeconds << "\n" << r.failure << "\n";
    for (const auto& f : r.mapFaults) s << f << "\n";
    return s.str();
}
Outcome decode(const std::string& text, int seed) {
    std::istringstream s(text);
    Outcome r;
    std::string line;
    // A child that died before writing leaves empty text, so the first read fails. The seed then
    // comes from the parent's own table, since the text cannot supply it.
    if (!(s >> r.seed >> r.ok >> r.gameSeconds >> r.wallSeconds)) {
        r.seed = seed;
        r.failure = "the run of this seed crashed";
        return r;
    }
    // The number reads stop in front of the newline after wallSeconds; this takes that rest of the
    // line, or failure would come out empty and the real reason would land among the map faults.
    std::getline(s, line);
    std::getline(s, r.failure);
    while (std::getline(s, line)) r.mapFaults.push_back(line);
    return r;
}

// Reads until end of file, which comes only when every copy of the write end is closed.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
}

void printOutcome(const Outcome& r, const std::string& play, std::ostream& out) {
    out << "seed " << r.seed << ": ";
    if (r.ok)
        out << reached(play) << " at " << fixed(r.gameSeconds) << " s of game time (wall " << fixed(r.wallSeconds, 2)
            << " s)\n";
    else
        out << "FAILED: " << r.failure << "\n";
    for (const auto& f : r.mapFaults) out << "  map fault: " << f << "\n";
    out << std::flush;
}

int solveMany(const SolveOptions& o, std::ostream& out) {
    const auto wallStart = std::chrono::steady_clock::now();
    // hardware_concurrency may return 0 when the count is unknown; at least one job keeps the loop
    // below moving.
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::map<pid_t, std::pair<int, int>> running;  // child: seed, read end of its pipe
    std::vector<Outcome> done;
    size_t next = 0;
    out << std::flush;
    // Waits for whichever child ends first, so outcomes are printed in order of finishing, not of
    // seeds. False means there was no child to wait for; a child that is not in the table is
    // passed over and counts as progress.
    auto collect = [&] {
        int status = 0;
        const pid_t child = wait(&status);
        if (child <= 0) return false;
        const auto it = running.find(child);
        if (it == running.end()) return true;
        // Copied out by value, because the erase that follows destroys the entry.
        const auto [seed, fd] = it->second;
        running.erase(it);
        Outcome r = decode(readAll(fd), seed);
        close(fd);
        printOutcome(r, o.play, out);
        done.push_back(std::move(r));
        return true;
    };
    while (next < o.seeds.size() || !running.empty()) {
        // Free places are filled before anything is waited for: with 2 jobs and 3 seeds, two
        // children start, one is collected, and then the third starts.
        if (next < o.seeds.size() && static_cast<int>(running.size()) < jobs) {
            const int seed = o.seeds[next++];
            int fds[2];
            if (pipe(fds) != 0) {
                out << "solve: cannot make a pipe for seed " << seed << "\n";
                return 2;
            }
            const pid_t child = fork();
            if (child == 0) {
                close(fds[0]);
                const std::string text = encode(solveOne(o, seed, nullptr));
                size_t written = 0;
                while (written < text.size()) {
                    const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
                    if (n <= 0) break;
                    written += static_cast<size_t>(n);
                }
                close(fds[1]);
                // Leaves without running the exit handlers and static destructors or flushing the
                // stream buffers inherited from the parent, which belong to the parent.
                _exit(0);
            }
            // Closed before the next fork, so no later child inherits this write end and readAll
            // can see the end of the file.
            close(fds[1]);
            if (child < 0) {
                close(fds[0]);
                out << "solve: cannot start the run of seed " << seed << "\n";
                return 2;
            }
            running[child] = {seed, fds[0]};
            continue;
        }
        if (!collect()) break;
    }

    std::vector<double> times;
    const Outcome* slowest = nullptr;
    int closed = 0;
    for (const Outcome& r : done)
        if (r.ok) {
            ++closed;
            times.push_back(r.gameSeconds);
            // Points into done, which must not grow from here on. On a tie the seed that finished
            // first stays.
            if (!slowest || r.gameSeconds > slowest->gameSeconds) slowest = &r;
        }
    std::sort(times.begin(), times.end());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << "solve: " << done.size() << " seeds, " << closed << " closed, " << done.size() - closed << " failed";
    if (!times.empty()) {
        const size_t n = times.size();
        // With 100, 200, 300 and 400 the middle pair gives 250; with three times it is times[1].
        const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
        out << "; game time median " << fixed(median) << " s, slowest " << fixed(slowest->gameSeconds)
            << " s (seed " << slowest->seed << ")";
    }
    out << "; wall time " << fixed(wall) << " s\n";
    if (closed != static_cast<int>(done.size())) {
        out << "failed seeds:";
        std::vector<int> failed;
        for (const Outcome& r : done)
            if (!r.ok) failed.push_back(r.seed);
        std::sort(failed.begin(), failed.end());
        for (int s : failed) out << " " << s;
        out << "\n";
    }
    out << std::flush;
    // The second test catches seeds that never reported because the loop broke off early.
    return closed == static_cast<int>(done.size()) && done.size() == o.seeds.size() ? 0 : 1;
}

}  // namespace

bool parseSeeds(const std::string& text, std::vector<int>& seeds, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    seeds.clear();
    std::istringstream parts(text);
    std::string part;
    // "1-3,7" gives 1, 2, 3, 7. An empty part, as in "1,,2", and a leading space both fail, since
    // from_chars takes neither. Repeated seeds are kept and played again.
    while (std::getline(parts, part, ',')) {
        const char* begin = part.data();
        const char* end = begin + part.size();
        int a = 0, b = 0;
        auto [p, e] = std::from_chars(begin, end, a);
        if (e != std::errc()) return fail("--seeds wants A-B, N or a list of them, not " + text);
        b = a;
        if (p != end) {
            if (*p != '-') return fail("--seeds wants A-B, N or a list of them, not " + text);
            auto [q, e2] = std::from_chars(p + 1, end, b);
            // The number must use up the whole part: "4-6x" stops at the x and is refused, and
            // "4-" has no second number to read.
            if (e2 != std::errc() || q != end) return fail("--seeds wants A-B, N or a list of them, not " + text);
        }
        if (a < kFirstSeed || b > kLastSeed || a > b)
            return fail("--seeds wants seeds from 1 to 999, the first not past the last, not " + part);
        for (int s = a; s <= b; ++s) seeds.push_back(s);
    }
    if (seeds.empty()) return fail("--seeds wants A-B, N or a list of them, not " + text);
    return true;
}

int runSolve(const SolveOptions& o, std::ostream& out) {
    if (o.play != "case" && o.play != "menu" && o.play != "twin" && o.play != "guard") {
        out << "solve: --play wants case, menu, twin or guard, not " << o.play << "\n";
        return 2;
    }
    eng::log::setQuiet(true);
    if (auto missing = missingGameData(); !missing.empty()) {
        out << "solve: " << missing << "\n";
        return 1;
    }
    // A record or trace names a single output, which several children would all write.
    if (o.seeds.size() != 1) {
        if (!o.record.empty() || !o.trace.empty()) {
            out << "solve: --record and --trace are for one seed (--seed N)\n";
            return 2;
        }
        return solveMany(o, out);
    }
    const int seed = o.seeds.front();
    out << "solve: seed " << seed << "\n" << std::flush;
    const Outcome r = solveOne(o, seed, &out);
    if (r.ok) {
        // The lower bound on the wall time avoids a division by zero. A run of 900 s played in 3 s
        // prints 300 times real time.
        out << reached(o.play) << " at " << fixed(r.gameSeconds) << " s of game time; wall time "
            << fixed(r.wallSeconds, 2) << " s (" << fixed(r.gameSeconds / std::max(r.wallSeconds, 1e-6), 0)
            << " times real time)\n";
    } else {
        out << "what was done:\n";
        for (const auto& line : r.done) out << "  " << line << "\n";
        out << "not reached: " << r.failure << "\n";
        for (const auto& f : r.mapFaults) out << "map fault: " << f << "\n";
    }
    out << std::flush;
    return r.ok ? 0 : 1;
}

}  // namespace tolvane
