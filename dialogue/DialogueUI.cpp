#include "dialogue/DialogueUI.h"

#include "engine/core/object.h"

void DialogueUI::NotPossibleDisplay() {
    if (NotUsableDisplay) NotUsableDisplay->setActive(true);
}

void DialogueUI::NotPossibleHide() {
    if (NotUsableDisplay) NotUsableDisplay->setActive(false);
}
