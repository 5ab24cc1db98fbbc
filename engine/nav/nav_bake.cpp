#include "engine/nav/nav_bake.h"

namespace eng {

NavBake::NavBake(NavGeometry geometry)
    // Without a thread to be had, the bake waits for take() and runs there.
    : result_(std::async(std::launch::async | std::launch::deferred, [geo = std::move(geometry)] {
          auto mesh = std::make_shared<NavMesh>();
          return mesh->bake(geo) ? mesh : nullptr;
      })) {}

std::shared_ptr<NavMesh> NavBake::take() { return result_.valid() ? result_.get() : nullptr; }

}  // namespace eng
