// Sound files: clips written and read through the sound file library, the
// shipped clips against the recipes that render them, and what a missing or
// damaged file leaves the game with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/audio/clip_file.h"
#include "engine/core/log.h"
#include "tests/support/scene_driver.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

using eng::AudioClip;
namespace fs = std::filesystem;

namespace {

// Puts small WAV files, made from clips or assembled byte by byte, into temporary folders and
// checks what the clip reader returns for them: samples, rate and channels, or no clip and a
// reason. The shipped folder is only read here; the test that damages files works on a copy.
// Shipped clips are compared with their recipes within a tolerance, while clips rendered during
// the run must match exactly. The last test loads a damaged set into a running world, so it also
// covers the error log and playback.
const std::string kShipped = testing_support::sourceDir() + "/assets/sounds";

// A WAV file by hand: `format` 1 is integer PCM, 3 is float.
std::string wavBytes(int format, int channels, int rate, int bits, const std::string& data) {
    std::string out;
    // Both helpers copy the integer as it lies in memory, which gives the little-endian order RIFF
    // needs only on a little-endian host.
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto frameBytes = static_cast<uint16_t>(channels * bits / 8);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36. With 128 bytes of samples the field holds 164.
    u32(static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: 48000 frames of one 32-bit channel give 48000 * 4 = 192000.
    u32(static_cast<uint32_t>(rate) * frameBytes);
    u16(frameBytes);
    u16(static_cast<uint16_t>(bits));
    out += "data";
    u32(static_cast<uint32_t>(data.size()));
    return out + data;
}

// Copies the elements' raw memory, so T must be a plain number type; four floats become 16 bytes.
template <class T>
std::string bytesOf(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // reader opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(ClipFile, AWrittenClipReadsBackSampleForSample) {
    testing_support::TempDir dir;
    // Six interleaved samples are three stereo frames; both ends of the 16-bit range are among
    // them, so a scaling or clamping slip on either side shows.
    const AudioClip stereo("duet", {0, 1000, -1000, 32767, -32768, 5}, 22050, 2);
    const std::string file = (dir / "duet.wav").string();
    std::string why;
    ASSERT_TRUE(eng::writeClipFile(file, stereo, &why)) << why;

    const auto read = eng::readClipFile(file, "other name", &why);
    ASSERT_TRUE(read) << why;
    // The clip takes the name passed to the reader, neither the file's nor the written clip's.
    EXPECT_EQ(read->name(), "other name");
    EXPECT_EQ(read->sampleRate(), 22050);
    EXPECT_EQ(read->channels(), 2);
    EXPECT_EQ(read->samples(), stereo.samples());
}

TEST(ClipFile, ARecordingInFloatIsKeptAs16BitAndClippedAtFullScale) {
    testing_support::TempDir dir;
    writeFile(dir / "rec.wav", wavBytes(3, 1, 48000, 32, bytesOf(std::vector<float>{0.5f, -1.f, 2.f, 0.f})));
    std::string why;
    const auto clip = eng::readClipFile((dir / "rec.wav").string(), "rec", &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->sampleRate(), 48000);
    ASSERT_EQ(clip->frames(), 4u);
    EXPECT_NEAR(clip->sampleAt(0), 0.5f, 1e-3f);
    EXPECT_NEAR(clip->sampleAt(1), -1.f, 1e-3f);
    // 2.f scaled by 32767 is 65534, which cut down to 16 bits would read as -2.
    EXPECT_EQ(clip->samples()[2], 32767) << "louder than full scale clips, it does not wrap around";
    EXPECT_EQ(clip->samples()[3], 0);
}

struct BadFile {
    const char* name;
    std::string bytes;  // nothing is written when empty
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BadFile's namespace;
// failures then show the case's name.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class ClipFileRefusal : public ::testing::TestWithParam<BadFile> {};

TEST_P(ClipFileRefusal, GivesNoClipAndSaysWhy) {
    testing_support::TempDir dir;
    const fs::path file = dir / "bad.wav";
    if (!GetParam().bytes.empty()) writeFile(file, GetParam().bytes);
    std::string why;
    EXPECT_FALSE(eng::readClipFile(file.string(), "bad", &why));
    EXPECT_FALSE(why.empty());
}

// The header is 44 bytes long, so a cut at 30 falls in the middle of the bytes-per-second field.
// NoSamples has a whole header and a data length of 0. ThreeChannels is well formed, 30 samples
// making 10 frames, so only its channel count can be the reason for refusal.
INSTANTIATE_TEST_SUITE_P(
    Files, ClipFileRefusal,
    ::testing::Values(BadFile{"Missing", ""}, BadFile{"NotSound", "these are not the samples you are looking for"},
                      BadFile{"CutInTheHeader", wavBytes(1, 1, 44100, 16, bytesOf(std::vector<int16_t>(64))).substr(0, 30)},
                      BadFile{"NoSamples", wavBytes(1, 1, 44100, 16, "")},
                      BadFile{"ThreeChannels", wavBytes(1, 3, 44100, 16, bytesOf(std::vector<int16_t>(30)))}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the shipped clips ---------------------------------------------------------------

class ShippedSound : public ::testing::TestWithParam<std::string> {};

// The files are rendered once by `tolvane sounds render`; a recipe changed
// since, or a file replaced by hand, shows here.
TEST_P(ShippedSound, IsWhatItsRecipeRenders) {
    const std::string& name = GetParam();
    std::string why;
    const auto shipped = eng::readClipFile(gameSoundFile(kShipped, name), name, &why);
    ASSERT_TRUE(shipped) << why << "; render the files again with: tolvane sounds render --out assets/sounds";
    const AudioClip recipe = makeGameSound(name);
    EXPECT_EQ(shipped->sampleRate(), recipe.sampleRate());
    EXPECT_EQ(shipped->channels(), recipe.channels());
    // Fatal, since the loop below indexes the shipped clip by the recipe's sample count.
    ASSERT_EQ(shipped->frames(), recipe.frames());
    // Another compiler may round the float work a little differently.
    float worst = 0.f;
    for (size_t i = 0; i < recipe.samples().size(); ++i)
        worst = std::max(worst, std::abs(shipped->sampleAt(i) - recipe.sampleAt(i)));
    // About 65 steps of the 16-bit range.
    EXPECT_LT(worst, 2e-3f);
    EXPECT_NEAR(shipped->rms(), recipe.rms(), 0.01f * recipe.rms());
}

INSTANTIATE_TEST_SUITE_P(Clips, ShippedSound, ::testing::ValuesIn(gameSoundNames()),
                         [](const auto& info) { return info.param; });

TEST(ShippedSounds, RenderingThemWritesEveryFileAsItsRecipeMakesIt) {
    testing_support::TempDir dir;
    // Neither folder exists yet, so rendering has to create both levels.
    const fs::path out = dir / "made" / "here";
    std::string why;
    ASSERT_TRUE(renderGameSounds(out.string(), &why)) << why;
    for (const std::string& name : gameSoundNames()) {
        const auto clip = eng::readClipFile(gameSoundFile(out.string(), name), name, &why);
        ASSERT_TRUE(clip) << name << ": " << why;
        // Exact, unlike the shipped clips: the same build renders both sides, so rounding cannot
        // differ.
        EXPECT_EQ(clip->samples(), makeGameSound(name).samples()) << name;
    }
}

TEST(ShippedSounds, RenderingIntoAPlaceThatCannotHoldFilesSaysWhere) {
    testing_support::TempDir dir;
    // A regular file stands where the output folder should be, so no clip can be created under it.
    writeFile(dir / "plain", "a file, not a folder");
    std::string why;
    EXPECT_FALSE(renderGameSounds((dir / "plain").string(), &why));
    EXPECT_NE(why.find("plain"), std::string::npos) << why;
}

// A clip the game cannot read is one line in the error log; it plays as a
// short silence, and every other clip is read as usual.
TEST(ShippedSounds, AMissingOrDamagedFileIsOneErrorLineAndASilentClip) {
    testing_support::TempDir dir;
    fs::copy(kShipped, dir.path(), fs::copy_options::recursive);
    fs::remove(gameSoundFile(dir.str(), "shot"));
    // Starts with the right tag, so checking the first four bytes alone would not reject it.
    writeFile(gameSoundFile(dir.str(), "bark"), "RIFF and nothing after it");

    testing_support::SceneDriver driver;
    auto& audio = driver.world().addSystem<eng::AudioSystem>();
    // Has to exist before the load, or the lines it counts would be missed.
    eng::log::Capture log;
    loadGameSounds(audio, dir.str());

    // Exactly two, so the intact files add no problem of their own.
    ASSERT_EQ(log.problems().size(), 2u);
    EXPECT_EQ(log.count("Sound \"shot\" cannot be read from " + gameSoundFile(dir.str(), "shot")), 1);
    EXPECT_EQ(log.count("Sound \"bark\" cannot be read from " + gameSoundFile(dir.str(), "bark")), 1);
    // Clips that failed to load are still registered under their names, so looking them up finds
    // something to play.
    EXPECT_EQ(audio.clipNames().size(), gameSoundNames().size());
    for (const char* name : {"shot", "bark"}) {
        const auto silent = audio.clip(name);
        ASSERT_NE(silent, nullptr) << name;
        EXPECT_GT(silent->length(), 0.f) << name;
        EXPECT_EQ(silent->peak(), 0.f) << name;
    }
    // A level that silence cannot reach, which shows that an intact file was really read.
    EXPECT_GT(audio.clip("hit")->rms(), 0.03f);

    // A source waiting for the silent shot to end is not left waiting.
    auto& source = driver.world().createObject("gun").addComponent<eng::AudioSource>();
    source.setClip(audio.clip("shot"));
    source.play();
    EXPECT_TRUE(source.isPlaying());
    // One second of world time has to outlast the silent clip for the source to stop.
    driver.run(1.0);
    EXPECT_FALSE(source.isPlaying());
}
