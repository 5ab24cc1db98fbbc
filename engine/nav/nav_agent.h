#pragma once
// Walks its object along paths on a NavMesh. The path is found when the
// destination is set, so remainingDistance is right in the same frame and a
// path that could not be found never reads as arrived. Moves the object in
// fixedUpdate on the floor's plane, or, on an object with a moving Rigidbody,
// sets the body's horizontal velocity instead.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class NavMesh;

class NavAgent final : public ComponentOf<NavAgent> {
public:
    NavAgent() = default;
    // A copy walks on its own room's mesh, handed over when that is built,
    // never on the original's, which may go before it.
    NavAgent(const NavAgent& o)
        : ComponentOf(o), speed(o.speed), stoppingDistance(o.stoppingDistance), updateRotation(o.updateRotation) {}

    // Not owned; whoever builds the room's mesh keeps it alive while agents
    // use it. A rebuilt mesh makes the agent re-plan to its destination.
    NavMesh* mesh = nullptr;
    float speed = 3.5f;              // units per second
    float stoppingDistance = 0.1f;   // stops this far short of the destination
    bool updateRotation = true;      // face the way it walks

    // False, with no movement and pathFailed() set, when there is no mesh or
    // the destination cannot be reached. A destination off the mesh is moved
    // to the mesh's nearest point.
    bool setDestination(Vec3 target);
    Vec3 destination() const { return destination_; }
    bool hasPath() const { return !corners_.empty(); }
    bool pathFailed() const { return failed_; }
    // Along the rest of the path; 0 without a path, infinite after a failed one.
    float remainingDistance() const;
    // Within a hair of the stopping point: a step that ends exactly there may
    // round a little short of it.
    bool arrived() const { return hasPath() && remainingDistance() <= stoppingDistance + kArrivalSlack; }
    static constexpr float kArrivalSlack = 1e-4f;
    const std::vector<Vec3>& corners() const { return corners_; }  // turns still ahead

    // A halted agent keeps its path and goes on once resumed.
    void halt();
    void resume();
    bool isStopped() const { return stopped_; }
    // Drops the path (and a failure); the agent stands.
    void resetPath();

    void fixedUpdate() override;

private:
    bool plan(Vec3 target);
    void standStill();

    Vec3 destination_{0.f};
    std::vector<Vec3> corners_;
    bool failed_ = false;
    bool stopped_ = false;
    uint64_t meshVersion_ = 0;
};

}  // namespace eng
