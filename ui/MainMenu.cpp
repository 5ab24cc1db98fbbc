/*
 * Passes the menu's actions to the world and the mixer; without a mixer a volume change does
 * nothing.
 */
#include "ui/MainMenu.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

void MainMenu::PlayGame() { world().loadScene(world().sceneBuildIndex() + 1); }

void MainMenu::QuitGame() {
    eng::log::info("Quit!");
    world().quit();
}

void MainMenu::SetVolume(float volume) {
    if (audioMixer) audioMixer->setMixerParameter(eng::AudioSystem::kVolume, volume);
}
