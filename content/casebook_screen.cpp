/*
 * Builds the casebook's object tree: a root that carries the CasebookPanel and, under it, a canvas
 * with the paper, tabs, page body and foot buttons. The story's text is not written here; the
 * labels for it start empty, and their addresses are handed to the panel at the end. From then on
 * control runs from the widgets back to the panel, through ShowPage, Turn and Close. Two heights
 * are read from the panel's own fields, so the panel has to be added before the layout is worked
 * out.
 */
#include "content/casebook_screen.h"

#include <string>

#include "content/ui_parts.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "ui/CasebookPanel.h"

namespace tolvane {
namespace {

using eng::Anchor;

// The story's paper and inks.
constexpr eng::Color kPaper{0.86f, 0.79f, 0.62f, 1.f};
constexpr eng::Color kEdge{0.42f, 0.3f, 0.18f, 0.7f};
constexpr eng::Color kInk{0.17f, 0.11f, 0.07f, 1.f};
constexpr eng::Color kFaintInk{0.17f, 0.11f, 0.07f, 0.75f};
constexpr eng::Color kStampInk{0.62f, 0.14f, 0.1f, 0.9f};
constexpr eng::Color kClear{1.f, 1.f, 1.f, 0.f};

constexpr float kPaperW = 1160.f, kPaperH = 640.f;
constexpr float kMargin = 50.f;
// Measured from the paper's top, the tabs take 24 to 68, the body 84 to 560, and the foot buttons
// 574 to 618 of 640. Moving one band means checking its neighbours.
constexpr float kBodyTop = 84.f, kBodyH = 476.f;
constexpr float kBodyW = kPaperW - 2.f * kMargin;
constexpr float kHeadingH = 44.f;
constexpr int kRows = 18;  // the most entries a page shows at once: one-line lines heard

// Same order as CasebookPanel::Page, because buildCasebook casts the index straight to a page.
// More labels than kPages would not compile.
constexpr const char* kTabLabels[CasebookPanel::kPages] = {"THE CASE", "CLUES",       "PEOPLE",
                                                           "EVIDENCE", "LINES HEARD", "CITY MAP"};

// A room that holds controls and draws nothing.
eng::UiImage& room(eng::World& w, const char* name, eng::Object& parent, eng::UiRect rect, bool blocks) {
    auto& i = w.createObject(name, &parent).addComponent<eng::UiImage>();
    i.rect = rect;
    i.picture = "plain";
    i.color = kClear;
    i.blocksPointer = blocks;
    return i;
}

// Returns the label it was given, so that it can wrap the call to label() and the result can still
// be kept for further styling.
eng::UiText& ink(eng::UiText& t, eng::Color color = kInk) {
    t.color = color;
    return t;
}

eng::UiButton& paperButton(eng::World& w, const char* name, eng::Object& parent, eng::UiRect rect, const char* text,
                           float size) {
    auto& b = w.createObject(name, &parent).addComponent<eng::UiButton>();
    b.rect = rect;
    b.label = text;
    b.fontSize = size;
    return b;
}

}  // namespace

void buildCasebook(eng::World& w) {
    eng::Object& root = w.createObject("Casebook");
    auto& book = root.addComponent<CasebookPanel>();
    // The callbacks below copy this pointer, since they run after this function has returned. The
    // panel sits on the root above the widgets that hold them.
    CasebookPanel* target = &book;

    eng::Object& screen = w.createObject("CasebookScreen", &root);
    screen.addComponent<eng::UiCanvas>().sortOrder = 13;
    // Holds the keys from the game's panels while open; it has no buttons,
    // so the arrows stay the pages' own. Escape closes.
    w.createObject("CasebookKeys", &screen).addComponent<eng::UiFocusGroup>().onCancel = [target] { target->Close(); };

    eng::Object& paper = image(w, "CasebookPaper", &screen, {Anchor::Center, {0.f, 0.f}, {kPaperW, kPaperH}}, "plain");
    paper.getComponent<eng::UiImage>()->color = kPaper;
    // The darkened game round the paper, in four strips that reach past any
    // window's edge: the paper hides the rest, and a software renderer
    // would pay for every pixel of a whole-screen fade under it.
    constexpr float kFar = 4000.f;
    // The side strips are just as tall as the paper, and the top and bottom ones, 8000 wide, cover
    // the corners. Overlapping strips would show as darker patches, because each is 0.85 opaque.
    const eng::UiRect strips[] = {{Anchor::Top, {0.f, -kFar}, {2.f * kFar, kFar}},
                                  {Anchor::Bottom, {0.f, kFar}, {2.f * kFar, kFar}},
                                  {Anchor::Left, {-kFar, 0.f}, {kFar, kPaperH}},
                                  {Anchor::Right, {kFar, 0.f}, {kFar, kPaperH}}};
    for (const eng::UiRect& strip : strips)
        image(w, "CasebookFade", &paper, strip, "fade").getComponent<eng::UiImage>()->color = {1.f, 1.f, 1.f, 0.85f};
    image(w, "Edge", &paper, {Anchor::Stretch, {10.f, 10.f}, {1.f, 1.f}}, "frame", false)
        .getComponent<eng::UiImage>()
        ->color = kEdge;

    // The tabs along the top, like the cut tabs of a file.
    constexpr float kTabW = 170.f, kTabGap = 8.f;
    // With six pages this is 6 * 170 + 5 * 8 = 1060, so the first tab starts at (1160 - 1060) / 2
    // = 50, level with the body's left margin, and the second at 228.
    constexpr float kTabsW = CasebookPanel::kPages * kTabW + (CasebookPanel::kPages - 1) * kTabGap;
    for (int i = 0; i < CasebookPanel::kPages; ++i) {
        const float x = (kPaperW - kTabsW) * 0.5f + static_cast<float>(i) * (kTabW + kTabGap);
        auto& tab = paperButton(w, "Tab", paper, {Anchor::TopLeft, {x, 24.f}, {kTabW, 44.f}}, kTabLabels[i], 18.f);
        // Each callback keeps its own copy of the page. Tabs grows in the same order, so a tab's
        // index there is also its page number.
        const auto page = static_cast<CasebookPanel::Page>(i);
        tab.onClick = [target, page] { target->ShowPage(page); };
        book.Tabs.emplace_back(&tab);
    }

    // The open page: its heading, its rows, and on the case page the next move.
    eng::UiImage& body = room(w, "CasebookPage", paper, {Anchor::TopLeft, {kMargin, kBodyTop}, {kBodyW, kBodyH}}, false);
    auto& heading = ink(label(w, "Heading", body.object(), {Anchor::TopLeft, {0.f, 0.f}, {700.f, kHeadingH}}, "", 30.f,
                              Anchor::Left));
    heading.style = eng::FontStyle::Bold;
    eng::UiImage& list = room(w, "Entries", body.object(),
                              {Anchor::TopLeft, {0.f, kHeadingH + 10.f}, {kBodyW, book.listHeight}}, true);
    // A fixed pool: the rows are made once with empty rects and texts, and their four parts stay
    // switched off until a page needs them. A Row holds plain pointers to the parts, which the
    // list owns as child objects.
    for (int i = 0; i < kRows; ++i) {
        CasebookPanel::Row row;
        auto& icon = w.createObject("Icon", &list.object()).addComponent<eng::UiImage>();
        icon.blocksPointer = false;
        row.icon = &icon;
        auto& title = ink(label(w, "Who", list.object(), {}, "", 17.f, Anchor::TopLeft));
        title.style = eng::FontStyle::Bold;
        row.title = &title;
        auto& mark = ink(label(w, "Mark", list.object(), {}, "", 15.f, Anchor::TopLeft), kStampInk);
        mark.style = eng::FontStyle::BoldItalic;
        row.mark = &mark;
        auto& text = ink(label(w, "Text", list.object(), {}, "", 20.f, Anchor::TopLeft));
        text.wrap = true;
        row.text = &text;
        for (eng::Object* o : {&icon.object(), &title.object(), &mark.object(), &text.object()}) o->setActive(false);
        book.Rows.push_back(row);
    }
    auto& empty = ink(label(w, "Nothing", list.object(), {Anchor::TopLeft, {0.f, 0.f}, {kBodyW, 36.f}}, "", 22.f,
                            Anchor::Left),
                      kFaintInk);
    empty.style = eng::FontStyle::Italic;
    // Anchored to the body's bottom, this takes what the case page's list leaves: 476 - 44 - 10 -
    // 12 = 410, less caseListHeight. A list of 300 would leave 110, so caseListHeight has to stay
    // below 410.
    auto& next = ink(label(w, "Next", body.object(),
                           {Anchor::BottomLeft, {0.f, 0.f}, {kBodyW, kBodyH - kHeadingH - 10.f - book.caseListHeight - 12.f}},
                           "", 22.f, Anchor::TopLeft),
                     kStampInk);
    next.style = eng::FontStyle::Bold;
    next.wrap = true;
    // The heading takes 700 of the 1060 units from the left and this takes 300 from the right,
    // which leaves 60 between them.
    auto& more = ink(label(w, "More", body.object(), {Anchor::TopRight, {0.f, 8.f}, {300.f, 30.f}}, "", 17.f,
                           Anchor::Right),
                     kFaintInk);
    more.style = eng::FontStyle::Italic;
    // Lies over the same area as the list, from 54 down to the body's bottom edge (422 high), so
    // it starts switched off.
    eng::UiImage& map = room(w, "CityMap", body.object(),
                             {Anchor::TopLeft, {0.f, kHeadingH + 10.f}, {kBodyW, kBodyH - kHeadingH - 10.f}}, false);

    // The foot: the page arrows, how the keys go, and the way out.
    auto& back = paperButton(w, "PageBack", paper, {Anchor::BottomLeft, {kMargin, -22.f}, {56.f, 44.f}}, "", 18.f);
    back.picture = "arrow_left";
    back.onClick = [target] { target->Turn(-1); };
    auto& on = paperButton(w, "PageOn", paper, {Anchor::BottomLeft, {kMargin + 66.f, -22.f}, {56.f, 44.f}}, "", 18.f);
    on.picture = "arrow_right";
    on.onClick = [target] { target->Turn(1); };
    auto& keys = ink(label(w, "Keys", paper, {Anchor::Bottom, {0.f, -30.f}, {700.f, 30.f}},
                           "A / D TURN THE PAGE.  W / S SCROLL.  J CLOSES.", 16.f),
                     kFaintInk);
    keys.style = eng::FontStyle::Italic;
    auto& close = paperButton(w, "Close", paper, {Anchor::BottomRight, {-kMargin, -22.f}, {160.f, 44.f}}, "CLOSE", 18.f);
    close.onClick = [target] { target->Close(); };

    book.Screen = &screen;
    book.Body = &body.object();
    book.Heading = &heading;
    book.List = &list;
    book.Empty = &empty;
    book.Next = &next;
    book.More = &more;
    book.MapPage = &map.object();
    empty.object().setActive(false);
    next.object().setActive(false);
    more.object().setActive(false);
    map.object().setActive(false);
    // The screen is switched off, not the root: the panel's own object stays active and can show
    // it again, while the focus group, a child of the screen, goes off with it.
    screen.setActive(false);
}

}  // namespace tolvane
