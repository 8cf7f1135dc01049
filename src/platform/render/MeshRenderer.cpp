/*
 * Lists the renderer's fields for reflection and picks the mesh to draw, a custom one first.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/render/RenderFields.h"

namespace hop {

HOP_COMPONENT(MeshRenderer)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("enabled", &MeshRenderer::enabled);
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("size", &MeshRenderer::size);
  t.Field("material", &MeshRenderer::material_);
}

MeshRef MeshRenderer::meshData() {
  if (custom_) return custom_;
  // Asks the shared cache only when kind or size changed; holding the result keeps it alive there.
  if (!primitive_ || primitiveKind_ != mesh || primitiveSize_ != size) {
    primitive_ = Mesh::Primitive(mesh, size);
    primitiveKind_ = mesh;
    primitiveSize_ = size;
  }
  return primitive_;
}

}  // namespace hop
