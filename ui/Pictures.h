#pragma once
// The pictures the program draws by name for UiImage::picture and
// UiButton::picture: the one list that the scenes and the painter share.
// A white colour draws a picture in the house look, any other colour in that
// colour. A name that is not listed (a file under the assets, say) draws as
// a plain rounded rectangle in the image's colour.
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 45> kPictureNames = {
    // panels and frames
    "panel", "frame", "plain", "fade", "circle",
    // the speech bubble, its tail to the left (the detective) or the right
    "bubble", "bubble_right",
    // the speakers of a dialogue: the detective, a bystander, the informant,
    // the twins, a bouncer, a talking object
    "portrait", "portrait_npc", "portrait_informant", "portrait_twin", "portrait_bouncer", "portrait_object",
    // health: a full, half and empty heart, each also under its HUD name,
    // and the half a hit knocks off (the left half, the right half)
    "heart", "hp_full", "heart_half", "hp_half", "heart_empty", "hp_empty", "heart_piece_left", "heart_piece_right",
    // the gun and its bullets
    "gun", "bullet",
    // the on-screen walking buttons
    "arrow_up", "arrow_down", "arrow_left", "arrow_right",
    // the items
    "key", "box", "notepad", "money", "vinyl", "evidence", "healthpack",
    // the HUD's buttons: act (pick up, talk), the inventory closed and open
    "hand", "satchel", "satchel_open",
    // the menus
    "home", "sound_on", "sound_off", "keyboard", "mouse", "joystick",
    // the HUD's pause
    "pause",
    // the HUD's casebook
    "casebook"};
