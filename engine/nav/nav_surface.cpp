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
    if (!mesh_) mesh_ = std::make_unique<NavMesh>();
    mesh_->settings = settings;
    const bool ok = mesh_->build(object(), leaveOut);
    eachAgent(object(), [this](NavAgent& a) { a.mesh = mesh_.get(); });
    return ok;
}

bool NavSurface::HasAgents(const Object& root) {
    bool any = false;
    eachAgent(root, [&any](NavAgent&) { any = true; });
    return any;
}

}  // namespace eng
