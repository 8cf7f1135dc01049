/*
 * Runs a solo map from its start to the summary and on to the next scene. Start loads the saved
 * progress and finds the scene's objects; MudarModeloPlayer then places the chosen ragdoll, and
 * AtualizaReferencia rebinds the body pointers that the other methods read. Update sends a lost
 * body to ReiniciaMapa, advances the clock and fills the exit bar. CompletaMapa rates the run and
 * leaves the stars in estrelasPendentes, which CompletaMapaTempo pays one by one. Leaving the map
 * first pays what is still owed, so no star is lost or counted twice.
 */
#include "solo/Controle.h"

#include <fmt/format.h>

#include "camera/CameraControl.h"
#include "menus/MenuMain.h"
#include "menus/Menus.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/Puppet.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "solo/CharacterAnim.h"
#include "solo/ParteCorpo.h"
#include "services/AnalyticsCentral.h"
#include "services/GoogleAds.h"
#include "solo/PlayerRagdoll1.h"
#include "state/InfoSave.h"
#include "text/TextManager.h"
#include "world/pools/PoolingCentral.h"

namespace hop {

HOP_COMPONENT(Controle)

const char* EstadoNome(Controle::Estado e) {
  // The enum's value is the index into the name table, so names must follow the enum's order
  // without gaps.
  return EnumTraits<Controle::Estado>::Names()[static_cast<size_t>(e)].c_str();
}

void Controle::Reflect(TypeBuilder<Controle>& t) {
  t.Field("modoJogo", &Controle::modoJogo)
      .Field("estado", &Controle::estado)
      .Field("vibrar", &Controle::vibrar)
      .Field("player", &Controle::player)
      .Field("modelos", &Controle::modelos)
      .Field("somEstrelas", &Controle::somEstrelas)
      .Field("mensagemObj", &Controle::mensagemObj)
      .Field("fadeOut", &Controle::fadeOut)
      .Field("numeroMapaAtual", &Controle::numeroMapaAtual)
      .Field("maiorMapa", &Controle::maiorMapa)
      .Field("ultimoMapaJogado", &Controle::ultimoMapaJogado)
      .Field("estrelas", &Controle::estrelas)
      .Field("modeloAtual", &Controle::modeloAtual)
      .Field("posicaoCheckPoint", &Controle::posicaoCheckPoint)
      .Field("totalQuedas", &Controle::totalQuedas)
      .Field("totalPulos", &Controle::totalPulos)
      .Field("mileSegundos", &Controle::mileSegundos)
      .Field("segundos", &Controle::segundos)
      .Field("minutos", &Controle::minutos)
      .Field("segundosTotal", &Controle::segundosTotal)
      .Field("distanciaSaidaInicial", &Controle::distanciaSaidaInicial)
      .Field("distanciaSaida", &Controle::distanciaSaida)
      .Field("estrelaExtra1", &Controle::estrelaExtra1)
      .Field("estrelaExtra2", &Controle::estrelaExtra2)
      .Field("tutorialAtivo", &Controle::tutorialAtivo)
      .Field("tutorialClicks", &Controle::tutorialClicks)
      .Field("layerChao", &Controle::layerChao)
      .Field("anguloOlhar", &Controle::anguloOlhar)
      .Field("anguloDiferenca", &Controle::anguloDiferenca)
      .Field("turnSpeed", &Controle::turnSpeed)
      .Field("giroMaximo", &Controle::giroMaximo)
      .Field("alinhado", &Controle::alinhado)
      .Field("timerTouch", &Controle::timerTouch)
      .Field("tempoGuardaToque", &Controle::tempoGuardaToque)
      .Field("toqueGuardado", &Controle::toqueGuardado)
      .Field("voando", &Controle::voando)
      .Field("velocidadeQueda", &Controle::velocidadeQueda)
      .Field("distanciaCorpo", &Controle::distanciaCorpo)
      .Field("alturaCharacter", &Controle::alturaCharacter)
      .Field("alturaPelvis", &Controle::alturaPelvis)
      .Field("grounded", &Controle::grounded)
      .Field("plataforma", &Controle::plataforma)
      .Field("obstaculoFrente", &Controle::obstaculoFrente)
      .Field("percebeQueda", &Controle::percebeQueda)
      .Field("degrauFrente", &Controle::degrauFrente)
      .Field("subidaFrente", &Controle::subidaFrente)
      .Field("aprontando", &Controle::aprontando)
      .Field("tempoAnimacaoAtual", &Controle::tempoAnimacaoAtual)
      .Field("tempoPronto", &Controle::tempoPronto)
      .Field("lado", &Controle::lado)
      .Field("forcaPularSimples", &Controle::forcaPularSimples)
      .Field("timeAplicaForca", &Controle::timeAplicaForca)
      .Field("airPinPower", &Controle::airPinPower)
      .Field("normalPinPower", &Controle::normalPinPower)
      .Field("pulando", &Controle::pulando)
      .Field("cancelaPulo", &Controle::cancelaPulo)
      .Field("modoAr", &Controle::modoAr)
      .Field("caindo", &Controle::caindo)
      .Field("puppetEstavel", &Controle::puppetEstavel)
      .Field("velocidadeAlinhaProfundidade", &Controle::velocidadeAlinhaProfundidade)
      .Field("posicaoZPadrao", &Controle::posicaoZPadrao)
      .Method("MudarModeloPlayer", &Controle::MudarModeloPlayer)
      .Method("CompletaMapa", &Controle::CompletaMapa)
      .Method("Reload", &Controle::Reload)
      .Method("LoadProximoMapa", &Controle::LoadProximoMapa)
      .Method("FinalizouJogo", &Controle::FinalizouJogo)
      .Method("MenuPause", &Controle::MenuPause)
      .Method("BotaoContinuar", &Controle::BotaoContinuar)
      .Method("BotaoReiniciar", &Controle::BotaoReiniciar)
      .Method("BotaoRepetirFase", &Controle::BotaoRepetirFase)
      .Method("BotaoProximaFase", &Controle::BotaoProximaFase)
      .Method("BotaoMenu", &Controle::BotaoMenu)
      .Method("BotaoEscolheMapa", &Controle::BotaoEscolheMapa)
      .Method("BotaoJogarUltimoMapa", &Controle::BotaoJogarUltimoMapa)
      .Method("SetTimeScale", &Controle::SetTimeScale)
      .Method("AtivaTutorial1", &Controle::AtivaTutorial1)
      .Method("DesativaTutorial", &Controle::DesativaTutorial)
      .Method("ReiniciaMapa", &Controle::ReiniciaMapa)
      .Method("MorreAgua", &Controle::MorreAgua)
      .Method("PenduradoSubir", &Controle::PenduradoSubir)
      .Method("PuppetLoseBalance", &Controle::PuppetLoseBalance)
      .Method("PuppetLoseBalanceFromPuppet", &Controle::PuppetLoseBalanceFromPuppet)
      .Method("PuppetEndFalling", &Controle::PuppetEndFalling)
      .Method("PuppetLevantar", &Controle::PuppetLevantar)
      .Method("PuppetEstavel", &Controle::PuppetEstavel)
      .Method("GastouEstrelas", &Controle::GastouEstrelas);
}

// ---- helpers ----

std::string Controle::Texto(const std::string& id) const {
  return TextManager::GetText(id);
}

void Controle::SetTrigger(const char* name) {
  if (animator) animator->SetTrigger(name);
}
void Controle::ResetTrigger(const char* name) {
  if (animator) animator->ResetTrigger(name);
}
void Controle::SetFloat(const char* name, float v) {
  if (animator) animator->SetFloat(name, v);
}
bool Controle::Idle() const {
  return animator && animator->GetBool("Idle");
}
bool Controle::ForaDoMapa() const {
  // The map's extent is the camera's box; below the pits' floor, or thrown far past the sides
  // or the top, a body is lost whatever way it went there (through a death zone it missed, a
  // throw). Without a box, a wide default.
  vec3 lo(-1000, -100, -1000), hi(1000, 1000, 1000);
  // Both corner objects are needed, and min and max sort them, so either may be the upper one.
  // Corners at heights 0 and 20 allow heights from -12 to 60, and 30 units past each side.
  if (cameraControl && cameraControl->CameraMinimo && cameraControl->CameraMaximo) {
    const vec3 a = cameraControl->CameraMinimo->transform().position();
    const vec3 b = cameraControl->CameraMaximo->transform().position();
    lo = glm::min(a, b) - vec3(30, 12, 0);
    hi = glm::max(a, b) + vec3(30, 40, 0);
  }
  // Deeper than the middle of the lowest deadly volume (the bottom of the pits) is past it.
  lo.y = glm::max(lo.y, fundoMortal);
  // Both points are tested, since the ragdoll's pelvis can be far from the animated body. The
  // negated form also counts a NaN position as outside, because comparisons with NaN are false.
  // Depth is not tested.
  for (const vec3 p : {PosicaoPelvis(), PosicaoCorpo()})
    if (!(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y)) return true;
  return false;
}

// A missing behaviour counts as no objection, so a character with neither of them is always
// standing.
bool Controle::CorpoEmPe() const {
  // The animation may be back to idle while the ragdoll still lies or gets up.
  return !(balanceBehaviour && balanceBehaviour->lostBalance()) &&
         !(fallBehaviour && fallBehaviour->falling());
}

void Controle::Vibrar(int ms) const {
  Vibration::Vibrate(ms);
}

void Controle::MostraFade() {
  if (fadeOut) fadeOut->SetActive(true);
}

vec3 Controle::PosicaoCorpo() const {
  return corpo ? corpo->transform().position() : vec3(0);
}
// Falls back to the body and then to the origin. With no body at all, ForaDoMapa therefore judges
// the point (0, 0, 0).
vec3 Controle::PosicaoPelvis() const {
  return pelvis ? pelvis->transform().position() : PosicaoCorpo();
}
vec3 Controle::VelocidadePelvis() const {
  return pelvis ? pelvis->velocity() : vec3(0);
}

void Controle::MoveCorpo(vec3 destino) {
  if (corpo) corpo->MovePosition(destino);
}

// Without a puppet this reads 0, and SetPinWeight drops its value silently.
float Controle::pinWeight() const {
  return puppet ? puppet->pinWeight : 0.0f;
}
void Controle::SetPinWeight(float w) {
  if (puppet) puppet->pinWeight = w;
}

// ---- start ----

void Controle::Start() {
  Engine& engine = Engine::Get();
  if (!player) player = engine.FindWithTag("Player");
  pool = engine.FindObjectOfType<PoolingCentral>();
  AtualizaReferencia();

  // Defaults for a first run: no stars, model 1, map 1 as the furthest, and vibration on.
  estrelas = PlayerPrefs::GetInt("Estrelas", 0);
  modeloAtual = PlayerPrefs::GetInt("Modelo", 1);
  maiorMapa = PlayerPrefs::GetInt("MAIORMAPA", 1);
  vibrar = PlayerPrefs::GetInt("VIBRAR", 1) == 1;

  if (corpo) {
    // Taken from the scene's own body before MudarModeloPlayer replaces it below. The start
    // position serves as the checkpoint until PegouCheckpoint sets another.
    posicaoZPadrao = corpo->transform().localPosition.z;
    posicaoCheckPoint = corpo->transform().position();
  }

  menus = engine.FindObjectOfType<Menus>();
  menuMain = engine.FindObjectOfType<MenuMain>(true);
  cameraControl = engine.FindObjectOfType<CameraControl>();
  analyticsCentral = engine.FindObjectOfType<AnalyticsCentral>();
  som = gameObject().GetComponent<AudioSource>();
  // Objects assigned in the scene are kept for the message and the fade; the menus only fill the
  // gaps.
  if (menus) {
    debug1 = menus->debug1;
    debug2 = menus->debug2;
    debug3 = menus->debug3;
    if (!mensagemObj) mensagemObj = menus->mensagemObj;
    if (!fadeOut) fadeOut = menus->fadeOut;
  }
  MostraFade();

  // Finds the lowest object tagged "Mortal". With heights -5 and -8 the floor becomes -8; with
  // none, the huge negative value stays and ForaDoMapa's lower limit is not raised.
  fundoMortal = -1e9f;
  float maisBaixo = 1e9f;
  for (GameObject* m : engine.FindGameObjectsWithTag("Mortal"))
    maisBaixo = glm::min(maisBaixo, m->transform().position().y);
  if (maisBaixo < 1e9f) fundoMortal = maisBaixo;

  saidaObj = engine.FindWithTag("Saida");
  // Measured once from the starting place; Update divides by it to fill the exit bar.
  if (saidaObj)
    distanciaSaidaInicial = glm::distance(PosicaoCorpo(), saidaObj->transform().position());

  // The scene index is the map number: scene 0 is the main menu, and map 1 is scene 1.
  numeroMapaAtual = engine.activeSceneIndex();
  if (numeroMapaAtual == 1 || numeroMapaAtual == 2) AtivaTutorial1();

  // Comes after the camera and menus are found: the AtualizaReferencia inside it can aim the
  // camera at the new pelvis only when cameraControl is set.
  MudarModeloPlayer(modeloAtual);

  if (numeroMapaAtual >= 2) MensagemGeral(Texto("mapa") + "#" + std::to_string(numeroMapaAtual));
  ArrumaUI(0);
  AtualizaUILevel();
  if (GoogleAds* anuncios = engine.FindObjectOfType<GoogleAds>()) anuncios->ShowInterstitial();
}

// Clears the main pointers before searching, so that without a player they do not go on naming the
// old body. Must run again whenever player changes.
void Controle::AtualizaReferencia() {
  puppet = nullptr;
  fallBehaviour = nullptr;
  balanceBehaviour = nullptr;
  animator = nullptr;
  corpo = nullptr;
  characterAnim = nullptr;
  playerRagdoll = nullptr;
  voando = false;
  passosLancamento = 0;
  if (!player) return;
  GameObject& p = *player;
  puppet = p.GetComponentInChildren<Puppet>();
  // The puppet gets a link back to this controller, so it has to be set anew on each new body.
  if (puppet) puppet->bodyOwner = this;
  fallBehaviour = p.GetComponentInChildren<BehaviourFall>();
  balanceBehaviour = p.GetComponentInChildren<BehaviourPuppet>();
  animator = p.GetComponentInChildren<Animator>();
  if (animator) {
    // The body is the rigidbody on the animator's own object, not one of the ragdoll's muscles.
    corpo = animator->gameObject().GetComponent<Rigidbody>();
    characterAnim = animator->gameObject().GetComponent<CharacterAnim>();
  }
  playerRagdoll = p.GetComponentInChildren<PlayerRagdoll1>();
  if (playerRagdoll) {
    pelvis = playerRagdoll->pelvis;
    cabeca = playerRagdoll->cabeca;
    maoDireita = playerRagdoll->maoDireita;
    maoEsquerda = playerRagdoll->maoEsquerda;
    posTesteQueda = playerRagdoll->posicaoTesteFrente;
    lookAtHelper = playerRagdoll->lookAtHelper;
  }
  pegadorDireito =
      maoDireita ? maoDireita->gameObject().GetComponentInChildren<Pegador>() : nullptr;
  pegadorEsquerdo =
      maoEsquerda ? maoEsquerda->gameObject().GetComponentInChildren<Pegador>() : nullptr;
  // The old target goes away with the old body, so the camera is given the new pelvis and reset.
  if (cameraControl && pelvis) {
    cameraControl->alvo = &pelvis->gameObject();
    cameraControl->ResetAlvo();
  }
}

void Controle::MudarModeloPlayer(int qual) {
  vec3 onde = posicaoCheckPoint;
  if (player) {
    // The new character appears where the old one stands; without a player it appears at the
    // checkpoint.
    onde = corpo ? corpo->transform().position() : player->transform().position();
    // Out of the physics world at once: destruction waits for the end of the frame, and the
    // new body, placed on the same spot, would be shoved by the old one meanwhile.
    player->SetActive(false);
    Destroy(*player);
  }
  // Stopping the routines also ends a running CompletaMapaTempo, which would have paid these
  // stars, so they are credited first.
  CreditaEstrelasPendentes();
  StopAllRoutines();
  // -1 asks for the next model and places it at the checkpoint instead of at the old body.
  if (qual == -1) {
    qual = modeloAtual + 1;
    onde = posicaoCheckPoint;
  }
  modeloAtual = qual;
  // Past the end it wraps to the first: with three models, 3 becomes 0. The saved number is the
  // wrapped one. An empty list also gives 0, and stops below with the old player already gone.
  if (qual > static_cast<int>(modelos.size()) - 1) modeloAtual = qual = 0;
  PlayerPrefs::SetInt("Modelo", qual);
  if (modelos.empty()) {
    LogError("<CONTROL> no character templates");
    return;
  }
  GameObject* novo = Engine::Get().Instantiate(modelos[modeloAtual], onde, EulerDegrees(0, 90, 0));
  Log("MUDA MODELO : {} nome: {}", modeloAtual, novo ? novo->name : std::string("?"));
  if (menuMain) menuMain->MostraMenuInicial();
  // player is set before AtualizaReferencia, which searches under it, and Aprontar comes last so
  // that the pointers already name the new body.
  player = novo;
  AtualizaReferencia();
  Aprontar();
}

// A number outside the list gives an empty path instead of an invalid access.
std::string Controle::CaminhoModelo(int qual) const {
  if (qual < 0 || qual >= static_cast<int>(modelos.size())) return {};
  return modelos[static_cast<std::size_t>(qual)].path;
}

void Controle::EfeitoConfete() {
  if (cameraControl) cameraControl->EfeitoConfete();
}

void Controle::SegurarJogo(bool segurar) {
  // Only jumper and menu are exchanged. A map in finalizando keeps its mode, so holding and
  // releasing the game cannot reopen a finished map.
  if (segurar && modoJogo == ModoJogo::jumper) modoJogo = ModoJogo::menu;
  if (!segurar && modoJogo == ModoJogo::menu) modoJogo = ModoJogo::jumper;
  // The tutorial's text would show through the main menu's buttons.
  if (tutorialAtivo == 1 && menus && menus->menuTutorial1)
    menus->menuTutorial1->SetActive(modoJogo != ModoJogo::menu);
}

// ---- frame ----

void Controle::Update() {
  TeclasDesenvolvimento();
  if (timerTouchAtual > 0) timerTouchAtual -= Time::deltaTime();
  if (debug3) debug3->SetText(EstadoNome(estado));
  // Checked before the movement code, so that a lost body is sent to ReiniciaMapa first. The mode
  // is read again below, in case the restart changed it.
  if (modoJogo == ModoJogo::jumper && ForaDoMapa()) {
    const vec3 p = PosicaoPelvis();
    Log("<<JUMPER>> fora do mapa: ({}, {}) - morre", p.x, p.y);
    ReiniciaMapa();
  }
  if (modoJogo == ModoJogo::jumper) {
    ControleJumperUpdate();
    AvancaRelogio(Time::deltaTime());
  }
  if (saidaObj) {
    // The bar shows the share of the way still left: starting 80 units from the exit, 20 units
    // left give 0.25. Going back beyond the start gives more than 1. The check for a positive
    // start distance avoids a division by zero.
    distanciaSaida = glm::distance(PosicaoCorpo(), saidaObj->transform().position());
    if (menus && menus->barraLevel && distanciaSaidaInicial > 0)
      menus->barraLevel->fillAmount = distanciaSaida / distanciaSaidaInicial;
  }
  // Frames without root motion keep the last displacement that was not zero.
  if (animator && animator->deltaPosition() != vec3(0))
    animationMovement = animator->deltaPosition();
}

// mileSegundos holds the running fraction in seconds, not milliseconds. One call adds one second
// at most, so a frame of 2.5 s still counts as 1. segundosTotal never wraps at 60, because the
// rating compares it with the expected time.
void Controle::AvancaRelogio(float dt) {
  mileSegundos += dt;
  if (mileSegundos >= 1) {
    mileSegundos = 0;  // the fraction beyond the second is dropped
    ++segundos;
    ++segundosTotal;
    if (segundos >= 60) {
      segundos = 0;
      ++minutos;
    }
  }
}

void Controle::TeclasDesenvolvimento() {
  if (Input::GetDevKeyDown(Key::end)) LogWarning("<CONTROL> debugger break requested");
  if (Input::GetDevKeyDown(Key::enter)) Reload();
  if (Input::GetDevKeyDown(Key::backspace)) ReiniciaMapa();
  if (Input::GetDevKeyDown(Key::digit1)) MudarModeloPlayer(-1);
  if (Input::GetDevKeyDown(Key::digit2)) PenduradoSubir();
  if (Input::GetDevKeyDown(Key::digit0)) {
    Log("<CONTROL> APAGA TODAS AS CHAVES");
    // Clears the store only; values already read into members, such as estrelas, stay until they
    // are loaded again.
    PlayerPrefs::DeleteAll();
  }
  if (Input::GetDevKeyDown(Key::digit9)) {
    Log("CHEAT GANHA MOEDAS");
    PegouEstrela(300, vec3(0));
  }
}

// ---- stars, checkpoint, messages ----

void Controle::PegouEstrela(int quanto) {
  PegouEstrela(quanto, vec3(0));
}

void Controle::PegouEstrela(int quanto, vec3 /*posicao*/) {
  // The sum saturates instead of overflowing, and is stored at once, so a star already collected
  // survives leaving the map.
  estrelas = SaturatingAdd(estrelas, quanto);
  PlayerPrefs::SetInt("Estrelas", estrelas);
  AtualizaUILevel();
  SomEstrela();
}

void Controle::GastouEstrelas(int quanto) {
  // Starts from the stored total, not from the member, and then writes both, so the two agree
  // afterwards.
  estrelas = SaturatingSub(PlayerPrefs::GetInt("Estrelas", 0), quanto);
  PlayerPrefs::SetInt("Estrelas", estrelas);
  if (menus && menus->textEstrelas) menus->textEstrelas->SetText(std::to_string(estrelas));
  Log("<CONTROL> Gastou estrelas: {} restam: {}", quanto, estrelas);
  AtualizaUILevel();
}

void Controle::SomEstrela() {
  // With an empty list there is no index to draw, so it leaves before the random choice.
  if (!som || somEstrelas.empty()) return;
  som->clip = somEstrelas[Random::Range(0, static_cast<int>(somEstrelas.size()))];
  som->Play();
}

// Kept in memory only: after a scene load, Start sets the checkpoint to the starting position
// again.
void Controle::PegouCheckpoint(vec3 posicao) {
  posicaoCheckPoint = posicao;
  MensagemGeral(Texto("checkpoint"));
}

void Controle::MensagemGeral(const std::string& mensagem) {
  if (!mensagemObj) return;
  // The text is changed before the object is switched on, so the previous message does not flash
  // up.
  if (ui::Text* t = mensagemObj->GetComponentInChildren<ui::Text>(true)) t->SetText(mensagem);
  mensagemObj->SetActive(true);
}

void Controle::ArrumaUI(int icone) {
  if (menus) menus->ArrumaUI(icone);
}

void Controle::AtualizaUILevel() {
  if (menus) {
    if (menus->textLevelAtual) menus->textLevelAtual->SetText(std::to_string(numeroMapaAtual));
    if (menus->textLevelProximo)
      menus->textLevelProximo->SetText(std::to_string(numeroMapaAtual + 1));
    if (menus->textEstrelas) menus->textEstrelas->SetText(std::to_string(estrelas));
  }
  if (menuMain) menuMain->AtualizaNivel(estrelas, maiorMapa, modeloAtual);
}

// ---- completion ----

void Controle::CompletaMapa() {
  // The exit may be reported more than once; without this test a second call would start a second
  // celebration and rate the run again.
  if (modoJogo == ModoJogo::finalizando) return;
  modoJogo = ModoJogo::finalizando;
  if (cameraControl) cameraControl->EfeitoConfete();
  Log("<<JUMPER>> Completa mapa numero: {}", numeroMapaAtual);
  // The jump and fall state is cleared so that movement begun before the exit does not run on into
  // the celebration.
  CancelaPulo();
  percebeQueda = pulando = alinhado = caindo = false;
  anguloOlhar = 180;
  // Started before the rating is known. That works because the routine waits more than three
  // seconds before its first star, and estrelasPendentes is set further down in this same call.
  StartRoutine(CompletaMapaTempo());

  maiorMapa = PlayerPrefs::GetInt("MAIORMAPA", 1);
  // Finishing map 4 opens map 5. Replaying map 2 when 5 is already open changes nothing. This is
  // saved before the catalogue check, so a map without an entry still opens the next one.
  if (numeroMapaAtual + 1 > maiorMapa) {
    maiorMapa = numeroMapaAtual + 1;
    PlayerPrefs::SetInt("MAIORMAPA", maiorMapa);
  }
  InfoSave* info = gameObject().GetComponent<InfoSave>();
  Mapas* catalogo = info ? info->catalogo() : nullptr;
  // Catalogue entries count from 0 and maps from 1, so map 1 uses entry 0. Without an entry there
  // is no grade, no pending star and no analytics event, though the celebration goes on.
  if (!catalogo || numeroMapaAtual < 1 ||
      numeroMapaAtual > static_cast<int>(catalogo->mapas.size())) {
    LogError("<CONTROL> no catalogue entry for map {}", numeroMapaAtual);
    return;
  }
  const MapaInfo& entrada = catalogo->mapas[numeroMapaAtual - 1];
  // The grade is 5, 7 or 9, and reaching a limit exactly still earns the bonus. With 2 falls of 3
  // expected, but 50 s against 45, the grade is 7 and two stars are owed.
  int nota = 5;
  if (totalQuedas <= entrada.quedasEsperadas) {
    estrelaExtra1 = true;
    nota += 2;
  }
  if (static_cast<float>(segundosTotal) <= entrada.tempoEsperado) {
    estrelaExtra2 = true;
    nota += 2;
  }
  // Only a debt at this point: the stars reach the balance through CreditaEstrela or
  // CreditaEstrelasPendentes.
  estrelasPendentes = 1 + (estrelaExtra1 ? 1 : 0) + (estrelaExtra2 ? 1 : 0);
  Log("* CALC. ESTRELAS Tempo: {} / {} Quedas: {} / {}", segundosTotal, entrada.tempoEsperado,
      totalQuedas, entrada.quedasEsperadas);
  // info cannot be null here, because a catalogue was obtained through it.
  info->CompletaMapa(numeroMapaAtual, nota);
  if (analyticsCentral)
    analyticsCentral->EventoCompletaMapa(numeroMapaAtual, totalQuedas, segundosTotal);
}

Routine Controle::CompletaMapaTempo() {
  ArrumaUI(1000);
  ModoNormalPin();
  // Begins as stable, so the loop waits only while modoAr is set or after something clears this
  // flag. Otherwise it is passed at once.
  puppetEstavel = true;
  // The celebration waits for a body still flying or tumbling, but not for ever: one that
  // tips off the exit's ledge would keep the summary away for good.
  for (float espera = 0; (!puppetEstavel || modoAr) && espera < 1.5f; espera += 0.1f)
    co_await WaitSeconds(0.1f);
  MensagemGeral(Texto("finalizado"));
  co_await WaitSeconds(0.5f);
  estado = Estado::comemorando;
  SetTrigger("Festa");
  co_await WaitSeconds(0.5f);
  MostraFade();
  MensagemGeral(Texto("parabens"));
  co_await WaitSeconds(2.0f);
  auto fill = [this](float f) {
    if (menus && menus->imageEstrelas) menus->imageEstrelas->fillAmount = f;
  };
  // The bar's own fill is the running sum. With only the second extra star it goes from 0.33 to
  // 0.66; with both it ends at 0.99.
  auto fillAtual = [this] {
    return menus && menus->imageEstrelas ? menus->imageEstrelas->fillAmount : 0.0f;
  };
  fill(0);
  // The bar is emptied before the summary opens, so an old fill is not seen.
  MenuFimFase();
  co_await WaitSeconds(0.5f);
  fill(0.33f);
  CreditaEstrela();
  co_await WaitSeconds(0.5f);
  if (estrelaExtra1) {
    fill(fillAtual() + 0.33f);
    CreditaEstrela();
  }
  // Waits even when the first extra star was missed, so the second one always comes at the same
  // moment.
  co_await WaitSeconds(0.5f);
  if (estrelaExtra2) {
    fill(fillAtual() + 0.33f);
    CreditaEstrela();
  }
  PlayerPrefs::MapCompleted();  // the map's record and stars are in: keep a good copy
}

void Controle::CreditaEstrela() {
  // Does nothing once the debt is paid, which happens when the map had no catalogue entry or the
  // stars were already credited on leaving.
  if (estrelasPendentes <= 0) return;
  --estrelasPendentes;
  PegouEstrela(1);
}

// Pays in one sum what the summary has not shown yet: with three owed and one shown, two are
// added. The debt is then zero, so repeated calls, as from a button and then OnDestroy, add
// nothing. MapCompleted is called here because the routine may not reach its own call.
void Controle::CreditaEstrelasPendentes() {
  if (estrelasPendentes <= 0) return;
  Log("<CONTROL> summary left early: {} stars credited now", estrelasPendentes);
  estrelas = PlayerPrefs::GetInt("Estrelas", 0) + estrelasPendentes;
  estrelasPendentes = 0;
  PlayerPrefs::SetInt("Estrelas", estrelas);
  PlayerPrefs::MapCompleted();
  AtualizaUILevel();
}

// Catches any way out of the scene that did not credit the stars itself.
void Controle::OnDestroy() {
  CreditaEstrelasPendentes();
}

void Controle::MenuFimFase() {
  Log("<<JUMPER>> Menu Fim Fase");
  MostraFade();
  if (!menus) return;
  if (menus->menuJogo) menus->menuJogo->SetActive(false);
  if (menus->menuFinalFase) menus->menuFinalFase->SetActive(true);
  menus->SetTextFinal(Texto("venceuMapa") + std::to_string(numeroMapaAtual));
  if (menus->textPulos) menus->textPulos->SetText(Texto("pulos") + std::to_string(totalPulos));
  if (menus->textQuedas) menus->textQuedas->SetText(Texto("quedas") + std::to_string(totalQuedas));
  // Both parts are padded to two digits: 3 minutes and 7 seconds show as "03:07".
  if (menus->textTempo)
    menus->textTempo->SetText(Texto("tempo") + fmt::format("{:02}:{:02}", minutos, segundos));
}

// ---- scene changes ----

void Controle::Reload() {
  CreditaEstrelasPendentes();
  Engine& engine = Engine::Get();
  Log("<<JUMPER>> RELOAD MAPA {}", engine.activeSceneIndex());
  // The map is stored as the last one played, which BotaoJogarUltimoMapa reads back later.
  ultimoMapaJogado = engine.activeSceneIndex();
  PlayerPrefs::SetInt("UltimoMapa", ultimoMapaJogado);
  engine.LoadScene(engine.activeSceneIndex());
}

void Controle::LoadProximoMapa() {
  CreditaEstrelasPendentes();
  Engine& engine = Engine::Get();
  const int proximo = engine.activeSceneIndex() + 1;
  Log("<<JUMPER>> LOAD Proximo mapa. Index: {}", proximo);
  // The last valid index is sceneCount() - 1. With ten scenes, leaving map 9 gives 10, which ends
  // the game and leaves "UltimoMapa" unchanged.
  if (proximo < engine.sceneCount()) {
    engine.LoadScene(proximo);
    ultimoMapaJogado = proximo;
    PlayerPrefs::SetInt("UltimoMapa", proximo);
  } else {
    Log("<b><<JUMPER>> FIM DO JOGO : index: </b>{}", proximo);
    FinalizouJogo();
    if (analyticsCentral) analyticsCentral->EventoFimJogo(estrelas);
  }
}

void Controle::FinalizouJogo() {
  Log("<CONTROL> COMPLETOU TODOS MAPAS!");
  StartRoutine(FinalizouJogoTempo());
}

// The map summary goes first, and the end screen follows a second later, so the two do not
// overlap.
Routine Controle::FinalizouJogoTempo() {
  if (menus && menus->menuFinalFase) menus->menuFinalFase->SetActive(false);
  co_await WaitSeconds(1.0f);
  if (menus && menus->menuFinalJogo) menus->menuFinalJogo->SetActive(true);
}

void Controle::MenuPause() {
  if (menus && menus->menuPause) menus->menuPause->SetActive(true);
  // Stops scaled time, and with it the run's clock. The scale is global, not part of this menu, so
  // BotaoContinuar and BotaoReiniciar must set it back to 1.
  Time::SetTimeScale(0);
}

void Controle::BotaoContinuar() {
  if (menus && menus->menuPause) menus->menuPause->SetActive(false);
  Time::SetTimeScale(1);
  if (menus) menus->SomClick();
}

void Controle::BotaoReiniciar() {
  if (menus && menus->menuPause) menus->menuPause->SetActive(false);
  Time::SetTimeScale(1);
  Reload();
  if (menus) menus->SomClick();
}

void Controle::BotaoRepetirFase() {
  MostraFade();
  Log("<<JUMPER>> Repetir Fase");
  Reload();
  if (menus) menus->SomClick();
}

void Controle::BotaoProximaFase() {
  MostraFade();
  Log("Proxima Fase");
  LoadProximoMapa();
  if (menus) menus->SomClick();
}

void Controle::BotaoMenu() {
  CreditaEstrelasPendentes();
  MostraFade();
  Log("<<JUMPER>> Menu Inicial - MAPA 0");
  // Restored before the load, as the scene being opened would otherwise begin frozen after a
  // pause.
  Time::SetTimeScale(1);
  Engine::Get().LoadScene(0);
  if (menus) menus->SomClick();
}

// numero is passed on as the scene index without a range check, so the caller must give an
// existing one.
void Controle::BotaoEscolheMapa(int numero) {
  CreditaEstrelasPendentes();
  Log("Escolhe mapa: {}", numero);
  MostraFade();
  Time::SetTimeScale(1);
  Engine::Get().LoadScene(numero);
  if (menus) menus->SomClick();
}

void Controle::BotaoJogarUltimoMapa() {
  CreditaEstrelasPendentes();
  MostraFade();
  // With no map stored yet, it opens map 1.
  ultimoMapaJogado = PlayerPrefs::GetInt("UltimoMapa", 1);
  Log("JOGAR ULTIMO MAPA : {}", ultimoMapaJogado);
  Engine::Get().LoadScene(ultimoMapaJogado);
  if (menus) menus->SomClick();
}

void Controle::SetTimeScale(float quanto) {
  Time::SetTimeScale(quanto);
  Log("SET TIME SCALE: {}", quanto);
}

// ---- tutorial ----

void Controle::AtivaTutorial1() {
  Log("ATIVA TUTORIAL!");
  // While the main menu is open the text stays hidden, but the tutorial is marked active all the
  // same; SegurarJogo shows it when the game is released.
  if (menus && menus->menuTutorial1) menus->menuTutorial1->SetActive(modoJogo != ModoJogo::menu);
  tutorialAtivo = 1;
  tutorialClicks = 0;
}

void Controle::DesativaTutorial() {
  Log("DESATIVA TUTORIAL!");
  if (menus && menus->menuTutorial1) menus->menuTutorial1->SetActive(false);
  tutorialAtivo = 0;
}

}  // namespace hop
