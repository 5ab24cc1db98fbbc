#include "app/procedural_meshes.h"

#include <OgreManualObject.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace tolvane::app {

namespace {

constexpr float kPi = 3.14159265358979f;
// The largest side of a cell of a tessellated face, and the side below
// which a face is left whole, in units.
constexpr float kLightCell = 0.6f;
constexpr float kWholeFace = 1.5f;
// The length of an edge round a curved shape, in units (a few pixels at the
// room's camera), and the fewest and most segments a round shape gets.
constexpr float kRoundEdge = 0.07f;
constexpr int kFewestSegments = 8;
constexpr int kMostSegments = 24;

using Vertex = PrimitiveGeometry::Vertex;

struct Builder {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;

    uint32_t add(Ogre::Vector3 p, Ogre::Vector3 n, Ogre::Vector2 uv) {
        v.push_back({p, n.normalisedCopy(), uv});
        return static_cast<uint32_t>(v.size() - 1);
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // counter-clockwise
        i.insert(i.end(), {a, b, c, a, c, d});
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { i.insert(i.end(), {a, b, c}); }

    // A flat face: centre, two half-axes (u, v) and the outward normal u x v.
    // UVs are in units, so patterns keep their size on any face. Large faces
    // are cut into a grid, since light is worked out at the vertices.
    void face(Ogre::Vector3 c, Ogre::Vector3 u, Ogre::Vector3 w) {
        const Ogre::Vector3 n = u.crossProduct(w);
        const float lu = u.length() * 2.f, lw = w.length() * 2.f;
        // The underside of a floor or a table is never seen from above.
        const bool under = n.y < -0.5f * n.length();
        const int nu = under ? 1 : cells(lu), nw = under ? 1 : cells(lw);
        const uint32_t first = static_cast<uint32_t>(v.size());
        for (int j = 0; j <= nw; ++j)
            for (int k = 0; k <= nu; ++k) {
                const float fu = static_cast<float>(k) / static_cast<float>(nu);
                const float fw = static_cast<float>(j) / static_cast<float>(nw);
                add(c + u * (2.f * fu - 1.f) + w * (2.f * fw - 1.f), n, {lu * fu, lw * (1.f - fw)});
            }
        const uint32_t row = static_cast<uint32_t>(nu + 1);
        for (uint32_t j = 0; j < static_cast<uint32_t>(nw); ++j)
            for (uint32_t k = 0; k < static_cast<uint32_t>(nu); ++k) {
                const uint32_t a = first + j * row + k;
                quad(a, a + 1, a + row + 1, a + row);
            }
    }
    // Cells along a side of `length` units. Floors and walls are cut so that
    // a lamp's pool on them looks round; smaller faces stay whole, since on a
    // software rasteriser every triangle has its price.
    static int cells(float length) {
        if (length < kWholeFace) return 1;
        return std::clamp(static_cast<int>(std::ceil(length / kLightCell)), 1, 48);
    }

    // A surface of revolution about y: rings of (radius scale, y, normal
    // (radial, y)) pairs, from bottom to top. Radii are elliptic in x and z.
    struct Ring {
        float r, y, nr, ny;
    };
    void lathe(const std::vector<Ring>& rings, float rx, float rz, int segments) {
        const float circumference = kPi * (rx + rz);
        const uint32_t base = static_cast<uint32_t>(v.size());
        float vDist = 0.f;
        for (size_t k = 0; k < rings.size(); ++k) {
            if (k > 0) {
                const float dr = (rings[k].r - rings[k - 1].r) * std::max(rx, rz);
                vDist += std::sqrt(dr * dr + (rings[k].y - rings[k - 1].y) * (rings[k].y - rings[k - 1].y));
            }
            for (int s = 0; s <= segments; ++s) {
                const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
                const float ca = std::cos(a), sa = std::sin(a);
                const Ogre::Vector3 p(rings[k].r * rx * ca, rings[k].y, rings[k].r * rz * sa);
                // Normal of an ellipse scaled surface: divide the radial term by the radius.
                const Ogre::Vector3 n(rings[k].nr * ca / std::max(rx, 1e-4f) * std::max(rx, rz), rings[k].ny,
                                      rings[k].nr * sa / std::max(rz, 1e-4f) * std::max(rx, rz));
                add(p, n, {circumference * static_cast<float>(s) / static_cast<float>(segments), -vDist});
            }
        }
        const uint32_t row = static_cast<uint32_t>(segments + 1);
        for (size_t k = 0; k + 1 < rings.size(); ++k)
            for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
                const uint32_t a = base + static_cast<uint32_t>(k) * row + s;
                const uint32_t c = a + row;
                // Counter-clockwise seen from outside (angle grows from +x to +z).
                quad(a, c, c + 1, a + 1);
            }
    }

    // A flat disc at height y, facing up or down.
    void disc(float y, float rx, float rz, bool up, int segments) {
        const Ogre::Vector3 n(0.f, up ? 1.f : -1.f, 0.f);
        const uint32_t centre = add({0.f, y, 0.f}, n, {0.f, 0.f});
        const uint32_t first = static_cast<uint32_t>(v.size());
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Ogre::Vector3 p(rx * std::cos(a), y, rz * std::sin(a));
            add(p, n, {p.x, p.z});
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
            up ? tri(centre, first + s + 1, first + s) : tri(centre, first + s, first + s + 1);
    }
};

void box(Builder& b, Ogre::Vector3 h) {
    b.face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
    b.face({0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});
    b.face({h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
    b.face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    b.face({0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});
    b.face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
}

void ellipsoid(Builder& b, Ogre::Vector3 h) {
    const int segments = roundSegments(std::max({h.x, h.y, h.z}));
    const int bands = segments / 2 + 1;
    std::vector<Builder::Ring> rings;
    for (int k = 0; k <= bands; ++k) {
        const float t = -kPi / 2.f + kPi * static_cast<float>(k) / static_cast<float>(bands);
        rings.push_back({std::cos(t), h.y * std::sin(t), std::cos(t) / std::max(h.y, 1e-4f) * h.y,
                         std::sin(t) / std::max(h.y, 1e-4f) * std::max(h.x, h.z)});
    }
    b.lathe(rings, h.x, h.z, segments);
}

void capsule(Builder& b, Ogre::Vector3 h) {
    const float cap = std::min({h.x, h.z, h.y});
    const float straight = h.y - cap;
    const int segments = roundSegments(std::max(h.x, h.z));
    const int capRings = std::max(2, segments / 4);
    std::vector<Builder::Ring> rings;
    for (int k = 0; k <= capRings; ++k) {  // bottom cap, from the pole
        const float t = -kPi / 2.f + (kPi / 2.f) * static_cast<float>(k) / static_cast<float>(capRings);
        rings.push_back({std::cos(t), -straight + cap * std::sin(t), std::cos(t), std::sin(t)});
    }
    for (int k = 0; k <= capRings; ++k) {  // top cap, to the pole
        const float t = (kPi / 2.f) * static_cast<float>(k) / static_cast<float>(capRings);
        rings.push_back({std::cos(t), straight + cap * std::sin(t), std::cos(t), std::sin(t)});
    }
    b.lathe(rings, h.x, h.z, segments);
}

void cylinder(Builder& b, Ogre::Vector3 h) {
    const int segments = roundSegments(std::max(h.x, h.z));
    b.lathe({{1.f, -h.y, 1.f, 0.f}, {1.f, h.y, 1.f, 0.f}}, h.x, h.z, segments);
    b.disc(h.y, h.x, h.z, true, segments);
    b.disc(-h.y, h.x, h.z, false, segments);
}

void cone(Builder& b, Ogre::Vector3 h) {
    // The side's normal leans up by the slope.
    const float r = std::max(h.x, h.z);
    const float slope = r / std::max(2.f * h.y, 1e-4f);
    const int segments = roundSegments(r);
    b.lathe({{1.f, -h.y, 1.f, slope}, {0.f, h.y, 1.f, slope}}, h.x, h.z, segments);
    b.disc(-h.y, h.x, h.z, false, segments);
}

void plane(Builder& b, Ogre::Vector3 h) { b.face({0, 0, 0}, {h.x, 0, 0}, {0, 0, -h.z}); }

std::unordered_map<std::string, PrimitiveGeometry>& geometries() {
    static std::unordered_map<std::string, PrimitiveGeometry> all;
    return all;
}

}  // namespace

int roundSegments(float radius) {
    const float around = 2.f * kPi * std::max(radius, 0.f) / kRoundEdge;
    const int segments = static_cast<int>(std::ceil(around / 2.f)) * 2;  // even, so rings meet at the poles
    return std::clamp(segments, kFewestSegments, kMostSegments);
}

const PrimitiveGeometry* primitiveGeometry(const std::string& name) {
    const auto it = geometries().find(name);
    return it == geometries().end() ? nullptr : &it->second;
}

void buildPrimitiveMesh(Ogre::SceneManager* scene, const std::string& name, eng::Shape shape, eng::Vec3 size) {
    if (Ogre::MeshManager::getSingleton().resourceExists(name)) return;
    const Ogre::Vector3 h(std::max(size.x, 1e-4f) * 0.5f, std::max(size.y, 1e-4f) * 0.5f,
                          std::max(size.z, 1e-4f) * 0.5f);
    Builder b;
    switch (shape) {
        case eng::Shape::Box: box(b, h); break;
        case eng::Shape::Sphere: ellipsoid(b, h); break;
        case eng::Shape::Capsule: capsule(b, h); break;
        case eng::Shape::Cylinder: cylinder(b, h); break;
        case eng::Shape::Cone: cone(b, h); break;
        case eng::Shape::Plane: plane(b, h); break;
    }
    Ogre::ManualObject* mo = scene->createManualObject();
    mo->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST,
              Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    for (const Vertex& vx : b.v) {
        mo->position(vx.p);
        mo->normal(vx.n);
        mo->textureCoord(vx.uv);
    }
    for (size_t k = 0; k + 2 < b.i.size(); k += 3) mo->triangle(b.i[k], b.i[k + 1], b.i[k + 2]);
    mo->end();
    mo->convertToMesh(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    scene->destroyManualObject(mo);

    geometries()[name] = {std::move(b.v), std::move(b.i)};
}

}  // namespace tolvane::app
