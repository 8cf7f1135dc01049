/*
 * Checks the in-run menus against small scenes written as JSON in a throwaway assets folder, and
 * at the end against the shipped template. Cena builds the usual scene; the fake controller and
 * fake music player append to one shared list, so a test sees both which calls a button makes and
 * their order. The list, the sound volume and the opened addresses outlive an engine, so tests
 * reset them or count from a starting size. AutoEsconde, the component that hides a message after
 * a time, is tested on objects made directly in code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "menus/AutoEsconde.h"
#include "menus/ControleMenus.h"
#include "menus/Menus.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "text/TextManager.h"
#include "text/TextSetLanguage.h"
#include "support/TempAssets.h"

namespace hop {

// Stand-ins for the controller and the music player, recording what they are asked.
class ControleFalso : public Behaviour, public ControleMenus {
 public:
  // Static because the engine creates the component from scene data, and tests read the list
  // without holding an instance. SetUp clears it for each test.
  static inline std::vector<std::string> chamadas;
  void MudarModeloPlayer(int qual) override {
    chamadas.push_back("MudarModeloPlayer " + std::to_string(qual));
  }
  void BotaoMenu() override { chamadas.push_back("BotaoMenu"); }
  void BotaoRepetirFase() override { chamadas.push_back("BotaoRepetirFase"); }
  void BotaoProximaFase() override { chamadas.push_back("BotaoProximaFase"); }
  void BotaoReiniciar() override { chamadas.push_back("BotaoReiniciar"); }
  void BotaoContinuar() override { chamadas.push_back("BotaoContinuar"); }
  void MenuPause() override { chamadas.push_back("MenuPause"); }
  static void Reflect(TypeBuilder<ControleFalso>&) {}
};
// Registration lets scene JSON create the component by its type name, as Cena does.
HOP_COMPONENT(ControleFalso)

class MusicaFalsa : public Behaviour, public ui::ClickSound {
 public:
  // Writes to the controller's list rather than one of its own, so the order between a click and a
  // controller call can be checked.
  void SomClick() override { ControleFalso::chamadas.push_back("SomClick"); }
  static void Reflect(TypeBuilder<MusicaFalsa>&) {}
};
HOP_COMPONENT(MusicaFalsa)

namespace {

// A headless engine over a throwaway assets folder, with the sound on.
class MenusTest : public testing::Test {
 protected:
  // The assets folder exists before the engine that reads from it, and the volume is set because
  // an earlier test may have left it muted.
  void SetUp() override {
    assets_ = std::make_unique<test::TempAssets>();
    AudioListener::SetVolume(1);
    ControleFalso::chamadas.clear();
    engine_ = std::make_unique<Engine>();
    Input::SetScreenSize(540, 960);
  }
  // Reverse order of SetUp: the engine goes before the folder it loads from is removed.
  void TearDown() override {
    engine_.reset();
    AudioListener::SetVolume(1);
    assets_.reset();
  }

  void Escreve(const std::string& caminho, const std::string& texto) {
    assets_->Write(caminho, texto);
  }

  // A Menus with its eight icons and its sound button, and, when asked, a controller and a
  // music player.
  Menus& Cena(bool comControle = true, bool comMusica = true) {
    // The scene is put together as text. The root's braces stay open until the icon objects have
    // been added, so the order of the appends below matters.
    std::string objetos = R"({"name": "UI", "components": [{"type": "Canvas"}, {"type": "Menus",
        "botaoSom": "UI/Som")";
    // Uses each name twice, as field and as path: "imagemMorto" gives , "imagemMorto":
    // "UI/imagemMorto".
    for (const char* i : kIcones) objetos += fmt::format(R"(, "{0}": "UI/{0}")", i);
    objetos += R"(}], "children": [{"name": "Som", "components": [{"type": "Image"}]})";
    // Doubled braces are literal ones for fmt. The icons start inactive, so whatever Visiveis
    // reports was shown by the code under test.
    for (const char* i : kIcones)
      objetos += fmt::format(R"(, {{"name": "{}", "active": false,
                                    "components": [{{"type": "Image"}}]}})",
                             i);
    objetos += "]}";
    if (comControle)
      objetos += R"(, {"name": "Controle", "components": [{"type": "ControleFalso"}]})";
    if (comMusica) objetos += R"(, {"name": "Musica", "components": [{"type": "MusicaFalsa"}]})";
    // The returned Menus belongs to engine_, so the reference is dead once the engine is reset.
    EXPECT_TRUE(engine_->LoadSceneJson(R"({"objects": [)" + objetos + "]}"))
        << engine_->lastError();
    Menus* m = engine_->FindObjectOfType<Menus>();
    EXPECT_NE(m, nullptr);
    return *m;
  }

  // Names of the icons showing, in the fixed order below; a reference that is not set is skipped.
  // These are object names, not field names, which is why the shipped template answers
  // "EscolheEsquerda" and the scene of Cena "escolheEsquerda".
  [[nodiscard]] std::vector<std::string> Visiveis(const Menus& m) const {
    std::vector<std::string> v;
    const Ref<ui::Image>* todos[] = {&m.escolheDireita, &m.escolheEsquerda, &m.escolheParar,
                                     &m.imagemCaindo,   &m.imagemLevantar,  &m.imagemBatida,
                                     &m.imagemMorto,    &m.imagemVence};
    for (const auto* i : todos)
      if (*i && (*i)->gameObject().activeSelf()) v.push_back((*i)->gameObject().name);
    return v;
  }

  // Each entry serves as the Menus field, the object name and the last part of the path, so it
  // must match the reflected field exactly. A new icon needs an entry here and one in Visiveis.
  static constexpr const char* kIcones[] = {"escolheDireita", "escolheEsquerda", "escolheParar",
                                            "imagemCaindo",   "imagemLevantar",  "imagemBatida",
                                            "imagemMorto",    "imagemVence"};
  std::unique_ptr<test::TempAssets> assets_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(MenusTest, ArrumaUIShowsTheIconOfItsCodeAndNoOther) {
  Menus& m = Cena();
  const std::pair<int, const char*> casos[] = {{1, "escolheDireita"},   {-1, "escolheEsquerda"},
                                               {0, "escolheParar"},     {-10, "imagemCaindo"},
                                               {100, "imagemLevantar"}, {-100, "imagemBatida"},
                                               {-1000, "imagemMorto"},  {1000, "imagemVence"}};
  // Nothing is reset between codes, so each call also has to hide the icon of the one before.
  for (auto [codigo, icone] : casos) {
    m.ArrumaUI(codigo);
    EXPECT_EQ(Visiveis(m), std::vector<std::string>{icone}) << "code " << codigo;
  }
  // Codes with no icon of their own. Code 1 is shown first, so an empty result proves that the old
  // icon was hidden; 2 and -2 show that the sign alone does not choose an arrow.
  for (int codigo : {10, 500, 2, -2}) {
    m.ArrumaUI(1);
    m.ArrumaUI(codigo);
    EXPECT_TRUE(Visiveis(m).empty()) << "code " << codigo;
  }
}

TEST_F(MenusTest, SoundButtonMutesAndTheSecondPressRestoresFullVolume) {
  Menus& m = Cena();
  EXPECT_EQ(m.botaoSom->color, Menus::kCorSomLigado);
  // A level between silent and full: the second press must give 1.0, not the 0.4 that was set
  // before muting.
  AudioListener::SetVolume(0.4f);
  m.BotaoSom();
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(m.botaoSom->color, Menus::kCorSomDesligado);
  m.BotaoSom();
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_EQ(m.botaoSom->color, Menus::kCorSomLigado);
  EXPECT_TRUE(ControleFalso::chamadas.empty()) << "the sound button makes no click";
}

TEST_F(MenusTest, ANewSceneShowsTheSoundButtonGrayWhileMuted) {
  Cena().BotaoSom();
  ASSERT_EQ(AudioListener::volume(), 0.0f);
  engine_.reset();  // the volume outlives the scene
  // A second engine in the same process stands for the next scene load; only the static volume
  // carries the mute over.
  engine_ = std::make_unique<Engine>();
  Menus& m = Cena();  // painted as it wakes, before any frame
  EXPECT_EQ(m.botaoSom->color, Menus::kCorSomDesligado);
}

TEST_F(MenusTest, ButtonsForwardToTheControllerWithTheirClickSounds) {
  Menus& m = Cena();
  const struct {
    // Pointers to members let one loop press every button. The expected lists fix the order too:
    // changing character clicks before calling the controller, the menu button calls first and
    // clicks after, and the others make no click through Menus.
    void (Menus::*botao)();
    std::vector<std::string> esperado;
  } casos[] = {
      {&Menus::BotaoMudarPersonagem, {"SomClick", "MudarModeloPlayer -1"}},
      {&Menus::BotaoMenu, {"BotaoMenu", "SomClick"}},
      {&Menus::BotaoRepetirFase, {"BotaoRepetirFase"}},
      {&Menus::BotaoProximaFase, {"BotaoProximaFase"}},
      {&Menus::BotaoReiniciar, {"BotaoReiniciar"}},
      {&Menus::BotaoContinuar, {"BotaoContinuar"}},
      {&Menus::BotaoPause, {"MenuPause"}},
  };
  for (const auto& c : casos) {
    // Cleared for each row, so a list holds the calls of one button only.
    ControleFalso::chamadas.clear();
    (m.*c.botao)();
    EXPECT_EQ(ControleFalso::chamadas, c.esperado);
  }
}

TEST_F(MenusTest, WithoutAMusicPlayerTheButtonsWorkSilently) {
  Menus& m = Cena(true, false);
  m.BotaoMudarPersonagem();
  m.BotaoMenu();
  // The same two controller calls as with music, with the "SomClick" entries gone.
  EXPECT_EQ(ControleFalso::chamadas,
            (std::vector<std::string>{"MudarModeloPlayer -1", "BotaoMenu"}));
}

TEST_F(MenusTest, AMusicPlayerLoadedAfterTheMenusIsStillFound) {
  Menus& m = Cena(true, false);
  // The reference is empty because no player existed when the menus woke. It has to be looked up
  // again at the moment of use.
  ASSERT_FALSE(m.musica);
  // This load adds to the scene already there: m is still used afterwards.
  ASSERT_TRUE(engine_->LoadSceneJson(
      R"({"objects": [{"name": "Musica", "components": [{"type": "MusicaFalsa"}]}]})"));
  m.SomClick();
  EXPECT_EQ(ControleFalso::chamadas, std::vector<std::string>{"SomClick"});
}

TEST_F(MenusTest, ButtonsInSceneDataCallTheHandlers) {
  // Sets none of the icon or panel references, so it also shows that Menus loads without them.
  const std::string cena = R"({"objects": [
    {"name": "UI", "components": [{"type": "Canvas"}, {"type": "Menus"}], "children": [
      {"name": "Pausa", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
         "sizeDelta": [0, 0]}, {"type": "Image"},
         {"type": "Button", "onClick": [{"target": "UI", "call": "Menus.BotaoPause"}]}]}]},
    {"name": "Controle", "components": [{"type": "ControleFalso"}]}
  ]})";
  ASSERT_TRUE(engine_->LoadSceneJson(cena)) << engine_->lastError();
  // Click fires the button's event directly, with no pointer or layout involved. The call reaches
  // the method by its reflected name, "Menus.BotaoPause".
  engine_->Find("UI/Pausa")->GetComponent<ui::Button>()->Click();
  EXPECT_EQ(ControleFalso::chamadas, std::vector<std::string>{"MenuPause"});
}

TEST_F(MenusTest, StoreAndWebsiteOpenTheAddressesOfTheSettings) {
  // Written before the scene is built, so the settings are there whenever the menus read them.
  Escreve("settings/app.json",
          R"({"pacote": "com.exemplo.jogo", "siteORV": "https://site.exemplo"})");
  Menus& m = Cena();
  // The list of opened addresses is static and may hold those of earlier tests, so entries are
  // counted from its present size.
  const size_t antes = Application::openedUrls().size();
  m.BotaoAvaliarApp();
  m.BotaoSiteORV();
  const auto& abertos = Application::openedUrls();
  ASSERT_EQ(abertos.size(), antes + 2);
  EXPECT_EQ(abertos[antes], "market://details?id=com.exemplo.jogo");
  EXPECT_EQ(abertos[antes + 1], "https://site.exemplo");
  EXPECT_EQ(ControleFalso::chamadas, std::vector<std::string>{"SomClick"})
      << "rating clicks, the website does not";
}

TEST_F(MenusTest, MissingSettingsOpenNothingAndTheShareButtonOpensTheShareSheet) {
  Menus& m = Cena();
  // Capturing starts after the scene is built, so the messages found below come from the button
  // presses.
  LogCapture cap;
  const size_t antes = Application::openedUrls().size();
  m.BotaoAvaliarApp();
  m.BotaoSiteORV();
  EXPECT_EQ(Application::openedUrls().size(), antes);
  EXPECT_TRUE(cap.Contains("settings/app.json"));

  // The share routine waits for the end of the frame, then opens the sheet (headless: with no
  // picture, and it says so).
  m.BotaoCompartilhar();
  engine_->Frame(1.0f / 60);
  EXPECT_TRUE(cap.Contains("<SHARE> no picture to share"));
  EXPECT_TRUE(cap.Contains("<SHARE> share sheet: \"shareTitulo\" with no file"));
}

TEST_F(MenusTest, ClickMarkerIsCentredOnTheTap) {
  // A tall and a wide screen with the same tap. The canvas scales by height, so pixels and canvas
  // units relate differently in each, and a marker placed without the conversion would miss in at
  // least one.
  for (glm::ivec2 tela : {glm::ivec2(540, 960), glm::ivec2(1280, 720)}) {
    // Assigning straight away would build the new engine before destroying the old one; the reset
    // keeps two from existing at once.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    Input::SetScreenSize(tela.x, tela.y);
    const std::string cena = R"({"objects": [
      {"name": "UI", "components": [{"type": "Canvas", "matchWidthOrHeight": 1},
         {"type": "Menus", "clickMarker": "UI/Jogo/Marca"}], "children": [
        {"name": "Jogo", "components": [{"type": "UIRect", "anchorMin": [0, 0],
           "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
          {"name": "Marca", "active": false, "components": [{"type": "UIRect",
             "sizeDelta": [150, 150]}, {"type": "Image"}]}]}]}]})";
    ASSERT_TRUE(engine_->LoadSceneJson(cena)) << engine_->lastError();
    Menus& m = *engine_->FindObjectOfType<Menus>();
    m.MostraClick({100, 200});
    ASSERT_TRUE(m.clickMarker->activeSelf());
    // The rect is in screen pixels and its position is a corner, so half the size is added to get
    // the centre. A marker 150 pixels wide centred on 100 would start at 25.
    const Rect r = m.clickMarker->GetComponent<ui::UIRect>()->screenRect();
    EXPECT_NEAR(r.position.x + r.size.x / 2, 100, 0.01f) << tela.x;
    EXPECT_NEAR(r.position.y + r.size.y / 2, 200, 0.01f) << tela.x;
  }
}

TEST_F(MenusTest, AutoEscondeHidesAfterItsTimeAndStartsOverForANewText) {
  GameObject& caixa = engine_->CreateObject("Mensagem");
  auto& esconde = caixa.AddComponent<AutoEsconde>();
  esconde.tempo = 1.0f;
  // With this on, the image on the box and the text in its child fade together.
  esconde.desbotar = true;
  auto& fundo = caixa.AddComponent<ui::Image>();
  auto& texto = engine_->CreateObject("Texto", &caixa.transform()).AddComponent<ui::Text>();
  texto.SetText("checkpoint");

  engine_->RunFrames(30, 60);  // 0.5 s
  EXPECT_TRUE(caixa.activeSelf());
  // Half of the 1 s has passed, so the fade is about 1 - 0.5. The 0.03 allows for nearly two
  // frames of 1/60 s.
  EXPECT_NEAR(fundo.fade, 0.5f, 0.03f);
  EXPECT_NEAR(texto.fade, 0.5f, 0.03f);

  texto.SetText("parabens");  // shown again with a new message: a full moment again
  // 45 frames are 0.75 s, or 1.25 s since the box first appeared, so it is still showing only if
  // the new text restarted the count.
  engine_->RunFrames(45, 60);
  EXPECT_TRUE(caixa.activeSelf());
  // 65 frames since the new text, about 1.08 s, is past the limit of 1 s.
  engine_->RunFrames(20, 60);
  EXPECT_FALSE(caixa.activeSelf());
  EXPECT_EQ(fundo.fade, 1.0f) << "shown opaque next time";

  // Real time: a paused game still clears it.
  Time::SetTimeScale(0);
  caixa.SetActive(true);
  // 61 frames are just over 1 s, counted although the scaled time stands still.
  engine_->RunFrames(61, 60);
  // The time scale is global and must be put back for the tests that follow.
  Time::SetTimeScale(1);
  EXPECT_FALSE(caixa.activeSelf());
}

// The shipped HUD: every reference resolves, the panels start as the run expects, and each
// button calls a handler that exists.
TEST_F(MenusTest, ShippedTemplateIsComplete) {
  // Points back to the shipped assets in place of the throwaway folder made by SetUp.
  Assets::ResetRoot();
  GameObject* raiz = engine_->Instantiate(TemplateRef{"templates/ui/MenusSolo.json"});
  ASSERT_NE(raiz, nullptr);
  Menus& m = *raiz->GetComponent<Menus>();
  const TypeInfo* tipo = Reflection::Of(m);
  ASSERT_NE(tipo, nullptr);
  // Goes through the reflected fields rather than a fixed list, so a reference added to Menus
  // later is checked as well.
  for (const FieldInfo& f : tipo->fields) {
    // The controller and the music player are found in the running scene, not set in the template,
    // and enabled is a plain flag.
    if (f.name == "controle" || f.name == "musica" || f.name == "enabled") continue;
    // A field is written out as JSON, and a reference that points to nothing comes out as null.
    EXPECT_FALSE(f.write(m).is_null()) << f.name << " is not set";
  }
  EXPECT_TRUE(m.menuJogo->activeSelf());
  for (const auto* p : {&m.menuPause, &m.menuFinalFase, &m.menuFinalJogo, &m.menuTutorial1,
                        &m.fadeOut, &m.mensagemObj, &m.clickMarker})
    EXPECT_FALSE((*p)->activeSelf()) << (*p)->name;
  EXPECT_TRUE(Visiveis(m).empty());
  EXPECT_EQ(m.imageEstrelas->fillAmount, 0.0f);

  // The in-run buttons call the root's Menus; the main menu, shop and daily-prize panels
  // inside it call their own components.
  int botoes = 0;
  // The argument true includes buttons in inactive panels, and most panels start hidden.
  for (ui::Button* b : raiz->GetComponentsInChildren<ui::Button>(true)) {
    for (const Event::Binding& ligacao : b->onClick.bindings) {
      ASSERT_TRUE(ligacao.target) << ligacao.type << "." << ligacao.method;
      // Follows the path of a real press: the target object, then the component of the named type
      // on it, then the method. A misspelt name in the template fails here instead of giving a
      // dead button.
      Component* alvo = Reflection::FindOn(*ligacao.target, ligacao.type);
      ASSERT_NE(alvo, nullptr) << ligacao.type << " on " << ligacao.target->name;
      EXPECT_NE(Reflection::Of(*alvo)->FindMethod(ligacao.method), nullptr) << ligacao.method;
      if (ligacao.type == "Menus") {
        ++botoes;
        EXPECT_EQ(ligacao.target.Get(), raiz);
      }
    }
  }
  // Guards against the loops passing because they found nothing to check.
  EXPECT_GE(botoes, 11);
  m.ArrumaUI(-1);
  EXPECT_EQ(Visiveis(m), std::vector<std::string>{"EscolheEsquerda"});

  // Every label has a text in each language.
  const auto rotulos = raiz->GetComponentsInChildren<TextSetLanguage>(true);
  EXPECT_GE(rotulos.size(), 9u);
  for (const char* lingua : {"text_US", "text_ES", "text_BR"}) {
    ASSERT_TRUE(TextManager::LoadLanguage(lingua));
    for (const TextSetLanguage* r : rotulos) {
      // A missing text comes back as its own id, so getting the id means the language lacks it.
      EXPECT_NE(TextManager::GetText(r->textId), r->textId) << lingua << " " << r->textId;
      EXPECT_NE(r->gameObject().GetComponent<ui::Text>(), nullptr) << r->textId;
    }
  }
  // The pause panel starts hidden; once shown, its title gets one frame to take its text. The
  // comparison asks TextManager, so it holds for whichever language was loaded last.
  m.menuPause->SetActive(true);
  engine_->Frame(1.0f / 60);
  EXPECT_EQ(engine_->Find("MenusSolo/Pausa/Painel/Titulo")->GetComponent<ui::Text>()->text,
            TextManager::GetText("pausa"));
}

}  // namespace
}  // namespace hop
