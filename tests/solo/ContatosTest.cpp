// Body contacts: pickups taken by a body part, and the hand's grabber with its pause.
#include <gtest/gtest.h>

#include <cmath>

#include "CorpoFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/BehaviourPuppet.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

struct ItemCase {
  const char* name;
  const char* tipo;
  bool desligarDireto;
  int estrelas;     // added to the balance
  bool checkpoint;  // moves the checkpoint to the pickup
};
void PrintTo(const ItemCase& c, std::ostream* os) {
  *os << c.name;
}

struct Item : CorpoFixture, ::testing::WithParamInterface<ItemCase> {};

// The pelvis enters a pickup: a star adds one to the stored balance, a checkpoint moves the
// respawn point to the pickup, energy does nothing; then the pickup goes off, at once or
// 1.5 s later, and is taken only once meanwhile.
TEST_P(Item, APickupActsOnceAndSwitchesOff) {
  const ItemCase& c = GetParam();
  Cena({Chao(), Volume("Item", "Pegavel",
                       json::array({{{"type", "ItemPegavel"},
                                     {"tipo", c.tipo},
                                     {"desligarDireto", c.desligarDireto}}}))});
  const int antes = ctl->estrelas;
  const vec3 longe(99, 99, 99);
  ctl->posicaoCheckPoint = longe;
  ctl->tempoPronto = 0;
  const vec3 onde = Pelvis().position();
  Coloca("Item", onde);
  LogCapture cap;
  Passo();

  EXPECT_TRUE(cap.Contains("ITEM> Item Pegar ..."));
  EXPECT_EQ(ctl->estrelas, antes + c.estrelas);
  EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", 0), c.estrelas ? ctl->estrelas : 0);
  if (c.checkpoint)
    EXPECT_NEAR(glm::distance(ctl->posicaoCheckPoint, onde), 0, 1e-4f);
  else
    EXPECT_EQ(ctl->posicaoCheckPoint, longe);
  GameObject& item = Objeto("Item");
  EXPECT_EQ(item.activeSelf(), !c.desligarDireto);
  if (!c.desligarDireto) {
    Passo(70);  // 1.4 s, the part still inside
    EXPECT_TRUE(item.activeSelf());
    Passo(10);
    EXPECT_FALSE(item.activeSelf());
  }
  EXPECT_EQ(ctl->estrelas, antes + c.estrelas);
}

INSTANTIATE_TEST_SUITE_P(Contatos, Item,
                         ::testing::Values(ItemCase{"Star", "estrela", true, 1, false},
                                           ItemCase{"StarSwitchedOffLater", "estrela", false, 1,
                                                    false},
                                           ItemCase{"Checkpoint", "checkpoint", true, 0, true},
                                           ItemCase{"Energy", "energia", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InteiroCase {
  const char* name;
  bool desligarDireto;
};
void PrintTo(const InteiroCase& c, std::ostream* os) {
  *os << c.name;
}

struct CorpoInteiro : CorpoFixture, ::testing::WithParamInterface<InteiroCase> {};

// The shipped character has a ParteCorpo on each of its 14 parts: a star the whole body stands
// in is still one star, also while it waits to switch off.
TEST_P(CorpoInteiro, APickupCountsOnceForTheWholeBody) {
  UsaPersonagemReal();
  json item = Volume(
      "Item", "Pegavel",
      json::array({{{"type", "ItemPegavel"}, {"desligarDireto", GetParam().desligarDireto}}}));
  item["components"][0]["size"] = {1, 2, 1};
  Cena({Chao(), item});
  const int antes = ctl->estrelas;
  Coloca("Item", {0, 1, 0});
  Passo(80);  // until it is off
  EXPECT_FALSE(Objeto("Item").activeSelf());
  EXPECT_EQ(ctl->estrelas, antes + 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", 0), antes + 1);
}

INSTANTIATE_TEST_SUITE_P(Contatos, CorpoInteiro,
                         ::testing::Values(InteiroCase{"SwitchedOffAtOnce", true},
                                           InteiroCase{"SwitchedOffLater", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BatidaCase {
  const char* name;
  float velocidade;  // of the part as the collision begins, m/s
  bool caindo, vibrar;
  const char* tag;  // of what it hits
  int vibracao;     // ms, 0 for none
};
void PrintTo(const BatidaCase& c, std::ostream* os) {
  *os << c.name;
}

struct Batida : CorpoFixture, ::testing::WithParamInterface<BatidaCase> {};

// Only a falling body's hard blows vibrate: 30 ms from 3.5 m/s, 60 ms from 6; the background
// is ignored altogether; rubber bounces instead, unless the part bounced just now.
TEST_P(Batida, HardBlowsDuringAFallVibrate) {
  const BatidaCase& c = GetParam();
  json alvo = Caixa("Alvo", {0, 5, 3}, {1, 1, 1}, c.tag);
  Cena({Chao(), alvo});
  ParteCorpo& parte = *Pelvis().gameObject().GetComponent<ParteCorpo>();
  if (std::string(c.tag) == "Borracha") parte.tempoMinimo = 0.3f;  // bounced a moment ago
  ctl->caindo = c.caindo;
  ctl->vibrar = c.vibrar;
  Pelvis().SetVelocity(vec3(0, -c.velocidade, 0));
  Collision batida;
  batida.collider = Objeto("Alvo").GetComponent<Collider>();
  batida.thisCollider = Pelvis().gameObject().GetComponent<Collider>();
  parte.velocidade = 1.25f;
  Vibration::Clear();
  LogCapture cap;
  parte.OnCollisionEnter(batida);
  const auto v = Vibration::LastVibrations();
  ASSERT_EQ(v.size(), c.vibracao ? 1u : 0u);
  if (c.vibracao) {
    EXPECT_EQ(v[0].milliseconds, c.vibracao);
  }
  EXPECT_FLOAT_EQ(parte.velocidade, std::string(c.tag) == "Fundo" ? 1.25f : c.velocidade);
  EXPECT_FALSE(cap.Contains("COLIDE BORRACHA"));
}

INSTANTIATE_TEST_SUITE_P(
    Contatos, Batida,
    ::testing::Values(BatidaCase{"SoftWhileFalling", 2, true, true, "Untagged", 0},
                      BatidaCase{"AtThreeAndAHalf", 3.5f, true, true, "Untagged", 30},
                      BatidaCase{"JustBelowSix", 5.9f, true, true, "Untagged", 30},
                      BatidaCase{"AtSix", 6, true, true, "Untagged", 60},
                      BatidaCase{"HardButNotFalling", 8, false, true, "Untagged", 0},
                      BatidaCase{"VibrationOff", 8, true, false, "Untagged", 0},
                      BatidaCase{"TheBackground", 8, true, true, "Fundo", 0},
                      BatidaCase{"RubberJustAfterABounce", 8, true, true, "Borracha", 60}),
    [](const auto& info) { return std::string(info.param.name); });

// A grabbable object (layer 14) reaching the hand's trigger, just clear of the hand itself.
json Beiral() {
  json b = Caixa("Beiral", {0, 20, 0}, {0.3f, 0.3f, 0.3f});
  b["layer"] = 14;
  return b;
}

struct Pegar : CorpoFixture {
  vec3 mao{0};
  int conectou = 0, soltou = 0;

  void Prepara() {
    Cena({Chao(), Beiral()});
    mao = Objeto("Boneco/Puppet/MaoD").transform().position();
    Mao().eventoConectar.AddListener([this] { ++conectou; });
    Mao().eventoSoltar.AddListener([this] { ++soltou; });
  }
  // The ledge reaches into the grabber's trigger (0.1 m) but not the hand's sphere (0.05 m).
  void Encosta() {
    Coloca("Beiral", mao + vec3(0.22f, 0, 0));
    Passo();
  }
  void Afasta() {
    Coloca("Beiral", {0, 20, 0});
    Passo();
  }
  [[nodiscard]] HingeJoint* Junta() const {
    return Objeto("Boneco/Puppet/MaoD").GetComponent<HingeJoint>();
  }
};

// A grab holds the hand in the world with a breakable hinge and hangs the character; after a
// release the hand grabs nothing for half a second.
TEST_F(Pegar, AGrabHangsTheCharacterAndAReleasePausesTheHand) {
  Prepara();
  LogCapture cap;
  Encosta();
  EXPECT_TRUE(cap.Contains("<P> PEGADOR DETECTA: Beiral Layer Grudar: 14"));
  EXPECT_TRUE(cap.Contains("Pegador Agarrou : Pegador em: Beiral"));
  HingeJoint* junta = Junta();
  ASSERT_NE(junta, nullptr);
  EXPECT_EQ(Mao().juntaAtual.Get(), junta);
  // The catch never breaks the hold; once it is over, the hold takes 6000 N.
  EXPECT_TRUE(std::isinf(junta->breakForce));
  EXPECT_TRUE(std::isinf(junta->breakTorque));
  EXPECT_EQ(junta->axis, vec3(1, 1, 1));
  EXPECT_FALSE(junta->connectedBody);
  EXPECT_TRUE(Mao().conectado);
  EXPECT_EQ(conectou, 1);
  EXPECT_EQ(ctl->estado, Estado::pendurado);
  EXPECT_FALSE(ctl->balanceBehaviour->enabled);
  EXPECT_FALSE(ctl->fallBehaviour->enabled);
  Passo();
  EXPECT_EQ(Anim().state, "Pendurado");
  Passo(15);  // 0.35 s after the grab
  ASSERT_EQ(Junta(), junta);
  EXPECT_FLOAT_EQ(junta->breakForce, 6000);
  EXPECT_FLOAT_EQ(junta->breakTorque, 6000);

  Mao().LiberaMovimentoJunta(1);
  EXPECT_FLOAT_EQ(junta->breakForce, 1000);
  EXPECT_FLOAT_EQ(junta->breakTorque, 1000);

  Mao().SoltarJunta();
  EXPECT_TRUE(cap.Contains("<> PEGADOR - SOLTA JUNTA !"));
  EXPECT_FALSE(Mao().conectado);
  EXPECT_EQ(soltou, 1);
  Afasta();
  EXPECT_EQ(Junta(), nullptr);

  Passo(13);  // 0.3 s after the release
  cap.Clear();
  Encosta();
  EXPECT_TRUE(cap.Contains("<> PEGADOR DETECTA: (NAO GRUDA) Beiral"));
  EXPECT_FALSE(cap.Contains("CRIA JUNTA"));
  EXPECT_EQ(Junta(), nullptr);
  EXPECT_FALSE(Mao().conectado);

  Afasta();
  Passo(10);  // past the pause
  Encosta();
  EXPECT_NE(Junta(), nullptr);
  EXPECT_EQ(conectou, 2);
}

// Dead, or past the exit, the body grabs nothing: no tap would come to let it go again.
TEST_F(Pegar, OnceTheRunIsOverTheHandGrabsNothing) {
  Prepara();
  ctl->modoJogo = Controle::ModoJogo::finalizando;
  Encosta();
  EXPECT_EQ(Junta(), nullptr);
  EXPECT_FALSE(Mao().conectado);
  EXPECT_NE(ctl->estado, Estado::pendurado);
}

// Broken by a pull beyond its limit, the joint is gone and the hand lets go as after a release:
// the hang is over, and the hand grabs again once its half second has passed.
TEST_F(Pegar, ABrokenJointLetsGoOfTheHold) {
  Prepara();
  Encosta();
  ASSERT_NE(Junta(), nullptr);
  Junta()->breakForce = 50;
  Rigidbody& corpoMao = *Objeto("Boneco/Puppet/MaoD").GetComponent<Rigidbody>();
  corpoMao.AddForce(vec3(0, 0, 5), ForceMode::VelocityChange);
  Passo(2);
  EXPECT_EQ(Junta(), nullptr);
  EXPECT_FALSE(Mao().juntaAtual);
  EXPECT_FALSE(Mao().conectado);
  EXPECT_EQ(soltou, 1);
  EXPECT_NE(ctl->estado, Estado::pendurado);

  corpoMao.SetVelocity(vec3(0));
  corpoMao.SetPosition(mao);
  Afasta();
  Passo(25);  // past the half second
  LogCapture cap;
  Encosta();
  EXPECT_TRUE(cap.Contains("CRIA JUNTA"));
  EXPECT_NE(Junta(), nullptr);
}

}  // namespace
}  // namespace hop::test
