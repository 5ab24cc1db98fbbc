#pragma once
// Diagnostic labels of the scenes: progress texts shown when a label is set.
#include <string_view>

#include "engine/ui/controls.h"

inline void showDebugText(const eng::Ref<eng::UiText>& label, std::string_view text) {
    if (label) label->text = std::string(text);
}
