/*
 * Fills a fixed list with inactive instances once, from Start or from the first request, and then
 * serves requests by scanning that list. No separate record of use is kept: a copy's active state
 * in the scene decides.
 */
#include "world/pools/PoolObjs.h"

#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(PoolObjs)

void PoolObjs::Reflect(TypeBuilder<PoolObjs>& t) {
  t.Field("uso", &PoolObjs::uso)
      .Field("quem", &PoolObjs::quem)
      .Field("quantos", &PoolObjs::quantos)
      .Field("parent", &PoolObjs::parent)
      .Field("instancias", &PoolObjs::instancias);
}

bool PoolObjs::Validate(std::string& why) const {
  if (quantos < 0) return why = "quantos must not be negative", false;
  return true;
}

void PoolObjs::Start() {
  Encher();
}

void PoolObjs::Encher() {
  if (cheio_) return;
  // Set before the work, so an empty template or a failed copy is not tried again at each request.
  cheio_ = true;
  instancias.clear();
  if (quem.empty()) {
    if (quantos > 0) LogWarning("PoolObjs '{}': no template to copy", gameObject().name);
    return;
  }
  Engine& engine = Engine::Get();
  // A negative quantos, which Validate refuses, would become a huge size in this cast.
  instancias.reserve(static_cast<size_t>(quantos));
  for (int i = 0; i < quantos; ++i) {
    GameObject* copia = engine.Instantiate(quem);
    if (!copia) return;  // the loader has said why; the pool stays as large as it got
    copia->SetActive(false);
    if (parent) copia->transform().SetParent(&parent->transform(), true);
    instancias.emplace_back(copia);
  }
}

GameObject* PoolObjs::Criar(vec3 posicao, vec3 euler) {
  Encher();
  for (const Ref<GameObject>& ref : instancias) {
    GameObject* copia = ref.Get();
    if (!copia || copia->activeInHierarchy()) continue;
    // Placed before it is switched on, so code that runs on activation already sees the new
    // position.
    copia->transform().SetPositionAndRotation(posicao, EulerDegrees(euler));
    copia->SetActive(true);
    return copia;
  }
  return nullptr;
}

}  // namespace hop
