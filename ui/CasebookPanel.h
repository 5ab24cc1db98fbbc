#pragma once
// The detective's casebook on the screen: J (or the HUD's book) opens it at
// the case, H at every line heard, Tab at the city map. While it is open the
// game stands still as in the pause, and its keys only turn pages (arrows,
// A / D) and scroll them (W / S, up and down, the wheel, a drag); J closes,
// and so does Escape. The tabs, the page arrows and CLOSE do the same for
// the mouse and touch. It reads the casebook and writes nothing. Built by
// content/casebook_screen.cpp.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "ui/GameStill.h"
#include "ui/CityMapPage.h"

namespace eng {
class Object;
class Camera;
class UiButton;
class UiImage;
class UiText;
class World;
}  // namespace eng
class Casebook;

class CasebookPanel : public eng::ComponentOf<CasebookPanel> {
public:
    enum class Page { Case, Clues, People, Evidence, History, Map };
    static constexpr int kPages = 6;

    // The parts of one row of a list page; each lies in the list's room, and
    // the panel places them by the entries it shows.
    struct Row {
        eng::Ref<eng::UiImage> icon;
        eng::Ref<eng::UiText> title;
        eng::Ref<eng::UiText> mark;
        eng::Ref<eng::UiText> text;
    };

    eng::Ref<eng::Object> Screen;   // shown while open; its focus group keeps the keys from the game
    eng::Ref<eng::Object> Body;     // the open page: what the trace reads
    eng::Ref<eng::UiText> Heading;
    eng::Ref<eng::UiImage> List;    // the rows' room; a drag on it scrolls
    eng::Ref<eng::UiText> Empty;    // a list with nothing in it yet
    eng::Ref<eng::UiText> Next;     // the case page's line of what to do next
    eng::Ref<eng::UiText> More;     // which entries of how many, when they do not all fit
    eng::Ref<eng::Object> MapPage;  // filled by buildCityMap
    std::vector<eng::Ref<eng::UiButton>> Tabs;  // one a page, in page order
    std::vector<Row> Rows;
    float listHeight = 420.f;      // reference pixels of the list's room
    float caseListHeight = 330.f;  // the same above the case page's next line

    // False, with one log line, when the game cannot show it now (a story
    // or tutorial screen, the pause, an ending).
    bool Open(Page page);
    void Close();
    void ShowPage(Page page);
    void Turn(int pages);  // stops at the first and the last tab
    void Scroll(int entries);  // on the map: rows of rooms
    // Moves the map's window by rooms, within the walked part; traces nothing.
    void MoveMap(int columns, int rows);

    bool IsOpen() const { return open_; }
    Page CurrentPage() const { return page_; }
    int TopEntry() const { return top_; }
    int Entries() const { return static_cast<int>(entries_.size()); }
    // The top entry that shows the end of the page.
    int LastTop() const;
    citymap::View MapView() const { return mapView_; }
    const std::string& MapText() const { return mapText_; }  // what the map page shows now

    // The trace's name of a page: "casebook", "history" or "map".
    static std::string_view ScreenName(Page page);
    // How many lines a wrapped label of the painter's serif takes, estimated
    // on the wide side, so that a row's room never cuts its text.
    static int EstimatedLines(std::string_view text, float width, float fontSize);

    bool runsWhilePaused() const override { return true; }
    void update() override;
    void onDestroy() override;

private:
    struct Entry {
        std::string picture;  // the icon; none when empty
        std::string title;
        std::string mark;
        std::string text;
        bool marked = false;  // the player's own answer
    };
    bool CanOpen() const;
    const Casebook* Book() const;
    void Gather();
    void Layout();
    float EntryHeight(const Entry& e) const;
    float ListRoom() const;
    void Trace();
    void Drag();
    void DragMap();
    void ShowRoomAgain();

    bool open_ = false;
    GameStill still_;
    eng::Ref<eng::Camera> hiddenCamera_;  // the game's view, not drawn behind the paper
    Page page_ = Page::Case;
    std::string mapText_;  // what the map page shows, as buildCityMap tells it
    citymap::View mapView_;  // the map's window; round the current room on each opening
    eng::Vec2 dragCell_{130.f, 76.f};  // pixels of drag per room of the map
    citymap::View dragView_;
    eng::Vec2 dragAt_{};  // where a drag of the map began, pixels
    Page lastBookPage_ = Page::Case;  // J opens where the four pages were left
    std::vector<Entry> entries_;
    int top_ = 0;
    uint64_t openFrame_ = 0;  // the key that opened it has done its work
    float wheel_ = 0.f;       // notches not yet a whole entry
    bool dragging_ = false;
    float dragFrom_ = 0.f;    // pixels
    float dragEntry_ = 40.f;  // pixels of drag per entry
    int dragTop_ = 0;
};

// The casebook of a world's game scene, or null.
CasebookPanel* CasebookOf(eng::World& world);
