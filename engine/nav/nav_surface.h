#pragma once
// The walkable mesh of one hierarchy (a room), owned by a component on its
// root so that it lives exactly as long as the agents under it. build()
// bakes the mesh from the root's colliders as they stand and hands it to
// every NavAgent below. A copy keeps the settings, never the mesh.
#include <memory>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

class NavSurface final : public ComponentOf<NavSurface> {
public:
    NavMeshSettings settings;
    NavMesh::LeaveOut leaveOut;  // movers without a body, left out of the mesh

    NavSurface() = default;
    NavSurface(const NavSurface& o) : ComponentOf(o), settings(o.settings), leaveOut(o.leaveOut) {}

    // False when nothing walkable is left; the agents then find no paths.
    bool build();
    const NavMesh* mesh() const { return mesh_.get(); }

    // True when any agent stands under `root`: only such rooms need a mesh.
    static bool HasAgents(const Object& root);

private:
    std::unique_ptr<NavMesh> mesh_;
};

}  // namespace eng
