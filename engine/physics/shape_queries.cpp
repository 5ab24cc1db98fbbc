/*
 * Solves rays and point distances against boxes, spheres and capsules in closed form. intersectRay
 * and distanceToShape choose the formula by shape kind. Boxes and capsules are first brought into
 * their own frame with the conjugate rotation, where a box is axis-aligned and a capsule stands on
 * y; only the normal is turned back. Ray parameters serve as distances because the direction is
 * unit length and rotation keeps lengths.
 */
#include "engine/physics/shape_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Direction components below this, or in rayCapsule a squared length, count as zero and are never
// divided by.
constexpr float kParallel = 1e-12f;

// Entry of a ray into a sphere; nothing when it starts inside or on it.
std::optional<float> raySphere(Vec3 origin, Vec3 dir, Vec3 centre, float r) {
    const Vec3 oc = origin - centre;
    const float c = glm::dot(oc, oc) - r * r;
    if (c <= 0.f) return std::nullopt;
    const float b = glm::dot(oc, dir);
    if (b >= 0.f) return std::nullopt;  // outside and heading away
    // With a unit direction the quadratic's leading factor is 1 and drops out. From 5 away,
    // heading straight at a sphere of radius 1: b = -5, c = 24, disc = 1, entry at 5 - 1 = 4.
    const float disc = b * b - c;
    if (disc < 0.f) return std::nullopt;
    return -b - std::sqrt(disc);
}

std::optional<ShapeHit> rayBox(const PlacedShape& s, Vec3 origin, Vec3 dir, float maxDistance) {
    const Quat inv = glm::conjugate(s.rotation);
    const Vec3 o = inv * (origin - s.position);
    const Vec3 d = inv * dir;
    const Vec3 h = s.halfExtents;
    if (std::abs(o.x) <= h.x && std::abs(o.y) <= h.y && std::abs(o.z) <= h.z) return std::nullopt;
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int axis = -1;
    // Each axis limits t to the span between its two faces. The ray is inside the box from the
    // latest entry to the earliest exit, and misses once those cross.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < kParallel) {
            if (std::abs(o[i]) > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            axis = i;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return std::nullopt;
    }
    // A negative tEnter means the box lies behind the origin. axis is still -1 when every
    // component counted as zero, and must not index n.
    if (axis < 0 || tEnter < 0.f || tEnter > maxDistance) return std::nullopt;
    Vec3 n(0.f);
    // The normal opposes the ray: moving towards +x, it enters through the -x face.
    n[axis] = d[axis] > 0.f ? -1.f : 1.f;
    return ShapeHit{tEnter, glm::normalize(s.rotation * n)};
}

std::optional<ShapeHit> rayCapsule(const PlacedShape& s, Vec3 origin, Vec3 dir, float maxDistance) {
    if (distanceToShape(s, origin) <= 0.f) return std::nullopt;
    const Quat inv = glm::conjugate(s.rotation);
    const Vec3 o = inv * (origin - s.position);
    const Vec3 d = inv * dir;
    const float r = s.radius;
    const float hs = s.halfSegment;
    float best = std::numeric_limits<float>::infinity();
    Vec3 normal(0.f);
    // The side: an infinite cylinder around y, clipped to the segment.
    const float a = d.x * d.x + d.z * d.z;
    if (a > kParallel) {
        const float b = o.x * d.x + o.z * d.z;
        const float c = o.x * o.x + o.z * o.z - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.f) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float y = o.y + t * d.y;
            // An origin beyond a cap can still be within the endless cylinder; t is then negative
            // and the caps decide.
            if (t >= 0.f && std::abs(y) <= hs) {
                best = t;
                const Vec3 p = o + t * d;
                normal = Vec3(p.x, 0.f, p.z);
            }
        }
    }
    // The caps, as whole spheres: where they overlap the side the side won.
    for (float cy : {hs, -hs}) {
        const Vec3 centre(0.f, cy, 0.f);
        // Strictly nearer, so a tie at the seam keeps the side's normal.
        if (auto t = raySphere(o, d, centre, r); t && *t < best) {
            best = *t;
            normal = o + *t * d - centre;
        }
    }
    if (!std::isfinite(best) || best > maxDistance) return std::nullopt;
    return ShapeHit{best, glm::normalize(s.rotation * normal)};
}

}  // namespace

std::optional<ShapeHit> intersectRay(const PlacedShape& shape, Vec3 origin, Vec3 direction,
                                     float maxDistance) {
    switch (shape.kind) {
        case ShapeKind::Box:
            return rayBox(shape, origin, direction, maxDistance);
        case ShapeKind::Sphere: {
            auto t = raySphere(origin, direction, shape.position, shape.radius);
            if (!t || *t > maxDistance) return std::nullopt;
            return ShapeHit{*t, glm::normalize(origin + *t * direction - shape.position)};
        }
        case ShapeKind::Capsule:
            return rayCapsule(shape, origin, direction, maxDistance);
    }
    return std::nullopt;
}

float distanceToShape(const PlacedShape& shape, Vec3 point) {
    switch (shape.kind) {
        case ShapeKind::Box: {
            const Vec3 q = glm::conjugate(shape.rotation) * (point - shape.position);
            // How far the point lies past the faces on each axis, 0 between them: x = 3 with
            // half-extent 1 gives 2.
            const Vec3 outside = glm::max(glm::abs(q) - shape.halfExtents, Vec3(0.f));
            return glm::length(outside);
        }
        case ShapeKind::Sphere:
            return std::max(glm::length(point - shape.position) - shape.radius, 0.f);
        case ShapeKind::Capsule: {
            const Vec3 q = glm::conjugate(shape.rotation) * (point - shape.position);
            // A capsule is everything within radius of its core segment, so the nearest point on
            // that segment settles the distance.
            const Vec3 onSegment(0.f, std::clamp(q.y, -shape.halfSegment, shape.halfSegment), 0.f);
            return std::max(glm::length(q - onSegment) - shape.radius, 0.f);
        }
    }
    return std::numeric_limits<float>::infinity();
}

}  // namespace eng
