#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/render/Mesh.h"

namespace hop {
namespace {

struct MeshCase {
  const char* name;
  MeshKind kind;
  glm::vec3 size;
  bool closed;
};

void PrintTo(const MeshCase& c, std::ostream* os) {
  *os << c.name;
}

class Primitive : public testing::TestWithParam<MeshCase> {};

// Every generated primitive: unit normals, valid triangles that face away from the centre
// (a flipped winding would be culled and show the inside), and bounds matching the size.
TEST_P(Primitive, HasUnitNormalsOutwardTrianglesAndItsSize) {
  const MeshCase& c = GetParam();
  const MeshData mesh = MakeMeshData(c.kind, c.size);
  ASSERT_FALSE(mesh.vertices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  ASSERT_EQ(mesh.outlineNormals.size(), mesh.vertices.size());
  for (const Vertex& v : mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
  for (const glm::vec3& n : mesh.outlineNormals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);

  // Every primitive is convex: its faces all look away from any point inside, such as the
  // area-weighted middle of its surface.
  glm::vec3 inside(0.0f);
  float area = 0.0f;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
    const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
    const glm::vec3 d = mesh.vertices[mesh.indices[i + 2]].position;
    const float w = glm::length(glm::cross(b - a, d - a));
    inside += (a + b + d) / 3.0f * w;
    area += w;
  }
  inside /= area;

  int outward = 0, degenerate = 0;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
    const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
    const glm::vec3 d = mesh.vertices[mesh.indices[i + 2]].position;
    const glm::vec3 facing = glm::cross(b - a, d - a);
    if (glm::length(facing) < 1e-6f * area) {
      ++degenerate;  // sphere poles
      continue;
    }
    const glm::vec3 centroid = (a + b + d) / 3.0f;
    const glm::vec3 away = c.closed ? centroid - inside : glm::vec3(0, 1, 0);
    EXPECT_GT(glm::dot(facing, away), 0.0f) << "triangle " << i / 3 << " faces inward";
    // The stored normals agree with the winding.
    EXPECT_GT(glm::dot(facing, mesh.vertices[mesh.indices[i]].normal), 0.0f);
    ++outward;
  }
  EXPECT_GT(outward, degenerate);

  const glm::vec3 extent = mesh.boundsMax - mesh.boundsMin;
  const glm::vec3 expected = c.kind == MeshKind::sphere  ? glm::vec3(c.size.x)
                             : c.kind == MeshKind::plane ? glm::vec3(c.size.x, 0, c.size.z)
                             : c.kind == MeshKind::capsule || c.kind == MeshKind::cylinder
                                 ? glm::vec3(c.size.x, c.size.y, c.size.x)
                                 : c.size;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(extent[k], expected[k], 0.01f * c.size.x) << k;
  EXPECT_NEAR(glm::length(mesh.boundsMin + mesh.boundsMax), 0.0f, 1e-3f) << "not centred";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Primitive,
    testing::Values(MeshCase{"box", MeshKind::box, {2, 1, 3}, true},
                    MeshCase{"sphere", MeshKind::sphere, {1.5, 1.5, 1.5}, true},
                    MeshCase{"capsule", MeshKind::capsule, {0.6, 2, 0.6}, true},
                    MeshCase{"cylinder", MeshKind::cylinder, {1, 0.5, 1}, true},
                    MeshCase{"plane", MeshKind::plane, {4, 0, 2}, false},
                    MeshCase{"wedge", MeshKind::wedge, {1, 2, 3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A renderer swaps a small round shape for its coarser versions: each has fewer segments and
// triangles but the same bounds and outline normals for every vertex; flat shapes have none.
TEST_P(Primitive, CoarserVersionsKeepTheBoundsWithFewerTriangles) {
  const MeshCase& c = GetParam();
  const auto full = Mesh::Primitive(c.kind, c.size);
  const bool round = c.kind == MeshKind::sphere || c.kind == MeshKind::capsule ||
                     c.kind == MeshKind::cylinder;
  if (!round) {
    EXPECT_EQ(full->Coarser(), nullptr);
    return;
  }
  int steps = 0;
  for (const Mesh* m = full.get(); const Mesh* coarser = m->Coarser(); m = coarser, ++steps) {
    ASSERT_LT(steps, 4) << "the chain does not end";
    EXPECT_LT(coarser->segments(), m->segments());
    EXPECT_LT(coarser->indexCount(), m->indexCount());
    EXPECT_EQ(coarser->Coarser(), coarser->Coarser()) << "made again on each ask";
    const MeshData& d = coarser->data();
    EXPECT_EQ(d.outlineNormals.size(), d.vertices.size());
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(d.boundsMin[k], full->data().boundsMin[k], 1e-4f) << k;
      EXPECT_NEAR(d.boundsMax[k], full->data().boundsMax[k], 1e-4f) << k;
    }
  }
  EXPECT_GE(steps, 1);
}

TEST(Mesh, BoxHasFourCornersPerFaceAndOutlineNormalsThatCloseItsEdges) {
  const MeshData box = MakeBox({1, 1, 1});
  EXPECT_EQ(box.vertices.size(), 24u);
  EXPECT_EQ(box.indices.size(), 36u);
  // The three face vertices at a corner share one outline normal pointing out of the corner.
  for (std::size_t i = 0; i < box.vertices.size(); ++i) {
    const glm::vec3 diagonal = glm::normalize(box.vertices[i].position);
    EXPECT_NEAR(glm::dot(box.outlineNormals[i], diagonal), 1.0f, 1e-4f);
  }
}

TEST(Mesh, ShortCapsuleIsARoundBallAndPrimitivesAreShared) {
  const MeshData squat = MakeMeshData(MeshKind::capsule, {1, 0.2f, 1});
  for (const Vertex& v : squat.vertices) EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-4f);
  EXPECT_EQ(Mesh::Primitive(MeshKind::box, {1, 2, 3}), Mesh::Primitive(MeshKind::box, {1, 2, 3}));
  EXPECT_NE(Mesh::Primitive(MeshKind::box, {1, 2, 3}), Mesh::Primitive(MeshKind::box, {1, 2, 4}));
}

}  // namespace
}  // namespace hop
