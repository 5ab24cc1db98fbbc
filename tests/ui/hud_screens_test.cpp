// The HUD's screens of the game scene: the story and the tutorial of a new
// game, the way home with its save, the switch of the walking buttons and the
// frame-rate label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "tests/support/game_scene.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/GameOverScript.h"
#include "ui/StorryUIScript.h"
#include "ui/StoredSettings.h"
#include "ui/UIControllStript.h"
#include "ui/UIMain.h"
#include "ui/fpsScript.h"

namespace {

// This program's own settings and save folder: the tests store "onscreenbtn",
// which the game scenes of other test programs running beside it must not read.
testing_support::TempDir ownFolder;
// Statics in one source file are set up in the order they are written, so ownFolder exists by the
// time this runs, and both variables are set before main reaches a test. The bool is there so that
// the lambda runs; the last argument 1 makes setenv replace a value already set.
const bool ownFolderSet = [] {
    setenv("TOLVANE_CONFIG_DIR", (ownFolder / "config").c_str(), 1);
    setenv("TOLVANE_DATA_DIR", (ownFolder / "data").c_str(), 1);
    return true;
}();

const std::string kStoryUpper =
    "EXPLORE THE GLOOMY ROADS OF THE SURREAL 1920S UNDERWORLD AND FIND THE RELEVANT HINTS. TOGETHER WITH DETECTIVE "
    "DREVIN, YOU WILL BE ABLE TO HUNT DOWN THE GANGSTERS RESPONSIBLE FOR THE NATIONAL BANK ROBBERY. BETTER BE SAFE "
    "THAN SORRY \u2013 FIND OUT WHO YOUR FRIENDS ARE BEFORE ENCOUNTERING YOUR FOES. THE RIGHT PEOPLE WILL DO YOU A "
    "FAVOR AND GIVE YOU THE TWO CLUES,THE WRONG PEOPLE WILL KILL YOU. FIND THE EVIDENCES IN A SAFE WHICH WILL BE "
    "GUARDED. FINALLY FIND A VINYL AND PLAY IT IN A ROOM, NEAR OF THE START. YOU CAN ALSO TRY TO FIND AN INFORMANT "
    "AND GET CLUES FROM HIM.";
const std::string kSaveNoteUpper =
    "THERE IS ONLY ONE MEMORY SLOT. WHEN YOU START THE ADVENTURE, IT WILL BE CREATED AND WHEN YOU SWITCH TO THE MENU "
    "OR EXIT THE APP, IT WILL BE SAVED. YOU CAN CONTINUE THE GAME IN THE MAIN MENU OR START A NEW ADVENTURE FROM THE "
    "BEGINNING.";

// An empty reference counts as not shown, and so does an object that is active itself under an
// inactive parent.
bool shown(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }

// Whole UTF-8 sequences only: a label never shows half a letter.
bool wholeUtf8(const std::string& s) {
    // The step is left out of the loop head because i moves on by a whole sequence at the end of
    // each pass.
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The first byte gives the length of the sequence: the dash in the story is E2 80 93, and
        // its lead 0xE2 gives 3. The tests run from high to low, so each range needs just one
        // bound. A byte from 0x80 to 0xBF cannot begin a letter and gives 0.
        const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // A text cut after E2 80 has i + 3 beyond its size and fails here, which also keeps the
        // inner loop within the string.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Direct makes no UIMain at all; the other two make one and differ in its LoadGame flag alone.
enum class Start { Direct, NewGame, Continue };

// A test calls startGame first, as the pointers below are null until findParts has filled them.
// They belong to the scene loaded at that moment, so a test that loads the scene again must call
// findParts again before using them.
class HudScreens : public testing_support::GameScene {
protected:
    // The game scene as a run reaches it: straight (a seed), or from the menu
    // as a new or a continued game. Where the program has no menu scene yet a
    // stand-in takes its name, after the game scene: only the name reaches it.
    void startGame(Start start) {
        // The trace is opened before the scene loads, so that a screen shown in the very first
        // frame is recorded too.
        ASSERT_TRUE(trace->open((dir / "trace.jsonl").string()));
        eng::io::setPersistentDataPathOverride(dir.path());
        // The menu controller has to exist, with LoadGame set, before the game scene loads, and
        // dontDestroyOnLoad carries it through that load. After a Direct start menu stays null.
        if (start != Start::Direct) {
            eng::Object& o = w().createObject("UIMain");
            menu = &o.addComponent<UIMain>();
            menu->LoadGame = start == Start::Continue;
            w().dontDestroyOnLoad(o);
        }
        tolvane::registerScenes(w(), {.seed = 5});
        if (!w().hasScene(tolvane::kMenuScene))
            w().registerScene(tolvane::kMenuScene, [](eng::World& world) { world.createObject("MenuCamera"); });
        w().loadSceneNow(tolvane::kGameScene);
        driver.step();
        findParts();
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void findParts() {
        hud = w().findObjectOfType<UIControllStript>();
        ASSERT_NE(hud, nullptr);
        pc = w().findObjectOfType<PlayerController>();
        ASSERT_NE(pc, nullptr);
        game = w().findObjectOfType<Game>();
        ASSERT_NE(game, nullptr);
        // The story script sits on the HUD's story screen, so the HUD must be found first; a HUD
        // without that screen gives null and fails the next check.
        story = hud->storyScreen ? hud->storyScreen->getComponent<StorryUIScript>() : nullptr;
        ASSERT_NE(story, nullptr);
        // The path belongs to the Game just found, so it is set on every call. A test that wants
        // another path changes it after startGame, as breakTheSave does.
        game->path = (dir / "SaveFile.xml").string();
    }
    // The override is global and would outlast the fixture; clearing it in the destructor works
    // for a failed test as well.
    ~HudScreens() override { eng::io::setPersistentDataPathOverride({}); }

    // The file is read again on each call and is opened just once a test, so the counts add up
    // from startGame on, across scene changes.
    std::vector<nlohmann::json> events(const std::string& name) const {
        return testing_support::traceEvents(dir / "trace.jsonl", name);
    }
    std::vector<std::string> screens() const {
        std::vector<std::string> names;
        for (const auto& e : events("screen")) names.push_back(e["name"]);
        return names;
    }
    // The menu controller that lives now: the menu scene's own may have
    // taken over from the one that came back, with what it was told.
    UIMain& liveMenu() {
        UIMain* m = w().findObjectOfType<UIMain>();
        EXPECT_NE(m, nullptr);
        // The fallback lets a reference be returned after the failure is noted. It needs menu to
        // be set, so this is for tests begun with NewGame or Continue.
        return m ? *m : *menu;
    }
    bool promptShown() const { return hud->pressToPlayText && hud->pressToPlayText->object().activeInHierarchy(); }
    eng::Object& named(const char* name) {
        eng::Object* o = w().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // A save that cannot be written: its folder is a file.
    void breakTheSave() {
        // A path that runs through a regular file cannot be opened whatever rights the user has,
        // so the failure does not depend on who runs the tests. The temporary stream closes at the
        // end of the statement, leaving the file in place.
        std::ofstream(dir / "not_a_folder") << "x";
        game->path = (dir / "not_a_folder" / "SaveFile.xml").string();
    }

    testing_support::TempDir dir;
    UIMain* menu = nullptr;
    UIControllStript* hud = nullptr;
    PlayerController* pc = nullptr;
    Game* game = nullptr;
    StorryUIScript* story = nullptr;
};

// --- the story and the tutorial --------------------------------------------------

struct StartCase {
    const char* name;
    Start start;
    bool story;
};

class StoryAtStart : public HudScreens, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StoryAtStart, OnlyANewGameFromTheMenuTypesTheStoryAndItsWholeTextIsTracedAtOnce) {
    startGame(GetParam().start);
    EXPECT_EQ(shown(hud->storyScreen), GetParam().story);
    EXPECT_FALSE(shown(hud->tutScreen));
    EXPECT_FALSE(promptShown());
    // The flag stands while the tutorial is still to come; the skip test below sees it cleared
    // once the tutorial opens.
    EXPECT_EQ(hud->GameStartTUT, GetParam().story);
    const auto lines = events("screen");
    if (!GetParam().story) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // One event holds the full text although the label has barely begun to type.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "story");
    EXPECT_EQ(lines[0]["text"], kStoryUpper);
    // After half a second 6 to 13 bytes are accepted: enough to show that typing runs, few enough
    // to show that it goes letter by letter.
    driver.run(0.5);
    const std::string typed = story->text->text;
    EXPECT_GT(typed.size(), 5u);
    EXPECT_LT(typed.size(), 14u);
    // rfind with position 0 looks at the very start alone, so this holds just when the typed part
    // is a prefix of the story.
    EXPECT_EQ(kStoryUpper.rfind(typed, 0), 0u) << typed;
}

INSTANTIATE_TEST_SUITE_P(Starts, StoryAtStart,
                         ::testing::Values(StartCase{"SeedWithoutMenu", Start::Direct, false},
                                           StartCase{"NewGame", Start::NewGame, true},
                                           StartCase{"ContinuedGame", Start::Continue, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudScreens, ASkipCompletesTheStoryTheNextClosesItAndOpensTheTutorialWhichReturnCloses) {
    startGame(Start::NewGame);
    driver.run(1.0);
    // Both must hold before the key is pressed, or the skip would have nothing left to complete.
    ASSERT_FALSE(story->textFinish);
    ASSERT_LT(story->text->text.size(), kStoryUpper.size());

    driver.tap("Space");
    EXPECT_EQ(story->text->text, kStoryUpper);
    EXPECT_TRUE(story->textFinish);
    EXPECT_TRUE(promptShown());
    EXPECT_TRUE(shown(hud->storyScreen));
    EXPECT_FALSE(shown(hud->tutScreen));
    driver.run(1.0);  // the typing has stopped for good
    EXPECT_EQ(story->text->text, kStoryUpper);

    driver.tap("Return");
    EXPECT_FALSE(shown(hud->storyScreen));
    EXPECT_TRUE(shown(hud->tutScreen));
    EXPECT_TRUE(shown(hud->MobielTuTBackGround));
    EXPECT_FALSE(shown(hud->PCtutBackGround));
    EXPECT_EQ(hud->SaveText->text, kSaveNoteUpper);
    EXPECT_TRUE(promptShown());
    EXPECT_FALSE(hud->GameStartTUT);
    // Each screen is traced once, in the order shown; completing the text with Space added no
    // second story event.
    EXPECT_EQ(screens(), (std::vector<std::string>{"story", "tutorial"}));
    const std::string tutorial = events("screen").back()["text"];
    for (const char* part : {"HOW TO PLAY", "W A S D / ARROWS", "SAVE AND BACK TO THE MENU", kSaveNoteUpper.c_str()})
        EXPECT_NE(tutorial.find(part), std::string::npos) << part;
    EXPECT_EQ(tutorial.find("CONFIDENTIAL"), std::string::npos);  // the story's paper is closed

    driver.tap("Space");
    EXPECT_FALSE(shown(hud->tutScreen));
    EXPECT_FALSE(promptShown());
    EXPECT_TRUE(events("save").empty());
}

// Typed out to the end, the prompt shows, and one press closes the story.
TEST_F(HudScreens, AStoryTypedOutWholeLetterByLetterShowsThePromptAndOneTapClosesIt) {
    startGame(Start::NewGame);
    // The speed is set before startStory, so that the typing begun there goes by it.
    story->textspeed = 0.f;  // a letter a frame
    story->startStory();
    size_t frames = 0;
    // The story is under 700 bytes, so at a letter a frame it ends well before 2000 frames. The
    // limit turns typing that never ends into a failed check below instead of a hang.
    while (!story->textFinish && frames < 2000) {
        driver.step();
        ++frames;
        ASSERT_TRUE(wholeUtf8(story->text->text)) << "after frame " << frames;
    }
    EXPECT_EQ(story->text->text, kStoryUpper);
    EXPECT_TRUE(promptShown());
    tapOn(*hud->storyScreen);
    EXPECT_FALSE(shown(hud->storyScreen));
    EXPECT_TRUE(shown(hud->tutScreen));
    tapOn(*hud->tutScreen);
    EXPECT_FALSE(shown(hud->tutScreen));
}

// While a screen is up the keys belong to it: no walk, no shot, no action;
// afterwards they reach the detective again.
TEST_F(HudScreens, TheDetectiveNeitherWalksNorFiresWhileTheStoryOrTheTutorialIsOpen) {
    startGame(Start::NewGame);
    // With a gun and three bullets a shot is possible, so an unchanged count shows that the key
    // was held back and not that there was nothing to fire.
    pc->GunCurrBullets = 3;
    pc->GunCollected = true;
    // Only x and z are compared; a change of height, such as settling on the floor, is no walk.
    auto ground = [&] {
        const eng::Vec3 p = pc->object().position();
        return eng::Vec2(p.x, p.z);
    };
    const eng::Vec2 at = ground();
    auto stillThere = [&](const char* when) {
        EXPECT_LT(glm::length(ground() - at), 1e-3f) << when;
        EXPECT_FALSE(pc->playerMoving) << when;
        EXPECT_EQ(pc->GunCurrBullets, 3) << when;
    };
    driver.press("W");
    driver.run(0.5);
    driver.release("W");
    driver.step();
    stillThere("story typing");
    driver.tap("Space");  // completes
    driver.tap("Space");  // closes the story, opens the tutorial
    ASSERT_TRUE(shown(hud->tutScreen));
    driver.press("Up");
    driver.run(0.5);
    driver.release("Up");
    driver.step();
    stillThere("tutorial");
    driver.tap("Space");  // closes the tutorial, and is no shot
    stillThere("the closing press");

    // The same key for the same half second now moves him, which proves that the stillness before
    // came from the open screens.
    driver.press("W");
    driver.run(0.5);
    EXPECT_TRUE(pc->playerMoving);
    driver.release("W");
}

// --- the way home --------------------------------------------------------------

struct HomeCase {
    // leaves says that Escape reaches the menu, saved that the file was written. They differ in
    // SaveFails, where the player still gets home without a file.
    const char* name;
    int hp;
    bool brokenSave;
    bool leaves;
    bool saved;
};

class HomeKey : public HudScreens, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeKey, EscapeSavesSaysWhetherItWasWrittenAndGoesToTheMenuUnlessTheDetectiveIsDead) {
    const HomeCase& c = GetParam();
    // A continued game opens no story, and it has a menu controller to report to.
    startGame(Start::Continue);
    pc->PlayerCurrHP = c.hp;
    if (c.brokenSave) breakTheSave();
    menu->SaveSucceeded = !c.saved;  // so that the return must set it
    eng::log::Capture log;
    driver.tap("Escape");

    // Logged for a dead detective too: the key is taken in every case, and the refusal comes after
    // it.
    EXPECT_TRUE(log.contains("Clicked Home Screen Button"));
    EXPECT_EQ(log.contains("Ready to save!"), c.leaves);
    // The log line and the save event follow the attempt, not its result. In SaveFails both appear
    // though no file exists; only the file and SaveSucceeded tell the difference.
    EXPECT_EQ(log.contains("Saved game!"), c.leaves);
    EXPECT_EQ(log.contains("Load Scene 0"), c.leaves);
    EXPECT_EQ(events("save").size(), c.leaves ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(dir / "SaveFile.xml"), c.saved);
    EXPECT_EQ(w().sceneName(), c.leaves ? tolvane::kMenuScene : tolvane::kGameScene);
    EXPECT_FALSE(w().quitRequested());
    EXPECT_EQ(liveMenu().Countinue, c.leaves);
    // With a dead detective nothing returns to the menu, so the flag keeps the value preset above
    // and says nothing.
    if (c.leaves) {
        EXPECT_EQ(liveMenu().SaveSucceeded, c.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeKey,
                         ::testing::Values(HomeCase{"Dead", 0, false, false, false},
                                           HomeCase{"Alive", 2, false, true, true},
                                           HomeCase{"HalfHealth", 1, false, true, true},
                                           HomeCase{"SaveFails", 2, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudScreens, TheHomeButtonSavesAndGoesToTheMenu) {
    startGame(Start::Continue);
    tapOn(named("HomeButton"));
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveFile.xml"));
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_TRUE(liveMenu().SaveSucceeded);
}

// Escape is not taken as a skip: 0.3 s in, the story is still typing, and the key leads home with
// a save all the same.
TEST_F(HudScreens, EscapeDuringTheStoryStillGoesHome) {
    startGame(Start::NewGame);
    driver.run(0.3);
    driver.tap("Escape");
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_TRUE(liveMenu().SaveSucceeded);
}

enum class Ending { CaseClosed, WitnessShot };
struct RefusedCase {
    const char* name;
    Ending ending;
    bool byKey;  // Escape, else the home button
};

class HomeAfterAnEnding : public HudScreens, public ::testing::WithParamInterface<RefusedCase> {};

// The ending's own save stands: neither way home writes over it.
TEST_P(HomeAfterAnEnding, IsRefused) {
    startGame(Start::Continue);
    if (GetParam().ending == Ending::CaseClosed) {
        hud->GameOverScreen(3);
    } else {
        // The ending must be granted before its coroutine starts; BeginEnding returning false
        // would mean that no ending was under way to test.
        ASSERT_TRUE(pc->BeginEnding());
        pc->startCoroutine(pc->PlayDeathLoop(2));
    }
    driver.run(0.5);  // within the witness's 1.5 s
    if (GetParam().byKey) {
        driver.tap("Escape");
    } else {
        // Calling onClick skips the search for what lies under the pointer, so the refusal is
        // tested in the handler itself. shown() is checked first, so the button is known to be up.
        auto* home = named("HomeButton").getComponent<eng::UiButton>();
        ASSERT_TRUE(home->shown());
        home->onClick();
    }
    // Gives a scene change one frame to happen, so that the checks below would catch it.
    driver.step();
    EXPECT_TRUE(events("save").empty());
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    EXPECT_FALSE(liveMenu().Countinue);
}

INSTANTIATE_TEST_SUITE_P(Endings, HomeAfterAnEnding,
                         ::testing::Values(RefusedCase{"CaseClosedEscape", Ending::CaseClosed, true},
                                           RefusedCase{"CaseClosedButton", Ending::CaseClosed, false},
                                           RefusedCase{"WitnessShotEscape", Ending::WitnessShot, true},
                                           RefusedCase{"WitnessShotButton", Ending::WitnessShot, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeathSave {
    const char* name;
    bool lastRoom;  // a snapshot before the current one, which the death writes
    bool brokenSave;
    bool written;
};

class BackFromAnEnding : public HudScreens, public ::testing::WithParamInterface<DeathSave> {
protected:
    // An earlier save was written (a pause, say); only the death's own counts.
    void die() {
        // The order matters: the first save must succeed, so the path is broken only after it, and
        // the snapshot is taken while the detective lives. SaveSucceeded is preset to the opposite
        // of what is expected, so a flag left alone fails.
        startGame(Start::Continue);
        ASSERT_TRUE(game->GameSave());
        if (GetParam().lastRoom) game->SaveCurrRoomStats();
        if (GetParam().brokenSave) breakTheSave();
        menu->SaveSucceeded = !GetParam().written;
        // With one point left a single bite kills. The collision is reported by hand, so no
        // physics or dog behaviour is needed.
        pc->PlayerCurrHP = 1;
        eng::Object& dog = w().createObject("Dog");
        dog.setTag("Dog");
        pc->onCollisionEnter(dog);
        ASSERT_TRUE(pc->playerDeath);
        driver.run(6.0 + 4.1);  // the end screen, then the player's way back
    }
    // One event comes from the save in die(), and a second from the death when a snapshot exists.
    // WriteFails also counts 2, as a failed attempt is traced too.
    size_t saves() const { return GetParam().lastRoom ? 2u : 1u; }
};

TEST_P(BackFromAnEnding, TheEndScreenTellsTheMenuWhetherTheDeathsSaveWasWritten) {
    die();
    driver.tap("Return");
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_EQ(liveMenu().SaveSucceeded, GetParam().written);
    // This and the flag in the next test tell the two ways back apart: Return on the end screen
    // leaves it false, the player's own continue sets it.
    EXPECT_FALSE(liveMenu().Countinue);
    EXPECT_EQ(events("save").size(), saves());
}

TEST_P(BackFromAnEnding, ThePlayersContinueGoesHomeWithoutSavingAgain) {
    die();
    tapOn(*pc->DeathCountinueTxt);
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_EQ(liveMenu().SaveSucceeded, GetParam().written);
    EXPECT_TRUE(liveMenu().Countinue);
    EXPECT_EQ(events("save").size(), saves());
}

INSTANTIATE_TEST_SUITE_P(Saves, BackFromAnEnding,
                         ::testing::Values(DeathSave{"Written", true, false, true},
                                           DeathSave{"NoLastRoom", false, false, false},
                                           DeathSave{"WriteFails", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the walking buttons' switch -------------------------------------------------

TEST_F(HudScreens, TheSwitchStoresOneThenZeroAndTheChoiceLastsIntoTheNextGame) {
    startGame(Start::Direct);
    ASSERT_TRUE(hud->PlayerMovementOnScreenBTN);
    eng::Object& toggle = named("UIButtonMovement");
    // Read anew on each call, since the switch changes its picture with every press: KeyboardSp
    // while the walking buttons show, MouseSp while they are hidden.
    auto picture = [&] { return toggle.getComponent<eng::UiButton>()->picture; };
    EXPECT_TRUE(shown(hud->mobileUIButton));
    EXPECT_FALSE(shown(hud->PCUIButton));
    ASSERT_TRUE(shown(hud->PlayerMovementOnScreenBTN));
    EXPECT_EQ(picture(), hud->KeyboardSp);

    tapOn(toggle);
    EXPECT_FALSE(shown(hud->PlayerMovementOnScreenBTN));
    EXPECT_EQ(picture(), hud->MouseSp);
    // The stored value runs opposite to what one might expect: 1 means hidden, 0 means shown. The
    // fallback -1 is neither, so a setting that was never stored cannot pass for one.
    EXPECT_EQ(StoredSetting("onscreenbtn", -1.f), 1.f);
    tapOn(toggle);
    EXPECT_TRUE(shown(hud->PlayerMovementOnScreenBTN));
    EXPECT_EQ(picture(), hud->KeyboardSp);
    EXPECT_EQ(StoredSetting("onscreenbtn", -1.f), 0.f);

    tapOn(toggle);  // hidden, and so in the next game
    w().loadSceneNow(tolvane::kGameScene);
    driver.step();
    // The new scene has its own HUD, so the pointers are fetched again, and the switch is looked
    // up by name below instead of through toggle, which belongs to the scene before.
    findParts();
    EXPECT_FALSE(shown(hud->PlayerMovementOnScreenBTN));
    EXPECT_FALSE(hud->bOnScreenActive);
    EXPECT_EQ(named("UIButtonMovement").getComponent<eng::UiButton>()->picture, hud->MouseSp);
    hud->toggleOnScreenButton();
    EXPECT_TRUE(shown(hud->PlayerMovementOnScreenBTN));

    std::vector<float> stored;
    for (const auto& e : events("setting")) {
        EXPECT_EQ(e["key"], "onscreenbtn");
        stored.push_back(e["value"]);
    }
    // Hide, show, hide, then show in the second game: four presses, four values. Loading the scene
    // reads the choice without storing it again.
    EXPECT_EQ(stored, (std::vector<float>{1.f, 0.f, 1.f, 0.f}));
}

}  // namespace

// A run started straight into the game with no menu scene: going home saves
// what there is and ends the run, as leaving an end screen does.
TEST(HomeWithoutMenu, EndsTheRun) {
    testing_support::SceneDriver driver;
    auto& hud = driver.world().createObject("HUD").addComponent<UIControllStript>();
    driver.step();
    hud.HomeScene();
    EXPECT_TRUE(driver.world().quitRequested());
}

// --- the frame rate ----------------------------------------------------------------

TEST(FrameRate, AZeroFrameTimeShowsNoRateAndASteadyOneShowsItsRate) {
    eng::World w;
    eng::Object& o = w.createObject("FPS");
    auto& label = o.addComponent<eng::UiText>();
    auto& fps = o.addComponent<fpsScript>();
    // The dash marks a label nobody has written to; it must survive the frames of zero length,
    // from which no rate can be worked out.
    label.text = "-";
    for (int i = 0; i < 3; ++i) w.frame(0.f);
    EXPECT_EQ(label.text, "-");
    EXPECT_EQ(fps.deltaTime, 0.f);
    // 400 frames of 1/30 s are over 13 seconds, time for the smoothed value to settle.
    for (int i = 0; i < 400; ++i) w.frame(1.f / 30.f);
    const int rate = std::stoi(label.text);
    // The rate is rounded up, so a smoothed time a hair under 1/30 s gives 30.0001 and shows 31.
    // Both values are right.
    EXPECT_GE(rate, 30);
    EXPECT_LE(rate, 31);  // the smallest whole number not below the rate
    w.frame(0.f);  // the smoothed time stays above zero
    // A frame of no length can only shorten the smoothed time, so the rate shown may rise but not
    // fall below 30.
    EXPECT_GE(std::stoi(label.text), 30);
}
