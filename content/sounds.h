#pragma once
// The game's sounds, made in code at start-up (44.1 kHz mono, 16 bit, the
// same samples on every run).
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {
class AudioSystem;
}

// step_indoor, step_street, street_ambience (a loop), shot, hit, death,
// death_loop (a loop), pickup, sting_end, typing, bite, door, bark.
const std::vector<std::string>& gameSoundNames();
// One sound by name; an empty clip of that name for an unknown one.
eng::AudioClip makeGameSound(std::string_view name);
// Makes every sound above and adds it to the audio system by its name.
void registerGameSounds(eng::AudioSystem& audio);
