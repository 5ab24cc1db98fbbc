#pragma once
// Plays the case through the game's own input. It plans from what the game
// shows (the built map, the room's objects and where they stand, the
// riddle's flags, the dialogue panel, the opponents) and acts only by
// GameRun::keyDown / keyUp, the events an input script holds, so that the
// record of a walk replays as the same walk.
//
// Walking: a route of map cells (fewest rooms; rooms with opponents, gunmen
// above all, only when there is no other way), within a room a grid path
// around the room's colliders in moves along the axes, as the detective
// walks, and through a door by walking into it. A passage found closed is
// routed around; the skeleton bouncer is shot out of the way (the gun is
// fetched when needed). Hurt, the detective uses a health pack, and
// fetches one when he has none. Acting: F facing an item in reach, F facing a
// character in reach, the number key of an item's slot, 1-4 for the right
// answer and Space for the next line of a talk.
//
// The parts stand apart: the map router (map_router.h) for routes across
// the map, the room planner (room_planner.h) for paths inside a room, the
// input driver (input_driver.h) for keys and frames, and the case script
// (story_script.h) for the order of the steps. No part throws: a stop is a
// returned result, handed up to the public call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bots/map_router.h"
#include "app/bots/story_script.h"
#include "game/Items.h"

namespace tolvane {

class GameRun;

class StoryWalker {
public:
    struct Limits {
        double gameSeconds = 900.0;  // the walk fails when the game clock passes this
        float frameTime = 1.f / 60.f;
    };
    // The run must be ok() and not yet have run a frame.
    explicit StoryWalker(GameRun& run);
    StoryWalker(GameRun& run, Limits limits);
    ~StoryWalker();
    StoryWalker(const StoryWalker&) = delete;
    StoryWalker& operator=(const StoryWalker&) = delete;

    // From the start room to the closed case: the good twin, money, the
    // informant and his pay, the first notebook, the armoured bouncer, the
    // second notebook (from the good twin, else a pick-up), the safe, the
    // record, the gramophone. False with failure() naming the step.
    // With `menuAfter` steps done, Escape to the menu and continue the saved
    // game from there, then the rest.
    bool playStory(int menuAfter = -1);
    // Called as each step of the story is done: the game time and its name.
    using StepHook = std::function<void(double seconds, const std::string& step)>;
    void onStep(StepHook hook);

    // The pieces. Each returns false, with failure() saying which step could
    // not be reached and why, and then the walker does nothing more.
    bool start();  // waits for the map and the first room
    // Walks to the nearest cell (by route) whose room set holds a matching object.
    bool goToRoomWith(const ObjectTest& test, const std::string& what);
    // In the shown room: F facing the matching item, then what it opens.
    bool pickUp(const ObjectTest& test, const std::string& what);
    // In the shown room: F near the matching character, then the whole talk.
    bool talkTo(const ObjectTest& test, const std::string& what);
    // Where pickUp and talkTo press F, walked to and faced as they do, the
    // inventory closed; nothing pressed.
    bool approachToTake(const ObjectTest& test, const std::string& what);
    bool approachToTalk(const ObjectTest& test, const std::string& what);
    // F where the detective stands, then what it opens, a talk heard to its end.
    bool pressAction();
    // The number key of the item's inventory slot, where the detective stands.
    bool useItem(Items item);
    // In the shown room: the item's number key near the matching object.
    bool useItemNear(Items item, const ObjectTest& test, const std::string& what);

    // Escape to the menu, and from there the saved game continued.
    bool backToMenuAndContinue();
    // The gun, then a shot at the good twin: the game ends with end id 2.
    bool shootGoodTwin();
    // Into the nearest room of gunmen and up to them until the detective dies.
    bool dieByGuard();
    // From an end screen back to the menu and out by its exit button, so
    // that the run ends by itself and its record replays without a limit.
    bool leaveGame();

    bool failed() const;
    const std::string& failure() const;
    // What was done, one line a step ("picked up Gun in [16,11]").
    const std::vector<std::string>& log() const;
    // The end screen shown: 1 killed, 2 a key witness shot, 3 case closed; 0 none.
    int endId() const;
    // Rooms entered that held opponents when they were shown: any (gunmen,
    // dogs, rolling balls, the skeleton bouncer), and those with gunmen.
    int opponentRoomsEntered() const;
    int guardRoomsEntered() const;
    int healsUsed() const;
    MapCell cell() const;
    double gameSeconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane
