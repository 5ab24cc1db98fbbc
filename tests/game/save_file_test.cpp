/*
 * Pins down how a GameData record is compared, written as XML, read back and kept in a save slot
 * on disk. The text tests set ToXmlString and FromXmlString against each other, against
 * hand-written XML and against pugixml, so that a mistake shared by writer and reader still shows.
 * The slot tests run SaveXml and LoadXml on a file in a temporary folder, capture the log and
 * inject failures into single steps of a write. The table suites pair a struct of label and input
 * with one TEST_P body, and the labels become the test names. Many expectations start from
 * fullRecord() or toleranceRecord(), so changing either changes what those tests demand.
 */
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/GameData.h"

#include <gtest/gtest.h>

#include "tests/support/sample_records.h"
#include "tests/support/temp_dir.h"
#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using eng::io::testing::FailAt;

namespace {

using testing_support::TempDir;

// The stream is a temporary, so it is flushed and closed when the statement ends and a read on the
// next line sees all the bytes. An existing file is truncated first. Binary mode keeps line ends
// and byte order marks as given.
void writeFile(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Gives the bare names of the entries directly in the folder. A directory_iterator has no set
// order, so the names are sorted to let callers compare them with a literal list.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using testing_support::fullRecord;
using testing_support::ints;
using testing_support::items;

// ---- the new record and equality ----

TEST(SaveRecord, NewRecordIsAllZeroAndAbsent) {
    GameData g;
    // Or-ing the integers gives 0 only when each one is 0, since a set bit in one of them, as in a
    // negative number, survives into the result.
    EXPECT_EQ(g.randomSeed | g.HP | g.currBullets | g.Money | g.HealthPacks, 0);
    EXPECT_FALSE(g.box || g.SavePassword || g.BouncerPassword || g.SaveOpened || g.PlatteFound);
    EXPECT_EQ(g.boxPostion, glm::vec3(0.0f));
    EXPECT_EQ(g.playerPos, glm::vec3(0.0f));
    // These members are pointers, so false means the list is absent. That is another state than a
    // list that is present and empty, and both the comparison and the XML keep the two apart.
    EXPECT_FALSE(g.rooms || g.boxRoom || g.currRoom || g.inventory);
    EXPECT_FALSE(g.StoryFacts.NotepadGiven || g.StoryFacts.ArmorPassed);
}

TEST(SaveRecord, EqualityLooksAtEveryField) {
    const GameData base = fullRecord();
    GameData copy = base;
    copy.inventory = items(*base.inventory);  // another list, same content
    EXPECT_EQ(copy, base);

    // Each entry changes one thing in a copy of the full record, and the result must no longer
    // equal the original. Lists are held by pointer, so an entry that edits one first puts a new
    // list in its place, to leave the list of the base record untouched. The rooms entry alters
    // index 599, the last of the 600, which a comparison that stops early would miss. An entry has
    // to differ from what fullRecord() holds: setting NotepadGiven to false, for example, counts
    // as a change because it is true there.
    std::vector<std::pair<const char*, std::function<void(GameData&)>>> changes = {
        {"randomSeed", [](GameData& g) { g.randomSeed++; }},
        {"rooms", [](GameData& g) { g.rooms = ints(*g.rooms); (*g.rooms)[599]++; }},
        {"rooms absent", [](GameData& g) { g.rooms = nullptr; }},
        {"HP", [](GameData& g) { g.HP++; }},
        {"currBullets", [](GameData& g) { g.currBullets++; }},
        {"Money", [](GameData& g) { g.Money--; }},
        {"HealthPacks", [](GameData& g) { g.HealthPacks++; }},
        {"box", [](GameData& g) { g.box = !g.box; }},
        {"SavePassword", [](GameData& g) { g.SavePassword = !g.SavePassword; }},
        {"BouncerPassword", [](GameData& g) { g.BouncerPassword = !g.BouncerPassword; }},
        {"SaveOpened", [](GameData& g) { g.SaveOpened = !g.SaveOpened; }},
        {"PlatteFound", [](GameData& g) { g.PlatteFound = !g.PlatteFound; }},
        {"boxRoom", [](GameData& g) { g.boxRoom = ints({12, 8}); }},
        {"boxPostion", [](GameData& g) { g.boxPostion.z = 0; }},
        {"playerPos", [](GameData& g) { g.playerPos.x = 0; }},
        {"inventory order", [](GameData& g) { g.inventory = items(*g.inventory); std::swap((*g.inventory)[0], (*g.inventory)[1]); }},
        {"inventory empty", [](GameData& g) { g.inventory = items({}); }},
        {"inventory absent", [](GameData& g) { g.inventory = nullptr; }},
        {"currRoom", [](GameData& g) { g.currRoom = ints({29}); }},
        {"currRoom absent vs empty", [](GameData& g) { g.currRoom = ints({}); }},
        {"NotepadGiven", [](GameData& g) { g.StoryFacts.NotepadGiven = false; }},
        {"ArmorPassed", [](GameData& g) { g.StoryFacts.ArmorPassed = false; }},
        {"OpponentsRemoved name", [](GameData& g) { g.StoryFacts.OpponentsRemoved[0].names[1] = "Dealer"; }},
        {"OpponentsRemoved cell", [](GameData& g) { g.StoryFacts.OpponentsRemoved[1].row = 1; }},
        {"InformantPaid", [](GameData& g) { g.StoryFacts.InformantPaid = true; }},
        {"Casebook absent vs empty", [](GameData& g) { g.Casebook = std::make_shared<GameData::CaseRecord>(); }},
    };
    // A fresh copy for each entry keeps the changes from adding up, so a failure points at the one
    // field named in the message.
    for (const auto& [field, change] : changes) {
        GameData other = base;
        change(other);
        EXPECT_FALSE(other == base) << field;
    }
    // Two new records that differ in nothing but a null list against an empty one. A comparison
    // that treated a missing list as having no entries would call them equal.
    GameData emptyInventory, absentInventory;
    emptyInventory.inventory = items({});
    EXPECT_FALSE(emptyInventory == absentInventory);
}

// ---- writing ----

TEST(SaveWrite, SmallRecordHasTheExactLayout) {
    // The values are picked to show the forms a reader meets: a negative integer, both flag
    // values, a fraction, a whole float written without a decimal point (12.0f as 12) and lists in
    // their given order. What is left unset matters as well, since rooms, OpponentsRemoved and
    // Casebook have no line in the expected text.
    GameData g;
    g.randomSeed = 42;
    g.HP = 100;
    g.currBullets = 6;
    g.Money = -15;
    g.HealthPacks = 2;
    g.box = true;
    g.BouncerPassword = true;
    g.boxRoom = ints({3, 4});
    g.boxPostion = {0.0f, 0.25f, 0.0f};
    g.playerPos = {-3.5f, 0.022f, 12.0f};
    g.inventory = items({Items::Notepad, Items::Evidence});
    g.currRoom = ints({1, 2});
    g.StoryFacts.ArmorPassed = true;
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<GameData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
        "  <randomSeed>42</randomSeed>\n"
        "  <HP>100</HP>\n"
        "  <currBullets>6</currBullets>\n"
        "  <Money>-15</Money>\n"
        "  <HealthPacks>2</HealthPacks>\n"
        "  <box>true</box>\n"
        "  <SavePassword>false</SavePassword>\n"
        "  <BouncerPassword>true</BouncerPassword>\n"
        "  <SaveOpened>false</SaveOpened>\n"
        "  <PlatteFound>false</PlatteFound>\n"
        "  <boxRoom>\n"
        "    <int>3</int>\n"
        "    <int>4</int>\n"
        "  </boxRoom>\n"
        "  <boxPostion>\n"
        "    <x>0</x>\n"
        "    <y>0.25</y>\n"
        "    <z>0</z>\n"
        "  </boxPostion>\n"
        "  <playerPos>\n"
        "    <x>-3.5</x>\n"
        "    <y>0.022</y>\n"
        "    <z>12</z>\n"
        "  </playerPos>\n"
        "  <inventory>\n"
        "    <Items>Notepad</Items>\n"
        "    <Items>Evidence</Items>\n"
        "  </inventory>\n"
        "  <currRoom>\n"
        "    <int>1</int>\n"
        "    <int>2</int>\n"
        "  </currRoom>\n"
        "  <StoryFacts>\n"
        "    <NotepadGiven>false</NotepadGiven>\n"
        "    <ArmorPassed>true</ArmorPassed>\n"
        "    <InformantPaid>false</InformantPaid>\n"
        "  </StoryFacts>\n"
        "</GameData>\n";
    // Compares the whole text, so indentation, element order, the declaration and the final line
    // feed are all part of the format. A change to the writer that still reads back fine can fail
    // here.
    EXPECT_EQ(g.ToXmlString(), expected);
}

// Each cell that lost opponents is a Room of its column, row and names, in
// the story facts; a record without any writes no element for them.
TEST(SaveWrite, RemovedOpponentsAreRoomsOfNamesInTheStoryFacts) {
    GameData g;
    // The name with markup and a carriage return shows the escaping. A raw carriage return would
    // be turned into a line feed by an XML parser, so it has to be written as &#13; to survive.
    // The cell {2, 1} stands before {0, 19} to show that cells keep their order and are not
    // sorted.
    g.StoryFacts.OpponentsRemoved = {{2, 1, {"GunmanB", "Dealer &\rSon <2>"}}, {0, 19, {"DogA"}}};
    const std::string xml = g.ToXmlString();
    const char* expected =
        "  <StoryFacts>\n"
        "    <NotepadGiven>false</NotepadGiven>\n"
        "    <ArmorPassed>false</ArmorPassed>\n"
        "    <OpponentsRemoved>\n"
        "      <Room>\n"
        "        <column>2</column>\n"
        "        <row>1</row>\n"
        "        <Opponent>GunmanB</Opponent>\n"
        "        <Opponent>Dealer &amp;&#13;Son &lt;2&gt;</Opponent>\n"
        "      </Room>\n"
        "      <Room>\n"
        "        <column>0</column>\n"
        "        <row>19</row>\n"
        "        <Opponent>DogA</Opponent>\n"
        "      </Room>\n"
        "    </OpponentsRemoved>\n"
        "    <InformantPaid>false</InformantPaid>\n"
        "  </StoryFacts>\n";
    // Looks for the story facts as one block inside the text, so this test does not depend on how
    // the rest of a new record is written. On failure the whole text is printed.
    EXPECT_NE(xml.find(expected), std::string::npos) << xml;
    EXPECT_EQ(GameData::FromXmlString(xml), g);
    EXPECT_EQ(GameData{}.ToXmlString().find("OpponentsRemoved"), std::string::npos);
}

TEST(SaveWrite, ArraysHaveOneIntPerEntryInOrder) {
    const GameData g = fullRecord();
    pugi::xml_document doc;
    const std::string xml = g.ToXmlString();
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    // Collects the integers below one element of the root and notes a failure for a child not
    // called int. pugixml gives an empty node for a missing element, so an absent list comes back
    // as an empty vector and the comparisons below fail instead of crashing.
    auto values = [&](const char* name) {
        std::vector<int32_t> out;
        for (pugi::xml_node n : doc.child("GameData").child(name).children()) {
            EXPECT_STREQ(n.name(), "int");
            out.push_back(n.text().as_int());
        }
        return out;
    };
    EXPECT_EQ(values("rooms").size(), 600u);
    EXPECT_EQ(values("rooms"), *g.rooms);
    EXPECT_EQ(values("boxRoom"), *g.boxRoom);
    EXPECT_EQ(values("currRoom"), *g.currRoom);
}

// Walks the parsed document instead of comparing text, so it fixes the order of attributes and
// elements without fixing the spacing. fullRecord() has its optional lists set but no casebook,
// which is why the list of names runs from randomSeed to StoryFacts.
TEST(SaveWrite, RootDeclaresOnlyTheTwoSchemaNamespacesInOrder) {
    pugi::xml_document doc;
    const std::string xml = fullRecord().ToXmlString();
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    std::vector<std::string> attrs;
    for (pugi::xml_attribute a : doc.child("GameData").attributes()) attrs.push_back(a.name());
    EXPECT_EQ(attrs, (std::vector<std::string>{"xmlns:xsi", "xmlns:xsd"}));
    std::vector<std::string> order;
    for (pugi::xml_node n : doc.child("GameData").children()) order.push_back(n.name());
    EXPECT_EQ(order, (std::vector<std::string>{"randomSeed", "rooms", "HP", "currBullets", "Money", "HealthPacks",
                                               "box", "SavePassword", "BouncerPassword", "SaveOpened", "PlatteFound",
                                               "boxRoom", "boxPostion", "playerPos", "inventory", "currRoom",
                                               "StoryFacts"}));
}

TEST(SaveWrite, AbsentArraysAreLeftOutAndEmptyInventoryIsAnEmptyElement) {
    GameData g;
    std::string xml = g.ToXmlString();
    // The names are searched without a closing bracket, so that both an opening tag such as
    // <rooms> and an empty element such as <rooms /> would be found.
    for (const char* name : {"<rooms", "<boxRoom", "<currRoom", "<inventory"})
        EXPECT_EQ(xml.find(name), std::string::npos) << name;
    EXPECT_EQ(GameData::FromXmlString(xml), g);

    g.inventory = items({});
    xml = g.ToXmlString();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    pugi::xml_node inventory = doc.child("GameData").child("inventory");
    // The element has to be shown to exist first. A missing pugixml node also has no first child,
    // so the next check alone would pass for an inventory that was never written.
    ASSERT_TRUE(inventory);
    EXPECT_FALSE(inventory.first_child());
    GameData back = GameData::FromXmlString(xml);
    // Absent and empty must survive the trip as different things: the empty inventory comes back
    // as a list with no entries, while rooms, which was never set, comes back null. The assertion
    // also guards the dereference below it.
    ASSERT_TRUE(back.inventory);
    EXPECT_TRUE(back.inventory->empty());
    EXPECT_FALSE(back.rooms);
}

TEST(SaveWrite, UnknownItemIsRefusedRatherThanWrittenUnreadable) {
    GameData g;
    // A known item comes first, so the writer has to look at the later entries too. The number 17
    // is no item it can name, and it throws instead of leaving an element that the reader would
    // refuse.
    g.inventory = items({Items::Box, static_cast<Items>(17)});
    EXPECT_THROW(g.ToXmlString(), std::invalid_argument);
}

// A float and the exact text the writer must give for it.
struct FloatCase {
    float value;
    const char* text;
};

class SaveFloatText : public ::testing::TestWithParam<FloatCase> {};

// Checks both directions: the float gives the expected text, and that text, parsed with
// std::from_chars, gives the same float.
TEST_P(SaveFloatText, ShortestPlainTextThatReadsBack) {
    const auto [value, text] = GetParam();
    EXPECT_EQ(GameDataFloatText(value), text);
    float back = 0;
    std::from_chars(text, text + std::strlen(text), back);
    // Compares bits instead of values because -0.0f == 0.0f is true, so a lost minus sign would go
    // unnoticed in an ordinary comparison.
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value));
}

// The cases cover zero of both signs, short fractions, whole numbers and the ends of the range:
// 3.4028235e38f is the largest finite float, and 1e-45f rounds to the smallest one above zero.
// They also fix which values get an exponent. 0.00001 and 16777216 are written out in full, while
// 1e+20 and 1e-45 are not.
INSTANTIATE_TEST_SUITE_P(SaveWrite, SaveFloatText,
                         ::testing::Values(FloatCase{0.0f, "0"}, FloatCase{-0.0f, "-0"}, FloatCase{0.25f, "0.25"},
                                           FloatCase{-3.5f, "-3.5"}, FloatCase{0.022f, "0.022"},
                                           FloatCase{12.0f, "12"}, FloatCase{100000.0f, "100000"},
                                           FloatCase{1e-5f, "0.00001"}, FloatCase{0.1f, "0.1"},
                                           FloatCase{16777216.0f, "16777216"}, FloatCase{1e20f, "1e+20"},
                                           FloatCase{3.4028235e38f, "3.4028235e+38"}, FloatCase{1e-45f, "1e-45"}));

TEST(SaveWrite, PointsReadBackBitForBit) {
    // Random bit patterns cover magnitudes no hand-picked table reaches.
    std::mt19937 rng(20240611);
    GameData g;
    for (int i = 0; i < 3000; ++i) {
        float v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        // A NaN has no text that the reader takes, so such patterns are skipped. The generator has
        // a fixed seed and std::mt19937 is fully specified, so each run tries the same values.
        if (std::isnan(v)) continue;
        // One random value gives three tests: the value itself, its negative for the sign, and a
        // third of it, which usually needs all the digits a float can have.
        g.playerPos = {v, -v, v / 3};
        GameData back = GameData::FromXmlString(g.ToXmlString());
        // Bits are compared so that the sign of zero counts too. The assertion stops at the first
        // mismatch, because a broken conversion would otherwise report up to 3000 failures.
        ASSERT_EQ(std::bit_cast<uint32_t>(back.playerPos.x), std::bit_cast<uint32_t>(v)) << GameDataFloatText(v);
        ASSERT_EQ(std::bit_cast<uint32_t>(back.playerPos.y), std::bit_cast<uint32_t>(-v));
        ASSERT_EQ(std::bit_cast<uint32_t>(back.playerPos.z), std::bit_cast<uint32_t>(v / 3));
    }
}

TEST(SaveWrite, BoxPositionWithZeros) {
    GameData g;
    g.boxPostion = {0.0f, 0.25f, 0.0f};
    pugi::xml_document doc;
    const std::string xml = g.ToXmlString();
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    pugi::xml_node p = doc.child("GameData").child("boxPostion");
    // Zeros must be written as elements of their own and not left out. child_value gives an empty
    // string for a missing child, so an omitted x would fail this check.
    EXPECT_STREQ(p.child_value("x"), "0");
    EXPECT_STREQ(p.child_value("y"), "0.25");
    EXPECT_STREQ(p.child_value("z"), "0");
}

// ---- reading ----

// A save of the game before the story facts had an element of their own:
// everything else reads as written, the facts as not yet so.
TEST(SaveRead, ASaveWithoutTheStoryFactsReadsWithNeitherFact) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(fullRecord().ToXmlString().c_str()));
    // remove_child returns false when there is nothing to remove, so this also proves that the
    // writer had put the element there. Without that, the test could pass on a document that was
    // never changed.
    ASSERT_TRUE(doc.child("GameData").remove_child("StoryFacts"));
    std::ostringstream old;
    doc.save(old, "  ");
    GameData expected = fullRecord();
    // Puts the facts back to their defaults: both flags false and no removed opponents. The rest
    // of the expected record stays that of fullRecord().
    expected.StoryFacts = {};
    EXPECT_EQ(GameData::FromXmlString(old.str()), expected);
}

// Names are kept as the writer gave them, whatever the characters: markup,
// line ends and bytes that are no UTF-8 read back the same.
TEST(SaveRead, RemovedOpponentsNamesReadBackAsWritten) {
    for (const char* name : {"Gunman A", "O'Brien \"Two-Gun\"", "a&b", "<Dog>", "]]>", "line\r\nend",
                                   "tab\tin", "\xC3\xA9mile", "\xFF\xFE", "&amp;"}) {
        GameData g;
        // A second name follows the one under test, so a name that swallowed its own end tag or
        // ran into its neighbour would show up as a wrong list.
        g.StoryFacts.OpponentsRemoved = {{4, 5, {name, "Next"}}};
        // GameDataKeepsName must agree with what the round trip really does. It says yes to the
        // names here, and the next line proves that they come back unchanged.
        EXPECT_TRUE(GameDataKeepsName(name));
        EXPECT_EQ(GameData::FromXmlString(g.ToXmlString()), g) << name;
    }
    // These are the names the function must turn down. Blanks at the ends would be lost, since the
    // reader trims opponent names, so that " DogA " reads as DogA. The last one is built with an
    // explicit length of 6, because a plain C string would end at the zero byte and leave just
    // "nul".
    const std::string unkept[] = {"", " lead", "trail\n", std::string("nul\0in", 6)};
    for (const std::string& name : unkept)
        EXPECT_FALSE(GameDataKeepsName(name)) << name;
}

// ---- the casebook ----

// Texts the casebook keeps come back byte for byte: the cast's trailing
// blanks ("Can I bribe you? "), leading ones, a line of blanks alone, an
// empty one, line ends and markup.
TEST(SaveCasebook, TextsReadBackExactlyBlanksAndAll) {
    const std::vector<std::string> texts = {"Can I bribe you? ",
                                            "CAN I BRIBE YOU? ",
                                            "I am looking for someone to trust. ",
                                            " OK.THANK YOU.",
                                            "THE PASSWORD IS: GRAMOPHONE  .",
                                            "THIS WAS THE RIGHT PASSWORD. \nFINALLY",
                                            "   ",
                                            "",
                                            "\t\n \r\n",
                                            "a&b <c> ]]> &amp;",
                                            "WHAT\xE2\x80\x99S THE SECRET PASSWORD?"};
    // Each text is put in every place of the casebook that holds free text, so that a field read
    // with trimming, as opponent names are, would be caught. The numbers and flags around the
    // texts are arbitrary.
    auto book = std::make_shared<GameData::CaseRecord>();
    for (const std::string& t : texts) {
        book->steps.push_back(t);
        book->clues.push_back({t, t});
        book->people.push_back({t, 1, 2, t, GameData::CaseRecord::Standing::Paid});
        book->evidence.push_back({t, true});
        book->history.push_back({t, t, false, true});
        book->map.push_back({3, 4, t, 9, false});
    }
    GameData g = fullRecord();
    g.Casebook = book;
    const GameData back = GameData::FromXmlString(g.ToXmlString());
    ASSERT_TRUE(back.Casebook);
    EXPECT_EQ(back.Casebook->steps, texts);
    // The whole-record comparison below covers these fields as well. The loop is there to name the
    // index of the text that failed, since a mismatch of two whole records says little about the
    // cause.
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back.Casebook->history[i].text, texts[i]) << i;
        EXPECT_EQ(back.Casebook->people[i].set, texts[i]) << i;
    }
    EXPECT_EQ(back, g);
}

// The element comes after the story facts, holds child elements only, and a
// reader that does not know it reads the rest as it was; one of a newer game
// with more in it reads what it knows.
TEST(SaveCasebook, ATrailingElementOfChildrenThatOtherReadersSkip) {
    GameData g = fullRecord();
    g.Casebook = std::make_shared<GameData::CaseRecord>();
    g.Casebook->steps = {"FOUND A NOTEBOOK WITH A PASSWORD WRITTEN IN IT."};
    g.Casebook->history = {{"THE TWIN", "CAN I BRIBE YOU? ", true, false}};
    const std::string xml = g.ToXmlString();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    pugi::xml_node root = doc.child("GameData");
    EXPECT_STREQ(root.last_child().name(), "Casebook");
    EXPECT_STREQ(root.last_child().previous_sibling().name(), "StoryFacts");
    size_t attributes = 0;
    for (pugi::xpath_node n : root.child("Casebook").select_nodes(".//*")) attributes += !n.node().attributes().empty();
    EXPECT_EQ(attributes, 0u);

    // As a reader without the element sees it: the same record, no casebook.
    std::string renamed = xml;
    // Renames both the opening and the closing tag to one the reader does not know. The search
    // includes the bracket, but only the 8 letters before it are replaced, giving Casebook2>. That
    // no longer matches Casebook>, so the loop comes to an end.
    for (size_t at; (at = renamed.find("Casebook>")) != std::string::npos;) renamed.replace(at, 8, "Casebook2");
    GameData without = g;
    without.Casebook = nullptr;
    EXPECT_EQ(GameData::FromXmlString(renamed), without);

    std::string newer = xml;
    // Adds unknown elements at two depths: one beside the lists of the casebook, and one inside
    // the history line, where the first <Who> stands. Neither may disturb the known values around
    // it.
    newer.insert(newer.find("<Case>"), "<Drawings><Sketch>the docks</Sketch></Drawings>");
    newer.insert(newer.find("<Who>"), "<Mood>grim</Mood>");
    EXPECT_EQ(GameData::FromXmlString(newer), g);
}

// A map cell tells whether people stood there as a child of its own, written
// only when so; a save from before it reads as nobody seen.
TEST(SaveCasebook, AMapCellKeepsWhetherPeopleWereSeenThere) {
    GameData g = fullRecord();
    g.Casebook = std::make_shared<GameData::CaseRecord>();
    // The last two flags of a cell are opponents and people, in that order. The three cells cover
    // people alone, opponents alone and both, so a mix-up of the two flags would not go unnoticed.
    g.Casebook->map = {{3, 4, "bar", 6, false, true}, {5, 4, "vault", 4, true, false}, {6, 4, "club", 1, true, true}};
    const std::string xml = g.ToXmlString();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    std::vector<std::string> people;
    // Turns each cell into the text of its People element, or a dash if there is none. This tells
    // an element that was left out from one written as false, which a look at the value read back
    // could not do.
    for (pugi::xml_node c : doc.child("GameData").child("Casebook").child("Map").children("Cell"))
        people.push_back(c.child("People") ? c.child("People").text().get() : "-");
    EXPECT_EQ(people, (std::vector<std::string>{"true", "-", "true"}));
    EXPECT_EQ(GameData::FromXmlString(xml), g);

    // Hand-written so that it lacks the People element. Opponents is true here, so the expected
    // cell also shows that the missing flag does not take its value from its neighbour.
    const GameData old = GameData::FromXmlString(
        "<GameData><Casebook><Map><Cell><column>3</column><row>4</row><Set>bar</Set><Doors>6</Doors>"
        "<Opponents>true</Opponents></Cell></Map></Casebook></GameData>");
    ASSERT_TRUE(old.Casebook);
    ASSERT_EQ(old.Casebook->map.size(), 1u);
    EXPECT_EQ(old.Casebook->map[0], (GameData::CaseRecord::Cell{3, 4, "bar", 6, true, false}));
}

// The bounds hold on read as on write: the last 500 lines of a longer
// history, a text cut at a whole letter, the first entries of a long list.
TEST(SaveCasebook, ReadKeepsTheBoundsOfAWrite) {
    using Record = GameData::CaseRecord;
    std::string book = "<Casebook><History>";
    for (int i = 0; i < 520; ++i) book += "<Line><Who>A</Who><Text>" + std::to_string(i) + "</Text></Line>";
    book += "</History><Case>";
    // Steps are bounded from the other end than the history: the first kMaxSteps stay and the rest
    // go. The last one kept is therefore numbered kMaxSteps - 1, and the three extra steps, as
    // well as the long one after them, are dropped.
    for (size_t i = 0; i < Record::kMaxSteps + 3; ++i) book += "<Step>" + std::to_string(i) + "</Step>";
    // 499 bytes, then a letter of three: it does not fit whole.
    book += "<Step>" + std::string(Record::kMaxText - 1, 'x') + "\xE2\x80\x99</Step></Case></Casebook>";
    const GameData g = GameData::FromXmlString("<GameData>" + book + "</GameData>");
    ASSERT_TRUE(g.Casebook);
    ASSERT_EQ(g.Casebook->history.size(), Record::kMaxHistory);
    EXPECT_EQ(g.Casebook->history.front().text, "20");
    EXPECT_EQ(g.Casebook->history.back().text, "519");
    ASSERT_EQ(g.Casebook->steps.size(), Record::kMaxSteps);
    EXPECT_EQ(g.Casebook->steps.back(), std::to_string(Record::kMaxSteps - 1));

    // The overlong text needs a document of its own, because in the one above it lies beyond the
    // last step that is kept. It has 499 bytes of x and a letter of 3 bytes, 502 in all against a
    // bound of 500. Cutting at byte 500 would leave one byte of the letter, so the whole letter
    // goes and 499 bytes remain.
    const GameData cut = GameData::FromXmlString("<GameData><Casebook><Case><Step>" + std::string(Record::kMaxText - 1, 'x') +
                                                 "\xE2\x80\x99</Step></Case></Casebook></GameData>");
    EXPECT_EQ(cut.Casebook->steps.at(0), std::string(Record::kMaxText - 1, 'x'));
    // A list or text that is too long is shortened, but an unknown standing is an error. The
    // reader does not put a default in its place.
    EXPECT_THROW(GameData::FromXmlString("<GameData><Casebook><People><Person><Standing>ASLEEP</Standing></Person>"
                                         "</People></Casebook></GameData>"),
                 GameDataReadError);
}

TEST(SaveRead, FullRoundTripKeepsEveryFieldAndItemOrder) {
    const GameData g = fullRecord();
    const GameData back = GameData::FromXmlString(g.ToXmlString());
    EXPECT_EQ(back, g);
    ASSERT_TRUE(back.inventory);
    EXPECT_EQ(*back.inventory, *g.inventory);
    EXPECT_EQ(*back.rooms, *g.rooms);
    EXPECT_EQ(back.playerPos, g.playerPos);
    // Compares the pointers, not the lists: the contents are equal, as shown above, but the two
    // records must not share one list.
    EXPECT_NE(back.inventory, g.inventory) << "a read record has its own list";
}

// What every tolerated variant below should read as (unless it says otherwise).
GameData toleranceRecord() {
    GameData g;
    // Sets a few fields of different kinds and leaves rooms, boxRoom and the story facts at their
    // defaults, so that single cases can add them and show the effect through their adjust
    // function.
    g.randomSeed = 7;
    g.HP = 55;
    g.box = true;
    g.boxPostion = {1.5f, 0.0f, -2.0f};
    g.inventory = items({Items::Money, Items::Vinyl});
    g.currRoom = ints({3, 9});
    return g;
}

// One way of writing the record that the reader has to accept, with the changes to the expected
// result if the variant does not mean exactly toleranceRecord().
struct ToleranceCase {
    const char* label;
    std::string xml;
    std::function<void(GameData&)> adjust;  // from toleranceRecord() to what is expected
};

// GoogleTest finds this overload by argument lookup, so it has to stand in the same namespace as
// the type. It prints the label where the parameter would otherwise be shown as raw bytes.
void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.label; }

class SaveReaderTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(SaveReaderTolerance, ReadsTheRecord) {
    GameData expected = toleranceRecord();
    // An empty std::function counts as false, so cases that pass nullptr expect the record as it
    // is.
    if (GetParam().adjust) GetParam().adjust(expected);
    GameData got;
    ASSERT_NO_THROW(got = GameData::FromXmlString(GetParam().xml));
    EXPECT_EQ(got, expected);
}

// The content of toleranceRecord() on one line, without the root element, so that cases can wrap
// it and add more. It has to be changed together with that function, or the cases built on it will
// fail.
const std::string kBody =
    "<randomSeed>7</randomSeed><HP>55</HP><box>true</box>"
    "<boxPostion><x>1.5</x><y>0</y><z>-2</z></boxPostion>"
    "<inventory><Items>Money</Items><Items>Vinyl</Items></inventory>"
    "<currRoom><int>3</int><int>9</int></currRoom>";

// Some cases fix rules that are easy to miss. An <HP> inside an unknown element is not the
// record's own. A second currRoom with the same entries does not add to the first, so the result
// stays 3, 9 and does not become 3, 9, 3, 9. Numbers may have a plus sign or leading zeros, and
// flags may be 1 or 0. In the removed opponents, an empty Opponent element is an empty name, and
// an empty Room is cell 0, 0 without names.
INSTANTIATE_TEST_SUITE_P(
    SaveRead, SaveReaderTolerance,
    ::testing::Values(
        ToleranceCase{"AsWritten", toleranceRecord().ToXmlString(), nullptr},
        ToleranceCase{"ByteOrderMark", "\xEF\xBB\xBF" + toleranceRecord().ToXmlString(), nullptr},
        ToleranceCase{"NoDeclarationOneLine", "<GameData>" + kBody + "</GameData>", nullptr},
        ToleranceCase{"TabsAndCrLf",
                      "<?xml version=\"1.0\"?>\r\n<GameData>\r\n\t<randomSeed>7</randomSeed>\r\n\t\t<HP>55</HP>"
                      "\r\n<box>true</box><boxPostion>\r\n\t<x>1.5</x>\r\n<y>0</y>\t<z>-2</z></boxPostion>\r\n"
                      "<inventory>\r\n\t<Items>Money</Items>\r\n\t<Items>Vinyl</Items>\r\n</inventory>"
                      "<currRoom>\t<int>3</int>\r\n<int>9</int></currRoom>\r\n</GameData>\r\n",
                      nullptr},
        ToleranceCase{"SpaceAroundValues",
                      "<GameData><randomSeed>\n 7 \n</randomSeed><HP>\t55</HP><box> true </box>"
                      "<boxPostion><x> 1.5</x><y>0 </y><z>\n-2\n</z></boxPostion>"
                      "<inventory><Items> Money </Items><Items>\nVinyl\n</Items></inventory>"
                      "<currRoom><int> 3 </int><int>9\n</int></currRoom></GameData>",
                      nullptr},
        ToleranceCase{"ShuffledOrder",
                      "<GameData><currRoom><int>3</int><int>9</int></currRoom>"
                      "<boxPostion><z>-2</z><x>1.5</x><y>0</y></boxPostion><box>true</box>"
                      "<inventory><Items>Money</Items><Items>Vinyl</Items></inventory>"
                      "<HP>55</HP><randomSeed>7</randomSeed></GameData>",
                      nullptr},
        ToleranceCase{"UnknownElementsCommentsAndAttributes",
                      "<!-- saved by an older build --><GameData version=\"9\" xmlns:xsi=\"x\">"
                      "<difficulty>hard</difficulty><ghost><HP>1</HP></ghost>" +
                          kBody +
                          "<boxPostion><x>1.5</x><w>4</w><y>0</y><z>-2</z></boxPostion>"
                          "<currRoom><int>3</int><!-- c --><long>5</long><int>9</int></currRoom></GameData>",
                      nullptr},
        ToleranceCase{"MissingElementsKeepNewRecordValues",
                      "<GameData><HP>55</HP><boxPostion><x>1.5</x></boxPostion></GameData>",
                      [](GameData& g) {
                          // HP is left alone because the document has it. The boxPostion element
                          // is there with x alone, so y and z stay 0, while lists without an
                          // element stay null and do not become empty.
                          g.randomSeed = 0;
                          g.box = false;
                          g.boxPostion = {1.5f, 0.0f, 0.0f};
                          g.inventory = nullptr;
                          g.currRoom = nullptr;
                      }},
        ToleranceCase{"EmptyArraysArePresent",
                      "<GameData>" + kBody + "<rooms /><boxRoom></boxRoom></GameData>",
                      [](GameData& g) {
                          // Both spellings of an empty element, <rooms /> and <boxRoom></boxRoom>,
                          // must give a list that is present and has no entries.
                          g.rooms = ints({});
                          g.boxRoom = ints({});
                      }},
        ToleranceCase{"StoryFactsWithAFactLeftOutAndOneOfANewerGame",
                      "<GameData>" + kBody +
                          "<StoryFacts><Mood>tense</Mood><ArmorPassed> true </ArmorPassed></StoryFacts></GameData>",
                      [](GameData& g) { g.StoryFacts.ArmorPassed = true; }},
        ToleranceCase{"RemovedOpponentsInAnyOrderWithChildrenOfANewerGame",
                      "<GameData>" + kBody +
                          "<StoryFacts><OpponentsRemoved><Wave>2</Wave><Room><Opponent> DogA </Opponent>"
                          "<kind>Dog</kind><row>1</row><column>+2</column><Opponent/></Room>"
                          "<Room></Room></OpponentsRemoved></StoryFacts></GameData>",
                      [](GameData& g) { g.StoryFacts.OpponentsRemoved = {{2, 1, {"DogA", ""}}, {0, 0, {}}}; }},
        ToleranceCase{"SchemaLexicalForms",
                      "<GameData><randomSeed>+7</randomSeed><HP>0055</HP><box>1</box><SaveOpened>0</SaveOpened>"
                      "<boxPostion><x>15E-1</x><y>-0.0e0</y><z>-2.000</z></boxPostion>"
                      "<inventory><Items>Money</Items><Items><![CDATA[Vinyl]]></Items></inventory>"
                      "<currRoom><int>3</int><int>9</int></currRoom></GameData>",
                      [](GameData& g) { g.boxPostion.y = -0.0f; }},
        // Line ends in character data read as XML has them, a line feed each;
        // the writer keeps a carriage return by writing it as a reference.
        ToleranceCase{"RawLineEndsInANameAreLineFeeds",
                      [] {
                          // The writer's own text supplies the frame, and the name in it is then
                          // swapped for one with raw line ends. This relies on the writer leaving
                          // a line feed as it is, since otherwise the search would find nothing
                          // and replace would throw. The 5 bytes a, line feed, b, line feed, c
                          // become 6, with one CR LF pair and one lone CR, and each of these must
                          // read as a single line feed.
                          GameData g = toleranceRecord();
                          g.StoryFacts.OpponentsRemoved = {{2, 1, {"a\nb\nc"}}};
                          std::string xml = g.ToXmlString();
                          return xml.replace(xml.find("a\nb\nc"), 5, "a\r\nb\rc");
                      }(),
                      [](GameData& g) { g.StoryFacts.OpponentsRemoved = {{2, 1, {"a\nb\nc"}}}; }},
        ToleranceCase{"Utf16WithBom",
                      [] {
                          // Builds UTF-16 in little-endian order: the mark FF FE, then each
                          // character as its byte followed by a zero byte. This works because the
                          // body is plain ASCII. A character outside ASCII would need a real
                          // conversion.
                          std::string utf8 = "<GameData>" + kBody + "</GameData>";
                          std::string utf16 = "\xFF\xFE";
                          for (char c : utf8) {
                              utf16 += c;
                              utf16 += '\0';
                          }
                          return utf16;
                      }(),
                      nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// A document the reader must refuse, and a piece of text its message has to contain.
struct BadCase {
    const char* label;
    std::string xml;
    const char* messageHas;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class SaveReaderRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(SaveReaderRejects, ThrowsReadErrorSayingWhy) {
    try {
        // FAIL is reached only if the reader accepts the input. An exception of a type other than
        // GameDataReadError is not caught here, and GoogleTest reports it as a failure, so the
        // type of the error is tested along with its text.
        GameData::FromXmlString(GetParam().xml);
        FAIL() << "read without error";
    } catch (const GameDataReadError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messageHas), std::string::npos) << e.what();
    }
}

std::string withHp(const std::string& value) { return "<GameData>\n<HP>" + value + "</HP>\n</GameData>"; }

// The integer cases lie just outside the 32-bit range: 2147483648 is one above the largest value
// and -2147483649 one below the smallest. Both must be refused and not wrap round or stick at the
// limit. In the same way 1e39 is more than a float can hold and is refused instead of becoming
// infinity. Flags and item names are matched with their case, so True and vinyl are errors.
// Messages quote the offending text, with a line feed shown as \x0a to keep the message on one
// line.
INSTANTIATE_TEST_SUITE_P(
    SaveRead, SaveReaderRejects,
    ::testing::Values(BadCase{"Empty", "", "no GameData element"},
                      BadCase{"NotXml", "HP=5", "no GameData element"},
                      BadCase{"Truncated", "<GameData><HP>5</HP>", "XML"},
                      BadCase{"Mismatched", "<GameData><HP>5</Money></GameData>", "XML"},
                      BadCase{"WrongRoot", "<SaveData><HP>5</HP></SaveData>", "<SaveData>"},
                      BadCase{"TwoRoots", "<GameData/><GameData/>", "more than one"},
                      BadCase{"Letters", withHp("abc"), "line 2: <HP> holds \"abc\""},
                      BadCase{"EmptyInt", withHp(""), "<HP>"}, BadCase{"Fraction", withHp("1.5"), "1.5"},
                      BadCase{"TrailingJunk", withHp("12abc"), "12abc"}, BadCase{"Hex", withHp("0x10"), "0x10"},
                      BadCase{"Overflow", withHp("2147483648"), "2147483648"},
                      BadCase{"Underflow", withHp("-2147483649"), "-2147483649"},
                      BadCase{"InnerSpace", withHp("- 5"), "- 5"}, BadCase{"DoubleSign", withHp("+-5"), "+-5"},
                      BadCase{"BadRoomEntry", "<GameData><rooms><int>1</int><int>x</int></rooms></GameData>",
                              "<int>"},
                      BadCase{"BadFlag", "<GameData><box>yes</box></GameData>", "yes"},
                      BadCase{"FlagCase", "<GameData><box>True</box></GameData>", "True"},
                      BadCase{"BadFloat", "<GameData><playerPos><x>1,5</x></playerPos></GameData>", "1,5"},
                      BadCase{"NotANumber", "<GameData><playerPos><x>nan</x></playerPos></GameData>",
                              "<x> holds \"nan\", not a finite number"},
                      BadCase{"Infinite", "<GameData><boxPostion><y>-inf</y></boxPostion></GameData>", "-inf"},
                      BadCase{"BeyondFloat", "<GameData><boxPostion><z>1e39</z></boxPostion></GameData>", "1e39"},
                      // A text that would break the line is shown escaped.
                      BadCase{"LineBreakInValue", withHp("1\n2"), "<HP> holds \"1\\x0a2\""},
                      BadCase{"BadStoryFact", "<GameData><StoryFacts><NotepadGiven>yes</NotepadGiven></StoryFacts></GameData>",
                              "<NotepadGiven> holds \"yes\""},
                      BadCase{"BadRemovedCell",
                              "<GameData><StoryFacts><OpponentsRemoved><Room><column>two</column></Room>"
                              "</OpponentsRemoved></StoryFacts></GameData>",
                              "<column> holds \"two\""},
                      BadCase{"UnknownItem", "<GameData><inventory><Items>Pistol</Items></inventory></GameData>",
                              "Pistol"},
                      BadCase{"ItemCase", "<GameData><inventory><Items>vinyl</Items></inventory></GameData>",
                              "vinyl"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the game's own layout and others ----

// Saves of several shapes: every field set, the new record, empty arrays and lists, a long name.
std::vector<GameData> recordShapes() {
    // The records are left mostly at their defaults so that each brings out one shape. Names put
    // in here must hold no line feeds and no two blanks in a row, because a caller below strips
    // both from the whole text and would change such a name as well.
    GameData small;
    small.HP = -3;
    small.currRoom = ints({0, 19});
    GameData empties;
    empties.rooms = ints({});
    empties.boxRoom = ints({});
    empties.inventory = items({});
    GameData longName;  // a line longer than the writer puts together at once
    // The 300 plain letters come first, so that the characters needing an escape stand deep inside
    // a long line, and a second short name follows to show that writing carries on correctly after
    // it.
    longName.StoryFacts.OpponentsRemoved = {{1, 2, {std::string(300, 'n') + "&<>", "a&b"}}};
    return {fullRecord(), GameData{}, small, empties, longName};
}

// Replaces each occurrence and goes on searching behind the inserted text. Without that step,
// turning a line feed into CR LF would find the new line feed again and never end. The text
// searched for must not be empty, since an empty one is found at each position and the loop would
// not stop.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The text is what a tree printer makes of the same document, byte for byte:
// the writer keeps the layout a tree would give without building one.
TEST(SaveWrite, TextIsWhatATreePrinterMakesOfIt) {
    for (const GameData& g : recordShapes()) {
        const std::string xml = g.ToXmlString();
        pugi::xml_document doc;
        // By default pugixml drops the XML declaration on loading and prints a plain one without
        // the encoding on saving. Asking for it to be kept is needed for the first line to match.
        ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_declaration));
        std::ostringstream printed;
        // Two blanks and format_indent are the settings whose output the writer imitates. The
        // layout includes details such as the blank in <inventory />, which the empty list among
        // the shapes brings out.
        doc.save(printed, "  ", pugi::format_indent, pugi::encoding_utf8);
        EXPECT_EQ(xml, printed.str());
    }
}

TEST(SaveRead, TheOwnLayoutReadsInAnySpacing) {
    for (const GameData& g : recordShapes()) {
        const std::string xml = g.ToXmlString();
        // The text as written, with a byte order mark, with CR LF and tabs, with no line ends or
        // indentation at all, and with blanks inside the int tags and around their numbers. The
        // spacing changes must not reach the values, so all five have to give the same record.
        const std::string variants[] = {
            xml,
            "\xEF\xBB\xBF" + xml,
            replaced(replaced(xml, "\n", "\r\n"), "  ", "\t"),
            replaced(replaced(xml, "\n", ""), "  ", ""),
            replaced(replaced(replaced(xml, "<int>", "<int >\n "), "</int>", " \n</int >"), " />", "/>"),
        };
        // Shows just the first 200 characters on failure, because a full record with its 600 rooms
        // would bury the message.
        for (const std::string& v : variants) EXPECT_EQ(GameData::FromXmlString(v), g) << v.substr(0, 200);
    }
}

// A document in a layout the writer does not produce, with the record it stands for. An empty
// optional means that the reader has to throw GameDataReadError.
struct OtherLayoutCase {
    const char* label;
    std::string xml;
    std::optional<GameData> reads;  // nothing: refused
};

void PrintTo(const OtherLayoutCase& c, std::ostream* os) { *os << c.label; }

class SaveReadOtherLayouts : public ::testing::TestWithParam<OtherLayoutCase> {};

// What the writer never makes: read as XML reads it, or refused.
TEST_P(SaveReadOtherLayouts, ReadAsXmlOrRefused) {
    // The optional alone decides which way a case goes, so a case that should be refused must pass
    // std::nullopt. An empty GameData{} would instead ask for a successful read that gives a new
    // record.
    if (GetParam().reads) {
        EXPECT_EQ(GameData::FromXmlString(GetParam().xml), *GetParam().reads);
    } else {
        EXPECT_THROW(GameData::FromXmlString(GetParam().xml), GameDataReadError);
    }
}

// Builds an expected record in one expression: a new record with the given changes made to it.
GameData recordWith(std::function<void(GameData&)> set) {
    GameData g;
    set(g);
    return g;
}

const GameData kHp5 = recordWith([](GameData& g) { g.HP = 5; });

// The text of a number is joined from the character data directly inside its element. Thus 5&#48;
// is 50, 1 followed by a CDATA section with 2 is 12, and 3 and 4 around a comment are 34. In
// 5<int>6</int> the inner 6 belongs to another element, so the value is 5. Stray text is passed
// over where no value is expected, between list entries or after the root. The Utf16 case gives
// its length of 6 because it contains zero bytes, and it ends within the first tag.
INSTANTIATE_TEST_SUITE_P(
    SaveRead, SaveReadOtherLayouts,
    ::testing::Values(
        OtherLayoutCase{"Entity", "<GameData><HP>5&#48;</HP></GameData>", recordWith([](GameData& g) { g.HP = 50; })},
        OtherLayoutCase{"Comment", "<GameData><!-- c --><HP>5</HP></GameData>", kHp5},
        OtherLayoutCase{"CommentAfterRoot", "<GameData><HP>5</HP></GameData><!-- c -->", kHp5},
        OtherLayoutCase{"Cdata", "<GameData><inventory><Items><![CDATA[Vinyl]]></Items></inventory></GameData>",
                        recordWith([](GameData& g) { g.inventory = items({Items::Vinyl}); })},
        OtherLayoutCase{"UnknownElement", "<GameData><difficulty>hard</difficulty></GameData>", GameData{}},
        OtherLayoutCase{"UnknownChild", "<GameData><rooms><int>1</int><long>5</long></rooms></GameData>",
                        recordWith([](GameData& g) { g.rooms = ints({1}); })},
        OtherLayoutCase{"ElementAttribute", "<GameData><HP unit=\"hp\">5</HP></GameData>", kHp5},
        OtherLayoutCase{"OtherRootAttributes", "<GameData version=\"9\"><HP>5</HP></GameData>", kHp5},
        OtherLayoutCase{"OtherDeclaration", "<?xml version=\"1.0\"?><GameData><HP>5</HP></GameData>", kHp5},
        OtherLayoutCase{"Utf16", std::string("\xFF\xFE<\0G\0", 6), std::nullopt},
        OtherLayoutCase{"WrongRoot", "<SaveData><HP>5</HP></SaveData>", std::nullopt},
        OtherLayoutCase{"Truncated", "<GameData><HP>5</HP>", std::nullopt},
        OtherLayoutCase{"Mismatched", "<GameData><HP>5</Money></GameData>", std::nullopt},
        OtherLayoutCase{"TrailingText", "<GameData><HP>5</HP></GameData>x", kHp5},
        OtherLayoutCase{"MixedText", "<GameData><rooms>x<int>1</int></rooms></GameData>",
                        recordWith([](GameData& g) { g.rooms = ints({1}); })},
        // A number's text is all of its character data, however it is split.
        OtherLayoutCase{"SplitNumbers",
                        "<GameData><rooms><int>1<![CDATA[2]]></int><int><x/>3<!-- c -->4</int>"
                        "<int>5<int>6</int></int></rooms></GameData>",
                        recordWith([](GameData& g) { g.rooms = ints({12, 34, 5}); })},
        OtherLayoutCase{"SplitBadNumber", "<GameData><rooms><int>1</int><int>2<![CDATA[x]]></int></rooms></GameData>",
                        std::nullopt},
        OtherLayoutCase{"BadValue", "<GameData><HP>abc</HP></GameData>", std::nullopt},
        OtherLayoutCase{"EmptyValue", "<GameData><HP/></GameData>", std::nullopt},
        OtherLayoutCase{"UnknownItem", "<GameData><inventory><Items>Pistol</Items></inventory></GameData>",
                        std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- files ----

class SaveSlot : public ::testing::Test {
protected:
    // Has to be declared before the paths, because members are initialised in the order of
    // declaration and path is built from it. GoogleTest makes a new fixture for each test, so no
    // test sees the folder object of another.
    TempDir tmp;
    const std::string path = tmp / "SaveFile.xml";
    // The name under which SaveXml keeps the previous save. The tests look there directly, so the
    // suffix is part of what they fix.
    const std::string bak = path + ".bak";
};

TEST_F(SaveSlot, LoadOfMissingFileLogsThePathAndGivesNothing) {
    // The capture has to exist before the call whose messages it is to collect. A missing file is
    // not an exception: the caller gets an empty optional and the log gets one line with the path.
    eng::log::Capture cap;
    EXPECT_EQ(GameData::LoadXml(path), std::nullopt);
    EXPECT_EQ(cap.texts(eng::log::Channel::Error),
              std::vector<std::string>{"GameData.LoadXml(" + path + ") (Line 52): File does not exists!"});
}

TEST_F(SaveSlot, LoadOfAFolderIsTreatedAsMissing) {
    eng::log::Capture cap;
    // Makes a folder with the very name of the save file, so something exists at the path but it
    // is no file to read.
    fs::create_directories(path);
    EXPECT_EQ(GameData::LoadXml(path), std::nullopt);
    EXPECT_EQ(cap.count("File does not exists!"), 1);
}

TEST_F(SaveSlot, LoadOfDamagedFileThrowsNamingTheFile) {
    // The text of a full record is far longer than 500 bytes, with its 600 rooms alone, so the cut
    // leaves the root element open and the document is not well formed.
    writeFile(path, fullRecord().ToXmlString().substr(0, 500));
    try {
        GameData::LoadXml(path);
        FAIL() << "no error";
    } catch (const GameDataReadError& e) {
        // The parser knows only the text, so LoadXml has to add the path for the message to tell
        // which file is damaged.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// The largest casebook a save can hold: every list full, every text at its
// bound and of characters that are written as references.
GameData withFullCasebook(GameData g) {
    using Record = GameData::CaseRecord;
    auto book = std::make_shared<Record>();
    // An ampersand takes 5 bytes in XML and a less-than sign 4, so these texts grow the most where
    // the writer escapes them. The 500 history texts of 500 characters alone come to 500 x 2500
    // bytes, or 1.25 million.
    const std::string text(Record::kMaxText, '&'), name(Record::kMaxName, '<');
    book->steps.assign(Record::kMaxSteps, text);
    book->clues.assign(Record::kMaxClues, {name, text});
    book->people.assign(Record::kMaxPeople, {name, 29, 19, name, Record::Standing::Shot});
    book->evidence.assign(Record::kMaxEvidence, {name, true});
    book->history.assign(Record::kMaxHistory, {name, text, true, true});
    book->map.assign(Record::kMaxCells, {29, 19, name, 15, true});
    g.Casebook = book;
    return g;
}

// The reader leaves room for a long game's casebook and refuses a file
// larger than any save before reading it; a write moves such a file aside.
TEST_F(SaveSlot, ACasebookFitsAndAFileLargerThanAnySaveIsRefused) {
    const GameData longRecord = withFullCasebook(fullRecord());
    const std::string longGame = longRecord.ToXmlString();
    // With a limit of 16 MiB this keeps the fullest casebook below 4 MiB. Raising one of the
    // bounds in CaseRecord can break it, which is the sign to look at the file limit again.
    EXPECT_LT(longGame.size() * 4, GameData::kMaxFileBytes) << "a long game's save is a quarter of the limit at most";
    writeFile(path, longGame);
    EXPECT_EQ(GameData::LoadXml(path), longRecord);

    std::string tooLarge = fullRecord().ToXmlString();
    // Pads the document with blanks before the closing tag until it is exactly one byte over the
    // limit. The blanks carry no meaning, so the text remains a good record.
    tooLarge.insert(tooLarge.rfind("</GameData>"), GameData::kMaxFileBytes + 1 - tooLarge.size(), ' ');
    ASSERT_EQ(tooLarge.size(), GameData::kMaxFileBytes + 1);
    // Shows that the content reads without trouble when it is handed over as a string. The refusal
    // by LoadXml below can therefore come from nothing but the size.
    ASSERT_EQ(GameData::FromXmlString(tooLarge), fullRecord()) << "a record in itself";
    writeFile(path, tooLarge);
    try {
        GameData::LoadXml(path);
        ADD_FAILURE() << "read a file larger than any save";
    } catch (const GameDataReadError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": the file cannot be read (it is larger than 16 MiB, more than any save)");
    }
    // SaveXml treats the oversized slot like any other it cannot read: the file is moved aside
    // whole, as its size shows, and does not become the backup.
    ASSERT_TRUE(fullRecord().SaveXml(path));
    EXPECT_EQ(fs::file_size(path + ".unreadable"), GameData::kMaxFileBytes + 1);
    EXPECT_FALSE(fs::exists(bak));
}

// What LoadXml makes of a file that exists: a well-formed document of another
// root is no record at all; anything else that fails to read is an error.
struct ExistingFileCase {
    const char* label;
    std::string contents;
    const char* rootNamed;  // nullptr: LoadXml throws instead
};

void PrintTo(const ExistingFileCase& c, std::ostream* os) { *os << c.label; }

// Takes the slot paths from SaveSlot and the parameter from WithParamInterface. TestWithParam
// would bring in a second testing::Test base.
class SaveLoadOfExistingFile : public SaveSlot, public ::testing::WithParamInterface<ExistingFileCase> {};

TEST_P(SaveLoadOfExistingFile, GivesNothingForAnotherRootAndThrowsOtherwise) {
    writeFile(path, GetParam().contents);
    eng::log::Capture cap;
    if (!GetParam().rootNamed) {
        EXPECT_THROW(GameData::LoadXml(path), GameDataReadError);
        // When LoadXml throws, it does not write to the error channel as well, so a caller that
        // reports the exception does not show the same problem twice.
        EXPECT_TRUE(cap.texts(eng::log::Channel::Error).empty());
        return;
    }
    std::optional<GameData> got;
    ASSERT_NO_THROW(got = GameData::LoadXml(path));
    EXPECT_EQ(got, std::nullopt);
    const auto errors = cap.texts(eng::log::Channel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this means that the
    // message begins with the given text.
    EXPECT_EQ(errors[0].rfind("GameData.LoadXml(" + path + "): ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().rootNamed), std::string::npos) << errors[0];
}

// The order of the checks matters here. A document that is not well formed, has two roots or has
// no element at all throws even when its first root is not GameData. Only a sound document of
// another root gives an empty optional. The root name is compared whole, so another case or a
// namespace prefix makes it another root. Once the root is GameData, a bad value inside is an
// error.
INSTANTIATE_TEST_SUITE_P(
    SaveSlot, SaveLoadOfExistingFile,
    ::testing::Values(
        ExistingFileCase{"OtherRoot", "<?xml version=\"1.0\"?>\n<SaveData><HP>5</HP></SaveData>\n", "<SaveData>"},
        ExistingFileCase{"RootInOtherCase", "<gameData><HP>5</HP></gameData>", "<gameData>"},
        ExistingFileCase{"PrefixedRoot", "<s:GameData xmlns:s=\"urn:x\"/>", "<s:GameData>"},
        ExistingFileCase{"NotWellFormed", "<SaveData><HP>5</SaveData>", nullptr},
        ExistingFileCase{"TwoRoots", "<SaveData/><GameData/>", nullptr},
        ExistingFileCase{"NoElement", "just text", nullptr},
        ExistingFileCase{"Empty", "", nullptr},
        ExistingFileCase{"GameDataWithBadValue", "<GameData><HP>lots</HP></GameData>", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SaveSlot, SaveThenLoadGivesTheSameRecord) {
    ASSERT_TRUE(fullRecord().SaveXml(path));
    EXPECT_EQ(GameData::LoadXml(path), fullRecord());
    // After a first save there is nothing but the save itself: no backup, since there was no
    // previous file, and no temporary file left over.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"SaveFile.xml"});
}

TEST_F(SaveSlot, PreviousGoodSaveIsKeptAsBackup) {
    GameData first = fullRecord();
    GameData second = first;
    second.HP = 12;
    GameData third = first;
    third.Money = 0;
    ASSERT_TRUE(first.SaveXml(path));
    // Keeps the bytes of the first save, so that the backup can be compared with the file as it
    // was and not just with the record it holds.
    const auto firstBytes = eng::io::readWholeFile(path);
    ASSERT_TRUE(second.SaveXml(path));
    EXPECT_EQ(eng::io::readWholeFile(bak), firstBytes);
    EXPECT_EQ(GameData::LoadXml(path), second);
    // The third save moves the chain on by one: the backup now holds the second record, and the
    // first is gone. The folder listing below confirms that there is one backup and not a growing
    // row of them.
    ASSERT_TRUE(third.SaveXml(path));
    EXPECT_EQ(GameData::LoadXml(bak), second);
    EXPECT_EQ(GameData::LoadXml(path), third);
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"SaveFile.xml", "SaveFile.xml.bak"}));
}

TEST_F(SaveSlot, DamagedPreviousFileDoesNotReplaceAGoodBackup) {
    // Two saves are needed for a backup, because the first finds no earlier file to keep. After
    // the second, the slot and the backup both hold a good record.
    ASSERT_TRUE(fullRecord().SaveXml(path));
    ASSERT_TRUE(fullRecord().SaveXml(path));
    const auto goodBackup = eng::io::readWholeFile(bak);
    writeFile(path, "<GameData><HP>oops");
    GameData next;
    next.HP = 3;
    ASSERT_TRUE(next.SaveXml(path));
    // If the damaged file were kept as the backup like a good one, the last readable save would be
    // lost at this point.
    EXPECT_EQ(eng::io::readWholeFile(bak), goodBackup);
    EXPECT_EQ(GameData::LoadXml(path), next);
}

// Slots that exist but hold no readable record; each is moved aside by the
// next save instead of being written over, replacing the one moved before.
const char* const kUnreadableSlots[] = {"<GameData><HP>oops", "<SaveData><HP>5</HP></SaveData>", "",
                                        "<GameData><box>maybe</box></GameData>"};

TEST_F(SaveSlot, AnUnreadableSlotIsMovedAsideBeforeTheFirstWrite) {
    for (const char* contents : kUnreadableSlots) {
        SCOPED_TRACE(contents);
        // The rounds share one folder. From the second round on, this overwrites a good save, and
        // a file moved aside in the round before is already there and has to be replaced by the
        // new one.
        writeFile(path, contents);
        eng::log::Capture cap;
        ASSERT_TRUE(fullRecord().SaveXml(path));
        // Compares the raw contents, so the file moved aside must be exactly what stood in the
        // slot, down to the empty file.
        EXPECT_EQ(eng::io::readWholeFile(path + ".unreadable"), contents);
        EXPECT_EQ(GameData::LoadXml(path), fullRecord());
        EXPECT_EQ(cap.count(path + ".unreadable"), 1);
        EXPECT_EQ(cap.count("GameData.SaveXml(" + path + "): the unreadable save was moved to " + path +
                            ".unreadable"),
                  1);

        // The slot is good now: the next save keeps it as the backup and
        // leaves the file moved aside alone.
        ASSERT_TRUE(GameData{}.SaveXml(path));
        // The second save of the round found a readable slot, so it made a backup and did not
        // touch the file moved aside. The backup then holds the full record that the first save of
        // the round wrote.
        EXPECT_EQ(eng::io::readWholeFile(path + ".unreadable"), contents);
        EXPECT_EQ(GameData::LoadXml(bak), fullRecord());
    }
    // Four rounds still leave three files, since the file moved aside is replaced each time and
    // not numbered.
    EXPECT_EQ(namesIn(tmp.path()),
              (std::vector<std::string>{"SaveFile.xml", "SaveFile.xml.bak", "SaveFile.xml.unreadable"}));
}

TEST_F(SaveSlot, AGoodOrMissingSlotIsWrittenWithoutMovingAnythingAside) {
    eng::log::Capture cap;
    ASSERT_TRUE(fullRecord().SaveXml(path));  // missing
    ASSERT_TRUE(fullRecord().SaveXml(path));  // good
    // Neither an absent slot nor a good one may lead to a message about a file moved aside.
    // Mistaking a missing file for an unreadable one would show up here on the first save.
    EXPECT_FALSE(cap.contains(".unreadable"));
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"SaveFile.xml", "SaveFile.xml.bak"}));
}

TEST_F(SaveSlot, AFailedWriteLeavesAnUnreadableSlotWhereItWas) {
    writeFile(path, "<GameData><HP>oops");
    eng::log::Capture cap;
    {
        // The inner block ends the injected failure before the checks below, so that they run on
        // the file system as it normally behaves.
        eng::io::testing::ScopedFailAt fail(FailAt::Write);
        EXPECT_FALSE(fullRecord().SaveXml(path));
    }
    // The unreadable file must keep its place until the new contents have been written. If it were
    // moved first, a failed write would leave the slot empty and the player with no file under the
    // usual name.
    EXPECT_EQ(eng::io::readWholeFile(path), "<GameData><HP>oops");
    EXPECT_FALSE(fs::exists(path + ".unreadable"));
    EXPECT_FALSE(cap.contains("moved to"));
}

class SaveSlotFailure : public SaveSlot, public ::testing::WithParamInterface<FailAt> {};

TEST_P(SaveSlotFailure, LogsOnceAndLeavesThePreviousFile) {
    ASSERT_TRUE(fullRecord().SaveXml(path));
    // The bytes on disk before the failing save. They are compared afterwards, so the slot must be
    // unchanged and not merely still readable.
    const auto before = eng::io::readWholeFile(path);
    GameData next;
    next.HP = 1;
    eng::log::Capture cap;
    {
        // Makes one step fail for as long as the block lasts. SaveXml has to report this through
        // its return value and not through an exception.
        eng::io::testing::ScopedFailAt fail(GetParam());
        EXPECT_FALSE(next.SaveXml(path));
    }
    EXPECT_EQ(eng::io::readWholeFile(path), before);
    EXPECT_EQ(cap.count("GameData.SaveXml(" + path + ") (Line 69): Unable to save file (Exception: "), 1);
    // One problem for the player to see, however many writes failed.
    ASSERT_EQ(cap.problems().size(), 1u);
    // The reason is the system's own, as a player would meet it.
    const char* const reason = GetParam() == FailAt::DiskFull         ? "No space left on device"
                               : GetParam() == FailAt::ReadOnlyFolder ? "Permission denied"
                                                                      : "Input/output error";
    EXPECT_NE(cap.problems()[0].find(reason), std::string::npos) << cap.problems()[0];
    // A failed save must not leave a temporary file behind. The backup is allowed but not
    // required, since whether it has been made depends on the step that failed.
    for (const std::string& name : namesIn(tmp.path()))
        EXPECT_TRUE(name == "SaveFile.xml" || name == "SaveFile.xml.bak") << name;
}

// Runs the same test for a failure at each listed step, and for a full disk and a folder that
// cannot be written to. Those two must give their own system message, while the others give the
// general input/output error. A new FailAt value is not covered until it is added here.
INSTANTIATE_TEST_SUITE_P(EveryStep, SaveSlotFailure,
                         ::testing::Values(FailAt::Open, FailAt::Write, FailAt::Fsync, FailAt::Rename,
                                           FailAt::DirFsync, FailAt::DiskFull, FailAt::ReadOnlyFolder));

TEST_F(SaveSlot, SaveIntoAPlaceThatCannotHoldFilesLogsTheReason) {
    // An ordinary file takes the place of the folder, so the system refuses any path below it with
    // "Not a directory". This makes a real failure without injecting one, and it does not depend
    // on the user's permissions.
    writeFile(tmp / "notafolder", "x");
    const std::string bad = tmp / "notafolder/SaveFile.xml";
    eng::log::Capture cap;
    EXPECT_FALSE(fullRecord().SaveXml(bad));
    auto errors = cap.texts(eng::log::Channel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("GameData.SaveXml(" + bad + ") (Line 69): Unable to save file (Exception: ", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find("Not a directory"), std::string::npos) << errors[0];
    // The reason stands inside the bracket opened by "(Exception: ", so a message that was cut
    // short would lack the last character.
    EXPECT_EQ(errors[0].back(), ')');
}

TEST_F(SaveSlot, SaveIntoReadOnlyFolderLeavesThePreviousFile) {
    // Root may write whatever the permission bits say, so the save would succeed and the test
    // would fail for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    ASSERT_TRUE(fullRecord().SaveXml(path));
    const auto before = eng::io::readWholeFile(path);
    // Takes away just the owner's right to write. Files can then not be created or renamed in the
    // folder, but the save in it can still be read for the comparison at the end.
    fs::permissions(tmp.path(), fs::perms::owner_write, fs::perm_options::remove);
    eng::log::Capture cap;
    GameData next;
    EXPECT_FALSE(next.SaveXml(path));
    EXPECT_EQ(cap.count("(Line 69): Unable to save file (Exception: "), 1);
    EXPECT_EQ(eng::io::readWholeFile(path), before);
}

}  // namespace
