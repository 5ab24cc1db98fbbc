/*
 * Connects a component to the world through the object it is attached to. Most calls first check
 * that there is an object and that it is in a world, and otherwise do nothing or return an empty
 * result. setEnabled() changes the flag first and then lets the world or onDisable() react.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

// The derived part is already gone here, so virtual calls on *this no longer reach its overrides.
Component::~Component() {
    if (object_ && object_->world()) object_->world()->componentFreed(*this);
}

// Requires an attached component whose object is in a world; neither is checked.
World& Component::world() const { return *object_->world(); }

bool Component::isActiveAndEnabled() const {
    return object_ && enabled_ && object_->activeInHierarchy();
}

std::string_view Component::className() const {
    // Demangled once per class; the map's nodes keep the strings in place.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    std::lock_guard lock(mutex);
    const std::type_info& type = typeid(*this);
    auto it = names.find(type);
    if (it == names.end()) {
        int status = 0;
        // The demangler allocates with malloc, hence free as the deleter; if it fails, the raw
        // type name is kept.
        std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
        it = names.emplace(type, status == 0 && demangled ? demangled.get() : type.name()).first;
    }
    return it->second;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_ && object_->world()) object_->world()->structureChanged();
    if (!object_ || !object_->world() || !object_->activeInHierarchy()) return;
    if (enabled) {
        object_->world()->componentAdded(*this);
    } else if (enabledCalled_) {
        // Only a delivered onEnable is undone, and the flag is cleared before the hook so it is
        // already current inside it.
        enabledCalled_ = false;
        onDisable();
    }
}

CoroutineHandle Component::startCoroutine(Task task) {
    if (!object_ || !object_->world()) {
        log::error("A timed sequence cannot start on an object outside the scene");
        // The refused task is destroyed without having run, because a Task starts suspended.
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
