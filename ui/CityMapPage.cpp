/*
 * Draws the walked part of the city as UI controls under a page object and returns the same
 * content as text, so that what the picture shows can also be traced. The book's cells are
 * filtered to the grid, their bounds taken, and a window of limited size is cut from them;
 * ViewRound sets it round a room and Clamped keeps a moved one inside the bounds. Each
 * buildCityMap call discards the old controls and draws doors, then blocks over them, then the
 * legend. No state is kept here between calls: the caller holds the view.
 */
#include "ui/CityMapPage.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "game/Casebook.h"
#include "world/Dekoset.h"
#include "world/RoomController.h"

namespace {

using eng::Anchor;
using Cell = GameData::CaseRecord::Cell;

// The plan's inks on the old paper.
constexpr eng::Color kInk{0.17f, 0.11f, 0.07f, 1.f};
constexpr eng::Color kBlock{0.78f, 0.69f, 0.52f, 1.f};   // a house
constexpr eng::Color kStreet{0.66f, 0.62f, 0.54f, 1.f};  // a street set
constexpr eng::Color kDoorInk{0.36f, 0.25f, 0.15f, 1.f};
constexpr eng::Color kHereInk{0.62f, 0.14f, 0.1f, 1.f};  // the stamp's red

// Taken off the page's height for the plan, so the blocks never run under the legend.
constexpr float kLegendHeight = 30.f;
// Half of it lies on each side of a block, inside the block's own cell.
constexpr float kStreetGap = 14.f;  // between two blocks
constexpr float kDoorWidth = 14.f;
constexpr float kNameSize = 12.f;
constexpr float kMarkSize = 14.f;

eng::Object& image(eng::World& w, const char* name, eng::Object& parent, eng::UiRect rect, const char* picture,
                   eng::Color color) {
    eng::Object& o = w.createObject(name, &parent);
    auto& i = o.addComponent<eng::UiImage>();
    i.rect = rect;
    i.picture = picture;
    i.color = color;
    // The pieces are only drawn and leave the pointer to what lies beneath.
    i.blocksPointer = false;
    return o;
}

// Returns the component so that a caller can set more on it, as the legend does with wrap.
eng::UiText& text(eng::World& w, const char* name, eng::Object& parent, eng::UiRect rect, std::string value,
                  float size, Anchor align) {
    auto& t = w.createObject(name, &parent).addComponent<eng::UiText>();
    t.rect = rect;
    t.text = std::move(value);
    t.fontSize = size;
    t.alignment = align;
    t.color = kInk;
    return t;
}

struct SetLook {
    std::string title;
    bool street = false;
};

// The title comes from the set's own Dekoset, else from CityRoomName, else the plain words below,
// so a block is never nameless. Without a controller or a template, street stays false and the
// room is drawn as a house.
SetLook lookOf(const RoomController* rooms, const std::string& set) {
    SetLook look;
    if (const eng::TemplatePtr t = rooms ? rooms->SetNamed(set) : nullptr) {
        if (const auto* d = t->root().getComponent<Dekoset>()) look.title = d->Title;
        look.street = t->root().compareTag(RoomTag::Street);
    }
    if (look.title.empty()) look.title = CityRoomName(set);
    if (look.title.empty()) look.title = "A ROOM";
    return look;
}

// The first of `count` cells shown out of [low, high], the current one kept in view.
int windowStart(int low, int high, int count, int current) {
    // Everything fits, so nothing is centred. Leaving here also keeps the clamp's bounds in order
    // below.
    if (high - low + 1 <= count) return low;
    // For columns 0 to 9 with five shown, a current column of 7 gives 5 and shows 5 to 9; a
    // current column of 1 gives -1, raised to 0.
    return std::clamp(current - count / 2, low, high - count + 1);
}

// The pointers lead into the book's own list and hold only while it is unchanged; the users here
// drop them before they return.
std::vector<const Cell*> cellsOf(const Casebook& book) {
    std::vector<const Cell*> cells;
    for (const Cell& c : book.Map())
        if (RoomController::InsideGrid(c.column, c.row)) cells.push_back(&c);
    return cells;
}

// The walked part of the city: its first and last column and row.
struct Walked {
    // All four are inclusive, so a width is right - left + 1.
    int left = 0, right = 0, top = 0, bottom = 0;
};

Walked walkedOf(const std::vector<const Cell*>& cells) {
    // Nothing walked gives zeros, which still make valid bounds for the clamps.
    if (cells.empty()) return {};
    // Seeded from the first cell and not from zero, or the area would always stretch to column and
    // row 0.
    Walked a{cells.front()->column, cells.front()->column, cells.front()->row, cells.front()->row};
    for (const Cell* c : cells) {
        a.left = std::min(a.left, c->column);
        a.right = std::max(a.right, c->column);
        a.top = std::min(a.top, c->row);
        a.bottom = std::max(a.bottom, c->row);
    }
    return a;
}

citymap::View clampedTo(const Walked& a, citymap::View v) {
    // The inner max guards areas smaller than the window, as std::clamp needs its low bound not
    // above its high one. Columns 3 to 4 with five shown give 4 - 5 + 1 = 0, raised to 3.
    return {std::clamp(v.column, a.left, std::max(a.left, a.right - citymap::kColumnsShown + 1)),
            std::clamp(v.row, a.top, std::max(a.top, a.bottom - citymap::kRowsShown + 1))};
}

}  // namespace

// Columns and rows are settled apart, so the window may be centred one way and stand at the edge
// the other.
citymap::View citymap::ViewRound(const Casebook& book, std::array<int32_t, 2> cell) {
    const Walked a = walkedOf(cellsOf(book));
    return {windowStart(a.left, a.right, kColumnsShown, cell[0]), windowStart(a.top, a.bottom, kRowsShown, cell[1])};
}

citymap::View citymap::Clamped(const Casebook& book, View view) { return clampedTo(walkedOf(cellsOf(book)), view); }

std::array<int32_t, 2> citymap::CurrentCell(eng::World& w) {
    // UsableCell has to pass before currRoom is read. The pair is column, then row.
    if (const auto* rc = w.findObjectOfType<RoomController>(true); rc && RoomController::UsableCell(rc->currRoom))
        return {(*rc->currRoom)[0], (*rc->currRoom)[1]};
    return {-1, -1};
}

// The cell decides which block is marked as the current one; the view decides which part is drawn.
// Without a view the window is set round the cell.
std::string buildCityMap(eng::World& w, eng::Object& page, const Casebook& book, std::array<int32_t, 2> cell,
                         std::optional<citymap::View> view) {
    // Walks a copy of the list, since the page's own may change as its children are destroyed.
    for (eng::Object* old : std::vector<eng::Object*>(page.children())) {
        old->setActive(false);  // gone at the frame's end; hidden at once
        w.destroy(*old);
    }
    const RoomController* rooms = w.findObjectOfType<RoomController>(true);
    std::vector<const Cell*> cells = cellsOf(book);
    // Row by row, west to east: the trace's order and the drawing's.
    std::sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) {
        return std::pair(a->row, a->column) < std::pair(b->row, b->column);
    });

    // A clear sheet that serves as parent: doors and blocks are placed from its top left corner.
    eng::Object& plan = image(w, "CityPlan", page, {Anchor::Top, {0.f, 0.f}, {citymap::kPageSize.x, citymap::kPageSize.y - kLegendHeight}},
                              "plain", {0.f, 0.f, 0.f, 0.f});
    std::string shown;
    // Returns before the legend is made, as there are no marks to explain.
    if (cells.empty()) {
        text(w, "NoStreets", plan, {Anchor::Center, {0.f, 0.f}, {600.f, 40.f}}, "NO STREET WALKED YET.", 22.f,
             Anchor::Center);
        return "NO STREET WALKED YET.";
    }

    // The part of the city walked, and the window of it that fits the page.
    const Walked walked = walkedOf(cells);
    // The binding goes by position, so it relies on the order of Walked's members.
    const auto [left, right, top, bottom] = walked;
    // A given view is clamped again, so one that lies outside the walked part still shows rooms.
    const citymap::View at = view ? clampedTo(walked, *view) : citymap::ViewRound(book, cell);
    const int column0 = at.column, row0 = at.row;
    // Fewer than the window allows when little has been walked; the origin below then centres
    // them. Two columns of 130 in an area of 1000 would start at 370.
    const int columns = std::min(right - left + 1, citymap::kColumnsShown);
    const int rows = std::min(bottom - top + 1, citymap::kRowsShown);
    const eng::Vec2 area{citymap::kPageSize.x, citymap::kPageSize.y - kLegendHeight};
    const eng::Vec2 origin{(area.x - columns * citymap::kCellSize.x) / 2.f, (area.y - rows * citymap::kCellSize.y) / 2.f};
    auto inWindow = [&](int column, int row) {
        return column >= column0 && column < column0 + columns && row >= row0 && row < row0 + rows;
    };
    auto cellCorner = [&](int column, int row) {
        return eng::Vec2{origin.x + (column - column0) * citymap::kCellSize.x,
                         origin.y + (row - row0) * citymap::kCellSize.y};
    };
    // What is left of a cell after the street: two neighbours, each set in by 7, stand 14 apart.
    const eng::Vec2 block{citymap::kCellSize.x - kStreetGap, citymap::kCellSize.y - kStreetGap};

    // The doors first, under the blocks: from each block's side halfway across
    // the street, so two rooms that both show the door meet in the middle,
    // and a door into a room not walked stops at the kerb.
    for (const Cell* c : cells) {
        if (!inWindow(c->column, c->row)) continue;
        const eng::Vec2 corner = cellCorner(c->column, c->row);
        const eng::Vec2 mid{corner.x + citymap::kCellSize.x / 2.f, corner.y + citymap::kCellSize.y / 2.f};
        // A door runs from the middle of its cell to the cell's edge. The block later covers the
        // inner part, so about 7 pixels of it remain to be seen.
        const float reachX = citymap::kCellSize.x / 2.f, reachY = citymap::kCellSize.y / 2.f;
        struct Side {
            int32_t code;
            eng::Vec2 at, size;
        };
        // The doors are bits in one number: 5 is 1 + 4, a door to the east and one to the west.
        const Side sides[] = {
            {1, {mid.x, mid.y - kDoorWidth / 2.f}, {reachX, kDoorWidth}},           // east
            {2, {mid.x - kDoorWidth / 2.f, mid.y}, {kDoorWidth, reachY}},           // south: row + 1
            {4, {mid.x - reachX, mid.y - kDoorWidth / 2.f}, {reachX, kDoorWidth}},  // west
            {8, {mid.x - kDoorWidth / 2.f, mid.y - reachY}, {kDoorWidth, reachY}},  // north: row - 1
        };
        for (const Side& s : sides)
            if (c->doors & s.code)
                image(w, "Door", plan, {Anchor::TopLeft, s.at, s.size}, "plain", kDoorInk);
    }

    // A second pass, so that every door is already there when the blocks go on top.
    for (const Cell* c : cells) {
        if (!inWindow(c->column, c->row)) continue;
        const SetLook look = lookOf(rooms, c->set);
        const bool here = c->column == cell[0] && c->row == cell[1];
        const bool people = book.PeopleIn(*c);
        const eng::Vec2 corner = cellCorner(c->column, c->row);
        // The block's edge is a rectangle of ink under it: two fills, where
        // a drawn frame would be a score of lines in every room.
        const float edge = here ? 3.f : 1.5f;
        // Reaches beyond the block by the edge on every side, hence twice the edge in its size.
        // The room drawn next covers all but that rim.
        image(w, "Edge", plan,
              {Anchor::TopLeft, {corner.x + kStreetGap / 2.f - edge, corner.y + kStreetGap / 2.f - edge},
               {block.x + 2.f * edge, block.y + 2.f * edge}},
              "plain", here ? kHereInk : eng::withAlpha(kInk, 0.7f));
        eng::Object& room = image(w, "Room", plan,
                                  {Anchor::TopLeft, {corner.x + kStreetGap / 2.f, corner.y + kStreetGap / 2.f}, block},
                                  "plain", look.street ? kStreet : kBlock);
        // A child of the room, placed within the block. Its height stops short of the foot, where
        // the marks sit.
        text(w, "Name", room, {Anchor::Top, {0.f, 2.f}, {block.x - 6.f, block.y - kMarkSize - 5.f}}, look.title,
             kNameSize, Anchor::Center);

        std::string line = look.title;
        std::vector<const char*> marks;
        // The marks sit in the block's foot, right to left.
        float x = -4.f;
        // Draws the picture and notes its word in one go, so that plan and text cannot differ.
        // Each mark moves the next 17 pixels to the left; with no people seen, the gun takes the
        // outermost place.
        auto mark = [&](const char* picture, const char* word) {
            image(w, word, room, {Anchor::BottomRight, {x, -3.f}, {kMarkSize, kMarkSize}}, picture, {1.f, 1.f, 1.f, 1.f});
            x -= kMarkSize + 3.f;
            marks.push_back(word);
        };
        if (here) {
            // Stands at the left foot, apart from the row that x counts, and its word comes first
            // in the text.
            image(w, citymap::kHere, room, {Anchor::BottomLeft, {4.f, -3.f}, {kMarkSize, kMarkSize}}, "circle", kHereInk);
            marks.push_back(citymap::kHere);
        }
        if (people) mark("portrait_npc", citymap::kPeople);
        if (c->opponents) mark("gun", citymap::kOpponents);
        // Gives the title alone, or the title, a colon and the marks with commas between them.
        for (size_t i = 0; i < marks.size(); ++i) line += (i == 0 ? ": " : ", ") + std::string(marks[i]);
        // The break goes before each line but the first, so the text does not end in an empty one.
        if (!shown.empty()) shown += '\n';
        shown += line;
    }

    // The legend along the foot.
    eng::Object& legend = image(w, "Legend", page, {Anchor::Bottom, {0.f, 0.f}, {citymap::kPageSize.x, kLegendHeight}},
                                "plain", {0.f, 0.f, 0.f, 0.f});
    struct Key {
        const char* picture;
        eng::Color color;
        const char* words;
    };
    const Key keys[] = {{"circle", kHereInk, citymap::kHere},
                        {"portrait_npc", {1.f, 1.f, 1.f, 1.f}, "PEOPLE SEEN"},
                        {"gun", {1.f, 1.f, 1.f, 1.f}, "OPPONENTS MET"}};
    // The three keys start at 150, 410 and 670; each has 26 pixels for its picture and 210 for its
    // words, which leaves 24 before the next.
    float x = 150.f;
    for (const Key& k : keys) {
        image(w, "Key", legend, {Anchor::Left, {x, 0.f}, {20.f, 20.f}}, k.picture, k.color);
        text(w, "KeyText", legend, {Anchor::Left, {x + 26.f, 0.f}, {210.f, 26.f}}, k.words, 16.f, Anchor::Left)
            .wrap = false;
        x += 260.f;
    }
    // One line for each room in the window, not for the whole walked city.
    return shown;
}

// The form for callers that keep no view: the window is set round the room the player is in.
std::string buildCityMap(eng::World& w, eng::Object& page, const Casebook& book) {
    return buildCityMap(w, page, book, citymap::CurrentCell(w));
}

// May return an empty string for an empty set, so lookOf and the casebook's People page each bring
// words of their own for that case.
std::string CityRoomName(std::string_view set) {
    if (std::string title = KnownSetTitle(set); !title.empty()) return title;
    // A set this game does not name (a save of a newer one): its own name will do.
    std::string name = eng::upperCase(set);
    // A set called back_alley with no known title would read BACK ALLEY.
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}
