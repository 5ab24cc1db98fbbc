#pragma once
// The numbers of the room state grid (Game::rooms) and of what NPCGone is
// told. Saves hold the values as they are, so none of them ever changes; the
// grid and NPCGone stay int, and a fresh room takes any value a save holds.
#include <cstdint>

namespace RoomState {

// A cell's value. 4 to 7 no play writes; a fresh room still reads them
// (RoomController::ReapplyRoomState).
enum Value : int32_t {
    Nothing = 0,
    Taken = 1,               // the room's item taken, or one of its characters gone
    OneOpponentRemoved = 2,  // and again after a third
    TwoOpponentsRemoved = 3,
    SkeletonHit = 8,          // the skeleton bouncer took a hit
    ArmouredBouncerPassed = 9,
};

}  // namespace RoomState

// What a caller of NPCGone reports; each writes the value of its number (an
// opponent one or two removed, by what the cell held).
namespace Gone {

enum Id : int {
    Character = 1,        // shot, or the good twin's notepad handed over
    Opponent = 2,         // a guard shot, a dog or a hazard touched
    SkeletonBouncer = 8,  // hit by a bullet or a thrown item
    ArmouredBouncer = 9,  // passed with the password
};

}  // namespace Gone
