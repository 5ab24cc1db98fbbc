// The city map: only the rooms walked are drawn, each with its set's name;
// the doors seen join known rooms or stop at the kerb; the current room,
// people seen and opponents met are marked; Tab opens it over the paused game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "game/Casebook.h"
#include "game/Game.h"
#include "tests/support/game_scene.h"
#include "tests/support/headless_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/CasebookPanel.h"
#include "ui/CityMapPage.h"
#include "ui/PausePanel.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

namespace citymap {
void PrintTo(const View& v, std::ostream* out) { *out << "{" << v.column << ", " << v.row << "}"; }
}  // namespace citymap

namespace {

using Standing = GameData::CaseRecord::Standing;

eng::TemplatePtr namedSet(const char* name, const char* title, const char* tag = "NPCRoom") {
    auto set = std::make_shared<eng::Template>(name);
    set->root().setTag(tag);
    set->root().addComponent<Dekoset>().Title = title;
    return set;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A few rooms walked around the jazz club, on a page of the map's size.
class CityMap : public testing_support::GameScene {
protected:
    void SetUp() override {
        auto& rc = w().createObject("Rooms").addComponent<RoomController>();
        rc.SpecialDekosets = {namedSet("jazz_club", "THE JAZZ CLUB"), namedSet("vault", "THE VAULT", "Armor")};
        rc.NPCDekosets = {namedSet("bar", "THE BAR")};
        rc.SpezailRooms = {namedSet("market_street", "MARKET STREET", "Street")};
        // Row 9: the street, a door east into a room never walked. Row 10:
        // the club, doors north and east; the bar east of it, with its door
        // back west, where gunmen waited. Row 12: the vault, its door north
        // into the room south of the club, never walked.
        book.NoteVisit(14, 10, "jazz_club", 1 | 8, false);
        book.NoteVisit(14, 9, "market_street", 2 | 1, false);
        book.NoteVisit(15, 10, "bar", 4, true);
        book.NoteVisit(14, 12, "vault", 8, false);
        book.NoteMet("ANNA", 15, 10, "bar");
    }

    std::string build(std::array<int32_t, 2> cell) {
        if (page) {
            page->setActive(false);
            w().destroy(*page);
        }
        page = &w().createObject("Page");
        auto& paper = page->addComponent<eng::UiImage>();
        paper.rect = {eng::Anchor::Center, {0.f, 0.f}, citymap::kPageSize};
        return buildCityMap(w(), *page, book, cell);
    }

    struct Placed {
        const eng::Object* object;
        eng::ScreenRect rect;
    };
    // The shown controls of this name on the page, where they lie on a
    // 1280 x 720 screen (one pixel a reference pixel).
    std::vector<Placed> placed(const char* name) const {
        std::vector<Placed> out;
        for (const auto& p : ui->layout({1280.f, 720.f}))
            if (p.control->object().name() == name && isUnder(p.control->object()))
                out.push_back({&p.control->object(), p.rect});
        return out;
    }
    bool isUnder(const eng::Object& o) const {
        for (const eng::Object* up = &o; up; up = up->parent())
            if (up == page) return true;
        return false;
    }
    static std::string nameOf(const eng::Object& room) {
        for (const eng::Object* c : room.children())
            if (c->name() == "Name") return c->getComponent<eng::UiText>()->text;
        return {};
    }
    static bool hasChild(const eng::Object& room, const char* name) {
        return std::any_of(room.children().begin(), room.children().end(),
                           [&](const eng::Object* c) { return c->name() == name && c->activeInHierarchy(); });
    }
    // Where each room block lies, in cells from the jazz club's block.
    std::map<std::string, std::pair<int, int>> roomsByCell() const {
        const auto rooms = placed("Room");
        const auto club = std::find_if(rooms.begin(), rooms.end(), [](const Placed& r) { return nameOf(*r.object) == "THE JAZZ CLUB"; });
        std::map<std::string, std::pair<int, int>> at;
        if (club == rooms.end()) return at;
        for (const Placed& r : rooms) {
            const float dx = (r.rect.x - club->rect.x) / citymap::kCellSize.x;
            const float dy = (r.rect.y - club->rect.y) / citymap::kCellSize.y;
            at[nameOf(*r.object)] = {static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy))};
        }
        return at;
    }
    bool inked(eng::Vec2 point) const {
        for (const Placed& d : placed("Door"))
            if (d.rect.contains(point)) return true;
        return false;
    }

    Casebook book;
    eng::Object* page = nullptr;
};

}  // namespace

TEST_F(CityMap, OnlyTheRoomsWalkedAreDrawnByNameWithTheirMarksRowByRow) {
    const struct {
        std::array<int32_t, 2> cell;
        std::vector<std::string> lines;
    } kCases[] = {
        {{14, 10},
         {"MARKET STREET", "THE JAZZ CLUB: YOU ARE HERE", "THE BAR: PEOPLE, OPPONENTS", "THE VAULT"}},
        {{15, 10},
         {"MARKET STREET", "THE JAZZ CLUB", "THE BAR: YOU ARE HERE, PEOPLE, OPPONENTS", "THE VAULT"}},
        {{14, 12},
         {"MARKET STREET", "THE JAZZ CLUB", "THE BAR: PEOPLE, OPPONENTS", "THE VAULT: YOU ARE HERE"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.cell[0]) + "," + std::to_string(c.cell[1]));
        EXPECT_EQ(linesOf(build(c.cell)), c.lines);
        // Four blocks where they were walked, nothing where nobody went
        // (north-east of the club, south of it).
        const std::map<std::string, std::pair<int, int>> expected = {
            {"MARKET STREET", {0, -1}}, {"THE JAZZ CLUB", {0, 0}}, {"THE BAR", {1, 0}}, {"THE VAULT", {0, 2}}};
        EXPECT_EQ(roomsByCell(), expected);
        EXPECT_EQ(placed("Room").size(), 4u);
        int here = 0;
        for (const Placed& r : placed("Room")) {
            here += hasChild(*r.object, citymap::kHere);
            EXPECT_EQ(hasChild(*r.object, citymap::kPeople), nameOf(*r.object) == "THE BAR");
            EXPECT_EQ(hasChild(*r.object, citymap::kOpponents), nameOf(*r.object) == "THE BAR");
        }
        EXPECT_EQ(here, 1);
    }
}

TEST_F(CityMap, DoorsJoinRoomsWalkedAndStopAtTheKerbOfRoomsNot) {
    build({14, 10});
    EXPECT_EQ(placed("Door").size(), 6u) << "two of the club, two of the street, one each of the bar and the vault";
    std::map<std::string, eng::ScreenRect> room;
    for (const Placed& r : placed("Room")) room[nameOf(*r.object)] = r.rect;
    const eng::ScreenRect club = room["THE JAZZ CLUB"], bar = room["THE BAR"], street = room["MARKET STREET"],
                          vault = room["THE VAULT"];
    // Club to bar, club to street: ink all the way across the street between.
    for (float x = club.x + club.w; x < bar.x; x += 1.f) EXPECT_TRUE(inked({x, club.center().y})) << x;
    for (float y = street.y + street.h; y < club.y; y += 1.f) EXPECT_TRUE(inked({club.center().x, y})) << y;
    // The street's door east: out to the middle of the street, no farther.
    const float gap = bar.x - (club.x + club.w);  // blocks sit one street apart
    EXPECT_TRUE(inked({street.x + street.w + 1.f, street.center().y}));
    EXPECT_FALSE(inked({street.x + street.w + gap - 1.f, street.center().y}));
    // The vault's door north, toward the room south of the club never walked.
    EXPECT_TRUE(inked({vault.center().x, vault.y - 1.f}));
    EXPECT_FALSE(inked({vault.center().x, vault.y - gap + 1.f}));
    // The club shows no door south or west, the bar none east.
    EXPECT_FALSE(inked({club.center().x, club.y + club.h + 1.f}));
    EXPECT_FALSE(inked({club.x - 1.f, club.center().y}));
    EXPECT_FALSE(inked({bar.x + bar.w + 1.f, bar.center().y}));
}

TEST_F(CityMap, SomeoneShotThereNoLongerMarksTheRoomButTheOpponentsMetDo) {
    book.NoteShot("ANNA", 15, 10);
    EXPECT_EQ(linesOf(build({14, 10}))[2], "THE BAR: OPPONENTS");
    // Met again after a continue: who stands there is who the book says.
    book.NoteMet("BEN", 15, 10, "bar");
    EXPECT_EQ(linesOf(build({14, 10}))[2], "THE BAR: PEOPLE, OPPONENTS");
}

// Seen standing there is enough, no talk needed; one met there who is gone
// since outweighs the last sight, until the room is seen again.
TEST_F(CityMap, SomeoneSeenThereMarksTheRoomWhileNoOneMetThereIsGone) {
    book.NotePeopleSeen(14, 12, true);
    EXPECT_EQ(linesOf(build({14, 10}))[3], "THE VAULT: PEOPLE");
    book.NotePeopleSeen(14, 12, false);
    EXPECT_EQ(linesOf(build({14, 10}))[3], "THE VAULT");

    book.NotePeopleSeen(15, 10, true);
    book.NoteShot("ANNA", 15, 10);
    EXPECT_EQ(linesOf(build({14, 10}))[2], "THE BAR: OPPONENTS");
}

TEST_F(CityMap, AWalkWiderThanThePageShowsTheWindowAroundTheCurrentRoom) {
    Casebook walk;
    for (int32_t column = 2; column <= 14; ++column) walk.NoteVisit(column, 10, "bar", 1 | 4, false);
    walk.NoteVisit(9, 6, "old_mill", 2, false);    // a set this game does not name, north
    walk.NoteVisit(14, 2, "lighthouse", 2, false);  // farther north than the page reaches
    book = walk;
    // At the east end the eight easternmost, at the west end the eight
    // westernmost; the rows from the mill down, not the lighthouse's.
    const auto east = linesOf(build({14, 10}));
    ASSERT_EQ(east.size(), 9u);
    EXPECT_EQ(east.front(), "OLD MILL");
    EXPECT_EQ(east.back(), "THE BAR: YOU ARE HERE");
    EXPECT_EQ(placed("Room").size(), 9u);
    const auto west = linesOf(build({2, 10}));
    ASSERT_EQ(west.size(), 9u);
    EXPECT_EQ(west[1], "THE BAR: YOU ARE HERE");
    // Every block within the page.
    const eng::ScreenRect paper = placed("Page").empty() ? eng::ScreenRect{} : placed("Page").front().rect;
    for (const Placed& r : placed("Room")) {
        EXPECT_GE(r.rect.x, paper.x);
        EXPECT_LE(r.rect.x + r.rect.w, paper.x + paper.w);
        EXPECT_GE(r.rect.y, paper.y);
        EXPECT_LE(r.rect.y + r.rect.h, paper.y + paper.h);
    }
}

TEST_F(CityMap, NothingWalkedSaysSo) {
    book = Casebook{};
    EXPECT_EQ(build({14, 10}), "NO STREET WALKED YET.");
    EXPECT_TRUE(placed("Room").empty());
}

// --- Tab in play ---------------------------------------------------------------------------

namespace {

constexpr float kFrame = 1.f / 60.f;

class CityMapKey : public testing_support::HeadlessRun {
protected:
    void SetUp() override {
        startRun(7);
        if (HasFatalFailure()) return;
        panel = CasebookOf(run->world());
        ASSERT_TRUE(panel);
        // Past the story and the tutorial, into play.
        for (int i = 0; i < 6; ++i) tap("Return");
        frames(60);
    }
    std::vector<nlohmann::json> screens(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : testing_support::traceEvents(dir / "trace.jsonl", "screen"))
            if (e["name"] == name) out.push_back(e);
        return out;
    }
    bool open() {
        return panel->IsOpen() && panel->CurrentPage() == CasebookPanel::Page::Map && run->world().paused() &&
               panel->Screen->activeInHierarchy();
    }

    CasebookPanel* panel = nullptr;
};

}  // namespace

TEST_F(CityMapKey, TabOpensTheMapOverThePausedGameAndTabOrEscapeCloses) {
    auto* game = run->world().findObjectOfType<Game>();
    ASSERT_TRUE(game);
    const auto* start = game->casebook.Map().empty() ? nullptr : &game->casebook.Map().front();
    ASSERT_TRUE(start) << "the start room is walked";
    for (const char* closer : {"Tab", "Escape"}) {
        SCOPED_TRACE(closer);
        tap("Tab");
        ASSERT_TRUE(open());
        const double then = run->world().time().time;
        frames(30);
        EXPECT_EQ(run->world().time().time, then) << "the game stands still";
        const auto shown = screens("map");
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.back()["text"].get<std::string>().find(": YOU ARE HERE"), std::string::npos)
            << shown.back()["text"];
        tap(closer);
        EXPECT_FALSE(open());
        EXPECT_FALSE(run->world().paused());
        EXPECT_EQ(screens("game").size(), screens("map").size());
    }
}

TEST_F(CityMapKey, TabDoesNothingOverThePausePanel) {
    tap("P");
    ASSERT_TRUE(run->world().findObjectOfType<PausePanel>()->IsPaused());
    tap("Tab");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(screens("map").empty());
}

// A walk of 20 x 12 rooms round the start, more than the page's 8 x 5: keys
// and the wheel move the window by rows, a drag both ways; it stops at the
// walked edge, traces nothing, and opens round the current room again.
TEST_F(CityMapKey, KeysWheelAndDragMoveTheMapOverTheWholeWalkAndItReopensRoundTheCurrentRoom) {
    auto* game = run->world().findObjectOfType<Game>();
    ASSERT_TRUE(game);
    const auto here = citymap::CurrentCell(run->world());
    ASSERT_TRUE(RoomController::InsideGrid(here[0], here[1]));
    const int left = std::clamp(here[0] - 10, 0, RoomController::kColumns - 20);
    const int top = std::clamp(here[1] - 6, 0, RoomController::kRows - 12);
    for (int row = top; row < top + 12; ++row)
        for (int column = left; column < left + 20; ++column)
            game->casebook.NoteVisit(column, row, "c" + std::to_string(column) + "_r" + std::to_string(row), 0, false);
    // The room at a cell, by the name its made-up set prints as.
    auto name = [](int column, int row) { return "C" + std::to_string(column) + " R" + std::to_string(row); };
    auto shows = [&](int column, int row) {
        const std::string room = name(column, row);
        for (const auto& line : linesOf(panel->MapText()))
            if (line == room || line.rfind(room + ":", 0) == 0) return true;
        return false;
    };
    const citymap::View least{left, top}, most{left + 20 - citymap::kColumnsShown, top + 12 - citymap::kRowsShown};

    tap("Tab");
    ASSERT_TRUE(open());
    const citymap::View start = panel->MapView();
    EXPECT_EQ(start, citymap::ViewRound(game->casebook, here));
    const std::string opened = panel->MapText();
    EXPECT_NE(opened.find(": YOU ARE HERE"), std::string::npos);

    // Down to the walked foot by keys: the rows below come in, then it stops.
    for (int i = 0; i < 12; ++i) tap(i % 2 ? "S" : "Down");
    EXPECT_EQ(panel->MapView(), (citymap::View{start.column, most.row}));
    EXPECT_TRUE(shows(start.column, top + 11)) << panel->MapText();
    EXPECT_FALSE(shows(start.column, most.row - 1));
    // Up to the head by keys and the wheel.
    tap("W");
    EXPECT_EQ(panel->MapView().row, most.row - 1);
    run->input().mouseWheel(2.f);  // away from the player: rows to the north
    frames(1);
    EXPECT_EQ(panel->MapView().row, most.row - 3);
    run->input().mouseWheel(-1.f);
    frames(1);
    EXPECT_EQ(panel->MapView().row, most.row - 2);
    for (int i = 0; i < 12; ++i) tap(i % 2 ? "W" : "Up");
    EXPECT_EQ(panel->MapView(), (citymap::View{start.column, least.row}));
    EXPECT_TRUE(shows(start.column, top));

    // A drag: drawn left and up, the plan shows what lies east and south;
    // drawn far right, it stops at the walked west edge.
    const eng::UiSystem::Placed* map = nullptr;
    const auto placedNow = run->world().system<eng::UiSystem>()->layout();
    for (const auto& p : placedNow)
        if (&p.control->object() == panel->MapPage.get()) map = &p;
    ASSERT_NE(map, nullptr);
    const eng::Vec2 from = map->rect.center(), cell = citymap::kCellSize * map->scale;
    run->mouseButton(true, from.x, from.y);
    frames(1);
    run->mouseMove(from.x - 3.f * cell.x, from.y - 2.f * cell.y);
    frames(1);
    EXPECT_EQ(panel->MapView(), citymap::Clamped(game->casebook, {start.column + 3, least.row + 2}));
    run->mouseMove(from.x + 40.f * cell.x, from.y - 40.f * cell.y);
    frames(1);
    EXPECT_EQ(panel->MapView(), (citymap::View{least.column, most.row}));
    EXPECT_TRUE(shows(left, top + 11));
    run->mouseButton(false, from.x + 40.f * cell.x, from.y - 40.f * cell.y);
    frames(1);
    run->mouseMove(from.x, from.y);
    frames(1);
    EXPECT_EQ(panel->MapView(), (citymap::View{least.column, most.row})) << "the drag ended with the release";
    EXPECT_EQ(screens("map").size(), 1u) << "moving the view traces nothing";

    // Shut and opened again: round the current room, as it first showed.
    tap("Tab");
    tap("Tab");
    ASSERT_TRUE(open());
    EXPECT_EQ(panel->MapView(), start);
    EXPECT_EQ(panel->MapText(), opened);
    ASSERT_EQ(screens("map").size(), 2u);
    EXPECT_NE(screens("map").back()["text"].get<std::string>().find(opened), std::string::npos);
    // The arrows still turn pages.
    tap("A");
    EXPECT_EQ(panel->CurrentPage(), CasebookPanel::Page::History);
}
