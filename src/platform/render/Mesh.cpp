/*
 * Builds boxes, spheres, capsules, cylinders, planes and wedges as triangle lists and hands them
 * out as shared meshes. Flat shapes are made of quads and triangles that own their corners, round
 * ones of vertex rings joined into strips. Each builder calls Finish last, once all its vertices
 * are in, to derive the bounds and outline normals. MakeMeshData picks the builder for a kind, and
 * Primitive adds the coarser versions and a cache that does not itself keep a mesh alive.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <map>
#include <tuple>

namespace hop {
namespace {

constexpr float kPi = glm::pi<float>();

// Positions closer than this share an outline normal.
constexpr float kWeld = 1e-4f;

// Rounding to whole cells gives the map an exact key despite float noise: x = 0.50003 and x =
// 0.49998 both become 5000.
std::tuple<long, long, long> WeldKey(glm::vec3 p) {
  return {std::lround(p.x / kWeld), std::lround(p.y / kWeld), std::lround(p.z / kWeld)};
}

// Rings of vertices around the y axis joined into a strip: ring r holds segments + 1 vertices
// (the seam is doubled for its uv). Rings run top to bottom.
void JoinRings(MeshData& mesh, std::uint32_t first, int rings, int segments) {
  // The doubled seam makes a row one longer than its segments. With 8 segments and first 0, ring 1
  // and segment 2 give a = 11, b = 20, c = 12, d = 21.
  const std::uint32_t stride = std::uint32_t(segments) + 1;
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = first + std::uint32_t(r) * stride + std::uint32_t(s);
      const std::uint32_t b = a + stride;
      const std::uint32_t c = a + 1;
      const std::uint32_t d = b + 1;
      // With rings running downward and the angle turning from +z toward +x, a, b, d is
      // counter-clockwise from outside; rings added bottom to top would turn the surface inside
      // out.
      mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
  }
}

// A ring at height y and radius `radius` with the given normal's vertical part and v.
void AddRing(MeshData& mesh, int segments, float y, float radius, float normalY, float normalRadial,
             float v) {
  // Includes s == segments, which lands on the first position again but with u = 1, so the texture
  // does not run backwards across the last segment.
  for (int s = 0; s <= segments; ++s) {
    const float phi = 2.0f * kPi * float(s) / float(segments);
    const glm::vec3 around(std::sin(phi), 0.0f, std::cos(phi));
    Vertex vert;
    vert.position = around * radius + glm::vec3(0.0f, y, 0.0f);
    vert.normal = glm::normalize(around * normalRadial + glm::vec3(0.0f, normalY, 0.0f));
    vert.uv = {float(s) / float(segments), v};
    mesh.vertices.push_back(vert);
  }
}

// A flat cap with its own centre and rim vertices, so the edge to the side wall stays sharp.
// `facing` is +1 for up or -1 for down and serves as the normal's y.
void AddDisc(MeshData& mesh, int segments, float y, float radius, float facing) {
  const glm::vec3 normal(0.0f, facing, 0.0f);
  const auto centre = std::uint32_t(mesh.vertices.size());
  mesh.vertices.push_back({{0.0f, y, 0.0f}, normal, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float phi = 2.0f * kPi * float(s) / float(segments);
    const glm::vec2 c(std::sin(phi), std::cos(phi));
    mesh.vertices.push_back({{c.x * radius, y, c.y * radius}, normal, c * 0.5f + 0.5f});
  }
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = centre + 1 + std::uint32_t(s);
    // Seen from above, increasing phi turns clockwise (from +z toward +x).
    if (facing > 0)
      mesh.indices.insert(mesh.indices.end(), {centre, a, a + 1});
    else
      mesh.indices.insert(mesh.indices.end(), {centre, a + 1, a});
  }
}

constexpr int kFewestSegments = 8;

// Segments around a round primitive at a coarseness; 0 for the other kinds.
int RoundSegments(MeshKind kind, int coarse) {
  const int full = kind == MeshKind::capsule ? 24 : 32;
  switch (kind) {
    case MeshKind::sphere:
    case MeshKind::capsule:
    case MeshKind::cylinder:
      // A sphere goes 32, 16, 8 and a capsule 24, 12, 8 (24 >> 2 is 6, raised to the floor).
      return std::max(full >> coarse, kFewestSegments);
    default:
      return 0;
  }
}

}  // namespace

void MeshData::Finish() {
  if (vertices.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    outlineNormals.clear();
    return;
  }
  boundsMin = boundsMax = vertices.front().position;
  std::map<std::tuple<long, long, long>, glm::vec3> sums;
  for (const Vertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
    // The three faces meeting at a box corner add up to a vector like (1, 1, 1), which becomes
    // about 0.577 on each axis below.
    sums[WeldKey(v.position)] += v.normal;
  }
  outlineNormals.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const glm::vec3 sum = sums[WeldKey(vertices[i].position)];
    const float length = glm::length(sum);
    // Opposite normals can cancel to almost nothing; the vertex then keeps its own normal instead
    // of dividing by zero.
    outlineNormals[i] = length > 1e-6f ? sum / length : vertices[i].normal;
  }
}

void MeshData::AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  const auto first = std::uint32_t(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  // The cross product points to the side from which a, b, c run counter-clockwise. Only a.normal
  // is compared with it; a triangle without area gives 0 and keeps its order.
  const glm::vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
  if (glm::dot(facing, a.normal) >= 0.0f)
    indices.insert(indices.end(), {first, first + 1, first + 2});
  else
    indices.insert(indices.end(), {first, first + 2, first + 1});
}

void MeshData::AddQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  const auto first = std::uint32_t(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  // The first three corners decide for both triangles, so the quad should be flat and convex.
  const glm::vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
  if (glm::dot(facing, a.normal) >= 0.0f)
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  else
    indices.insert(indices.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
}

MeshData MakeBox(glm::vec3 size) {
  MeshData mesh;
  const glm::vec3 half = size * 0.5f;
  struct Face {
    glm::vec3 normal, u, v;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    const glm::vec3 centre = f.normal * half;
    // Half the face's extent along u and v. For size (2, 1, 3) the +x face has hu = 1.5 and hv =
    // 0.5, so its uvs run from (0, 0) to (3, 1), its size in metres.
    const float hu = std::abs(glm::dot(f.u, half));
    const float hv = std::abs(glm::dot(f.v, half));
    auto corner = [&](float su, float sv) {
      return Vertex{centre + f.u * (su * hu) + f.v * (sv * hv),
                    f.normal,
                    {(su + 1.0f) * hu, (sv + 1.0f) * hv}};
    };
    mesh.AddQuad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
  }
  mesh.Finish();
  return mesh;
}

MeshData MakeSphere(float radius, int segments, int rings) {
  MeshData mesh;
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    const float theta = kPi * float(r) / float(rings);
    // Exact poles: sin(pi) in float is not 0.
    const float around = (r == 0 || r == rings) ? 0.0f : std::sin(theta);
    AddRing(mesh, segments, std::cos(theta) * radius, around * radius, std::cos(theta), around,
            1.0f - float(r) / float(rings));
  }
  // `rings` counts bands here, and that many bands need one more ring of vertices.
  JoinRings(mesh, 0, rings + 1, segments);
  mesh.Finish();
  return mesh;
}

MeshData MakeCapsule(float radius, float height, int segments, int capRings) {
  MeshData mesh;
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  // The height includes both caps. Radius 0.5 and height 2 leave halfBody = 0.5, so v is 1 at the
  // top pole and 0.75 at the upper equator; a height below the diameter leaves 0, a sphere.
  const float halfBody = std::max(height * 0.5f - radius, 0.0f);
  const float total = 2.0f * (halfBody + radius);
  auto vOf = [&](float y) { return (y + halfBody + radius) / total; };
  // Top cap from the pole down to the equator, then the bottom cap from its equator down.
  int rings = 0;
  for (int r = 0; r <= capRings; ++r, ++rings) {
    const float theta = 0.5f * kPi * float(r) / float(capRings);
    const float y = halfBody + std::cos(theta) * radius;
    AddRing(mesh, segments, y, std::sin(theta) * radius, std::cos(theta), std::sin(theta), vOf(y));
  }
  // The equator is added again at -halfBody, and the strip between the two equators is the
  // straight body.
  for (int r = 0; r <= capRings; ++r, ++rings) {
    const float theta = 0.5f * kPi + 0.5f * kPi * float(r) / float(capRings);
    const float y = -halfBody + std::cos(theta) * radius;
    const float around = r == capRings ? 0.0f : std::sin(theta);  // an exact pole
    AddRing(mesh, segments, y, around * radius, std::cos(theta), around, vOf(y));
  }
  JoinRings(mesh, 0, rings, segments);
  mesh.Finish();
  return mesh;
}

MeshData MakeCylinder(float radius, float height, int segments) {
  MeshData mesh;
  segments = std::max(segments, 3);
  const float half = height * 0.5f;
  AddRing(mesh, segments, half, radius, 0.0f, 1.0f, 1.0f);
  AddRing(mesh, segments, -half, radius, 0.0f, 1.0f, 0.0f);
  // Starting at vertex 0 relies on the wall rings being added before the discs.
  JoinRings(mesh, 0, 2, segments);
  AddDisc(mesh, segments, half, radius, 1.0f);
  AddDisc(mesh, segments, -half, radius, -1.0f);
  mesh.Finish();
  return mesh;
}

MeshData MakePlane(glm::vec2 size) {
  MeshData mesh;
  const glm::vec2 h = size * 0.5f;
  const glm::vec3 up(0, 1, 0);
  mesh.AddQuad({{-h.x, 0, h.y}, up, {0, 0}}, {{h.x, 0, h.y}, up, {size.x, 0}},
               {{h.x, 0, -h.y}, up, {size.x, size.y}}, {{-h.x, 0, -h.y}, up, {0, size.y}});
  mesh.Finish();
  return mesh;
}

MeshData MakeWedge(glm::vec3 size) {
  MeshData mesh;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 b0(-h.x, -h.y, -h.z), b1(h.x, -h.y, -h.z), b2(h.x, -h.y, h.z),
      b3(-h.x, -h.y, h.z), t2(h.x, h.y, h.z), t3(-h.x, h.y, h.z);
  const float slopeLength = std::sqrt(size.y * size.y + size.z * size.z);
  // Perpendicular to the slope's direction (0, size.y, size.z), facing up and toward -z. Height 3
  // and depth 4 give a slope length of 5 and the normal (0, 0.8, -0.6).
  const glm::vec3 slopeNormal = glm::normalize(glm::vec3(0.0f, size.z, -size.y));
  auto v = [](glm::vec3 p, glm::vec3 n, float u, float w) { return Vertex{p, n, {u, w}}; };
  const glm::vec3 down(0, -1, 0), back(0, 0, 1), right(1, 0, 0), left(-1, 0, 0);
  mesh.AddQuad(v(b0, down, 0, 0), v(b1, down, size.x, 0), v(b2, down, size.x, size.z),
               v(b3, down, 0, size.z));
  mesh.AddQuad(v(b3, back, 0, 0), v(b2, back, size.x, 0), v(t2, back, size.x, size.y),
               v(t3, back, 0, size.y));
  mesh.AddQuad(v(b0, slopeNormal, 0, 0), v(b1, slopeNormal, size.x, 0),
               v(t2, slopeNormal, size.x, slopeLength), v(t3, slopeNormal, 0, slopeLength));
  mesh.AddTriangle(v(b1, right, 0, 0), v(b2, right, size.z, 0), v(t2, right, size.z, size.y));
  mesh.AddTriangle(v(b0, left, size.z, 0), v(b3, left, 0, 0), v(t3, left, 0, size.y));
  mesh.Finish();
  return mesh;
}

MeshData MakeMeshData(MeshKind kind, glm::vec3 size, int coarse) {
  switch (kind) {
    case MeshKind::box:
      return MakeBox(size);
    case MeshKind::sphere:
      return MakeSphere(size.x * 0.5f, RoundSegments(kind, coarse), std::max(16 >> coarse, 4));
    case MeshKind::capsule:
      return MakeCapsule(size.x * 0.5f, std::max(size.y, size.x), RoundSegments(kind, coarse),
                         std::max(8 >> coarse, 2));
    case MeshKind::cylinder:
      return MakeCylinder(size.x * 0.5f, size.y, RoundSegments(kind, coarse));
    case MeshKind::plane:
      return MakePlane({size.x, size.z});
    case MeshKind::wedge:
      return MakeWedge(size);
  }
  return {};
}

std::shared_ptr<const Mesh> Mesh::Primitive(MeshKind kind, glm::vec3 size, int coarse) {
  using Key = std::tuple<int, long, long, long, int>;
  // Weak pointers let a mesh be freed when its last user drops it; lock() then fails and the next
  // call builds it again.
  static std::map<Key, std::weak_ptr<const Mesh>> cache;
  const Key key{int(kind), std::lround(size.x * 1e4f), std::lround(size.y * 1e4f),
                std::lround(size.z * 1e4f), coarse};
  if (auto found = cache[key].lock()) return found;
  auto made = std::make_shared<Mesh>(MakeMeshData(kind, size, coarse));
  // Set before the mesh is shared as const. The recursion below ends at 8 segments; shapes that
  // aren't round have 0 and never start it.
  made->segments_ = RoundSegments(kind, coarse);
  // The coarser versions are made with the shape, so that none is made mid-frame.
  if (made->segments_ > kFewestSegments) made->coarser_ = Primitive(kind, size, coarse + 1);
  std::shared_ptr<const Mesh> mesh = std::move(made);
  cache[key] = mesh;
  return mesh;
}

}  // namespace hop
