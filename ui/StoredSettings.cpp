/*
 * Reads and writes single float settings through the one Settings instance; a write looks up the
 * old value first, so that storing an equal value again succeeds without a trace.
 */
#include "ui/StoredSettings.h"

#include <string>

#include "engine/core/trace.h"
#include "engine/io/settings.h"

float StoredSetting(std::string_view key, float fallback) {
    return eng::io::Settings::instance().find(key).value_or(fallback);
}

bool StoreSetting(eng::World& world, std::string_view key, float value) {
    auto& settings = eng::io::Settings::instance();
    const auto before = settings.find(key);
    if (!settings.setFloat(key, value)) return false;
    // A key never stored has no value and so differs from every number: its first store is traced,
    // even of 0.
    if (before != value)
        if (auto* t = eng::traceOf(world)) t->emit("setting", {{"key", std::string(key)}, {"value", value}});
    return true;
}
