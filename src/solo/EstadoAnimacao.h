#pragma once
// Animator state hooks of the ragdoll characters: attached to animator states by name in the
// controller data, called on the state's entry (and update/exit where they do anything).
#include "platform/core/Reflect.h"

namespace hop {

class SetarIdle : public Behaviour {
 public:
  bool setaIdleEntrar = false;
  bool sairIdleEntrar = false;
  bool gerarRandomEntrar = false;
  int randomMaximo = 4;
  static void Reflect(TypeBuilder<SetarIdle>& t);
  void OnStateEnter(Animator& animator, const AnimatorStateInfo& info) override;
};

class FillRandom : public Behaviour {
 public:
  int randomMax = 4;
  static void Reflect(TypeBuilder<FillRandom>& t);
  void OnStateEnter(Animator& animator, const AnimatorStateInfo& info) override;
};

class DesligaEntrar : public Behaviour {
 public:
  void OnStateEnter(Animator& animator, const AnimatorStateInfo& info) override;
};

// Both hooks are empty by design; they exist so controller data can name them.
class AdicionaForca : public Behaviour {};
class AnimacaoGeral : public Behaviour {};

}  // namespace hop
