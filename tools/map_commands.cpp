#include "tools/map_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/map_check.h"
#include "content/map_defaults.h"
#include "content/rooms.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"

namespace tolvane {
namespace {

constexpr int kFirstSeed = 1;
constexpr int kLastSeed = 999;  // a new game draws its seed from 1 to 999
constexpr size_t kShownProblems = 40;

// Used by both commands, though only the check reads allSeeds and only show reads seed.
struct MapOptions {
    std::string tables;  // empty: the shipped tables
    bool allSeeds = false;
    int seed = 0;
};

// Writes the reason to `err` before giving nothing, so callers just return 1 without a message of
// their own.
std::optional<MapTables> tablesFor(const MapOptions& o, std::ostream& err) {
    const std::string dir = o.tables.empty() ? eng::io::streamingAssetsPath() : o.tables;
    std::string why;
    auto tables = readMapTables(dir, &why);
    if (!tables) err << "error: " << why << "\n";
    return tables;
}

int runCheck(const MapOptions& o, std::ostream& out, std::ostream& err) {
    // Standard error keeps to this command's own lines; the problems are
    // reported here, not by the game's log.
    eng::log::setQuiet(true);
    auto tables = tablesFor(o, err);
    if (!tables) return 1;
    std::vector<std::string> problems;
    // Problems met while loading open the list, and the checks go on with the lists as loaded, so
    // one run reports them all together.
    const RoomLists lists = loadRoomLists(roomsFolder(), &problems);
    auto add = [&problems](const std::vector<std::string>& more) {
        problems.insert(problems.end(), more.begin(), more.end());
    };
    // The order of these calls is the order of the report. As the output is cut off, problems from
    // the seeds may appear only in the final count.
    add(checkSets(lists));
    add(checkTables(lists, *tables, kStartColumn, kStartRow));
    if (o.allSeeds) {
        add(checkSeeds(lists, *tables, kStartColumn, kStartRow, kFirstSeed, kLastSeed));
    }
    // A screenful: a broken table can give a problem for every value.
    const size_t shown = std::min(problems.size(), kShownProblems);
    for (size_t i = 0; i < shown; ++i) out << problems[i] << "\n";
    // With 100 problems, 40 are printed and this line says 60 more.
    if (problems.size() > shown) out << "... and " << problems.size() - shown << " more\n";
    if (problems.empty()) out << "map check: no problems" << (o.allSeeds ? " on seeds 1 to 999" : "") << "\n";
    out.flush();
    return problems.empty() ? 0 : 1;
}

int runShow(const MapOptions& o, std::ostream& out, std::ostream& err) {
    if (o.seed < 0) {
        err << "error: --seed wants 0 (draw one, as a new game does) or a positive seed\n";
        return 1;
    }
    // Quiet, as the game is, but for what was read wrong: the room sets'
    // problems and every line of the build (the tables' 142 and 186 lines,
    // the limits they break).
    const eng::log::ScopedTerminal quiet(eng::log::Terminal::Nothing);
    auto tables = tablesFor(o, err);
    if (!tables) return 1;
    std::vector<std::string> problems;
    const RoomLists lists = loadRoomLists(roomsFolder(), &problems);
    for (const std::string& p : problems) err << p << "\n";
    BuiltMap built;
    {
        eng::log::Capture read;
        built = buildMap(lists, *tables, o.seed);
        for (const std::string& line : read.texts()) err << eng::log::oneLine(line) << "\n";
    }
    err.flush();
    out << formatMap(built, kStartColumn, kStartRow);
    out.flush();
    return 0;
}

}  // namespace

void addMapCommands(CLI::App& app, int& exitCode, std::ostream& out, std::ostream& err) {
    CLI::App* map = app.add_subcommand("map", "Check and print the map built from the tables and a seed");
    // A bare `map` is a parse error, so one of the two commands has to be named.
    map->require_subcommand(1);

    // The option values must live as long as the app does.
    auto checkOptions = std::make_shared<MapOptions>();
    CLI::App* check =
        map->add_subcommand("check", "Check the map tables and the room sets; exit status 1 on any problem");
    check->add_option("--tables", checkOptions->tables,
                      "folder of Map1_Raeume.csv and Map1_Tueren.csv (default: the shipped ones)");
    check->add_flag("--all-seeds", checkOptions->allSeeds,
                    "also build seeds 1 to 999 and check that each step of the case can be reached in its order, "
                    "past the bouncers");
    check->callback([checkOptions, &exitCode, &out, &err] { exitCode = runCheck(*checkOptions, out, err); });

    // A separate object from the check's, so that the two --tables options never write to the same
    // string.
    auto showOptions = std::make_shared<MapOptions>();
    CLI::App* show = map->add_subcommand("show", "Print the room ids, door values and sets of every cell");
    // Required, so a random map has to be asked for with an explicit 0.
    show->add_option("--seed", showOptions->seed, "the map seed; 0 draws one as a new game does")->required();
    show->add_option("--tables", showOptions->tables,
                     "folder of Map1_Raeume.csv and Map1_Tueren.csv (default: the shipped ones)");
    show->callback([showOptions, &exitCode, &out, &err] { exitCode = runShow(*showOptions, out, err); });
}

}  // namespace tolvane
