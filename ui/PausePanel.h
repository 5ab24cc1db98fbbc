#pragma once
// The game's pause: P (or the HUD's pause button) stops game time where it
// stands, and sound with it, and shows a panel of four buttons: RESUME,
// SETTINGS (the menu's settings panel), HOW TO PLAY (the tutorial card
// again) and LEAVE TO MENU (the HUD's way home: save and back). P again,
// RESUME, or Escape on the panel resume; Escape on the settings or the card
// goes back to the panel. Pausing writes nothing; once an ending has begun
// there is no pause. The application pause (focus lost, minimised) saves
// as before and then opens the panel. Built by content/hud.cpp.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "ui/GameStill.h"

namespace eng {
class Object;
}
class SettingsPanel;
class UIControllStript;

class PausePanel : public eng::ComponentOf<PausePanel> {
public:
    eng::Ref<eng::Object> Screen;  // shown while paused; its focus group keeps the keys from the game's panels
    eng::Ref<eng::Object> Fade;    // under Screen: the darkened game, taking every press meant for it
    eng::Ref<eng::Object> Panel;   // under Screen: the four buttons and their focus group
    eng::Ref<SettingsPanel> Settings;
    eng::Ref<UIControllStript> hud;  // the tutorial card and the way home

    // False, with one log line, once an ending has begun.
    bool Pause();
    void Resume();
    void ShowSettings();
    void ShowHowToPlay();
    void LeaveToMenu();
    // Escape: back to the panel from the settings or the card; on the panel, resume.
    void Back();
    // The settings panel closed by its own keys or button: the panel shows again.
    void SettingsClosed();

    bool IsPaused() const { return page_ != Page::None; }
    bool ShowsPanel() const { return page_ == Page::Panel; }

    bool runsWhilePaused() const override { return true; }
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

private:
    enum class Page { None, Panel, Settings, Card };
    void ShowPanel();
    void Open(Page page);
    void CardClosed();
    void EndPause();
    Page page_ = Page::None;
    uint64_t pageFrame_ = 0;   // the frame the page last changed: its keys are spent
    GameStill still_;  // game time and sound, while paused
    bool promptWasShown_ = false;  // the continue prompt showed before the card
};
