#include "app/procedural_materials.h"

#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

#include "app/lit_programs.h"

namespace tolvane::app {

namespace {

// A unit of floor spans about 60 pixels of the picture, so 64 texels a unit
// read about one to one: no mipmaps to choose between, a quarter of the bytes
// of the next size up in the caches, and a sixteenth of the work at start.
constexpr int kTextureSize = 64;
constexpr float kTau = 6.2831853f;
// What a contact shadow leaves of the light at its middle.
constexpr float kShadowCore = 0.55f;

struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

float hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000u);
}

int wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise on a lattice that repeats every `px` x `py` cells, so the
// texture tiles without seams.
float noise(float x, float y, int px, int py, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3.f - 2.f * fx);
    fy = fy * fy * (3.f - 2.f * fy);
    auto at = [&](int ix, int iy) { return hash(wrap(ix, px), wrap(iy, py), seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of noise over the unit square, `cells` lattice cells at the first.
float fbm(float u, float v, int cells, int octaves, int seed) {
    float sum = 0.f, amp = 0.5f, norm = 0.f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, cells, seed + o);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

float frac(float x) { return x - std::floor(x); }

// Each pattern maps (u, v) in [0, 1) to a colour; the texture spans one unit.
Rgb wood(float u, float v) {
    const float rows = 5.f;
    const int plank = static_cast<int>(std::floor(v * rows));
    const float t = frac(v * rows);
    const float joint = frac(u - hash(plank, 0, 7));
    const float grainNoise = fbm(u, v, 4, 3, 11);
    const float grain = 0.5f + 0.5f * std::sin(kTau * (t * 3.f + u * 0.5f + grainNoise * 2.5f));
    const float fleck = noise(u * 64.f, v * 8.f, 64, 8, 13);
    const float tone = 0.78f + 0.22f * hash(plank, 1, 5);
    Rgb c = mix(Rgb{0.50f, 0.31f, 0.17f}, Rgb{0.70f, 0.47f, 0.27f}, grain * 0.6f + fleck * 0.4f) * tone;
    if (t < 0.035f || t > 0.975f || joint < 0.006f || joint > 0.994f) c = Rgb{0.16f, 0.10f, 0.06f};
    return c;
}

Rgb brick(float u, float v) {
    const float rows = 8.f, perRow = 4.f, mortar = 0.1f;
    const int row = static_cast<int>(std::floor(v * rows));
    const float shifted = u * perRow + (row % 2 ? 0.5f : 0.f);
    const int col = static_cast<int>(std::floor(shifted));
    const float bu = frac(shifted), bv = frac(v * rows);
    const float n = fbm(u, v, 16, 3, 21);
    if (bv < mortar || bu < mortar * 0.5f) return Rgb{0.62f, 0.58f, 0.52f} * (0.85f + 0.3f * n);
    const float tone = 0.75f + 0.25f * hash(col, row, 3);
    return mix(Rgb{0.50f, 0.22f, 0.15f}, Rgb{0.66f, 0.34f, 0.22f}, n) * tone;
}

Rgb plaster(float u, float v) {
    const float blot = fbm(u, v, 3, 4, 31), grain = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 32);
    return Rgb{0.86f, 0.79f, 0.65f} * (0.88f + 0.1f * blot + 0.03f * grain);
}

Rgb wallpaper(float u, float v) {
    // Stripes of the period with a faint diamond repeat between them.
    const float s = frac(u * 8.f);
    const float du = std::abs(frac(u * 8.f) - 0.75f) * 4.f, dv = std::abs(frac(v * 4.f) - 0.5f) * 2.f;
    const bool diamond = du + dv < 0.35f;
    Rgb c = s < 0.5f ? Rgb{0.46f, 0.38f, 0.25f} : Rgb{0.40f, 0.33f, 0.22f};
    if (s > 0.47f && s < 0.53f) c = Rgb{0.62f, 0.50f, 0.28f};
    if (diamond) c = mix(c, Rgb{0.60f, 0.49f, 0.30f}, 0.6f);
    return c * (0.92f + 0.08f * fbm(u, v, 4, 3, 41));
}

Rgb cloth(float u, float v) {
    const float weave = std::sin(kTau * u * 64.f) * std::sin(kTau * v * 64.f);
    return Rgb{0.86f, 0.85f, 0.82f} * (0.9f + 0.05f * weave + 0.08f * fbm(u, v, 8, 3, 51));
}

Rgb metal(float u, float v) {
    const float brushed = noise(u * 4.f, v * 128.f, 4, 128, 61);
    return Rgb{0.60f, 0.61f, 0.63f} * (0.82f + 0.18f * brushed);
}

Rgb brass(float u, float v) { return Rgb{0.84f, 0.64f, 0.30f} * (0.9f + 0.1f * fbm(u, v, 4, 3, 71)); }

Rgb paper(float u, float v) {
    const float fibre = noise(u * 128.f, v * 32.f, 128, 32, 81);
    return Rgb{0.94f, 0.89f, 0.76f} * (0.92f + 0.05f * fibre + 0.03f * fbm(u, v, 4, 2, 82));
}

Rgb glass(float, float) { return Rgb{0.72f, 0.84f, 0.80f}; }

Rgb leather(float u, float v) {
    const float n = fbm(u, v, 12, 4, 91);
    const float crease = 1.f - std::abs(n * 2.f - 1.f);
    return Rgb{0.42f, 0.25f, 0.15f} * (0.8f + 0.2f * crease);
}

Rgb skin(float u, float v) { return Rgb{0.90f, 0.73f, 0.60f} * (0.96f + 0.04f * fbm(u, v, 8, 3, 101)); }

Rgb stone(float u, float v) {
    const float tu = frac(u * 2.f), tv = frac(v * 2.f);
    const int tile = static_cast<int>(std::floor(u * 2.f)) + 7 * static_cast<int>(std::floor(v * 2.f));
    const float n = fbm(u, v, 6, 4, 111);
    if (tu < 0.02f || tv < 0.02f) return Rgb{0.30f, 0.28f, 0.26f};
    return Rgb{0.62f, 0.60f, 0.56f} * (0.8f + 0.15f * n + 0.1f * hash(tile, 0, 112));
}

Rgb velvet(float u, float v) { return Rgb{0.48f, 0.10f, 0.12f} * (0.82f + 0.18f * fbm(u, v, 6, 3, 121)); }

struct Kind {
    std::string_view name;
    Rgb (*pattern)(float, float);
    float specular;
    float shininess;
    float opacity = 1.f;  // of the colour's alpha
};

// Matte surfaces have no specular term at all: the generated shader then
// leaves it out, which on a software rasteriser is about a third of the
// frame for a room of floors and walls.
constexpr Kind kKinds[] = {
    {"wood", wood, 0.f, 1.f},         {"brick", brick, 0.f, 1.f},     {"plaster", plaster, 0.f, 1.f},
    {"wallpaper", wallpaper, 0.f, 1.f}, {"cloth", cloth, 0.f, 1.f},   {"paper", paper, 0.f, 1.f},
    {"skin", skin, 0.f, 1.f},         {"stone", stone, 0.f, 1.f},     {"velvet", velvet, 0.f, 1.f},
    {"metal", metal, 0.55f, 50.f},    {"brass", brass, 0.7f, 40.f},   {"glass", glass, 0.8f, 90.f, 0.35f},
    {"leather", leather, 0.25f, 18.f},
};

// Every surface the engine's list names has its pattern here, and no other:
// plain alone is drawn without one.
constexpr bool patternsMatchTheMaterialList() {
    auto listed = [](std::string_view name) {
        return std::find(eng::kMaterials.begin(), eng::kMaterials.end(), name) != eng::kMaterials.end();
    };
    auto patterned = [](std::string_view name) {
        return std::any_of(std::begin(kKinds), std::end(kKinds), [name](const Kind& k) { return k.name == name; });
    };
    return std::all_of(std::begin(kKinds), std::end(kKinds),
                       [&](const Kind& k) { return listed(k.name) && k.name != eng::kPlainMaterial; }) &&
           std::all_of(eng::kMaterials.begin(), eng::kMaterials.end(),
                       [&](std::string_view m) { return m == eng::kPlainMaterial || patterned(m); });
}
static_assert(patternsMatchTheMaterialList(), "kKinds and eng::kMaterials name different surfaces");

const Kind* findKind(std::string_view name) {
    for (const Kind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

bool isWhite(eng::Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

uint8_t toByte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

std::string MaterialLibrary::textureFor(std::string_view kindName, bool grey) {
    const std::string name = "tolvane/tex/" + std::string(kindName) + (grey ? "/grey" : "");
    if (auto it = textures_.find(name); it != textures_.end()) return name;
    const Kind* kind = findKind(kindName);
    std::vector<Rgb> pixels(kTextureSize * kTextureSize);
    double meanLum = 0.0;
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            const Rgb c = kind->pattern((static_cast<float>(x) + 0.5f) / kTextureSize,
                                        (static_cast<float>(y) + 0.5f) / kTextureSize);
            pixels[static_cast<size_t>(y * kTextureSize + x)] = c;
            meanLum += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        }
    meanLum /= static_cast<double>(pixels.size());
    // The grey version keeps the pattern's contrast around 0.85, so a tint
    // reads at about the colour it was given.
    const float greyScale = meanLum > 0.0 ? static_cast<float>(0.85 / meanLum) : 1.f;
    std::vector<uint8_t> bytes(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        Rgb c = pixels[i];
        if (grey) {
            const float l = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * greyScale;
            c = {l, l, l};
        }
        bytes[3 * i + 0] = toByte(c.r);
        bytes[3 * i + 1] = toByte(c.g);
        bytes[3 * i + 2] = toByte(c.b);
    }
    upload(name, bytes);
    textures_[name] = std::move(bytes);
    return name;
}

void MaterialLibrary::upload(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The gamma goes into the bytes, so that a pixel pays nothing for it.
    uint8_t curve[256];
    for (int v = 0; v < 256; ++v)
        curve[v] = gamma_ == 1.f ? static_cast<uint8_t>(v)
                                 : toByte(std::pow(static_cast<float>(v) / 255.f, 1.f / gamma_));
    auto* data = new uint8_t[pixelCount() * 4];  // the image owns it (autoDelete)
    for (size_t i = 0; i < pixelCount(); ++i) {
        data[4 * i + 0] = curve[bytes[3 * i + 0]];
        data[4 * i + 1] = curve[bytes[3 * i + 1]];
        data[4 * i + 2] = curve[bytes[3 * i + 2]];
        data[4 * i + 3] = 255;
    }
    Ogre::Image image;
    image.loadDynamicImage(data, kTextureSize, kTextureSize, 1, Ogre::PF_BYTE_RGBA, true);
    auto& textures = Ogre::TextureManager::getSingleton();
    const std::string& group = Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME;
    if (Ogre::TexturePtr existing = textures.getByName(name, group)) {
        existing->unload();
        existing->loadImage(image);
    } else {
        textures.loadImage(name, group, image, Ogre::TEX_TYPE_2D, 0);
    }
}

size_t MaterialLibrary::pixelCount() { return static_cast<size_t>(kTextureSize) * kTextureSize; }

void MaterialLibrary::setGamma(float gamma) {
    if (!std::isfinite(gamma) || gamma <= 0.f) gamma = 1.f;
    if (gamma == gamma_) return;
    gamma_ = gamma;
    for (const auto& [name, bytes] : textures_) upload(name, bytes);
}

const std::string& MaterialLibrary::materialFor(const std::string& kindName, eng::Color color, float emissive,
                                                float rim) {
    const Kind* kind = findKind(kindName);
    const bool white = isWhite(color);
    char key[96];
    const std::string kindKey(kind ? kind->name : eng::kPlainMaterial);
    std::snprintf(key, sizeof key, "tolvane/mat/%s/%02x%02x%02x%02x/%02x", kindKey.c_str(),
                  toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a), toByte(emissive));
    // A marked look is a material of its own; the unmarked keep their names.
    if (toByte(rim) > 0) std::snprintf(key + std::strlen(key), sizeof key - std::strlen(key), "/rim%02x", toByte(rim));
    if (auto it = materials_.find(key); it != materials_.end()) return it->second;

    auto material = Ogre::MaterialManager::getSingleton().create(
        key, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    // A white colour shows the texture's own colours; any other colour tints its grey form.
    const Ogre::ColourValue base = kind && white ? Ogre::ColourValue(1.f, 1.f, 1.f, color.a)
                                                 : Ogre::ColourValue(color.r, color.g, color.b, color.a);
    const float alpha = color.a * (kind ? kind->opacity : 1.f);
    Ogre::ColourValue diffuse = base;
    diffuse.a = alpha;
    pass->setDiffuse(diffuse);
    pass->setAmbient(base);
    const float shine = kind ? kind->specular : 0.f;
    pass->setSpecular(shine > 0.f ? Ogre::ColourValue(shine, shine * 0.9f, shine * 0.75f, 1.f)
                                 : Ogre::ColourValue::Black);
    pass->setShininess(kind ? kind->shininess : 1.f);
    if (emissive > 0.f) {
        Ogre::ColourValue glow = kind && white ? Ogre::ColourValue(1.f, 0.85f, 0.6f) : base;
        pass->setSelfIllumination(glow * std::clamp(emissive, 0.f, 1.f));
    }
    if (kind) {
        Ogre::TextureUnitState* tu = pass->createTextureUnitState(textureFor(kind->name, !white));
        // Bilinear, without mipmaps: at the view's fixed distance a texel is
        // about a pixel, and a sample then needs no level of detail worked out.
        tu->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
    }
    useLitPrograms(pass, kind != nullptr, shine > 0.f, static_cast<float>(toByte(rim)) / 255.f);
    if (alpha < 0.999f) {
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        pass->setDepthWriteEnabled(false);
        blending_.insert(key);
    }
    return materials_[key] = key;
}

const std::string& MaterialLibrary::shadowMaterial() {
    if (!shadow_.empty()) return shadow_;
    const std::string& group = Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME;
    const std::string texture = "tolvane/tex/shadow";
    std::vector<uint8_t> bytes(pixelCount() * 3);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            // Darkest under the middle, eased out to nothing at the rim, so
            // that the disc's edge never shows; the texture's border is white.
            const float dx = (static_cast<float>(x) + 0.5f) / kTextureSize * 2.f - 1.f;
            const float dy = (static_cast<float>(y) + 0.5f) / kTextureSize * 2.f - 1.f;
            const float t = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.55f) / 0.42f, 0.f, 1.f);
            const uint8_t v = toByte(1.f - (1.f - kShadowCore) * (1.f - t * t * (3.f - 2.f * t)));
            uint8_t* px = &bytes[3 * (static_cast<size_t>(y) * kTextureSize + x)];
            px[0] = px[1] = px[2] = v;
        }
    // Under the picture's gamma like every texture, since it darkens a picture the gamma already shaped.
    upload(texture, bytes);
    textures_[texture] = std::move(bytes);

    shadow_ = "tolvane/mat/shadow";
    auto material = Ogre::MaterialManager::getSingleton().create(shadow_, group);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_MODULATE);
    pass->setDepthWriteEnabled(false);
    Ogre::TextureUnitState* tu = pass->createTextureUnitState(texture);
    tu->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    tu->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
    useDecalPrograms(pass);
    return shadow_;
}

}  // namespace tolvane::app
