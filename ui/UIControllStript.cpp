#include "ui/UIControllStript.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "player/PlayerController.h"
#include "ui/GameOverScript.h"

void UIControllStript::GameOverScreen(int _endID) {
    // Every ending passes here, the closed case directly: one ending per game.
    if (auto* detective = world().findObjectOfType<PlayerController>()) detective->GameOver = true;
    if (auto* sting = object().getComponent<eng::AudioSource>()) sting->play();
    if (EndScreen) EndScreen->setActive(true);
    eng::log::info("endid" + std::to_string(_endID));
    if (auto* screen = EndScreen ? EndScreen->getComponent<GameOverScript>() : nullptr) screen->startStory(_endID);
}
