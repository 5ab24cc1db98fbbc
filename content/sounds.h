#pragma once
// The game's sounds. The game reads them from files (one WAV per clip under
// the data folder's sounds/), so that a recorded sound can replace any of
// them; the recipes that made the shipped files stay here, to render them
// again (44.1 kHz mono, 16 bit, the same samples on every run).
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {
class AudioSystem;
}

// step_indoor, step_street, street_ambience (a loop), shot, hit, death,
// death_loop (a loop), pickup, sting_end, typing, bite, door, bark, grunt
// (the detective hurt), sting_room (a room with opponents entered).
const std::vector<std::string>& gameSoundNames();
// One sound made by its recipe; an empty clip of that name for an unknown one.
eng::AudioClip makeGameSound(std::string_view name);

// The shipped clips: eng::io::dataPath()/sounds.
std::string soundsFolder();
// <dir>/<name>.wav
std::string gameSoundFile(const std::string& dir, std::string_view name);
// Adds every sound above to the audio system by its name, read from its file
// in `dir`. A file that is missing or cannot be read is one error line, and
// its sound a short clip of silence.
void loadGameSounds(eng::AudioSystem& audio, const std::string& dir = soundsFolder());
// Renders every recipe into its file in `dir` (made if missing). False, with
// the reason in *why, when a file cannot be written.
bool renderGameSounds(const std::string& dir, std::string* why);
