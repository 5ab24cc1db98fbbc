#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

void RefRemap::operator()(Ref<Object>& r) const { r.reset(map(r.raw())); }

World& Component::world() const { return *object_->world(); }

bool Component::isActiveAndEnabled() const {
    return object_ && enabled_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!object_ || !object_->world() || !object_->activeInHierarchy()) return;
    if (enabled) {
        object_->world()->componentAdded(*this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

CoroutineHandle Component::startCoroutine(Task task) {
    if (!object_ || !object_->world()) {
        log::error("A timed sequence cannot start on an object outside the scene");
        return {};
    }
    return object_->world()->startCoroutine(*this, std::move(task));
}

void Component::stopCoroutine(CoroutineHandle handle) {
    if (object_ && object_->world()) object_->world()->stopCoroutine(handle);
}

void Component::stopAllCoroutines() {
    if (object_ && object_->world()) object_->world()->stopCoroutinesOf(*this);
}

}  // namespace eng
