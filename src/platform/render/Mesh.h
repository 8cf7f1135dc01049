#pragma once
// Triangle meshes and the generated primitives every model in the game is built from.
// A primitive is centred on its local origin. UVs: flat-faced shapes (box, plane, wedge) use
// metres along each face, so a texture with scale 1 repeats once per metre; round shapes
// (sphere, capsule, cylinder) wrap u once around and run v from bottom (0) to top (1).
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/render/GpuHandle.h"

namespace hop {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

struct MeshData {
  std::vector<Vertex> vertices;
  // Triangles, counter-clockwise seen from outside.
  std::vector<std::uint32_t> indices;
  // Per vertex: the normals of every vertex at the same position averaged, so an outline hull
  // pushed out along them has no cracks at hard edges.
  std::vector<glm::vec3> outlineNormals;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  // Fills outlineNormals and the bounds from the vertices.
  void Finish();
  // Adds a triangle or a quad (corners in order around it) facing `normal`; the winding is
  // fixed up to face it, so callers list corners in either direction.
  void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
  void AddQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
};

enum class MeshKind { box, sphere, capsule, cylinder, plane, wedge };

// `size` is the primitive's bounding box in metres: box and wedge use all three axes; sphere:
// x is the diameter; capsule and cylinder: x is the diameter and y the whole height (a capsule
// shorter than its diameter is a sphere); plane: x by z, facing +y. The wedge is a ramp that
// rises from nothing at −z to full height at +z.
// `coarse` halves the segments around (and the rings) of round shapes that many times, down to
// a floor; other shapes ignore it.
[[nodiscard]] MeshData MakeMeshData(MeshKind kind, glm::vec3 size, int coarse = 0);

[[nodiscard]] MeshData MakeBox(glm::vec3 size);
[[nodiscard]] MeshData MakeSphere(float radius, int segments = 32, int rings = 16);
[[nodiscard]] MeshData MakeCapsule(float radius, float height, int segments = 24, int capRings = 8);
[[nodiscard]] MeshData MakeCylinder(float radius, float height, int segments = 32);
[[nodiscard]] MeshData MakePlane(glm::vec2 size);
[[nodiscard]] MeshData MakeWedge(glm::vec3 size);

// Mesh data plus its copy on the GPU, made by the render device when first drawn. As with
// textures, a program with one window for its whole run may have the vertices and triangles
// freed once uploaded (DropDataOnUpload); the bounds and the triangle count stay.
class Mesh {
 public:
  explicit Mesh(MeshData data) : data_(std::move(data)), indexCount_(data_.indices.size()) {}
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  [[nodiscard]] const MeshData& data() const { return data_; }
  // Of the triangles, also once their data is freed.
  [[nodiscard]] std::size_t indexCount() const { return indexCount_; }

  // For meshes uploaded after the call. Off by default.
  static void DropDataOnUpload(bool drop) { dropOnUpload_ = drop; }
  // Called by the render device once the mesh is on the GPU.
  void Uploaded() const {
    if (!dropOnUpload_) return;
    data_.vertices = {};
    data_.indices = {};
    data_.outlineNormals = {};
  }

  // Shared primitive meshes, one per kind, size and coarseness (sizes equal to 0.1 mm share one).
  [[nodiscard]] static std::shared_ptr<const Mesh> Primitive(MeshKind kind, glm::vec3 size,
                                                             int coarse = 0);

  // Round primitives: segments around the outline, and the same shape with half as many
  // (made with it), which a renderer draws when the shape is small on screen. Null when there
  // is no coarser one.
  [[nodiscard]] int segments() const { return segments_; }
  [[nodiscard]] const Mesh* Coarser() const { return coarser_.get(); }

  mutable GpuHandle gpu{GpuKind::mesh};  // owned by the render device

 private:
  static inline bool dropOnUpload_ = false;
  int segments_ = 0;  // 0: not a round primitive
  std::shared_ptr<const Mesh> coarser_;
  mutable MeshData data_;  // mutable so the device may free what it has uploaded
  std::size_t indexCount_;
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace hop
