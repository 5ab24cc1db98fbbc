#pragma once
// The continue button's label: says "CONTINUE" when the player came back
// from the game and the save file is there to continue.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class UiText;
}
class UIMain;

class UIScript : public eng::ComponentOf<UIScript> {
public:
    eng::Ref<::UIMain> UIMain;
    eng::Ref<eng::UiText> loadText;

    // Acts once, when created: wire it before its object first becomes active.
    void awake() override;
};
