#pragma once
// One pool of a short visual effect. When it starts it makes `quantos` copies of the template
// `quem`, switched off; `Criar` hands out the first idle copy (one not active in the scene),
// placed and switched on, and the copy's PoolDesliga switches it off again after its lifetime.
// The pool never grows: nothing is created or destroyed while playing.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace hop {

class PoolObjs : public Behaviour {
 public:
  std::string uso = "NomeApoio";            // what the pool is for, for the scene's author
  TemplateRef quem;                         // template of the effect
  int quantos = 0;                          // copies made at start
  std::vector<Ref<GameObject>> instancias;  // the copies, in creation order
  Ref<GameObject> parent;                   // optional parent of the copies

  static void Reflect(TypeBuilder<PoolObjs>& t);
  bool Validate(std::string& why) const override;

  void Start() override;

  // The first idle copy, at world position `posicao` turned by the Euler angles `euler`
  // (degrees), switched on; null when every copy is in use.
  GameObject* Criar(vec3 posicao, vec3 euler);

  // Makes the copies, once per scene; a caller that asks before this pool has started gets its
  // copies made first.
  void Encher();

 private:
  bool cheio_ = false;
};

}  // namespace hop
