#pragma once
// The walkable mesh of one hierarchy (a room), held by a component on its
// root so that it lives at least as long as the agents under it. build()
// bakes the mesh from the root's colliders as they stand and hands it to
// every NavAgent below; use() hands them one baked before for an identical
// hierarchy instead (or baked from its gather() on a worker), shared with
// whoever else holds it. A copy keeps the settings, never the mesh.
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
    // A mesh shared with others is left to them: this surface gets a new one.
    bool build();
    void use(std::shared_ptr<NavMesh> mesh);
    // What build() would bake now, for baking elsewhere (NavBake).
    NavGeometry gather() const { return NavMesh::gather(object(), settings, leaveOut); }
    const NavMesh* mesh() const { return mesh_.get(); }
    const std::shared_ptr<NavMesh>& sharedMesh() const { return mesh_; }

    // True when any agent stands under `root`: only such rooms need a mesh.
    static bool HasAgents(const Object& root);

private:
    void handToAgents();
    std::shared_ptr<NavMesh> mesh_;
};

}  // namespace eng
