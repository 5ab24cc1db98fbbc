/*
 * Runs the game scene's overlays and the ways out of it. For a new game start() opens the story,
 * whose end opens the tutorial; update() hands Space and Return to whichever of the two is
 * showing. GameStartTUT carries the fact of a new game from start() to StoryFinish(). Both ways
 * home end in LeaveForMenu(), which writes the result of the save into the surviving menu
 * controller before the scene changes.
 */
#include "ui/UIControllStript.h"

#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "ui/GameOverScript.h"
#include "ui/StorryUIScript.h"
#include "ui/ScreenTrace.h"
#include "ui/Shown.h"
#include "ui/StoredSettings.h"
#include "ui/UIMain.h"

namespace {

// Kept in normal spelling here; ShowTut() turns it into upper case as it fills the label.
constexpr std::string_view kSaveNote =
    "There is only one memory slot. When you start the adventure, it will be created and when you switch to the "
    "menu or exit the app, it will be saved. You can continue the game in the main menu or start a new adventure "
    "from the beginning.";

constexpr const char* kOnScreenKey = "onscreenbtn";  // 1: the walking buttons hidden, 0: shown


}  // namespace

// The flags must be set before loadScene(), because the new menu's awake() copies them from the
// old controller and then destroys it. Countinue is only ever raised here: false leaves an earlier
// true standing, while SaveSucceeded is overwritten each time.
void LeaveForMenu(eng::World& world, bool countinue, bool saved) {
    if (auto* menu = world.findObjectOfType<UIMain>()) {
        if (countinue) menu->Countinue = true;
        menu->SaveSucceeded = saved;
    }
    // The menu is build index 0 of the program; a run started straight into
    // the game (a test, a script) has none and ends here.
    if (world.hasScene(kMenuSceneName))
        world.loadScene(kMenuSceneName);
    else
        world.quit();
}

bool EndingSaveWritten(const eng::World& world) {
    const Game* game = world.findObjectOfType<Game>();
    return game && game->LastSaveWritten;
}

// The story opens only if a menu controller is there and its LoadGame is false; a continued game,
// or a run without a menu, goes straight to play. A walking button choice never stored reads as 0,
// which shows the buttons.
void UIControllStript::start() {
    if (!game) game = world().findObjectOfType<Game>();
    if (const UIMain* menu = world().findObjectOfType<UIMain>(); menu && !menu->LoadGame) {
        GameStartTUT = true;
        ShowStory();
    }
    // The touch layout everywhere; the keyboard works beside it.
    SetShown(mobileUIButton, true);
    SetShown(PCUIButton, false);
    // The player's last choice of the walking buttons stands.
    ShowOnScreenButtons(StoredSetting(kOnScreenKey, 0.f) != 1.f);
}

void UIControllStript::update() {
    if (pressToPlayText) {
        const double t = world().time().time;
        // Maps the sine's -1 to 1 onto an alpha of 0 to 1. At a blinkSpeed of 4 one full blink
        // takes 2 pi / 4, about 1.6 seconds.
        pressToPlayText->color.a = static_cast<float>((std::sin(t * blinkSpeed) + 1.0) * 0.5);
    }
    const eng::Input* input = world().system<eng::Input>();
    if (!input || !(input->getKeyDown("Space") || input->getKeyDown("Return"))) return;
    // One press does one thing: the press that ends the story opens the tutorial, and the else
    // keeps it from closing that in the same frame.
    if (Shown(storyScreen))
        StoryScip();
    else if (Shown(tutScreen))
        HideTut();
}

bool UIControllStript::HoldsKeys() const {
    return Shown(storyScreen) || Shown(tutScreen);
}

void UIControllStript::ShowStory() {
    if (!storyScreen) return;
    storyScreen->setActive(true);
    auto* story = storyScreen->getComponent<StorryUIScript>();
    if (!story) return;
    story->startStory();
    TraceScreen(world(), "story", story->story);
}

// textFinish has to be read before Skip(), which completes the text; read afterwards, the first
// press could already close the story. A screen without the script counts as finished and closes
// at once.
void UIControllStript::StoryScip() {
    auto* story = storyScreen ? storyScreen->getComponent<StorryUIScript>() : nullptr;
    // Typed out already: this press closes. Still typing: it completes the text.
    const bool finished = !story || story->textFinish;
    if (story) story->Skip();
    if (finished) StoryFinish();
}

// ShowTut() brings up the continue prompt itself, so it is hidden only when no tutorial follows.
// Clearing the flag keeps a later story from opening the tutorial again.
void UIControllStript::StoryFinish() {
    SetShown(storyScreen, false);
    if (GameStartTUT)
        ShowTut();
    else if (pressToPlayText)
        pressToPlayText->object().setActive(false);
    GameStartTUT = false;
}

void UIControllStript::ShowTut() {
    SetShown(tutScreen, true);
    SetShown(MobielTuTBackGround, true);
    SetShown(PCtutBackGround, false);
    if (SaveText) SaveText->text = eng::upperCase(kSaveNote);
    ShowContinueText();
    TraceScreen(world(), "tutorial", tutScreen ? ShownText(*tutScreen) : std::string());
}

void UIControllStript::HideTut() {
    SetShown(tutScreen, false);
    if (pressToPlayText) pressToPlayText->object().setActive(false);
}

void UIControllStript::ShowContinueText() {
    if (pressToPlayText) pressToPlayText->object().setActive(true);
}

void UIControllStript::HomeScene() {
    eng::log::error("Clicked Home Screen Button");
    const auto* detective = world().findObjectOfType<PlayerController>(true);
    if (detective && detective->PlayerCurrHP <= 0) return;
    // An ending's save stands; its screen has its own way back.
    if (detective && detective->GameOver) return;
    eng::log::error("Ready to save!");
    if (!game) game = world().findObjectOfType<Game>();
    // False without a Game as well as after a failed save. The way to the menu goes on in both
    // cases, and the menu shows the failure.
    const bool saved = game && game->GameSave();
    eng::log::error("Saved game!");
    eng::log::error("Load Scene 0");
    LeaveForMenu(world(), true, saved);
}

void UIControllStript::DeathHomeScene() { LeaveForMenu(world(), true, EndingSaveWritten(world())); }

void UIControllStript::GameOverScreen(int _endID) {
    // Every ending passes here, the closed case directly: one ending per game.
    if (auto* detective = world().findObjectOfType<PlayerController>(true)) detective->MarkEndingBegun();
    if (auto* sting = object().getComponent<eng::AudioSource>()) sting->play();
    if (EndScreen) EndScreen->setActive(true);
    eng::log::info("endid" + std::to_string(_endID));
    if (auto* screen = EndScreen ? EndScreen->getComponent<GameOverScript>() : nullptr) screen->startStory(_endID);
}

// Stores the state about to come, so it must run before the flip: with the buttons showing,
// bOnScreenActive is true and 1 is written, which start() reads as hidden; then they are hidden.
void UIControllStript::toggleOnScreenButton() {
    StoreSetting(world(), kOnScreenKey, bOnScreenActive ? 1.f : 0.f);
    ShowOnScreenButtons(!bOnScreenActive);
}

// Keeps picture, buttons and flag in step. It stores nothing, so start() can use it without
// writing the setting back.
void UIControllStript::ShowOnScreenButtons(bool on) {
    if (UIButtonMovement)
        if (auto* button = UIButtonMovement->getComponent<eng::UiButton>()) button->picture = on ? KeyboardSp : MouseSp;
    SetShown(PlayerMovementOnScreenBTN, on);
    bOnScreenActive = on;
}
