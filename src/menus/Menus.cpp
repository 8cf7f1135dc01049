/*
 * Passes the screen's button presses on to the run controller and updates the icons, title text,
 * tap marker and sound button. Awake looks up the controller and the click player; later calls go
 * through AchaControle and AchaMusica, which search again when the stored reference is empty. The
 * forwarding buttons take their controller from ControleAtivo and do nothing when it returns null.
 * Widget references may be unset, so they are tested before use. Whether sound is on is not stored
 * here: it is read from the master volume each time.
 */
#include "menus/Menus.h"

#include "menus/ConfiguracaoApp.h"
#include "menus/ControleMenus.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "services/Compartilhar.h"

namespace hop {

HOP_COMPONENT(Menus)

void Menus::Reflect(TypeBuilder<Menus>& t) {
  // These strings are the names reflection knows the members by, so data that uses one must change
  // with it. controle and musica are not registered, because they are searched for in the scene.
  t.Field("menuPause", &Menus::menuPause)
      .Field("menuFinalJogo", &Menus::menuFinalJogo)
      .Field("menuTutorial1", &Menus::menuTutorial1)
      .Field("menuFinalFase", &Menus::menuFinalFase)
      .Field("textFinal", &Menus::textFinal)
      .Field("textTempo", &Menus::textTempo)
      .Field("textPulos", &Menus::textPulos)
      .Field("textQuedas", &Menus::textQuedas)
      .Field("imageEstrelas", &Menus::imageEstrelas)
      .Field("menuJogo", &Menus::menuJogo)
      .Field("escolheDireita", &Menus::escolheDireita)
      .Field("escolheEsquerda", &Menus::escolheEsquerda)
      .Field("escolheParar", &Menus::escolheParar)
      .Field("imagemCaindo", &Menus::imagemCaindo)
      .Field("imagemLevantar", &Menus::imagemLevantar)
      .Field("imagemBatida", &Menus::imagemBatida)
      .Field("imagemMorto", &Menus::imagemMorto)
      .Field("imagemVence", &Menus::imagemVence)
      .Field("textLevelAtual", &Menus::textLevelAtual)
      .Field("textLevelProximo", &Menus::textLevelProximo)
      .Field("barraLevel", &Menus::barraLevel)
      .Field("textEstrelas", &Menus::textEstrelas)
      .Field("clickMarker", &Menus::clickMarker)
      .Field("debug1", &Menus::debug1)
      .Field("debug2", &Menus::debug2)
      .Field("debug3", &Menus::debug3)
      .Field("mensagemObj", &Menus::mensagemObj)
      .Field("fadeOut", &Menus::fadeOut)
      .Field("botaoSom", &Menus::botaoSom)
      .Method("ArrumaUI", &Menus::ArrumaUI)
      .Method("SetTextFinal", &Menus::SetTextFinal)
      .Method("SomClick", &Menus::SomClick)
      .Method("BotaoMudarPersonagem", &Menus::BotaoMudarPersonagem)
      .Method("BotaoMenu", &Menus::BotaoMenu)
      .Method("BotaoRepetirFase", &Menus::BotaoRepetirFase)
      .Method("BotaoProximaFase", &Menus::BotaoProximaFase)
      .Method("BotaoReiniciar", &Menus::BotaoReiniciar)
      .Method("BotaoContinuar", &Menus::BotaoContinuar)
      .Method("BotaoPause", &Menus::BotaoPause)
      .Method("BotaoCompartilhar", &Menus::BotaoCompartilhar)
      .Method("BotaoAvaliarApp", &Menus::BotaoAvaliarApp)
      .Method("BotaoSiteORV", &Menus::BotaoSiteORV)
      .Method("BotaoSom", &Menus::BotaoSom)
      .Method("AcertaBotaoSom", &Menus::AcertaBotaoSom);
}

namespace {

// The first component of type T on an active object of the scene, as the component that holds
// it. Objects of the scene that have not been placed yet (later in the file, while it loads)
// are not seen.
template <class T>
Component* Procura() {
  // T may be an interface that does not derive from Component, so this casts sideways through the
  // object's real type. A search that finds nothing gives null, which the cast passes on.
  return dynamic_cast<Component*>(Engine::Get().FindObjectOfType<T>());
}

void Mostra(const Ref<ui::Image>& icone, bool visivel) {
  if (icone) icone->gameObject().SetActive(visivel);
}

}  // namespace

void Menus::Awake() {
  controle = Procura<ControleMenus>();
  musica = Procura<ui::ClickSound>();
  // The volume may already be 0 when this object wakes, so the button is painted from it rather
  // than assumed to be on.
  AcertaBotaoSom();
}

// The controller may be placed after this object while the scene loads, and a duplicate
// music player removes itself: look again whenever the one found is gone.
ControleMenus* Menus::AchaControle() {
  if (!controle) controle = Procura<ControleMenus>();
  // The reference is kept as a Component, so the interface has to be recovered by a cast at each
  // use; an empty reference gives null.
  return dynamic_cast<ControleMenus*>(controle.Get());
}

ui::ClickSound* Menus::AchaMusica() {
  if (!musica) musica = Procura<ui::ClickSound>();
  return dynamic_cast<ui::ClickSound*>(musica.Get());
}

void Menus::ArrumaUI(int icone) {
  const Ref<ui::Image>* todos[] = {&escolheDireita, &escolheEsquerda, &escolheParar, &imagemCaindo,
                                   &imagemLevantar, &imagemBatida,    &imagemMorto,  &imagemVence};
  // Hiding all eight first is what keeps at most one icon visible, whichever was shown before. A
  // new status icon must join this array as well as the switch, or it would stay on after the code
  // changes.
  for (const Ref<ui::Image>* i : todos) Mostra(*i, false);
  switch (icone) {
    case 1:
      Mostra(escolheDireita, true);
      break;
    case -1:
      Mostra(escolheEsquerda, true);
      break;
    case 0:
      Mostra(escolheParar, true);
      break;
    case -10:
      Mostra(imagemCaindo, true);
      break;
    case 100:
      Mostra(imagemLevantar, true);
      break;
    case -100:
      Mostra(imagemBatida, true);
      break;
    case -1000:
      Mostra(imagemMorto, true);
      break;
    case 1000:
      Mostra(imagemVence, true);
      break;
    default:
      break;
  }
}

void Menus::SetTextFinal(const std::string& texto) {
  if (textFinal) textFinal->SetText(texto);
}

void Menus::MostraClick(vec2 tela) {
  if (!clickMarker) return;
  GameObject& marca = *clickMarker;
  auto* rect = marca.GetComponent<ui::UIRect>();
  const Transform* pai = marca.transform().parent();
  // Without a parent, or with one that has no UI space, there is nothing to convert into: the
  // marker keeps its old position but is still shown below.
  const auto espaco = pai ? ui::SpaceOf(pai->gameObject()) : std::nullopt;
  if (rect && espaco) {
    // Anchored at the parent's bottom-left corner, in the parent's units.
    rect->anchorMin = rect->anchorMax = vec2(0);
    // The offset is in pixels and comes off before the division; the parent's rect position is in
    // its own units and comes off after. With tela (600, 400), offset (100, 0), scale 2 and rect
    // position (50, 20): (500, 400) / 2 = (250, 200), and the result is (200, 180).
    rect->anchoredPosition = (tela - espaco->offset) / espaco->scale - espaco->rect.position;
  }
  marca.SetActive(true);
}

void Menus::SomClick() {
  if (ui::ClickSound* m = AchaMusica()) m->SomClick();
}

ControleMenus* Menus::ControleAtivo() {
  ControleMenus* c = AchaControle();
  if (!c)
    LogWarningOnce("Menus.controle", "<MENUS> no Controle in the scene: the buttons do nothing");
  return c;
}

void Menus::BotaoMudarPersonagem() {
  SomClick();
  if (ControleMenus* c = ControleAtivo()) c->MudarModeloPlayer(-1);  // the next character in turn
}

void Menus::BotaoMenu() {
  if (ControleMenus* c = ControleAtivo()) c->BotaoMenu();
  SomClick();
}

// This handler and the four after it play no click themselves; they only forward.
void Menus::BotaoRepetirFase() {
  if (ControleMenus* c = ControleAtivo()) c->BotaoRepetirFase();
}
void Menus::BotaoProximaFase() {
  if (ControleMenus* c = ControleAtivo()) c->BotaoProximaFase();
}
void Menus::BotaoReiniciar() {
  if (ControleMenus* c = ControleAtivo()) c->BotaoReiniciar();
}
void Menus::BotaoContinuar() {
  if (ControleMenus* c = ControleAtivo()) c->BotaoContinuar();
}
void Menus::BotaoPause() {
  if (ControleMenus* c = ControleAtivo()) c->MenuPause();
}

void Menus::BotaoCompartilhar() {
  SomClick();
  // Sharing runs as a routine, so the button handler does not wait for it to finish.
  StartRoutine(TakeScreenshotAndShare());
}

Routine Menus::TakeScreenshotAndShare() {
  co_await CompartilhaTela();
}

void Menus::BotaoAvaliarApp() {
  SomClick();
  const ConfiguracaoApp app = ConfiguracaoApp::Carregar();
  // Without a package name there is no store page to open, so the press ends after its click.
  if (app.pacote.empty()) return;
  Application::OpenURL(app.EnderecoLoja());
}

void Menus::BotaoSiteORV() {
  const ConfiguracaoApp app = ConfiguracaoApp::Carregar();
  if (app.siteORV.empty()) return;
  Application::OpenURL(app.siteORV);
}

void Menus::BotaoSom() {
  // Any volume other than 0 counts as on. The toggle only writes 0 or 1, so a volume of 0.4 goes
  // to 0 and then to 1, not back to 0.4.
  AudioListener::SetVolume(AudioListener::volume() != 0 ? 0.0f : 1.0f);
  // Must follow SetVolume, since the colour is chosen from the volume now in force.
  AcertaBotaoSom();
}

void Menus::AcertaBotaoSom() {
  if (botaoSom) botaoSom->color = AudioListener::volume() != 0 ? kCorSomLigado : kCorSomDesligado;
}

}  // namespace hop
