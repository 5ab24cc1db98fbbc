/*
 * Turns a destination into a list of corners and walks the object along it, one fixed step at a
 * time. setDestination() and fixedUpdate() both go through plan(), which asks the mesh for a path
 * and sets corners_ and failed_ together; fixedUpdate() then spends each step's distance on the
 * corners still ahead. The pair has three readings: corners mean a path, no corners with failed_
 * set mean a search that failed, and no corners without it mean there is nothing to walk.
 */
#include "engine/nav/nav_agent.h"

#include <cmath>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/rigidbody.h"

namespace eng {

namespace {

Vec3 flat(Vec3 v) { return Vec3(v.x, 0.f, v.z); }
float flatDistance(Vec3 a, Vec3 b) { return glm::length(flat(b - a)); }

Rigidbody* movingBody(const Object& o) {
    Rigidbody* rb = o.getComponent<Rigidbody>();
    return rb && rb->enabled() && !rb->isKinematic ? rb : nullptr;
}

}  // namespace

// Raises failed_ first and lowers it only at the end, so that each early return leaves the agent
// without corners and with an infinite remaining distance. A partial path counts as a failure too.
bool NavAgent::plan(Vec3 target) {
    corners_.clear();
    failed_ = true;
    if (!mesh || !mesh->valid()) return false;
    meshVersion_ = mesh->version();
    const auto snapped = mesh->nearestPoint(target);
    if (!snapped) return false;
    destination_ = *snapped;
    NavPath path = mesh->findPath(object().position(), destination_);
    if (path.status != NavPathStatus::Complete) return false;
    // The first corner is where the agent stands, unless it stands off the
    // mesh (pushed against a wall): then it steps onto the mesh first.
    const bool onStart = flatDistance(object().position(), path.corners.front()) < 0.01f;
    corners_.assign(path.corners.begin() + (onStart ? 1 : 0), path.corners.end());
    // Standing on the destination can leave no corner; one is kept so that hasPath() and arrived()
    // hold.
    if (corners_.empty()) corners_.push_back(destination_);
    failed_ = false;
    return true;
}

bool NavAgent::setDestination(Vec3 target) {
    destination_ = target;
    const bool ok = plan(target);
    if (!ok) standStill();
    return ok;
}

float NavAgent::remainingDistance() const {
    if (failed_) return std::numeric_limits<float>::infinity();
    if (corners_.empty()) return 0.f;
    float sum = flatDistance(object().position(), corners_.front());
    for (size_t i = 1; i < corners_.size(); ++i) sum += flatDistance(corners_[i - 1], corners_[i]);
    return sum;
}

void NavAgent::halt() {
    stopped_ = true;
    standStill();
}

void NavAgent::resume() { stopped_ = false; }

void NavAgent::resetPath() {
    corners_.clear();
    failed_ = false;
    standStill();
}

void NavAgent::standStill() {
    // Keeps the vertical velocity, so a falling body goes on falling.
    if (Rigidbody* rb = attached() ? movingBody(object()) : nullptr)
        rb->setVelocity(Vec3(0.f, rb->velocity().y, 0.f));
}

void NavAgent::fixedUpdate() {
    if (corners_.empty() && !failed_) return;
    if (mesh && mesh->version() != meshVersion_ && !failed_) {
        if (!plan(destination_)) {
            standStill();
            return;
        }
    }
    if (stopped_ || corners_.empty()) return;

    Object& o = object();
    Rigidbody* rb = movingBody(o);
    const float dt = world().time().fixedDeltaTime;
    // Never past the stopping point, so arrival is exact to the step. A body
    // may fall a hair short of the step it was given: aim a little inside.
    const float margin = rb ? 0.02f : 0.f;
    const float left = remainingDistance() - stoppingDistance;
    // With speed 3.5 and a step of 0.02 s the budget is 0.07; with only 0.03 left it is 0.03, or
    // 0.05 for a body.
    float budget = std::min(speed * dt, left + margin);
    if (left <= kArrivalSlack) {
        standStill();
        return;
    }

    Vec3 pos = o.position();
    Vec3 heading(0.f);
    // One step may round a corner: of a budget of 0.07, a corner 0.03 away takes 0.03 and the next
    // leg gets 0.04.
    while (budget > 0.f && !corners_.empty()) {
        const Vec3 to = corners_.front();
        const Vec3 delta = flat(to - pos);
        const float dist = glm::length(delta);
        if (dist > 1e-5f) heading = delta / dist;
        if (dist <= budget) {
            pos = Vec3(to.x, pos.y, to.z);
            budget -= dist;
            if (corners_.size() == 1) break;  // keep the last corner: the path stays until reset
            corners_.erase(corners_.begin());
        } else {
            // Here dist is greater than a positive budget, so this never divides by zero.
            pos += delta / dist * budget;
            budget = 0.f;
        }
    }

    if (rb) {
        const Vec3 step = flat(pos - o.position());
        rb->setVelocity(Vec3(step.x / dt, rb->velocity().y, step.z / dt));
    } else {
        o.setPosition(pos);
    }
    if (updateRotation && glm::length(heading) > 0.f) o.setRotation(lookRotation(heading));
}

}  // namespace eng
