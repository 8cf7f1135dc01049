/*
 * Keeps a path walker level with the crowd marker and records, for inspection, the distance and
 * path positions it worked with.
 */
#include "crowd/Guide.h"

#include "crowd/ControleJumper.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/puppet/SplinePath.h"

namespace hop {

HOP_COMPONENT(Guide)

void Guide::Reflect(TypeBuilder<Guide>& t) {
  t.Field("distanciaMarcador", &Guide::distanciaMarcador)
      .Field("velocidadeAtual", &Guide::velocidadeAtual)
      .Field("marcadorT", &Guide::marcadorT)
      .Field("walkerT", &Guide::walkerT);
}

void Guide::Start() {
  controle = Engine::Get().FindObjectOfType<ControleJumper>();
  walker = gameObject().GetComponent<SplineWalker>();
  // Read once, so the controller's marker must already be set when this runs.
  if (controle) marcador = controle->marcador;
  if (walker) velocidadeAtual = walker->speed;
}

void Guide::Update() {
  if (!marcador || !walker || !walker->spline) return;
  const vec3 g = transform().position(), m = marcador->transform().position();
  distanciaMarcador = glm::distance(vec2(g.x, g.z), vec2(m.x, m.z));
  marcadorT = walker->spline->NearestNormalized(m, 100);
  // Taken before the overwrite below, so it shows where the walker itself had got to.
  walkerT = walker->normalizedPosition;
  walker->normalizedPosition = marcadorT;
}

}  // namespace hop
