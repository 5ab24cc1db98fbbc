// Every label, button and toggle text of every screen keeps within the room
// it is given, measured with the window's own fonts and layout, at every
// window size the settings offer: the HUD, the dialogue panel with each line
// and answer of the cast, the notice, the satchel, the end screens, the story
// and the tutorial, the pause panel, each page of the casebook full, and each
// page of the menu.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/imgui_ui.h"
#include "content/scene_tolvane.h"
#include "dialogue/Cast.h"
#include "dialogue/DialogueUI.h"
#include "dialogue/riddleController.h"
#include "engine/core/object.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "game/Casebook.h"
#include "game/Game.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "tests/support/game_scene.h"
#include "tests/support/temp_dir.h"
#include "ui/CasebookPanel.h"
#include "ui/CityMapPage.h"
#include "ui/GameSettings.h"
#include "ui/PausePanel.h"
#include "ui/StorryUIScript.h"
#include "ui/UIControllStript.h"
#include "ui/UIMain.h"
#include "world/RoomController.h"

namespace {

// The window's fonts, built once for the whole run.
const tolvane::app::UiPainter& painter() {
    // The painter is made by the first call and kept in a function static, so later tests reuse
    // one ImGui context and one set of fonts. The pointer is not deleted and stays valid for the
    // whole run.
    static tolvane::app::UiPainter* p = [] {
        // The context has to exist before GetIO() is called, and Build() has to follow the
        // loading: it turns the loaded fonts into glyph sizes, so texts can be measured although
        // no window is open.
        ImGui::CreateContext();
        auto* made = new tolvane::app::UiPainter;
        made->loadFonts();
        ImGui::GetIO().Fonts->Build();
        return made;
    }();
    return *p;
}

// Walks up from the object and puts each parent's name in front, so a text `Label` under `Panel`
// under `Canvas` comes out as `Canvas/Panel/Label`. It tells controls with the same name apart in
// a failure message.
std::string pathOf(const eng::Object& o) {
    std::string path = o.name();
    for (const eng::Object* up = o.parent(); up; up = up->parent()) path = up->name() + "/" + path;
    return path;
}

class TextFit : public testing_support::GameScene {
protected:
    void SetUp() override {
        // Called for its effect alone: the fonts are built before a scene is loaded or a text
        // measured.
        painter();
        // The override is program-wide and outlives this fixture, so TearDown has to clear it, or
        // the next test would go on using this test's folder.
        eng::io::setPersistentDataPathOverride(dir.path());
    }
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // Every shown text of the screen `what`, at every offered size: within
    // its room and on the screen. Half a pixel for rounding.
    void expectAllFit(const std::string& what) {
        // With the slack, a text from x 100 that is 200 wide still passes in a room from 100 that
        // is 199.6 wide: it ends at 300, and 299.6 + 0.5 is 300.1.
        constexpr float kSlack = 0.5f;
        for (const Resolution& res : kResolutions) {
            const eng::Vec2 screen{static_cast<float>(res.width), static_cast<float>(res.height)};
            int texts = 0;
            // The layout is computed afresh for each size from the present state of the screen, so
            // one call checks all sizes without resizing a window. Controls for which the painter
            // gives no text box are passed over.
            for (const auto& placed : ui->layout(screen)) {
                const auto box = painter().textBox(*placed.control, placed.rect, placed.scale);
                if (!box) continue;
                ++texts;
                const eng::ScreenRect& t = box->text;
                const eng::ScreenRect& room = box->room;
                const bool within = t.x >= room.x - kSlack && t.y >= room.y - kSlack &&
                                    t.x + t.w <= room.x + room.w + kSlack && t.y + t.h <= room.y + room.h + kSlack;
                const bool onScreen = t.x >= -kSlack && t.y >= -kSlack && t.x + t.w <= screen.x + kSlack &&
                                      t.y + t.h <= screen.y + kSlack;
                // An expectation, not an assertion, so one run lists each text that does not fit
                // instead of stopping at the first.
                EXPECT_TRUE(within && onScreen)
                    << what << " at " << res.width << "x" << res.height << ": " << pathOf(placed.control->object())
                    << " takes " << t.w << "x" << t.h << " at " << t.x << "," << t.y << " in " << room.w << "x"
                    << room.h << " at " << room.x << "," << room.y << (onScreen ? "" : ", off the screen");
            }
            // Guards against an empty check: if the screen was not shown, the loop would find
            // nothing to measure and the test would pass without having looked at it.
            EXPECT_GT(texts, 0) << what;
        }
    }

    testing_support::TempDir dir;
};

// Loads the game scene and keeps plain pointers to the parts the tests drive. The scene owns those
// objects; the pointers serve for one test.
class GameTextFit : public TextFit {
protected:
    void SetUp() override {
        TextFit::SetUp();
        loadGameScene();
        pc = w().findObjectOfType<PlayerController>();
        hud = w().findObjectOfType<UIControllStript>();
        // A failed assertion in SetUp keeps gtest from running the test body, so the tests below
        // use these pointers without checking them again.
        ASSERT_TRUE(pc && hud && pc->dialogueUI);
        panel = pc->dialogueUI.get();
    }
    PlayerController* pc = nullptr;
    UIControllStript* hud = nullptr;
    DialogueUI* panel = nullptr;
};

TEST_F(GameTextFit, TheHudWithTheSatchelOpenTheGunAndTheNotice) {
    // The state is written straight into the components instead of being played for. UpdateUI has
    // to come after it, so that the HUD is refreshed with the full satchel, the gun and its
    // bullets in place.
    pc->riddleC->BouncePasswordfound = true;
    pc->riddleC->SavePasswordfound = true;
    pc->riddleC->MoneyFound = 3;
    pc->CarryingBox = true;
    pc->GunCollected = true;
    pc->GunCurrBullets = 6;
    *pc->ActiveItems = {Items::Healthpack, Items::Box,   Items::Notepad,   Items::Money,
                        Items::Vinyl,      Items::Evidence, Items::Healthpack};
    pc->Inventory->ToggleInv();
    pc->UpdateUI();
    panel->NotPossibleDisplay();
    expectAllFit("the HUD");
}

TEST_F(GameTextFit, EveryAnswerLineAndNameOfTheCast) {
    auto show = [](const eng::Ref<eng::Object>& o, bool on) { o->setActive(on); };
    for (const CastClass& cast : CastClasses()) {
        SCOPED_TRACE(std::string(cast.name));
        // The character is made outside the scene; only its texts are needed. EnsureStages comes
        // before `dialogues` is read, because the loop goes over the stages it provides.
        auto character = cast.make();
        character->EnsureStages();
        for (const DialoguePtr& stage : character->dialogues) {
            if (stage->HasChoices()) {
                panel->ShowDialogueChoices(*stage);
                expectAllFit(std::string(cast.name) + "'s answers");
                show(panel->SelectPanel, false);
            }
            show(panel->BGPanel, true);
            show(panel->PlayerBubble, true);
            // The panel's parts are switched on by hand and the text is set directly, so each line
            // is measured without playing the conversation that leads to it.
            panel->DialogueText->object().setActive(true);
            for (const auto& exchange : stage->Sentences)
                for (const std::string& line : exchange) {
                    panel->DialogueText->text = eng::upperCase(line);
                    expectAllFit(std::string(cast.name) + "'s line \"" + line + "\"");
                }
            panel->NPCName->text = std::string(character->SpeakerName());
            // Two passes, first with the detective's icon and then with the character's, since one
            // of the two is shown at a time.
            for (bool player : {true, false}) {
                show(panel->PlayerIcon, player);
                show(panel->NPCIcon, !player);
                expectAllFit(std::string(cast.name) + "'s name plates");
            }
            // What this stage switched on is switched off again; otherwise the answers of the next
            // stage would be measured on top of it.
            show(panel->PlayerIcon, false);
            show(panel->NPCIcon, false);
            show(panel->PlayerBubble, false);
            show(panel->BGPanel, false);
        }
    }
}

TEST_F(GameTextFit, EachEndScreenWithItsHeadlinePromptAndWayBack) {
    for (int id : {1, 2, 3}) {
        hud->GameOverScreen(id);
        driver.run(3.1);
        // The prompt is switched on directly after the wait, so it is measured whether or not the
        // screen has brought it up by then.
        pc->DeathCountinueTxt->setActive(true);
        expectAllFit("end screen " + std::to_string(id));
    }
}

TEST_F(GameTextFit, TheStoryTypedOutAndTheTutorial) {
    hud->ShowStory();
    auto* story = hud->storyScreen->getComponent<StorryUIScript>();
    ASSERT_NE(story, nullptr);
    // Skip stands in for waiting until the typing is done, so the full text is measured and not
    // its first letters.
    story->Skip();
    expectAllFit("the story");
    hud->StoryScip();
    hud->ShowTut();
    expectAllFit("the tutorial");
}

TEST_F(GameTextFit, ThePausePanelAndItsSettingsPage) {
    auto* pause = w().findObjectOfType<PausePanel>();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->Pause());
    // One frame passes after each change so that the panel's own update has run before its texts
    // are measured.
    driver.step();
    expectAllFit("the pause panel");
    pause->ShowSettings();
    driver.step();
    expectAllFit("the pause's settings");
}

// The casebook as full as a case makes it: every step and exhibit, every
// line of the cast heard (the clues among them), everyone met in the room of
// the longest name; each page scrolled through entry by entry.
TEST_F(GameTextFit, EveryPageOfTheCasebookFullAndScrolledThrough) {
    // A reference to the game's own book, not a copy: the panel opened below has to show what the
    // loops write here.
    Casebook& book = w().findObjectOfType<Game>()->casebook;
    for (const CastClass& cast : CastClasses()) {
        auto character = cast.make();
        character->EnsureStages();
        const std::string who(character->SpeakerName());
        book.NoteMet(who, 29, 19, "informant_hideaway");
        for (const DialoguePtr& stage : character->dialogues)
            for (const auto& exchange : stage->Sentences)
                for (const std::string& line : exchange) {
                    book.NoteChoice();
                    // The same line is noted once for the detective and once for the character, so
                    // each text appears beside both names.
                    book.NoteLine(cast.name, Casebook::kDetective, eng::upperCase(line));
                    book.NoteLine(cast.name, who, eng::upperCase(line));
                }
    }
    book.NoteMet("A MAN WHOSE NAME NOBODY IN TOWN COULD SPELL", 0, 0, "gang_headquarters");
    // Short lines broken by hand: each break is a line of its own.
    book.NoteLine("npc1", "A STRANGER", "YES.\nNO.\nMAYBE.\nWHO KNOWS.");
    // The book is synced twice, first with the finds and then with what follows from them, so the
    // steps arrive in two rounds as in a case being worked. Fields not named here keep their
    // defaults.
    Casebook::Story story{.bouncerPassword = true, .savePassword = true, .platteFound = true, .money = 1};
    book.Sync(story);
    story.armorPassed = story.informantPaid = story.saveOpened = story.caseClosed = true;
    book.Sync(story);
    ASSERT_FALSE(book.Clues().empty());

    hud->StoryFinish();
    hud->HideTut();
    auto* panel = CasebookOf(w());
    ASSERT_TRUE(panel && panel->Open(CasebookPanel::Page::Case));
    for (int page = 0; page < CasebookPanel::kPages - 1; ++page) {
        panel->ShowPage(static_cast<CasebookPanel::Page>(page));
        ASSERT_GT(panel->Entries(), 0) << page;
        // Goes back by as many entries as the page has, which reaches the top from wherever the
        // page opened.
        panel->Scroll(-panel->Entries());
        // The page is measured before the test for the end, so the last position counts too. With
        // LastTop() at 2, the positions 0, 1 and 2 are measured and then the loop ends.
        for (;;) {
            expectAllFit("casebook page " + std::to_string(page) + " from entry " + std::to_string(panel->TopEntry()));
            if (panel->TopEntry() >= panel->LastTop()) break;
            panel->Scroll(1);
        }
    }
}

// The city map with every shipped set walked, each marked every way, on
// one page: the longest names side by side.
TEST_F(GameTextFit, TheCityMapWithEveryRoomNamedAndMarked) {
    hud->StoryFinish();
    hud->HideTut();
    auto* map = CasebookOf(w());
    auto* rc = w().findObjectOfType<RoomController>();
    ASSERT_TRUE(map && rc && map->MapPage && map->Open(CasebookPanel::Page::Map));
    std::vector<std::string> sets;
    for (const auto* list : {&rc->EmptyDekosets, &rc->EnemyDekosets, &rc->SpecialDekosets, &rc->NPCDekosets,
                             &rc->SpezailRooms})
        for (const auto& t : *list)
            if (t && std::find(sets.begin(), sets.end(), t->name()) == sets.end()) sets.push_back(t->name());
    // A page full at a time, the last one with the rest.
    const size_t perPage = citymap::kColumnsShown * citymap::kRowsShown;
    // Each round fills one page of the map. With three columns shown, for example, the fifth set
    // of a page (offset 4) lands in column 10 + 4 % 3 = 11 and row 5 + 4 / 3 = 6.
    for (size_t first = 0; first < sets.size(); first += perPage) {
        // A new book for each page, so the rooms of the page before do not show up again.
        Casebook book;
        for (size_t i = first; i < std::min(sets.size(), first + perPage); ++i) {
            const auto column = static_cast<int32_t>(10 + (i - first) % citymap::kColumnsShown);
            const auto row = static_cast<int32_t>(5 + (i - first) / citymap::kColumnsShown);
            book.NoteVisit(column, row, sets[i], 15, true);
            book.NoteMet("SOMEONE", column, row, sets[i]);
        }
        const std::string shown = buildCityMap(w(), *map->MapPage, book, {10, 5});
        // Shows that the first room really carries the marks; without them a shorter label would
        // be measured.
        EXPECT_NE(shown.find(": YOU ARE HERE, PEOPLE, OPPONENTS"), std::string::npos);
        driver.step();
        expectAllFit("the city map");
    }
}

class MenuTextFit : public TextFit {
protected:
    void SetUp() override {
        TextFit::SetUp();
        tolvane::registerScenes(w(), {.seed = 5});
        w().loadSceneNow(tolvane::kMenuScene);
        // Runs just past the wait of a first start, after which the main panel has to be up; the
        // assertion below checks it.
        driver.run(UIMain::kFirstStartWait + 0.1);
        menu = w().findObjectOfType<UIMain>();
        ASSERT_TRUE(menu && menu->MainMenu && menu->MainMenu->activeInHierarchy());
    }
    UIMain* menu = nullptr;
};

TEST_F(MenuTextFit, EveryPageOfTheMenu) {
    expectAllFit("the main panel");
    menu->ShowCredits();
    expectAllFit("the credits");
    menu->HideCredits();
    menu->ShowMorvek();
    expectAllFit("who's who");
    menu->HideMorvek();
    menu->Sicherheitsabfrage->setActive(true);
    expectAllFit("the question before a new game");
    menu->Sicherheitsabfrage->setActive(false);
    eng::Object* settings = w().find("ButtonSettings");
    ASSERT_NE(settings, nullptr);
    // The handler is called directly, so no pointer has to be moved onto the button. The settings
    // come last because nothing here closes them again.
    settings->getComponent<eng::UiButton>()->onClick();
    driver.step();
    expectAllFit("the settings");
}

TEST_F(MenuTextFit, TheLoadingAndSaveNotes) {
    menu->MainMenu->setActive(false);
    menu->Loading->setActive(true);
    eng::UiText* label = nullptr;
    // Picks the text among the children of the note; with several, the last one would be used. The
    // three messages are then put into that one label.
    for (eng::Object* c : menu->Loading->children())
        if (auto* t = c->getComponent<eng::UiText>()) label = t;
    ASSERT_NE(label, nullptr);
    for (std::string text : {std::string("Game Saved..."), std::string(UIMain::kSaveFailedText), std::string("LOADING...")}) {
        label->text = text;
        expectAllFit("the note \"" + text + "\"");
    }
}

}  // namespace
