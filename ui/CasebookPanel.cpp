/*
 * Lays the paper casebook over the stopped game: a key or click picks a page, that page's records
 * are copied into plain entries, and the entries are placed on a fixed pool of row controls.
 * ShowPage is the hub, and its order counts: gather, choose the top entry, lay out, trace, each
 * step reading what the one before left. Scrolling a list just moves top_ and lays out again. The
 * map page uses neither entries nor rows and is redrawn through buildCityMap. Open holds the game
 * and hides the camera; Close and onDestroy must both undo that.
 */
#include "ui/CasebookPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "game/Casebook.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "ui/CityMapPage.h"
#include "ui/PausePanel.h"
#include "ui/ScreenTrace.h"
#include "ui/Shown.h"
#include "ui/UIControllStript.h"

namespace {

using Page = CasebookPanel::Page;
using Record = Casebook::Record;

// Old paper's inks: the typed text, and the red of a stamp.
constexpr eng::Color kInk{0.17f, 0.11f, 0.07f, 1.f};
constexpr eng::Color kStampInk{0.62f, 0.14f, 0.1f, 1.f};
// The tabs: the open one in the stamp's red, the others in the house's brown.
constexpr eng::Color kTabOpen{0.5f, 0.13f, 0.09f, 0.96f};
constexpr eng::Color kTabShut{0.16f, 0.12f, 0.09f, 0.92f};
constexpr eng::Color kTabOpenLabel{0.97f, 0.92f, 0.8f, 1.f};
constexpr eng::Color kTabShutLabel{0.93f, 0.8f, 0.5f, 1.f};

// The rows' parts, in reference pixels of the list's room.
constexpr float kGap = 14.f;            // between two entries
// The sizes of texts and titles serve twice, in EntryHeight to reserve room and in Layout to draw.
// Change them here, not in one of the two, or text will overrun its row.
constexpr float kTextSize = 20.f;       // a clue, a line heard
constexpr float kCaseSize = 22.f;       // a step of the case
constexpr float kTitleSize = 17.f;      // who said it
constexpr float kTitleWidth = 230.f;    // the column of who
// Also the fixed height of a People or Evidence entry: the title and the text below it end 62
// pixels down, inside these 64.
constexpr float kIcon = 64.f;           // a portrait, an item
constexpr float kLineHeight = 1.2f;     // a line of text, per pixel of the font

struct PageLook {
    const char* heading;
    const char* empty;
};
// The rows follow the order of Page, since lookOf indexes by the enum's number: Page::People is 2
// and takes the third row. A new page needs its row here and a larger kPages.
constexpr PageLook kLooks[CasebookPanel::kPages] = {
    {"THE CASE", "NOTHING YET. THE CASE HAS ONLY BEGUN."},
    {"CLUES", "NO CLUES YET."},
    {"PEOPLE", "NOBODY MET YET."},
    {"EVIDENCE", "NOTHING IN HAND YET."},
    {"EVERY LINE HEARD", "NOT A WORD HEARD YET."},
    {"THE CITY MAP", ""},
};

const PageLook& lookOf(Page page) { return kLooks[static_cast<int>(page)]; }

// The speaker's portrait, by the name plate the casebook kept.
std::string portraitOf(std::string_view name) {
    // The match is exact, so the name must come as the book keeps it; Gather passes it before
    // turning it to capitals. Any other name gets the common portrait.
    if (name == "THE INFORMANT") return "portrait_informant";
    if (name == "THE TWIN") return "portrait_twin";
    if (name == "THE BOUNCER") return "portrait_bouncer";
    return "portrait_npc";
}

// An empty name means no icon, and Layout then leaves the icon hidden.
std::string itemPicture(Items item) {
    switch (item) {
        case Items::Healthpack: return "healthpack";
        case Items::Box: return "box";
        case Items::Notepad: return "notepad";
        case Items::Money: return "money";
        case Items::Vinyl: return "vinyl";
        case Items::Evidence: return "evidence";
    }
    return "";
}

// Also wakes the control, because Layout hides all four parts of a row before it places those the
// page needs. Coordinates count from the top left of the list's room.
void place(eng::UiControl* control, float x, float y, float w, float h) {
    if (!control) return;
    control->rect = {eng::Anchor::TopLeft, {x, y}, {w, h}};
    control->object().setActive(true);
}

// A template because a Row mixes image and text references.
template <class T>
void hide(const eng::Ref<T>& control) {
    if (control) control->object().setActive(false);
}

}  // namespace

CasebookPanel* CasebookOf(eng::World& world) { return world.findObjectOfType<CasebookPanel>(true); }

// Case, Clues, People and Evidence all fall to the default and share one name.
std::string_view CasebookPanel::ScreenName(Page page) {
    switch (page) {
        case Page::History: return "history";
        case Page::Map: return "map";
        default: return "casebook";
    }
}

// Fills lines greedily, word by word, with one width for every letter. At size 20 a letter is 14
// wide and a blank 6.4: in a width of 100, ABC DEF takes 90.4, GH would bring it to 124.8 and
// starts a second line, so the result is 2.
int CasebookPanel::EstimatedLines(std::string_view text, float width, float fontSize) {
    // A line break of the cast's starts a line of its own.
    if (const size_t br = text.find('\n'); br != std::string_view::npos)
        return EstimatedLines(text.substr(0, br), width, fontSize) +
               EstimatedLines(text.substr(br + 1), width, fontSize);
    // Capitals of the serif run wide; a blank is narrow.
    const float letter = 0.7f * fontSize, blank = 0.32f * fontSize;
    // Starting at one means that empty text, or nothing after a line break, still counts as a
    // line.
    int lines = 1;
    float x = 0.f;
    size_t at = 0;
    // The test is <= so that empty text passes once with an empty word; stepping past the end then
    // stops the loop.
    while (at <= text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        float word = 0.f;
        // Steps by letter and not by byte, so a letter of several bytes is counted once.
        for (size_t k = at; k < end; k += eng::letterLength(text, k)) word += letter;
        // The first word of a line never breaks it, however wide; the cut below deals with that
        // case.
        if (x > 0.f && x + blank + word > width) {
            ++lines;
            x = word;
        } else {
            x += (x > 0.f ? blank : 0.f) + word;
        }
        // A word wider than the line is cut where it reaches the edge.
        while (x > width) {
            // A word 250 wide in a line of 100 leaves 150, then 50, and adds two lines. The width
            // must be above zero, for subtracting it is what ends this loop; on the two-column
            // pages List must therefore be wider than 250.
            ++lines;
            x -= width;
        }
        at = end + 1;
    }
    return lines;
}

// Looked up at each call, so the panel keeps no pointer that could outlive the Game. Null without
// a Game, which the callers test.
const Casebook* CasebookPanel::Book() const {
    const Game* game = world().findObjectOfType<Game>();
    return game ? &game->casebook : nullptr;
}

// Asked only while the book is shut. A missing book refuses; a missing detective or HUD does not,
// it merely drops its own condition.
bool CasebookPanel::CanOpen() const {
    if (!Book()) return false;
    const auto* detective = world().findObjectOfType<PlayerController>(true);
    if (detective && (detective->GameOver || detective->PlayerCurrHP <= 0)) return false;
    const auto* hud = world().findObjectOfType<UIControllStript>();
    if (hud && hud->HoldsKeys()) return false;
    // The pause, or anything else that stopped the game, stands over the book.
    return !world().paused();
}

bool CasebookPanel::Open(Page page) {
    // An open book skips the checks and the hold and just turns to the page, so the game is held
    // once for each opening.
    if (!open_) {
        if (!CanOpen()) {
            eng::log::info("The casebook does not open now");
            return false;
        }
        open_ = true;
        openFrame_ = world().time().frameCount;
        still_.Hold(world());
        // The paper hides all but a dark margin of the stilled room: the room
        // is not drawn meanwhile, so the open book costs the frame little.
        if (auto* camera = world().findObjectOfType<eng::Camera>(); camera && camera->enabled()) {
            camera->setEnabled(false);
            // Only a camera that was on is remembered, so closing does not switch on one that was
            // already off.
            hiddenCamera_ = camera;
        }
        SetShown(Screen, true);
    }
    ShowPage(page);
    return true;
}

// Does nothing on a shut book, so a second call neither releases the game twice nor traces again.
void CasebookPanel::Close() {
    if (!open_) return;
    open_ = false;
    dragging_ = false;
    SetShown(Screen, false);
    ShowRoomAgain();
    still_.Release(world());
    if (auto* detective = world().findObjectOfType<PlayerController>()) detective->CatchUpWalkingKeys();
    TraceScreen(world(), "game", "");
}

// Clears the reference as well, so a later call finds no camera to switch on.
void CasebookPanel::ShowRoomAgain() {
    if (hiddenCamera_) hiddenCamera_->setEnabled(true);
    hiddenCamera_.reset();
}

void CasebookPanel::ShowPage(Page page) {
    if (!open_) return;
    page_ = page;
    // The history and the map have keys of their own and are not remembered: leave Evidence for
    // the history, close, and J opens Evidence again.
    if (page != Page::History && page != Page::Map) lastBookPage_ = page;
    for (int i = 0; i < static_cast<int>(Tabs.size()); ++i) {
        if (!Tabs[i]) continue;
        const bool on = i == static_cast<int>(page);
        Tabs[i]->color = on ? kTabOpen : kTabShut;
        Tabs[i]->labelColor = on ? kTabOpenLabel : kTabShutLabel;
    }
    if (Heading) Heading->text = lookOf(page).heading;
    // Must come after page_ is set, which decides what is gathered, and before LastTop, which
    // measures the entries.
    Gather();
    // The history opens at its newest line; every other page at its top.
    top_ = page == Page::History ? LastTop() : 0;
    // Part of a wheel notch or a drag begun on the old page must not move the new one.
    wheel_ = 0.f;
    dragging_ = false;
    Layout();
    if (page == Page::Map && MapPage)
        if (const Casebook* book = Book()) {
            // The window is set round the current room just here; after that MoveMap shifts it.
            // mapText_ has to be filled before Trace writes it out.
            const auto cell = citymap::CurrentCell(world());
            mapView_ = citymap::ViewRound(*book, cell);
            mapText_ = buildCityMap(world(), *MapPage, *book, cell, mapView_);
        }
    Trace();
}

// From the map, page 5, a turn by 1 is clamped back to 5 and nothing is drawn again.
void CasebookPanel::Turn(int pages) {
    const int to = std::clamp(static_cast<int>(page_) + pages, 0, kPages - 1);
    if (to != static_cast<int>(page_)) ShowPage(static_cast<Page>(to));
}

// Positive goes down. A list stops at LastTop, so its last screen stays filled instead of running
// out to a single entry.
void CasebookPanel::Scroll(int entries) {
    if (page_ == Page::Map) {
        MoveMap(0, entries);
        return;
    }
    const int to = std::clamp(top_ + entries, 0, LastTop());
    if (to == top_) return;
    top_ = to;
    Layout();
}

// Takes a change, not a position. The window is clamped before it is compared, so a push against
// the edge costs no redraw.
void CasebookPanel::MoveMap(int columns, int rows) {
    const Casebook* book = Book();
    if (!open_ || page_ != Page::Map || !MapPage || !book) return;
    const citymap::View to = citymap::Clamped(*book, {mapView_.column + columns, mapView_.row + rows});
    if (to == mapView_) return;  // at the walked edge: the page stays as drawn
    mapView_ = to;
    mapText_ = buildCityMap(world(), *MapPage, *book, citymap::CurrentCell(world()), mapView_);
}

// Takes a snapshot in display form: the entries own their strings, and heights and rows are worked
// out from them without the book. Clearing first leaves the page empty when there is no book; the
// map keeps it empty too.
void CasebookPanel::Gather() {
    entries_.clear();
    const Casebook* book = Book();
    if (!book) return;
    switch (page_) {
        case Page::Case:
            // The braces fill Entry in member order: picture, title, mark, text, marked.
            for (const std::string& step : book->CaseLines()) entries_.push_back({"", "", "", eng::upperCase(step)});
            break;
        case Page::Clues:
            for (const Record::Clue& clue : book->Clues())
                entries_.push_back({"", eng::upperCase(clue.who), "", eng::upperCase(clue.text)});
            break;
        case Page::People:
            for (const Record::Person& person : book->People()) {
                // A set without a known title comes back as its own name in capitals, so the
                // fallback below is for a person with no set at all.
                std::string where = CityRoomName(person.set);
                if (where.empty()) where = "SOMEWHERE IN TOWN";
                entries_.push_back({portraitOf(person.name), eng::upperCase(person.name), "",
                                    where + ". " + std::string(Casebook::StandingText(person.standing)) + "."});
            }
            break;
        case Page::Evidence:
            for (const Record::Exhibit& exhibit : book->Evidence()) {
                const auto icon = Casebook::ExhibitIcon(exhibit.kind);
                // A kind without words is listed under its own name in capitals, and one without
                // an icon gets no picture; neither is dropped.
                const std::string_view text = Casebook::ExhibitText(exhibit.kind);
                entries_.push_back({icon ? itemPicture(*icon) : "",
                                    text.empty() ? eng::upperCase(exhibit.kind) : std::string(text), "",
                                    exhibit.used ? "USED." : "IN MY POCKET."});
            }
            break;
        case Page::History:
            for (const Record::Line& line : book->History())
                entries_.push_back({"", eng::upperCase(line.who), line.chosen ? "MY ANSWER" : "",
                                    eng::upperCase(line.text), line.chosen});
            break;
        case Page::Map: break;
    }
}

// LastTop and Layout both ask here, so they agree on how much fits.
float CasebookPanel::ListRoom() const { return page_ == Page::Case ? caseListHeight : listHeight; }

// Heights are estimates in reference pixels. A clue of three lines takes 3 * 20 * 1.2 = 72; a
// one-line answer with a mark needs 24 for its text but 40.8 for title and mark, and the larger
// counts.
float CasebookPanel::EntryHeight(const Entry& e) const {
    const float width = List ? List->rect.size.x : 1000.f;
    switch (page_) {
        case Page::Case: return EstimatedLines(e.text, width, kCaseSize) * kCaseSize * kLineHeight;
        case Page::People:
        case Page::Evidence: return kIcon;
        default: {
            // The width taken off here, title column plus 20, must match where Layout places the
            // text.
            const float text = EstimatedLines(e.text, width - kTitleWidth - 20.f, kTextSize) * kTextSize * kLineHeight;
            const float title = (e.mark.empty() ? 1.f : 2.f) * kTitleSize * kLineHeight;
            return std::max(text, title);
        }
    }
}

// Adds heights from the last entry upwards until the next would not fit. With People at 64 each, a
// gap of 14 and a room of 420, five entries take 376 and a sixth would make 454, so ten entries
// give 5. It measures room and not rows, so Rows must hold as many entries as can fit.
int CasebookPanel::LastTop() const {
    const float room = ListRoom();
    float used = 0.f;
    int top = static_cast<int>(entries_.size());
    while (top > 0) {
        const float h = EntryHeight(entries_[top - 1]) + (used > 0.f ? kGap : 0.f);
        // The last entry is taken even if it alone is taller than the room; an empty list gives 0.
        if (used > 0.f && used + h > room) break;
        used += h;
        --top;
    }
    return top;
}

// Deals the entries from top_ onwards to the row pool. Runs on each page shown and each scroll, so
// whatever an earlier run left on a control has to be set or hidden again.
void CasebookPanel::Layout() {
    const bool map = page_ == Page::Map;
    SetShown(MapPage, map);
    if (List) {
        List->rect.size.y = ListRoom();
        List->object().setActive(!map);
    }
    if (Next) {
        Next->object().setActive(page_ == Page::Case);
        if (const Casebook* book = Book(); book && page_ == Page::Case) Next->text = "NEXT: " + book->WhatNext();
    }
    if (Empty) {
        Empty->object().setActive(!map && entries_.empty());
        Empty->text = lookOf(page_).empty;
    }
    const float width = List ? List->rect.size.x : 1000.f;
    const float room = ListRoom();
    float y = 0.f;
    size_t row = 0;
    int shown = 0;
    for (size_t i = static_cast<size_t>(top_); i < entries_.size() && row < Rows.size() && !map; ++i) {
        const Entry& e = entries_[i];
        const float h = EntryHeight(e);
        // The first entry is placed even when it is too tall, or the page would be blank and could
        // not be scrolled past it; LastTop keeps the same rule.
        if (row > 0 && y + h > room) break;
        const Row& r = Rows[row++];
        ++shown;
        // The same row may have served another page, so all its parts go dark before this page's
        // are placed.
        hide(r.icon);
        hide(r.title);
        hide(r.mark);
        hide(r.text);
        switch (page_) {
            case Page::Case:
                place(r.text.get(), 0.f, y, width, h);
                r.text->fontSize = kCaseSize;
                r.text->text = e.text;
                r.text->color = kInk;
                break;
            case Page::People:
            case Page::Evidence:
                // Without a picture the title keeps its indent, so the column stays straight.
                if (!e.picture.empty()) {
                    place(r.icon.get(), 0.f, y, kIcon, kIcon);
                    r.icon->picture = e.picture;
                }
                place(r.title.get(), kIcon + 20.f, y + 2.f, width - kIcon - 20.f, 28.f);
                r.title->fontSize = 20.f;
                r.title->text = e.title;
                place(r.text.get(), kIcon + 20.f, y + 34.f, width - kIcon - 20.f, 28.f);
                r.text->fontSize = 18.f;
                r.text->text = e.text;
                r.text->color = kInk;
                break;
            default: {
                const float line = kTitleSize * kLineHeight;
                place(r.title.get(), 0.f, y, kTitleWidth, line);
                r.title->fontSize = kTitleSize;
                r.title->text = e.title;
                // The mark lies on a second line under the title; EntryHeight has doubled the
                // title's height for it.
                if (!e.mark.empty()) {
                    place(r.mark.get(), 0.f, y + line, kTitleWidth, line);
                    r.mark->text = e.mark;
                }
                place(r.text.get(), kTitleWidth + 20.f, y, width - kTitleWidth - 20.f, h);
                r.text->fontSize = kTextSize;
                r.text->text = e.text;
                r.text->color = e.marked ? kStampInk : kInk;
                break;
            }
        }
        y += h + kGap;
    }
    // row goes on from the loop above: the rows left over would otherwise still show entries of
    // the page before.
    for (; row < Rows.size(); ++row) {
        hide(Rows[row].icon);
        hide(Rows[row].title);
        hide(Rows[row].mark);
        hide(Rows[row].text);
    }
    if (More) {
        // With top_ 3 and five of ten entries shown, the line reads 4 - 8 OF 10. An empty list
        // counts as all shown and hides it.
        const bool all = shown == static_cast<int>(entries_.size());
        More->object().setActive(!map && !all);
        More->text = std::to_string(top_ + 1) + " - " + std::to_string(top_ + shown) + " OF " +
                     std::to_string(entries_.size());
    }
}

// ShowPage calls this last, because a list page's text is read back from the controls under Body.
// Scrolling does not trace.
void CasebookPanel::Trace() {
    // The map's marks are drawn, not written: it says itself what it shows.
    if (page_ == Page::Map) {
        TraceScreen(world(), ScreenName(page_), (Heading ? Heading->text + "\n" : std::string()) + mapText_);
        return;
    }
    TraceScreen(world(), ScreenName(page_), Body ? ShownText(*Body) : std::string());
}

// Aims from where the drag began, window and finger both, and not from frame to frame, so rounding
// never adds up.
void CasebookPanel::DragMap() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input || !MapPage) {
        dragging_ = false;
        return;
    }
    if (input->getMouseButtonDown(0)) {
        // Every press starts afresh, so one outside the map leaves no drag running.
        dragging_ = false;
        if (const auto* ui = world().system<eng::UiSystem>())
            for (const auto& placed : ui->layout())
                if (&placed.control->object() == MapPage.get() && placed.rect.contains(input->mousePosition())) {
                    dragging_ = true;
                    dragAt_ = input->mousePosition();
                    // A room's size in screen pixels at the present scale, so the plan keeps pace
                    // with the finger.
                    dragCell_ = citymap::kCellSize * placed.scale;
                    dragView_ = mapView_;
                }
    }
    if (!dragging_) return;
    // The plan follows the finger: drawn left, it shows what lies east.
    const eng::Vec2 at = input->mousePosition();
    // With rooms 130 pixels wide, a pull of 200 to the left is 1.54 rooms and rounds to 2 columns
    // east.
    const int columns = static_cast<int>(std::lround((dragAt_.x - at.x) / dragCell_.x));
    const int rows = static_cast<int>(std::lround((dragAt_.y - at.y) / dragCell_.y));
    // MoveMap wants a change, so the present window is taken off the one aimed at.
    MoveMap(dragView_.column + columns - mapView_.column, dragView_.row + rows - mapView_.row);
    // Tested after the move, so the finger's last position still counts.
    if (!input->getMouseButton(0)) dragging_ = false;
}

// The list's counterpart of DragMap, measured from the start of the drag in the same way.
void CasebookPanel::Drag() {
    if (page_ == Page::Map) {
        DragMap();
        return;
    }
    const eng::Input* input = world().system<eng::Input>();
    if (!input || !List) {
        dragging_ = false;
        return;
    }
    if (input->getMouseButtonDown(0)) {
        dragging_ = false;
        if (const auto* ui = world().system<eng::UiSystem>())
            for (const auto& placed : ui->layout())
                if (placed.control == List.get() && placed.rect.contains(input->mousePosition())) {
                    dragging_ = true;
                    dragFrom_ = input->mousePosition().y;
                    // One entry per 40 reference pixels, whatever the entries' real heights.
                    dragEntry_ = 40.f * placed.scale;
                    dragTop_ = top_;
                }
    }
    if (!dragging_) return;
    // The page follows the finger: drawn up, it shows what lies below.
    const int by = static_cast<int>(std::lround((dragFrom_ - input->mousePosition().y) / dragEntry_));
    // Begun at entry 2 and drawn up by 100 pixels at 40 an entry, 2.5 rounds to 3 and the aim is
    // 5; with top_ at 4 that is a scroll by 1.
    Scroll(dragTop_ + by - top_);
    if (!input->getMouseButton(0)) dragging_ = false;
}

// Page keys return at once, so a frame that closes or changes the page by key neither turns nor
// scrolls it as well.
void CasebookPanel::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input) return;
    if (!open_) {
        // CanOpen would refuse here too, but with a log line for each press.
        if (world().paused()) return;
        if (input->getKeyDown("J"))
            Open(lastBookPage_);
        else if (input->getKeyDown("H"))
            Open(Page::History);
        else if (input->getKeyDown("Tab"))
            Open(Page::Map);
        return;
    }
    // Opening by key already returns above; this covers an Open called from elsewhere earlier in
    // the frame, where the same press would be read again.
    if (openFrame_ == world().time().frameCount) return;
    // The key of the page shown closes it; another's turns to its page.
    if (input->getKeyDown("J")) {
        // J closes from the history and the map as well; it does not turn back to the list pages.
        Close();
        return;
    }
    for (const auto& [key, page] : {std::pair{"H", Page::History}, std::pair{"Tab", Page::Map}})
        if (input->getKeyDown(key)) {
            if (page_ == page)
                Close();
            else
                ShowPage(page);
            return;
        }
    if (input->getKeyDown("Left") || input->getKeyDown("A")) Turn(-1);
    if (input->getKeyDown("Right") || input->getKeyDown("D")) Turn(1);
    if (input->getKeyDown("Up") || input->getKeyDown("W")) Scroll(-1);
    if (input->getKeyDown("Down") || input->getKeyDown("S")) Scroll(1);
    if (const float wheel = input->mouseWheel(); wheel != 0.f) {
        wheel_ -= wheel;  // turned away from the player: back towards the top
        // The cast cuts towards zero and the rest is kept: three turns of 0.4 upwards reach -1.2,
        // scroll by -1 and leave -0.2. A scroll by 0 changes nothing.
        const int whole = static_cast<int>(wheel_);
        wheel_ -= static_cast<float>(whole);
        Scroll(whole);
    }
    Drag();
}

// Gives back the camera and the hold when the panel goes while open; otherwise the room would stay
// undrawn. Screen, player and trace are left alone here.
void CasebookPanel::onDestroy() {
    if (open_) {
        open_ = false;
        ShowRoomAgain();
        still_.Release(world());
    }
}
