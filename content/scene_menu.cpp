/*
 * Builds the main menu in code: camera, canvas with backdrop and street sound, main panel,
 * confirmation, credits, case file and loading panel. buildMenuScene creates two inactive roots,
 * the canvas and the holder of the UIMain controller, and passes both to the builders. These
 * create their panels under the canvas, give the buttons callbacks that call UIMain, and store the
 * parts it needs in its fields. Only when all of that is wired are the two roots switched on, the
 * controller's first. The panels other than the main one start hidden.
 */
#include "content/scene_menu.h"

#include <initializer_list>
#include <string>

#include "content/settings_panel.h"
#include "content/ui_parts.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/render.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "ui/MainMenu.h"
#include "ui/UIMain.h"
#include "ui/UIScript.h"
#include "ui/audioScript.h"

namespace tolvane {
namespace {

using eng::Anchor;
using eng::UiRect;

// The quieter tone for secondary lines: the subtitle, the version and the note above the list of
// libraries.
const eng::Color kDimText{0.8f, 0.7f, 0.52f, 1.f};

eng::Object& panel(eng::World& w, const char* name, eng::Object& parent, UiRect rect) {
    return image(w, name, &parent, rect, "panel", false);  // lets presses through
}

// The menu's labels may wrap and take a style; otherwise as the HUD's.
eng::UiText& label(eng::World& w, const char* name, eng::Object& parent, UiRect rect, std::string text, float size,
                   eng::FontStyle style = eng::FontStyle::Regular, Anchor align = Anchor::Center) {
    // The qualified name reaches the shared helper in namespace tolvane; a plain `label` would
    // find this function first, which hides the other.
    auto& t = tolvane::label(w, name, parent, rect, std::move(text), size, align);
    t.style = style;
    // On by default here, so labels that must stay on one line, such as the faces laid over
    // buttons, switch it off again.
    t.wrap = true;
    return t;
}

eng::UiButton& button(eng::World& w, const char* name, eng::Object& parent, UiRect rect, std::string text,
                      std::function<void()> onClick) {
    auto& b = w.createObject(name, &parent).addComponent<eng::UiButton>();
    b.rect = rect;
    b.label = std::move(text);
    // The labels laid over the load and sound buttons pass the same size, so that all rows look
    // alike; change them together.
    b.fontSize = 26.f;
    // May be empty at first: the sound button gets its callback only after its script exists.
    b.onClick = std::move(onClick);
    return b;
}

// A panel whose buttons the keys reach; `first` takes the focus first.
eng::UiFocusGroup& keys(eng::Object& panel, eng::UiButton* first = nullptr) {
    auto& g = panel.addComponent<eng::UiFocusGroup>();
    // Without `first` the group keeps its own starting choice.
    if (first) g.first = first;
    return g;
}

// A step of 64 with buttons 52 high leaves a gap of 12 between rows.
constexpr float kButtonW = 380.f, kButtonH = 52.f, kButtonStep = 64.f;
// Rows count from 0. Row 6, the last in use, starts at 34 + 6 * 64 = 418 and ends at 470, which
// leaves the same 34 below it in the panel of 504. An eighth row would end at 534, so the panel
// would have to grow first.
UiRect stacked(int row) {
    return {Anchor::Top, {0.f, 34.f + static_cast<float>(row) * kButtonStep}, {kButtonW, kButtonH}};
}

void buildMainPanel(eng::World& w, eng::Object& canvas, UIMain& ui) {
    eng::Object& main = panel(w, "MainMenu", canvas, {Anchor::Center, {0.f, 88.f}, {460.f, 504.f}});
    // The callbacks keep this pointer, so the UIMain must live as long as the buttons can be
    // pressed.
    UIMain* menu = &ui;
    button(w, "ButtonNewGame", main, stacked(0), "NEW GAME", [menu] { menu->NewGame(); });
    // Load(true) belongs to the saved game; the confirmation's START ANEW calls the same method
    // with false. The button's own label stays empty because LoadText lies over it.
    auto& load = button(w, "ButtonPlayLoad", main, stacked(1), "", [menu] { menu->Load(true); });
    // Its label is a label of its own, for the controllers that rename it.
    auto& loadText = label(w, "LoadText", load.object(), {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}}, "LOAD GAME", 26.f);
    // Taken from the button, so the separate label cannot drift from the colour of the others.
    loadText.color = load.labelColor;
    loadText.wrap = false;
    loadText.buttonFace = true;
    auto& script = loadText.object().addComponent<UIScript>();
    script.UIMain = menu;
    // This and ui.loadText below point to the same label, so a new text set through either shows
    // on the button.
    script.loadText = &loadText;
    button(w, "ButtonCredits", main, stacked(2), "CREDITS", [menu] { menu->ShowCredits(); });
    auto& extra = button(w, "MorvekButton", main, stacked(3), "WHO\u2019S WHO", [menu] { menu->ShowMorvek(); });

    // Made without label or callback: the two faces below supply the text, and the callback needs
    // the audioScript, which sits on this very button and so can only be added afterwards.
    auto& sound = button(w, "ButtonSound", main, stacked(4), "", {});
    auto& toggle = sound.object().addComponent<audioScript>();
    audioScript* target = &toggle;
    sound.onClick = [target] { target->toggleAudio(); };
    // A face for each state: an icon and a label in the buttons' face, over the button.
    auto face = [&](const char* name, const char* picture, const char* text) {
        // Child of the button, so it is laid out within it and hidden along with it. Both faces
        // cover the same spot, so only one should be active at a time.
        eng::Object& o = w.createObject(name, &sound.object());
        auto& icon = w.createObject("Icon", &o).addComponent<eng::UiImage>();
        icon.rect = {Anchor::Left, {24.f, 0.f}, {40.f, 40.f}};
        icon.picture = picture;
        icon.color = sound.labelColor;
        // The icon lies over the button and would otherwise take the press meant for it.
        icon.blocksPointer = false;
        auto& t = label(w, "Text", o, {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}}, text, 26.f);
        t.color = sound.labelColor;
        t.wrap = false;
        t.buttonFace = true;
        return &o;
    };
    toggle.activeSound = face("activeSound", "sound_on", "SOUND ON");
    toggle.mutedSound = face("mutedSound", "sound_off", "SOUND OFF");
    // The scene starts with the sound-on face showing; without this line both texts would be drawn
    // over each other.
    toggle.mutedSound->setActive(false);

    button(w, "ButtonSettings", main, stacked(5), "SETTINGS", settingsOpener(w, canvas, main));
    auto& exit = button(w, "ExitButton", main, stacked(6), "EXIT", [menu] { menu->ExitGame(); });

    // The keys start on LOAD GAME, the second row, not on the top one.
    keys(main, &load);
    // UIMain reaches the panel and buttons through these pointers, so they must be set before its
    // holder is switched on.
    ui.MainMenu = &main;
    ui.loadText = &loadText;
    ui.ButtonPlayLoad = &load.object();
    ui.MorvekButton = &extra.object();
    ui.ExitButton = &exit.object();
}

void buildConfirmation(eng::World& w, eng::Object& canvas, UIMain& ui) {
    eng::Object& ask = panel(w, "Sicherheitsabfrage", canvas, {Anchor::Center, {0.f, 40.f}, {760.f, 320.f}});
    label(w, "Question", ask, {Anchor::Top, {0.f, 40.f}, {680.f, 50.f}}, "OPEN A NEW CASE?", 40.f,
          eng::FontStyle::Bold)
        .color = kBrassText;
    label(w, "Warning", ask, {Anchor::Top, {0.f, 104.f}, {660.f, 90.f}},
          "THE NEW CASE TAKES THE ONE SAVE SLOT. THE CASE FILE SAVED NOW WILL BE LOST.", 24.f);
    UIMain* menu = &ui;
    // Buttons 300 wide, centred 170 to either side, run from 20 to 320 off the middle: a gap of 40
    // between them and 60 to the panel's edge on each side.
    button(w, "Accept", ask, {Anchor::Bottom, {-170.f, -36.f}, {300.f, 56.f}}, "START ANEW",
           [menu] { menu->Load(false); });
    // Keeping the saved case is the safe choice, so the keys start there.
    auto& cancel = button(w, "Cancel", ask, {Anchor::Bottom, {170.f, -36.f}, {300.f, 56.f}}, "KEEP THE OLD CASE",
                          [menu] { menu->AbortNewGame(); });
    keys(ask, &cancel);
    // Switched off only after its parts are in place; UIMain gets the pointer and can show it from
    // there.
    ask.setActive(false);
    ui.Sicherheitsabfrage = &ask;
}

// A page in the main panel's place: a panel with its heading, between the
// subtitle and the version label, which it leaves clear.
eng::Object& page(eng::World& w, eng::Object& canvas, const char* name, float width, const char* heading) {
    // The height is fixed while the width is the caller's. The Back button takes 422 to 476 of
    // these 500, so a page's content should end above 422.
    eng::Object& p = panel(w, name, canvas, {Anchor::Center, {0.f, 52.f}, {width, 500.f}});
    label(w, "Heading", p, {Anchor::Top, {0.f, 22.f}, {width - 100.f, 50.f}}, heading, 42.f, eng::FontStyle::Bold)
        .color = kBrassText;
    return p;
}

// The page's way back, where its keys start; the page starts hidden.
void backButton(eng::World& w, eng::Object& page, std::function<void()> back) {
    // The page's only button, so the first focus and the way out are the same key press.
    auto& b = button(w, "Back", page, {Anchor::Bottom, {0.f, -24.f}, {260.f, 54.f}}, "BACK", std::move(back));
    keys(page, &b);
    page.setActive(false);
}

// The credits' labels are written as read; showing them sets them in upper case.
void buildCredits(eng::World& w, eng::Object& canvas, UIMain& ui) {
    // At 1120 wide the page reaches 560 to each side; the two columns below, 520 wide and centred
    // at 265, reach 525.
    eng::Object& credits = page(w, canvas, "Credits", 1120.f, "Credits");
    label(w, "Makers", credits, {Anchor::Top, {0.f, 76.f}, {900.f, 36.f}}, "Made by the Tolvane team", 28.f);
    label(w, "BuiltOn", credits, {Anchor::Top, {0.f, 118.f}, {900.f, 30.f}},
          "Built on free software, with thanks to its authors:", 22.f, eng::FontStyle::Italic)
        .color = kDimText;
    // Every library the program links (tests/run/credits.sh holds it to that),
    // and those it is built with.
    constexpr const char* kLeft[] = {
        "OGRE \u2014 MIT licence",
        "SDL2 \u2014 zlib licence",
        "OpenAL Soft \u2014 LGPL",
        "ALSA \u2014 LGPL",
        "libsndfile \u2014 LGPL",
        "Bullet Physics \u2014 zlib licence",
        "Recast & Detour \u2014 zlib licence",
        "Dear ImGui \u2014 MIT licence",
        "Fontconfig \u2014 MIT licence",
    };
    constexpr const char* kRight[] = {
        "pugixml \u2014 MIT licence",
        "nlohmann-json \u2014 MIT licence",
        "spdlog \u2014 MIT licence",
        "fmt \u2014 MIT licence",
        "GLM \u2014 MIT licence",
        "CLI11 \u2014 BSD 3-clause licence",
        "libcurl \u2014 curl licence",
        "Xlib \u2014 MIT licence",
        "URW and DejaVu fonts \u2014 free licences",
    };
    // `lines` is taken by reference to the array itself, so the loop knows its length and the two
    // columns may differ in size.
    auto column = [&](const char* name, const auto& lines, float x) {
        float y = 152.f;
        for (const char* line : lines) {
            label(w, name, credits, {Anchor::Top, {x, y}, {520.f, 30.f}}, line, 21.f);
            // Nine lines start at 152 and the ninth at 384, ending at 414, just above the Back
            // button at 422. A tenth would end at 443 and run into it, so a longer list needs a
            // smaller step or a taller page.
            y += 29.f;
        }
    };
    column("Library", kLeft, -265.f);
    column("Library", kRight, 265.f);
    UIMain* menu = &ui;
    backButton(w, credits, [menu] { menu->HideCredits(); });
    ui.Credits = &credits;
}

// The extra panel: who is who in the case file.
void buildCaseFile(eng::World& w, eng::Object& canvas, UIMain& ui) {
    eng::Object& file = page(w, canvas, "MorvekPlane", 1120.f, "THE CASE FILE: WHO\u2019S WHO");
    struct Entry {
        const char* who;
        const char* what;
    };
    // The heading's colour marks the names on the left; what is said of each stands in a wider
    // column that may wrap within its 48 units.
    constexpr Entry kCast[] = {
        {"DETECTIVE DREVIN", "ON THE TRAIL OF THE NATIONAL BANK ROBBERY"},
        {"THE GANGSTERS", "PULLED THE JOB; THEY SHOOT FIRST AND ASK NOTHING"},
        {"THE TWINS", "ONE OF THEM WILL HELP YOU; THE OTHER WANTS YOU DEAD"},
        {"THE INFORMANT", "SELLS WHAT HE KNOWS FOR THE PASSWORD AND THE MONEY"},
        {"THE BOUNCERS", "THE SKELETON AND THE MAN IN ARMOUR KEEP THE DOORS"},
        {"THE GRAMOPHONE", "A RECORD PLAYED NEAR THE START CLOSES THE CASE"},
    };
    float y = 84.f;
    for (const Entry& e : kCast) {
        label(w, "Who", file, {Anchor::TopLeft, {50.f, y}, {320.f, 48.f}}, e.who, 24.f, eng::FontStyle::Bold,
              Anchor::Left)
            .color = kBrassText;
        label(w, "What", file, {Anchor::TopLeft, {380.f, y}, {700.f, 48.f}}, e.what, 21.f, eng::FontStyle::Regular,
              Anchor::Left);
        // Six entries start at 84 and the sixth at 344, ending at 392. A seventh would end at 444
        // and reach into the Back button, which begins at 422.
        y += 52.f;
    }
    UIMain* menu = &ui;
    backButton(w, file, [menu] { menu->HideMorvek(); });
    ui.MorvekPlane = &file;
}

}  // namespace

// Expects to fill the world in one go: nothing is kept between calls, and a second call would
// create a second menu.
void buildMenuScene(eng::World& w) {
    eng::Object& camera = w.createObject("Main Camera");
    camera.setPosition({0.f, 2.f, -6.f});
    camera.addComponent<eng::Camera>();

    // Built while hidden, so that the controllers wake wired, the menu's
    // controller before its labels.
    eng::Object& canvas = w.createObject("MenuCanvas");
    canvas.setActive(false);
    canvas.addComponent<eng::UiCanvas>();
    auto& backdrop = canvas.addComponent<eng::UiImage>();
    backdrop.rect = {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}};
    backdrop.picture = "fade";
    auto& street = canvas.addComponent<eng::AudioSource>();
    // A world may come without an audio system. The source then stays without a clip, and the
    // MainMenu below gets a null audioMixer.
    if (auto* audio = w.system<eng::AudioSystem>()) street.setClip(audio->clip("street_ambience"));
    street.loop = true;
    street.volume = 0.35f;
    // Takes effect when the canvas is switched on at the end, by which time clip, loop and volume
    // are set.
    street.playOnAwake = true;
    canvas.addComponent<MainMenu>().audioMixer = w.system<eng::AudioSystem>();

    // Tall enough for the line the title's size takes, about the same middle.
    label(w, "Title", canvas, {Anchor::Top, {0.f, 29.f}, {1000.f, 100.f}}, "TOLVANE", 84.f, eng::FontStyle::Bold)
        .color = kBrassText;
    label(w, "Subtitle", canvas, {Anchor::Top, {0.f, 124.f}, {1000.f, 34.f}},
          "A DETECTIVE STORY OF THE 1920S UNDERWORLD", 24.f, eng::FontStyle::Italic)
        .color = kDimText;

    // A root of its own rather than a child of the canvas, so that it can be switched on before
    // the canvas is.
    eng::Object& holder = w.createObject("UIMain");
    holder.setActive(false);
    auto& ui = holder.addComponent<UIMain>();
    buildMainPanel(w, canvas, ui);
    auto& version = label(w, "VersionsNumber", canvas, {Anchor::BottomRight, {-24.f, -16.f}, {300.f, 30.f}},
                          "VERSION 1.0", 18.f, eng::FontStyle::Regular, Anchor::BottomRight);
    version.color = kDimText;
    ui.VersionsNumber = &version.object();
    buildConfirmation(w, canvas, ui);
    buildCredits(w, canvas, ui);
    buildCaseFile(w, canvas, ui);

    // UIMain gets the panel alone; its label starts empty, and no pointer to it is stored here.
    eng::Object& loading = panel(w, "Loading", canvas, {Anchor::Center, {0.f, 60.f}, {620.f, 130.f}});
    label(w, "LoadingText", loading, {Anchor::Stretch, {20.f, 10.f}, {1.f, 1.f}}, "", 34.f, eng::FontStyle::Bold)
        .color = kBrassText;
    loading.setActive(false);
    ui.Loading = &loading;

    // The order matters: the controller wakes first, with all its fields set, and then the scripts
    // under the canvas that point to it, such as the UIScript on the load label. The other way
    // round they would wake against a controller that is still inactive.
    holder.setActive(true);
    canvas.setActive(true);
}

}  // namespace tolvane
