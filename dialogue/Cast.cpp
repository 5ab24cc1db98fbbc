#include "dialogue/Cast.h"

namespace {
template <class T>
std::unique_ptr<DialogueTrigger> make() { return std::make_unique<T>(); }

constexpr CastClass kCast[] = {
    {"npc1", make<npc1>},
    {"npc2", make<npc2>},
    {"npc3", make<npc3>},
    {"npc4", make<npc4>},
    {"npc5", make<npc5>},
    {"npc6", make<npc6>},
    {"npc7", make<npc7>},
    {"npc8", make<npc8>},
    {"npc9", make<npc9>},
    {"npc10", make<npc10>},
    {"InfromantDialogue", make<InfromantDialogue>},
    {"InformantDialogueMoney", make<InformantDialogueMoney>},
    {"NegZwilling", make<NegZwilling>},
    {"PosZwillingDialogue", make<PosZwillingDialogue>},
    {"PosZwillingPWDialogue", make<PosZwillingPWDialogue>},
    {"PosZwillingAfterPW", make<PosZwillingAfterPW>},
    {"Password1Found", make<Password1Found>},
    {"Plattedialogue", make<Plattedialogue>},
    {"PlattenDialogue", make<PlattenDialogue>},
    {"SaveDialogue", make<SaveDialogue>},
    {"SaveNotizbuch", make<SaveNotizbuch>},
    {"SaveOpend", make<SaveOpend>},
    {"SkelettDialogue", make<SkelettDialogue>},
    {"SkelettNotizbuch", make<SkelettNotizbuch>},
    {"GramophonDialogue", make<GramophonDialogue>},
};
}  // namespace

std::span<const CastClass> CastClasses() { return kCast; }
