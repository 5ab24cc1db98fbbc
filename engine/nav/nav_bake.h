#pragma once
// A walkable mesh baked on a worker thread from geometry gathered on the
// thread that owns the objects (NavMesh::gather), so that a mesh a room
// will need can be ready before anyone enters it. The mesh is the one
// NavMesh::bake makes of the same geometry on any thread.
#include <future>
#include <memory>

#include "engine/nav/nav_mesh.h"

namespace eng {

class NavBake {
public:
    explicit NavBake(NavGeometry geometry);
    NavBake(const NavBake&) = delete;
    NavBake& operator=(const NavBake&) = delete;
    // Dropping it waits for a running bake; one that never got a thread is never run.
    ~NavBake() = default;

    // Waits for the bake if it is still running; null when nothing walkable
    // was left. Once only: a second call returns null.
    std::shared_ptr<NavMesh> take();

private:
    std::future<std::shared_ptr<NavMesh>> result_;
};

}  // namespace eng
