// The menu scene: its flows by keys and pointer, the way back from the game,
// the one menu controller that survives it, the sound button's stored
// setting, and the simpler controllers beside it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "game/Game.h"
#include "tests/support/game_scene.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/MainMenu.h"
#include "ui/Pictures.h"
#include "ui/StoredSettings.h"
#include "ui/SwitchLanguage.h"
#include "ui/UIMain.h"
#include "ui/audioScript.h"
#include "ui/GameSettings.h"

using nlohmann::json;

namespace {

// The labels of the main panel in their order, joined by line breaks and compared whole with the
// trace. The sound line follows the stored setting, so this text holds while SetUp's value of 0 is
// in place.
const std::string kMenuText = "NEW GAME\nLOAD GAME\nCREDITS\nWHO\u2019S WHO\nSOUND ON\nSETTINGS\nEXIT";

// Prepares the folder, the trace and the scenes but loads no scene. Each test chooses its own
// start, because a save has to be written before the menu opens if the menu is to find it.
class Menu : public testing_support::GameScene {
protected:
    void SetUp() override {
        // Comes before anything is written: from here on the save file lands in this test's own
        // temporary folder, which starts without one.
        eng::io::setPersistentDataPathOverride(dir.path());
        ASSERT_TRUE(trace->open((dir / "trace.jsonl").string()));
        // Zero stands for sound on. Storing it outright keeps a value from another test from
        // changing the menu's text.
        StoreSetting(w(), audioScript::kStoredKey, 0.f);
        // The seed is fixed so that the game scene does not vary by chance between runs.
        tolvane::registerScenes(w(), {.seed = 5});
    }
    // Clears the override for the tests that follow. gtest calls TearDown after a failed assertion
    // too, so a failing test does not leave its folder behind as the path.
    void TearDown() override { eng::io::setPersistentDataPathOverride({}); }

    // The menu as the program opens it, through its 4 s wait.
    void openMenu() {
        w().loadSceneNow(tolvane::kMenuScene);
        driver.run(UIMain::kFirstStartWait + 0.1);
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(shown(menu().MainMenu));
    }
    // Looks the controller up on each call instead of keeping a pointer, because a change of scene
    // can leave a different one in the world.
    UIMain& menu() {
        auto* m = w().findObjectOfType<UIMain>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    eng::Object& named(const char* name) {
        eng::Object* o = w().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    static bool shown(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }
    // Gives the name of the first button that is both focused and shown, so the focus flag of a
    // button on a hidden page does not count. The empty string means that no button has the focus.
    std::string focused() {
        for (eng::Object* o : w().allObjects())
            if (auto* b = o->getComponent<eng::UiButton>(); b && b->focused && b->shown()) return o->name();
        return "";
    }
    // Steps to the button with the keys (down, else up: the focus stops at
    // the ends), then presses it with Return.
    void pressByKeys(const char* name) {
        // Twelve taps are more than the main panel has buttons, so one run in either direction
        // crosses it. With a save, going from continue to new game first spends all twelve taps of
        // Down and rests on EXIT, then needs six of Up.
        for (const char* key : {"Down", "Up"})
            for (int i = 0; i < 12 && focused() != name; ++i) driver.tap(key);
        ASSERT_EQ(focused(), name);
        driver.tap("Return");
        // A frame more, so that a change of scene or page asked for by the press is done before
        // the test looks.
        driver.step();
    }
    // Reads the file again on each call, so the list grows during a test and its last element is
    // the latest screen reported.
    std::vector<json> screens() { return testing_support::traceEvents(dir / "trace.jsonl", "screen"); }
    std::vector<std::string> screenNames() {
        std::vector<std::string> out;
        for (const json& s : screens()) out.push_back(s["name"]);
        return out;
    }
    // A real save, written by a game.
    void saveAGame() {
        // Leaves the world in the game scene, so a test that wants the menu calls openMenu
        // afterwards.
        w().loadSceneNow(tolvane::kGameScene);
        driver.step();
        w().findObjectOfType<Game>()->GameSave();
        ASSERT_TRUE(UIMain::SaveFileExists());
    }
    // What the way home does: the game's save (or its failure), the flags, the menu.
    void backFromTheGame(bool saved) {
        ASSERT_EQ(w().sceneName(), tolvane::kGameScene);
        if (saved) w().findObjectOfType<Game>()->GameSave();
        // The flags are set before the change of scene, because the menu decides by them as it
        // opens which message to show. All controllers found get them, so it does not matter which
        // one is asked.
        for (UIMain* m : w().findObjectsOfType<UIMain>()) {
            m->Countinue = true;
            m->SaveSucceeded = saved;
        }
        // The change is asked for here and is complete after the next step, unlike loadSceneNow in
        // the helpers above. Index 0 is the menu, as the check below confirms.
        w().loadScene(0);
        driver.step();
        ASSERT_EQ(w().sceneName(), tolvane::kMenuScene);
        // The one that came back is out of every look-up at once, and gone a frame later.
        ASSERT_EQ(w().findObjectsOfType<UIMain>().size(), 1u);
        driver.step();
    }

    // A member rather than a local, so the folder still exists when TearDown clears the path that
    // points to it.
    testing_support::TempDir dir;
};

TEST_F(Menu, AFirstStartShowsTheMainPanelAfterFourSecondsWithNewGameFocusedAndContinueShut) {
    w().loadSceneNow(tolvane::kMenuScene);
    // Ends 0.1 s before the wait is over, and the 0.2 s after the early Return cross it. The key
    // press in between must have no effect.
    driver.run(UIMain::kFirstStartWait - 0.1);
    EXPECT_FALSE(shown(menu().MainMenu));
    driver.tap("Return");  // nothing to press yet
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    driver.run(0.2);
    EXPECT_TRUE(shown(menu().MainMenu));
    // With no save there is nothing to continue, so the button is shut and the focus falls to new
    // game.
    EXPECT_FALSE(menu().ButtonPlayLoad->getComponent<eng::UiButton>()->interactable);
    EXPECT_TRUE(shown(menu().ExitButton));
    EXPECT_TRUE(shown(menu().MorvekButton));
    EXPECT_TRUE(shown(menu().VersionsNumber));
    driver.step();
    EXPECT_EQ(focused(), "ButtonNewGame");
    // One event despite the many frames run: the menu reports itself when it appears, not while it
    // stays.
    ASSERT_EQ(screens().size(), 1u);
    EXPECT_EQ(screens()[0]["name"], "menu");
    EXPECT_EQ(screens()[0]["text"], kMenuText);
}

TEST_F(Menu, NewGameWithoutASaveOpensTheGameAtOnce) {
    openMenu();
    pressByKeys("ButtonNewGame");
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    // The controller outlives the change of scene, so it can still be asked here. False marks a
    // new game; the test for continue expects true.
    EXPECT_FALSE(menu().LoadGame);
    // The game scene's own screens may follow.
    const auto names = screenNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
              (std::vector<std::string>{"menu", "loading"}));
    EXPECT_EQ(screens()[1]["text"], "LOADING...");
    EXPECT_EQ(std::count(names.begin(), names.end(), "confirm"), 0);
}

struct CancelCase {
    const char* name;
    bool byEscape;
};

class Confirmation : public Menu, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Confirmation, NewGameOverASaveAsksFirstAndCancelLeavesTheMenuAsItWas) {
    // The order matters: the menu is opened after the save is written, so it finds the file and
    // starts with the focus on continue.
    saveAGame();
    openMenu();
    driver.step();
    EXPECT_EQ(focused(), "ButtonPlayLoad");  // a save: continue comes first
    pressByKeys("ButtonNewGame");
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_TRUE(shown(menu().Sicherheitsabfrage));
    EXPECT_FALSE(shown(menu().MainMenu));
    EXPECT_EQ(screens().back()["name"], "confirm");
    EXPECT_EQ(screens().back()["text"],
              "OPEN A NEW CASE?\nTHE NEW CASE TAKES THE ONE SAVE SLOT. THE CASE FILE SAVED NOW WILL BE LOST.\n"
              "START ANEW\nKEEP THE OLD CASE");
    driver.step();
    EXPECT_EQ(focused(), "Cancel");  // the safe answer first

    // Both ways must end in the same state. Return cancels here because Cancel holds the focus.
    if (GetParam().byEscape)
        driver.tap("Escape");
    else
        driver.tap("Return");
    driver.step();
    EXPECT_FALSE(shown(menu().Sicherheitsabfrage));
    EXPECT_TRUE(shown(menu().MainMenu));
    EXPECT_EQ(screens().back()["name"], "menu");
    EXPECT_EQ(screens().back()["text"], kMenuText);
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveFile.xml"));

    // Asked again and accepted: a new game.
    pressByKeys("ButtonNewGame");
    // Accept and Cancel are reached sideways, so pressByKeys, which tries Down and Up, is not used
    // for them.
    driver.tap("Left");
    EXPECT_EQ(focused(), "Accept");
    driver.tap("Return");
    driver.step();
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    // The save still exists at this point, yet the flag must say new game, because that is what
    // was accepted.
    EXPECT_FALSE(menu().LoadGame);
}

INSTANTIATE_TEST_SUITE_P(Cancel, Confirmation,
                         ::testing::Values(CancelCase{"ByItsButton", false}, CancelCase{"ByEscape", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, ContinueOpensTheSavedGame) {
    saveAGame();
    openMenu();
    driver.step();
    driver.tap("Return");  // continue has the focus
    driver.step();
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    EXPECT_TRUE(menu().LoadGame);
    // The flag above says what was asked for. The single load event with ok true shows that the
    // save was really read.
    const auto loads = testing_support::traceEvents(dir / "trace.jsonl", "load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["ok"], true);
}

TEST_F(Menu, TheMouseWorksTheSameButtons) {
    openMenu();
    tapOn(named("ButtonCredits"));
    EXPECT_TRUE(shown(menu().Credits));
    // Searched for below Credits and not in the whole world, because the other page has a button
    // named "Back" as well.
    tapOn(*menu().Credits->findChild("Back"));
    EXPECT_TRUE(shown(menu().MainMenu));
    tapOn(named("ButtonNewGame"));
    driver.step();
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
}

// The screen field does double duty: it is the name expected in the trace and it picks the panel
// to look at in the test below.
struct PanelCase {
    const char* name;
    const char* button;
    const char* screen;
    std::vector<std::string> lines;  // some of the lines it shows
};

class Panels : public Menu, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(Panels, OpenFromTheMainPanelAndCloseWithEscapeWhichThenDoesNothingThere) {
    const PanelCase& c = GetParam();
    openMenu();
    pressByKeys(c.button);
    // Just two pages are told apart here: "credits" gives Credits and any other name gives
    // MorvekPlane. A third case would need a branch of its own.
    eng::Ref<eng::Object> panel = std::string(c.screen) == "credits" ? menu().Credits : menu().MorvekPlane;
    EXPECT_TRUE(shown(panel));
    EXPECT_FALSE(shown(menu().MainMenu));
    const json opened = screens().back();
    EXPECT_EQ(opened["name"], c.screen);
    const std::string text = opened["text"];
    // Putting text that is already in capitals through upperCase changes nothing, so equality
    // proves that no letter from a to z is left.
    EXPECT_EQ(text, eng::upperCase(text));
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line;
    driver.step();
    EXPECT_EQ(focused(), "Back");

    driver.tap("Escape");
    EXPECT_FALSE(shown(panel));
    EXPECT_TRUE(shown(menu().MainMenu));
    // The count is taken before the second Escape, so that a page opened and closed again, or the
    // menu reported anew, would show up as an extra event.
    const size_t before = screens().size();
    driver.tap("Escape");
    driver.step();
    EXPECT_TRUE(shown(menu().MainMenu));
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_FALSE(w().quitRequested());
    EXPECT_EQ(screens().size(), before);
    EXPECT_EQ(focused(), c.button);  // the keys come back where they left
}

INSTANTIATE_TEST_SUITE_P(
    Menu, Panels,
    ::testing::Values(PanelCase{"Credits", "ButtonCredits", "credits",
                                {"CREDITS", "MADE BY THE TOLVANE TEAM", "OGRE \u2014 MIT LICENCE",
                                 "SDL2 \u2014 ZLIB LICENCE", "OPENAL SOFT \u2014 LGPL", "CLI11 \u2014 BSD 3-CLAUSE"}},
                      PanelCase{"CaseFile", "MorvekButton", "extra", {"WHO\u2019S WHO", "DETECTIVE DREVIN", "BACK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, EveryPictureOfTheMenuIsOneTheProgramDraws) {
    w().loadSceneNow(tolvane::kMenuScene);
    // An empty name is a control without a picture and passes. Any other name has to be in
    // kPictureNames.
    auto known = [](const std::string& name) {
        return name.empty() || std::find(kPictureNames.begin(), kPictureNames.end(), name) != kPictureNames.end();
    };
    for (const eng::Object* o : w().allObjects()) {
        for (const auto* i : o->getComponents<eng::UiImage>()) EXPECT_TRUE(known(i->picture)) << o->name();
        for (const auto* b : o->getComponents<eng::UiButton>()) EXPECT_TRUE(known(b->picture)) << o->name();
    }
}

// The pages shown in the main panel's place leave the version label in the
// corner clear, at every window size the settings offer.
TEST_F(Menu, TheWhosWhoAndTheCreditsLeaveTheVersionLabelClear) {
    openMenu();
    // Pairs of member pointers: the method that opens a page and the field that holds it. One body
    // thus serves both pages, calling the method on the current controller and reading the
    // matching field from it.
    for (const auto& [open, page] : {std::pair{&UIMain::ShowMorvek, &UIMain::MorvekPlane},
                                     std::pair{&UIMain::ShowCredits, &UIMain::Credits}}) {
        (menu().*open)();
        const eng::Object* shownPage = (menu().*page).get();
        ASSERT_TRUE(shownPage && shownPage->activeInHierarchy());
        ASSERT_TRUE(shown(menu().VersionsNumber));
        for (const Resolution& res : kResolutions) {
            SCOPED_TRACE(shownPage->name() + " at " + std::to_string(res.width));
            std::optional<eng::ScreenRect> a, b;
            for (const auto& p : ui->layout({static_cast<float>(res.width), static_cast<float>(res.height)})) {
                if (&p.control->object() == shownPage) a = p.rect;
                if (&p.control->object() == menu().VersionsNumber.get()) b = p.rect;
            }
            ASSERT_TRUE(a && b);
            // The usual overlap test with strict comparisons: the page may touch the label's edge
            // but not reach over it.
            EXPECT_FALSE(a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h && b->y < a->y + a->h);
        }
        // Back to the main panel, so that the second page is opened from the same state as the
        // first.
        driver.tap("Escape");
        ASSERT_TRUE(shown(menu().MainMenu));
    }
}

TEST_F(Menu, ExitQuitsTheProgram) {
    openMenu();
    pressByKeys("ExitButton");
    EXPECT_TRUE(w().quitRequested());
}

// One key too many at either end of the main panel keeps the focus there:
// Up from the first button never lands on EXIT, where Return would quit.
TEST_F(Menu, TheKeysStopAtTheFirstAndTheLastButton) {
    openMenu();
    driver.step();
    ASSERT_EQ(focused(), "ButtonNewGame");
    for (const char* key : {"Up", "W", "Left"}) {
        driver.tap(key);
        EXPECT_EQ(focused(), "ButtonNewGame") << key;
    }
    // More taps than there are buttons, so the focus would have come round to the top if it
    // wrapped. It must rest on the last one instead.
    for (int i = 0; i < 12; ++i) driver.tap("Down");
    EXPECT_EQ(focused(), "ExitButton");
    driver.tap("Down");
    EXPECT_EQ(focused(), "ExitButton");
    // Shows that the focus is resting at the end and not stuck: one step up has to move it.
    driver.tap("Up");
    EXPECT_EQ(focused(), "ButtonSettings");
    for (int i = 0; i < 12; ++i) driver.tap("Up");
    driver.tap("Return");
    EXPECT_FALSE(w().quitRequested());
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene) << "the first button, new game, was pressed";
}

struct ReturnCase {
    const char* name;
    bool saved;
    const char* screen;
    const char* text;
    const char* label;  // of the continue button: no file, nothing to continue
};

class BackFromTheGame : public Menu, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(BackFromTheGame, TheMenuSaysWhetherTheCaseWasSavedForTwoSecondsWithOneController) {
    const ReturnCase& c = GetParam();
    openMenu();
    pressByKeys("ButtonNewGame");
    // A false value writes no file, and the test's folder began empty, so the failed case comes
    // back to a menu without any save.
    backFromTheGame(c.saved);

    ASSERT_EQ(w().findObjectsOfType<UIMain>(true).size(), 1u);
    EXPECT_TRUE(menu().Countinue);  // taken over from the one that came back
    EXPECT_FALSE(shown(menu().MainMenu));
    EXPECT_TRUE(shown(menu().Loading));
    EXPECT_EQ(screens().back()["name"], c.screen);
    EXPECT_EQ(screens().back()["text"], c.text);
    // The message must stand in the panel the player sees as well as in the trace.
    EXPECT_EQ(menu().Loading->findChild("LoadingText")->getComponent<eng::UiText>()->text, c.text);

    // Brackets the shorter wait of the way back: the message stays until just before its end, and
    // the 0.2 s below bring the main panel in its place.
    driver.run(UIMain::kBackFromGameWait - 0.1);
    EXPECT_FALSE(shown(menu().MainMenu));
    driver.run(0.2);
    EXPECT_TRUE(shown(menu().MainMenu));
    EXPECT_FALSE(shown(menu().Loading));
    EXPECT_EQ(menu().loadText->text, c.label);
    // Without a file the button is shut, and the focus expected below moves to new game
    // accordingly.
    EXPECT_EQ(menu().ButtonPlayLoad->getComponent<eng::UiButton>()->interactable, c.saved);
    driver.step();
    EXPECT_EQ(focused(), c.saved ? "ButtonPlayLoad" : "ButtonNewGame");
}

INSTANTIATE_TEST_SUITE_P(Menu, BackFromTheGame,
                         ::testing::Values(ReturnCase{"Saved", true, "saved", "Game Saved...", "CONTINUE"},
                                           ReturnCase{"NotSaved", false, "save-failed",
                                                      "THE CASE FILE COULD NOT BE SAVED", "LOAD GAME"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, AFailedSaveAfterAGoodOneStillLeavesOneController) {
    saveAGame();
    openMenu();
    // Goes into the game by continue, so the save of the first step is in use when the second one
    // fails.
    pressByKeys("ButtonPlayLoad");
    backFromTheGame(false);  // the file of the earlier save stays
    ASSERT_EQ(w().findObjectsOfType<UIMain>(true).size(), 1u);
    EXPECT_EQ(screens().back()["name"], "save-failed");
    driver.run(UIMain::kBackFromGameWait + 0.1);
    EXPECT_EQ(menu().loadText->text, "CONTINUE") << "the earlier save is there to continue";
    // The question must come although the last save failed, since a new game would still replace
    // the earlier file.
    pressByKeys("ButtonNewGame");
    EXPECT_TRUE(shown(menu().Sicherheitsabfrage));
}

TEST_F(Menu, RoundTripsToTheGameAndBackLeaveNothingBehind) {
    openMenu();
    size_t menuObjects = 0, gameObjects = 0;
    // Object counts are compared between trips. The menu's count is taken after the first return
    // and holds for all later ones. The game's is taken on trip 1, because trip 0 starts a new
    // game while the later ones load a save; trips 2 and 3 are measured against it.
    for (int trip = 0; trip < 4; ++trip) {
        pressByKeys(trip == 0 ? "ButtonNewGame" : "ButtonPlayLoad");
        ASSERT_EQ(w().sceneName(), tolvane::kGameScene);
        // The same number of frames before each count, so that the trips are compared at the same
        // moment.
        driver.step(3);
        if (trip == 1) gameObjects = w().allObjects().size();
        if (trip > 1) {
            EXPECT_EQ(w().allObjects().size(), gameObjects) << "trip " << trip;
        }
        backFromTheGame(true);
        driver.run(UIMain::kBackFromGameWait + 0.1);
        EXPECT_EQ(w().findObjectsOfType<UIMain>(true).size(), 1u);
        if (trip == 0) menuObjects = w().allObjects().size();
        EXPECT_EQ(w().allObjects().size(), menuObjects) << "trip " << trip;
    }
    EXPECT_EQ(w().findObjectsOfType<Game>(true).size(), 0u);
}

// --- the sound button ------------------------------------------------------------------

struct SoundCase {
    const char* name;
    // Zero is sound on and any other number is muted, which the case with 0.5 pins down.
    float stored;
    bool startsOn;
};

class SoundButton : public Menu, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundButton, StartsAsStoredAndEachPressFlipsAndStoresIt) {
    const SoundCase& c = GetParam();
    // Replaces the value from SetUp, and does so before the menu opens, so that the button starts
    // from it.
    StoreSetting(w(), audioScript::kStoredKey, c.stored);
    openMenu();
    auto* audio = w().system<eng::AudioSystem>();
    auto* sound = named("ButtonSound").getComponent<audioScript>();
    // Follows the state the button should be in. From a stored 0, the presses store 1, 0 and 1;
    // from 0.5 the button starts muted and the first press stores 0.
    bool on = c.startsOn;
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(sound->soundActive, on) << "press " << press;
        EXPECT_FLOAT_EQ(audio->listenerVolume(), on ? 1.f : 0.f);
        EXPECT_EQ(shown(sound->activeSound), on);
        EXPECT_EQ(shown(sound->mutedSound), !on);
        pressByKeys("ButtonSound");
        on = !on;
        // The stored number runs against the volume: sound on is stored as 0 while the listener's
        // volume is 1, and muted is stored as 1 with volume 0.
        EXPECT_FLOAT_EQ(StoredSetting(audioScript::kStoredKey), on ? 0.f : 1.f);
        const auto settings = testing_support::traceEvents(dir / "trace.jsonl", "setting");
        ASSERT_FALSE(settings.empty());
        EXPECT_EQ(settings.back()["key"], "volume");
        EXPECT_EQ(settings.back()["value"], on ? 0.f : 1.f);
    }
    // The menu opened showing the stored choice.
    const std::string opened = screens().front()["text"];
    EXPECT_NE(opened.find(c.startsOn ? "SOUND ON" : "SOUND OFF"), std::string::npos) << opened;
}

INSTANTIATE_TEST_SUITE_P(Menu, SoundButton,
                         ::testing::Values(SoundCase{"StoredOn", 0.f, true}, SoundCase{"StoredMuted", 1.f, false},
                                           SoundCase{"AnythingButZeroIsMuted", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, AMutedListenerComesBackUnpausedWhenTheSoundIsSwitchedOn) {
    StoreSetting(w(), audioScript::kStoredKey, 1.f);
    openMenu();
    auto* audio = w().system<eng::AudioSystem>();
    // The pause is set by hand after the menu has opened. Switching the sound on must lift it as
    // well as raise the volume, or nothing would be heard.
    audio->setPaused(true);
    named("ButtonSound").getComponent<audioScript>()->toggleAudio();
    EXPECT_FALSE(audio->paused());
    EXPECT_FLOAT_EQ(audio->listenerVolume(), 1.f);
}

// --- the simpler controllers ----------------------------------------------------------------

TEST_F(Menu, TheSimplerControllerPlaysTheNextSceneSetsTheMixersVolumeAndQuits) {
    w().loadSceneNow(tolvane::kMenuScene);
    auto* simple = w().findObjectOfType<MainMenu>();
    ASSERT_NE(simple, nullptr);
    auto* audio = w().system<eng::AudioSystem>();
    ASSERT_EQ(simple->audioMixer, audio);
    // The mixer's parameter is in decibels and is stored as given, while the output gain is
    // linear: 10 to the power of -6.0206 / 20 is about 0.5, the value checked below.
    simple->SetVolume(-6.0206f);
    float db = 0.f;
    ASSERT_TRUE(audio->getMixerParameter("volume", db));
    EXPECT_FLOAT_EQ(db, -6.0206f);
    EXPECT_NEAR(audio->outputGain(), 0.5f, 1e-4);

    simple->PlayGame();
    driver.step();
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);

    eng::log::Capture log;
    // A world of its own, so that the request to quit does not fall on the fixture's world.
    eng::World other;
    other.createObject("Menu").addComponent<MainMenu>().QuitGame();
    EXPECT_TRUE(other.quitRequested());
    EXPECT_EQ(log.count("Quit!"), 1);
}

TEST(LanguageSwitch, LogsTheFirstSelectionAndSelectsTheSecondToggle) {
    eng::World w;
    eng::Object& group = w.createObject("Languages");
    // The group stays inactive while it is built, so that SwitchLanguage starts at setActive(true)
    // below, with all three toggles in place and the third already on.
    group.setActive(false);
    auto& g = group.addComponent<eng::UiToggleGroup>();
    std::vector<eng::UiToggle*> toggles;
    for (const char* name : {"English", "Deutsch", "Francais"}) {
        auto& t = w.createObject(name, &group).addComponent<eng::UiToggle>();
        t.group = &g;
        toggles.push_back(&t);
    }
    // Switched on without notice, so that no change is reported while the group is still being put
    // together.
    toggles[2]->setIsOnWithoutNotify(true);
    auto& languages = group.addComponent<SwitchLanguage>();
    eng::log::Capture log;
    group.setActive(true);
    // The selection found at the start is logged first and then replaced by the toggle at index 1.
    // The group lets one toggle be on at a time, so choosing "Deutsch" has switched "Francais"
    // off.
    EXPECT_EQ(log.count("First Selected Francais"), 1);
    EXPECT_EQ(languages.currentSelection(), toggles[1]);
    EXPECT_FALSE(toggles[2]->isOn());
    languages.SelectToggle(7);  // no such toggle: nothing
    EXPECT_EQ(languages.currentSelection(), toggles[1]);
}

}  // namespace

// The settings panel is a page of the menu: its button by the keys opens
// it, Escape closes it and gives the keys back to the main panel.
TEST_F(Menu, TheSettingsButtonOpensThePanelAndEscapeReturnsToTheMenu) {
    openMenu();
    pressByKeys("ButtonSettings");
    EXPECT_FALSE(shown(menu().MainMenu));
    ASSERT_FALSE(screens().empty());
    EXPECT_EQ(screens().back()["name"], "settings");
    driver.tap("Escape");
    driver.step();
    EXPECT_TRUE(shown(menu().MainMenu));
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    driver.step();
    // Any shown button will do; an empty name would mean that the keys have nothing to act on
    // after the settings close.
    EXPECT_FALSE(focused().empty());
}
