#pragma once
// The dialogue panel. For now only what the player's controls read and the
// not-possible notice; the conversation itself comes with the dialogue engine.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Object;
}

class DialogueUI : public eng::ComponentOf<DialogueUI> {
public:
    bool DialogueActive = false;
    bool decisionActive = false;
    eng::Ref<eng::Object> NotUsableDisplay;  // the "not possible" notice
    eng::Ref<eng::Object> NotUsableText;
    eng::Ref<eng::Object> BGPanel;

    void NotPossibleDisplay();
    void NotPossibleHide();
};
