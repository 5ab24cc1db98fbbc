/*
 * Bakes a floor rectangle and the boxes standing on it into a navigation mesh with Recast, and
 * answers nearest-point and path queries with Detour. gather() walks the object tree and fills a
 * NavGeometry with triangles; bake() turns those into a voxel heightfield, regions, contours and
 * polygons, and puts the finished Detail in detail_ at the very end. The queries give an empty
 * answer while detail_ is null, as it is after clear() or a failed bake. Detour's query object
 * keeps search state of its own, so path searches on one mesh must not overlap across threads.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"

namespace eng {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPolys = 256;

// The free function is part of the type, so the pointer stores nothing extra, and each early
// return in bake() releases what was built so far.
template <class T, void (*Free)(T*)>
struct Freed {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freed<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Freed<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Freed<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freed<rcPolyMesh, rcFreePolyMesh>>;

// Decides what is baked in. A collider whose bodies are all disabled passes, since
// attachedRigidbody() finds active ones only.
bool isScenery(const Collider& c) {
    const Object& o = c.object();
    if (c.isTrigger || !c.isActiveAndEnabled() || o.destroyRequested()) return false;
    if (c.attachedRigidbody()) return false;
    // An agent's own collider moves with it.
    for (const Object* p = &o; p; p = p->parent())
        if (p->getComponent<NavAgent>()) return false;
    return true;
}

// Goes depth first through the tree. A hidden, dying or left-out object ends the walk there, so
// its children are skipped with it.
void collect(const Object& o, NavGeometry& g, const NavMesh::LeaveOut& leaveOut) {
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    if (leaveOut && leaveOut(o)) return;
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<const Collider*>(comp.get());
        if (!c || !isScenery(*c)) continue;
        if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
            g.addBox(o, box->center, box->size * 0.5f);
        } else if (auto* s = dynamic_cast<const SphereCollider*>(c)) {
            // Round shapes go in as the box around them, which blocks a little more floor than the
            // shape itself.
            g.addBox(o, s->center, Vec3(s->radius));
        } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
            // A capsule is never lower than its two round ends: height 0.6 with radius 0.5 gives a
            // half height of 0.5, not 0.3.
            g.addBox(o, cap->center, Vec3(cap->radius, std::max(cap->height * 0.5f, cap->radius), cap->radius));
        } else {
            continue;
        }
        ++g.colliders;
    }
    for (const Object* child : o.children()) collect(*child, g, leaveOut);
}

float horizontal(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void NavGeometry::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, unsigned char area) {
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& v : {a, b, c, d}) verts.insert(verts.end(), {v.x, v.y, v.z});
    tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    areas.insert(areas.end(), {area, area});
}

void NavGeometry::addBox(const Object& o, Vec3 center, Vec3 half) {
    std::array<Vec3, 8> c;
    float top = -1e30f;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is
        // (+x, -y, +z). The quads below rely on this numbering.
        const Vec3 local = center + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                         (i & 4) ? half.z : -half.z);
        c[static_cast<size_t>(i)] = o.transformPoint(local);
        top = std::max(top, c[static_cast<size_t>(i)].y);
    }
    // The floor slab itself cannot get in anyone's way; skipping it saves
    // rasterising the whole room twice.
    if (top <= floorY + 0.01f) return;
    // Obstacles carry no walkable area: their tops are not floor.
    addQuad(c[0], c[1], c[3], c[2], RC_NULL_AREA);
    addQuad(c[4], c[6], c[7], c[5], RC_NULL_AREA);
    addQuad(c[0], c[4], c[5], c[1], RC_NULL_AREA);
    addQuad(c[2], c[3], c[7], c[6], RC_NULL_AREA);
    addQuad(c[0], c[2], c[6], c[4], RC_NULL_AREA);
    addQuad(c[1], c[5], c[7], c[3], RC_NULL_AREA);
}

float NavPath::length() const {
    float sum = 0.f;
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::length(corners[i] - corners[i - 1]);
    return sum;
}

struct NavMesh::Detail {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float height = 2.f;

    ~Detail() {
        // The query points into the mesh, so it goes first. Both calls accept null, which a bake
        // that stopped half way may leave.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // Returns 0 both when the search fails and when no walkable polygon lies in the box of half
    // extents `half`; out is then untouched. Detour takes float arrays, so this relies on Vec3
    // holding x, y and z in a row.
    dtPolyRef nearest(Vec3 p, Vec3 half, Vec3& out) const {
        dtPolyRef ref = 0;
        float pt[3];
        if (dtStatusFailed(query->findNearestPoly(&p.x, &half.x, &filter, &ref, pt)) || !ref) return 0;
        out = Vec3(pt[0], pt[1], pt[2]);
        return ref;
    }
};

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

bool NavMesh::valid() const { return detail_ != nullptr; }

void NavMesh::clear() {
    detail_.reset();
    stats_ = {};
    ++version_;
}

NavGeometry NavMesh::gather(const Object& root, const NavMeshSettings& s, const LeaveOut& leaveOut) {
    NavGeometry geo;
    geo.settings = s;
    const Vec3 mid = root.position() + s.floorOffset;
    // Set before collect(), because addBox() compares each box's top with it.
    geo.floorY = root.position().y;
    collect(root, geo, leaveOut);
    // With the root at x = 10, no offset and a width of 8, the floor runs from 6 to 14.
    geo.floorMin = Vec3(mid.x - s.floorWidth * 0.5f, geo.floorY, mid.z - s.floorDepth * 0.5f);
    geo.floorMax = Vec3(mid.x + s.floorWidth * 0.5f, geo.floorY, mid.z + s.floorDepth * 0.5f);
    const Vec3 lo = geo.floorMin, hi = geo.floorMax;
    geo.addQuad(lo, Vec3(lo.x, geo.floorY, hi.z), hi, Vec3(hi.x, geo.floorY, lo.z), RC_WALKABLE_AREA);
    return geo;
}

bool NavMesh::build(Object& root, const LeaveOut& leaveOut) { return bake(gather(root, settings, leaveOut)); }

bool NavMesh::bake(const NavGeometry& geo) {
    const auto started = std::chrono::steady_clock::now();
    // Clearing first raises the version and empties the mesh, so a failure below leaves valid()
    // false rather than the old mesh in place.
    clear();
    settings = geo.settings;
    const NavMeshSettings& s = settings;
    stats_.colliders = geo.colliders;
    const float floorY = geo.floorY;
    const Vec3 lo = geo.floorMin, hi = geo.floorMax;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = 45.f;
    // Lengths become whole cells, rounded to the cautious side: clearance and radius up, climb
    // down. The default settings give a height of 36 cells, a climb of 4 and a radius of 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(4.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 20;
    // Six is the most vertices Detour takes per polygon; dtCreateNavMeshData() refuses more.
    cfg.maxVertsPerPoly = 6;
    // Leaves one unit of room below the floor and above the agent's head; what lies outside these
    // bounds is clipped away.
    const float bmin[3] = {lo.x, floorY - 1.f, lo.z};
    const float bmax[3] = {hi.x, floorY + s.agentHeight + 1.f, hi.z};
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    const int nverts = static_cast<int>(geo.verts.size() / 3);
    const int ntris = static_cast<int>(geo.areas.size());
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), geo.areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return false;
    // No ledge filter: the floor is flat, and eroding by the radius already
    // keeps agents off the rectangle's edges.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // Floor with less than walkableHeight free above it, such as under a low shelf, stops being
    // walkable.
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    solid.reset();
    // Takes the agent's radius off the edges of the walkable area, so that a path found for a
    // point fits the whole agent.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    if (pmesh->npolys == 0) return false;
    // Recast leaves the flags at zero, and the filter set below only passes polygons with
    // kWalkFlag: without this no query would find one.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // No height detail: the floor is flat, so the polygons are exact.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return false;
    auto d = std::make_unique<Detail>();
    d->mesh = dtAllocNavMesh();
    if (!d->mesh || dtStatusFailed(d->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!d->mesh) dtFree(data);
        return false;
    }
    d->query = dtAllocNavMeshQuery();
    if (!d->query || dtStatusFailed(d->query->init(d->mesh, 2048))) return false;
    d->filter.setIncludeFlags(kWalkFlag);
    d->height = s.agentHeight;
    detail_ = std::move(d);

    stats_.polygons = pmesh->npolys;
    stats_.buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return true;
}

std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, float searchRadius) const {
    if (!detail_) return std::nullopt;
    Vec3 out;
    if (!detail_->nearest(p, Vec3(searchRadius, detail_->height * 2.f, searchRadius), out)) return std::nullopt;
    return out;
}

// Over the mesh the nearest point has the same x and z as p; beside it the two differ, and 1e-3
// only allows for rounding.
bool NavMesh::onMesh(Vec3 p, float heightTolerance) const {
    if (!detail_) return false;
    Vec3 out;
    if (!detail_->nearest(p, Vec3(0.05f, heightTolerance, 0.05f), out)) return false;
    return horizontal(p, out) < 1e-3f && std::abs(p.y - out.y) <= heightTolerance;
}

NavPath NavMesh::findPath(Vec3 from, Vec3 to) const {
    NavPath result;
    if (!detail_) return result;
    const Detail& d = *detail_;
    const Vec3 wide(16.f, d.height * 2.f, 16.f);
    Vec3 start, end;
    const dtPolyRef startRef = d.nearest(from, wide, start);
    const dtPolyRef endRef = d.nearest(to, wide, end);
    if (!startRef || !endRef) return result;

    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    const dtStatus st = d.query->findPath(startRef, endRef, &start.x, &end.x, &d.filter, polys, &npolys, kMaxPolys);
    if (dtStatusFailed(st) || npolys == 0) return result;
    result.status = NavPathStatus::Complete;
    // A path cut off at kMaxPolys also ends on another polygon than endRef and so counts as
    // partial.
    if (polys[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT)) {
        result.status = NavPathStatus::Partial;
        float closest[3];
        if (dtStatusSucceed(d.query->closestPointOnPoly(polys[npolys - 1], &end.x, closest, nullptr)))
            end = Vec3(closest[0], closest[1], closest[2]);
    }

    float straight[kMaxPolys * 3];
    int nstraight = 0;
    // A path without corners is reported as None, so Complete comes with at least one corner,
    // which NavAgent::plan() needs for front().
    if (dtStatusFailed(d.query->findStraightPath(&start.x, &end.x, polys, npolys, straight, nullptr, nullptr,
                                                  &nstraight, kMaxPolys)) ||
        nstraight == 0) {
        result.status = NavPathStatus::None;
        return result;
    }
    result.corners.reserve(static_cast<size_t>(nstraight));
    for (int i = 0; i < nstraight; ++i)
        result.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return result;
}

}  // namespace eng
