/*
 * Runs a crowd level: it gathers the runners at start, follows arrivals and losses, and hands the
 * end of the level to a routine. listaPlayers is the running crowd, and the counts, the mean
 * position and the choice of leader all come from it. The final part starts when the arrivals
 * match the crowd, or when the wait after the first arrival runs out. From then on modo stops the
 * tracking of the crowd. Runners can be lost during the routine's waits, so it tests the leader
 * again before going on.
 */
#include "crowd/ControleJumper.h"

#include <algorithm>

#include "camera/CameraControl.h"
#include "crowd/MenuJumper.h"
#include "crowd/UserControlThirdPerson.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/prefs/PrefStore.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/SplinePath.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsCentral.h"
#include "state/GameManager.h"
#include "state/InfoSave.h"
#include "world/pools/PoolingCentral.h"

namespace hop {

HOP_COMPONENT(ControleJumper)

void ControleJumper::Reflect(TypeBuilder<ControleJumper>& t) {
  t.Field("modo", &ControleJumper::modo)
      .Field("quantos", &ControleJumper::quantos)
      .Field("quantosPerdidos", &ControleJumper::quantosPerdidos)
      .Field("quantosChegaram", &ControleJumper::quantosChegaram)
      .Field("mapaAtual", &ControleJumper::mapaAtual)
      .Field("ultimoMapaJogado", &ControleJumper::ultimoMapaJogado)
      .Field("timeScale", &ControleJumper::timeScale)
      .Field("marcador", &ControleJumper::marcador)
      .Field("mainPath", &ControleJumper::mainPath)
      .Field("marcadorT", &ControleJumper::marcadorT)
      .Field("marcadorDistancia", &ControleJumper::marcadorDistancia)
      .Field("leaderDistancia", &ControleJumper::leaderDistancia)
      .Field("leaderPronto", &ControleJumper::leaderPronto)
      .Field("somJump", &ControleJumper::somJump)
      .Field("somFinalJump", &ControleJumper::somFinalJump)
      .Field("milisenconds", &ControleJumper::milisenconds)
      .Field("secondsPlaying", &ControleJumper::secondsPlaying)
      .Field("milisencondsFinal", &ControleJumper::milisencondsFinal)
      .Field("timeWaitFinal", &ControleJumper::timeWaitFinal)
      .Field("pontoFinal", &ControleJumper::pontoFinal)
      .Field("leaderScaleTarget", &ControleJumper::leaderScaleTarget)
      .Field("parteFinalIniciada", &ControleJumper::parteFinalIniciada)
      .Field("estrelasFinal", &ControleJumper::estrelasFinal)
      .Method("IniciaJogo", &ControleJumper::IniciaJogo)
      .Method("Reload", &ControleJumper::Reload)
      .Method("LoadProximoMapa", &ControleJumper::LoadProximoMapa)
      .Method("LoadMapNumber", &ControleJumper::LoadMapNumber)
      .Method("PauseGame", &ControleJumper::PauseGame)
      .Method("ResumeGame", &ControleJumper::ResumeGame)
      .Method("UpdateOptions", &ControleJumper::UpdateOptions)
      .Method("CompletaParteFinal", &ControleJumper::CompletaParteFinal);
}

void ControleJumper::Start() {
  Engine& engine = Engine::Get();
  guia = engine.FindWithTag("Guia");
  menu = engine.FindObjectOfType<MenuJumper>(true);
  cameraControl = engine.FindObjectOfType<CameraControl>();
  efeitos = engine.FindObjectOfType<PoolingCentral>();
  infoSave = engine.FindObjectOfType<InfoSave>();
  analyticsCentral = engine.FindObjectOfType<AnalyticsCentral>();
  som = gameObject().GetComponent<AudioSource>();
  if (cameraControl) {
    // Only empty references are filled in, so a guide, marker or target already set on the camera
    // is kept.
    if (!cameraControl->guia) cameraControl->guia = guia;
    if (!cameraControl->marcador) cameraControl->marcador = marcador;
    if (!cameraControl->alvo) cameraControl->alvo = marcador;
  }

  // Waiting runners go into listaPlayersGeral, which the options reach, but stay out of
  // listaPlayers. They count toward the crowd only once AddPlayer brings them in.
  int esperando = 0;
  for (UserControlThirdPerson* p : engine.FindObjectsOfType<UserControlThirdPerson>()) {
    players.emplace_back(p);
    listaPlayersGeral.emplace_back(p);
    if (p->espera)
      ++esperando;
    else
      listaPlayers.emplace_back(p);
  }
  Log("Players FOUND : {}", players.size());
  Log("<CTRL> Players FOUND END: {} Esperando: {}", listaPlayers.size(), esperando);

  // The scene's index doubles as the map number, both on the menu and in the save.
  mapaAtual = engine.activeSceneIndex();
  if (menu) {
    if (menu->textMapaAtual) menu->textMapaAtual->SetText(std::to_string(mapaAtual));
    if (menu->textMapaNext) menu->textMapaNext->SetText(std::to_string(mapaAtual + 1));
  }
  Time::SetTimeScale(timeScale);
  if (menu) {
    if (GameManager::startWithMainMenu)
      menu->MainMenu();
    else
      menu->MenuNewLevel();
  }
}

void ControleJumper::Vibrar(int ms) const {
  if (GameManager::vibrate) Vibration::Vibrate(ms);
}

void ControleJumper::Update() {
  // Development: End stops the game where it stands, and starts it again; no panel shows.
  if (Input::GetDevKeyDown(Key::end)) {
    if (Time::timeScale() > 0) {
      PauseGame();
    } else {
      ResumeGame();
    }
  }
  const float dt = Time::deltaTime();
  if (modo == Modo::play) {
    // Despite its name, milisenconds holds the running part of a second, in seconds;
    // secondsPlaying takes the whole ones and is what analytics receives.
    milisenconds += dt;
    if (milisenconds >= 1) {
      milisenconds = 0;
      ++secondsPlaying;
    }
    if (Input::GetMouseButtonDown(0) && quantos >= 1 && Time::timeScale() > 0) {
      SomJump();
      Vibrar(10);
    }
    if (menu && menu->textCounter) menu->textCounter->SetText("x" + std::to_string(quantos));
  }
  // The first arrival starts this clock. After four counted seconds the final part begins even if
  // runners are still on the way, so a straggler cannot hold up the level.
  if (quantosChegaram >= 1 && modo != Modo::final) {
    milisencondsFinal += dt;
    if (milisencondsFinal >= 1) {
      milisencondsFinal = 0;
      ++timeWaitFinal;
    }
    if (timeWaitFinal >= 4) {
      // Set before the routine sets it too, so this block does not run again in the next frame.
      modo = Modo::final;
      Log("<b><CTRL> WAIT TIME FORCE > Parte FINAL!</b>");
      ParteFinal();
    }
  }
}

// Does nothing until ParteFinalRotina has stored the camera's own values and set cameraNoLider_.
void ControleJumper::AfastaCamera() {
  if (!cameraNoLider_ || !cameraControl || !leader) return;
  // A leader of size s stands s runners tall: past size 4 the camera backs off in step with
  // it, so the leader keeps the height on the screen it has at size 4, its final jump stays in
  // the picture and the zones ahead show.
  const float s = std::max(1.0f, leader->scaleActual / 4.0f);
  // Scaled from the stored values, not from the ones in use, so the factor does not pile up frame
  // after frame. At size 8 the offset is doubled; at size 3 the ratio 0.75 is raised to 1 and the
  // offset stays as stored.
  cameraControl->offsetNormal = cameraOffset_ * s;
  cameraControl->diferencaYmax = cameraAlturaMax_ * s;
}

void ControleJumper::LateUpdate() {
  AfastaCamera();
  if (leader && mainPath)
    leaderDistancia = mainPath->NearestNormalized(leader->transform().position(), 100) *
                      mainPath->Length();
  // In the final part the marker, the path progress and quantos stay at their last values, while
  // the camera and the leader's distance above go on updating.
  if (modo == Modo::final) return;
  std::erase_if(listaPlayers, [](const Ref<UserControlThirdPerson>& p) { return !p; });
  quantos = static_cast<int>(listaPlayers.size());
  // Leaves before the division below, which would be by zero. quantos is already 0 by then, which
  // also silences the jump sound in Update.
  if (quantos == 0) return;
  for (const auto& p : listaPlayers)
    posMedia += p->pelvis ? p->pelvis->transform().position() : p->transform().position();
  posMedia /= static_cast<float>(quantos);
  if (marcador) {
    if (guia) marcador->transform().SetRotation(guia->transform().rotation());
    marcador->transform().SetPosition(posMedia);
  }
  if (mainPath) {
    marcadorT = mainPath->NearestNormalized(posMedia, 100);
    marcadorDistancia = marcadorT * mainPath->Length();
    if (menu && menu->linhaPath) menu->linhaPath->SetFillAmount(marcadorT);
  }
  // posMedia is both the sum and the result, so it must be zero before the next frame adds to it.
  // Otherwise two runners at 10 after a mean of 10 would give 30 / 2 = 15. The early returns above
  // come before the sum and leave it untouched.
  posMedia = vec3(0);
}

void ControleJumper::IniciaJogo() {
  if (menu) menu->MenuGame();
  modo = Modo::play;
  // Only the running crowd is set off; runners still waiting are not in this list.
  for (const auto& p : listaPlayers) {
    if (!p) continue;
    p->velocityVertical = 1;
    p->playing = true;
    p->EmojiPlay();
  }
  if (guia)
    if (auto* walker = guia->GetComponent<SplineWalker>()) walker->SetEnabled(true);
  if (analyticsCentral) analyticsCentral->EventoIniciaMapa(mapaAtual);
}

void ControleJumper::VenceLevel() {
  ++quantosChegaram;
  Log("<CRTL> :: VenceLevel! chegaram: {}", quantosChegaram);
  if (quantosChegaram == 1 && menu) menu->MenuFinalJump();
  // Arrivals are compared with the crowd as it stands now, and arriving does not take a runner off
  // the list. If two of five have been lost, the third arrival starts the final part.
  if (quantosChegaram >= static_cast<int>(listaPlayers.size())) {
    Log("<b><CTRL> Parte FINAL!</b>");
    ParteFinal();
  }
}

void ControleJumper::RemovePlayer(UserControlThirdPerson& quem) {
  ++quantosPerdidos;
  Log("<< REMOVE >> :: {} Perdidos: {}", quem.raiz().name, quantosPerdidos);
  // Clears references that have gone null in the same pass, so the empty test below does not count
  // them.
  std::erase_if(listaPlayers,
                [&quem](const Ref<UserControlThirdPerson>& p) { return !p || p.Get() == &quem; });
  // Once there is a leader, losing it loses the level even if others remain, and the camera stops
  // following. Before that, only an empty crowd does.
  if (leader && leader.Get() == &quem) {
    if (cameraControl) cameraControl->cameraModo = CameraControl::CameraModo::stop;
    PerdeLevel();
  } else if (listaPlayers.empty()) {
    PerdeLevel();
  }
}

// A waiting runner found at start is already in listaPlayersGeral, so it joins only the running
// crowd. Call it once per runner: a repeated entry would count twice in quantos and in the mean
// position.
void ControleJumper::AddPlayer(UserControlThirdPerson& quem) {
  Log("<< ADD >> :: {}", quem.raiz().name);
  listaPlayers.emplace_back(&quem);
}

void ControleJumper::PerdeLevel() {
  Log("<CRTL> :: PerdeLevel! ");
  perdeu_ = true;
  if (guia)
    if (auto* walker = guia->GetComponent<SplineWalker>()) walker->SetEnabled(false);
  if (menu) menu->MenuLose();
}

void ControleJumper::CompletaParteFinal(int number) {
  if (menu) menu->MenuWin();
  // This mode orbits alvo, which ParteFinalRotina has pointed at the leader.
  if (cameraControl) cameraControl->cameraModo = CameraControl::CameraModo::rotate;
  const int estrelas = EstrelasDaZona(number);
  estrelasFinal = estrelas;
  if (infoSave) infoSave->CompletaMapa(mapaAtual, estrelas);
  Log("<CTRL> CompletaParteFinal estrelas: {}", estrelas);
  if (analyticsCentral)
    analyticsCentral->EventoCompletaMapa(mapaAtual, quantosChegaram, secondsPlaying);
}

void ControleJumper::JoinedLeader() {
  // The total is kept here and handed over whole, so joins that come while the leader is still
  // growing add up instead of replacing each other.
  leaderScaleTarget += 1;
  Log("<<CTRL>> Joined Leader: {}", leaderScaleTarget);
  if (!leader) return;
  leader->scaleTarget = leaderScaleTarget;
  leader->ScaleMe();
}

void ControleJumper::Reload() {
  Engine& engine = Engine::Get();
  // Leaving from a pause would otherwise carry the time scale of 0 into the load.
  Time::SetTimeScale(timeScale);
  const int index = engine.activeSceneIndex();
  Log("<<JUMPER>> RELOAD MAPA {}", index);
  ultimoMapaJogado = index;
  PlayerPrefs::SetInt("UltimoMapa", index);
  engine.LoadScene(index);
}

void ControleJumper::LoadMapNumber(int number) {
  Time::SetTimeScale(timeScale);
  Log("<<JUMPER>> LoadMapNumber {}", number);
  ultimoMapaJogado = number;
  PlayerPrefs::SetInt("UltimoMapa", number);
  Engine::Get().LoadScene(number);
}

void ControleJumper::LoadProximoMapa() {
  Engine& engine = Engine::Get();
  const int next = engine.activeSceneIndex() + 1;
  Log("<<CTRL>> LOAD Proximo mapa. Index: {}", next);
  // With ten scenes the last index is 9, so a next of 10 goes back to scene 1. UltimoMapa is left
  // unchanged in that case.
  if (next < engine.sceneCount()) {
    engine.LoadScene(next);
    ultimoMapaJogado = next;
    PlayerPrefs::SetInt("UltimoMapa", next);
  } else {
    Log("<b><<CTRL>> FIM DO JOGO : index: </b>{}", next);
    engine.LoadScene(1);
  }
}

void ControleJumper::PauseGame() {
  Time::SetTimeScale(0);
}

void ControleJumper::ResumeGame() {
  // PauseGame changes only the engine's scale, so the field still holds the level's own speed to
  // return to.
  Time::SetTimeScale(timeScale);
}

void ControleJumper::UpdateOptions() {
  // This list is not pruned when runners go, hence the test on each reference.
  for (const auto& p : listaPlayersGeral)
    if (p) p->UpdateOptions();
}

void ControleJumper::SomJump() {
  // An empty list is simply silent here, without the warning that TocaSorteado gives.
  if (!som || somJump.empty()) return;
  som->clip = somJump[static_cast<size_t>(Random::Range(0, static_cast<int>(somJump.size())))];
  som->Play();
}

void ControleJumper::SomFinalJump() {
  if (!som || somFinalJump.empty()) return;
  som->clip = somFinalJump;
  som->Play();
}

void ControleJumper::ParteFinal() {
  // Both VenceLevel and the wait in Update can ask for the final part, and later arrivals can ask
  // again. A second routine would choose a leader and pull the crowd in twice.
  if (parteFinalIniciada) {
    Log("<<CTRL>> Parte Final already running: a second start is refused");
    return;
  }
  parteFinalIniciada = true;
  StartRoutine(ParteFinalRotina());
}

namespace {

// A runner may have no puppet or no animator; this helper and the next then do nothing, so the
// routine need not check.
void SetPuppetMode(UserControlThirdPerson& p, PuppetMode mode) {
  if (p.puppet) p.puppet->mode = mode;
}

void Trigger(UserControlThirdPerson& p, const char* name) {
  if (p.animator) p.animator->SetTrigger(name);
}

}  // namespace

Routine ControleJumper::ParteFinalRotina() {
  co_await WaitSeconds(0.1f);
  modo = Modo::final;
  Log("<<CTRL>> Parte Final - LEADER");
  std::erase_if(listaPlayers, [](const Ref<UserControlThirdPerson>& p) { return !p; });
  if (listaPlayers.empty()) co_return;  // every arrival was lost since: the level is lost
  // The leader is the first in list order, which need not be the first to arrive.
  leader = listaPlayers.front();
  leader->parteFinal = true;
  leader->leader = true;
  leader->GoFinal();

  // Approach: the leader runs on until it stands within 3 m of the end point.
  while (leader && pontoFinal &&
         glm::distance(leader->transform().position(), pontoFinal->transform().position()) > 3)
    co_await WaitSeconds(0.1f);
  // The approach also ends when the leader is lost, so the two cases are told apart here.
  if (!leader) co_return;

  leader->parteFinal = false;
  leader->SavePos();
  Log("<<CTRL>> Parte Final - LEADER - POSITIONED");
  leader->FinalStop();
  if (efeitos && efeitos->EfeitoFinalGrow) {
    if (GameObject* fx = efeitos->EfeitoFinalGrow->Criar(leader->transform().position(),
                                                          vec3(-90, 0, 0))) {
      // As a child the effect follows the leader, and the 0.3 lift is measured in the leader's own
      // space.
      fx->transform().SetParent(&leader->transform());
      fx->transform().SetLocalPosition(fx->transform().localPosition + vec3(0, 0.3f, 0));
    }
  }
  SetPuppetMode(*leader, PuppetMode::kinematic);
  // The others run on through the standing leader rather than trip over it.
  leader->SetPuppetPassable();
  co_await WaitSeconds(0.1f);
  if (!leader) co_return;

  Trigger(*leader, "Power");
  if (cameraControl) {
    cameraControl->alvo = leader->pelvis ? leader->pelvis : &leader->gameObject();
    // Both values must be stored before cameraNoLider_ is set, because AfastaCamera starts writing
    // scaled ones over them from the next LateUpdate.
    cameraOffset_ = cameraControl->offsetNormal;
    cameraAlturaMax_ = cameraControl->diferencaYmax;
    cameraNoLider_ = true;
  }
  // The crowd as it stands now: a runner lost while the others are pulled in must not make the
  // next one in line be skipped.
  const std::vector<Ref<UserControlThirdPerson>> puxados = listaPlayers;
  // The leader came from the front of the list, so the pull starts at 1: a crowd of four pulls
  // entries 1, 2 and 3, a tenth of a second apart. The cast to int matters for an empty copy,
  // where 0 - 1 must be -1 and not a huge unsigned number.
  for (int n = 1; n <= static_cast<int>(puxados.size()) - 1; ++n) {
    Log("<<CTRL>> Puxa: {} of {}", n, puxados.size());
    atualRag = puxados[static_cast<size_t>(n)];
    // A runner removed from the crowd may still exist as an object, so a live reference is not
    // enough: it must also still be in listaPlayers to be pulled in.
    const bool naMultidao = std::find(listaPlayers.begin(), listaPlayers.end(), atualRag) !=
                            listaPlayers.end();
    if (atualRag && naMultidao) {
      Trigger(*atualRag, "Join");
      SetPuppetMode(*atualRag, PuppetMode::kinematic);
      atualRag->puxarFinal = true;
      atualRag->SetPuppetPassable();
    }
    co_await WaitSeconds(0.1f);
    if (!leader) co_return;
  }

  co_await WaitSeconds(0.1f);
  while (leader && leader->scaleMe) co_await WaitSeconds(0.1f);
  // The wait above lasts while the leader's scaleMe is set, so the jump does not start in the
  // middle of its growth; it also ends if the leader is lost.
  if (!leader) co_return;

  Log("<<CTRL>> Parte Final - LEADER - FINAL JUMP!");
  SetPuppetMode(*leader, PuppetMode::kinematic);
  leader->parteFinal = false;
  leader->final = false;
  // From here the leader moves again under autoControl, and leaderPronto is raised last, once its
  // flags and its "Pronto" trigger are in place.
  leader->playing = true;
  leader->autoControl = true;
  Trigger(*leader, "Pronto");
  leaderPronto = true;
}

}  // namespace hop
