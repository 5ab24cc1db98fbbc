/*
 * Hold and Release bracket a pause of world and audio; a repeated call to either does nothing.
 */
#include "ui/GameStill.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"

void GameStill::Hold(eng::World& world) {
    if (held_) return;
    held_ = true;
    world.setPaused(true);
    if (auto* audio = world.system<eng::AudioSystem>(); audio && !audio->paused()) {
        audio->setPaused(true);
        stoppedSound_ = true;
    }
}

void GameStill::Release(eng::World& world) {
    if (!held_) return;
    held_ = false;
    world.setPaused(false);
    if (stoppedSound_)
        if (auto* audio = world.system<eng::AudioSystem>()) audio->setPaused(false);
    // Without this reset, a later hold that finds the audio already paused would still resume it
    // on release.
    stoppedSound_ = false;
}
