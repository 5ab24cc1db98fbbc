/*
 * Maps the name of each dialogue class to two factory functions, so that code holding only a name
 * can create the right type and handle it as a DialogueTrigger. The table is constant, and callers
 * get a view of it rather than a copy. A separate helper swaps which of a safe's talks is enabled.
 */
#include "dialogue/Cast.h"

#include "engine/core/object.h"

namespace {
// Only constructs the object: its stage list stays empty until EnsureStages runs.
template <class T>
std::unique_ptr<DialogueTrigger> make() { return std::make_unique<T>(); }
template <class T>
DialogueTrigger& addTo(eng::Object& o) { return o.addComponent<T>(); }

// The compiler does not check a row's name against its types: "npc1" beside make<npc2> would still
// build, so change all three together.
constexpr CastClass kCast[] = {
    {"npc1", make<npc1>, addTo<npc1>},
    {"npc2", make<npc2>, addTo<npc2>},
    {"npc3", make<npc3>, addTo<npc3>},
    {"npc4", make<npc4>, addTo<npc4>},
    {"npc5", make<npc5>, addTo<npc5>},
    {"npc6", make<npc6>, addTo<npc6>},
    {"npc7", make<npc7>, addTo<npc7>},
    {"npc8", make<npc8>, addTo<npc8>},
    {"npc9", make<npc9>, addTo<npc9>},
    {"npc10", make<npc10>, addTo<npc10>},
    {"InfromantDialogue", make<InfromantDialogue>, addTo<InfromantDialogue>},
    {"InformantDialogueMoney", make<InformantDialogueMoney>, addTo<InformantDialogueMoney>},
    {"NegZwilling", make<NegZwilling>, addTo<NegZwilling>},
    {"PosZwillingDialogue", make<PosZwillingDialogue>, addTo<PosZwillingDialogue>},
    {"PosZwillingPWDialogue", make<PosZwillingPWDialogue>, addTo<PosZwillingPWDialogue>},
    {"PosZwillingAfterPW", make<PosZwillingAfterPW>, addTo<PosZwillingAfterPW>},
    {"Password1Found", make<Password1Found>, addTo<Password1Found>},
    {"Plattedialogue", make<Plattedialogue>, addTo<Plattedialogue>},
    {"PlattenDialogue", make<PlattenDialogue>, addTo<PlattenDialogue>},
    {"SaveDialogue", make<SaveDialogue>, addTo<SaveDialogue>},
    {"SaveNotizbuch", make<SaveNotizbuch>, addTo<SaveNotizbuch>},
    {"SaveOpend", make<SaveOpend>, addTo<SaveOpend>},
    {"SkelettDialogue", make<SkelettDialogue>, addTo<SkelettDialogue>},
    {"SkelettNotizbuch", make<SkelettNotizbuch>, addTo<SkelettNotizbuch>},
    {"GramophonDialogue", make<GramophonDialogue>, addTo<GramophonDialogue>},
};
}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const CastClass> CastClasses() { return kCast; }

void ShowSafeOpened(eng::Object& safe) {
    // Either talk may be absent from the object, and calling this again leaves the same state.
    if (auto* locked = safe.getComponent<SaveDialogue>()) locked->setEnabled(false);
    if (auto* opened = safe.getComponent<SaveOpend>()) opened->setEnabled(true);
}
