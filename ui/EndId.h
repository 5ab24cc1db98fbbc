#pragma once
// The game's three endings, by the id the end screen, the end sequence and
// the trace's end event carry. GameOverScreen and PlayDeathLoop stay int.
namespace EndId {

enum Id : int {
    Killed = 1,       // the detective died
    WitnessShot = 2,  // the good twin, the key witness, was shot
    CaseClosed = 3,   // the record played at the gramophone
};

}  // namespace EndId
