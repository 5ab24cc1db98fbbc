#pragma once
// The frame-rate label: the smoothed frame time shown as frames per second.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class UiText;
}

class fpsScript : public eng::ComponentOf<fpsScript> {
public:
    eng::Ref<eng::UiText> text;  // taken from the same object
    float deltaTime = 0.f;       // smoothed, in seconds

    void awake() override;
    void update() override;
};
