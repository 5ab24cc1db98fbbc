// The frame loop, hooks, sequences, templates and look-ups of the engine core.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "tests/support/scene_driver.h"

using eng::Component;
using eng::ComponentOf;
using eng::Object;
using eng::Task;
using testing_support::SceneDriver;

namespace {

// Borrowed pointer to the lines of the running Journal fixture, null outside such a test. Hooks
// have no other way to reach the test body, so they report through it.
std::vector<std::string>* g_journal = nullptr;

// Drops the line when no journal is attached, so the recording components can also be used in a
// plain TEST.
void note(const std::string& s) {
    if (g_journal) g_journal->push_back(s);
}

// Logs every hook call it receives, prefixed with its label.
class Recorder : public ComponentOf<Recorder> {
public:
    // Set after addComponent returns, so hooks that run while the component is being added still
    // log under the default "r". Several expectations below rely on this to tell when a hook ran.
    std::string label = "r";
    void awake() override { note(label + ".awake"); }
    void onEnable() override { note(label + ".enable"); }
    void onDisable() override { note(label + ".disable"); }
    void start() override { note(label + ".start"); }
    void fixedUpdate() override { note(label + ".fixed"); }
    void update() override { note(label + ".update"); }
    void lateUpdate() override { note(label + ".late"); }
    void onDestroy() override { note(label + ".destroy"); }
    void onApplicationPause(bool p) override { note(label + (p ? ".pause" : ".resume")); }
    void onApplicationQuit() override { note(label + ".quit"); }
};

// Fixture that collects the hook lines. The driver is a local of the test body and so is gone
// before TearDown, which means that hooks run by its destruction still find the journal attached.
class Journal : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &lines; }
    void TearDown() override { g_journal = nullptr; }
    // Returns what was noted since the previous call and empties the journal, so each expectation
    // covers just the steps between two calls. A bare call discards the lines of the set-up.
    std::vector<std::string> take() {
        auto out = lines;
        lines.clear();
        return out;
    }
    std::vector<std::string> lines;
};

using Strings = std::vector<std::string>;

}  // namespace

// --- hook order ------------------------------------------------------------

TEST_F(Journal, HooksRunInTheWrittenFrameOrder) {
    SceneDriver d(0.02f);  // one fixed step per frame
    auto& obj = d.world().createObject("a");
    obj.addComponent<Recorder>().label = "a";
    // awake and enable run as the component is added, with its default label
    EXPECT_EQ(take(), (Strings{"r.awake", "r.enable"}));
    // The first frame runs start ahead of the fixed step, and the second frame below shows that
    // start is not repeated.
    d.step();
    EXPECT_EQ(take(), (Strings{"a.start", "a.fixed", "a.update", "a.late"}));
    d.step();
    EXPECT_EQ(take(), (Strings{"a.fixed", "a.update", "a.late"}));
}

// The frame length is no multiple of the fixed step, so the remainder must carry over from frame
// to frame instead of being dropped or rounded.
TEST_F(Journal, FixedStepsFollowAccumulatedGameTime) {
    SceneDriver d(0.05f);  // 2.5 steps of 0.02 s per frame
    auto& rec = d.world().createObject("a").addComponent<Recorder>();
    rec.label = "a";
    take();
    std::vector<int> perFrame;
    for (int i = 0; i < 4; ++i) {
        d.step();
        auto l = take();
        perFrame.push_back(static_cast<int>(std::count(l.begin(), l.end(), "a.fixed")));
    }
    // After frame 1 the time is 0.05 and two steps reach 0.04. After frame 2 it is 0.10, which
    // holds five steps, so three more run. The remainder is then zero and the pattern repeats.
    EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 2, 3}));
}

TEST_F(Journal, HooksOfSeveralObjectsRunInCreationOrder) {
    SceneDriver d;
    for (const char* n : {"first", "second", "third"}) d.world().createObject(n).addComponent<Recorder>().label = n;
    take();
    d.step();
    auto l = take();
    Strings updates;
    // Keeps the update lines alone, since the order of objects within one pass is the point and
    // the other hooks would only lengthen the list.
    for (auto& s : l)
        if (s.ends_with(".update")) updates.push_back(s);
    EXPECT_EQ(updates, (Strings{"first.update", "second.update", "third.update"}));
}

TEST_F(Journal, DisabledComponentIsAwokenButNotEnabledOrStarted) {
    SceneDriver d;
    Object& o = d.world().createObject("o");
    // Hidden before the component is added, which postpones awake. The line expected below is
    // "o.awake" and not "r.awake", so awake ran after the label was set, on setActive(true).
    o.setActive(false);
    auto& rec = o.addComponent<Recorder>();
    rec.label = "o";
    // Must come before the object is shown, otherwise showing it would run the enable hook as
    // well.
    rec.setEnabled(false);
    o.setActive(true);
    d.step(2);
    EXPECT_EQ(take(), (Strings{"o.awake"}));
    // Enabling makes up for what was held back: enable, then start ahead of the first per-frame
    // hooks. Awake is not run again.
    rec.setEnabled(true);
    d.step();
    EXPECT_EQ(take(), (Strings{"o.enable", "o.start", "o.fixed", "o.update", "o.late"}));
}

TEST_F(Journal, DeactivatingAParentDisablesChildrenAndReactivatingEnablesThem) {
    SceneDriver d;
    Object& parent = d.world().createObject("p");
    Object& child = d.world().createObject("c", &parent);
    child.addComponent<Recorder>().label = "c";
    d.step();
    take();
    // Hides the child through its parent: activeInHierarchy turns false while the child's own flag
    // stays true, which is what lets it come back when the parent is shown.
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    // Taken before the next step, so the disable hook must have run inside setActive and not at
    // the end of a frame.
    EXPECT_EQ(take(), (Strings{"c.disable"}));
    d.step();
    EXPECT_TRUE(take().empty());
    parent.setActive(true);
    // Showing again gives enable alone, without a second awake, and here too within the call.
    EXPECT_EQ(take(), (Strings{"c.enable"}));
}

// On enable: counts the active objects tagged "Kid" and hides the one named
// `hide`.
class Census : public ComponentOf<Census> {
public:
    // One entry for each run of onEnable, so the size tells how often the hook ran and the values
    // what it saw.
    std::vector<size_t> counts;
    std::string hide;
    void onEnable() override {
        // Counted before anything is hidden below, so the number shows the state in which the hook
        // found the hierarchy.
        counts.push_back(world().findObjectsWithTag("Kid").size());
        if (Object* o = hide.empty() ? nullptr : world().find(hide)) o->setActive(false);
    }
};

TEST_F(Journal, AShownHierarchyIsActiveBeforeItsFirstEnableHookAndHooksRunParentsFirst) {
    SceneDriver d;
    Object& parent = d.world().createObject("p");
    // Adding the census to an active object runs its enable hook at once, while the parent has no
    // children yet. That gives the leading 0 in the expected counts.
    auto& census = parent.addComponent<Census>();
    for (const char* n : {"c1", "c2"}) {
        Object& kid = d.world().createObject(n, &parent);
        kid.setTag("Kid");
        kid.addComponent<Recorder>().label = n;
        d.world().createObject(std::string(n) + "x", &kid).addComponent<Recorder>().label = std::string(n) + "x";
    }
    d.step();
    // Hides the whole tree so that it can be shown again in one call. The take that follows throws
    // away the disable lines and those of the set-up.
    parent.setActive(false);
    take();
    census.hide = "c2";  // hidden by the parent's hook: its hooks never run
    parent.setActive(true);
    // The 2 proves that both kids already counted as active when the parent's hook ran. Activating
    // and calling hooks object by object would have given 0 here.
    EXPECT_EQ(census.counts, (std::vector<size_t>{0, 2}));  // when added, nothing was there yet
    // c1x follows its parent c1. Neither c2 nor c2x appears, although both were about to be
    // enabled when the census hid c2.
    EXPECT_EQ(take(), (Strings{"c1.enable", "c1x.enable"}));
    // c2x was not hidden itself, but find skips it because its parent c2 is inactive.
    EXPECT_FALSE(d.world().find("c2x"));
}

TEST_F(Journal, ComponentsMadeInThePerFrameStepStartBeforeTheLateHooksOfThatFrame) {
    SceneDriver d;
    struct Maker : ComponentOf<Maker> {
        // Chooses the hook that creates a recorder. While it is empty the maker does nothing, so
        // the first step merely gets the maker started.
        std::string when;
        void update() override {
            if (when == "update") world().createObject("u").addComponent<Recorder>().label = "u";
        }
        void lateUpdate() override {
            if (when == "late") world().createObject("l").addComponent<Recorder>().label = "l";
        }
    };
    // Takes the journal without the fixed-step lines, so the expectations speak only of the update
    // and late passes and of the starts between them.
    auto withoutFixedSteps = [this] {
        Strings l = take();
        std::erase_if(l, [](const std::string& s) { return s.ends_with(".fixed"); });
        return l;
    };
    auto& maker = d.world().createObject("maker").addComponent<Maker>();
    d.step();
    maker.when = "update";
    d.step();
    // There is no "u.update": u was created while the update pass was running and does not join
    // it, but it is started in time for the late pass.
    EXPECT_EQ(withoutFixedSteps(), (Strings{"r.awake", "r.enable", "u.start", "u.late"}));
    maker.when = "late";  // made once the late hooks have begun: starts in the next frame
    d.step();
    // l is awake and enabled at once, yet has neither start nor late in this frame. The maker is
    // older than u, so its late hook, and with it l's awake, comes before "u.late".
    EXPECT_EQ(withoutFixedSteps(), (Strings{"u.update", "r.awake", "r.enable", "u.late"}));
    // Stops the maker, which would otherwise create one more recorder in the next frame.
    maker.when.clear();
    d.step();
    EXPECT_EQ(withoutFixedSteps(), (Strings{"l.start", "u.update", "l.update", "u.late", "l.late"}));
}

TEST_F(Journal, DestructionIsDeferredToTheEndOfTheFrame) {
    SceneDriver d;
    Object& o = d.world().createObject("o");
    o.addComponent<Recorder>().label = "o";
    // A tracked reference that turns false once its object is gone, so it can be tested after the
    // destruction, where a plain reference would dangle.
    eng::Ref<Object> ref(&o);
    d.step();
    take();
    d.world().destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    d.step();
    EXPECT_FALSE(ref);
    // The doomed object still goes through its whole last frame. Disable precedes destroy, and
    // both come after the late hook.
    EXPECT_EQ(take(), (Strings{"o.fixed", "o.update", "o.late", "o.disable", "o.destroy"}));
}

TEST_F(Journal, PauseAndQuitReachActiveComponents) {
    SceneDriver d;
    d.world().createObject("a").addComponent<Recorder>().label = "a";
    Object& hidden = d.world().createObject("b");
    hidden.addComponent<Recorder>().label = "b";
    d.step();
    // Hidden after its start, so b is a component that has already run and is left out solely
    // because its object is inactive.
    hidden.setActive(false);
    take();
    // The notifications are delivered within these calls. No frame is stepped before the journal
    // is checked.
    d.world().notifyPause(true);
    d.world().notifyPause(false);
    d.world().notifyQuit();
    EXPECT_EQ(take(), (Strings{"a.pause", "a.resume", "a.quit"}));
}

// Every copy makes another copy when it starts.
class Breeder : public ComponentOf<Breeder> {
public:
    // The copy needs a start of its own, which creates the next copy, so a loop that runs starts
    // until none is left would not end.
    void start() override { world().createObject("copy").addComponent<Breeder>(); }
};

TEST(Starts, AStartThatKeepsCreatingStartersDoesNotHangTheFrame) {
    eng::log::Capture cap;
    SceneDriver d;
    d.world().createObject("first").addComponent<Breeder>();
    d.step();
    // The frame gives up on the chain of starts and reports it in the log once, not for each copy
    // left waiting.
    EXPECT_EQ(cap.count("keep creating"), 1);
    const size_t after = d.world().allObjects().size();
    d.step();
    // The object count is compared and not fixed, so the test does not depend on how many starts
    // one frame allows.
    EXPECT_GT(d.world().allObjects().size(), after);  // the rest go on next frame
}

// --- the hook list, kept while nothing changes --------------------------------

// Only update is noted, so that a frame reads as the order of its updates.
class Updater : public ComponentOf<Updater> {
public:
    std::string label;
    // Lets a test change the world in the middle of the update pass. It runs after the label is
    // noted, so whatever it causes is logged after this component's own line.
    std::function<void(Updater&)> onUpdate;
    void start() override { note(label + ".start"); }
    void update() override {
        note(label);
        // Calling an empty std::function throws, and in most of the tests no callback is set.
        if (onUpdate) onUpdate(*this);
    }
};

// One change to the scene together with the exact journal of the frame after it. The name becomes
// part of the test's name.
struct HookListCase {
    const char* name;
    // Done between two frames, to the three objects a, b, c.
    std::function<void(eng::World&, std::vector<Object*>&)> change;
    Strings nextFrame;
};

// Journal already derives from ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class HookList : public Journal, public ::testing::WithParamInterface<HookListCase> {};

// Every change of what runs is seen at the next frame, though the frames
// before it ran the very same list.
TEST_P(HookList, AChangeBetweenFramesIsSeenAtTheNextFrame) {
    SceneDriver d;
    std::vector<Object*> objs;
    for (const char* n : {"a", "b", "c"}) {
        objs.push_back(&d.world().createObject(n));
        objs.back()->addComponent<Updater>().label = n;
    }
    // The first frame runs the starts and the following ones repeat the same updates, so a hook
    // list kept between frames is in use by the time the change is made.
    d.step(3);
    take();
    // Updater logs neither awake nor enable, so the change itself writes nothing and the journal
    // holds the next frame alone.
    GetParam().change(d.world(), objs);
    d.step();
    EXPECT_EQ(take(), GetParam().nextFrame);
}

// Dereferences without a check, so the object must carry an Updater. It is used here on objects
// that were given exactly one.
Updater& updaterOn(Object* o) { return *o->getComponent<Updater>(); }

// "nothing" is the control case: the unchanged list must run as before. The others each alter the
// list in a different way, through the component, its object, a new arrival or a parent.
INSTANTIATE_TEST_SUITE_P(
    Frames, HookList,
    ::testing::Values(
        HookListCase{"nothing", [](eng::World&, std::vector<Object*>&) {}, {"a", "b", "c"}},
        HookListCase{"disabled", [](eng::World&, std::vector<Object*>& o) { updaterOn(o[1]).setEnabled(false); }, {"a", "c"}},
        HookListCase{"hidden", [](eng::World&, std::vector<Object*>& o) { o[0]->setActive(false); }, {"b", "c"}},
        HookListCase{"removed", [](eng::World&, std::vector<Object*>& o) { o[2]->removeComponent(updaterOn(o[2])); }, {"a", "b"}},
        // Engine order: a's second component comes before b's.
        HookListCase{"added",
                     [](eng::World&, std::vector<Object*>& o) { o[0]->addComponent<Updater>().label = "a2"; },
                     {"a2.start", "a", "a2", "b", "c"}},
        HookListCase{"created",
                     [](eng::World& w, std::vector<Object*>&) { w.createObject("d").addComponent<Updater>().label = "d"; },
                     {"d.start", "a", "b", "c", "d"}},
        HookListCase{"reparented under a hidden one",
                     [](eng::World& w, std::vector<Object*>& o) {
                         // h carries no component, so it adds no line of its own. It merely
                         // provides an inactive parent.
                         Object& hidden = w.createObject("h");
                         hidden.setActive(false);
                         // b stays active itself and loses its updates through its new parent, so
                         // the change is not made by any call to setActive or setEnabled on b.
                         o[1]->setParent(&hidden);
                     },
                     {"a", "c"}}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names in gtest may hold only letters, digits and underscores. "reparented under a
        // hidden one" would be rejected with its spaces.
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Each keeps one per-frame hook and leaves the other two empty, which the
// frame passes learn to skip: the hooks kept must go on running.
class FixedOnly : public ComponentOf<FixedOnly> {
public:
    std::string label;
    void fixedUpdate() override { note(label + ".fixed"); }
};
class UpdateOnly : public ComponentOf<UpdateOnly> {
public:
    std::string label;
    void update() override { note(label + ".update"); }
};
class LateOnly : public ComponentOf<LateOnly> {
public:
    std::string label;
    void lateUpdate() override { note(label + ".late"); }
};

TEST_F(Journal, EachPerFrameHookKeepsRunningWhenTheOthersOfItsComponentAreEmpty) {
    SceneDriver d(0.02f);  // one fixed step per frame
    Object& a = d.world().createObject("a");
    Object& b = d.world().createObject("b");
    a.addComponent<FixedOnly>().label = "a";
    a.addComponent<LateOnly>().label = "a";
    b.addComponent<UpdateOnly>().label = "b";
    b.addComponent<FixedOnly>().label = "b";
    // Sorted by pass first and by object second: both fixed hooks run before the one update, and
    // the late hook of a comes last although a is the older object.
    const Strings frame{"a.fixed", "b.fixed", "b.update", "a.late"};
    // Repeated over several frames because a hook wrongly taken for empty would still run in the
    // first frame and vanish in a later one.
    for (int i = 0; i < 4; ++i) {
        d.step();
        EXPECT_EQ(take(), frame) << "frame " << i;
    }
    // Added once the empty hooks are known: in engine order among the rest.
    b.addComponent<LateOnly>().label = "b";
    // Added after b's hooks, yet "a.update" is expected before "b.update". The order follows the
    // objects, not the moment at which a component was added.
    a.addComponent<UpdateOnly>().label = "a";
    for (int i = 0; i < 3; ++i) {
        d.step();
        EXPECT_EQ(take(), (Strings{"a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late"})) << "frame " << i;
    }
}

TEST_F(Journal, AStoppedOrHiddenComponentComesBackTheFrameAfterItIsShownAgain) {
    SceneDriver d;
    Object& a = d.world().createObject("a");
    Object& b = d.world().createObject("b");
    auto& ua = a.addComponent<Updater>();
    ua.label = "a";
    auto& ub = b.addComponent<Updater>();
    ub.label = "b";
    d.step();
    // b has already had its start, so when it returns only its updates are expected and no second
    // "b.start".
    ub.setEnabled(false);
    d.step();
    take();
    // Enabled during a pass that began without it: it waits for the next pass.
    ua.onUpdate = [&](Updater&) { ub.setEnabled(true); };
    d.step();
    ua.onUpdate = nullptr;
    d.step();
    // The first "a" is the frame that enables b, where b is left out although its turn would come
    // after a's. The other two lines are the frame after it.
    EXPECT_EQ(take(), (Strings{"a", "a", "b"}));
}

TEST_F(Journal, AComponentRemovedDuringAPassIsSkippedEvenWhenANewOneTakesItsPlace) {
    SceneDriver d;
    Object& a = d.world().createObject("a");
    Object& b = d.world().createObject("b");
    Object& c = d.world().createObject("c");
    auto& ua = a.addComponent<Updater>();
    ua.label = "a";
    b.addComponent<Updater>().label = "b";
    c.addComponent<Updater>().label = "c";
    d.step();
    take();
    // A new component of the same kind is likely to get the freed one's
    // memory; it has not started and must not be updated under the old one's name.
    ua.onUpdate = [&](Updater&) {
        // Removes the component whose update is still due in the running pass. The pass must
        // neither call it nor mistake the replacement for it.
        c.removeComponent(updaterOn(&c));
        c.addComponent<Updater>().label = "c2";
        // The second way to drop out in mid-pass: b's component still exists but has become
        // inactive before its turn, so no "b" is logged either.
        b.setActive(false);
    };
    d.step();
    // c2 is started in the same frame, after the update pass, and has its first update in the next
    // one.
    EXPECT_EQ(take(), (Strings{"a", "c2.start"}));
    ua.onUpdate = nullptr;
    d.step();
    EXPECT_EQ(take(), (Strings{"a", "c2"}));
}

TEST_F(Journal, AStartWaitingOnAHiddenObjectRunsOnceTheObjectIsShownFramesLater) {
    SceneDriver d;
    Object& o = d.world().createObject("o");
    o.setActive(false);
    o.addComponent<Updater>().label = "o";
    d.world().createObject("p").addComponent<Updater>().label = "p";
    d.step(3);
    // o leaves no trace while hidden, but its pending start must survive these three frames.
    EXPECT_EQ(take(), (Strings{"p.start", "p", "p", "p"}));
    o.setActive(true);
    d.step();
    // o was created before p, so its late start does not move it behind p in the update order.
    EXPECT_EQ(take(), (Strings{"o.start", "o", "p"}));
}

// --- the pause ------------------------------------------------------------------

// A pause panel's control: its hooks go on while the world is paused.
class PanelRecorder : public ComponentOf<PanelRecorder, Recorder> {
public:
    // The recording comes from Recorder, named as the base in the second template argument. This
    // override is the sole difference, so the two kinds can be compared line by line.
    bool runsWhilePaused() const override { return true; }
};

TEST_F(Journal, APausedFrameRunsOnlyTheControlsThatRunWhilePausedAndTimeStands) {
    SceneDriver d(0.02f);  // one fixed step per frame
    auto& w = d.world();
    w.createObject("game").addComponent<Recorder>().label = "game";
    w.createObject("panel").addComponent<PanelRecorder>().label = "panel";
    d.step();
    take();
    // A copy, so that the values from before the pause can be compared with the world's time after
    // it.
    const eng::Time before = w.time();
    w.setPaused(true);
    EXPECT_TRUE(w.paused());
    // paused is the request and changes at once, while framePaused belongs to the frame and
    // follows when the next one begins. A frame therefore does not change its mode halfway.
    EXPECT_FALSE(w.framePaused());  // from the next frame on
    d.step(3);
    // Even the panel gets no fixed hook: no fixed steps are made while the game time stands still.
    EXPECT_EQ(take(), (Strings{"panel.update", "panel.late", "panel.update", "panel.late", "panel.update",
                               "panel.late"}));
    EXPECT_EQ(w.time().time, before.time);
    EXPECT_EQ(w.time().deltaTime, 0.f);
    EXPECT_EQ(w.fixedStepCount(), before.fixedStepCount);
    EXPECT_EQ(w.time().frameCount, before.frameCount + 3);  // frames still begin and draw
    // The notifications reach every component, paused or not.
    w.notifyQuit();
    EXPECT_EQ(take(), (Strings{"game.quit", "panel.quit"}));
    w.setPaused(false);
    d.step();
    EXPECT_EQ(take(),
              (Strings{"game.fixed", "panel.fixed", "game.update", "panel.update", "game.late", "panel.late"}));
    // Just one frame of time is added, so the three paused frames are not caught up. The tolerance
    // covers the step being a float: 0.02f is about 4.5e-10 below 0.02.
    EXPECT_NEAR(w.time().time, before.time + 0.02, 1e-9);
}

TEST_F(Journal, StartsOfAPausedFrameWaitForTheEndOfThePauseExceptThoseOfTheControls) {
    SceneDriver d(0.02f);
    auto& w = d.world();
    w.setPaused(true);
    // One frame must begin after setPaused for the pause to take hold, so both recorders are
    // created inside a running pause.
    d.step();
    w.createObject("game").addComponent<Recorder>().label = "game";
    w.createObject("panel").addComponent<PanelRecorder>().label = "panel";
    take();
    d.step(2);
    // The panel's start comes once, ahead of its first update. The game object's start stays
    // pending over both frames.
    EXPECT_EQ(take(), (Strings{"panel.start", "panel.update", "panel.late", "panel.update", "panel.late"}));
    w.setPaused(false);
    d.step();
    EXPECT_EQ(take(),
              (Strings{"game.start", "game.fixed", "panel.fixed", "game.update", "panel.update", "game.late",
                       "panel.late"}));
}

// --- scenes ----------------------------------------------------------------

TEST_F(Journal, SceneLoadsAtTheEndOfTheFrameAndKeepsMarkedObjects) {
    SceneDriver d;
    // Counts the calls of both builders, to show that registering a scene does not build it and
    // that a load builds it once.
    int built = 0;
    d.world().registerScene("Menu", [&](eng::World& w) { w.createObject("menuThing"); ++built; });
    // Registered second, which gives it build index 1. The load by number below depends on this
    // order.
    d.world().registerScene("Game", [&](eng::World& w) { w.createObject("gameThing"); ++built; });
    // Builds the scene within the call, unlike loadScene, which waits for the end of the frame.
    d.world().loadSceneNow("Menu");
    Object& keeper = d.world().createObject("keeper");
    d.world().dontDestroyOnLoad(keeper);
    d.world().loadScene(1);
    // The load has only been requested, so the old scene is still whole until the step below ends.
    EXPECT_NE(d.world().find("menuThing"), nullptr);
    d.step();
    EXPECT_EQ(d.world().find("menuThing"), nullptr);
    EXPECT_NE(d.world().find("gameThing"), nullptr);
    EXPECT_NE(d.world().find("keeper"), nullptr);
    EXPECT_EQ(d.world().sceneName(), "Game");
    EXPECT_EQ(d.world().sceneBuildIndex(), 1);
    // Menu was built by the immediate load and Game by the deferred one, and neither a second
    // time.
    EXPECT_EQ(built, 2);
}

// --- look-ups --------------------------------------------------------------

class Marker : public ComponentOf<Marker> {
public:
    // Tells the markers apart, so an expectation can name the one it found.
    int value = 0;
};

TEST(LookUp, FirstAndAllFollowCreationOrderAndSkipInactiveObjects) {
    SceneDriver d;
    auto& w = d.world();
    Object& a = w.createObject("a");
    Object& b = w.createObject("b");
    Object& c = w.createObject("c");
    for (Object* o : {&a, &b, &c}) o->setTag("Enemy");
    a.addComponent<Marker>().value = 1;
    b.addComponent<Marker>().value = 2;
    c.addComponent<Marker>().value = 3;
    a.setActive(false);
    EXPECT_EQ(w.findWithTag("Enemy"), &b);
    // Compares the pointers in order, so it checks the sorting as well as the selection.
    EXPECT_EQ(w.findObjectsWithTag("Enemy"), (std::vector<Object*>{&b, &c}));
    EXPECT_EQ(w.findObjectOfType<Marker>()->value, 2);
    // The argument includes inactive objects, which brings a, the oldest, back as the first hit.
    EXPECT_EQ(w.findObjectOfType<Marker>(true)->value, 1);
    // Has to hold before back is used on the next line, since back on an empty vector is
    // undefined.
    ASSERT_EQ(w.findObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(w.findObjectsOfType<Marker>().back()->value, 3);
    EXPECT_EQ(w.findWithTag("Nobody"), nullptr);
}

TEST(LookUp, ObjectsMadeLaterComeLaterEvenWhenParentedEarlier) {
    SceneDriver d;
    auto& w = d.world();
    Object& root = w.createObject("root");
    Object& late = w.createObject("late");
    Object& child = w.createObject("child", &root);
    late.setTag("X");
    child.setTag("X");
    // A walk down the tree would meet child, under root, before late. Creation order puts late
    // first.
    EXPECT_EQ(w.findObjectsWithTag("X"), (std::vector<Object*>{&late, &child}));
}

// A list kept across frames equals a fresh look-up after any change between
// two of its uses, in the engine order, inactive objects included.
struct KeptListCase {
    const char* name;
    std::function<void(eng::World&, Object& early, Object& late)> change;
};
// Found by gtest through the parameter's type. Without it a failing case would be printed as raw
// bytes instead of its name.
void PrintTo(const KeptListCase& c, std::ostream* out) { *out << c.name; }

class KeptList : public ::testing::TestWithParam<KeptListCase> {};

TEST_P(KeptList, AChangeBetweenTwoUsesIsSeenAtTheNext) {
    SceneDriver d;
    auto& w = d.world();
    Object& early = w.createObject("early");
    Object& late = w.createObject("late");
    late.addComponent<Marker>().value = 2;
    eng::ComponentsOfType<Marker> kept;
    // This first use fills the list before the change. Without it the check at the end would test
    // nothing but a fresh look-up.
    ASSERT_EQ(kept.in(w), w.findObjectsOfType<Marker>(true));
    GetParam().change(w, early, late);
    // Destruction waits for the end of the frame, so the destroy cases have taken effect only
    // after this step.
    d.step();
    // The fresh look-up serves as the expected value, which keeps the cases free of expected lists
    // of their own. The pointers are compared, so equal marker values cannot hide a mistake.
    EXPECT_EQ(kept.in(w), w.findObjectsOfType<Marker>(true));
}

// The cases cover each way tried here for a marker to come or go, and end with one that merely
// hides the object and must leave the list as it was. Their names have no spaces and need no
// rewriting.
INSTANTIATE_TEST_SUITE_P(
    LookUp, KeptList,
    ::testing::Values(
        KeptListCase{"AddedToAnEarlierObject", [](eng::World&, Object& early, Object&) { early.addComponent<Marker>(); }},
        KeptListCase{"AddedToAHiddenObject",
                     [](eng::World&, Object& early, Object&) {
                         // Hidden before the marker is added, so the list has to learn of a
                         // component that arrives on an inactive object.
                         early.setActive(false);
                         early.addComponent<Marker>();
                     }},
        KeptListCase{"ASecondOnTheSameObject", [](eng::World&, Object&, Object& late) { late.addComponent<Marker>(); }},
        KeptListCase{"OnANewObject", [](eng::World& w, Object&, Object&) { w.createObject("new").addComponent<Marker>(); }},
        KeptListCase{"OnACopy", [](eng::World& w, Object&, Object& late) { w.instantiate(late); }},
        KeptListCase{"ComponentDestroyed",
                     [](eng::World& w, Object&, Object& late) { w.destroy(*late.getComponent<Marker>()); }},
        KeptListCase{"ComponentRemoved",
                     [](eng::World&, Object&, Object& late) { late.removeComponent(*late.getComponent<Marker>()); }},
        KeptListCase{"ObjectDestroyed", [](eng::World& w, Object&, Object& late) { w.destroy(late); }},
        KeptListCase{"ParentDestroyed",
                     [](eng::World& w, Object& early, Object& late) {
                         // late is destroyed through its parent, without being named in the
                         // destroy call itself.
                         late.setParent(&early);
                         w.destroy(early);
                     }},
        KeptListCase{"ObjectHidden", [](eng::World&, Object&, Object& late) { late.setActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LookUp, AKeptListIsLookedUpAgainOnlyWhenSomethingComesOrGoes) {
    SceneDriver d;
    auto& w = d.world();
    Object& a = w.createObject("a");
    a.addComponent<Marker>();
    // The number by which a kept list can tell whether it is out of date. Whatever alters the set
    // of objects or components has to change it.
    const uint64_t before = w.compositionVersion();
    a.setActive(false);
    a.setActive(true);
    a.getComponent<Marker>()->setEnabled(false);
    a.setLocalPosition({1.f, 0.f, 0.f});
    d.step(3);
    // Hiding, showing, disabling, moving and plain frames leave the set alone. If they changed the
    // number, kept lists would be gathered again for nothing.
    EXPECT_EQ(w.compositionVersion(), before);
    // Even an object without components changes the number.
    w.createObject("b");
    EXPECT_NE(w.compositionVersion(), before);

    // Another world never shows the same value, and a copied list finds its own.
    SceneDriver other;
    // If two worlds could show the same number, a list filled in one might be taken as current in
    // the other and hand out foreign pointers.
    EXPECT_NE(other.world().compositionVersion(), w.compositionVersion());
    eng::ComponentsOfType<Marker> kept;
    ASSERT_EQ(kept.in(w).size(), 1u);
    // Copied after it was filled, so the copy starts out with w's content and must replace it when
    // asked about the other world.
    eng::ComponentsOfType<Marker> copy(kept);
    EXPECT_TRUE(copy.in(other.world()).empty());
    EXPECT_TRUE(kept.in(other.world()).empty());
}

// --- templates ---------------------------------------------------------------

// References of every form a component may hold, none of them listed anywhere.
class Pointer : public ComponentOf<Pointer> {
public:
    // The plain member, the component reference, the array and the vector are different places in
    // which a reference can sit. Copying must redirect those that point inside the copied tree,
    // wherever they are.
    eng::Ref<Object> target;
    eng::Ref<Object> weak;
    eng::Ref<Marker> marker;
    std::array<eng::Ref<Object>, 2> pair{};
    std::vector<eng::Ref<Object>> list;
};

TEST(Templates, ReferencesInsideTheTemplatePointIntoTheCopy) {
    SceneDriver d;
    auto& w = d.world();
    Object& outside = w.createObject("outside");
    eng::Template t("Room");
    Object& door = t.create("Door");
    Object& wall = t.create("Wall");
    // The copy has to keep this flag, which is checked below on the copied wall.
    wall.setActive(false);
    door.addComponent<Marker>().value = 7;
    auto& p = t.root().addComponent<Pointer>();
    p.target = &door;
    p.weak = eng::Ref<Object>(&wall);
    p.marker = door.getComponent<Marker>();
    p.pair = {&outside, &wall};
    // Mixes targets inside and outside the template, the root itself and an empty entry, so one
    // list goes through each outcome: redirected, kept, and still null.
    p.list = {&wall, &outside, &t.root(), nullptr};
    t.root().setTag("NPCRoom");

    Object& copy = w.instantiate(t);
    auto* cp = copy.getComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(copy.tag(), "NPCRoom");
    // The checks below take children by index, door first and wall second, in the order of their
    // creation.
    ASSERT_EQ(copy.children().size(), 2u);
    EXPECT_EQ(cp->target, copy.children()[0]);
    EXPECT_EQ(cp->weak.get(), copy.children()[1]);
    EXPECT_FALSE(copy.children()[1]->activeSelf());
    EXPECT_EQ(cp->marker, copy.children()[0]->getComponent<Marker>());
    EXPECT_EQ(cp->marker->value, 7);
    EXPECT_EQ(cp->pair[0], &outside);  // outside the template: kept
    EXPECT_EQ(cp->pair[1], copy.children()[1]);
    ASSERT_EQ(cp->list.size(), 4u);
    EXPECT_EQ(cp->list[0], copy.children()[1]);
    EXPECT_EQ(cp->list[1], &outside);
    // A reference to the template's root becomes one to the copy itself, the object that
    // instantiate returned.
    EXPECT_EQ(cp->list[2], &copy);
    EXPECT_FALSE(cp->list[3]);
    // The template itself is untouched and never part of the scene.
    EXPECT_EQ(p.target, &door);
    EXPECT_EQ(p.list[0], &wall);
    // Finds the copied door and not the template's, which shows that the template's objects are
    // unknown to the world.
    EXPECT_EQ(w.find("Door"), copy.children()[0]);
}

TEST(Templates, ReferencesBetweenSiblingsDeepInsideTheTemplatePointIntoTheCopy) {
    SceneDriver d;
    eng::Template t("Bar");
    Object& counter = t.create("Counter");
    Object& stool = t.create("Stool");
    Object& seat = t.create("Seat", &stool);
    seat.addComponent<Marker>().value = 3;
    // Glass lies under the first child and points at objects under the second. A copy made in tree
    // order meets these references before their targets have copies, so they cannot be settled on
    // the way.
    auto& p = t.create("Glass", &counter).addComponent<Pointer>();
    p.target = &seat;                       // a cousin's child
    p.marker = seat.getComponent<Marker>();  // a component of it
    p.pair = {&stool, &counter};            // an uncle, and its own parent
    p.list = {&t.root()};

    Object& copy = d.world().instantiate(t);
    Object* copyCounter = copy.findChild("Counter");
    Object* copyStool = copy.findChild("Stool");
    // Both are dereferenced below, so the test must stop here if a child was not copied under its
    // name.
    ASSERT_TRUE(copyCounter && copyStool);
    Object* copySeat = copyStool->findChild("Seat");
    auto* cp = copyCounter->findChild("Glass")->getComponent<Pointer>();
    EXPECT_EQ(cp->target, copySeat);
    EXPECT_EQ(cp->marker, copySeat->getComponent<Marker>());
    EXPECT_EQ(cp->pair[0], copyStool);
    EXPECT_EQ(cp->pair[1], copyCounter);
    EXPECT_EQ(cp->list[0], &copy);
}

TEST(Templates, CopyingALiveObjectPointsIntoTheNewCopyAndKeepsDestroyedTargetsNull) {
    SceneDriver d;
    auto& w = d.world();
    Object& crate = w.createObject("crate");
    Object& lid = w.createObject("lid", &crate);
    Object& gone = w.createObject("gone", &crate);
    auto& p = crate.addComponent<Pointer>();
    p.target = &lid;
    p.weak = &gone;
    // Destroyed after the reference was set, and the step below completes it. The reference is
    // then null for having lost its target, not for lack of one.
    w.destroy(gone);
    d.step();
    ASSERT_FALSE(p.weak);

    Object& first = w.instantiate(crate);
    Object& second = w.instantiate(first);  // a copy of a copy points into itself
    for (Object* copy : {&first, &second}) {
        auto* cp = copy->getComponent<Pointer>();
        // The lid alone. The destroyed child is not brought back by copying.
        ASSERT_EQ(copy->children().size(), 1u);
        EXPECT_EQ(cp->target, copy->children()[0]);
        EXPECT_FALSE(cp->weak);
    }
    // The original still points at its own lid after it has been copied.
    EXPECT_EQ(p.target, &lid);
}

// On waking it makes a room of its own from another template.
class Spawner : public ComponentOf<Spawner> {
public:
    eng::Ref<Object> own;
    // Copying the component copies the shared pointer, so the copies use the same inner template,
    // which lives as long as one of them holds it.
    std::shared_ptr<eng::Template> inner;
    eng::Ref<Object> made;
    void awake() override {
        // Runs inside the instantiate call that made this object, so one copy is created while
        // another is still being completed.
        if (inner) made = &world().instantiate(*inner);
    }
};

TEST(Templates, ACopyMadeByAHookOfAnotherCopyPointsIntoItselfOnly) {
    SceneDriver d;
    auto inner = std::make_shared<eng::Template>("Closet");
    Object& shelf = inner->create("Shelf");
    inner->root().addComponent<Pointer>().target = &shelf;

    eng::Template outer("Hall");
    Object& lamp = outer.create("Lamp");
    auto& s = outer.root().addComponent<Spawner>();
    s.own = &lamp;
    s.inner = inner;
    // The outer template also points at the inner one's objects: those
    // are no part of the outer copy and stay as they are.
    auto& p = lamp.addComponent<Pointer>();
    // Refers to an object of the inner template. While outer is copied, the nested copy does make
    // a counterpart of this shelf, and that counterpart must not be picked up here.
    p.target = &shelf;

    Object& hall = d.world().instantiate(outer);
    auto* cs = hall.getComponent<Spawner>();
    ASSERT_TRUE(cs->made);
    EXPECT_EQ(cs->own, hall.findChild("Lamp"));
    // The closet made by the hook points at its own shelf, so the nested copy was redirected by
    // its own set of objects.
    EXPECT_EQ(cs->made->getComponent<Pointer>()->target, cs->made->findChild("Shelf"));
    // Still the shelf in the inner template, neither redirected nor cleared.
    EXPECT_EQ(hall.findChild("Lamp")->getComponent<Pointer>()->target, &shelf);
}

// Gathers its references by hand when copied: its vector grows (and moves
// its elements) during the copy, and a callback keeps one more.
class Gatherer : public ComponentOf<Gatherer> {
public:
    std::vector<eng::Ref<Object>> list;
    std::function<Object*()> pick;
    // Declaring the copy constructor suppresses the implicit default one, so it has to be asked
    // for.
    Gatherer() = default;
    // Copies the callback but not the list, which the loop fills. Copying the std::function also
    // copies the reference captured inside it.
    Gatherer(const Gatherer& o) : ComponentOf(o), pick(o.pick) {
        for (const auto& r : o.list) {
            // A reference that lives for one round of the loop. The engine must cope with its end
            // and redirect the element made from it instead.
            eng::Ref<Object> temporary = r;
            list.push_back(temporary);
        }
    }
};

TEST(Templates, ReferencesGatheredByAHandWrittenCopyOrCapturedInACallbackPointIntoTheCopy) {
    SceneDriver d;
    eng::Template t("Office");
    auto& g = t.root().addComponent<Gatherer>();
    // Nine entries make a vector filled one by one reallocate several times, so references copied
    // early have moved before the copy is complete.
    for (int i = 0; i < 9; ++i) g.list.emplace_back(&t.create("Drawer" + std::to_string(i)));
    eng::Ref<Object> desk = &t.create("Desk");
    // Captured by value, so the callback owns a reference of its own, out of sight of the
    // component's fields.
    g.pick = [desk] { return desk.get(); };

    Object& copy = d.world().instantiate(t);
    auto* cg = copy.getComponent<Gatherer>();
    ASSERT_EQ(cg->list.size(), 9u);
    // The drawers were created first and are children 0 to 8. The desk follows as the tenth child.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(cg->list[i], copy.children()[i]);
    EXPECT_EQ(cg->pick(), copy.findChild("Desk"));
    // The template's own callback still gives the template's desk, so redirecting the copy did not
    // reach back.
    EXPECT_EQ(g.pick(), t.root().findChild("Desk"));
}

TEST_F(Journal, InstantiatedHierarchyRunsAwakeAndEnableBeforeReturning) {
    SceneDriver d;
    eng::Template t("T");
    t.root().addComponent<Recorder>().label = "root";
    Object& kid = t.create("kid");
    kid.addComponent<Recorder>().label = "kid";
    Object& off = t.create("off");
    off.setActive(false);
    off.addComponent<Recorder>().label = "off";
    d.world().instantiate(t, eng::Vec3(1, 2, 3), eng::identityRotation());
    // The journal was not emptied before, so this also shows that adding components to a template
    // runs no hooks. The labels are already in place when awake runs, and the inactive child stays
    // silent.
    EXPECT_EQ(take(), (Strings{"root.awake", "root.enable", "kid.awake", "kid.enable"}));
    d.step();
    auto l = take();
    // The starts wait for the next frame, again root before child.
    EXPECT_EQ(l[0], "root.start");
    EXPECT_EQ(l[1], "kid.start");
}

TEST(Templates, CopyingAnObjectUnderItselfCopiesItOnce) {
    SceneDriver d;
    auto& w = d.world();
    Object& crate = w.createObject("crate");
    w.createObject("lid", &crate);
    // The copy is placed under the very object being copied. If it were attached before the
    // children are read, it would find itself among them.
    Object& copy = w.instantiate(crate, &crate);
    EXPECT_EQ(copy.parent(), &crate);
    EXPECT_EQ(copy.children().size(), 1u);  // the lid, not the copy itself
    EXPECT_EQ(crate.children().size(), 2u);
}

TEST(Transforms, ChildFollowsParentAndKeepsWorldPlaceWhenReparented) {
    SceneDriver d;
    auto& w = d.world();
    Object& parent = w.createObject("p");
    parent.setPosition({10, 0, 0});
    parent.setRotation(eng::yawRotation(90));
    Object& child = w.createObject("c", &parent);
    // One unit along z. The parent's yaw of 90 turns this to x, so the world place is 10 + 1 = 11
    // on x and 0 on z.
    child.setLocalPosition({0, 0, 1});
    const eng::Vec3 p = child.position();
    EXPECT_NEAR(p.x, 11.f, 1e-5);
    EXPECT_NEAR(p.z, 0.f, 1e-5);
    // The local values must be recomputed here: left as they were, the child would jump to (0, 0,
    // 1) once it has no parent.
    child.setParent(nullptr);
    EXPECT_NEAR(child.position().x, 11.f, 1e-5);
    EXPECT_NEAR(child.forward().x, 1.f, 1e-5);
}

// The world pose in one walk matches the one-part accessors to the bit, so
// that physics and rays see exactly the places they saw before.
TEST(Transforms, TheWorldPoseIsExactlyTheComposedParts) {
    SceneDriver d;
    auto& w = d.world();
    Object* o = nullptr;
    for (int depth = 0; depth < 5; ++depth) {
        // Each object becomes the parent of the next, the first having none, so the chain is five
        // levels deep.
        o = &w.createObject("n" + std::to_string(depth), o);
        o->setLocalPosition({0.3f * depth - 1.1f, 0.7f, 2.9f / (depth + 1)});
        o->setLocalRotation(eng::eulerRotation({13.f * depth, 37.f + depth, -21.f}));
        // The scale differs by axis and the rotations are uneven, so a wrong order of composition
        // would show in the numbers.
        o->setLocalScale({1.3f, 0.6f + 0.1f * depth, 1.7f});
    }
    // The parts composed level by level, as the accessors define them.
    std::function<eng::Quat(const Object&)> rot = [&](const Object& x) {
        return x.parent() ? rot(*x.parent()) * x.localRotation() : x.localRotation();
    };
    std::function<eng::Vec3(const Object&)> scale = [&](const Object& x) {
        return x.parent() ? scale(*x.parent()) * x.localScale() : x.localScale();
    };
    std::function<eng::Vec3(const Object&)> pos = [&](const Object& x) {
        if (!x.parent()) return x.localPosition();
        const Object& p = *x.parent();
        // The local place is scaled, then turned, then moved by the parent. The grouping matters
        // too, as floating-point results depend on the order of operations and the checks ask for
        // equality.
        return pos(p) + rot(p) * (scale(p) * x.localPosition());
    };
    // Climbs from the deepest object to the root, so the comparison is made at each depth,
    // including the object without a parent.
    for (const Object* x = o; x; x = x->parent()) {
        const eng::WorldPose pose = x->worldPose();
        EXPECT_EQ(pose.position, pos(*x)) << x->name();
        EXPECT_EQ(pose.position, x->position()) << x->name();
        EXPECT_EQ(pose.rotation, rot(*x)) << x->name();
        EXPECT_EQ(pose.rotation, x->rotation()) << x->name();
        EXPECT_EQ(pose.scale, scale(*x)) << x->name();
        EXPECT_EQ(pose.scale, x->lossyScale()) << x->name();
        const eng::Vec3 local{0.25f, -1.5f, 4.f};
        EXPECT_EQ(x->transformPoint(local), pos(*x) + rot(*x) * (scale(*x) * local)) << x->name();
    }
    // Going there and back rounds along the way, so this check allows a small difference where the
    // ones above do not.
    const eng::Vec3 back = o->inverseTransformPoint(o->transformPoint({1.f, 2.f, 3.f}));
    EXPECT_NEAR(back.x, 1.f, 1e-4);
    EXPECT_NEAR(back.y, 2.f, 1e-4);
    EXPECT_NEAR(back.z, 3.f, 1e-4);
}

// --- sequences ---------------------------------------------------------------

class Sequencer : public ComponentOf<Sequencer> {
public:
    std::vector<std::string> events;
    // The part before the first co_await runs inside startCoroutine, so "begin" is there before a
    // frame is stepped.
    Task waitSeconds(double s) {
        events.push_back("begin");
        co_await eng::WaitSeconds(s);
        // Cuts the six decimals of to_string down to two, as from "0.300000" to "0.30". This holds
        // for times below 10 seconds.
        events.push_back("after " + std::to_string(world().time().time).substr(0, 4));
    }
    Task frames(int n) {
        // Notes the frame first and waits afterwards, so n rounds take n waits and "done" falls in
        // the frame after the last number.
        for (int i = 0; i < n; ++i) {
            events.push_back("frame " + std::to_string(world().time().frameCount));
            co_await eng::NextFrame();
        }
        events.push_back("done");
    }
    Task fixedSteps() {
        co_await eng::NextFixedStep();
        events.push_back("fixed " + std::to_string(world().fixedStepCount()));
    }
    Task endOfFrame() {
        co_await eng::EndOfFrame();
        events.push_back("end " + std::to_string(world().time().frameCount));
        // The second wait starts while the end of a frame is being handled and must not be
        // satisfied by that same end.
        co_await eng::EndOfFrame();
        events.push_back("end " + std::to_string(world().time().frameCount));
    }
    Task throws() {
        // Waits first, so the exception arises when the engine resumes the sequence and not inside
        // the call that starts it.
        co_await eng::NextFrame();
        throw std::runtime_error("the bottle broke");
    }
};

TEST(Sequences, RunAtOnceToTheFirstWaitThenResumeOnGameTime) {
    SceneDriver d(0.1f);
    auto& s = d.world().createObject("s").addComponent<Sequencer>();
    s.startCoroutine(s.waitSeconds(0.25));
    EXPECT_EQ(s.events, (Strings{"begin"}));
    d.step(2);  // t = 0.2
    EXPECT_EQ(s.events.size(), 1u);
    d.step();  // t = 0.3
    // Due at 0.25, which falls between two frames, so it resumes in the first frame whose time has
    // passed it.
    EXPECT_EQ(s.events.back(), "after 0.30");
    EXPECT_EQ(d.world().runningCoroutines(), 0u);
}

TEST(Sequences, NextFrameResumesOncePerFrame) {
    SceneDriver d;
    auto& s = d.world().createObject("s").addComponent<Sequencer>();
    d.step();
    // Started after one frame, so "frame 1" is noted at once. The three steps then give "frame 2",
    // "frame 3" and "done".
    s.startCoroutine(s.frames(3));
    d.step(3);
    EXPECT_EQ(s.events, (Strings{"frame 1", "frame 2", "frame 3", "done"}));
}

TEST(Sequences, PhysicsAndEndOfFrameWaits) {
    SceneDriver d(0.02f);
    auto& s = d.world().createObject("s").addComponent<Sequencer>();
    s.startCoroutine(s.fixedSteps());
    s.startCoroutine(s.endOfFrame());
    d.step();
    // Both were started before the first frame and resume within it, the fixed step ahead of the
    // frame's end.
    EXPECT_EQ(s.events, (Strings{"fixed 1", "end 1"}));
    d.step();
    EXPECT_EQ(s.events, (Strings{"fixed 1", "end 1", "end 2"}));
}

TEST(Sequences, NoneResumesWhilePausedAndEachGoesOnFromWhereItStood) {
    SceneDriver d(0.02f);
    auto& w = d.world();
    auto& s = w.createObject("s").addComponent<Sequencer>();
    d.step();
    s.startCoroutine(s.waitSeconds(0.05));  // due at t = 0.07
    s.startCoroutine(s.frames(2));
    s.startCoroutine(s.fixedSteps());
    s.startCoroutine(s.endOfFrame());
    // Drops "begin" and "frame 1", noted as the sequences started, so that whatever appears later
    // comes from a resume.
    s.events.clear();
    w.setPaused(true);
    d.step(200);
    // The text after << is evaluated only when the check fails, so front is not called on the
    // empty vector.
    EXPECT_TRUE(s.events.empty()) << s.events.front();
    w.setPaused(false);
    d.step();
    // 1 frame before the pause, 200 during it and this one make 202, while the fixed steps have
    // only reached 2.
    EXPECT_EQ(s.events, (Strings{"fixed 2", "frame 202", "end 202"}));
    d.step(2);
    // Game time stood at 0.02 during the pause. The three frames after it bring 0.04, 0.06 and
    // 0.08, the first value beyond 0.07.
    EXPECT_EQ(s.events.back(), "after 0.08");  // 0.05 s of game time after its start, not of frames
}

TEST(Sequences, StopOneOrAllAndEndWithTheObject) {
    SceneDriver d(0.1f);
    auto& w = d.world();
    Object& o = w.createObject("s");
    auto& s = o.addComponent<Sequencer>();
    // The wait is far longer than the few frames stepped, so this sequence cannot have ended by
    // itself.
    auto first = s.startCoroutine(s.waitSeconds(1));
    auto second = s.startCoroutine(s.waitSeconds(1));
    s.stopCoroutine(first);
    EXPECT_FALSE(w.isRunning(first));
    EXPECT_TRUE(w.isRunning(second));
    s.stopAllCoroutines();
    EXPECT_FALSE(w.isRunning(second));

    auto third = s.startCoroutine(s.waitSeconds(0.1));
    o.setActive(false);  // deactivating ends it
    // Checked without a step in between, so the sequence ends within setActive. Showing the object
    // again does not revive it, hence the new one below.
    EXPECT_FALSE(w.isRunning(third));
    o.setActive(true);
    auto fourth = s.startCoroutine(s.waitSeconds(0.1));
    w.destroy(o);
    // Destruction takes effect at the end of the frame, so the fourth sequence is checked after
    // it.
    d.step();
    EXPECT_FALSE(w.isRunning(fourth));
    EXPECT_EQ(w.runningCoroutines(), 0u);
}

TEST(Sequences, DisablingTheComponentKeepsItsSequencesRunning) {
    SceneDriver d(0.1f);
    auto& s = d.world().createObject("s").addComponent<Sequencer>();
    s.startCoroutine(s.waitSeconds(0.1));
    // Unlike hiding the object, which ends its sequences, disabling the component stops its hooks
    // alone.
    s.setEnabled(false);
    d.step(2);
    EXPECT_EQ(s.events.size(), 2u);
}

TEST(Sequences, AnExceptionInsideASequenceIsLoggedAndEndsIt) {
    eng::log::Capture cap;
    SceneDriver d;
    auto& s = d.world().createObject("Bartender").addComponent<Sequencer>();
    auto h = s.startCoroutine(s.throws());
    d.step();
    EXPECT_FALSE(d.world().isRunning(h));
    auto errors = cap.texts(eng::log::Channel::Error);
    // Needed before errors[0] is read, and it also rules out a second report of the same
    // exception.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the bottle broke"), std::string::npos);
    EXPECT_NE(errors[0].find("Bartender"), std::string::npos);
}

TEST(Sequences, CannotStartOnAnInactiveObject) {
    eng::log::Capture cap;
    SceneDriver d;
    Object& o = d.world().createObject("o");
    auto& s = o.addComponent<Sequencer>();
    o.setActive(false);
    // The returned handle tests as false, so a caller can tell that nothing was started. The
    // refusal is logged as well.
    EXPECT_FALSE(s.startCoroutine(s.waitSeconds(1)));
    EXPECT_EQ(cap.count("inactive"), 1);
}

// --- random ------------------------------------------------------------------

TEST(Random, SeededSequenceIsFixedAndDrawsStayInRange) {
    eng::SeededRandom a(42), b(42);
    // Two generators with the same seed must agree draw by draw.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.below(7), b.below(7));
    eng::SeededRandom r(7);
    // A bound of zero or less leaves nothing to choose from and gives 0 instead of failing. An
    // empty range, likewise, gives its lower end.
    EXPECT_EQ(r.below(0), 0);
    EXPECT_EQ(r.below(-3), 0);
    EXPECT_EQ(r.range(5, 5), 5);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is excluded for whole numbers, so 999 is the highest value allowed,
        // whereas rangeInclusive below may return both ends.
        const int v = r.range(1, 1000);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 999);
        const int k = r.below(3);
        // The comparison binds tighter than |=, so the flag stays set once the value was seen.
        // Together the two flags show that below(3) reaches both 0 and 2.
        sawLow |= k == 0;
        sawHigh |= k == 2;
        const float f = r.rangeInclusive(0.25f, 0.35f);
        EXPECT_GE(f, 0.25f);
        EXPECT_LE(f, 0.35f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

TEST(Random, KnownSequenceForSeedOne) {
    // Pinned so that a change of generator (and with it of every map) is noticed.
    eng::SeededRandom r(1);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(r.below(100));
    // The order counts as well as the values, so an extra draw taken inside below would be noticed
    // too.
    EXPECT_EQ(got, (std::vector<int>{51, 58, 39, 5, 28, 62, 53, 17}));
}

TEST(Editor, IsNeverTheAuthoringEditor) { EXPECT_FALSE(eng::World::isEditor()); }
