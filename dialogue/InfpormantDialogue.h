#pragma once
// An older way of holding the informant's stages, kept for scene data that
// carries it: nothing in the game calls it and it fills nothing itself.
#include <cstdint>
#include <vector>

#include "dialogue/Dialogue.h"
#include "engine/core/component.h"

class InfpormantDialogue final : public eng::ComponentOf<InfpormantDialogue> {
public:
    std::vector<DialoguePtr> Sentences;
    int32_t activeSentence = 0;

    // The stage at activeSentence, moving on first past one answered right;
    // a new empty stage when there is none there.
    DialoguePtr GetDialogue();
};
