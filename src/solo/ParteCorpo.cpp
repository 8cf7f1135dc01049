#include "solo/ParteCorpo.h"

#include <cmath>
#include <limits>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "solo/Controle.h"
#include "solo/PlayerRagdoll1.h"
#include "world/pools/PoolingCentral.h"

namespace hop {

HOP_COMPONENT(ParteCorpo)
HOP_COMPONENT(Pegador)
HOP_COMPONENT(ItemPegavel)

// ---- ParteCorpo ----

void ParteCorpo::Reflect(TypeBuilder<ParteCorpo>& t) {
  t.Field("velocidade", &ParteCorpo::velocidade).Field("tempoMinimo", &ParteCorpo::tempoMinimo);
}

void ParteCorpo::Awake() {
  controle = Engine::Get().FindObjectOfType<Controle>();
  r = gameObject().GetComponent<Rigidbody>();
  playerBody = gameObject().GetComponentInParent<PlayerRagdoll1>();
  competidor = nullptr;  // the AI competitor is not built yet
}

void ParteCorpo::Update() {
  if (tempoMinimo > 0) tempoMinimo -= Time::deltaTime();
}

void ParteCorpo::OnCollisionEnter(const Collision& collision) {
  const GameObject& outro = collision.gameObject();
  if (outro.CompareTag("Fundo")) return;
  if (r) velocidade = glm::length(r->velocity());
  if (velocidade >= 1.5f && velocidade < 3.5f && playerBody) playerBody->SomBatida();
  if (outro.CompareTag("Borracha") && tempoMinimo <= 0) {
    const vec3 v = r ? r->velocity() : vec3(0);
    Log("<color=green> <b> COLIDE BORRACHA: </b> </color>  {} velobate: ({}, {}, {})",
        gameObject().name, v.x, v.y, v.z);
    if (controle) controle->CorpoBateBorracha(v);
    if (playerBody) playerBody->SomBorracha();
    return;
  }
  if (controle && controle->caindo) {
    if (velocidade >= 3.5f && velocidade < 6) {
      if (controle->vibrar) Vibration::Vibrate(30);
      if (playerBody) playerBody->SomBatida();
    } else if (velocidade >= 6) {
      if (controle->vibrar) Vibration::Vibrate(60);
      if (playerBody) playerBody->SomBatida();
    }
  }
}

void ParteCorpo::OnTriggerEnter(Collider& other) {
  if (!controle || controle->modoJogo != Controle::ModoJogo::jumper) return;
  GameObject& volume = other.gameObject();
  if (volume.CompareTag("Pegavel")) {
    if (auto* item = volume.GetComponent<ItemPegavel>()) item->Pegar();
  } else if (volume.CompareTag("Saida")) {
    if (auto* a = volume.GetComponent<Animator>()) a->SetEnabled(true);
    controle->CompletaMapa();
  } else if (volume.CompareTag("Mortal")) {
    if (controle->vibrar) Vibration::Vibrate(100);
    controle->ReiniciaMapa();
  } else if (volume.CompareTag("Agua")) {
    if (controle->vibrar) Vibration::Vibrate(100);
    if (controle->pool && controle->pool->EfeitoSplashWater)
      controle->pool->EfeitoSplashWater->Criar(transform().position(), vec3(90, 0, 0));
    controle->MorreAgua();
  }
}

// ---- Pegador ----

void Pegador::Reflect(TypeBuilder<Pegador>& t) {
  t.Field("layerGrudar", &Pegador::layerGrudar)
      .Field("autoSoltarToque", &Pegador::autoSoltarToque)
      .Field("tempoNaoGruda", &Pegador::tempoNaoGruda)
      .Field("timerNaoGruda", &Pegador::timerNaoGruda)
      .Field("tempoFirmar", &Pegador::tempoFirmar)
      .Field("conectado", &Pegador::conectado)
      .Field("minhaParte", &Pegador::minhaParte)
      .Event("eventoConectar", &Pegador::eventoConectar)
      .Event("eventoSoltar", &Pegador::eventoSoltar)
      .Method("SoltarJunta", &Pegador::SoltarJunta)
      .Method("LiberaMovimentoJunta", &Pegador::LiberaMovimentoJunta);
}

void Pegador::Start() {
  corpo = gameObject().GetComponent<Rigidbody>();
  controle = Engine::Get().FindObjectOfType<Controle>();
}

void Pegador::Update() {
  if (timerNaoGruda > 0) timerNaoGruda -= Time::deltaTime();
  // The catch is over: from now on a hard enough pull tears the hold loose.
  if (timerFirmar > 0 && (timerFirmar -= Time::deltaTime()) <= 0 && juntaAtual &&
      std::isinf(juntaAtual->breakForce)) {
    juntaAtual->breakForce = kForcaQuebra;
    juntaAtual->breakTorque = kForcaQuebra;
  }
  // Torn loose (the joint broke and is gone): the hand holds nothing, as after a let-go.
  if (conectado && !juntaAtual) {
    Log("<> PEGADOR - JUNTA QUEBROU");
    SoltarJunta();
  }
  if (!autoSoltarToque) return;
  // The primary pointer is the first touch on a phone and the mouse on a desktop: a press of it
  // is a new touch.
  const bool toque = (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::began) ||
                     (Input::touchCount() == 0 && Input::GetMouseButtonDown(0));
  const bool espaco = Input::touchCount() == 0 && Input::GetKeyDown(Key::space);
  if (toque || espaco) SoltarJunta();
}

void Pegador::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (timerNaoGruda > 0) {
    Log("<> PEGADOR DETECTA: (NAO GRUDA) {}", o.name);
    return;
  }
  if (o.layer != layerGrudar) return;
  // Dead, or past the exit, the body holds on to nothing: no tap would come to let it go.
  if (controle && controle->modoJogo != Controle::ModoJogo::jumper) return;
  Log("<P> PEGADOR DETECTA: {} Layer Grudar: {}", o.name, layerGrudar);
  if (!conectado) CriaJunta(o);
}

void Pegador::CriaJunta(GameObject& outro) {
  Log("<> PEGADOR : CRIA JUNTA : {}", outro.name);
  conectado = true;
  GameObject& parte = minhaParte ? *minhaParte : gameObject();
  HingeJoint& junta = parte.AddComponent<HingeJoint>();
  // The catch stops the whole swinging body at the hand in a step or two: 6-25 kN for a body
  // that comes in fast or falling, over the hold's limit, while hanging loads it 2-4 kN. The
  // hold does not break until the catch is over.
  junta.breakForce = std::numeric_limits<float>::infinity();
  junta.breakTorque = std::numeric_limits<float>::infinity();
  timerFirmar = tempoFirmar;
  junta.axis = vec3(1, 1, 1);
  junta.connectedBody = nullptr;  // held at its place in the world
  juntaAtual = &junta;
  if (controle) controle->PegadorAgarrou(gameObject(), outro);
  eventoConectar.Invoke();
}

void Pegador::SoltarJunta() {
  const bool segurava = conectado;
  timerNaoGruda = tempoNaoGruda;
  if (juntaAtual) Destroy(*juntaAtual);
  conectado = false;
  eventoSoltar.Invoke();
  Log("<> PEGADOR - SOLTA JUNTA !");
  if (segurava && controle) controle->PegadorSoltou(gameObject());
}

void Pegador::LiberaMovimentoJunta(float /*quanto*/) {
  if (juntaAtual) {
    juntaAtual->breakForce = 1000;
    juntaAtual->breakTorque = 1000;
  }
  Log("<> PEGADOR - LiberaMovimentoJunta !");
}

// ---- ItemPegavel ----

void ItemPegavel::Reflect(TypeBuilder<ItemPegavel>& t) {
  t.Field("tipo", &ItemPegavel::tipo)
      .Field("desligarDireto", &ItemPegavel::desligarDireto)
      .Field("tempoDesativar", &ItemPegavel::tempoDesativar)
      .Method("Pegar", &ItemPegavel::Pegar);
}

void ItemPegavel::Start() {
  controle = Engine::Get().FindObjectOfType<Controle>();
}

void ItemPegavel::Pegar() {
  // Every part of a body reports its own entry; the first one takes the pickup.
  if (pego_) return;
  pego_ = true;
  Log("ITEM> {} Pegar ...", gameObject().name);
  if (controle) {
    if (tipo == Tipo::checkpoint) controle->PegouCheckpoint(transform().position());
    if (tipo == Tipo::estrela) controle->PegouEstrela(1, transform().position());
  }
  if (desligarDireto)
    gameObject().SetActive(false);
  else
    StartRoutine(DesligaDepois());
}

Routine ItemPegavel::DesligaDepois() {
  co_await EndOfFrame();
  co_await WaitSeconds(tempoDesativar);
  gameObject().SetActive(false);
}

}  // namespace hop
