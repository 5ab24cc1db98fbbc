// The trace of a run: one JSON object per line, its members in a fixed order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "tests/support/read_lines.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::readLines;
using Json = nlohmann::ordered_json;

namespace {

// Reads the members in stored order. This depends on Json being ordered_json; the default nlohmann
// type sorts its keys, which would hide a wrong order.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The members depend on their order: trace refers to the system added to world, and file is built
// from dir. The trace starts closed, so a test opens it when it needs to.
class Traces : public ::testing::Test {
protected:
    Traces() : trace(world.addSystem<eng::Trace>(world)) {}

    eng::World world;
    eng::Trace& trace;
    testing_support::TempDir dir;
    const fs::path file = dir / "trace.jsonl";
};

}  // namespace

// In the global namespace, as the game's components are.
class Plain : public eng::ComponentOf<Plain> {};
// Derives through Plain, so that the class name test has a component with another component class
// beneath it.
class Derived : public eng::ComponentOf<Derived, Plain> {};

// Two frames of 0.25 give t = 0.5 and frame = 2. A quarter is exact in binary, so the line can be
// compared as raw text. An event without members still carries the three leading keys.
TEST_F(Traces, EachLineStartsWithTimeFrameAndEventThenTheMembersInTheirOwnOrder) {
    ASSERT_TRUE(trace.open(file.string()));
    world.frame(0.25f);
    world.frame(0.25f);
    // "zebra" before "apple": the caller's order, not the alphabet's.
    trace.emit("room", {{"zebra", 1}, {"apple", Json::array({2, 3})}});
    trace.emit("save");
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"t":0.5,"frame":2,"event":"room","zebra":1,"apple":[2,3]})");
    EXPECT_EQ(keysOf(Json::parse(lines[1])), (std::vector<std::string>{"t", "frame", "event"}));
}

// The file is read back while the trace still has it open, so a line left in a buffer would make
// the count fall short of i.
TEST_F(Traces, EveryLineIsOnDiskAsSoonAsItIsEmitted) {
    ASSERT_TRUE(trace.open(file.string()));
    for (int i = 1; i <= 3; ++i) {
        trace.emit("hp", {{"hp", i}});
        const auto lines = readLines(file);
        ASSERT_EQ(lines.size(), static_cast<size_t>(i));
        EXPECT_EQ(Json::parse(lines.back())["hp"], i);
    }
}

// traceOf gives null both for a closed trace and for a world without the system, so one null check
// serves callers in either case. Emitting while closed must be harmless and create no file.
TEST_F(Traces, WithoutAFileThereIsNoTraceAndNothingIsWritten) {
    EXPECT_EQ(eng::traceOf(world), nullptr);
    trace.emit("save", {{"ok", true}});
    EXPECT_TRUE(fs::is_empty(dir.path()));

    eng::World bare;  // no trace system at all
    EXPECT_EQ(eng::traceOf(bare), nullptr);

    ASSERT_TRUE(trace.open(file.string()));
    EXPECT_EQ(eng::traceOf(world), &trace);
}

TEST_F(Traces, AFileThatCannotBeWrittenIsRefusedWithAReason) {
    std::string why;
    // The parent directory does not exist and open must not create it. The reason carries the
    // system's own error text, and the trace stays off afterwards.
    EXPECT_FALSE(trace.open((dir / "missing" / "trace.jsonl").string(), &why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    EXPECT_FALSE(trace.on());
}

// No frame has run, so the time is 0.0 and the frame 0. Creating the Camera object inside the
// scene adds no line of its own.
TEST_F(Traces, ASceneLoadIsTraced) {
    world.registerScene("Menu", [](eng::World& w) { w.createObject("Camera"); });
    ASSERT_TRUE(trace.open(file.string()));
    world.loadSceneNow("Menu");
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"t":0.0,"frame":0,"event":"scene","name":"Menu"})");
}

// Widened to double, 0.1f is about 0.10000000149, and those digits would show if the floats were
// written out directly.
TEST(TracePoint, FloatNoiseDoesNotShow) {
    EXPECT_EQ(eng::Trace::point({-3.5f, 0.022f, 0.1f}).dump(), "[-3.5,0.022,0.1]");
}

// The components are held as eng::Component references, so the name must come from the object's
// real type and not from the type of the reference.
TEST(ComponentClassName, IsTheMostDerivedClassWithItsNamespace) {
    eng::World world;
    eng::Object& o = world.createObject("thing");
    const eng::Component& derived = o.addComponent<Derived>();
    const eng::Component& plain = o.addComponent<Plain>();
    const eng::Component& box = o.addComponent<eng::BoxCollider>();
    EXPECT_EQ(derived.className(), "Derived");
    EXPECT_EQ(plain.className(), "Plain");
    EXPECT_EQ(box.className(), "eng::BoxCollider");
}
