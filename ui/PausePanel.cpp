#include "ui/PausePanel.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "player/PlayerController.h"
#include "ui/CasebookPanel.h"
#include "ui/ScreenTrace.h"
#include "ui/SettingsPanel.h"
#include "ui/Shown.h"
#include "ui/UIControllStript.h"

namespace {

PlayerController* detectiveOf(eng::World& world) { return world.findObjectOfType<PlayerController>(true); }

}  // namespace

void PausePanel::start() {
    if (!hud) hud = world().findObjectOfType<UIControllStript>();
}

bool PausePanel::Pause() {
    if (IsPaused()) return true;
    // An ending's sequences and screens run to their close; it has its own way back.
    if (const PlayerController* detective = detectiveOf(world()); detective && detective->GameOver) {
        eng::log::info("No pause once the case has come to an end");
        return false;
    }
    // The pause takes over from the open casebook (a lost focus, say).
    if (CasebookPanel* book = CasebookOf(world()); book && book->IsOpen()) book->Close();
    still_.Hold(world());
    SetShown(Screen, true);
    ShowPanel();
    return true;
}

void PausePanel::Resume() {
    if (!IsPaused()) return;
    const Page was = page_;
    page_ = Page::None;  // first: closing the settings must not show the panel again
    if (was == Page::Settings && Settings) Settings->Close();
    if (was == Page::Card && hud) {
        hud->HideTut();
        if (promptWasShown_) hud->ShowContinueText();
    }
    EndPause();
    if (PlayerController* detective = detectiveOf(world())) detective->CatchUpWalkingKeys();
    TraceScreen(world(), "game", "");
}

void PausePanel::EndPause() {
    SetShown(Screen, false);
    still_.Release(world());
}

void PausePanel::Open(Page page) {
    page_ = page;
    pageFrame_ = world().time().frameCount;
}

void PausePanel::ShowPanel() {
    SetShown(Fade, true);
    SetShown(Panel, true);
    Open(Page::Panel);
    TraceScreen(world(), "pause", Panel ? ShownText(*Panel) : std::string());
}

void PausePanel::ShowSettings() {
    if (page_ != Page::Panel || !Settings) return;
    SetShown(Panel, false);
    Open(Page::Settings);
    Settings->Show();
}

void PausePanel::SettingsClosed() {
    if (page_ == Page::Settings) ShowPanel();
}

void PausePanel::ShowHowToPlay() {
    if (page_ != Page::Panel || !hud) return;
    promptWasShown_ = hud->pressToPlayText && hud->pressToPlayText->object().activeSelf();
    // The card is the HUD's own screen, under the pause's fade: both step aside.
    SetShown(Panel, false);
    SetShown(Fade, false);
    Open(Page::Card);
    hud->ShowTut();
    // Its blinking stands with the game time; the prompt must be read.
    if (hud->pressToPlayText) hud->pressToPlayText->color.a = 1.f;
}

void PausePanel::CardClosed() {
    if (promptWasShown_ && hud) hud->ShowContinueText();
    ShowPanel();
}

void PausePanel::LeaveToMenu() {
    if (page_ != Page::Panel || !hud) return;
    // The scene goes, and this panel with it (onDestroy ends the pause).
    hud->HomeScene();
}

void PausePanel::Back() {
    switch (page_) {
        case Page::Panel: Resume(); break;
        case Page::Settings:
            if (Settings) Settings->Close();  // its onClose shows the panel
            break;
        case Page::Card:
            if (hud) hud->HideTut();
            CardClosed();
            break;
        case Page::None: break;
    }
}

void PausePanel::update() {
    const eng::Input* input = world().system<eng::Input>();
    if (!input) return;
    if (!IsPaused()) {
        // The open casebook's keys turn its pages only.
        if (input->getKeyDown("P")) {
            const CasebookPanel* book = CasebookOf(world());
            if (!(book && book->IsOpen())) Pause();
        }
        return;
    }
    // The card's own click screen closes it without a word to us.
    if (page_ == Page::Card && !(hud && Shown(hud->tutScreen))) CardClosed();
    // A key that just opened or changed a page has done its work.
    if (pageFrame_ == world().time().frameCount) return;
    if (input->getKeyDown("P")) {
        Resume();
        return;
    }
    if (page_ == Page::Card && (input->getKeyDown("Space") || input->getKeyDown("Return"))) {
        if (hud) hud->HideTut();
        CardClosed();
    }
}

void PausePanel::onApplicationPause(bool paused) {
    // The game has saved by now: it comes first in the engine order.
    if (paused) Pause();
}

void PausePanel::onDestroy() {
    if (IsPaused()) EndPause();
    page_ = Page::None;
}
