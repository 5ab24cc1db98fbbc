// Sound: the silent backend's clock through the audio system, sources and
// their lifecycle, the listener and mixer, and the synthesised clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"

using eng::AudioClip;
using eng::AudioClipPtr;
using eng::AudioSource;
using eng::AudioSystem;
using eng::Object;
using eng::SilentAudioBackend;
using Kind = eng::SilentAudioBackend::Event::Kind;
using testing_support::SceneDriver;

namespace {

// The tests need only a clip's length and identity, so silence will do. The clip is shared as
// const: several sources can hold the same one, and comparing pointers tells whether it is the
// same.
AudioClipPtr silentClip(const std::string& name, float seconds) {
    return std::make_shared<const AudioClip>(AudioClip::silence(name, seconds));
}

// A scene with a recording silent backend and one speaker object.
class AudioScene : public ::testing::Test {
protected:
    explicit AudioScene(float frameTime = 1.f / 60.f) : driver(frameTime) {
        auto backend = std::make_unique<SilentAudioBackend>(true);
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // backend itself stays where it is, now owned through the audio system, and serves the
        // tests as a window on what reached it.
        out = backend.get();
        // The system is in the world before the speaker's source is added; the tests named
        // AudioWithoutSystem cover the other orders.
        audio = &driver.world().addSystem<AudioSystem>(std::move(backend));
        speaker = &driver.world().createObject("speaker");
        source = &speaker->addComponent<AudioSource>();
    }

    // Frames until the source stops, from a play outside any frame.
    int framesPlaying(int limit = 100000) {
        int frames = 0;
        while (source->isPlaying() && frames < limit) {
            driver.step();
            ++frames;
        }
        return frames;
    }

    // Reduces the recorded events to their kinds, so a test can compare the whole order of calls
    // at once and an unexpected extra call fails it too.
    std::vector<Kind> kinds() const {
        std::vector<Kind> k;
        for (const auto& e : out->events()) k.push_back(e.kind);
        return k;
    }

    // Owns the world that the pointers below lead into, so they are good only as long as the
    // driver, and speaker and source only until that object is destroyed.
    SceneDriver driver;
    SilentAudioBackend* out = nullptr;
    AudioSystem* audio = nullptr;
    Object* speaker = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

// --- the silent backend's clock ------------------------------------------------------

struct PlaybackCase {
    float length;
    float pitch;
    float frameTime;
};

void PrintTo(const PlaybackCase& c, std::ostream* os) {
    *os << c.length << " s at pitch " << c.pitch << ", frames of " << c.frameTime << " s";
}

// Stands apart from AudioScene because each case sets its own frame time and no recorded events
// are needed.
class PlaybackLength : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(PlaybackLength, AClipPlaysItsLengthOverItsPitchInGameTime) {
    const auto [length, pitch, frameTime] = GetParam();
    SceneDriver d(frameTime);
    d.world().addSystem<AudioSystem>(std::make_unique<SilentAudioBackend>());
    auto& src = d.world().createObject("s").addComponent<AudioSource>();
    src.setClip(silentClip("c", length));
    src.pitch = pitch;
    src.play();
    ASSERT_TRUE(src.isPlaying());

    // A faster pitch shortens the playing time: 0.35 s at pitch 0.82 lasts about 0.427 s, which is
    // 26 frames of 1/60 s.
    const double expected = length / pitch;
    int frames = 0;
    bool checkedHalfway = false;
    // The frame limit turns a clip that does not stop into a failed check instead of an endless
    // loop.
    while (src.isPlaying() && frames < 10000) {
        d.step();
        ++frames;
        const double elapsed = frames * static_cast<double>(frameTime);
        // Checked once, on the first frame past the middle. The 0.1 s clip with frames of 0.25 s
        // skips it, as that source has already stopped after its first frame.
        if (!checkedHalfway && elapsed >= expected / 2 && src.isPlaying()) {
            checkedHalfway = true;
            EXPECT_NEAR(src.time(), elapsed * pitch, 1e-4);  // clip seconds, not game seconds
        }
    }
    const double heard = frames * static_cast<double>(frameTime);
    EXPECT_GE(heard, expected - 1e-4);
    // The margin is subtracted so that one frame too many is caught. A 0.5 s clip at 1/60 s must
    // stop after 30 frames; 31 give 0.5167 s, just over the bound.
    EXPECT_LT(heard, expected + frameTime - 1e-4);  // stops on the first frame at or past the end
    // A source that ran to its end reads 0, the same as one that was stopped, rather than staying
    // at the clip's length.
    EXPECT_FLOAT_EQ(src.time(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Clips, PlaybackLength,
                         ::testing::Values(PlaybackCase{0.5f, 1.f, 1.f / 60.f},
                                           PlaybackCase{0.5f, 0.5f, 1.f / 60.f},  // a full second
                                           PlaybackCase{1.f, 2.f, 0.02f},
                                           PlaybackCase{0.35f, 0.82f, 1.f / 60.f},
                                           PlaybackCase{0.3f, 1.05f, 1.f / 30.f},
                                           PlaybackCase{0.1f, 1.f, 0.25f}));  // shorter than a frame

TEST_F(AudioScene, ALoopingClipPlaysOnAndItsTimeWrapsUntilStopped) {
    source->setClip(silentClip("loop", 0.5f));
    source->loop = true;
    source->play();
    // 2.3 s are four whole passes of 0.5 s and 0.3 s of the fifth, hence the expected time below.
    driver.run(2.3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, 1.f / 60.f);
    // Stopping takes effect within the call. The step further down checks that the next frame does
    // not bring the loop back.
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.f);
    driver.step();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioScene, LoopSwitchedOffMidwayEndsAtTheClipsEnd) {
    source->setClip(silentClip("loop", 0.5f));
    source->loop = true;
    source->play();
    // Two passes are complete and the third is 0.1 s in when looping is switched off, so the sound
    // should run out at 1.5 s and not at once.
    driver.run(1.1);
    source->loop = false;  // reaches the backend with this frame's end
    driver.step();
    EXPECT_TRUE(source->isPlaying());
    // About 0.4 s of the clip is left, or some 23 frames. The limit of 40 leaves slack but still
    // falls short of another full pass.
    EXPECT_TRUE(driver.runUntil([&] { return !source->isPlaying(); }, 40));
    // Play was called before the first frame, so the world's time is also the time since the sound
    // started.
    EXPECT_NEAR(driver.world().time().time, 1.5, 1.f / 60.f + 1e-6);
}

TEST_F(AudioScene, PauseFreezesPlayingSourcesAndResumeCarriesOn) {
    source->setClip(silentClip("c", 1.f));
    source->play();
    driver.run(0.3);
    const float at = source->time();
    audio->setPaused(true);
    // Five seconds are far more than the clip has left; it would have ended if the pause only
    // muted it.
    driver.run(5.0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), at);

    // A sound started during the pause waits too.
    auto& other = driver.world().createObject("other").addComponent<AudioSource>();
    other.setClip(silentClip("o", 0.2f));
    other.play();
    // Five times the length of the second clip, so its time of 0 shows that it waited from its
    // very start.
    driver.run(1.0);
    EXPECT_TRUE(other.isPlaying());
    EXPECT_FLOAT_EQ(other.time(), 0.f);

    audio->setPaused(false);
    // Takes the first source to about 0.95 s of its 1 s. The other has only 0.2 s to play after
    // the resume and is over long before that.
    driver.run(1.0 - at - 0.05);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(other.isPlaying());
    driver.run(0.1);
    EXPECT_FALSE(source->isPlaying());
    // Both sounds ran out by themselves, and that leaves no Stop event in the record.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::PauseAll, Kind::Play, Kind::ResumeAll}));
}

TEST_F(AudioScene, PlayRestartsFromTheBeginning) {
    source->setClip(silentClip("c", 1.f));
    source->play();
    driver.run(0.6);
    source->play();
    EXPECT_FLOAT_EQ(source->time(), 0.f);
    // Without the restart the sound would have reached 1.2 s and be over; with it, it is 0.6 s in.
    driver.run(0.6);
    EXPECT_TRUE(source->isPlaying());
}

// --- listener and mixer -------------------------------------------------------------

struct GainCase {
    // The field order matters to the structured binding in the test, where the expected gain comes
    // before the master gain. The last field has a default, so most cases can leave it out.
    float listenerVolume;
    float masterDb;
    float expectedGain;
    float masterGain = 1.f;
};

void PrintTo(const GainCase& c, std::ostream* os) {
    *os << "volume " << c.listenerVolume << ", " << c.masterDb << " dB, master gain " << c.masterGain;
}

// Takes WithParamInterface rather than TestWithParam, because AudioScene already derives from Test
// and a second Test base would make the fixture ambiguous.
class OutputGain : public AudioScene, public ::testing::WithParamInterface<GainCase> {};

TEST_P(OutputGain, ListenerVolumeMasterGainAndMasterVolumeReachTheBackendAsOneGain) {
    const auto [volume, db, expected, master] = GetParam();
    audio->setMasterGain(master);
    audio->setListenerVolume(volume);
    ASSERT_TRUE(audio->setMixerParameter("MasterVolume", db));
    // The three factors multiply, with decibels turned into a factor as 10^(dB/20): volume 0.5 at
    // -20 dB gives 0.5 * 0.1 = 0.05. The backend and the system must agree on the result.
    EXPECT_NEAR(out->listenerGain(), expected, 1e-4);
    EXPECT_NEAR(audio->outputGain(), expected, 1e-4);
}

// 6.0206 dB is a factor of two, so -6.0206 dB with master gain 0.5 gives 0.25. Volume and master
// gain are each held within 0 to 1; only the mixer can raise the result above 1.
INSTANTIATE_TEST_SUITE_P(Levels, OutputGain,
                         ::testing::Values(GainCase{1.f, 0.f, 1.f}, GainCase{0.5f, 0.f, 0.5f},
                                           GainCase{1.f, -6.0206f, 0.5f}, GainCase{0.5f, -20.f, 0.05f},
                                           GainCase{1.f, -80.f, 0.f},     // the bottom is silence
                                           GainCase{1.f, -200.f, 0.f},    // clamped to the bottom
                                           GainCase{2.f, 0.f, 1.f},       // volume clamped to 1
                                           GainCase{-1.f, 0.f, 0.f},
                                           GainCase{1.f, 6.0206f, 2.f},   // above 0 dB amplifies
                                           GainCase{1.f, 0.f, 0.3f, 0.3f},
                                           GainCase{0.f, 0.f, 0.f, 0.8f},  // muted wins
                                           GainCase{1.f, -6.0206f, 0.25f, 0.5f},
                                           GainCase{1.f, 0.f, 1.f, 3.f},   // master gain clamped to 1
                                           GainCase{1.f, 0.f, 0.f, -1.f}));

TEST_F(AudioScene, OnlyExposedMixerParametersCanBeSetOrRead) {
    float value = 123.f;
    EXPECT_TRUE(audio->getMixerParameter("MasterVolume", value));
    // An untouched mixer stands at 0 dB, which leaves the level unchanged.
    EXPECT_FLOAT_EQ(value, 0.f);
    // Setting a value below the range succeeds and stores the limit, so reading it back gives -80
    // and not the value passed in.
    EXPECT_TRUE(audio->setMixerParameter("MasterVolume", -300.f));
    EXPECT_TRUE(audio->getMixerParameter("MasterVolume", value));
    EXPECT_FLOAT_EQ(value, -80.f);

    // A value that no parameter holds here, so a failed read that wrote to it would be noticed.
    // The lower-case name fails as well: names are matched with their case.
    value = 123.f;
    EXPECT_FALSE(audio->setMixerParameter("MusicVolume", -10.f));
    EXPECT_FALSE(audio->getMixerParameter("MusicVolume", value));
    EXPECT_FALSE(audio->getMixerParameter("mastervolume", value));
    EXPECT_FLOAT_EQ(value, 123.f);  // untouched on failure
}

// --- sources ------------------------------------------------------------------------

TEST_F(AudioScene, DeactivatingTheObjectOrDisablingTheSourceStopsIt) {
    source->setClip(silentClip("c", 5.f));
    source->play();
    // The source stops within this call, without waiting for a frame. Activating the object again
    // does not resume it, as playOnAwake was not set.
    speaker->setActive(false);
    EXPECT_FALSE(source->isPlaying());
    speaker->setActive(true);
    driver.step();
    EXPECT_FALSE(source->isPlaying());  // no play on its own

    source->play();
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());

    // Neither a disabled source nor one on an inactive object starts.
    source->play();
    EXPECT_FALSE(source->isPlaying());
    source->setEnabled(true);
    Object& parent = driver.world().createObject("parent");
    // The speaker itself stays active, so this checks that an inactive parent is enough to keep
    // its source from playing.
    speaker->setParent(&parent);
    parent.setActive(false);
    // Starts only now, so the count below covers this one refused play and not the earlier one on
    // the disabled source.
    eng::log::Capture log;
    source->play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(log.count("not played"), 1);
}

TEST_F(AudioScene, ANewClipStopsTheOldOne) {
    auto first = silentClip("first", 5.f);
    source->setClip(first);
    source->play();
    // Passing the clip already in use must not interrupt it; the comparison is by pointer, and
    // first is the same object.
    source->setClip(first);  // the same clip plays on
    EXPECT_TRUE(source->isPlaying());

    // Setting another clip ends the old sound at once but does not start the new one, not even in
    // the next frame.
    source->setClip(silentClip("second", 5.f));
    EXPECT_FALSE(source->isPlaying());
    driver.step();
    EXPECT_FALSE(source->isPlaying());

    // A direct assignment reads as stopped at once and is silenced by the frame's end.
    source->play();
    // Drops the events recorded so far, so the positions checked below count from here.
    out->clearEvents();
    // This bypasses setClip, so nothing is sent to the backend yet. The source notices that its
    // voice belongs to another clip, and the next step sends the Stop.
    source->clip = first;
    EXPECT_FALSE(source->isPlaying());
    driver.step();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Stop}));
    source->play();
    ASSERT_EQ(out->events().size(), 2u);
    EXPECT_EQ(out->events()[1].clip, "first");
}

TEST_F(AudioScene, SettingsChangedDuringPlayReachTheVoiceByTheFramesEnd) {
    source->setClip(silentClip("c", 5.f));
    source->volume = 0.3f;
    source->pitch = 0.82f;
    source->play();
    ASSERT_EQ(out->events().size(), 1u);
    // A copy, so its voice stays at hand for the queries below whatever else is recorded.
    const auto played = out->events()[0];
    EXPECT_FLOAT_EQ(played.gain, 0.3f);  // set before the first sound is heard
    EXPECT_FLOAT_EQ(played.pitch, 0.82f);

    // Volume and pitch are plain fields, so the voice learns of a change only when a frame carries
    // it over, and out-of-range values are limited on the way.
    source->volume = 7.f;   // clamped
    source->pitch = -1.f;   // never zero or reversed
    driver.step();
    EXPECT_FLOAT_EQ(out->gain(played.voice), 1.f);
    EXPECT_GT(out->pitch(played.voice), 0.f);
    // Compared over one more frame, because a pitch of zero would hold the time still and the
    // sound would not end.
    const float t = source->time();
    driver.step();
    EXPECT_GT(source->time(), t);  // still moving, if slowly
}

TEST_F(AudioScene, PlayOnAwakeStartsACopyOfATemplateAndEachCopyHasItsOwnVoice) {
    eng::Template t("Gramophone");
    auto& tmplSource = t.root().addComponent<AudioSource>();
    tmplSource.setClip(silentClip("record", 3.f));
    tmplSource.loop = true;
    tmplSource.playOnAwake = true;

    // The copies play as soon as instantiate returns, before any frame, since their settings are
    // already in place when they awake.
    auto* a = driver.world().instantiate(t).getComponent<AudioSource>();
    auto* b = driver.world().instantiate(t).getComponent<AudioSource>();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    ASSERT_EQ(out->events().size(), 2u);
    // With a shared voice, the second copy's play would cut off the first.
    EXPECT_NE(out->events()[0].voice, out->events()[1].voice);
    EXPECT_TRUE(out->events()[0].loop);
    driver.step();
    // Still one Play for each copy, although both have now been through their first frame.
    EXPECT_EQ(out->events().size(), 2u);  // start does not play them again
}

TEST_F(AudioScene, ACopyOfAPlayingSourceTakesItsSettingsButNotItsSound) {
    source->setClip(silentClip("c", 2.f));
    source->volume = 0.4f;
    source->play();
    auto* copy = driver.world().instantiate(*speaker).getComponent<AudioSource>();
    ASSERT_NE(copy, source);
    // playOnAwake is not set here, so the copy of a playing source stays silent until it is told
    // to play.
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->clip, source->clip);
    EXPECT_FLOAT_EQ(copy->volume, 0.4f);
    copy->play();
    copy->stop();
    EXPECT_TRUE(source->isPlaying());  // the copy's voice is its own
    // These are the original's play, then the copy's play and stop; the copy's two calls must
    // leave the original's voice alone.
    ASSERT_EQ(out->events().size(), 3u);
    EXPECT_NE(out->events()[0].voice, out->events()[1].voice);
}

TEST_F(AudioScene, PlayOnAwakeSetAfterAddingTheComponentPlaysAtStart) {
    auto& late = driver.world().createObject("late").addComponent<AudioSource>();
    late.setClip(silentClip("c", 1.f));
    // Set only after addComponent has returned, too late for the component's awake. The first
    // frame has to pick it up instead.
    late.playOnAwake = true;
    EXPECT_FALSE(late.isPlaying());
    driver.step();
    EXPECT_TRUE(late.isPlaying());
}

TEST_F(AudioScene, DestroyedSourcesGiveTheirVoiceBack) {
    source->setClip(silentClip("c", 1.f));
    source->play();
    EXPECT_EQ(out->voiceCount(), 1u);
    // The voice is checked after the next frame, by which time the destroyed source has released
    // it. Without that, voices would pile up in the backend.
    driver.world().destroy(*speaker);
    driver.step();
    EXPECT_EQ(out->voiceCount(), 0u);
}

TEST(AudioWithoutSystem, ASourceStaysSilentWithoutAnAudioSystem) {
    SceneDriver d;
    auto& src = d.world().createObject("s").addComponent<AudioSource>();
    src.setClip(silentClip("c", 1.f));
    // With no system in the world the call does nothing: it does not fail, and the source does not
    // claim to be playing.
    src.play();
    d.step();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.time(), 0.f);
}

TEST(AudioWithoutSystem, ASystemAddedAfterTheSourceIsFoundOnPlay) {
    SceneDriver d;
    auto& src = d.world().createObject("s").addComponent<AudioSource>();
    // Added after the source, so the source cannot have found it on being created and must look
    // for it when it plays.
    d.world().addSystem<AudioSystem>();  // a silent backend of its own
    src.setClip(silentClip("c", 0.5f));
    src.play();
    EXPECT_TRUE(src.isPlaying());
    d.run(0.6);
    EXPECT_FALSE(src.isPlaying());
}

// --- clips by name -------------------------------------------------------------------

TEST_F(AudioScene, AMissingClipIsReportedOnceAndReadsAsNull) {
    eng::log::Capture log;
    EXPECT_EQ(audio->clip("nothing"), nullptr);
    // The second lookup gives null again but adds no message, so code that asks every frame does
    // not flood the log.
    EXPECT_EQ(audio->clip("nothing"), nullptr);
    EXPECT_EQ(log.count("nothing"), 1);
    // An earlier failed lookup must not stick: once a clip of that name is added, the same request
    // finds it.
    auto added = audio->addClip(AudioClip::silence("nothing", 0.1f));
    EXPECT_EQ(audio->clip("nothing"), added);
}

TEST_F(AudioScene, TheGameSoundsAreRegisteredByName) {
    loadGameSounds(*audio, testing_support::sourceDir() + "/assets/sounds");
    // Together with the loop below this shows that no name is missing and that nothing else was
    // registered.
    EXPECT_EQ(audio->clipNames().size(), gameSoundNames().size());
    for (const std::string& name : gameSoundNames()) {
        auto c = audio->clip(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name(), name);
    }
}

// --- synthesis ------------------------------------------------------------------------

namespace {

// The largest sample-to-sample step that the clip's own content reaches at
// the given quantile: a seam within it is not heard as a click.
float stepQuantile(const AudioClip& c, double q) {
    // Needs a clip of at least two frames, so that there is a step to measure.
    std::vector<float> steps;
    for (size_t i = 1; i < c.frames(); ++i) steps.push_back(std::abs(c.sampleAt(i) - c.sampleAt(i - 1)));
    std::sort(steps.begin(), steps.end());
    // Picks from the sorted steps by rounding the position down. An 8 s clip at 44100 Hz has
    // 352799 steps, and 0.99 picks the one at index 349270.
    return steps[static_cast<size_t>(q * static_cast<double>(steps.size() - 1))];
}

struct SoundCase {
    const char* name;
    float length;  // seconds
    bool loops;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class GameSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(GameSound, IsOfItsLengthAudibleAndTheSameOnEveryRun) {
    const auto [name, length, loops] = GetParam();
    const AudioClip a = makeGameSound(name);
    // Built a second time to compare sample by sample: a recipe that drew on unseeded randomness
    // or kept state between calls would differ.
    const AudioClip b = makeGameSound(name);
    EXPECT_EQ(a.sampleRate(), 44100);
    EXPECT_EQ(a.channels(), 1);
    // Allows 5 ms either way, about 220 samples at this rate.
    EXPECT_NEAR(a.length(), length, 0.005f);
    EXPECT_GT(a.rms(), 0.03f);
    EXPECT_LE(a.peak(), 0.95f);  // headroom: nothing clips
    EXPECT_EQ(a.samples(), b.samples());
}

TEST_P(GameSound, StartsAndEndsWithoutAClick) {
    const auto [name, length, loops] = GetParam();
    const AudioClip c = makeGameSound(name);
    const float first = c.sampleAt(0), last = c.sampleAt(c.frames() - 1);
    if (loops) {
        // End and start meet like any two neighbouring samples inside the loop.
        EXPECT_LT(std::abs(first - last), 0.1f);
        // A fixed limit alone would let a click through in a quiet, smooth loop. This one adapts:
        // the seam may be no larger than the step that 99% of the clip's own steps stay within.
        EXPECT_LE(std::abs(first - last), stepQuantile(c, 0.99));
    } else {
        // A one-shot sound begins from silence and ends in it, so both ends must be close to zero
        // on their own.
        EXPECT_LT(std::abs(first), 0.01f);
        EXPECT_LT(std::abs(last), 0.01f);
    }
}

// The last argument names each test after its sound. GoogleTest needs these names to be unique and
// free of spaces and most punctuation.
INSTANTIATE_TEST_SUITE_P(Recipes, GameSound,
                         ::testing::Values(SoundCase{"step_indoor", 0.35f, false},
                                           SoundCase{"step_street", 0.3f, false},
                                           SoundCase{"street_ambience", 8.f, true},
                                           SoundCase{"shot", 0.9f, false}, SoundCase{"hit", 0.4f, false},
                                           SoundCase{"death", 1.5f, false},
                                           SoundCase{"death_loop", 8.f, true},
                                           SoundCase{"pickup", 0.5f, false},
                                           SoundCase{"sting_end", 3.f, false},
                                           SoundCase{"typing", 0.12f, false},
                                           SoundCase{"bite", 0.7f, false}, SoundCase{"door", 0.6f, false},
                                           SoundCase{"bark", 0.55f, false}, SoundCase{"grunt", 0.38f, false},
                                           SoundCase{"sting_room", 1.4f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameSounds, EveryNamedSoundHasARecipeAndAnUnknownOneIsReported) {
    // Matches the 15 cases in the table above. A new sound has to be added there as well, or its
    // length and ends go untested.
    EXPECT_EQ(gameSoundNames().size(), 15u);
    eng::log::Capture log;
    const AudioClip none = makeGameSound("trombone");
    // An unknown name yields an empty clip along with the message, so callers get a valid object
    // with no frames.
    EXPECT_EQ(none.frames(), 0u);
    EXPECT_TRUE(log.contains("trombone"));
}

namespace synth = eng::synth;

TEST(Synth, SeamlessFoldJoinsANoiseLoopAsItsNeighboursJoin) {
    // A fixed seed keeps the noise, and so the size of the seam, the same on every run.
    eng::SeededRandom rng(3);
    synth::Signal s = synth::noiseLoop(2.f, rng, 0.f, 400.f, 0.2f);
    // 2 s at 44100 samples per second: the loop has the length asked for, whatever extra the fold
    // uses up.
    ASSERT_EQ(s.size(), 88200u);
    EXPECT_NEAR(synth::rms(s), 0.2f, 1e-3);
    const AudioClip c = synth::toClip("loop", s);
    EXPECT_LE(std::abs(c.sampleAt(0) - c.sampleAt(c.frames() - 1)), stepQuantile(c, 0.99));
}

TEST(Synth, SeamlessFoldOfAToneLeavesNoJump) {
    // 3.3 cycles: cut plainly, the loop would jump from the top of a wave to 0.
    synth::Signal s(1.25f);
    synth::tone(s, 0.f, 1.25f, 3.3f, 0.8f, synth::Envelope{0.f, 0.f, 0.f, 0.f});
    auto largestStep = [](const synth::Signal& x) {
        float largest = 0.f;
        for (size_t i = 1; i < x.size(); ++i) largest = std::max(largest, std::abs(x.samples[i] - x.samples[i - 1]));
        return largest;
    };
    // Measured before the fold, as the yardstick for how far the tone moves between two samples by
    // itself.
    const float smooth = largestStep(s);
    synth::makeSeamless(s, 0.25f);
    // The fold consumes its overlap: 1.25 s less 0.25 s leaves 1 s, or 44100 samples. A caller who
    // wants a certain length has to make the signal longer by the overlap.
    ASSERT_EQ(s.size(), 44100u);
    EXPECT_LE(std::abs(s.samples.front() - s.samples.back()), smooth * 1.5f);
    EXPECT_LE(largestStep(s), smooth * 1.5f);  // and the fold itself is smooth
}

TEST(Synth, LoopRateHasAWholeNumberOfCyclesNearTheWish) {
    for (float hz : {0.3f, 43.f, 130.81f, 0.01f}) {
        // Rounds to whole cycles in 8 s. 0.3 Hz would make 2.4 cycles and becomes 2, or 0.25 Hz;
        // 130.81 Hz makes 1046.48 and becomes 1046, or 130.75 Hz.
        const float r = synth::loopRate(hz, 8.f);
        EXPECT_NEAR(r * 8.f, std::round(r * 8.f), 1e-3) << hz;
        EXPECT_GE(r * 8.f, 1.f);
        // Rounding moves the rate by at most half a cycle per loop, 0.0625 Hz. Rates under one
        // cycle are left out, since they are raised to one: 0.01 Hz becomes 0.125 Hz, which is
        // further off.
        if (hz * 8.f >= 1.f) {
            EXPECT_NEAR(r, hz, 0.5f / 8.f + 1e-5) << hz;
        }
    }
}

TEST(Synth, EnvelopeRisesHoldsFallsAndEndsAtZero) {
    const synth::Envelope e{0.01f, 0.02f, 0.1f, 0.05f};
    EXPECT_FLOAT_EQ(e.at(0.f, 1.f), 0.f);
    // Halfway through the rise of 0.01 s. The level then holds at 1 until 0.03 s, which the next
    // check falls within.
    EXPECT_FLOAT_EQ(e.at(0.005f, 1.f), 0.5f);
    EXPECT_FLOAT_EQ(e.at(0.02f, 1.f), 1.f);
    // 0.13 s is 0.1 s after the hold ends, exactly one time constant of the fall, hence e^-1.
    EXPECT_NEAR(e.at(0.13f, 1.f), std::exp(-1.f), 1e-5);
    // The second argument is the whole length. The level is zero at that point and after it, and
    // also before the start, so callers may ask outside the range.
    EXPECT_FLOAT_EQ(e.at(1.f, 1.f), 0.f);
    EXPECT_FLOAT_EQ(e.at(1.5f, 1.f), 0.f);
    EXPECT_FLOAT_EQ(e.at(-0.1f, 1.f), 0.f);
}

struct FilterCase {
    const char* filter;
    float toneHz;
    bool passes;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.filter << " at " << c.toneHz << " Hz"; }

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, PassTheBandTheyAreForAndStopTheRest) {
    const auto [filter, hz, passes] = GetParam();
    synth::Signal s(0.5f);
    synth::tone(s, 0.f, 0.5f, hz, 0.5f, synth::Envelope{0.f, 0.f, 0.f, 0.f});
    const float before = synth::rms(s);
    // As a std::string, the name is compared by its text; comparing the char pointers would not be
    // reliable.
    const std::string f = filter;
    if (f == "low") synth::lowPass(s, 1000.f);
    if (f == "high") synth::highPass(s, 1000.f);
    if (f == "band") synth::bandPass(s, 1000.f, 2.f);
    // Start and end are the same frequency, so the gliding filter can be judged like a fixed one.
    if (f == "glide") synth::lowPassGlide(s, 1000.f, 1000.f);
    // Relative to the tone's own level, so the limits below do not depend on its amplitude.
    const float ratio = synth::rms(s) / before;
    if (passes) {
        EXPECT_GT(ratio, 0.85f);
    } else {
        EXPECT_LT(ratio, 0.2f);
    }
}

// The tones lie well away from the 1000 Hz setting, at least eight times above or ten times below
// it, or right on it for the band that passes. The result thus does not hang on a filter's exact
// slope.
INSTANTIATE_TEST_SUITE_P(Tones, Filters,
                         ::testing::Values(FilterCase{"low", 100.f, true}, FilterCase{"low", 8000.f, false},
                                           FilterCase{"high", 8000.f, true}, FilterCase{"high", 100.f, false},
                                           FilterCase{"band", 1000.f, true}, FilterCase{"band", 100.f, false},
                                           FilterCase{"band", 10000.f, false},
                                           FilterCase{"glide", 50.f, true}, FilterCase{"glide", 15000.f, false}));

TEST(Synth, NoiseFollowsItsSeed) {
    // Makes a new generator on every call, so two calls with one seed start from the same state; a
    // shared generator would give different noise each time.
    auto burst = [](uint64_t seed) {
        eng::SeededRandom rng(seed);
        synth::Signal s(0.1f);
        synth::noise(s, 0.f, 0.1f, 0.5f, rng, {}, synth::Noise::Pink);
        return s.samples;
    };
    EXPECT_EQ(burst(9), burst(9));
    EXPECT_NE(burst(9), burst(10));
}

TEST(Synth, ClipsRoundAndClampTo16Bits) {
    synth::Signal s;
    s.samples = {0.f, 0.5f, -0.5f, 2.f, -2.f, 1.f / 32767.f * 0.49f};
    const AudioClip c = synth::toClip("c", s);
    // 0.5 * 32767 is 16383.5 and rounds away from zero to 16384. Values beyond full scale stop at
    // 32767 on both sides, and 0.49 of a step rounds to 0.
    EXPECT_EQ(c.samples(), (std::vector<int16_t>{0, 16384, -16384, 32767, -32767, 0}));
}

TEST(Synth, MixAddsALayerAtItsTimeAndCutsItAtTheEnd) {
    synth::Signal base(0.01f);  // 441 samples
    synth::Signal layer(0.01f);
    std::fill(layer.samples.begin(), layer.samples.end(), 0.25f);
    // The layer starts at 0.005 * 44100 = 220.5 samples, so the checks use 219 and 221 and leave
    // out the sample between, which depends on rounding. Its gain of 2 turns 0.25 into 0.5.
    synth::mix(base, layer, 0.005f, 2.f);
    EXPECT_FLOAT_EQ(base.samples[219], 0.f);
    EXPECT_FLOAT_EQ(base.samples[221], 0.5f);
    EXPECT_FLOAT_EQ(base.samples.back(), 0.5f);
    // The layer would run on to 0.015 s, but the base keeps its length and the rest is cut off.
    EXPECT_EQ(base.size(), 441u);
}
