/*
 * Runs the main menu: it shows the player's progress, answers the buttons, and holds the run while
 * a panel is open. Update compares the panels with `segurando_` each frame and tells the
 * controller only when the answer changes. MostraMenuInicial and BotaoJogar set that flag
 * themselves and tell the controller at once, without waiting for the next Update. The controller
 * and the click sound are kept as component references and searched for again once they are gone.
 */
#include "menus/MenuMain.h"

#include "menus/ConfiguracaoApp.h"
#include "menus/ControleMenuMain.h"
#include "menus/DayReward.h"
#include "menus/MenuPersonagens.h"
#include "menus/MenusCorrida.h"
#include "menus/Retratos.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/Compartilhar.h"
#include "state/Personagens.h"
#include "text/TextManager.h"

namespace hop {

HOP_COMPONENT(MenuMain)

void MenuMain::Reflect(TypeBuilder<MenuMain>& t) {
  t.Field("textMoedas", &MenuMain::textMoedas)
      .Field("textMapaAtual", &MenuMain::textMapaAtual)
      .Field("personagemIcon", &MenuMain::personagemIcon)
      .Field("menuInicial", &MenuMain::menuInicial)
      .Field("menuOpcoes", &MenuMain::menuOpcoes)
      .Field("botaoVibrar", &MenuMain::botaoVibrar)
      .Field("botaoSom", &MenuMain::botaoSom)
      .Field("menuPersonagens", &MenuMain::menuPersonagens)
      .Field("dayReward", &MenuMain::dayReward)
      .Field("personagens", &MenuMain::personagens)
      .Method("BotaoJogar", &MenuMain::BotaoJogar)
      .Method("BotaoPersonagens", &MenuMain::BotaoPersonagens)
      .Method("BotaoCorrida", &MenuMain::BotaoCorrida)
      .Method("BotaoOpcoes", &MenuMain::BotaoOpcoes)
      .Method("BotaoFecharOpcoes", &MenuMain::BotaoFecharOpcoes)
      .Method("SetarIdioma", &MenuMain::SetarIdioma)
      .Method("OpcaoVibrar", &MenuMain::OpcaoVibrar)
      .Method("BotaoCompartilhar", &MenuMain::BotaoCompartilhar)
      .Method("BotaoAvaliarApp", &MenuMain::BotaoAvaliarApp)
      .Method("BotaoSiteORV", &MenuMain::BotaoSiteORV)
      .Method("BotaoSom", &MenuMain::BotaoSom)
      .Method("MostraMenuInicial", &MenuMain::MostraMenuInicial);
}

void MenuMain::Start() {
  Engine& engine = Engine::Get();
  // The reference is kept as a Component, so the interface found is cast across to it here and
  // cast back in Controle(). A failed search gives null, which passes through the cast as null.
  controle_ = dynamic_cast<Component*>(engine.FindObjectOfType<ControleMenuMain>());
  musica_ = dynamic_cast<Component*>(engine.FindObjectOfType<ui::ClickSound>());
  // A reference set in data is kept; the search only fills an empty one.
  if (!menuPersonagens) menuPersonagens = engine.FindObjectOfType<MenuPersonagens>(true);
  if (!dayReward) dayReward = engine.FindObjectOfType<DayReward>(true);
  AcertaBotaoSom();
  SetaCorBotaoVibrar();
}

ControleMenuMain* MenuMain::Controle() {
  if (!controle_) controle_ = dynamic_cast<Component*>(FindObjectOfType<ControleMenuMain>());
  return dynamic_cast<ControleMenuMain*>(controle_.Get());
}

void MenuMain::SomClick() {
  // A copy of the music player in a new scene removes itself: look again when it is gone.
  if (!musica_) musica_ = dynamic_cast<Component*>(FindObjectOfType<ui::ClickSound>());
  if (auto* m = dynamic_cast<ui::ClickSound*>(musica_.Get())) m->SomClick();
}

bool MenuMain::aberto() const {
  // A panel counts only when its parents are active too, so one left switched on under a hidden
  // parent does not hold the run.
  auto ativo = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
  return ativo(menuInicial) || ativo(menuOpcoes) ||
         (menuPersonagens && menuPersonagens->aberto()) || (dayReward && dayReward->aberto());
}

void MenuMain::Update() {
  // Escape comes before the comparison, so that aberto() below sees the panels as this press left
  // them.
  if (Input::GetKeyDown(Key::escape)) FechaPainelDeCima();
  const bool segurar = aberto();
  if (segurar != segurando_) {
    // Remembered so that the controller hears of each change once and not on every frame the panel
    // stays open.
    segurando_ = segurar;
    if (ControleMenuMain* c = Controle()) c->SegurarJogo(segurar);
  }
}

bool MenuMain::FechaPainelDeCima() {
  // One press closes one panel at most. With the shop open over the options, the first press
  // closes the shop and the second the options. The main panel is not closed from here, and with
  // it alone open the result is false.
  if (dayReward && dayReward->aberto()) {
    dayReward->BotaoFecharMenu();
    return true;
  }
  if (menuPersonagens && menuPersonagens->aberto()) {
    menuPersonagens->Fechar();
    return true;
  }
  if (menuOpcoes && menuOpcoes->activeSelf()) {
    BotaoFecharOpcoes();
    return true;
  }
  return false;
}

void MenuMain::MostraMenuInicial() {
  if (menuInicial) menuInicial->SetActive(true);
  SetaCorBotaoVibrar();
  AcertaBotaoSom();
  // Set along with the direct call below, so that the next Update finds no change to report while
  // the panel is showing.
  segurando_ = true;
  if (ControleMenuMain* c = Controle()) c->SegurarJogo(true);
}

void MenuMain::AtualizaNivel(int estrelas, int maiorMapa, int modelo) {
  if (textMoedas) textMoedas->SetText(std::to_string(estrelas));
  if (textMapaAtual) textMapaAtual->SetText("# " + std::to_string(maiorMapa));
  if (!personagemIcon) return;
  // The catalogue's own small icon when it has one; otherwise, and for template 0, which has
  // no entry, a picture of the character itself.
  const Personagens* catalogo = Personagens::Compartilhado(personagens);
  // Templates are one ahead of the catalogue: modelo 3 reads entry 2. Modelo 0 gives -1, which the
  // range check stops before it is used as an index.
  const int entrada = modelo - 1;
  if (catalogo && entrada >= 0 && entrada < static_cast<int>(catalogo->personagens.size()) &&
      !catalogo->personagens[static_cast<std::size_t>(entrada)].iconePequeno.empty()) {
    personagemIcon->SetSprite(
        catalogo->personagens[static_cast<std::size_t>(entrada)].iconePequeno);
    return;
  }
  ControleMenuMain* c = Controle();
  // Without a controller or a portrait the icon keeps the picture it had.
  if (TextureRef t = c ? Retratos::De(c->CaminhoModelo(modelo), TipoRetrato::icone) : nullptr)
    personagemIcon->SetTexture(std::move(t));
}

// ---- buttons ----

void MenuMain::BotaoJogar() {
  SomClick();
  if (menuOpcoes) menuOpcoes->SetActive(false);
  if (menuInicial) menuInicial->SetActive(false);
  Log("<MENU> JOGAR");
  // If the shop or the daily prize is still open, aberto() stays true, and the next Update sees
  // the difference and holds the run again.
  segurando_ = false;
  if (ControleMenuMain* c = Controle()) c->SegurarJogo(false);
}

void MenuMain::BotaoPersonagens() {
  SomClick();
  // The controller need not be told here: Update notices the open shop through aberto().
  if (menuPersonagens) menuPersonagens->Abrir();
}

void MenuMain::BotaoCorrida() {
  // Found in the build list, so new solo maps before it move it without a change here.
  const int primeiro = PrimeiroMapaCorrida();
  // A negative result means that no crowd map was found, so it must not reach the controller as a
  // map index.
  if (primeiro < 0) {
    LogWarning("<MENU> no crowd map in the build");
    return;
  }
  if (ControleMenuMain* c = Controle()) c->BotaoEscolheMapa(primeiro);
}

void MenuMain::BotaoOpcoes() {
  SomClick();
  if (menuOpcoes) menuOpcoes->SetActive(true);
  // The colour is taken from the controller's present setting each time the options open.
  SetaCorBotaoVibrar();
}

void MenuMain::BotaoFecharOpcoes() {
  SomClick();
  if (menuOpcoes) menuOpcoes->SetActive(false);
}

void MenuMain::SetarIdioma(const std::string& codigo) {
  // The language has to change before the panel is switched off and on below, or the labels would
  // read the old texts again.
  TextManager::SetarIdioma(codigo);
  TextManager::textos().setouIdioma = true;
  // Shown again at once, so that its labels read their texts in the new language.
  if (menuOpcoes) {
    // This leaves the options panel open even if it was closed before the call.
    menuOpcoes->SetActive(false);
    menuOpcoes->SetActive(true);
  }
  SomClick();
}

void MenuMain::OpcaoVibrar() {
  ControleMenuMain* c = Controle();
  if (!c) {
    LogWarningOnce("MenuMain.controle", "<MENU> no run controller: vibration stays as it is");
    return;
  }
  // The controller holds the current state; the stored number is only written here. Going from off
  // to on stores 1 and vibrates for 50 ms, going from on to off stores 0 and does not vibrate.
  const bool ligado = !c->VibrarLigado();
  c->SetVibrar(ligado);
  PlayerPrefs::SetInt("VIBRAR", ligado ? 1 : 0);
  if (ligado) Vibration::Vibrate(kVibracaoMs);
  SetaCorBotaoVibrar();
  SomClick();
}

void MenuMain::SetaCorBotaoVibrar() {
  ControleMenuMain* c = Controle();
  // Without a controller the state is unknown, so the button keeps its colour.
  if (botaoVibrar && c) botaoVibrar->color = c->VibrarLigado() ? kCorLigado : kCorDesligado;
}

void MenuMain::BotaoCompartilhar() {
  SomClick();
  StartRoutine(TakeScreenshotAndShare());
}

Routine MenuMain::TakeScreenshotAndShare() {
  // The picture shows the main menu itself, not its options.
  if (menuOpcoes) menuOpcoes->SetActive(false);
  // Shown even if it was hidden. Neither panel is put back afterwards, so the options stay closed
  // once the sharing is over.
  if (menuInicial) menuInicial->SetActive(true);
  co_await CompartilhaTela();
}

void MenuMain::BotaoAvaliarApp() {
  SomClick();
  Log("AVALIAR Product : {}", Application::productName());
  const ConfiguracaoApp app = ConfiguracaoApp::Carregar();
  // The store address is asked for only when a package name is set; otherwise the press just
  // clicks.
  if (!app.pacote.empty()) Application::OpenURL(app.EnderecoLoja());
}

void MenuMain::BotaoSiteORV() {
  const ConfiguracaoApp app = ConfiguracaoApp::Carregar();
  if (!app.siteORV.empty()) Application::OpenURL(app.siteORV);
}

void MenuMain::BotaoSom() {
  // Any volume other than 0 counts as on. A volume of 0.4 goes to 0 and the next press gives 1, so
  // a middle value does not come back.
  AudioListener::SetVolume(AudioListener::volume() != 0 ? 0.0f : 1.0f);
  AcertaBotaoSom();
}

void MenuMain::AcertaBotaoSom() {
  if (botaoSom) botaoSom->color = AudioListener::volume() != 0 ? kCorLigado : kCorDesligado;
}

}  // namespace hop
