/*
 * Picks the current stage by index, moving forward at most one stage per call.
 */
#include "dialogue/InfpormantDialogue.h"

namespace {
// Negative indexes and null entries count as absent, so a true result makes the entry fit to
// dereference.
bool Holds(const std::vector<DialoguePtr>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)];
}
}  // namespace

DialoguePtr InfpormantDialogue::GetDialogue() {
    if (Holds(Sentences, activeSentence) && Sentences[static_cast<size_t>(activeSentence)]->rightSentenceFound)
        ++activeSentence;
    if (!Holds(Sentences, activeSentence)) return std::make_shared<Dialogue>();
    return Sentences[static_cast<size_t>(activeSentence)];
}
