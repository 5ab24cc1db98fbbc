#pragma once
// Small builders the game's screens share.
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"

namespace tolvane {

// A one-line label under `parent`.
inline eng::UiText& label(eng::World& w, const char* name, eng::Object& parent, eng::UiRect rect, std::string text,
                          float size, eng::Anchor align = eng::Anchor::Center) {
    auto& t = w.createObject(name, &parent).addComponent<eng::UiText>();
    t.rect = rect;
    t.text = std::move(text);
    t.fontSize = size;
    t.alignment = align;
    t.wrap = false;
    return t;
}

}  // namespace tolvane
