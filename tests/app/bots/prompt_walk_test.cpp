// The use prompt held to the action key on the shipped rooms: every
// character, talking object and item of every room set, walked up to as the
// story walker does before it presses F. Where it stands the prompt must
// name what F then does, and F must do just that.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/bots/story_walker.h"
#include "app/session/cli.h"
#include "app/session/game_run.h"
#include "dialogue/DialogueTrigger.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/io/folders.h"
#include "engine/ui/controls.h"
#include "opponents/OpponentSupport.h"
#include "player/PlayerController.h"
#include "player/collectable.h"
#include "tests/support/read_lines.h"
#include "tests/support/save_folder.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"
#include "ui/UsePrompt.h"
#include "world/RoomController.h"

using nlohmann::json;
using testing_support::readLines;
using testing_support::TempDir;
using tolvane::StoryWalker;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kSeeds = 12;  // between them, their maps place every room set

struct Placement {
    int seed = 0;
    int column = 0, row = 0;
};

using testing_support::SaveFolder;

std::unique_ptr<tolvane::GameRun> startRun(const tolvane::PlayOptions& o) {
    auto run = std::make_unique<tolvane::GameRun>(o, std::make_unique<eng::SilentAudioBackend>());
    EXPECT_TRUE(run->ok()) << run->error();
    return run;
}

// The first cell of each room set on the maps of seeds 1 to kSeeds.
std::map<std::string, Placement> placements(const std::filesystem::path& folder) {
    SaveFolder saves(folder);
    std::map<std::string, Placement> found;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        tolvane::PlayOptions o;
        o.headless = true;
        o.seed = seed;
        auto run = startRun(o);
        RoomController* rc = nullptr;
        for (int k = 0; k < 600 && !(rc && rc->MapBuilt()); ++k) {
            run->frame(kFrame);
            rc = run->world().findObjectOfType<RoomController>();
        }
        if (!rc || !rc->MapBuilt()) {
            ADD_FAILURE() << "the map of seed " << seed << " was not built";
            continue;
        }
        for (int c = 0; c < RoomController::kColumns; ++c)
            for (int r = 0; r < RoomController::kRows; ++r)
                if (const auto& room = rc->map[c][r]; room && room->dekosetprefab)
                    found.try_emplace(room->dekosetprefab->name(), Placement{seed, c, r});
    }
    return found;
}

// A save that continues in the placement's room at full health.
void writeSave(const std::filesystem::path& folder, const Placement& p) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "SaveFile.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameData>\n  <randomSeed>"
                                            << p.seed << "</randomSeed>\n  <HP>2</HP>\n  <currRoom><int>" << p.column
                                            << "</int><int>" << p.row << "</int></currRoom>\n</GameData>\n";
}

void forEachBelow(eng::Object& root, const std::function<void(eng::Object&)>& f) {
    f(root);
    for (eng::Object* child : root.children()) forEachBelow(*child, f);
}

bool speaksOnKey(const DialogueTrigger& t) {
    const std::string_view name = t.className();
    return name != "SaveNotizbuch" && name != "SkelettNotizbuch" && t.enabled();
}

struct Target {
    eng::Ref<eng::Object> object;
    std::string name;
    bool take = false;
};

// What the key may act on in the shown room: the items, and whoever may be talked to.
std::vector<Target> targetsIn(eng::Object& room) {
    std::vector<Target> out;
    forEachBelow(room, [&](eng::Object& o) {
        if (!o.activeInHierarchy()) return;
        if (o.compareTag("Collectable")) {
            out.push_back({&o, o.name(), true});
            return;
        }
        if (const auto* c = o.getComponent<collectable>(); c && !c->taken) return;
        for (const DialogueTrigger* t : o.getComponents<DialogueTrigger>())
            if (speaksOnKey(*t)) {
                out.push_back({&o, o.name(), false});
                return;
            }
    });
    return out;
}

// Opponents out of the way: the walk is about reach, not about surviving.
void calmRoom(eng::Object& room) {
    forEachBelow(room, [](eng::Object& o) {
        const bool armed = (o.compareTag("Enemy") || o.compareTag("Dog") || o.compareTag("Ball") ||
                            o.compareTag("Skellet")) &&
                           !o.getComponent<DialogueTrigger>();
        if (armed || IsOpponent(o)) o.setActive(false);
    });
}

std::vector<json> linesFrom(const std::filesystem::path& file, size_t from) {
    std::vector<json> out;
    const auto lines = readLines(file);
    for (size_t i = from; i < lines.size(); ++i) out.push_back(json::parse(lines[i]));
    return out;
}

std::string told(const StoryWalker& w) {
    std::string s = w.failure();
    for (const std::string& line : w.log()) s += "\n  " + line;
    return s;
}

}  // namespace

class UsePromptWalk : public ::testing::Test {
protected:
    UsePromptWalk() { eng::log::setQuiet(true); }

    // In a run continued in the room of `set`: walks up to its target number
    // `index` as the walker does before F, holds the prompt there to what F
    // then does. With `alone`, the room's other talkers are hidden first, as
    // when they have left (the armoured bouncer stands before the safe until
    // passed). False when the walker found no place to act from.
    bool visit(const std::string& set, const Placement& at, size_t index, bool alone) {
        const std::filesystem::path folder = dir.path() / (set + "-" + std::to_string(index));
        writeSave(folder, at);
        SaveFolder saves(folder);
        tolvane::PlayOptions o;
        o.headless = true;
        o.continueGame = true;
        o.trace = (folder / "trace.jsonl").string();
        auto run = startRun(o);
        StoryWalker walker(*run);
        if (!walker.start()) {
            ADD_FAILURE() << told(walker);
            return true;
        }
        eng::World& w = run->world();
        eng::Object* room = w.findObjectOfType<RoomController>()->activeRoom.get();
        if (!room || room->name() != set) {
            ADD_FAILURE() << "the run did not continue in " << set;
            return true;
        }
        calmRoom(*room);
        const std::vector<Target> targets = targetsIn(*room);
        count = targets.size();
        if (index >= targets.size()) return true;
        const Target& target = targets[index];
        if (alone)
            for (const Target& other : targets)
                if (!other.take && other.object != target.object) other.object->setActive(false);
        const auto* pc = w.findObjectOfType<PlayerController>();
        const auto* prompt = w.findObjectOfType<UsePrompt>();
        if (!pc || !prompt || !prompt->text || !prompt->panel) {
            ADD_FAILURE() << "the scene has no detective or no prompt";
            return true;
        }
        SCOPED_TRACE(target.name);
        const eng::Object* thing = target.object.get();
        const tolvane::ObjectTest is = [thing](const eng::Object& x) { return &x == thing; };
        const bool there = target.take ? walker.approachToTake(is, target.name) : walker.approachToTalk(is, target.name);
        if (!there) {
            if (!alone) return false;
            ADD_FAILURE() << told(walker);
            return true;
        }

        const ActionTarget shown = prompt->Prompted();
        EXPECT_EQ(shown, pc->KeyActionChoice());
        EXPECT_EQ(shown.act, target.take ? ActionTarget::Act::Take : ActionTarget::Act::Talk);
        if (!shown.object) {
            ADD_FAILURE() << "no prompt where the walker would press F";
            return true;
        }
        EXPECT_TRUE(shown.object == thing || shown.object->isDescendantOf(thing)) << shown.object->name();
        EXPECT_EQ(prompt->text->text, target.take ? "F  TAKE" : "F  TALK");
        EXPECT_TRUE(prompt->panel->activeInHierarchy());
        const auto* item = shown.object->getComponent<collectable>();
        const std::string promised = target.take ? (item ? item->Name : "?")
                                                 : std::string(shown.trigger ? shown.trigger->className() : "?");
        const std::string shownName = shown.object->name();

        const size_t before = readLines(folder / "trace.jsonl").size();
        EXPECT_TRUE(walker.pressAction()) << told(walker);
        // The first act traced after the press is the one promised, and the prompt went with it.
        std::string done, went;
        for (const json& e : linesFrom(folder / "trace.jsonl", before)) {
            if (went.empty() && e["event"] == "prompt" && e["act"] == "") went = e["name"];
            if (!done.empty()) continue;
            if (e["event"] == "pickup") done = "take " + e["item"].get<std::string>();
            if (e["event"] == "dialogue" || e["event"] == "choices") done = "talk " + e["character"].get<std::string>();
        }
        EXPECT_EQ(done, (target.take ? "take " : "talk ") + promised);
        EXPECT_EQ(went, shownName);
        ++(target.take ? takes : talks);
        return true;
    }

    TempDir dir;
    size_t count = 0;  // the targets of the room last visited
    int takes = 0, talks = 0;
};

TEST_F(UsePromptWalk, WhereTheWalkerPressesFThePromptNamesWhatFDoes) {
    const auto sets = placements(dir.path() / "maps");
    // Every shipped set but the box and the lists is placed on one of the maps.
    size_t shipped = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(testing_support::sourceDir()) / "assets/rooms"))
        if (f.path().extension() == ".json" && f.path().stem() != "lists" && f.path().stem() != "Box") ++shipped;
    EXPECT_EQ(sets.size(), shipped);

    for (const auto& [set, at] : sets) {
        SCOPED_TRACE(set + " on the map of seed " + std::to_string(at.seed));
        count = 1;
        for (size_t i = 0; i < count; ++i)
            if (!visit(set, at, i, false)) visit(set, at, i, true);
    }
    // The shipped rooms hold both kinds: the seven items of the case and
    // more characters than that.
    EXPECT_GE(takes, 7);
    EXPECT_GT(talks, 7);
}
