#pragma once
// Showing and hiding the parts of a screen, which a scene may leave unset.
#include "engine/core/object.h"
#include "engine/core/ref.h"

inline void SetShown(const eng::Ref<eng::Object>& o, bool on) {
    if (o) o->setActive(on);
}
inline bool Shown(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }
