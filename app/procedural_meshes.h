#pragma once
// The primitive shapes as OGRE meshes, built once per shape and size.
#include <string>

#include "engine/core/object.h"  // before render.h, which needs it complete
#include "engine/core/render.h"

namespace Ogre {
class SceneManager;
}

namespace tolvane::app {

// Creates a mesh named `name` of `shape` filling `size` (OGRE axes), unless
// one of that name exists.
void buildPrimitiveMesh(Ogre::SceneManager* scene, const std::string& name, eng::Shape shape, eng::Vec3 size);

}  // namespace tolvane::app
