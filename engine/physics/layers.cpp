/*
 * Keeps one table of 32 layer names and turns names into indices and bit masks. Lookups scan
 * upward from index 0, and both ways of naming a layer run that lookup before they write, so a
 * name sits on at most one layer. An empty string marks a free slot.
 */
#include "engine/physics/layers.h"

#include <array>

#include "engine/core/log.h"

namespace eng {

namespace {

std::array<std::string, Layers::kCount> builtInNames() {
    std::array<std::string, Layers::kCount> names;
    names[Layers::Default] = "Default";
    names[Layers::IgnoreRaycast] = "Ignore Raycast";
    return names;
}

// Built on first call, so code that runs during static initialisation can already use it. Writes
// through the reference persist.
std::array<std::string, Layers::kCount>& names() {
    static std::array<std::string, Layers::kCount> table = builtInNames();
    return table;
}

}  // namespace

int Layers::nameToLayer(std::string_view name) {
    // Without this test an empty name would match the first free slot, which is 1 in the built-in
    // table.
    if (name.empty()) return -1;
    const auto& table = names();
    for (int i = 0; i < kCount; ++i)
        if (table[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::layerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return names()[static_cast<size_t>(layer)];
}

bool Layers::define(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount || name.empty()) {
        log::error("Layer " + std::to_string(layer) + " \"" + std::string(name) + "\" cannot be named");
        return false;
    }
    auto& slot = names()[static_cast<size_t>(layer)];
    // Tested before the taken-slot check, so repeating a definition succeeds without an error.
    if (slot == name) return true;
    if (!slot.empty()) {
        log::error("Layer " + std::to_string(layer) + " is already named \"" + slot + "\"");
        return false;
    }
    if (const int existing = nameToLayer(name); existing >= 0) {
        log::error("Layer name \"" + std::string(name) + "\" is already layer " + std::to_string(existing));
        return false;
    }
    slot = std::string(name);
    return true;
}

int Layers::add(std::string_view name) {
    if (name.empty()) return -1;
    if (const int existing = nameToLayer(name); existing >= 0) return existing;
    auto& table = names();
    // From the built-in table, the first new name gets 1 and the second 3, since 2 is taken.
    for (int i = 0; i < kCount; ++i)
        if (table[static_cast<size_t>(i)].empty()) {
            table[static_cast<size_t>(i)] = std::string(name);
            return i;
        }
    log::error("No free layer for \"" + std::string(name) + "\"");
    return -1;
}

uint32_t Layers::mask(std::initializer_list<std::string_view> layerNames) {
    uint32_t out = 0;
    for (std::string_view n : layerNames) {
        const int layer = nameToLayer(n);
        if (layer < 0)
            log::error("Unknown layer \"" + std::string(n) + "\" in a layer mask");
        else
            out |= bit(layer);
    }
    return out;
}

void Layers::resetToBuiltIn() { names() = builtInNames(); }

}  // namespace eng
