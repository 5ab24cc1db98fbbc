#pragma once
// Sound output through the machine's default OpenAL device.
#include <memory>

#include "engine/audio/audio_backend.h"

// The device backend, or the silent one (with one log line) when no device
// opens, as on a machine without a sound card: the game always has sound
// output to talk to.
std::unique_ptr<eng::AudioBackend> makeOpenALBackendOrSilent();
