// The player's settings: defaults, storing and reading back, files that are
// out of range or damaged, each setting applied, the window's pause, and
// the settings panel driven by keys and by the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/settings_panel.h"
#include "dialogue/DialogueUI.h"
#include "engine/audio/audio.h"
#include "engine/core/display.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/settings.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_events.h"
#include "ui/GameSettings.h"
#include "ui/SettingsPanel.h"
#include "ui/StoredSettings.h"
#include "world/RoomController.h"

namespace fs = std::filesystem;
using testing_support::SceneDriver;
using testing_support::TempDir;
using testing_support::traceEvents;

namespace {

// The game's settings in a file of the test's own, and a traced world.
class Settings : public ::testing::Test {
protected:
    // The store is one instance for the whole process, so it is pointed at this test's folder
    // before a setting is read. tmp and driver are ready by now, since members are built before
    // the constructor's body runs.
    Settings() {
        eng::io::Settings::instance().useFile(file());
        world().addSystem<eng::Trace>(world()).open((tmp / "trace.jsonl").string());
    }
    // Points the shared store back at the game's usual file, so that what runs next in this
    // process does not go on with the test's folder.
    ~Settings() override { eng::io::Settings::instance().useFile(fs::path(eng::io::configPath()) / "settings.json"); }

    fs::path file() const { return tmp / "settings.json"; }
    eng::World& world() { return driver.world(); }
    // Forgets what was read, as a new start of the program does.
    void restart() { eng::io::Settings::instance().useFile(file()); }
    // Puts the text in the file just as given, valid or not, and then restarts, since the store
    // would otherwise go on with what it had read. A failed write ends only this helper, not the
    // test that called it.
    void writeSettings(const std::string& text) {
        ASSERT_TRUE(eng::io::replaceFileAtomically(file(), text));
        restart();
    }
    std::vector<nlohmann::json> traced(const std::string& event) { return traceEvents(tmp / "trace.jsonl", event); }

    // Declared before driver and so destroyed after it: the world and its trace are gone before
    // the folder they write to.
    TempDir tmp;
    SceneDriver driver;
};

}  // namespace

// --- reading and storing ------------------------------------------------------------------

TEST_F(Settings, WithoutAFileEverySettingHasItsDefaultAndNothingIsSaid) {
    eng::log::Capture cap;
    const GameSettingValues v = ReadGameSettings();
    // Compared as a whole first and then field by field with written-out values, so that a changed
    // default in GameSettingValues itself is noticed too.
    EXPECT_EQ(v, GameSettingValues{});
    EXPECT_EQ(v.masterVolume, 1.f);
    EXPECT_EQ(v.ambienceVolume, 1.f);
    EXPECT_FALSE(v.fullscreen);
    EXPECT_EQ(v.resolution, (Resolution{1280, 720}));
    EXPECT_EQ(v.textSpeed, 1.f);
    EXPECT_TRUE(v.focusPause) << "on by default";
    EXPECT_EQ(v.brightness, 1.f) << "the rooms as they are lit";
    EXPECT_TRUE(v.screenShake) << "a hit shakes the camera unless the player turns it off";
    EXPECT_FALSE(v.showRepeatedLines) << "a heard line types again, as it always did";
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_FALSE(fs::exists(file())) << "reading does not write";
}

TEST_F(Settings, EverySettingSurvivesARestartUnderItsOwnKeyAndEachChangeIsTracedOnce) {
    ASSERT_TRUE(StoreSetting(world(), "volume", 1.f));  // the mute flag stays its own
    // The values from here on all differ from their defaults, so none can come back right by being
    // left out of the file.
    ASSERT_TRUE(SetMasterVolume(world(), 0.3f));
    ASSERT_TRUE(SetAmbienceVolume(world(), 0.6f));
    ASSERT_TRUE(SetFullscreen(world(), true));
    ASSERT_TRUE(SetWindowResolution(world(), {1920, 1080}));
    ASSERT_TRUE(SetTextSpeed(world(), 2.f));
    ASSERT_TRUE(SetPauseOnFocusLoss(world(), false));
    ASSERT_TRUE(SetBrightness(world(), 1.4f));
    ASSERT_TRUE(SetScreenShake(world(), false));
    ASSERT_TRUE(SetShowRepeatedLines(world(), true));
    // The answer is still true: storing a value that is already there counts as success.
    ASSERT_TRUE(SetTextSpeed(world(), 2.f));  // no change, no trace line

    restart();
    // Filled by position: master volume, ambience, fullscreen, resolution, text speed, focus
    // pause, brightness, screen shake, repeated lines. A field put in the middle of
    // GameSettingValues would shift this list and the others like it in these tests.
    const GameSettingValues want{0.3f, 0.6f, true, {1920, 1080}, 2.f, false, 1.4f, false, true};
    EXPECT_EQ(ReadGameSettings(), want);
    EXPECT_EQ(StoredSetting("volume"), 1.f);

    // Ten changing calls give eleven keys, because the resolution is kept as a width and a height.
    // The second text speed call adds none.
    std::vector<std::string> keys;
    for (const auto& e : traced("setting")) keys.push_back(e["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"volume", "mastervolume", "ambiencevolume", "fullscreen",
                                              "resolutionwidth", "resolutionheight", "textspeed", "focuspause",
                                              "brightness", "screenshake", "repeatedlines"}));
}

// Files written before the screen shake was offered have no key for it.
TEST_F(Settings, AFileFromBeforeTheScreenShakeReadsItAsOnAndKeepsEverythingElse) {
    writeSettings(R"({"volume": 0, "mastervolume": 0.5, "ambiencevolume": 0.2, "fullscreen": 0,
                      "resolutionwidth": 1600, "resolutionheight": 900, "textspeed": 2, "focuspause": 0,
                      "brightness": 1.3})");
    EXPECT_EQ(ReadGameSettings(), (GameSettingValues{0.5f, 0.2f, false, {1600, 900}, 2.f, false, 1.3f, true}));
    writeSettings(R"({"screenshake": 0.5})");
    EXPECT_TRUE(ScreenShake()) << "a flag that is neither 0 nor 1 reads as the default";
    writeSettings(R"({"screenshake": 0})");
    EXPECT_FALSE(ScreenShake());
}

// Files written before the repeated lines were offered: every heard line types.
TEST_F(Settings, AFileWithoutTheRepeatedLinesReadsTypeAndOnlyOneShows) {
    writeSettings(R"({"volume": 0, "mastervolume": 0.5, "textspeed": 2, "brightness": 1.3, "screenshake": 0})");
    EXPECT_EQ(ReadGameSettings(), (GameSettingValues{0.5f, 1.f, false, {1280, 720}, 2.f, true, 1.3f, false, false}));
    EXPECT_EQ(GameSettingText(GameSetting::RepeatedLines), "TYPE");
    // The first three are numbers other than 0 and 1, and the last is text and not a number. All
    // four read as the default, which is off.
    for (const char* value : {"0.5", "-1", "2", "\"1\""}) {
        writeSettings(std::string(R"({"repeatedlines": )") + value + "}");
        EXPECT_FALSE(ShowRepeatedLines()) << value;
    }
    writeSettings(R"({"repeatedlines": 1})");
    EXPECT_TRUE(ShowRepeatedLines());
    EXPECT_EQ(GameSettingText(GameSetting::RepeatedLines), "SHOW");
}

TEST_F(Settings, ValuesOutsideTheirRangeAreStoredAtTheNearestOneTheGameOffers) {
    // The setters clamp: 1.7 goes to 1, -2 to 0 and 50 to 3. A size is matched as a pair, so 1900
    // by 1000 becomes 1920 by 1080.
    SetMasterVolume(world(), 1.7f);
    SetAmbienceVolume(world(), -2.f);
    SetWindowResolution(world(), {1900, 1000});
    SetTextSpeed(world(), 50.f);
    EXPECT_EQ(MasterVolume(), 1.f);
    EXPECT_EQ(AmbienceVolume(), 0.f);
    EXPECT_EQ(WindowResolution(), (Resolution{1920, 1080}));
    EXPECT_EQ(TextSpeed(), 3.f);
    // NaN has no nearest value, since it compares false with everything, and so it gives the
    // default. The speed was 3 just before, which shows that the 1 is really set.
    SetTextSpeed(world(), std::nanf(""));
    EXPECT_EQ(TextSpeed(), 1.f);
    SetBrightness(world(), 9.f);
    EXPECT_EQ(Brightness(), kBrightnessMax);
    SetBrightness(world(), 0.f);
    EXPECT_EQ(Brightness(), kBrightnessMin) << "a gamma of 0 would draw nothing";
    SetBrightness(world(), std::nanf(""));
    EXPECT_EQ(Brightness(), 1.f);
}

struct FileCase {
    const char* name;
    const char* text;
    bool damaged;  // the whole file is refused (one problem line) rather than single values
};

// Settings already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SettingsFiles : public Settings, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFiles, ReadAsTheDefaultsWithAtMostOneProblemLineAndNoCrash) {
    writeSettings(GetParam().text);
    // Listening starts after the file is written, and the problem line is still expected here, so
    // the parsing belongs to the first read and not to useFile.
    eng::log::Capture cap;
    EXPECT_EQ(ReadGameSettings(), GameSettingValues{});
    // The second read must give the defaults again without another problem line: a refused file is
    // reported once, not at each read.
    EXPECT_EQ(ReadGameSettings(), GameSettingValues{});
    EXPECT_EQ(cap.problems().size(), GetParam().damaged ? 1u : 0u);
    EXPECT_EQ(cap.lines().size(), cap.problems().size());
    // And the settings work on from there.
    ASSERT_TRUE(SetMasterVolume(world(), 0.5f));
    // Shows that the new value reached the file and that the file can be read again, even where
    // its text was damaged before.
    restart();
    EXPECT_EQ(MasterVolume(), 0.5f);
}

// Reading differs from setting: a stored value out of range gives the default, not the nearest
// value. An ambience of -0.1 reads as 1 where the setter would store 0, and a text speed of 10
// reads as 1, not 3. A width of 1920 without its height leaves 1280 by 720. In WrongType the valid
// text speed of 2 is lost as well, because a damaged file is refused whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFiles,
    ::testing::Values(
        FileCase{"OutOfRange",
                 R"({"mastervolume": 1.5, "ambiencevolume": -0.1, "fullscreen": 0.5, "resolutionwidth": 1000,
                     "resolutionheight": 720, "textspeed": 10, "focuspause": 2, "brightness": 0})",
                 false},
        FileCase{"NegativeZeroSpeedAndWidthWithoutHeight", R"({"textspeed": 0, "resolutionwidth": 1920})", false},
        FileCase{"BrightnessBeyondTheRange", R"({"brightness": 2.5})", false},
        FileCase{"NotJson", "mastervolume = 0.4", true},
        FileCase{"Truncated", R"({"mastervolume": 0.4)", true},
        FileCase{"WrongType", R"({"mastervolume": "loud", "textspeed": 2})", true},
        FileCase{"NaN", R"({"textspeed": NaN})", true},
        FileCase{"Array", "[0.4, 1]", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- applying -----------------------------------------------------------------------------

TEST_F(Settings, TheMasterVolumeScalesAllSoundAndTheMuteStillWins) {
    auto& audio = world().addSystem<eng::AudioSystem>();
    ApplyGameSettings(world());
    EXPECT_FLOAT_EQ(audio.outputGain(), 1.f);
    SetMasterVolume(world(), 0.4f);
    EXPECT_FLOAT_EQ(audio.outputGain(), 0.4f);
    // The output is the listener's volume times the master volume. With the listener at 0 the
    // change to 0.8 is silent but kept, so switching the sound on again gives 0.8 and not the
    // earlier 0.4.
    audio.setListenerVolume(0.f);  // the sound switch off
    SetMasterVolume(world(), 0.8f);
    EXPECT_FLOAT_EQ(audio.outputGain(), 0.f);
    audio.setListenerVolume(1.f);
    EXPECT_FLOAT_EQ(audio.outputGain(), 0.8f);
    // At the next start it is there before any sound plays.
    restart();
    eng::AudioSystem fresh;
    ApplyMasterVolume(fresh);
    EXPECT_FLOAT_EQ(fresh.outputGain(), 0.8f);
}

TEST_F(Settings, TheAmbienceSettingScalesTheStreetAmbienceFromItsOwnHalfVolume) {
    eng::Object& controller = world().createObject("GameController");
    controller.addComponent<RoomController>();
    // Sits on the same object as the RoomController. At a setting of 1 its volume is 0.5, so 0.4
    // gives 0.5 * 0.4 = 0.2.
    auto& ambience = controller.addComponent<eng::AudioSource>();
    ApplyGameSettings(world());
    EXPECT_FLOAT_EQ(ambience.volume, 0.5f);
    SetAmbienceVolume(world(), 0.4f);
    EXPECT_FLOAT_EQ(ambience.volume, 0.2f);
    SetAmbienceVolume(world(), 0.f);
    EXPECT_FLOAT_EQ(ambience.volume, 0.f);
}

TEST_F(Settings, TheBrightnessReachesThePictureAtOnceAndAtTheNextStart) {
    auto& picture = world().addSystem<eng::PictureSettings>();
    ApplyGameSettings(world());
    EXPECT_FLOAT_EQ(picture.gamma, 1.f);
    SetBrightness(world(), 1.3f);
    EXPECT_FLOAT_EQ(picture.gamma, 1.3f);
    StepGameSetting(world(), GameSetting::Brightness, -5);
    EXPECT_FLOAT_EQ(picture.gamma, 0.8f) << "by tenths";
    restart();
    // A second world with a picture of its own. The two share only the settings store, so the 0.8
    // has to come from there.
    SceneDriver other;
    auto& again = other.world().addSystem<eng::PictureSettings>();
    ApplyGameSettings(other.world());
    EXPECT_FLOAT_EQ(again.gamma, 0.8f);
}

TEST_F(Settings, WindowModeAndResolutionAskTheProgramForTheWholeDisplay) {
    SetFullscreen(world(), true);  // without a display request (headless): stored all the same
    EXPECT_TRUE(Fullscreen());
    auto& display = world().addSystem<eng::DisplayRequest>();
    // Only the size is set here, yet the request also carries fullscreen, which was stored before
    // the display system existed. A request is put together from all the stored display settings,
    // not just the one changed.
    SetWindowResolution(world(), {2560, 1440});
    EXPECT_EQ(display.pending(), (eng::DisplayMode{2560, 1440, true}));
    SetFullscreen(world(), false);
    EXPECT_EQ(display.take(), (eng::DisplayMode{2560, 1440, false})) << "the newest request replaces the older";
    EXPECT_EQ(display.take(), std::nullopt) << "taken once";
}

TEST_F(Settings, TheStoryTypesAtItsDefaultSpeedScaledByTheTextSpeed) {
    // The base of 0.05 seconds a letter is divided by the text speed: 0.05 / 2 = 0.025 and 0.05 /
    // 0.5 = 0.1.
    EXPECT_FLOAT_EQ(StorySecondsPerLetter(), 0.05f);
    SetTextSpeed(world(), 2.f);
    EXPECT_FLOAT_EQ(StorySecondsPerLetter(), 0.025f);
    SetTextSpeed(world(), 0.5f);
    EXPECT_FLOAT_EQ(StorySecondsPerLetter(), 0.1f);
}

struct TypingCase {
    float speed;
    std::vector<size_t> lettersByFrame;  // shown after each frame, from the frame the line starts
};

class DialogueTyping : public Settings, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(DialogueTyping, TheLineGrowsByTheTextSpeedInLettersAFrame) {
    SetTextSpeed(world(), GetParam().speed);
    eng::Object& o = world().createObject("Dialogue");
    auto& ui = o.addComponent<DialogueUI>();
    auto& text = world().createObject("Text", &o).addComponent<eng::UiRichText>();
    ui.DialogueText = &text;
    // The literal is split because a hex escape takes in every hex digit that follows, and c, d, e
    // and f are hex digits. Joined, it holds seven letters in eight bytes.
    world().startCoroutine(ui, ui.TypeSentence("ab\xC3\xA9" "cdef"));  // a two-byte letter among them
    std::vector<size_t> shown;
    auto letters = [&] {
        size_t n = 0;
        // Counts letters and not bytes by leaving out UTF-8 continuation bytes, whose top bits are
        // 10. 0xC3 & 0xC0 is 0xC0 and counts, 0xA9 & 0xC0 is 0x80 and does not.
        for (unsigned char c : text.text) n += (c & 0xC0) != 0x80;
        return n;
    };
    // Taken before any step: the first letter must be there as soon as the coroutine has started.
    shown.push_back(letters());
    // Runs one frame for each further entry expected. The lists repeat the final 7, so a count
    // that ran on past the end of the line would show.
    while (shown.size() < GetParam().lettersByFrame.size()) {
        driver.step();
        shown.push_back(letters());
    }
    EXPECT_EQ(shown, GetParam().lettersByFrame);
    // The line appears in capitals, but only the plain letters change. Both bytes of the two-byte
    // letter pass through as they are.
    EXPECT_EQ(text.text, "AB\xC3\xA9" "CDEF");
}

INSTANTIATE_TEST_SUITE_P(Speeds, DialogueTyping,
                         ::testing::Values(TypingCase{1.f, {1, 2, 3, 4, 5, 6, 7, 7}},
                                           TypingCase{2.f, {1, 3, 5, 7, 7}},
                                           TypingCase{3.f, {1, 4, 7, 7}},
                                           TypingCase{0.5f, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}}));

// --- the window's pause -------------------------------------------------------------------

namespace {

// Keeps the pause calls in the order they came, true for a pause and false for a resume, so that a
// doubled call shows as an extra entry.
struct PauseLog final : eng::ComponentOf<PauseLog> {
    std::vector<bool> heard;
    void onApplicationPause(bool paused) override { heard.push_back(paused); }
};

}  // namespace

TEST_F(Settings, LosingFocusPausesOnlyWhileTheSettingIsOnAndMinimisingAlwaysDoes) {
    auto& log = world().createObject("Log").addComponent<PauseLog>();
    driver.step();
    // One object serves the whole test, since it has to remember lost focus and minimising from
    // call to call.
    WindowPause pause;
    pause.focusLost(world());
    pause.focusGained(world());
    EXPECT_EQ(log.heard, (std::vector<bool>{true, false})) << "on by default";

    log.heard.clear();
    SetPauseOnFocusLoss(world(), false);
    pause.focusLost(world());
    pause.focusGained(world());
    EXPECT_TRUE(log.heard.empty());
    pause.minimized(world(), true);
    pause.minimized(world(), false);
    EXPECT_EQ(log.heard, (std::vector<bool>{true, false}));

    // Minimising loses the focus too: one pause for both, one resume after both.
    log.heard.clear();
    SetPauseOnFocusLoss(world(), true);
    pause.focusLost(world());
    pause.minimized(world(), true);
    pause.minimized(world(), false);
    // The window is open again but has no focus, so the pause holds. The single resume comes only
    // with the focus.
    EXPECT_TRUE(pause.paused()) << "still in the background";
    pause.focusGained(world());
    EXPECT_EQ(log.heard, (std::vector<bool>{true, false}));
}

// --- the panel ----------------------------------------------------------------------------

namespace {

// Adds the built settings panel and the systems its rows act on to the Settings fixture. Tests
// call open(), send keys through the driver or pointer events to the UiSystem, and read the effect
// in the store, the row texts and the systems. The raw pointers lead into the driver's world and
// are good for the length of a test.
class Panel : public Settings {
protected:
    Panel() {
        ui = &world().addSystem<eng::UiSystem>(world());
        root = &tolvane::buildSettingsPanel(world(), nullptr);
        panel = root->getComponent<SettingsPanel>();
        panel->onClose = [this] { ++closed; };
        audio = &world().addSystem<eng::AudioSystem>();
        display = &world().addSystem<eng::DisplayRequest>();
        picture = &world().addSystem<eng::PictureSettings>();
        driver.step();
    }
    void open() {
        panel->Show();
        driver.step();
    }
    void key(const char* k) {
        driver.tap(k);
    }
    // Rows are reached by the number of the GameSetting, so the panel has to keep them in the
    // order of the enum.
    std::string rowText(GameSetting s) {
        return panel->rows[static_cast<size_t>(s)].value->text;
    }
    // The centre of a control named `name` in the row of `s`, as laid out now.
    eng::Vec2 centreOf(GameSetting s, const char* name) {
        const eng::Object& row = *panel->rows[static_cast<size_t>(s)].object;
        // The arrows have the same names, More and Less, in different rows, so a match needs this
        // row as the direct parent as well as the name.
        for (const auto& p : ui->layout())
            if (&p.control->object() != &row && p.control->object().parent() == &row &&
                p.control->object().name() == name)
                return p.rect.center();
        ADD_FAILURE() << "no " << name;
        return {};
    }
    eng::ScreenRect rectOf(const eng::UiControl& c) {
        for (const auto& p : ui->layout())
            if (p.control == &c) return p.rect;
        ADD_FAILURE() << "not shown";
        return {};
    }

    eng::UiSystem* ui = nullptr;
    eng::AudioSystem* audio = nullptr;
    eng::DisplayRequest* display = nullptr;
    eng::PictureSettings* picture = nullptr;
    eng::Object* root = nullptr;
    SettingsPanel* panel = nullptr;
    int closed = 0;
};

}  // namespace

TEST_F(Panel, OpensHiddenUntilShownAndTracesItsRowsAsShown) {
    EXPECT_FALSE(panel->shown());
    // Set after the panel was built and before it is shown, so the 1.5X below proves that showing
    // it brings the rows up to date.
    SetTextSpeed(world(), 1.5f);
    open();
    EXPECT_TRUE(panel->shown());
    const auto screens = traced("screen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]["name"], "settings");
    EXPECT_EQ(screens[0]["text"],
              "SETTINGS\nMASTER VOLUME 100%\nSTREET AMBIENCE 100%\nWINDOW MODE WINDOWED\nRESOLUTION 1280 X 720\n"
              "TEXT SPEED 1.5X\nPAUSE IN BACKGROUND ON\nBRIGHTNESS 1.0\nSCREEN SHAKE ON\nREPEATED LINES TYPE\nBACK");
}

TEST_F(Panel, EveryRowChangesByTheArrowKeysAndEachChangeIsStoredAndApplied) {
    open();
    EXPECT_EQ(panel->focusedIndex(), 0);
    key("Left");
    key("Left");
    key("A");
    EXPECT_FLOAT_EQ(MasterVolume(), 0.7f);
    EXPECT_FLOAT_EQ(audio->outputGain(), 0.7f);
    EXPECT_EQ(rowText(GameSetting::MasterVolume), "70%");
    EXPECT_FLOAT_EQ(panel->rows[0].slider->value(), 0.7f);

    key("Down");
    key("Left");
    EXPECT_FLOAT_EQ(AmbienceVolume(), 0.9f);

    key("S");
    key("Right");
    EXPECT_TRUE(Fullscreen());
    EXPECT_EQ(rowText(GameSetting::WindowMode), "FULLSCREEN");
    // take() empties the request, so the check after the resolution row sees only what that row
    // asked for. That request still says fullscreen.
    EXPECT_EQ(display->take(), (eng::DisplayMode{1280, 720, true}));

    key("Down");
    key("Right");
    key("Right");
    // Two steps up the list of sizes, from 1280 by 720 over 1366 by 768.
    EXPECT_EQ(WindowResolution(), (Resolution{1600, 900}));
    EXPECT_EQ(rowText(GameSetting::Resolution), "1600 X 900");
    EXPECT_EQ(display->take(), (eng::DisplayMode{1600, 900, true}));

    key("Down");
    key("D");
    EXPECT_FLOAT_EQ(TextSpeed(), 1.5f);
    EXPECT_EQ(rowText(GameSetting::TextSpeed), "1.5X");

    key("Down");
    key("Return");  // a two-valued row flips on Return too
    EXPECT_FALSE(PauseOnFocusLoss());
    EXPECT_EQ(rowText(GameSetting::FocusPause), "OFF");

    key("Down");
    key("Right");
    key("D");
    EXPECT_FLOAT_EQ(Brightness(), 1.2f);
    EXPECT_FLOAT_EQ(picture->gamma, 1.2f) << "the picture follows at once";
    EXPECT_EQ(rowText(GameSetting::Brightness), "1.2");

    key("Down");
    key("Space");
    EXPECT_FALSE(ScreenShake());
    EXPECT_EQ(rowText(GameSetting::ScreenShake), "OFF");
    // A two-valued row has no ends to stop at: Left switches the shake back on just as Right
    // would.
    key("Left");
    EXPECT_TRUE(ScreenShake()) << "the arrows flip it as well";
    key("Return");
    EXPECT_EQ(rowText(GameSetting::ScreenShake), "OFF");

    key("Down");
    EXPECT_EQ(rowText(GameSetting::RepeatedLines), "TYPE");
    key("Space");
    EXPECT_TRUE(ShowRepeatedLines());
    EXPECT_EQ(rowText(GameSetting::RepeatedLines), "SHOW");
    key("Right");
    EXPECT_EQ(rowText(GameSetting::RepeatedLines), "TYPE");
    // Leaves the row on SHOW, which the read after the restart expects.
    key("Return");

    // All of it read back after a restart.
    restart();
    EXPECT_EQ(ReadGameSettings(),
              (GameSettingValues{0.7f, 0.9f, true, {1600, 900}, 1.5f, false, 1.2f, false, true}));
}

TEST_F(Panel, ListsStopAtTheirEndsAndTheFocusWrapsOverTheBackButton) {
    open();
    key("Right");  // the master volume is at its top already
    EXPECT_EQ(MasterVolume(), 1.f);
    key("Up");  // from the first row to the back button
    // The back button comes after the last row, so its index is the number of settings, 9.
    EXPECT_EQ(panel->focusedIndex(), static_cast<int>(kGameSettings.size()));
    key("Left");  // nothing to change on the back button
    key("Up");
    key("Up");
    key("Up");  // past the repeated lines and the screen shake
    // More presses than there are steps down to the lowest brightness, so the later ones must
    // leave the value where it is.
    for (int i = 0; i < 8; ++i) key("Left");
    EXPECT_FLOAT_EQ(Brightness(), kBrightnessMin);
    key("Up");
    key("Up");
    EXPECT_EQ(panel->focusedIndex(), static_cast<int>(GameSetting::TextSpeed));
    for (int i = 0; i < 8; ++i) key("Right");
    EXPECT_EQ(TextSpeed(), 3.f);
    key("Up");
    for (int i = 0; i < 8; ++i) key("Left");
    EXPECT_EQ(WindowResolution(), (Resolution{1280, 720}));
    // From the resolution, row 3, six steps down reach the back button at 9, and one more wraps to
    // 0.
    for (int i = 0; i < 6; ++i) key("Down");
    EXPECT_EQ(panel->focusedIndex(), static_cast<int>(kGameSettings.size()));
    key("Down");
    EXPECT_EQ(panel->focusedIndex(), 0);
}

// Nine rows and the back button, each in its own band within the plate.
TEST_F(Panel, EveryRowAndTheBackButtonStandApartWithinThePanel) {
    open();
    std::vector<eng::ScreenRect> bands;
    for (const SettingsPanel::Row& row : panel->rows) bands.push_back(rectOf(*row.object->getComponent<eng::UiControl>()));
    bands.push_back(rectOf(*panel->back));
    // Without this count, a row left out of the panel would simply go unchecked.
    ASSERT_EQ(bands.size(), kGameSettings.size() + 1);
    const eng::ScreenRect plate = rectOf(*root->getComponent<eng::UiControl>());
    for (size_t i = 0; i < bands.size(); ++i) {
        const eng::ScreenRect& b = bands[i];
        EXPECT_TRUE(b.x >= plate.x && b.y >= plate.y && b.x + b.w <= plate.x + plate.w &&
                    b.y + b.h <= plate.y + plate.h)
            << "band " << i << " leaves the plate";
        // y grows downwards and the list runs from top to bottom, so comparing each band with the
        // one before it is enough. Touching edges are allowed.
        if (i > 0) EXPECT_GE(b.y, bands[i - 1].y + bands[i - 1].h) << "band " << i << " overlaps the one above";
    }
}

TEST_F(Panel, EscapeOrBackClosesItOnce) {
    open();
    key("Escape");
    EXPECT_FALSE(panel->shown());
    EXPECT_EQ(closed, 1);
    panel->Close();
    EXPECT_EQ(closed, 1) << "closing a closed panel is nothing";

    open();
    key("Up");
    key("Space");
    EXPECT_FALSE(panel->shown());
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(PauseOnFocusLoss()) << "nothing changed on the way";
}

TEST_F(Panel, ThePointerDragsTheVolumeSlidersAndPressesTheArrows) {
    open();
    eng::UiSlider& master = *panel->rows[0].slider;
    const eng::ScreenRect r = rectOf(master);
    // The press alone already stores a value, before any drag. The left end stands for 0 and half
    // the slider's width for 0.5, which comes from pixel positions and so is compared with a
    // margin.
    ui->pointerDown({r.x, r.center().y});  // the left end
    EXPECT_EQ(MasterVolume(), 0.f);
    ui->pointerMove({r.x + r.w * 0.5f, r.center().y});
    ui->pointerUp({r.x + r.w * 0.5f, r.center().y});
    EXPECT_NEAR(MasterVolume(), 0.5f, 1e-4f);
    EXPECT_NEAR(audio->outputGain(), 0.5f, 1e-4f);
    EXPECT_EQ(rowText(GameSetting::MasterVolume), "50%");

    ui->click(centreOf(GameSetting::Resolution, "More"));
    EXPECT_EQ(WindowResolution(), (Resolution{1366, 768}));
    EXPECT_EQ(panel->focusedIndex(), static_cast<int>(GameSetting::Resolution)) << "the row pressed takes the focus";
    ui->click(centreOf(GameSetting::FocusPause, "Less"));
    EXPECT_FALSE(PauseOnFocusLoss());
    ui->click(rectOf(*panel->back).center());
    EXPECT_FALSE(panel->shown());
}

TEST_F(Settings, TheMenusButtonHidesTheMainPanelWhileTheSettingsAreOpen) {
    world().addSystem<eng::UiSystem>(world());
    eng::Object& canvas = world().createObject("Canvas");
    eng::Object& menu = world().createObject("MainMenu", &canvas);
    // The opener ties the menu to the panel, so this test goes through it and not through the
    // Panel fixture, which builds the panel alone.
    const auto open = tolvane::settingsOpener(world(), canvas, menu);
    driver.step();
    open();
    EXPECT_FALSE(menu.activeSelf());
    // Closing the panel has to switch the menu back on, or the player would be left with neither
    // of them.
    driver.tap("Escape");
    EXPECT_TRUE(menu.activeSelf());
    EXPECT_EQ(traced("screen").size(), 1u);
}
