/*
 * Adds velocity times frame time to an offset each frame and writes it to one material slot of the
 * renderer that Start looked up.
 */
#include "world/fx/MaterialMove.h"

#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(MaterialMove)

void MaterialMove::Reflect(TypeBuilder<MaterialMove>& t) {
  t.Field("rend", &MaterialMove::rend);
  t.Field("materialIndex", &MaterialMove::materialIndex);
  t.Field("velocidade", &MaterialMove::velocidade);
  t.Field("finalOffset", &MaterialMove::finalOffset);
}

void MaterialMove::Start() {
  rend = gameObject().GetComponent<Renderer>();
}

void MaterialMove::Update() {
  // Advanced before the checks below, so the offset goes on growing while there is no renderer or
  // the index is out of range.
  finalOffset += velocidade * Time::deltaTime();
  if (!rend) return;
  const auto materials = rend->materials();
  // The negative test must come before the cast to size_t further down, which would turn -1 into a
  // huge index.
  if (materialIndex < 0 || materialIndex >= int(materials.size())) {
    LogWarningOnce("MaterialMove.index",
                   fmt::format("MaterialMove on {}: the renderer has no material {}",
                               gameObject().name, materialIndex));
    return;
  }
  materials[std::size_t(materialIndex)].SetTextureOffset("_MainTex", finalOffset);
}

}  // namespace hop
