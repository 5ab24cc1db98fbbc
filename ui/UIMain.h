#pragma once
// The menu controller; it survives scene loads and tells the game scene
// whether to continue the saved game.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
class UiText;
}  // namespace eng

// The menu scene, which the end screen and the way home load by name.
inline constexpr const char* kMenuSceneName = "MainMenu";
// The game scene, which the menu opens.
inline constexpr const char* kGameSceneName = "Tolvane";

class UIMain : public eng::ComponentOf<UIMain> {
public:
    // The menu scene's panels; null once the game scene has replaced them.
    eng::Ref<eng::Object> MainMenu;
    eng::Ref<eng::Object> VersionsNumber;
    eng::Ref<eng::Object> Credits;  // its text labels are children
    eng::Ref<eng::UiText> loadText;  // the continue button's label
    eng::Ref<eng::Object> Loading;   // loading and status screen with one text label
    eng::Ref<eng::Object> Sicherheitsabfrage;  // asks before a new game replaces the save
    eng::Ref<eng::Object> ButtonPlayLoad;      // the continue button
    eng::Ref<eng::Object> ExitButton;
    eng::Ref<eng::Object> MorvekButton;
    eng::Ref<eng::Object> MorvekPlane;  // the extra panel
    bool Countinue = false;  // set by the game scene just before it returns to the menu
    bool LoadGame = false;   // continue the saved game when the game scene opens
    // Whether the game's last save before the return was written: the menu
    // says "Game Saved..." only then.
    bool SaveSucceeded = true;

    // Start-up wait before the main panel shows, and after a return from the game.
    static constexpr double kFirstStartWait = 4.0;
    static constexpr double kBackFromGameWait = 2.0;
    static constexpr std::string_view kSaveFailedText = "THE CASE FILE COULD NOT BE SAVED";

    // Wire the panels before the object first becomes active: this is when
    // it takes over from the instance that came back from the game.
    void awake() override;
    // Escape closes the extra panel, the credits and the confirmation.
    void update() override;

    void NewGame();
    // Opens the game scene: true continues the saved game, false starts anew.
    void Load(bool _load);
    void AbortNewGame();
    void ShowCredits();
    void HideCredits();
    void ShowMorvek();
    void HideMorvek();
    void ExitGame();

    // The single save slot exists.
    static bool SaveFileExists();

private:
    eng::Task StartUpWait(bool backFromGame);
    void ShowMainMenu();
    void Open(const eng::Ref<eng::Object>& panel, std::string_view screen);
    void Close(const eng::Ref<eng::Object>& panel);
};
