#pragma once
// The solo-run controller: finds the ragdoll and the scene's collaborators, runs the map
// clock, the star balance and the checkpoint, rates the run at the exit, and drives the
// character from taps. Split by concern:
//   Controle.cpp            start, frame work, clock, completion, scene changes, tutorial, keys
//   ControleLocomocao.cpp   the per-frame locomotion step (sensing, falls, turning, taps)
//   ControlePulo.cpp        jumping, cancelling, step climbing, falling, landing, pin ramps
//   ControleFisica.cpp      physics-step and late work, contact reactions, death and respawn
#include <string>
#include <vector>

#include "menus/ControleMenuMain.h"
#include "menus/ControleMenus.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/puppet/Puppet.h"

namespace hop {

class Animator;
class AnalyticsCentral;
class AudioSource;
class BehaviourFall;
class BehaviourPuppet;
class CameraControl;
class CharacterAnim;
class GoogleAds;
class InfoSave;
class MenuMain;
class Menus;
class Pegador;
class PlayerRagdoll1;
class PoolingCentral;
class Rigidbody;
namespace ui {
class Text;
}

class Controle : public Behaviour,
                 public ControleMenus,
                 public ControleMenuMain,
                 public CharacterBodyOwner {
 public:
  enum class ModoJogo { jumper, menu, finalizando };
  enum class Estado {
    pronto,
    alinhando,
    correndo,
    pulando,
    caindo,
    levantando,
    subindo,
    descendo,
    degrau,
    morto,
    comemorando,
    pendurado,
    renasce
  };

  // ---- run (configuration and references) ----
  ModoJogo modoJogo = ModoJogo::jumper;
  Estado estado = Estado::pronto;
  bool vibrar = true;
  Ref<GameObject> player;
  std::vector<TemplateRef> modelos;  // template n is the character of catalogue entry n-1
  std::vector<std::string> somEstrelas;
  Ref<GameObject> mensagemObj;
  Ref<GameObject> fadeOut;
  Ref<ui::Text> debug1, debug2, debug3;

  // ---- run progress ----
  int numeroMapaAtual = 0;
  int maiorMapa = 1;
  int ultimoMapaJogado = 1;
  int estrelas = 0;
  int modeloAtual = 1;
  vec3 posicaoCheckPoint{0};
  int totalQuedas = 0;
  int totalPulos = 0;
  float mileSegundos = 0;
  int segundos = 0;
  int minutos = 0;
  int segundosTotal = 0;
  float distanciaSaidaInicial = 0;
  float distanciaSaida = 1000;
  bool estrelaExtra1 = false;
  bool estrelaExtra2 = false;
  // Stars the rating earned that the summary has not counted in yet: whatever leaves the
  // summary early (a scene change, a new character) credits them at once.
  int estrelasPendentes = 0;
  float fundoMortal = -1e9f;  // height of the lowest deadly volume's middle, found at start
  int tutorialAtivo = 0;
  int tutorialClicks = 0;

  // ---- locomotion ----
  LayerMask layerChao{~0u};  // ground, walls and steps: every ray of the locomotion step
  float anguloOlhar = 180;
  float anguloDiferenca = 0;
  float turnSpeed = 50;
  float giroMaximo = 600;  // degrees per second the character may turn at most
  float timerAlinhado = 0;
  bool alinhado = false;
  float timerTouch = 0.1f;
  float timerTouchAtual = 0;
  float tempoGuardaToque = 1.0f;  // s a tap waits for a body that cannot act on it yet
  float toqueGuardado = 0;        // s the oldest waiting tap has left; 0 for none
  // Taps waiting for the body, oldest first (a few: tapped twice while getting up, it turns,
  // then runs).
  struct ToqueEsperando {
    float resta = 0;  // s
    vec2 onde{0};
  };
  std::vector<ToqueEsperando> toquesEsperando;
  float velocidadeQueda = 0;
  float distanciaCorpo = 0;
  Ref<GameObject> chaoObj;
  float alturaCharacter = 0;
  float alturaPelvis = 0;
  bool grounded = false;
  bool plataforma = false;
  float margemExtra = 0;
  bool vibrarChao = false;
  vec3 velocidadePreQueda{0};
  bool obstaculoFrente = false;
  Ref<GameObject> frenteObj;
  float frenteDistancia = 0;
  vec3 frenteNormal{0};
  bool percebeQueda = false;
  Ref<GameObject> quedaObj;
  float quedaDistancia = 0;
  vec3 quedaNormal{0};
  bool degrauFrente = false;
  float topoDegrau = 0;  // height of the top of the step last seen ahead
  float distanciaDegrau = 0.4f;  // m from the body to the face of that step
  bool subidaFrente = false;
  bool aprontando = false;
  float tempoAnimacaoAtual = 0;
  bool aplicouDegrau = false;
  float tempoPronto = 0;

  // ---- jump ----
  int lado = 1;
  vec3 forcaPularSimples{10000, 15000, 0};
  vec2 timeAplicaForca{0, 0};
  float airPinPower = 0.3f;
  float normalPinPower = 0.9f;
  bool pulando = false;
  bool cancelaPulo = false;
  int geracaoPulo = 0;  // counts the jump routines started; only the latest one acts
  bool modoAr = false;
  bool caindo = false;
  bool puppetEstavel = true;

  // ---- physics step ----
  float velocidadeAlinhaProfundidade = 1.5f;
  float posicaoZPadrao = 0;
  vec3 velocidadeAjuste{0};
  vec3 chaoUltimaPos{0};
  vec3 chaoVelo{0};
  vec3 animationMovement{0};

  // ---- the character body's motion ----
  // One owner moves the character body, once each physics step, in this order of priority:
  //   1. a velocity that is imposed (the rubber throw for its four steps, the air follow) or an
  //      impulse that goes in (the jump): a placement never cancels them;
  //   2. the puppet's placement while its behaviours hold the ragdoll (lying, getting up);
  //   3. the sum of the small moves of the step: depth correction, platform carry, step lift
  //      and the step's root motion, as one move.
  // In flight (from the take-off or a throw until the landing has braked to a stop, or a fall)
  // the ragdoll's own lag behind the jump is no knock: the balance behaviour is off and no
  // placement happens.
  bool voando = false;
  bool impulsoNestePasso = false;  // the jump's impulse went in this physics step
  int passosLancamento = 0;        // physics steps of the throw still to impose
  vec3 movimentoDegrau{0};         // the step's root motion of the frames since the last step
  // Touching down, the character does not stop dead under the ragdoll that still flies on: it
  // slides on with the pelvis's pace and brakes to a stop over this long, so that the pins can
  // hold the body on its feet.
  float tempoFreio = 0.3f;  // s
  float freioRestante = 0;
  // Braked, the flight ends (the balance comes back) once the ragdoll has caught up with its
  // pose, or this long after the touch-down at most: a good landing stays on its feet, while a
  // body still far from its pose by then has landed badly and falls.
  float tempoMaximoPouso = 0.8f;  // s
  float pousoRestante = 0;
  bool quedaPousou = false;  // the falling body lies on the ground; its animation has landed
  vec3 velocidadeFreio{0};

  // ---- found at start ----
  Ref<Menus> menus;
  Ref<MenuMain> menuMain;
  Ref<CameraControl> cameraControl;
  Ref<AnalyticsCentral> analyticsCentral;
  Ref<PoolingCentral> pool;
  Ref<AudioSource> som;
  Ref<GameObject> saidaObj;
  Ref<Puppet> puppet;
  Ref<BehaviourFall> fallBehaviour;
  Ref<BehaviourPuppet> balanceBehaviour;
  Ref<Animator> animator;
  Ref<Rigidbody> corpo;  // the character body: the rigid body on the animator's object
  Ref<CharacterAnim> characterAnim;
  Ref<PlayerRagdoll1> playerRagdoll;
  Ref<Rigidbody> pelvis, cabeca, maoDireita, maoEsquerda;
  Ref<GameObject> posTesteQueda;
  Ref<GameObject> lookAtHelper;
  Ref<Pegador> pegadorDireito, pegadorEsquerdo;

  static void Reflect(TypeBuilder<Controle>& t);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Part of the run (Controle.cpp)
  void PegouEstrela(int quanto) override;
  void PegouEstrela(int quanto, vec3 posicao);
  void GastouEstrelas(int quanto) override;
  void PegouCheckpoint(vec3 posicao);
  void MudarModeloPlayer(int qual) override;
  void MensagemGeral(const std::string& mensagem) override;
  void ArrumaUI(int icone);
  void AtualizaUILevel() override;
  void CompletaMapa();
  void MenuFimFase();
  void Reload();
  void LoadProximoMapa();
  void FinalizouJogo();
  void MenuPause() override;
  void BotaoContinuar() override;
  void BotaoReiniciar() override;
  void BotaoRepetirFase() override;
  void BotaoProximaFase() override;
  void BotaoMenu() override;
  // For the main menu, the shop and the daily reward (ControleMenuMain).
  [[nodiscard]] int EstrelasAtuais() const override { return estrelas; }
  [[nodiscard]] int MaiorMapa() const override { return maiorMapa; }
  [[nodiscard]] int ModeloAtual() const override { return modeloAtual; }
  [[nodiscard]] std::string CaminhoModelo(int qual) const override;
  [[nodiscard]] bool VibrarLigado() const override { return vibrar; }
  void SetVibrar(bool ligado) override { vibrar = ligado; }
  void MostraFade() override;
  void EfeitoConfete() override;
  void SegurarJogo(bool segurar) override;
  void BotaoEscolheMapa(int numero) override;
  void BotaoJogarUltimoMapa();
  void SetTimeScale(float quanto);
  void AtivaTutorial1();
  void DesativaTutorial();
  void SomEstrela();
  void AtualizaReferencia();

  // Locomotion (ControleLocomocao.cpp)
  void ControleJumperUpdate();

  // Jump, fall and landing (ControlePulo.cpp)
  void PularDireita();
  void PularEsquerda();
  void CancelaPulo();
  void SubirDegrau();
  void IniciarQueda();
  void Aterrissar();
  void Aprontar();
  void ModoNormalPin();
  void ModoArUnpinned();

  // Physics step and reactions (ControleFisica.cpp)
  void CorpoDescolou();
  void CorpoBateBorracha(vec3 veloBate);
  void PegadorAgarrou(GameObject& quem, GameObject& onde);
  // A hand let go; once no hand of the body holds anything, the hanging body falls.
  void PegadorSoltou(GameObject& quem);
  void PenduradoSubir();
  void MorreAgua();
  void ReiniciaMapa();
  void PuppetLoseBalance();
  void PuppetLoseBalanceFromPuppet();
  void PuppetEndFalling();
  void PuppetLevantar();
  void PuppetEstavel();

  // The puppet's placement of the character body (CharacterBodyOwner).
  void PlaceCharacterBody(Rigidbody& body, vec3 position, quat rotation) override;

  // Pin weight of the puppet, 0 when there is none.
  [[nodiscard]] float pinWeight() const;
  void SetPinWeight(float w);

 private:
  Routine CompletaMapaTempo();
  Routine FinalizouJogoTempo();
  Routine ForcaPular();
  Routine VoltaPinForca(float alvo);
  Routine BorrachaAplica(vec3 velo);
  Routine ReiniciaMapaTempo();
  void CreditaEstrela();
  void CreditaEstrelasPendentes();
  void Pular(float angulo, int novoLado);
  void Voo(bool emVoo);
  void TeclasDesenvolvimento();
  void AvancaRelogio(float dt);
  void SetTrigger(const char* name);
  void ResetTrigger(const char* name);
  void SetFloat(const char* name, float v);
  void Vibrar(int ms) const;
  [[nodiscard]] vec3 PosicaoCorpo() const;
  [[nodiscard]] vec3 PosicaoPelvis() const;
  [[nodiscard]] vec3 VelocidadePelvis() const;
  void MoveCorpo(vec3 destino);
  [[nodiscard]] std::string Texto(const std::string& id) const;
  [[nodiscard]] bool Idle() const;
  // The pelvis or the character body has left the map's extent.
  [[nodiscard]] bool ForaDoMapa() const;
  // The ragdoll stands: neither lying, getting up nor falling.
  [[nodiscard]] bool CorpoEmPe() const;
  // A state the body leaves by itself for one that takes a tap.
  [[nodiscard]] bool PodeEsperarToque() const;
};

[[nodiscard]] const char* EstadoNome(Controle::Estado e);

}  // namespace hop

HOP_ENUM(hop::Controle::ModoJogo, jumper, menu, finalizando)
HOP_ENUM(hop::Controle::Estado, pronto, alinhando, correndo, pulando, caindo, levantando, subindo,
         descendo, degrau, morto, comemorando, pendurado, renasce)
