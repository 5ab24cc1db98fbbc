#pragma once
// `tolvane solve`: the detective of the story walker plays a new game to the
// closed case through the game's own input, on one seed or on a range of
// seeds at once. For maintainers: it proves that every map can be played
// through, and its records are the replays the tests keep.
#include <iosfwd>
#include <string>
#include <vector>

namespace tolvane {

struct SolveOptions {
    std::vector<int> seeds;   // one seed: played here; more: one child process each
    std::string record;       // the input script of the run (one seed only)
    std::string trace;        // its trace (one seed only)
    double seconds = 1800.0;  // game time the case may take
    int jobs = 0;             // seeds played at once; 0: one per processor
    // What is played: "case" (the whole story), "menu" (the case, with a
    // return to the menu and continue after the third step), "twin" (the
    // good twin shot), "guard" (killed by a gunman).
    std::string play = "case";
};

// "A-B", "N", or a comma-separated list of them; false on anything else or
// a seed outside 1 to 999.
bool parseSeeds(const std::string& text, std::vector<int>& seeds, std::string* error);

// Plays as the options say; the exit status: 0 when every seed closed the
// case (or reached the ending asked for), 1 when one did not, 2 when the
// options cannot be played.
int runSolve(const SolveOptions& options, std::ostream& out);

}  // namespace tolvane
