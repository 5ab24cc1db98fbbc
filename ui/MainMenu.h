#pragma once
// The simpler menu controller: play, quit and the mixer's "volume".
#include "engine/core/component.h"

namespace eng {
class AudioSystem;
}

class MainMenu : public eng::ComponentOf<MainMenu> {
public:
    eng::AudioSystem* audioMixer = nullptr;  // the world's; it outlives every scene

    // Loads the scene whose build index follows the active scene's.
    void PlayGame();
    void QuitGame();
    // Decibels, passed on unchanged (the mixer clamps to [-80..20]).
    void SetVolume(float volume);
};
