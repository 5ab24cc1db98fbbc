#pragma once
// Small builders the game's screens share.
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"

namespace tolvane {

// The brass of headings and key names on the dark panels.
inline constexpr eng::Color kBrassText{0.98f, 0.84f, 0.52f, 1.f};

// A picture; one that lets presses through (`blocks` off) leaves them to
// what lies below it.
inline eng::Object& image(eng::World& w, const char* name, eng::Object* parent, eng::UiRect rect,
                          const char* picture, bool blocks = true) {
    eng::Object& o = w.createObject(name, parent);
    auto& i = o.addComponent<eng::UiImage>();
    i.rect = rect;
    i.picture = picture;
    i.blocksPointer = blocks;
    return o;
}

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
