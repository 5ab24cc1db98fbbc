#pragma once
// The look of the opponents that can hurt the detective, put on every room
// set as it is built, so that no set can forget it and no bystander gets it:
// a gunman wears a scarlet hat band and tie, a scar on his cheek and a gun
// belt with a holstered revolver on each hip (the gun his shot shows keeps its own rule),
// and carries his tell (FoeAlert, on a child); a dog wears a spiked collar.
#include <string_view>

#include "engine/core/render.h"
#include "engine/core/template.h"

namespace tolvane {

// The scarlet of a gunman's band and tie; no bystander's part is this colour.
inline constexpr eng::Color kFoeRed{0.78f, 0.07f, 0.06f, 1.f};

// The parts added, by object name.
inline constexpr std::string_view kFoeScar = "FoeScar";
inline constexpr std::string_view kFoeBelt = "FoeBelt";
inline constexpr std::string_view kFoeStrap = "FoeStrap";
inline constexpr std::string_view kFoeHolster = "FoeHolster";
inline constexpr std::string_view kFoeSpike = "FoeSpike";
inline constexpr std::string_view kFoeTell = "FoeTell";  // carries his FoeAlert

// Dresses every gunman and attack dog (IsGunman, IsAttackDog) of `set`. A
// model without the part a piece goes on (a "Head" for the scar, a "Coat"
// for the belt, a "Collar" for the spikes) goes without that piece.
void dressFoes(eng::Template& set);

}  // namespace tolvane
