#include "opponents/Patroll.h"

// Stands where it is placed; walking, watching and shooting come with the guard.
void Patroll::onEnable() {}
void Patroll::start() {}
void Patroll::update() {}
void Patroll::onCollisionEnter(eng::Object&) {}
