#pragma once
// Body contacts: each rigid body of a ragdoll carries a ParteCorpo (impacts, rubber, trigger
// volumes); hands carry a Pegador (a grabber with a breakable joint); pickups are ItemPegavel.
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace hop {

class CompetidorIA;
class Controle;
class HingeJoint;
class PlayerRagdoll1;
class Rigidbody;

class ParteCorpo : public Behaviour {
 public:
  float velocidade = 0;
  float tempoMinimo = 0;
  Ref<Rigidbody> r;
  Ref<Controle> controle;
  Ref<PlayerRagdoll1> playerBody;
  Ref<CompetidorIA> competidor;

  static void Reflect(TypeBuilder<ParteCorpo>& t);
  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;
};

class Pegador : public Behaviour {
 public:
  int layerGrudar = 14;
  bool autoSoltarToque = false;
  float tempoNaoGruda = 0.5f;
  float timerNaoGruda = 0;
  static constexpr float kForcaQuebra = 6000;  // N and N·m a hold takes once the catch is over
  float tempoFirmar = 0.3f;                     // seconds of the catch, when the hold never breaks
  float timerFirmar = 0;
  bool conectado = false;
  Ref<HingeJoint> juntaAtual;
  Ref<GameObject> minhaParte;
  Event eventoConectar;
  Event eventoSoltar;
  Ref<Controle> controle;
  Ref<Rigidbody> corpo;

  static void Reflect(TypeBuilder<Pegador>& t);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void SoltarJunta();
  void CriaJunta(GameObject& outro);
  void LiberaMovimentoJunta(float quanto);
};

class ItemPegavel : public Behaviour {
 public:
  enum class Tipo { estrela, energia, checkpoint };
  Tipo tipo = Tipo::estrela;
  bool desligarDireto = true;
  float tempoDesativar = 1.5f;
  Ref<Controle> controle;

  static void Reflect(TypeBuilder<ItemPegavel>& t);
  void Start() override;
  void Pegar();

 private:
  Routine DesligaDepois();
  bool pego_ = false;  // taken: a body's other parts find it so while it waits to go off
};

}  // namespace hop

HOP_ENUM(hop::ItemPegavel::Tipo, estrela, energia, checkpoint)
