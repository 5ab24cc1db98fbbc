#include "dialogue/Cast.h"

// The lines as authored: spellings, apostrophes and blanks are the script's own.

std::string_view npc1::Exchange() const { return ""; }
std::string_view npc2::Exchange() const { return ""; }
std::string_view npc3::Exchange() const { return ""; }
std::string_view npc4::Exchange() const { return ""; }
std::string_view npc5::Exchange() const { return ""; }
std::string_view npc6::Exchange() const { return ""; }
std::string_view npc7::Exchange() const { return ""; }
std::string_view npc8::Exchange() const { return ""; }
std::string_view npc9::Exchange() const { return ""; }
std::string_view npc10::Exchange() const { return ""; }

void Bystander::BuildStages() { dialogues.push_back(Stage(true, 0, {""}, {Exchange()})); }

void InfromantDialogue::BuildStages() {}
void InformantDialogueMoney::BuildStages() {}
void NegZwilling::BuildStages() {}
void PosZwillingDialogue::BuildStages() {}
void PosZwillingPWDialogue::BuildStages() {}
void PosZwillingAfterPW::BuildStages() {}
void Password1Found::BuildStages() {}
void Plattedialogue::BuildStages() {}
void PlattenDialogue::BuildStages() {}
void SaveDialogue::BuildStages() {}
void SaveNotizbuch::BuildStages() {}
void SaveOpend::BuildStages() {}
void SkelettDialogue::BuildStages() {}
void SkelettNotizbuch::BuildStages() {}
void GramophonDialogue::BuildStages() {}
void InformantDialogueMoney::awake() { EnsureStages(); }
