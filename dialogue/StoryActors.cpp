#include "dialogue/Cast.h"
#include "dialogue/StoryActors.h"

// What a bullet does to the cast.

void Bystander::onEnable() {}
void Bystander::onCollisionEnter(eng::Object&) {}
void NegZwilling::onCollisionEnter(eng::Object&) {}
void PosZwillingDialogue::onCollisionEnter(eng::Object&) {}
void PosZwillingPWDialogue::onCollisionEnter(eng::Object&) {}
void PosZwillingAfterPW::onCollisionEnter(eng::Object&) {}

void informantDeath::onEnable() {}
void informantDeath::onCollisionEnter(eng::Object&) {}
void negZw::onCollisionEnter(eng::Object&) {}
void skelett::update() {}
void skelett::onCollisionEnter(eng::Object&) {}
