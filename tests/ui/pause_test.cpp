// The pause: P stops the game where it stands and shows its panel; the
// panel's four ways on (resume, the settings, the tutorial card, the menu) by
// keys, mouse and touch; no pause after an ending; focus loss saves first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session/game_run.h"
#include "content/scene_tolvane.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/io/folders.h"
#include "engine/physics/collider.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "opponents/OpponentSupport.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "tests/support/busiest_guard_room.h"
#include "tests/support/read_lines.h"
#include "tests/support/headless_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/GameSettings.h"
#include "ui/PausePanel.h"
#include "ui/SettingsPanel.h"
#include "ui/StorryUIScript.h"
#include "ui/UIControllStript.h"
#include "world/RoomController.h"

namespace {

// This program's own settings: the tests change the master volume and the
// focus pause, which the games of other test programs must not read.
testing_support::TempDir ownFolder;
const bool ownFolderSet = [] {
    setenv("TOLVANE_CONFIG_DIR", (ownFolder / "config").c_str(), 1);
    return true;
}();

constexpr float kFrame = 1.f / 60.f;
const std::string kPanelText = "PAUSED\nRESUME\nSETTINGS\nHOW TO PLAY\nLEAVE TO MENU";

bool shown(const eng::Object& o) { return o.activeInHierarchy(); }
bool shown(const eng::Ref<eng::Object>& o) { return o && shown(*o); }

// Map seed 7 played headless from its start, as `--seed 7 --headless` does.
class Pause : public testing_support::HeadlessRun {
protected:
    void SetUp() override {
        startRun(7);
        if (HasFatalFailure()) return;
        pause = w().findObjectOfType<PausePanel>();
        pc = w().findObjectOfType<PlayerController>();
        hud = w().findObjectOfType<UIControllStript>();
        ASSERT_TRUE(pause && pc && hud);
    }

    eng::Object& panelButton(const char* name) {
        for (eng::Object* o : pause->Panel->children())
            if (o->name() == name) return *o;
        throw std::runtime_error(std::string("no button ") + name);
    }
    std::vector<nlohmann::json> events(const std::string& name) const {
        return testing_support::traceEvents(dir / "trace.jsonl", name);
    }
    std::vector<std::string> screens() const {
        std::vector<std::string> names;
        for (const auto& e : events("screen")) names.push_back(e["name"]);
        return names;
    }
    // Where every opponent of the room stands.
    std::vector<eng::Vec3> opponents() {
        std::vector<eng::Vec3> at;
        for (eng::Object* o : w().allObjects())
            if (o->activeInHierarchy() && IsOpponent(*o)) at.push_back(o->position());
        return at;
    }
    bool paused() { return pause->IsPaused() && w().paused() && shown(pause->Screen); }

    PausePanel* pause = nullptr;
    PlayerController* pc = nullptr;
    UIControllStript* hud = nullptr;
};

}  // namespace

// --- the game stands still -----------------------------------------------------------

TEST_F(Pause, POpensThePanelAndStopsOpponentsPhysicsAndGameTimeUntilPAgain) {
    auto* rc = w().findObjectOfType<RoomController>();
    ASSERT_GE(testing_support::goToBusiestOpponentRoom(*rc), 1u);
    rc->ChangeRoom(0);
    seconds(1.0);
    tap("P");
    ASSERT_TRUE(paused());
    const auto before = opponents();
    ASSERT_FALSE(before.empty());
    const eng::Time then = w().time();
    seconds(3.0);
    EXPECT_EQ(opponents(), before);
    EXPECT_EQ(w().time().time, then.time);
    EXPECT_EQ(w().fixedStepCount(), then.fixedStepCount);
    EXPECT_TRUE(events("save").empty()) << "P writes nothing";

    tap("P");
    EXPECT_FALSE(paused());
    EXPECT_FALSE(shown(pause->Screen));
    seconds(2.0);
    EXPECT_NE(opponents(), before) << "they were walking before the pause";
    const auto lines = events("screen");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "pause");
    EXPECT_EQ(lines[0]["text"], kPanelText);
    EXPECT_EQ(lines[1]["name"], "game");
    EXPECT_EQ(lines[1]["text"], "");
    EXPECT_TRUE(events("save").empty());
}

TEST_F(Pause, APickUpUnderWayAndAPlayingSoundWaitForTheEndOfThePause) {
    // A health pack right in front of the detective.
    eng::Object* room = w().findObjectOfType<RoomController>()->activeRoom.get();
    ASSERT_NE(room, nullptr);
    eng::Object& pack = w().createObject("Healthpack", room);
    pack.setTag("Collectable");
    pack.setPosition(pc->object().position() + pc->object().forward() * 0.6f);
    auto& box = pack.addComponent<eng::BoxCollider>();
    box.size = {0.4f, 1.4f, 0.4f};
    box.center = {0.f, 0.7f, 0.f};
    pack.addComponent<collectable>().Name = "Healthpack";
    auto& radio = w().createObject("Radio").addComponent<eng::AudioSource>();
    radio.setClip(run->audio().addClip(eng::AudioClip::silence("radio", 20.f)));
    frames(2);
    radio.play();
    tap("F");
    seconds(0.3);
    tap("P");
    ASSERT_TRUE(paused());
    const float heard = radio.time();
    ASSERT_GT(heard, 0.2f);
    seconds(3.0);
    EXPECT_TRUE(events("pickup").empty()) << "the pick-up waits out its 0.8 s of game time";
    EXPECT_TRUE(run->audio().paused());
    EXPECT_TRUE(radio.isPlaying());
    EXPECT_FLOAT_EQ(radio.time(), heard);

    tap("P");
    EXPECT_FALSE(run->audio().paused());
    seconds(0.7);
    EXPECT_EQ(events("pickup").size(), 1u);
    EXPECT_GT(radio.time(), heard + 0.5f);
}

// A walking key let go during the pause never reached the detective: he
// must not walk on by himself afterwards.
TEST_F(Pause, AWalkingKeyLetGoDuringThePauseStopsTheDetectiveWhenPlayGoesOn) {
    run->keyDown("D");
    seconds(0.3);
    ASSERT_TRUE(pc->playerMoving);
    tap("P");
    run->keyUp("D");
    frames(5);
    tap("P");
    EXPECT_FALSE(pc->playerMoving);
    const eng::Vec3 at = pc->object().position();
    seconds(1.0);
    EXPECT_LT(glm::length(pc->object().position() - at), 0.05f);
}

// --- the ways back into the game -------------------------------------------------------

struct ResumeCase {
    const char* name;
    std::function<void(Pause&)> how;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class Resume : public Pause, public ::testing::WithParamInterface<ResumeCase> {
public:
    void press(const std::string& key) { tap(key); }
    void click(const char* button) { clickOn(panelButton(button)); }
};

// Whatever resumes does only that: Escape does not also go home, Return does
// not act, Space does not fire.
TEST_P(Resume, PlayGoesOnAndTheKeyThatResumedReachesNothingElse) {
    pc->GunCurrBullets = 3;
    pc->GunCollected = true;
    pc->UpdateUI();
    tap("P");
    ASSERT_TRUE(paused());
    GetParam().how(*this);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(run->audio().paused());
    seconds(1.0);
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
    EXPECT_TRUE(events("save").empty());
    EXPECT_TRUE(events("fire").empty());
    EXPECT_EQ(pc->GunCurrBullets, 3);
    EXPECT_EQ(screens(), (std::vector<std::string>{"pause", "game"}));
    EXPECT_GT(w().time().time, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Resume,
    ::testing::Values(ResumeCase{"P", [](Pause& p) { static_cast<Resume&>(p).press("P"); }},
                      ResumeCase{"EscapeOnThePanel", [](Pause& p) { static_cast<Resume&>(p).press("Escape"); }},
                      // RESUME holds the keys' focus when the panel opens.
                      ResumeCase{"ReturnOnResume", [](Pause& p) { static_cast<Resume&>(p).press("Return"); }},
                      ResumeCase{"SpaceOnResume", [](Pause& p) { static_cast<Resume&>(p).press("Space"); }},
                      ResumeCase{"ClickOnResume", [](Pause& p) { static_cast<Resume&>(p).click("Resume"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pause, LeaveToMenuSavesAndGoesToTheMenuWhereNothingStandsStill) {
    tap("P");
    for (int i = 0; i < 5; ++i) tap("Down");  // stops at the last button
    EXPECT_TRUE(panelButton("LeaveToMenu").getComponent<eng::UiButton>()->focused);
    tap("Return");
    EXPECT_EQ(events("save").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveFile.xml"));
    EXPECT_EQ(w().sceneName(), tolvane::kMenuScene);
    EXPECT_FALSE(w().paused());
    EXPECT_FALSE(run->audio().paused());
    const double t = w().time().time;
    seconds(0.5);
    EXPECT_GT(w().time().time, t);
}

// The pause button of the HUD (touch play) opens it; while it is open the
// HUD under the fade takes no press: the home button would save and leave.
TEST_F(Pause, ThePauseButtonOpensThePanelAndTheHudBelowTakesNoPress) {
    clickOn(*w().find("PauseButton"));
    frames(1);
    ASSERT_TRUE(paused());
    eng::Object* home = w().find("HomeButton");
    ASSERT_NE(home, nullptr);
    const auto& placed = w().system<eng::UiSystem>()->layout();
    for (const auto& p : placed)
        if (&p.control->object() == home) run->click(p.rect.center().x, p.rect.center().y);
    frames(3);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(events("save").empty());
    EXPECT_EQ(w().sceneName(), tolvane::kGameScene);
}

// --- the pages over the panel ---------------------------------------------------------

TEST_F(Pause, TheSettingsOpenFromThePanelAnswerTheirKeysAndEscapeGoesBackToThePanel) {
    tap("P");
    tap("Down");
    tap("Return");
    ASSERT_TRUE(pause->Settings->shown());
    EXPECT_FALSE(shown(pause->Panel));
    EXPECT_TRUE(paused());
    const float volume = MasterVolume();
    tap("Left");  // the first row: the master volume
    EXPECT_FLOAT_EQ(MasterVolume(), volume - 0.1f);
    tap("Right");
    EXPECT_FLOAT_EQ(MasterVolume(), volume);
    tap("Escape");
    EXPECT_FALSE(pause->Settings->shown());
    EXPECT_TRUE(pause->ShowsPanel());
    EXPECT_TRUE(shown(pause->Panel));
    EXPECT_TRUE(paused());
    // The keys are the panel's again, on the button that opened the settings.
    EXPECT_TRUE(panelButton("Settings").getComponent<eng::UiButton>()->focused);
    tap("Escape");
    EXPECT_FALSE(paused());
    EXPECT_EQ(screens(), (std::vector<std::string>{"pause", "settings", "pause", "game"}));
}

TEST_F(Pause, HowToPlayShowsTheTutorialCardAgainWhichReturnATapOrEscapeCloseBackToThePanel) {
    tap("P");
    tap("Down");
    tap("Down");
    tap("Return");  // HOW TO PLAY
    ASSERT_TRUE(shown(hud->tutScreen));
    EXPECT_FALSE(shown(pause->Panel));
    EXPECT_TRUE(shown(hud->pressToPlayText->object()));
    EXPECT_EQ(hud->pressToPlayText->color.a, 1.f);
    tap("Return");
    EXPECT_FALSE(shown(hud->tutScreen));
    EXPECT_TRUE(pause->ShowsPanel());
    clickOn(panelButton("HowToPlay"));
    ASSERT_TRUE(shown(hud->tutScreen));
    clickOn(*hud->tutScreen);
    EXPECT_FALSE(shown(hud->tutScreen));
    EXPECT_FALSE(shown(hud->pressToPlayText->object()));
    EXPECT_TRUE(pause->ShowsPanel());
    clickOn(panelButton("HowToPlay"));
    tap("Escape");
    EXPECT_FALSE(shown(hud->tutScreen));
    EXPECT_TRUE(pause->ShowsPanel());
    EXPECT_TRUE(paused());
    EXPECT_EQ(screens(),
              (std::vector<std::string>{"pause", "tutorial", "pause", "tutorial", "pause", "tutorial", "pause"}));
    const auto tutorial = events("screen")[1]["text"].get<std::string>();
    EXPECT_NE(tutorial.find("HOW TO PLAY"), std::string::npos);
    EXPECT_NE(tutorial.find("SAVE AND BACK TO THE MENU"), std::string::npos);
}

// A new game's story under the panel stops typing, and the Return that
// resumes neither completes nor closes it.
TEST_F(Pause, TheStoryUnderThePanelStopsTypingAndTheKeyThatResumesLeavesItOpen) {
    hud->ShowStory();
    auto* story = hud->storyScreen->getComponent<StorryUIScript>();
    seconds(0.5);
    tap("P");
    ASSERT_TRUE(paused());
    const std::string typed = story->text->text;
    ASSERT_FALSE(typed.empty());
    seconds(2.0);
    EXPECT_EQ(story->text->text, typed);
    tap("Return");  // RESUME
    EXPECT_FALSE(paused());
    EXPECT_TRUE(shown(hud->storyScreen));
    EXPECT_FALSE(story->textFinish);
    seconds(0.5);
    EXPECT_GT(story->text->text.size(), typed.size());
    EXPECT_LT(story->text->text.size(), story->story.size());
}

// P on a page ends the pause at once, and the page goes with the panel.
TEST_F(Pause, POnAPageResumesAndClosesThePage) {
    for (const char* page : {"Settings", "HowToPlay"}) {
        tap("P");
        clickOn(panelButton(page));
        tap("P");
        EXPECT_FALSE(paused()) << page;
        EXPECT_FALSE(pause->Settings->shown()) << page;
        EXPECT_FALSE(shown(hud->tutScreen)) << page;
        EXPECT_FALSE(shown(hud->pressToPlayText->object())) << page;
    }
    EXPECT_EQ(screens(), (std::vector<std::string>{"pause", "settings", "game", "pause", "tutorial", "game"}));
}

// --- no pause after an ending; the application pause ------------------------------------

TEST_F(Pause, IsRefusedOnceAnEndingHasBegun) {
    ASSERT_TRUE(pc->BeginEnding());
    pc->startCoroutine(pc->PlayDeathLoop(2));
    eng::log::Capture log;
    tap("P");
    clickOn(*w().find("PauseButton"));
    w().notifyPause(true);
    frames(1);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(w().paused());
    EXPECT_EQ(log.count("No pause once the case has come to an end"), 3);
    seconds(2.0);
    EXPECT_EQ(events("end").size(), 1u) << "the ending goes on";
    EXPECT_TRUE(screens() == std::vector<std::string>{"end"});
}

struct FocusCase {
    const char* name;
    bool pauseInBackground;
};

class FocusLoss : public Pause, public ::testing::WithParamInterface<FocusCase> {};

// With "pause in background" on, losing the focus saves as it always has,
// and then the panel opens; coming back leaves it open for the player.
TEST_P(FocusLoss, SavesAndThenOpensThePanelWhenPauseInBackgroundIsOn) {
    const bool on = GetParam().pauseInBackground;
    SetPauseOnFocusLoss(w(), on);
    WindowPause window;
    window.focusLost(w());
    frames(3);
    window.focusGained(w());
    frames(3);
    EXPECT_EQ(paused(), on);
    EXPECT_EQ(events("save").size(), on ? 1u : 0u);
    EXPECT_EQ(screens(), on ? std::vector<std::string>{"pause"} : std::vector<std::string>{});
    if (on) {
        std::vector<std::string> order;
        for (const std::string& line : testing_support::readLines(dir / "trace.jsonl")) {
            const auto e = nlohmann::json::parse(line);
            if (e["event"] == "save" || e["event"] == "screen") order.push_back(e["event"]);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"save", "screen"}));
        EXPECT_TRUE(std::filesystem::exists(dir / "SaveFile.xml"));
    }
    SetPauseOnFocusLoss(w(), true);
}

INSTANTIATE_TEST_SUITE_P(Settings, FocusLoss,
                         ::testing::Values(FocusCase{"PauseInBackgroundOn", true},
                                           FocusCase{"PauseInBackgroundOff", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- scripts and records ------------------------------------------------------------------

namespace {

// Map seed 7 headless with an input script and a record of it; the trace's lines.
std::vector<std::string> playScripted(const std::filesystem::path& dir, const std::string& script,
                                      const std::string& name, long frames) {
    eng::io::setPersistentDataPathOverride(dir / name);
    tolvane::PlayOptions options;
    options.headless = true;
    options.seed = 7;
    options.inputScript = script;
    options.record = (dir / (name + ".txt")).string();
    options.trace = (dir / (name + ".jsonl")).string();
    {
        tolvane::GameRun run(options, std::make_unique<eng::SilentAudioBackend>());
        EXPECT_TRUE(run.ok()) << run.error();
        for (long i = 0; i < frames && run.ok(); ++i) run.frame(kFrame);
    }
    eng::io::setPersistentDataPathOverride({});
    return testing_support::readLines(dir / (name + ".jsonl"));
}

}  // namespace

// Game time stands during a pause, the time of a script does not: what the
// player does on the panel and after it happens when the script says, and
// the record of the run replays it exactly.
TEST(PauseScript, AScriptGoesOnThroughThePanelAndItsRecordReplaysTheSameRun) {
    testing_support::TempDir dir;
    const auto script = dir / "script.txt";
    std::ofstream(script) << "0.5 down P\n0.55 up P\n"
                             "1.0 down Down\n1.05 up Down\n1.5 down Return\n1.55 up Return\n"  // the settings
                             "2.0 down Escape\n2.05 up Escape\n"                                 // back to the panel
                             "2.5 down P\n2.55 up P\n"
                             "3.0 down D\n4.0 up D\n";
    const auto first = playScripted(dir.path(), script.string(), "first", 5 * 60);
    std::vector<std::string> seen;
    for (const std::string& line : first) {
        const auto e = nlohmann::json::parse(line);
        if (e["event"] == "screen") seen.push_back(e["name"]);
        if (e["event"] == "save") ADD_FAILURE() << "P and the panel write nothing: " << line;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "settings", "pause", "game"}));
    size_t recorded = 0;
    for (const std::string& line : testing_support::readLines(dir / "first.txt")) recorded += line.rfind('#', 0) != 0;
    EXPECT_EQ(recorded, 12u);
    const auto again = playScripted(dir.path(), (dir / "first.txt").string(), "again", 5 * 60);
    EXPECT_EQ(again, first);
}
