/*
 * Runs the `save show` and `save rewrite` commands inside the test process and checks exit status,
 * printed text and files. The fixture gives each test its own temporary folder and two string
 * streams that stand in for the terminal. A typical test builds a GameData record, writes it with
 * SaveXml, calls run() and parses the captured output as JSON. Failure cases look at the error
 * stream, and some also at the log, which has to be captured before the command runs.
 */
#include "engine/core/log.h"
#include "game/GameData.h"
#include "tests/support/run_tool.h"
#include "tools/save_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class SaveCommand : public ::testing::Test {
protected:
    // The process id and a random number keep test processes running at the same time out of each
    // other's folders.
    SaveCommand() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tolvane-cli-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~SaveCommand() override {
        // With an error code, remove_all reports a failed removal through it instead of throwing a
        // filesystem error out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs `tolvane <args...>` the way main() does; returns the exit status.
    int run(std::vector<std::string> args) {
        // Both streams are emptied first, so a test that calls run() twice reads only the second
        // call's text. Whatever is needed from an earlier call must be read before the next one.
        out.str("");
        err.str("");
        return testing_support::runTool(
            [this](CLI::App& app, int& exitCode) { tolvane::addSaveCommands(app, exitCode, out, err); },
            std::move(args), out, err);
    }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::ostringstream out;
    std::ostringstream err;
};

// A record with distinct, non-default values, so that a field dropped or swapped on the way
// through XML and JSON shows up. The pointers left unset test how absent values are printed.
GameData sample() {
    GameData g;
    g.randomSeed = 99;
    // All 600 rooms hold 2 except index 21, which becomes 5; finding the 5 there shows that the
    // order survived, not just the length.
    g.rooms = std::make_shared<std::vector<int32_t>>(600, 2);
    (*g.rooms)[21] = 5;
    g.HP = 64;
    g.Money = 250;
    g.SaveOpened = true;
    g.StoryFacts.NotepadGiven = true;
    g.boxPostion = {0.0f, 0.25f, 0.0f};
    g.playerPos = {-3.5f, 0.022f, 12.0f};
    g.inventory = std::make_shared<std::vector<Items>>(std::vector<Items>{Items::Vinyl, Items::Healthpack});
    return g;  // boxRoom and currRoom absent
}

TEST_F(SaveCommand, ShowPrintsOneJsonObjectInFieldOrder) {
    ASSERT_TRUE(sample().SaveXml(file("SaveFile.xml")));
    ASSERT_EQ(run({"save", "show", file("SaveFile.xml")}), 0) << err.str();
    // ordered_json keeps the keys as they were printed. Plain nlohmann::json would sort them by
    // name and the order check below would mean nothing.
    const auto j = nlohmann::ordered_json::parse(out.str());

    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"randomSeed", "rooms", "HP", "currBullets", "Money", "HealthPacks",
                                              "box", "SavePassword", "BouncerPassword", "SaveOpened", "PlatteFound",
                                              "boxRoom", "boxPostion", "playerPos", "inventory", "currRoom",
                                              "StoryFacts", "Casebook"}));
    EXPECT_EQ(j["randomSeed"], 99);
    ASSERT_EQ(j["rooms"].size(), 600u);
    EXPECT_EQ(j["rooms"][21], 5);
    EXPECT_EQ(j["SaveOpened"], true);
    EXPECT_EQ(j["box"], false);
    EXPECT_TRUE(j["boxRoom"].is_null());
    EXPECT_TRUE(j["currRoom"].is_null());
    EXPECT_EQ(j["inventory"], nlohmann::json::parse(R"(["Vinyl","Healthpack"])"));
    EXPECT_EQ(j["boxPostion"].dump(), R"({"x":0.0,"y":0.25,"z":0.0})");
    // Compared as text, to pin the number format too: 0.022f widened to double would print as
    // 0.0219999..., so the command has to write the short float form.
    EXPECT_EQ(j["playerPos"].dump(), R"({"x":-3.5,"y":0.022,"z":12.0})");
    EXPECT_EQ(j["StoryFacts"].dump(), R"({"NotepadGiven":true,"ArmorPassed":false,"OpponentsRemoved":[],"InformantPaid":false})");
    EXPECT_TRUE(j["Casebook"].is_null()) << "a record without a casebook";
    EXPECT_EQ(err.str(), "");
}

TEST_F(SaveCommand, EmptyInventoryIsAnEmptyArrayNotNull) {
    // Only the inventory is set, and to an empty list. It must come out as [] while the unset
    // rooms come out as null, so readers can tell "nothing carried" from "not recorded".
    GameData g;
    g.inventory = std::make_shared<std::vector<Items>>();
    ASSERT_TRUE(g.SaveXml(file("s.xml")));
    ASSERT_EQ(run({"save", "show", file("s.xml")}), 0);
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_TRUE(j["inventory"].is_array());
    EXPECT_TRUE(j["inventory"].empty());
    EXPECT_TRUE(j["rooms"].is_null());
}

// The names of removed opponents are the file's bytes: shown by cell, and
// shown even where they are no UTF-8.
TEST_F(SaveCommand, ShowListsRemovedOpponentsByCellWhateverTheirBytes) {
    GameData g;
    // The byte FF can't occur in UTF-8, and JSON text must be UTF-8. It is expected back as EF BF
    // BD, the replacement character U+FFFD, with "Dog" before it intact.
    g.StoryFacts.OpponentsRemoved = {{2, 1, {"GunmanB", "Dog\xFF"}}};
    ASSERT_TRUE(g.SaveXml(file("s.xml")));
    ASSERT_EQ(run({"save", "show", file("s.xml")}), 0) << err.str();
    const auto j = nlohmann::ordered_json::parse(out.str());
    EXPECT_EQ(j["StoryFacts"]["OpponentsRemoved"].dump(),
              "[{\"column\":2,\"row\":1,\"names\":[\"GunmanB\",\"Dog\xEF\xBF\xBD\"]}]");
}

// The casebook is shown page by page, its texts as the file holds them.
TEST_F(SaveCommand, ShowIncludesTheCasebook) {
    GameData g;
    g.Casebook = std::make_shared<GameData::CaseRecord>();
    g.Casebook->steps = {"FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT."};
    g.Casebook->people = {{"THE INFORMANT", 14, 2, "informant_hideaway", GameData::CaseRecord::Standing::Paid}};
    g.Casebook->history = {{"DETECTIVE DREVIN", "CAN I BRIBE YOU? ", true, false}};
    g.Casebook->map = {{14, 2, "informant_hideaway", 2, false}};
    ASSERT_TRUE(g.SaveXml(file("s.xml")));
    ASSERT_EQ(run({"save", "show", file("s.xml")}), 0) << err.str();
    const auto j = nlohmann::ordered_json::parse(out.str());
    const auto& book = j["Casebook"];
    std::vector<std::string> pages;
    for (const auto& [key, value] : book.items()) pages.push_back(key);
    // Clues and evidence were never filled, yet their keys are expected: a casebook that exists
    // shows all six pages.
    EXPECT_EQ(pages, (std::vector<std::string>{"case", "clues", "people", "evidence", "history", "map"}));
    EXPECT_EQ(book["case"][0], "FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT.");
    EXPECT_EQ(book["people"][0]["standing"], "PAID");
    EXPECT_EQ(book["history"][0].dump(), R"({"who":"DETECTIVE DREVIN","text":"CAN I BRIBE YOU? ","chosen":true,"heard":false})");
    EXPECT_EQ(book["map"][0]["set"], "informant_hideaway");
}

struct Unreadable {
    const char* label;
    const char* contents;  // nullptr: no file at all
    const char* errorHas;
};

// GoogleTest finds this by argument lookup and prints the label in failure messages instead of the
// struct's raw bytes.
void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.label; }

class SaveShowFails : public SaveCommand, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(SaveShowFails, WithOneErrorLineAndStatusOne) {
    const std::string path = file("SaveFile.xml");
    // A null contents pointer skips the write, so the path names a file that doesn't exist.
    if (GetParam().contents) std::ofstream(path) << GetParam().contents;
    eng::log::Capture cap;
    // As the program starts: every log line on the terminal.
    const eng::log::ScopedTerminal shown(eng::log::Terminal::Everything);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"save", "show", path}), 1);
    // The command's own error goes to the `err` stream, so text on the real stderr could only come
    // from elsewhere, such as the log.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the log said it a second time";
    EXPECT_EQ(out.str(), "");
    const std::string e = err.str();
    ASSERT_FALSE(e.empty());
    // The first newline must also be the last character: "abc\n" has size 4 and its newline at 3.
    // A second line, or a missing newline, fails.
    EXPECT_EQ(e.find('\n'), e.size() - 1) << e;
    EXPECT_NE(e.find(path), std::string::npos) << e;
    EXPECT_NE(e.find(GetParam().errorHas), std::string::npos) << e;
}

// BadValue puts line breaks around its value, so an error that quoted it raw would break the
// one-line rule. The labels become test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SaveCommand, SaveShowFails,
                         ::testing::Values(Unreadable{"Missing", nullptr, "no save file"},
                                           Unreadable{"NotXml", "garbage", "error"},
                                           Unreadable{"OtherRoot", "<SaveData><HP>5</HP></SaveData>",
                                                      "holds no GameData record"},
                                           Unreadable{"BadValue", "<GameData>\n<HP>\nlots\n</HP></GameData>",
                                                      "<HP>"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SaveCommand, MissingFileAlsoShowsTheLoadLogLine) {
    eng::log::Capture cap;
    EXPECT_EQ(run({"save", "show", file("none.xml")}), 1);
    EXPECT_TRUE(cap.contains("GameData.LoadXml(" + file("none.xml") + ") (Line 52): File does not exists!"));
}

TEST_F(SaveCommand, RewriteWritesTheCurrentLayout) {
    // Reader-tolerant input: shuffled, unknown element, no declaration.
    std::ofstream(file("in.xml")) << "<GameData><HP>7</HP><legacy>1</legacy><randomSeed>3</randomSeed>"
                                     "<inventory><Items>Box</Items></inventory></GameData>";
    ASSERT_EQ(run({"save", "rewrite", file("in.xml"), file("out.xml")}), 0) << err.str();
    auto in = GameData::LoadXml(file("in.xml"));
    auto written = GameData::LoadXml(file("out.xml"));
    ASSERT_TRUE(in && written);
    // Equal records show that no known value was lost; the byte comparison below also pins the
    // layout to what ToXmlString gives.
    EXPECT_EQ(*written, *in);
    std::ifstream f(file("out.xml"));
    std::stringstream bytes;
    bytes << f.rdbuf();
    EXPECT_EQ(bytes.str(), in->ToXmlString());
}

TEST_F(SaveCommand, RewriteFailsWhenEitherSideFails) {
    EXPECT_EQ(run({"save", "rewrite", file("none.xml"), file("out.xml")}), 1);
    // A failed read must not leave an output file behind.
    EXPECT_FALSE(fs::exists(file("out.xml")));

    ASSERT_TRUE(sample().SaveXml(file("in.xml")));
    eng::log::Capture cap;
    // The input is good this time and only the output's folder is absent, so the failure comes
    // from the writing side.
    EXPECT_EQ(run({"save", "rewrite", file("in.xml"), file("no-folder/out.xml")}), 1);
    EXPECT_TRUE(cap.contains("Unable to save file"));
    EXPECT_NE(err.str().find("no-folder/out.xml"), std::string::npos);
}

// These fail while the arguments are parsed. Only a nonzero status is asked for, since the exact
// code belongs to the parser.
TEST_F(SaveCommand, SaveNeedsASubcommandAndArguments) {
    EXPECT_NE(run({"save"}), 0);
    EXPECT_NE(run({"save", "show"}), 0);
    EXPECT_NE(run({"save", "rewrite", file("a")}), 0);
}

}  // namespace
