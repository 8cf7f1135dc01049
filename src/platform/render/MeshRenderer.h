#pragma once
// Draws a generated primitive (or a mesh set from code) with this renderer's own material.
// The object's transform places, turns and scales it; `size` is the primitive's own size
// before that (see MakeMeshData for what each axis means per kind).
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace hop {

class MeshRenderer : public Renderer {
 public:
  MeshKind mesh = MeshKind::box;
  vec3 size{1.0f};

  static void Reflect(TypeBuilder<MeshRenderer>& t);

  [[nodiscard]] std::span<Material> materials() override { return {&material_, 1}; }
  void SetMaterial(const Material& m) { material_ = m; }

  // The mesh drawn: the one set from code, else the primitive of `mesh` and `size`.
  [[nodiscard]] MeshRef meshData();
  // Draws this mesh instead of a primitive (null goes back to the primitive).
  void SetCustomMesh(MeshRef custom) { custom_ = std::move(custom); }

 private:
  Material material_;
  MeshRef custom_;
  MeshRef primitive_;
  MeshKind primitiveKind_ = MeshKind::box;
  vec3 primitiveSize_{0.0f};
};

}  // namespace hop
