#pragma once
// Procedural surfaces: a tiling texture per kind of material (one repeat per
// unit) and an OGRE material per look (kind, colour, glow). The kinds are
// those of eng::kMaterials.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/object.h"  // before render.h, which needs it complete
#include "engine/core/render.h"

namespace tolvane::app {

class MaterialLibrary {
public:
    // The OGRE material for this look, created on first use.
    const std::string& materialFor(const std::string& kind, eng::Color color, float emissive);

private:
    // The texture of a kind, in its own colours or in grey for tinting.
    std::string textureFor(std::string_view kind, bool grey);

    std::unordered_map<std::string, std::string> materials_;
    std::unordered_map<std::string, std::string> textures_;
};

}  // namespace tolvane::app
