#include "ui/UIControllStript.h"

#include "engine/core/object.h"

// Shows the end screen only; its texts come with the end screen itself.
void UIControllStript::GameOverScreen(int) {
    if (EndScreen) EndScreen->setActive(true);
}
