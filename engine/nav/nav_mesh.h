#pragma once
// A walkable surface for one room, built from the static colliders under the
// room's root object over a flat floor rectangle. Agents of one size share a
// mesh: its radius is baked in, so a path keeps that far from walls and
// furniture. The path-finding library stays behind this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Object;

struct NavMeshSettings {
    // Floor rectangle on world axes, centred on the root's position plus
    // `floorOffset` (x, z); the floor lies at the root's height.
    float floorWidth = 8.f;   // along x
    float floorDepth = 8.f;   // along z
    Vec3 floorOffset{0.f};
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float maxClimb = 0.2f;    // steps and thresholds lower than this are walked over
    // Fine enough that a doorway of 1.2 keeps a lane after both sides are
    // pulled in by the radius, coarse enough that a room builds in well
    // under a millisecond (the cost goes with the number of cells).
    float cellSize = 0.15f;
    float cellHeight = 0.05f;
};

enum class NavPathStatus {
    Complete,  // reaches the end point
    Partial,   // the end is not reachable; ends as near to it as the mesh allows
    None,      // no mesh, or a start off any walkable area
};

struct NavPath {
    NavPathStatus status = NavPathStatus::None;
    std::vector<Vec3> corners;  // start, turns, end; on the mesh
    float length() const;
};

// What a build rasterises: the scenery's solid boxes and the floor
// rectangle, gathered from the objects, with the settings to bake them by.
// Baking it reads no object, so it may run on any thread.
struct NavGeometry {
    NavMeshSettings settings;
    float floorY = 0.f;
    Vec3 floorMin{0.f}, floorMax{0.f};  // the floor rectangle, at floorY
    std::vector<float> verts;           // x, y, z each
    std::vector<int> tris;              // three vertex indices each
    std::vector<unsigned char> areas;   // one per triangle
    int colliders = 0;                  // static colliders gathered

    // A local box (centre, half extents) placed by the object's transform.
    void addBox(const Object& o, Vec3 center, Vec3 half);
    void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, unsigned char area);
};

struct NavMeshStats {
    int colliders = 0;   // static colliders that went into the mesh
    int polygons = 0;
    double buildMs = 0.0;  // the bake, without gathering the geometry
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    NavMeshSettings settings;

    // What the caller knows moves although it carries no body: its colliders
    // and its children's stay out of the mesh.
    using LeaveOut = std::function<bool(const Object&)>;
    // (Re)builds from the active, enabled, solid colliders under `root` that
    // carry no Rigidbody (moving bodies and agents are not scenery). False,
    // and an empty mesh, when nothing walkable is left.
    bool build(Object& root, const LeaveOut& leaveOut = {});
    // The two halves of build(): gather() reads the objects under `root` as
    // build() does, bake() makes the mesh from what it gathered (and takes
    // its settings), reading no object. build() is bake(gather(...)).
    static NavGeometry gather(const Object& root, const NavMeshSettings& settings, const LeaveOut& leaveOut = {});
    bool bake(const NavGeometry& geometry);
    void clear();
    bool valid() const;
    // Bumped by every build and clear; agents re-plan when it changes.
    uint64_t version() const { return version_; }
    const NavMeshStats& stats() const { return stats_; }

    // The closest point of the mesh within `searchRadius` (horizontally).
    std::optional<Vec3> nearestPoint(Vec3 p, float searchRadius = 16.f) const;
    // True when the point stands on the mesh: over it and within
    // `heightTolerance` of its surface.
    bool onMesh(Vec3 p, float heightTolerance = 0.5f) const;
    // From and to are first moved to the nearest point of the mesh.
    NavPath findPath(Vec3 from, Vec3 to) const;

private:
    struct Detail;
    std::unique_ptr<Detail> detail_;
    NavMeshStats stats_;
    uint64_t version_ = 0;
};

}  // namespace eng
