#include "ui/UIMain.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "game/Game.h"
#include "ui/ScreenTrace.h"
#include "ui/Shown.h"

namespace {

eng::UiText* labelOf(const eng::Ref<eng::Object>& o) { return o ? o->getComponentInChildren<eng::UiText>(true) : nullptr; }

void traceShown(eng::World& w, std::string_view name, const eng::Ref<eng::Object>& panel) {
    if (panel) TraceScreen(w, name, ShownText(*panel));
}

}  // namespace

bool UIMain::SaveFileExists() { return eng::io::fileExists(Game::SaveFilePath()); }

void UIMain::awake() {
    SetShown(MainMenu, false);

    // The instance that came back from the game scene goes, whatever the
    // save did: two would leave a stale LoadGame to be read. What it was
    // told on the way back comes over to this one.
    bool backFromGame = false;
    for (UIMain* other : world().findObjectsOfType<UIMain>(true)) {
        if (other == this) continue;
        backFromGame = true;
        Countinue = Countinue || other->Countinue;
        SaveSucceeded = other->SaveSucceeded;
        other->object().setActive(false);  // out of every look-up from now on
        world().destroy(other->object());
    }
    const bool saveExists = SaveFileExists();
    if (backFromGame && saveExists && loadText) loadText->text = "CONTINUE";
    world().dontDestroyOnLoad(object());

    // Both stay on the desktop: the menu is where the player quits, and the
    // extra panel has no other way in.
    SetShown(ExitButton, true);
    SetShown(MorvekButton, true);

    if (!saveExists && ButtonPlayLoad)
        if (auto* b = ButtonPlayLoad->getComponent<eng::UiButton>()) b->interactable = false;
    startCoroutine(StartUpWait(backFromGame));
}

eng::Task UIMain::StartUpWait(bool backFromGame) {
    if (!backFromGame) {
        co_await eng::WaitSeconds(kFirstStartWait);
        ShowMainMenu();
        co_return;
    }
    SetShown(MainMenu, false);
    SetShown(Loading, true);
    const std::string text = SaveSucceeded ? "Game Saved..." : std::string(kSaveFailedText);
    if (auto* label = labelOf(Loading)) label->text = text;
    TraceScreen(world(), SaveSucceeded ? "saved" : "save-failed", text);
    co_await eng::WaitSeconds(kBackFromGameWait);
    ShowMainMenu();
    SetShown(Loading, false);
}

void UIMain::ShowMainMenu() {
    SetShown(MainMenu, true);
    traceShown(world(), "menu", MainMenu);
}

void UIMain::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input || !input->getKeyDown("Escape")) return;
    if (Shown(MorvekPlane)) HideMorvek();
    if (Shown(Credits)) HideCredits();
    // The confirmation too, as its cancel.
    if (Shown(Sicherheitsabfrage)) AbortNewGame();
}

void UIMain::NewGame() {
    if (SaveFileExists())
        Open(Sicherheitsabfrage, "confirm");
    else
        Load(false);
}

void UIMain::AbortNewGame() { Close(Sicherheitsabfrage); }

void UIMain::Load(bool _load) {
    const std::string text = "LOADING...";
    if (auto* label = labelOf(Loading)) label->text = text;
    SetShown(Sicherheitsabfrage, false);
    SetShown(VersionsNumber, false);
    SetShown(MainMenu, false);
    SetShown(Loading, true);
    TraceScreen(world(), "loading", text);
    LoadGame = _load;
    world().loadScene(kGameSceneName);
}

void UIMain::ShowCredits() {
    if (!Credits) return;
    std::vector<eng::Object*> pending{Credits.get()};
    while (!pending.empty()) {
        eng::Object* o = pending.back();
        pending.pop_back();
        for (eng::UiText* t : o->getComponents<eng::UiText>()) t->text = eng::upperCase(t->text);
        pending.insert(pending.end(), o->children().begin(), o->children().end());
    }
    Open(Credits, "credits");
}

void UIMain::HideCredits() { Close(Credits); }

void UIMain::ShowMorvek() { Open(MorvekPlane, "extra"); }

void UIMain::HideMorvek() { Close(MorvekPlane); }

// A panel shows in the main panel's place, and closing it brings that back.
void UIMain::Open(const eng::Ref<eng::Object>& panel, std::string_view screen) {
    SetShown(MainMenu, false);
    SetShown(panel, true);
    traceShown(world(), screen, panel);
}

void UIMain::Close(const eng::Ref<eng::Object>& panel) {
    SetShown(panel, false);
    ShowMainMenu();
}

void UIMain::ExitGame() { world().quit(); }
