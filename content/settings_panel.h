#pragma once
// The menu's settings panel (ui/SettingsPanel.h): built hidden under
// `parent` (the menu's canvas, or the screen when null); its root carries the
// SettingsPanel component, whose Show and Close open and close it.
#include "engine/core/world.h"

namespace tolvane {

eng::Object& buildSettingsPanel(eng::World& world, eng::Object* parent);

}  // namespace tolvane
