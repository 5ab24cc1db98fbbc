#pragma once
// Named object layers (Object::layer() is an index 0..31) and the bit masks
// queries filter with. The names are project settings, shared by every scene.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;  // queries skip it unless their mask names it

    static constexpr uint32_t bit(int layer) {
        return layer >= 0 && layer < kCount ? 1u << static_cast<unsigned>(layer) : 0u;
    }
    // -1 for a name no layer carries.
    static int nameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string layerToName(int layer);
    // Names a free layer. False (and logged) when the index is out of range,
    // already named otherwise, or the name is taken by another layer.
    static bool define(int layer, std::string_view name);
    // Names the lowest free layer and returns it; an existing name returns its
    // layer; -1 when every layer is named or the name is empty.
    static int add(std::string_view name);
    // Mask of the named layers; unknown names are logged and left out.
    static uint32_t mask(std::initializer_list<std::string_view> names);
    // Back to the built-in names only (settings reload, tests).
    static void resetToBuiltIn();
};

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// What queries look at unless told otherwise: everything but "Ignore Raycast".
inline constexpr uint32_t kDefaultQueryLayers = kAllLayers & ~Layers::bit(Layers::IgnoreRaycast);

}  // namespace eng
