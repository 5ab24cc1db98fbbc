// Every reader of a file a player can damage or swap, given a pipe, a device
// or a sparse file of 2 GiB in its place: each refuses it in one line naming
// the file, at once, without waiting on the pipe or reading gigabytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include "app/session/input_script.h"
#include "content/map_check.h"
#include "content/rooms.h"
#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/io/http.h"
#include "engine/io/request.h"
#include "engine/io/settings.h"
#include "events/ScoutSettings.h"
#include "game/GameData.h"
#include "tests/support/env_guard.h"
#include "tests/support/hostile_files.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "world/MapTable.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Hostile;

const std::string kAssets = testing_support::sourceDir() + "/assets";

// The first line a log capture holds, for readers that log their refusal.
std::string firstLine(const eng::log::Capture& log) { return log.texts().empty() ? "" : log.texts().front(); }

// One row of the table: a reader reduced to a call that takes a folder and gives back text. `name`
// becomes part of the test's name, and `file` is both where the hostile file is put and what the
// refusal must mention.
struct Reader {
    const char* name;
    const char* file;  // the name it reads in `folder`
    // The refusal, or empty when the reader took the file.
    std::function<std::string(const fs::path& folder)> read;
};

// The readers report failure in different ways: an out string, a list of errors, a log line, an
// exception or a pending result. Each lambda turns its reader's way into one string, so a single
// test body can judge them all.
const Reader kReaders[] = {
    {"MapTableOfTheGame", maptable::kRoomIdsFile,
     [](const fs::path& folder) {
         eng::io::TextRequest r((folder / maptable::kRoomIdsFile).string(), /*completeOnFirstPoll=*/true,
                                maptable::kMostTableBytes);
         // Polled once only. A request still open after that returns "still reading", which holds
         // none of the expected reasons, so the case fails instead of looping.
         r.poll();
         return r.isDone() ? r.error() : "still reading";
     }},
    {"MapTablesOfTheChecks", maptable::kRoomIdsFile,
     [](const fs::path& folder) {
         std::string why;
         return readMapTables(folder.string(), &why) ? "" : why;
     }},
    {"RoomSet", "bar.json",
     [](const fs::path& folder) {
         std::vector<std::string> errors;
         // The `||` binds before the `?`, so a load that fails without giving an error also
         // returns "" and is reported as having taken the file.
         return loadSetFile(folder.string(), "bar", errors) || errors.empty() ? "" : errors.front();
     }},
    {"RoomLists", "lists.json",
     [](const fs::path& folder) {
         std::vector<std::string> errors;
         loadRoomLists(folder.string(), &errors);
         return errors.empty() ? "" : errors.front();
     }},
    {"SoundClip", "shot.wav",
     [](const fs::path& folder) -> std::string {
         eng::log::Capture log;
         eng::AudioSystem audio(std::make_unique<eng::SilentAudioBackend>());
         loadGameSounds(audio, folder.string());  // the other clips are missing here
         // Searches by name because the first line logged may be about one of the missing clips.
         for (const std::string& line : log.texts())
             if (line.find("shot.wav") != std::string::npos) return line;
         return "";
     }},
    {"EventsKey", "events.key",
     [](const fs::path& folder) -> std::string {
         testing_support::EnvGuard env{"TOLVANE_CONFIG_DIR", folder.string()};
         // No key from the environment, so that a value set on the developer's machine does not
         // stand in for the file.
         env.set("TOLVANE_EVENTS_KEY", std::nullopt);
         try {
             VelkorUtilities::LoadScoutConfig();
             return "";
         } catch (const VelkorUtilities::ScoutSettingError& e) {
             return e.what();
         }
     }},
    {"CaFile", "ca.pem",
     [](const fs::path& folder) {
         eng::io::HttpSettings settings;
         settings.caFile = (folder / "ca.pem").string();
         settings.connectTimeout = std::chrono::milliseconds(200);
         eng::io::HttpClient client(settings);
         // No answer is needed from this address. A client that got past the CA file would fail
         // with a connection error instead, and that lacks the reason the test looks for.
         auto result = client.post("https://127.0.0.1:9/", "{}");
         result.wait();
         return result.error();
     }},
    {"Save", "SaveFile.xml",
     [](const fs::path& folder) -> std::string {
         eng::log::Capture log;
         try {
             // A refusal may come as false with a logged line or as an exception; both count.
             return GameData::LoadXml((folder / "SaveFile.xml").string()) ? "" : firstLine(log);
         } catch (const GameDataReadError& e) {
             return e.what();
         }
     }},
    {"InputScript", "script.txt",
     [](const fs::path& folder) {
         std::string why;
         return tolvane::loadInputScript((folder / "script.txt").string(), &why) ? "" : why;
     }},
    {"Settings", "settings.json",
     [](const fs::path& folder) {
         eng::log::Capture log;
         eng::io::Settings settings(folder / "settings.json");
         // The value is not used. By the end of this lookup the file has been tried, whether the
         // constructor or the lookup opens it, and `log` was made before both.
         settings.find("volume");
         return firstLine(log);
     }},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// `Reader`. Without it a failing case would print the struct as raw bytes.
void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

class HostileFile : public ::testing::TestWithParam<std::tuple<Reader, Hostile>> {};

// Googletest wants unique names of letters, digits and underscores, so each `name` in the table
// must keep to those. The two map table rows read the same file and are told apart by name alone.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Reader, Hostile>>& info) {
    return std::string(std::get<0>(info.param).name) + testing_support::nameOf(std::get<1>(info.param));
}

}  // namespace

TEST_P(HostileFile, IsRefusedInOneLineNamingTheFile) {
    const auto& [reader, kind] = GetParam();
    testing_support::TempDir folder;
    // The other table beside the hostile one, as the game finds it.
    fs::copy_file(kAssets + "/StreamingAssets/" + maptable::kDoorsFile, folder / maptable::kDoorsFile);
    const fs::path file = folder / reader.file;
    ASSERT_TRUE(testing_support::makeHostile(kind, file));
    // Declared before the read and destroyed at the end of the test, so it is there for the whole
    // of the reader's call.
    testing_support::PipeWriterLater writer(file);

    const std::string refusal = reader.read(folder.path());
    EXPECT_NE(refusal, "") << "the reader took it";
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(reader.file), std::string::npos) << refusal;
    // Said of the file itself, not found out by reading what it gave.
    const char* says[] = {"(it is a pipe, not a file)", "(it is a device, not a file)", "(it is larger than "};
    // Indexed by the enum's value, so the order of `says` must match the order of `Hostile`. The
    // last text stops before the number because each reader may have its own limit.
    EXPECT_NE(refusal.find(says[static_cast<int>(kind)]), std::string::npos) << refusal;
}

// Ten readers by three kinds give thirty cases. A new row in `kReaders` is picked up here without
// further change.
INSTANTIATE_TEST_SUITE_P(EveryReader, HostileFile,
                         ::testing::Combine(::testing::ValuesIn(kReaders),
                                            ::testing::Values(Hostile::Pipe, Hostile::Device, Hostile::Sparse)),
                         caseName);

// What a refused game file says: the kind of file, or the reader's limit.
TEST(HostileFile, TheRefusalSaysWhatStandsInPlaceOfTheFile) {
    testing_support::TempDir folder;
    // Each case has its own file name, since all three files stay in one folder until the test
    // ends.
    const struct {
        Hostile kind;
        const char* name;
        const char* says;
    } cases[] = {{Hostile::Pipe, "a", "(it is a pipe, not a file)"},
                 {Hostile::Device, "b", "(it is a device, not a file)"},
                 {Hostile::Sparse, "c", "(it is larger than 16 MiB)"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(testing_support::makeHostile(c.kind, folder / c.name));
        testing_support::PipeWriterLater writer(folder / c.name);
        std::string why;
        EXPECT_FALSE(tolvane::loadInputScript((folder / c.name).string(), &why));
        // Compares the whole message, unlike the searches above. For the pipe it is "cannot read
        // the input script ", the path ending in "a", a space and "(it is a pipe, not a file)".
        EXPECT_EQ(why, "cannot read the input script " + (folder / c.name).string() + " " + c.says);
    }
}
