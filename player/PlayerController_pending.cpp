// Stands in until the shot lands with the combat code, so that the HUD's gun
// button links; the real definition replaces this weak one.
#include "player/PlayerController.h"

[[gnu::weak]] void PlayerController::Fire() {}
