/*
 * Checks the map tables and the room sets and collects what is wrong as lines of text, and builds
 * the map of one seed for printing. The tables are judged before the draws, so a cell is modelled
 * by the outcomes it can have. The sets are judged on their own, those with opponents also in a
 * small world built for the purpose. Whole maps are then built seed by seed and walked along the
 * story's steps, each walk starting at the start cell. Reading and choosing rooms go through
 * maptable and mapbuild rather than a second copy of their rules. The grids are indexed by column
 * first, then row, while a table's text lines are rows.
 */
#include "content/map_check.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/nav/nav_mesh.h"
#include "engine/ui/controls.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "dialogue/Cast.h"
#include "dialogue/StoryActors.h"
#include "game/Game.h"
#include "opponents/DogController.h"
#include "opponents/Enemy_Patrouling.h"
#include "opponents/Patroll.h"
#include "opponents/PatrollingEnemy.h"
#include "player/collectable.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"
#include "world/Direction.h"
#include "world/MapTable.h"

namespace {

constexpr int kColumns = mapbuild::kColumns;
constexpr int kRows = mapbuild::kRows;
constexpr const char* kIdsFile = maptable::kRoomIdsFile;
constexpr const char* kDoorsFile = maptable::kDoorsFile;

// Pairs of an id and the number of cells that keep it; a cell beyond that number is thinned to id
// 1.
constexpr auto& kLimits = mapbuild::kLimitedIds;
bool limited(int id) {
    return std::any_of(kLimits.begin(), kLimits.end(), [id](auto l) { return l.first == id; });
}

// A set's root carries a room tag, or none for a room that restores nothing.
bool roomTag(std::string_view tag) {
    return tag == "Untagged" || std::find(RoomTag::kAll.begin(), RoomTag::kAll.end(), tag) != RoomTag::kAll.end();
}

// Must be asked before a neighbour's column and row index a grid: a step from the edge gives -1 or
// one past the last cell.
bool inside(int c, int r) { return mapbuild::insideGrid(c, r); }

std::string cell(int c, int r) { return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

int32_t maskOf(const eng::TemplatePtr& t) { return mapbuild::maskOf(t); }

std::string nameOf(const eng::TemplatePtr& t) { return t ? t->name() : "(missing)"; }

// Indexed [column][row], so a loop that prints or parses line by line has to run over the rows
// outside and the columns inside.
template <class T>
using Grid = mapbuild::Grid<T>;

// The cells the start reaches through doors: `exits(c, r)` gives a cell's
// door codes, `enterable(c, r)` whether a door may lead into it.
template <class Exits, class Enterable>
Grid<bool> reachableFrom(int column, int row, Exits exits, Enterable enterable) {
    Grid<bool> seen{};
    std::deque<std::pair<int, int>> todo{{column, row}};
    // The start is marked without asking `enterable` or testing the range, so the caller must pass
    // a cell inside the grid. It counts as reached in each case.
    seen[column][row] = true;
    while (!todo.empty()) {
        auto [c, r] = todo.front();
        todo.pop_front();
        for (const Direction way : Direction::all()) {
            const int nc = c + way.step().column, nr = r + way.step().row;
            // The range test has to come before `seen` and `enterable`, which both index by the
            // neighbour's column and row.
            if (!(exits(c, r) & way.door()) || !inside(nc, nr) || seen[nc][nr] || !enterable(nc, nr)) continue;
            // Marked when queued and not when taken out, so a cell with several ways in enters the
            // queue once and the loop ends.
            seen[nc][nr] = true;
            todo.push_back({nc, nr});
        }
    }
    return seen;
}

// --- the tables as text -------------------------------------------------------------

// The shipped form of a table, over what the game's reader makes of it: 20
// lines of 30 values, LF line ends and a final line feed. The game is more
// lenient; the check is not.
void checkForm(const std::string& file, const std::string& text, std::vector<std::string>& problems) {
    // Ends here because back() on an empty string, just below, is undefined.
    if (text.empty()) {
        problems.push_back(file + ": the table is empty");
        return;
    }
    if (text.back() != '\n') problems.push_back(file + ": the last line has no line feed");
    std::vector<std::string> lines = maptable::splitLines(text);
    if (lines.back().empty()) lines.pop_back();  // the final line feed's
    // Reading stops at the first empty line, so `read` can be shorter than `lines`, and read[r]
    // belongs to lines[r]. It also means that back() in the loop meets no empty line.
    const std::vector<maptable::Line> read = maptable::read(lines);
    for (size_t r = 0; r < read.size(); ++r) {
        const std::string where = file + " line " + std::to_string(r + 1);
        if (lines[r].back() == '\r') problems.push_back(where + ": ends with a carriage return (use LF line ends)");
        if (read[r].size() != static_cast<size_t>(kColumns))
            problems.push_back(where + ": " + std::to_string(read[r].size()) + " values, not " +
                               std::to_string(kColumns));
        for (size_t c = 0; c < read[r].size(); ++c)
            if (!read[r][c].number)
                problems.push_back(where + ", value " + std::to_string(c + 1) + ": " + read[r][c].error);
    }
    if (read.size() < lines.size())
        problems.push_back(file + " line " + std::to_string(read.size() + 1) +
                           " is empty; the game reads no line after it");
    if (read.size() != static_cast<size_t>(kRows))
        problems.push_back(file + ": " + std::to_string(read.size()) + " lines, not " + std::to_string(kRows));
}

// --- what a cell can become -------------------------------------------------------------

// One way a cell can turn out: the sets it may be given (any one of them), or
// none with the reason.
struct Outcome {
    // Empty exactly when `why` holds a reason; callers test this list to tell a room from no room.
    std::vector<eng::TemplatePtr> sets;
    std::string why;
    int special = -1;  // the SpecialDekosets index it uses, if any
    int fixed = -1;    // the SpezailRooms index it uses, if any
    bool missingEntry = false;  // that index has no set
};

// The model of one cell before the draws. A cell with door value 0 has no outcomes, and that is
// how the later checks tell that it takes no part in the map.
struct CellModel {
    int32_t id = 0, doors = 0;
    std::vector<Outcome> outcomes;  // one, or two for a thinned id: kept and thinned
    // True when the cell gets a room whichever way the draw goes. The test for no outcomes is
    // needed because all_of is true on an empty list, which would make a room of each closed cell.
    bool room() const {
        return !outcomes.empty() &&
               std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.sets.empty(); });
    }
    // True when at least one outcome gives a room. A cell that gets one only when it keeps its id
    // is maybeRoom() but not room().
    bool maybeRoom() const {
        return std::any_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.sets.empty(); });
    }
    // The doors a player finds: the cell's for a mask, the set's for a fixed room.
    int32_t exits() const {
        // From 1 to 15 the door value is itself the mask. A value such as 16 names a room instead,
        // so the masks of the sets it may get are joined; with no outcomes the result is 0.
        if (doors >= 1 && doors <= 15) return doors;
        int32_t m = 0;
        for (const Outcome& o : outcomes)
            for (const auto& t : o.sets) m |= maskOf(t);
        return m;
    }
    // Each set once, though a thinned id can offer the same set in both outcomes; otherwise a
    // message would name it twice.
    std::vector<eng::TemplatePtr> allSets() const {
        std::vector<eng::TemplatePtr> out;
        for (const Outcome& o : outcomes)
            for (const auto& t : o.sets)
                if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        return out;
    }
};

// Turns the missing index into -1, the value Outcome::special uses for none.
int specialIndex(int32_t id) {
    const auto index = mapbuild::specialIndex(id);
    return index ? static_cast<int>(*index) : -1;
}

// Names the list an id draws from, for the messages. The empty result also serves as a test: id 19
// lies in neither range and so draws from no list. The ids with a place in SpecialDekosets are
// handled apart, through specialIndex.
std::string listName(int32_t id) {
    if (id == 1) return "EmptyDekosets";
    if (id >= 16 && id <= 18) return "NPCDekosets";
    if (id >= 20 && id <= 22) return "EnemyDekosets";
    return "";
}

// Follows a fixed order: first the sets the id offers whose doors fit, then the fixed room the
// door value names, and only then the search for the reason why there is none. `special` and
// `fixed` record which indexed entry was asked for, so that checkTables can find the entries no
// cell uses.
Outcome outcomeFor(const mapbuild::Sets& sets, int32_t id, int32_t doors) {
    Outcome o;
    o.special = specialIndex(id);
    for (const auto& t : mapbuild::sourceFor(sets, id))
        if (t && mapbuild::fits(maskOf(t), doors)) o.sets.push_back(t);
    // A set found through the id wins; the door value is not looked up as a fixed room after that.
    if (!o.sets.empty()) return o;
    if (auto k = mapbuild::fixedRoomIndex(doors)) {
        o.fixed = *k;
        // The cell now asks for a fixed room, so its id must not count as a use of the
        // SpecialDekosets entry. checkTables would otherwise take that entry as used as soon as
        // the fixed room exists.
        o.special = -1;
        // Two ways to be missing: the list is too short, or the place is there but holds no
        // template. The size is tested first, as the second test indexes the list.
        if (*k < static_cast<int>(sets.SpezailRooms.size()) && sets.SpezailRooms[static_cast<size_t>(*k)]) {
            o.sets.push_back(sets.SpezailRooms[static_cast<size_t>(*k)]);
        } else {
            o.why = "door value " + std::to_string(doors) + " asks for SpezailRooms[" + std::to_string(*k) +
                    "], which is missing";
            o.missingEntry = true;
        }
        return o;
    }
    // Values that name a fixed room have already returned above, so a value of 16 or more that
    // gets here names nothing.
    if (doors >= 16 || doors < 0) {
        o.why = "door value " + std::to_string(doors) + " is neither a door mask nor a fixed room";
    } else if (o.special >= 0) {
        const auto& list = sets.SpecialDekosets;
        const auto idx = static_cast<size_t>(o.special);
        const std::string entry = "SpecialDekosets[" + std::to_string(o.special) + "]";
        // Only these missing places set `missingEntry`. An entry that exists but lacks a door is a
        // different reason, and unplayableMap looks for the flag alone when it goes over the whole
        // grid.
        if (idx >= list.size() || !list[idx]) {
            o.why = "id " + std::to_string(id) + " asks for " + entry + ", which is missing";
            o.missingEntry = true;
        } else {
            o.why = "id " + std::to_string(id) + " asks for " + entry + " (" + list[idx]->name() + ") whose doors " +
                    std::to_string(maskOf(list[idx])) + " lack some of the cell's " + std::to_string(doors);
        }
    } else if (!listName(id).empty()) {
        o.why = "no set of " + listName(id) + " has the cell's doors " + std::to_string(doors);
    } else {
        o.why = "id " + std::to_string(id) + " gives no room";
    }
    return o;
}

struct Model {
    Grid<CellModel> cells{};
    std::vector<std::string> problems;
};

// The cells as the game reads them, before the draws.
Grid<CellModel> cellsOf(const mapbuild::Sets& lists, const mapbuild::Grids& read) {
    Grid<CellModel> cells{};
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            CellModel& cm = cells[c][r];
            cm.id = read.roomIDs[c][r];
            // A cell without a map entry is treated like one with door value 0: it keeps its id
            // for the counts but gets no outcomes.
            cm.doors = read.map[c][r] ? read.map[c][r]->DoorMask : 0;
            if (cm.doors == 0) continue;
            cm.outcomes.push_back(outcomeFor(lists, cm.id, cm.doors));
            // Which cells are thinned is decided by the draw, so each cell of a limited id must
            // also work as id 1. The order matters: noRoom reads outcome 0 as the kept id and
            // outcome 1 as the thinned one.
            if (limited(cm.id)) cm.outcomes.push_back(outcomeFor(lists, 1, cm.doors));
        }
    return cells;
}

Model model(const RoomLists& lists, const MapTables& tables) {
    Model m;
    checkForm(kIdsFile, tables.ids, m.problems);
    checkForm(kDoorsFile, tables.doors, m.problems);
    // The cells are read even when checkForm found problems, so that one run reports on the form
    // and on the rooms.
    m.cells =
        cellsOf(lists, mapbuild::readTables(maptable::splitLines(tables.ids), maptable::splitLines(tables.doors)));
    return m;
}

// Shared by checkTables and unplayableMap, so both word the same shortage alike.
std::string tooFewOfALimitedId(int32_t id, int count, int keep) {
    return "the room-id table has " + std::to_string(count) + " cells of id " + std::to_string(id) +
           "; the map keeps " + std::to_string(keep) + " of them and needs at least that many";
}

// Why a cell gets no room in one of its outcomes, or empty.
std::string noRoom(const CellModel& cm, size_t i) {
    const Outcome& o = cm.outcomes[i];
    if (!o.sets.empty()) return {};
    // The addition is made only where there are two outcomes; a cell whose id is not limited has
    // just one, and "when it keeps its id" would mislead.
    const std::string when =
        cm.outcomes.size() > 1 ? (i == 0 ? " when it keeps its id" : " when its id is thinned to 1") : "";
    return " gets no room" + when + ": " + o.why;
}

std::string setsText(const CellModel& cm) {
    std::string out;
    for (const auto& t : cm.allSets()) out += (out.empty() ? "" : " or ") + t->name();
    return out;
}

}  // namespace

// --- reading and building ------------------------------------------------------------------

std::optional<MapTables> readMapTables(const std::string& dir, std::string* error) {
    MapTables t;
    // Each file name is paired with a pointer to the field it fills. The first file that cannot be
    // read ends the function with nullopt, so a caller cannot get one table without the other.
    for (auto [file, target] : {std::pair{kIdsFile, &t.ids}, std::pair{kDoorsFile, &t.doors}}) {
        std::string why;
        auto text = eng::io::readWholeFile(eng::io::joinPath(dir, file), maptable::kMostTableBytes, &why);
        if (!text) {
            // `error` may be null when the caller does not want the reason; it is written only on
            // failure.
            if (error) *error = "cannot read " + eng::io::joinPath(dir, file) + " (" + why + ")";
            return std::nullopt;
        }
        *target = std::move(*text);
    }
    return t;
}

BuiltMap buildMap(const RoomLists& lists, const MapTables& tables, int seed) {
    BuiltMap out;
    // Keeps the seed that is really used and not the argument, so formatMap prints the one that
    // belongs to this map.
    out.seed = mapbuild::seedOrFresh(seed);
    eng::SeededRandom rng(static_cast<uint64_t>(out.seed));
    const mapbuild::Built built =
        mapbuild::build(maptable::splitLines(tables.ids), maptable::splitLines(tables.doors), lists, rng);
    out.ids = built.roomIDs;
    // A cell without a room keeps its empty door value and its null template; formatMap shows
    // these as "." and "-", which sets it apart from a room with door value 0.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (const auto& room = built.map[c][r]) {
                out.doors[c][r] = room->DoorMask;
                out.rooms[c][r] = room->dekosetprefab;
            }
    return out;
}

// Writes the seed, the start and then three grids of comma-separated values, one text line for
// each row. The start is only printed here, not checked against the map.
std::string formatMap(const BuiltMap& map, int startColumn, int startRow) {
    std::ostringstream out;
    out << "seed " << map.seed << "\n";
    out << "start " << startColumn << " " << startRow << "\n";
    auto grid = [&](const char* title, auto&& value) {
        out << title << "\n";
        // Rows run outside so that a text line is a row as in the tables, although the arrays take
        // the column first.
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) out << (c ? "," : "") << value(c, r);
            out << "\n";
        }
    };
    grid("ids", [&](int c, int r) { return std::to_string(map.ids[c][r]); });
    grid("doors", [&](int c, int r) { return map.doors[c][r] ? std::to_string(*map.doors[c][r]) : std::string("."); });
    grid("rooms", [&](int c, int r) { return map.rooms[c][r] ? map.rooms[c][r]->name() : std::string("-"); });
    return out.str();
}

// --- the story -------------------------------------------------------------------------------

namespace {

// The piece an object of a set stands for, by what it carries.
std::optional<std::string> pieceOf(const eng::Object& o) {
    // A collectable counts only with a name from this list and the tag "Collectable" together. If
    // either is missing the object goes on to the component tests below.
    static const std::set<std::string> items = {"Notizbuch1", "Notizbuch2", "Money", "Platte", "Gun", "Healthpack"};
    if (const auto* c = o.getComponent<collectable>(); c && o.compareTag("Collectable") && items.count(c->Name))
        return c->Name;
    if (o.getComponent<InfromantDialogue>()) return "Informant";
    if (o.getComponent<PosZwillingDialogue>()) return "PosZwilling";
    if (o.getComponent<PosZwillingPWDialogue>()) return "PosZwillingPW";
    if (o.getComponent<NegZwilling>()) return "NegZwilling";
    if (o.getComponent<SaveDialogue>()) return "Safe";
    // Tested before skelett, so an object with both components is the armoured bouncer. storyOf
    // picks the opener in the same order, and the two must agree.
    if (o.getComponent<SkelettDialogue>()) return "ArmorBouncer";
    if (o.getComponent<skelett>()) return "Skelett";
    if (o.getComponent<GramophonDialogue>()) return "Gramophone";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> storyPieces(const eng::Template& set) {
    // The set sorts the names and drops repeats: two Healthpacks in a room give one entry.
    std::set<std::string> found;
    for (const auto& o : set.objects())
        if (o.get() != &set.root())
            if (auto piece = pieceOf(*o)) found.insert(*piece);
    return {found.begin(), found.end()};
}

// The order is the order of play, and checkSeeds relies on it: it compares a step's index with
// that of the armoured bouncer. A step with several pieces is done with any one of them, so the
// second notebook counts through PosZwillingPW or Notizbuch2.
const std::vector<StoryStep>& storySteps() {
    static const std::vector<StoryStep> steps = {
        {"twin first form", {"PosZwilling"}}, {"money", {"Money"}},
        {"informant", {"Informant"}},         {"first notebook", {"Notizbuch1"}},
        {"armoured bouncer", {"ArmorBouncer"}}, {"second notebook", {"PosZwillingPW", "Notizbuch2"}},
        {"safe", {"Safe"}},                   {"record", {"Platte"}},
        {"gramophone", {"Gramophone"}}};
    return steps;
}

// --- the tables ----------------------------------------------------------------------------------

std::vector<std::string> checkTables(const RoomLists& lists, const MapTables& tables, int startColumn, int startRow) {
    // Goes from the form to the ids, the rooms, the start, the box, the doors and the reach. The
    // parts do not stop one another, so one fault in a table can show up in several lines.
    Model m = model(lists, tables);
    std::vector<std::string> problems = std::move(m.problems);
    auto& cells = m.cells;

    // Limits: the builder keeps this many cells of each thinned id.
    for (auto [id, keep] : kLimits) {
        int count = 0;
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                if (cells[c][r].id == id) {
                    // Cells with door value 0 count towards the number as well, since the count
                    // goes by the id alone; the message below points them out.
                    ++count;
                    if (cells[c][r].doors == 0)
                        problems.push_back(cell(c, r) + ": id " + std::to_string(id) +
                                           " with door value 0: when it keeps its id, the room is shown nowhere");
                }
        if (count < keep) problems.push_back(tooFewOfALimitedId(id, count, keep));
    }

    // Cells with doors that get no room.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            const CellModel& cm = cells[c][r];
            // Each outcome is asked separately, so a cell of a limited id can give two lines, one
            // for the kept and one for the thinned id.
            for (size_t i = 0; i < cm.outcomes.size(); ++i)
                if (auto why = noRoom(cm, i); !why.empty()) problems.push_back(cell(c, r) + why);
        }

    // Every by-index entry is used somewhere.
    std::set<int> specialUsed, fixedUsed;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            for (const Outcome& o : cells[c][r].outcomes) {
                // A special entry counts as used only where its doors fit and it gives a room. A
                // fixed one counts as soon as a door value names it, because a missing one is
                // already reported with its cell.
                if (o.special >= 0 && !o.sets.empty()) specialUsed.insert(o.special);
                if (o.fixed >= 0) fixedUsed.insert(o.fixed);
            }
    for (size_t i = 0; i < lists.SpecialDekosets.size(); ++i)
        if (!specialUsed.count(static_cast<int>(i)))
            problems.push_back("SpecialDekosets[" + std::to_string(i) + "] (" + nameOf(lists.SpecialDekosets[i]) +
                               ") is used by no cell");
    for (size_t i = 0; i < lists.SpezailRooms.size(); ++i)
        if (!fixedUsed.count(static_cast<int>(i)))
            problems.push_back("SpezailRooms[" + std::to_string(i) + "] (" + nameOf(lists.SpezailRooms[i]) +
                               ") is used by no cell");

    // The start cell.
    const std::string start = "the start " + cell(startColumn, startRow);
    // Remembered because the start is also used as an index for the reach at the end, which has to
    // be skipped when it lies outside.
    const bool startInside = inside(startColumn, startRow);
    if (!startInside) {
        problems.push_back(start + " lies outside the 30 x 20 grid");
    } else {
        const CellModel& s = cells[startColumn][startRow];
        if (!s.room()) problems.push_back(start + " does not always get a room");
        // Looks at each set the draw could put here, so a single wrong candidate is reported even
        // if other sets would do.
        for (const auto& t : s.allSets())
            if (!t->root().compareTag(RoomTag::StartRoom))
                problems.push_back(start + " may get " + t->name() + " (tag " + t->root().tag() +
                                   "), which is no StartRoom set");
    }

    // The box's cell: its room shows the box only when the room state is
    // reapplied, which the start set never does.
    const std::string boxCell = "the box's " + cell(Game::kBoxStartColumn, Game::kBoxStartRow);
    if (inside(Game::kBoxStartColumn, Game::kBoxStartRow)) {
        const CellModel& b = cells[Game::kBoxStartColumn][Game::kBoxStartRow];
        if (!b.room()) problems.push_back(boxCell + " does not always get a room");
        for (const auto& t : b.allSets())
            if (t->root().compareTag(RoomTag::StartRoom))
                problems.push_back(boxCell + " may get " + t->name() + ", a StartRoom set");
    }

    // Doors.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            const CellModel& cm = cells[c][r];
            // Uses maybeRoom so that the doors of a cell that only sometimes gets a room are
            // checked too.
            if (!cm.maybeRoom()) continue;
            const int32_t exits = cm.exits();
            for (const Direction way : Direction::all()) {
                if (!(exits & way.door())) continue;
                const int nc = c + way.step().column, nr = r + way.step().row;
                const std::string door = cell(c, r) + ": door " + std::to_string(way.door());
                if (!inside(nc, nr)) {
                    problems.push_back(door + " leads out of the grid");
                    // The neighbour must not be looked up now, as its column or row is no valid
                    // index.
                    continue;
                }
                const CellModel& n = cells[nc][nr];
                // A neighbour without a possible room is reported once, as not enterable; asking
                // it for a way back would only repeat the same fault. The way back is the
                // neighbour's door on the opposite side.
                if (!n.maybeRoom())
                    problems.push_back(door + " leads to " + cell(nc, nr) + ", which cannot be entered");
                else if (!(n.exits() & way.opposite().door()))
                    problems.push_back(door + " to " + cell(nc, nr) + " has no way back (that cell has no door " +
                                       std::to_string(way.opposite().door()) + ")");
            }
        }

    // Rooms the start cell cannot reach.
    if (startInside && cells[startColumn][startRow].maybeRoom()) {
        // The walk enters only cells that get a room in each outcome, while the report below
        // covers those that may get one. A cell with a room in just one of its two outcomes is
        // therefore listed as unreachable, and so are rooms that lie only behind it.
        const Grid<bool> seen = reachableFrom(
            startColumn, startRow, [&](int c, int r) { return cells[c][r].exits(); },
            [&](int c, int r) { return static_cast<bool>(cells[c][r].room()); });
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                if (cells[c][r].maybeRoom() && !seen[c][r])
                    problems.push_back(cell(c, r) + " (" + setsText(cells[c][r]) +
                                       ") cannot be reached from the start " + cell(startColumn, startRow));
    }
    return problems;
}

// Returns the first reason against starting a game on these tables, or an empty string. Without
// `lists` only the tables are judged; with them the start's sets and the indexed entries are
// judged as well. It asks far less than checkTables: doors without a way back, for example, do not
// count here.
std::string unplayableMap(const MapTables& tables, const RoomLists* lists, int startColumn, int startRow) {
    // The build reads the tables again and logs their reading errors then.
    const mapbuild::Grids read = mapbuild::readTables(maptable::splitLines(tables.ids),
                                                      maptable::splitLines(tables.doors), /*logErrors=*/false);
    const std::string start = "the start " + cell(startColumn, startRow);
    if (!inside(startColumn, startRow)) return start + " lies outside the 30 x 20 grid";
    // Stays a reference into `read`, which has to live on anyway for the counts and cellsOf below.
    const auto& startRoom = read.map[startColumn][startRow];
    if (!startRoom) return start + " has no room: the door table does not reach it";
    const int32_t startId = read.roomIDs[startColumn][startRow], startDoors = startRoom->DoorMask;
    if (startDoors == 0) return start + " has no room: its door value is 0";
    // A fixed room is chosen by the door value alone, so the id matters only when the door value
    // is a mask.
    if (!mapbuild::fixedRoomIndex(startDoors)) {
        if (startDoors < 1 || startDoors > 15)
            return start + " has no room: door value " + std::to_string(startDoors) +
                   " is neither a door mask nor a fixed room";
        if (listName(startId).empty() && specialIndex(startId) < 0)
            return start + " has no room: id " + std::to_string(startId) + " names no set";
    }
    for (auto [id, keep] : kLimits) {
        int count = 0;
        // The comparison adds 1 for each cell with the id and 0 for the others.
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) count += read.roomIDs[c][r] == id;
        if (count < keep) return tooFewOfALimitedId(id, count, keep);
    }
    if (!lists) return {};

    // Beyond the start only missing indexed entries are asked for below. A cell whose list merely
    // has no fitting set does not make the map unplayable here; checkTables reports it.
    const Grid<CellModel> cells = cellsOf(*lists, read);
    const CellModel& s = cells[startColumn][startRow];
    // The start needs a room in each outcome, because the draw that may thin its id comes later.
    for (size_t i = 0; i < s.outcomes.size(); ++i)
        if (auto why = noRoom(s, i); !why.empty()) return start + why;
    // A by-index entry a cell asks for: a set that failed to load leaves its place empty.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            for (const Outcome& o : cells[c][r].outcomes)
                if (o.missingEntry) return cell(c, r) + ": " + o.why;
    return {};
}

// --- the sets --------------------------------------------------------------------------------------

namespace {

bool hasCollider(const eng::Object& o) { return !o.getComponents<eng::Collider>().empty(); }

// --- the opponents of a set ---------------------------------------------------------------------

std::string number(float f) {
    std::ostringstream out;
    out << f;
    return out.str();
}
std::string point(eng::Vec3 p) { return "(" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + ")"; }

// What the room state remembers of an opponent: a removal by the player
// writes into the cell's value. The patrol guard on his death, a dog or a
// ball on the player's touch.
bool recordsRemoval(const eng::Object& o) {
    return o.getComponent<Patroll>() || o.compareTag("Dog") || o.compareTag("Ball");
}
// These components write nothing into the room state when their owner is removed, so they must not
// stand before one that does; checkOpponents tests that order.
bool neverRecords(const eng::Object& o) {
    return o.getComponent<PatrollingEnemy>() || o.getComponent<NavMovement>() || o.getComponent<Enemy_Patrouling>() ||
           o.getComponent<EnemyController>();
}
// The last three components belong to neither group above: whether such an opponent records
// depends on its tag. A BouncingDog tagged "Dog" records, one tagged otherwise does not.
bool opponentOf(const eng::Object& o) {
    return recordsRemoval(o) || neverRecords(o) || o.getComponent<BouncingDog>() || o.getComponent<BallBouncing>() ||
           o.getComponent<DogController>();
}

// A shown instance of the set: the walkable floor its walkers get (as the
// room controller bakes it) and the physics for the floor's extent.
struct PlacedSet {
    eng::World world;
    eng::PhysicsWorld* physics = nullptr;
    eng::Object* root = nullptr;
    eng::NavMesh mesh;

    explicit PlacedSet(const eng::Template& t) {
        physics = &world.addSystem<eng::PhysicsWorld>();
        root = &world.instantiate(t);
        // Baked from the live instance, so this has to come after instantiate.
        mesh.build(*root, &RoomController::MovesWithoutABody);
    }
    // The point's own height is replaced by the root's, so only its x and z decide.
    bool walkable(eng::Vec3 p) const { return mesh.onMesh({p.x, root->position().y, p.z}); }
    // The first point from a to b, in steps of 0.1, off the walkable floor.
    std::optional<eng::Vec3> blockedOn(eng::Vec3 a, eng::Vec3 b) const {
        const float length = glm::length(eng::Vec3(b.x - a.x, 0.f, b.z - a.z));
        // A line of 0.25 gives 3 steps and so 4 tested points, both ends included. The minimum of
        // 1 keeps a line of no length from dividing by zero in the loop.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.1f)));
        for (int i = 0; i <= steps; ++i) {
            const eng::Vec3 q = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
            if (!walkable(q)) return q;
        }
        return std::nullopt;
    }
    bool floorAt(float x, float z) const {
        const float y = root->position().y;
        // The ray runs from 0.5 above the root's height to 0.5 below it. All hits are needed
        // because furniture may lie above the floor; a table top at 0.3 is passed over, as only a
        // hit within 0.05 of the root's height counts as floor.
        for (const auto& hit : physics->raycastAll({x, y + 0.5f, z}, {0.f, -1.f, 0.f}, 1.f))
            if (std::abs(hit.point.y - y) < 0.05f) return true;
        return false;
    }
};

void checkOpponents(const eng::TemplatePtr& t, std::vector<std::string>& problems) {
    const std::string label = t->name() + ".json";
    // Leaves before the world is built and the floor baked, which sets without opponents do not
    // need.
    if (std::none_of(t->objects().begin(), t->objects().end(), [](const auto& o) { return opponentOf(*o); })) return;
    PlacedSet placed(*t);
    // Keeps the order of allObjects, because the re-entry check at the end goes by who comes
    // first. Hidden objects are left out, and so is the root.
    std::vector<eng::Object*> objects;
    for (eng::Object* o : placed.world.allObjects())
        if (o != placed.root && o->isDescendantOf(placed.root) && o->activeInHierarchy()) objects.push_back(o);
    auto where = [&](const eng::Object& o) { return label + ": " + objectPath(o); };

    for (eng::Object* o : objects) {
        if (const auto* p = o->getComponent<PatrollingEnemy>()) {
            if (!PatrollingEnemy::UsableRoute(p->Points))
                problems.push_back(where(*o) + ": its route needs at least two points and no point twice in a row");
            // Only the points are tested, not the way between them; the walkers below go in a
            // straight line, and for these the whole line is tested.
            for (size_t i = 0; i < p->Points.size(); ++i)
                if (!placed.walkable(p->Points[i]))
                    problems.push_back(where(*o) + ": route point " + std::to_string(i) + " " + point(p->Points[i]) +
                                       " is off the walkable floor (walls, furniture and the walker's width)");
        }
        auto checkLine = [&](eng::Vec3 a, eng::Vec3 b, bool usable, const char* what) {
            // Two points in one spot end the check, so a bad line gives one message. For a usable
            // line only the first point off the floor is reported.
            if (!usable) {
                problems.push_back(where(*o) + ": " + what + " are one spot; it has no way to go");
                return;
            }
            if (const auto q = placed.blockedOn(a, b))
                problems.push_back(where(*o) + ": the line from " + point(a) + " to " + point(b) +
                                   " leaves the walkable floor at " + point(*q));
        };
        if (const auto* e = o->getComponent<Enemy_Patrouling>())
            checkLine(e->pPoint1, e->pPoint2, Enemy_Patrouling::UsableLine(e->pPoint1, e->pPoint2),
                      "pPoint1 and pPoint2");
        if (const auto* g = o->getComponent<BallBouncing>())
            checkLine(g->pos1, g->pos2, BallBouncing::UsablePoints(g->pos1, g->pos2), "pos1 and pos2");
        if (o->getComponent<BouncingDog>()) {
            // The run keeps the x at which the dog was placed, so moving him in the set moves the
            // whole tested line. The zeros for y below do not matter, since walkable sets the
            // height itself.
            const float x = o->position().x;
            if (const auto q = placed.blockedOn({x, 0.f, -3.f}, {x, 0.f, 3.f}))
                problems.push_back(where(*o) + ": its run along z from -3 to 3 at x " + number(x) +
                                   " is blocked at z " + number(q->z));
        }
        if (o->getComponent<EnemyController>()) {
            constexpr float b = EnemyController::kBound;
            // The four corners of the square he wanders in; the Vec2's y holds the z of the
            // corner. The loop ends at the first corner without floor, so there is one line per
            // opponent.
            for (const eng::Vec2 c : {eng::Vec2(-b, -b), eng::Vec2(b, -b), eng::Vec2(-b, b), eng::Vec2(b, b)})
                if (!placed.floorAt(c.x, c.y)) {
                    problems.push_back(where(*o) + ": it wanders up to " + number(b) +
                                       " from the middle on x and z, but the floor does not reach " +
                                       point({c.x, 0.f, c.y}));
                    break;
                }
        }
        if (const auto* d = o->getComponent<DogController>(); d && !DogController::UsableRanges(d->biteDistance, d->AttackRange, d->MaxAttackRange))
            problems.push_back(where(*o) + ": wants biteDistance < AttackRange < MaxAttackRange, not " +
                               number(d->biteDistance) + ", " + number(d->AttackRange) + ", " +
                               number(d->MaxAttackRange));
    }

    // Who the room state hides on re-entry: the first of the opponents of
    // the tag it picks, by the count it recorded. Only the recording ones may
    // stand there, first, and two at most (the count goes 2, 3, 2 ...).
    std::vector<const eng::Object*> recording;
    for (const eng::Object* o : objects)
        if (recordsRemoval(*o)) recording.push_back(o);
    // With nobody recording there is nothing to hide on re-entry, so neither the tag nor the order
    // matters.
    if (recording.empty()) return;
    const std::string roomTag = t->root().tag();
    if (roomTag != RoomTag::EnemyRoom) {
        for (const eng::Object* o : recording)
            problems.push_back(where(*o) + " records its removal in the room state, but the room is tagged \"" +
                               roomTag + "\", not \"EnemyRoom\"");
        // The checks below ask whom an enemy room hides, which says nothing about a room with
        // another tag.
        return;
    }
    // The first tag of Enemy, Ball and Dog that an active object carries. In a room with a dog and
    // one object tagged "Enemy" this is "Enemy", so the dog's recorded removal would hide somebody
    // else, and the loop below reports him.
    std::string picked;
    for (const char* tag : {"Enemy", "Ball", "Dog"})
        if (picked.empty() && std::any_of(objects.begin(), objects.end(), [&](const eng::Object* o) { return o->compareTag(tag); }))
            picked = tag;
    if (recording.size() > 2)
        problems.push_back(label + ": " + std::to_string(recording.size()) +
                           " opponents record their removal; the room state remembers two at most");
    std::vector<const eng::Object*> hidden;  // the picked tag's, in the order the room state finds them
    for (const eng::Object* o : objects)
        if (o->compareTag(picked)) hidden.push_back(o);
    for (const eng::Object* o : recording) {
        if (!o->compareTag(picked)) {
            problems.push_back(where(*o) + " records its removal as \"" + o->tag() +
                               "\", but on re-entry the room state hides \"" + picked + "\"-tagged opponents here");
            continue;
        }
        // Always found: `o` carries the picked tag, and both lists come from `objects`. Take a
        // walker who never records, followed by a guard: the guard is at 1, the walker at 0 is
        // found before him and is reported. With the guard first the searched range is empty and
        // `before` equals `at`.
        const auto at = std::find(hidden.begin(), hidden.end(), o);
        const auto before = std::find_if(hidden.begin(), at, [](const eng::Object* h) { return !recordsRemoval(*h); });
        if (before != at)
            problems.push_back(where(*o) + " records its removal but stands after " + objectPath(**before) +
                               ", whom the room state would hide in its place");
    }
}

// Checks one set on its own, from the root's tag to the opponents. Faults are collected, with one
// early end: without a Dekoset nothing after it can be tested, the opponents included.
void checkSet(const eng::TemplatePtr& t, std::vector<std::string>& problems) {
    const std::string label = t->name() + ".json";
    const eng::Object& root = t->root();
    if (!roomTag(root.tag()))
        problems.push_back(label + ": the root's tag \"" + root.tag() + "\" is no room tag");
    // The one box comes from the room state; a set's own would be a second.
    for (const auto& o : t->objects()) {
        const auto* c = o->getComponent<collectable>();
        // A box is known either by its component's name or by tag and object name together, so a
        // box without the component is found too. The root itself is exempt.
        if (o.get() != &root && ((c && c->Name == "Box") || (o->compareTag("Collectable") && o->name() == "Box")))
            problems.push_back(label + ": " + objectPath(*o) + " is a box; the one box comes from the room state");
    }
    const Dekoset* d = root.getComponent<Dekoset>();
    if (!d) {
        problems.push_back(label + ": the root has no Dekoset");
        return;
    }
    if (d->Doormask < 1 || d->Doormask > 15)
        problems.push_back(label + ": Doormask " + std::to_string(d->Doormask) + " fits no cell");
    for (const Direction way : Direction::all()) {
        // The side is the index into both Doors and Walls, while door() is the bit in the
        // Doormask; the two numberings must not be mixed.
        const auto k = static_cast<size_t>(way.side());
        const std::string side = label + ": side " + std::to_string(k) + " (door " + std::to_string(way.door()) + ")";
        const eng::Object* door = d->Doors[k].get();
        const eng::Object* wall = d->Walls[k].get();
        // A side outside the mask must have neither piece, and then there is nothing more to test
        // on it.
        if (!(d->Doormask & way.door())) {
            if (door || wall) problems.push_back(side + " is not in the Doormask but has a door or wall piece");
            continue;
        }
        // Both pieces are needed from here on, as the tests below follow the two pointers. If both
        // are missing, the message names the door.
        if (!door || !wall) {
            problems.push_back(side + " is in the Doormask but lacks its " +
                               std::string(!door ? "door" : "wall piece"));
            continue;
        }
        if (!door->compareTag(way.doorTag()))
            problems.push_back(side + ": the door " + door->name() + " is tagged \"" + door->tag() + "\", not \"" +
                               way.doorTag() + "\"");
        if (!hasCollider(*door))
            problems.push_back(side + ": the door " + door->name() + " has no collider for the player's ray");
        // An open side is the state a set starts in: the door shown and the wall piece hidden.
        if (!door->activeSelf()) problems.push_back(side + ": the door " + door->name() + " starts hidden");
        if (wall->activeSelf()) problems.push_back(side + ": the wall piece " + wall->name() + " starts shown");
        if (!wall->compareTag("Untagged"))
            problems.push_back(side + ": the wall piece " + wall->name() + " is tagged \"" + wall->tag() + "\"");
        if (!hasCollider(*wall)) problems.push_back(side + ": the wall piece " + wall->name() + " has no collider");
    }
    // A bouncer's blocked side: doors the set has, and one bouncer per set
    // (the map check splits a room in two, no more).
    const eng::Object* blocker = nullptr;
    for (const auto& o : t->objects()) {
        const Blocking* b = o->getComponent<Blocking>();
        if (!b) continue;
        if (blocker)
            problems.push_back(label + ": " + objectPath(*blocker) + " and " + objectPath(*o) +
                               " both block a way; one bouncer per room");
        // Moves on to the latest bouncer, so three of them give two lines, each naming a
        // neighbouring pair.
        blocker = o.get();
        for (const Direction way : Direction::all())
            if ((b->doors & way.door()) && !(d->Doormask & way.door()))
                problems.push_back(label + ": " + objectPath(*o) + " blocks door " + std::to_string(way.door()) +
                                   ", which the set does not have");
    }
    // Tags the player reads as doors belong on the doors only.
    for (const auto& o : t->objects()) {
        // Goes by identity and not by name: an object with a door tag must be the very one that
        // Doors points to.
        for (const Direction way : Direction::all())
            if (o->compareTag(way.doorTag()) && std::find(d->Doors.begin(), d->Doors.end(), o.get()) == d->Doors.end())
                problems.push_back(label + ": " + objectPath(*o) + " is tagged \"" + way.doorTag() +
                                   "\" but is none of the set's Doors");
    }
    checkOpponents(t, problems);
}

// Compares templates by identity and skips empty places. Each repeat is reported once, against its
// first occurrence: in A, B, A, A the entries 2 and 3 are both named as repeats of 0.
void checkRepeats(const char* list, const std::vector<eng::TemplatePtr>& entries, std::vector<std::string>& problems) {
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (entries[i] && entries[i] == entries[j]) {
                problems.push_back(std::string(list) + "[" + std::to_string(i) + "] repeats " + list + "[" +
                                   std::to_string(j) + "] (" + entries[i]->name() +
                                   "); each entry is a room of its own");
                break;
            }
}

}  // namespace

namespace {

// The city map names each room by its set: one name per set, upper case,
// short enough for the map's room, and no two sets alike (the map would
// show two places as one).
void checkTitles(const std::vector<eng::TemplatePtr>& sets, std::vector<std::string>& problems) {
    // From a title to the name of the set that had it first.
    std::map<std::string, std::string> owner;
    for (const eng::TemplatePtr& t : sets) {
        const std::string label = t->name() + ".json";
        const auto* d = t->root().getComponent<Dekoset>();
        if (!d) continue;  // reported with the set's doors
        if (d->Title.empty()) {
            problems.push_back(label + ": the set has no \"Title\" for the city map");
            continue;
        }
        if (d->Title != eng::upperCase(d->Title))
            problems.push_back(label + ": the title \"" + d->Title + "\" is not upper case");
        // Counts bytes and not letters, so in UTF-8 a letter outside ASCII uses up more than one.
        if (d->Title.size() > Dekoset::kMostTitleBytes)
            problems.push_back(label + ": the title \"" + d->Title + "\" is longer than " +
                               std::to_string(Dekoset::kMostTitleBytes) + " bytes");
        // emplace leaves an existing entry alone, so a third set with the same title is also told
        // the name of the first.
        if (auto [it, fresh] = owner.emplace(d->Title, t->name()); !fresh)
            problems.push_back(label + ": the title \"" + d->Title + "\" is " + it->second + "'s too");
    }
}

}  // namespace

std::vector<std::string> checkSets(const RoomLists& lists) {
    std::vector<std::string> problems;
    // A set may stand in several lists but is checked once. checkTitles depends on this too: a set
    // passed twice would clash with its own title.
    std::vector<eng::TemplatePtr> seen;
    for (const auto* list :
         {&lists.EmptyDekosets, &lists.EnemyDekosets, &lists.SpecialDekosets, &lists.NPCDekosets, &lists.SpezailRooms})
        for (const auto& t : *list)
            if (t && std::find(seen.begin(), seen.end(), t) == seen.end()) {
                seen.push_back(t);
                checkSet(t, problems);
            }
    // Only the two lists read by index are tested for repeats; in the other three a set may be
    // listed more than once without a message.
    checkRepeats("SpecialDekosets", lists.SpecialDekosets, problems);
    checkRepeats("SpezailRooms", lists.SpezailRooms, problems);
    checkTitles(seen, problems);
    if (!lists.BoxPrefab) {
        problems.push_back("the box template is missing");
    } else {
        const eng::Object& box = lists.BoxPrefab->root();
        const std::string label = lists.BoxPrefab->name() + ".json";
        if (!box.compareTag("Collectable")) problems.push_back(label + ": the box is not tagged \"Collectable\"");
        if (!box.getComponent<eng::Rigidbody>()) problems.push_back(label + ": the box has no Rigidbody");
        if (!box.getComponent<eng::BoxCollider>()) problems.push_back(label + ": the box has no BoxCollider");
    }
    return problems;
}

// --- every seed ------------------------------------------------------------------------------------

namespace {

// Which way a bouncer is passed.
enum class Opener { None, Password, Hit };

// A set as the story sees it: its pieces, each on the near (0) or the far (1)
// side of its bouncer, and what he blocks. A bouncer himself can be reached
// from either side.
struct SetStory {
    struct Piece {
        std::string name;
        int side = 0;
        bool bouncer = false;
    };
    std::vector<Piece> pieces;
    // A mask of door bits like the Doormask; the doors in it open on the far side until he is
    // passed.
    int32_t blockedDoors = 0;
    bool blocks = false;
    Opener opener = Opener::None;
    std::string bouncer;  // his object's name
};

SetStory storyOf(const eng::Template& t) {
    SetStory out;
    const Blocking* blocking = nullptr;
    // Only the first object with a Blocking shapes the story. The pieces are collected in a second
    // loop because the things behind him may come before him in the list.
    for (const auto& o : t.objects())
        if (const Blocking* b = o->getComponent<Blocking>(); b && !blocking) {
            blocking = b;
            out.blocks = true;
            out.blockedDoors = b->doors;
            out.bouncer = o->name();
            out.opener = o->getComponent<SkelettDialogue>() ? Opener::Password
                         : o->getComponent<skelett>()       ? Opener::Hit
                                                            : Opener::None;
        }
    for (const auto& o : t.objects()) {
        if (o.get() == &t.root()) continue;
        auto piece = pieceOf(*o);
        if (!piece) continue;
        // Matched by object name, so each object of the set that bears a listed name counts as
        // behind him.
        const bool behind = blocking && std::find(blocking->objects.begin(), blocking->objects.end(), o->name()) !=
                                            blocking->objects.end();
        // The last test is needed: without a bouncer both pointers are null and compare equal,
        // which would mark each piece as a bouncer.
        out.pieces.push_back({*piece, behind ? 1 : 0, o->getComponent<Blocking>() == blocking && blocking});
    }
    return out;
}

// Where the player gets on one map: each cell's near and far side.
using Sides = Grid<std::array<bool, 2>>;

// Refers to the map and to the stories without owning them, so both must outlive it. `story` is
// null where the map has no room, and that is how the loops skip such cells.
struct SeedModel {
    const BuiltMap& map;
    Grid<const SetStory*> story{};
    int startColumn, startRow;

    // Takes the mask from the door value where it is one. For anything else, such as 16, the doors
    // are those of the set that was drawn.
    int32_t exits(int c, int r) const {
        const int32_t v = map.doors[c][r].value_or(0);
        return v >= 1 && v <= 15 ? v : maskOf(map.rooms[c][r]);
    }
    // The side of the cell a door opens on; everything is near once he is passed.
    int sideOf(int c, int r, int32_t door, const Grid<bool>& open) const {
        // Take a set with doors 1 and 4 whose bouncer blocks 4: door 1 opens on side 0 and door 4
        // on side 1. Once he is passed both give 0, and the two halves are one room.
        const SetStory* s = story[c][r];
        return s && s->blocks && !open[c][r] && (s->blockedDoors & door) ? 1 : 0;
    }
    int pieceSide(int c, int r, const SetStory::Piece& p, const Grid<bool>& open) const {
        return open[c][r] ? 0 : p.side;
    }
    bool reached(const Sides& seen, int c, int r, const SetStory::Piece& p, const Grid<bool>& open) const {
        // The bouncer stands between the halves, so either side will do for him; other pieces need
        // their own side seen.
        return p.bouncer ? seen[c][r][0] || seen[c][r][1] : seen[c][r][static_cast<size_t>(pieceSide(c, r, p, open))];
    }

    // A search over cell and side together, so a room can be visited twice, once for each half.
    // `open` must stay as it is during a walk; closure starts a new one after each change.
    Sides walk(const Grid<bool>& open) const {
        Sides seen{};
        std::deque<std::array<int, 3>> todo{{startColumn, startRow, 0}};
        // The player is taken to begin on the near side of the start room.
        seen[startColumn][startRow][0] = true;
        while (!todo.empty()) {
            const auto [c, r, side] = todo.front();
            todo.pop_front();
            for (const Direction way : Direction::all()) {
                // He may leave only by doors on the half he stands in. Coming in by an unblocked
                // door he cannot go on through a blocked one, though the room has it.
                if (!(exits(c, r) & way.door()) || sideOf(c, r, way.door(), open) != side) continue;
                const int nc = c + way.step().column, nr = r + way.step().row;
                if (!inside(nc, nr) || !map.rooms[nc][nr]) continue;
                // The half he enters is decided by the door he comes in by, which is the opposite
                // one seen from the new cell.
                const int ns = sideOf(nc, nr, way.opposite().door(), open);
                if (seen[nc][nr][static_cast<size_t>(ns)]) continue;
                seen[nc][nr][static_cast<size_t>(ns)] = true;
                todo.push_back({nc, nr, ns});
            }
        }
        return seen;
    }

    // Where the player gets with the armoured bouncer passed or not: a
    // bouncer opens once he is reached and his opener holds, which may open
    // more, until nothing changes.
    std::pair<Sides, Grid<bool>> closure(bool passwordUsed) const {
        Grid<bool> open{};
        // Ends because a bouncer once passed stays passed and there are only so many. With the gun
        // behind the armoured bouncer, the first round passes him, the second finds the gun and
        // passes a bouncer who needs a hit, and a further round without a change returns.
        for (;;) {
            const Sides seen = walk(open);
            // Looked for anew in each round, since a way opened in the last one may lead to the
            // gun.
            bool gun = false;
            for (int c = 0; c < kColumns; ++c)
                for (int r = 0; r < kRows; ++r)
                    if (story[c][r])
                        for (const auto& p : story[c][r]->pieces)
                            gun = gun || (p.name == "Gun" && reached(seen, c, r, p, open));
            bool changed = false;
            for (int c = 0; c < kColumns; ++c)
                for (int r = 0; r < kRows; ++r) {
                    const SetStory* s = story[c][r];
                    // Reaching him from either side is enough to pass him.
                    if (!s || !s->blocks || open[c][r] || !(seen[c][r][0] || seen[c][r][1])) continue;
                    if ((s->opener == Opener::Password && passwordUsed) || (s->opener == Opener::Hit && gun)) {
                        open[c][r] = true;
                        changed = true;
                    }
                }
            // Nothing was opened in this round, so `seen` belongs to exactly the `open` returned
            // with it; callers use the two together.
            if (!changed) return {seen, open};
        }
    }
};

bool holds(const StoryStep& step, const std::string& piece) {
    return std::find(step.pieces.begin(), step.pieces.end(), piece) != step.pieces.end();
}

std::string joinedOr(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? " or " : "") + names[i];
    return out;
}

}  // namespace

std::vector<std::string> checkSeeds(const RoomLists& lists, const MapTables& tables, int startColumn, int startRow,
                                    int first, int last) {
    std::vector<std::string> problems;
    // One story per template, worked out before the seeds and shared by all of them. The SeedModel
    // keeps pointers to the values, which stay valid because a std::map does not move its entries.
    std::map<const eng::Template*, SetStory> stories;
    std::set<std::string> others;  // pieces no step asks for
    for (const auto* list :
         {&lists.EmptyDekosets, &lists.EnemyDekosets, &lists.SpecialDekosets, &lists.NPCDekosets, &lists.SpezailRooms})
        for (const auto& t : *list)
            if (t && !stories.count(t.get())) {
                stories[t.get()] = storyOf(*t);
                for (const auto& p : stories[t.get()].pieces)
                    if (std::none_of(storySteps().begin(), storySteps().end(),
                                     [&](const StoryStep& s) { return holds(s, p.name); }))
                        others.insert(p.name);
            }
    // The index of the armoured bouncer's step, which is 4 in the present list. The steps are
    // compared with it below to decide whether the password counts as used.
    const auto armoured = std::find_if(storySteps().begin(), storySteps().end(), [](const StoryStep& s) {
        return holds(s, "ArmorBouncer");
    }) - storySteps().begin();
    const std::string from = " from the start " + cell(startColumn, startRow);

    // `last` is included, and nothing is checked when it is smaller than `first`.
    for (int seed = first; seed <= last; ++seed) {
        const BuiltMap map = buildMap(lists, tables, seed);
        const std::string prefix = "seed " + std::to_string(seed) + ": ";
        if (!inside(startColumn, startRow) || !map.rooms[startColumn][startRow]) {
            problems.push_back(prefix + "the start " + cell(startColumn, startRow) + " has no room");
            // Without a start room there is nowhere to walk from, and the step checks would add a
            // line each for the same cause.
            continue;
        }
        SeedModel m{map, {}, startColumn, startRow};
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                if (const auto& t = map.rooms[c][r]) m.story[c][r] = &stories[t.get()];

        for (size_t k = 0; k < storySteps().size(); ++k) {
            const StoryStep& step = storySteps()[k];
            const std::string where = prefix + "step " + step.name + ": ";
            // Steps 0 to 4 are tried with the armoured bouncer still in the way, since passing him
            // is step 4 itself. From step 5 on he counts as passed wherever he can be reached.
            const auto [seen, open] = m.closure(static_cast<std::ptrdiff_t>(k) > armoured);
            bool done = false;
            // The places where a piece lies but cannot be reached, used for the message only if no
            // other place will do.
            std::vector<std::string> cells;
            for (int c = 0; c < kColumns; ++c)
                for (int r = 0; r < kRows; ++r) {
                    if (!m.story[c][r]) continue;
                    for (const auto& p : m.story[c][r]->pieces) {
                        if (!holds(step, p.name)) continue;
                        const std::string here = cell(c, r) + " (" + map.rooms[c][r]->name() + ")";
                        // Rows count from the north, so with a start in row 10 the informant must
                        // stand in row 9 or less. This is reported even when he can be reached.
                        if (p.name == "Informant" && r >= startRow)
                            problems.push_back(where + here + " is no northern room: the informant stands in a row "
                                                          "north of the start cell's " + std::to_string(startRow));
                        if (m.reached(seen, c, r, p, open)) {
                            done = true;
                        } else if (seen[c][r][0] || seen[c][r][1]) {
                            // The room was entered but only on the other half, so the message
                            // names the bouncer who stands between.
                            cells.push_back(here + ", where " + p.name + " is behind " + m.story[c][r]->bouncer);
                        } else {
                            cells.push_back(here);
                        }
                    }
                }
            // One reachable piece is enough for the step, and pieces found out of reach elsewhere
            // are then dropped without a message.
            if (done) continue;
            if (cells.empty()) {
                problems.push_back(where + "no cell of the map holds " + joinedOr(step.pieces));
                continue;
            }
            std::string list;
            for (const auto& c : cells) list += (list.empty() ? "" : "; ") + c;
            problems.push_back(where + list + " cannot be reached" + from + " with the steps before it done");
        }

        // The rest of the pieces, with every step done.
        const auto [seen, open] = m.closure(true);
        std::set<std::string> reached;
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                if (m.story[c][r])
                    for (const auto& p : m.story[c][r]->pieces)
                        if (m.reached(seen, c, r, p, open)) reached.insert(p.name);
        for (const auto& p : others)
            if (!reached.count(p)) problems.push_back(prefix + "no room the start cell reaches holds " + p);
    }
    return problems;
}
