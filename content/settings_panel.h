#pragma once
// The menu's settings panel (ui/SettingsPanel.h): built hidden under
// `parent` (the menu's canvas, or the screen when null); its root carries the
// SettingsPanel component, whose Show and Close open and close it.
#include <functional>

#include "engine/core/world.h"

namespace tolvane {

eng::Object& buildSettingsPanel(eng::World& world, eng::Object* parent);

// What the menu's "SETTINGS" button calls: builds the panel under `canvas`
// once, and opening it hides `menu` (the main panel), which shows again when
// the panel closes (by Escape, or its back button).
std::function<void()> settingsOpener(eng::World& world, eng::Object& canvas, eng::Object& menu);

}  // namespace tolvane
