#include "ui/UIControllStript.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "ui/GameOverScript.h"

void UIControllStript::GameOverScreen(int _endID) {
    if (auto* sting = object().getComponent<eng::AudioSource>()) sting->play();
    if (EndScreen) EndScreen->setActive(true);
    eng::log::info("endid" + std::to_string(_endID));
    if (auto* screen = EndScreen ? EndScreen->getComponent<GameOverScript>() : nullptr) screen->startStory(_endID);
}
