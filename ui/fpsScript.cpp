#include "ui/fpsScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"

void fpsScript::awake() { text = object().getComponent<eng::UiText>(); }

void fpsScript::update() {
    deltaTime += (world().time().deltaTime - deltaTime) * 0.1f;
    // A frame that took no time (the first, a paused clock) has no rate to show.
    if (!(deltaTime > 0.f) || !text) return;
    const double rate = std::min(std::ceil(1.0 / static_cast<double>(deltaTime)), 1e9);
    text->text = std::to_string(static_cast<long long>(rate));
}
