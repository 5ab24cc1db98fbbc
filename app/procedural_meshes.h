#pragma once
// The primitive shapes as OGRE meshes, built once per shape and size.
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"  // before render.h, which needs it complete
#include "engine/core/render.h"

namespace Ogre {
class SceneManager;
}

namespace tolvane::app {

// Creates a mesh named `name` of `shape` filling `size` (OGRE axes), unless
// one of that name exists.
void buildPrimitiveMesh(Ogre::SceneManager* scene, const std::string& name, eng::Shape shape, eng::Vec3 size);

// What such a mesh is made of, kept so that shapes that stand still can be
// merged into one batch (ogre_renderer.h).
struct PrimitiveGeometry {
    struct Vertex {
        Ogre::Vector3 p, n;
        Ogre::Vector2 uv;
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise
};
// The geometry of the mesh `name`, or null before buildPrimitiveMesh made it.
const PrimitiveGeometry* primitiveGeometry(const std::string& name);

// Segments around a round shape of this radius (units): edges about as
// long whatever the size, so that a button is not cut as finely as a table.
int roundSegments(float radius);

}  // namespace tolvane::app
