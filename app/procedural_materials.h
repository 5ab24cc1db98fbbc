#pragma once
// Procedural surfaces: a tiling texture per kind of material (one repeat per
// unit) and an OGRE material per look (kind, colour, glow). The kinds are
// those of eng::kMaterials.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"  // before render.h, which needs it complete
#include "engine/core/render.h"

namespace tolvane::app {

class MaterialLibrary {
public:
    // The OGRE material for this look, created on first use; `rim` as
    // eng::MeshRenderer::rim.
    const std::string& materialFor(const std::string& kind, eng::Color color, float emissive, float rim = 0.f);
    // The soft dark patch laid on the floor under a shape: it multiplies the
    // floor by a disc that fades out to its edge.
    const std::string& shadowMaterial();
    // Whether a material made here blends with what lies behind it.
    bool blends(const std::string& material) const { return blending_.count(material) > 0; }
    // The picture's gamma [> 0], applied to every texture made and to be made.
    void setGamma(float gamma);
    float gamma() const { return gamma_; }

private:
    // The texture of a kind, in its own colours or in grey for tinting.
    std::string textureFor(std::string_view kind, bool grey);
    // (Re)loads a texture from its RGB bytes at the current gamma.
    void upload(const std::string& name, const std::vector<uint8_t>& bytes);
    static size_t pixelCount();

    std::unordered_map<std::string, std::string> materials_;
    std::unordered_map<std::string, std::vector<uint8_t>> textures_;  // name -> RGB bytes before the gamma
    std::unordered_set<std::string> blending_;
    std::string shadow_;
    float gamma_ = 1.f;
};

}  // namespace tolvane::app
