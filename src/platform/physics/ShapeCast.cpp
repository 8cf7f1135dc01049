/*
 * Solves the first contact of a moving sphere or ray with a primitive by shrinking the sphere to
 * its centre and growing the shape by its radius. Spheres and capsules then reduce to quadratics.
 * A box is first cut by the slabs of its grown bounds, and where the entry point lies over an edge
 * or corner the answer comes from capsules along the box edges instead. The casts share the ray
 * helpers, which expect a unit direction and an origin outside the grown shape, so the overlap
 * tests come first.
 */
#include "platform/physics/ShapeCast.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace hop::physics {
namespace {

using glm::vec3;
constexpr float kInf = std::numeric_limits<float>::infinity();

std::optional<CastHit> StartsInside(const Cast& c, vec3 surfacePoint) {
  CastHit h;
  h.startsInside = true;
  h.point = surfacePoint;
  h.normal = -c.dir;
  return h;
}

// First t >= 0 at which origin + t·dir reaches distance R of `center`; the origin is
// outside that sphere.
std::optional<float> RaySphere(vec3 o, vec3 d, vec3 center, float R) {
  // With a unit d the hit solves t² + 2bt + cc = 0, and the smaller root is the entry. From z = -5
  // towards +z at R = 1: b = -5, cc = 24, disc = 1, so t = 4.
  const vec3 m = o - center;
  const float b = glm::dot(m, d);
  const float cc = glm::dot(m, m) - R * R;
  // Outside and heading away: both roots lie behind the origin.
  if (cc >= 0 && b > 0) return std::nullopt;
  const float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  return std::max(0.0f, -b - std::sqrt(disc));
}

// First t >= 0 at which the ray reaches distance R of the segment a–b (a capsule); the
// origin is outside it.
std::optional<float> RayCapsule(vec3 o, vec3 d, vec3 a, vec3 b, float R) {
  std::optional<float> best;
  auto keep = [&](std::optional<float> t) {
    if (t && (!best || *t < *best)) best = t;
  };
  const vec3 axis = b - a;
  const float len2 = glm::dot(axis, axis);
  if (len2 > 0) {
    const vec3 u = axis / std::sqrt(len2);
    const vec3 m = o - a;
    // Dropping the parts along the axis turns the side of the capsule into a circle, so A, B and C
    // are a quadratic in the plane across it.
    const vec3 dPerp = d - glm::dot(d, u) * u;
    const vec3 mPerp = m - glm::dot(m, u) * u;
    const float A = glm::dot(dPerp, dPerp);
    const float B = glm::dot(mPerp, dPerp);
    const float C = glm::dot(mPerp, mPerp) - R * R;
    // A ray nearly parallel to the axis would divide by almost zero here; the end spheres decide
    // that case.
    if (A > 1e-12f) {
      const float disc = B * B - A * C;
      if (disc >= 0) {
        const float t = (-B - std::sqrt(disc)) / A;
        const float along = glm::dot(m + t * d, u);
        // The cylinder is infinite in the equation, so the hit counts only between the two ends.
        // Comparing squares spares the root of len2.
        if (t >= 0 && along >= 0 && along * along <= len2) keep(t);
      }
    }
  }
  keep(RaySphere(o, d, a, R));
  keep(RaySphere(o, d, b, R));
  return best;
}

float DistanceToSegment2(vec3 p, vec3 a, vec3 b, vec3* closest) {
  const vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment of no length has no direction to project on, so its start is the closest point.
  const float s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  *closest = a + s * ab;
  const vec3 e = p - *closest;
  return glm::dot(e, e);
}

vec3 AxisVector(int axis) {
  vec3 v(0);
  v[axis] = 1;
  return v;
}

}  // namespace

std::optional<CastHit> CastSphere(const Cast& c, float sphereRadius) {
  const float R = sphereRadius + c.radius;
  const float d2 = glm::dot(c.origin, c.origin);
  // Touching counts as overlap for a sphere. The surface point lies on the line from the centre to
  // the origin, or is the centre itself when the two coincide.
  if (d2 <= R * R && c.radius > 0)
    return StartsInside(c, d2 > 0 ? c.origin * (sphereRadius / std::sqrt(d2)) : vec3(0));
  if (d2 < R * R) return std::nullopt;
  const auto t = RaySphere(c.origin, c.dir, vec3(0), R);
  if (!t || *t > c.maxDistance) return std::nullopt;
  CastHit h;
  h.distance = *t;
  const vec3 center = c.origin + *t * c.dir;
  h.normal = center / R;
  h.point = h.normal * sphereRadius;
  return h;
}

std::optional<CastHit> CastCapsule(const Cast& c, float capRadius, float halfLength, int axis) {
  const vec3 a = -halfLength * AxisVector(axis);
  const vec3 b = halfLength * AxisVector(axis);
  const float R = capRadius + c.radius;
  vec3 closest;
  const float d2 = DistanceToSegment2(c.origin, a, b, &closest);
  if (d2 <= R * R && c.radius > 0) {
    const vec3 e = c.origin - closest;
    // Steps from the axis out to the capsule's surface; an origin on the axis has no such
    // direction, so the axis point is reported.
    return StartsInside(c, d2 > 0 ? closest + e * (capRadius / std::sqrt(d2)) : closest);
  }
  if (d2 < R * R) return std::nullopt;
  const auto t = RayCapsule(c.origin, c.dir, a, b, R);
  if (!t || *t > c.maxDistance) return std::nullopt;
  CastHit h;
  h.distance = *t;
  const vec3 center = c.origin + *t * c.dir;
  DistanceToSegment2(center, a, b, &closest);
  h.normal = glm::normalize(center - closest);
  h.point = closest + h.normal * capRadius;
  return h;
}

std::optional<CastHit> CastBox(const Cast& c, vec3 half) {
  const vec3 o = c.origin;
  const vec3 d = c.dir;
  const float r = c.radius;
  // Start: the box point nearest to the origin.
  const vec3 nearest = glm::clamp(o, -half, half);
  const vec3 gap = o - nearest;
  const float gap2 = glm::dot(gap, gap);
  if (r > 0 && gap2 <= r * r) return StartsInside(c, nearest);
  if (r == 0 && gap2 == 0) return std::nullopt;  // a ray from inside

  // Slabs of the box grown by r; the entering slab gives the face.
  const vec3 grown = half + vec3(r);
  // Half 1, radius 0.5, from z = -5 towards +z: the grown z slab spans -1.5 to 1.5, so entry is at
  // 3.5 and exit at 6.5.
  float tEnter = -kInf, tExit = kInf;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a slab is in it for its whole length or never. Dividing would give
    // infinities, or NaN for an origin exactly on the face.
    if (d[i] == 0) {
      if (o[i] < -grown[i] || o[i] > grown[i]) return std::nullopt;
      continue;
    }
    float t0 = (-grown[i] - o[i]) / d[i];
    float t1 = (grown[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tEnter) {
      tEnter = t0;
      enterAxis = i;
    }
    tExit = std::min(tExit, t1);
  }
  if (enterAxis < 0 || tEnter > tExit || tEnter < 0 || tEnter > c.maxDistance) return std::nullopt;

  const vec3 p = o + tEnter * d;
  // Outside the unrounded box on two or three axes: the sphere meets an edge or a corner,
  // which is the rounded part of the grown box (a capsule along each edge).
  int outside = 0;
  vec3 corner(0);
  for (int i = 0; i < 3; ++i) {
    // Rounding in p must not turn a contact at the rim of a flat face into an edge contact, which
    // would tilt the normal.
    const float tolerance = 1e-5f * (1 + half[i]);
    corner[i] = p[i] < 0 ? -half[i] : half[i];
    if (i != enterAxis && std::abs(p[i]) > half[i] + tolerance) ++outside;
  }
  CastHit h;
  if (r == 0 || outside == 0) {
    h.distance = tEnter;
    h.normal = vec3(0);
    // Written as exactly ±1 rather than computed, and the point's coordinate on this axis is
    // likewise set to the exact face.
    h.normal[enterAxis] = d[enterAxis] < 0 ? 1.0f : -1.0f;
    h.point = glm::clamp(p - h.normal * r, -half, half);
    h.point[enterAxis] = h.normal[enterAxis] * half[enterAxis];
    return h;
  }
  std::optional<float> best;
  vec3 bestA(0), bestB(0);
  for (int k = 0; k < 3; ++k) {
    // The edge along axis k through `corner`, for the edges that bound p's region.
    bool bounds = true;
    // An edge along k counts if p is beyond the box, or on the entering face, on both other axes.
    // Over an edge this leaves one candidate, over a corner all three.
    for (int i = 0; i < 3; ++i)
      if (i != k && std::abs(p[i]) <= half[i] && i != enterAxis) bounds = false;
    if (!bounds) continue;
    vec3 a = corner, b = corner;
    a[k] = -half[k];
    b[k] = half[k];
    const auto t = RayCapsule(o, d, a, b, r);
    if (t && (!best || *t < *best)) {
      best = t;
      bestA = a;
      bestB = b;
    }
  }
  // The rounded surface lies deeper than the grown box, so the limit is tested again. Half 1,
  // radius 1, from (1.6, 0, -5) towards +z: the box is entered at 3, the edge met at 3.2 with
  // normal (0.6, 0, -0.8). A miss means the ray passed through the gap beside the rounding.
  if (!best || *best > c.maxDistance) return std::nullopt;
  h.distance = *best;
  const vec3 center = o + *best * d;
  vec3 closest;
  DistanceToSegment2(center, bestA, bestB, &closest);
  h.normal = glm::normalize(center - closest);
  h.point = closest;
  return h;
}

}  // namespace hop::physics
