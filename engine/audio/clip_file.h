#pragma once
// Clips in sound files. Reading takes whatever libsndfile reads (WAV, FLAC,
// Ogg, ...; any rate, one or two channels, any sample format) and keeps it as
// 16-bit samples, so a recorded sound can stand in for a rendered one.
// Writing makes 16-bit PCM WAV.
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"

namespace eng {

// The clip in `path`, called `name`. Nothing, with the reason in *why, when
// the file is missing, cannot be decoded, holds no sound or has more than
// two channels.
std::optional<AudioClip> readClipFile(const std::string& path, std::string name, std::string* why = nullptr);

// Writes `clip` to `path` as WAV (replaced). False, with the reason in *why.
bool writeClipFile(const std::string& path, const AudioClip& clip, std::string* why = nullptr);

}  // namespace eng
