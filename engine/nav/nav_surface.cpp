/*
 * Keeps one mesh for a whole object tree and points the tree's agents at it. build() and use()
 * both end in handToAgents(), because agents hold a plain pointer that would otherwise still lead
 * to the mesh just replaced. Only agents in the tree at that moment are reached.
 */
#include "engine/nav/nav_surface.h"

#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"

namespace eng {

namespace {

template <class F>
void eachAgent(const Object& o, F&& f) {
    for (NavAgent* a : o.getComponents<NavAgent>()) f(*a);
    for (const Object* child : o.children()) eachAgent(*child, f);
}

}  // namespace

bool NavSurface::build() {
    if (!mesh_ || mesh_.use_count() > 1) mesh_ = std::make_shared<NavMesh>();
    mesh_->settings = settings;
    const bool ok = mesh_->build(object(), leaveOut);
    // Done after a failed build too: the agents get the empty mesh, on which plan() fails.
    handToAgents();
    return ok;
}

void NavSurface::use(std::shared_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    handToAgents();
}

void NavSurface::handToAgents() {
    eachAgent(object(), [this](NavAgent& a) { a.mesh = mesh_.get(); });
}

bool NavSurface::HasAgents(const Object& root) {
    bool any = false;
    eachAgent(root, [&any](NavAgent&) { any = true; });
    return any;
}

}  // namespace eng
