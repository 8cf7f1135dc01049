/*
 * Plays through the main menu on the shipped first map, pressing its buttons by path and checking
 * both what the menu shows and what the run behind it does. Stored values go into PlayerPrefs
 * before Mapa1 loads the map, because the menu is checked as it stands right after that load.
 * Mapa1 also fills the pointers the other helpers and tests rely on, so it comes before any
 * lookup. The last test leaves the solo map for the crowd run and follows the menus there.
 */
#include <gtest/gtest.h>

#include <string>

#include "crowd/ControleJumper.h"
#include "crowd/MenuJumper.h"
#include "menus/MenuMain.h"
#include "menus/MenuMapas.h"
#include "menus/MenusCorrida.h"
#include "menus/MenusFixture.h"
#include "platform/core/Application.h"
#include "platform/input/Vibration.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "solo/Controle.h"
#include "state/GameManager.h"

namespace hop::test {
namespace {

// Map 1 as it ships, with the stored values a test gives it.
class MenuMainTest : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    ASSERT_TRUE(engine_->LoadBuild());
  }
  // Runs two frames after the load, so the menu is up and the run is already held when the
  // controller is returned. The two pointers belong to the scene loaded here and are found anew on
  // each call.
  Controle& Mapa1() {
    EXPECT_TRUE(engine_->LoadSceneNow(1)) << engine_->lastError();
    Frames(2);
    controle_ = engine_->FindObjectOfType<Controle>();
    menu_ = engine_->FindObjectOfType<MenuMain>();
    EXPECT_NE(menu_, nullptr);
    return *controle_;
  }
  // Takes a path below the main menu's root: "Inicial/Jogar" looks up
  // "Menus/MenuMain/Inicial/Jogar". The path is printed when nothing is found.
  GameObject& O(const std::string& caminho) {
    GameObject* o = engine_->Find("Menus/MenuMain/" + caminho);
    EXPECT_NE(o, nullptr) << caminho;
    return *o;
  }
  std::string Texto(const std::string& caminho) {
    return O(caminho).GetComponent<ui::Text>()->text;
  }
  Controle* controle_ = nullptr;
  MenuMain* menu_ = nullptr;
};

TEST_F(MenuMainTest, ShowsTheBalanceAndHighestMapAndHoldsTheRunUntilPlay) {
  PlayerPrefs::SetInt("Estrelas", 120);
  PlayerPrefs::SetInt("MAIORMAPA", 3);
  Controle& c = Mapa1();
  EXPECT_EQ(Texto("Inicial/Moedas/Texto"), "120");
  EXPECT_EQ(Texto("Inicial/Mapa/Texto"), "# 3");
  EXPECT_TRUE(menu_->menuInicial->activeSelf());
  EXPECT_EQ(c.modoJogo, Controle::ModoJogo::menu);

  // Presses on the menu, on its background or on a button, are the menu's: the run waits
  // and counts no tap.
  Press(O("Inicial/Bloqueio"));
  // Opening the options leaves the first panel active beneath them, which is why one Escape brings
  // the player back to it and not into the run.
  Press(O("Inicial/Icones/Opcoes"));
  EXPECT_TRUE(menu_->menuOpcoes->activeSelf());
  PressKey("Escape");  // closes the top panel, the options
  EXPECT_FALSE(menu_->menuOpcoes->activeSelf());
  EXPECT_TRUE(menu_->menuInicial->activeSelf());
  // Longer than one second on purpose: a clock that ran behind the menu would already read 1.
  Seconds(1.5f);
  EXPECT_EQ(c.segundosTotal, 0) << "no clock behind the menu";
  EXPECT_EQ(c.tutorialClicks, 0);

  Press(O("Inicial/Jogar"));
  EXPECT_FALSE(menu_->menuInicial->activeSelf());
  EXPECT_EQ(c.modoJogo, Controle::ModoJogo::jumper);
  EXPECT_EQ(c.tutorialClicks, 0) << "the press on Play is not a tap of the run";
  // The clock counts whole seconds, so 1.2 s of play reads as 1. It also shows that the time spent
  // in the menu was not added.
  Seconds(1.2f);
  EXPECT_EQ(c.segundosTotal, 1);
}

TEST_F(MenuMainTest, VibrationOnStoresOneAndVibratesOnceOffStoresZero) {
  PlayerPrefs::SetInt("VIBRAR", 0);
  Controle& c = Mapa1();
  ASSERT_FALSE(c.vibrar);
  Press(O("Inicial/Icones/Opcoes"));
  // A reference to the live image, so its colour can be read again after each press.
  const auto& icone = *menu_->botaoVibrar;
  EXPECT_EQ(icone.color, MenuMain::kCorDesligado);

  // Forgets vibrations recorded earlier, so the single one counted below comes from the press.
  Vibration::Clear();
  Press(O("Opcoes/Painel/Vibrar"));
  EXPECT_TRUE(c.vibrar);
  EXPECT_EQ(PlayerPrefs::GetInt("VIBRAR", -1), 1);
  // Stops the test when the list is empty, since the next check reads its first element.
  ASSERT_EQ(Vibration::LastVibrations().size(), 1u);
  EXPECT_EQ(Vibration::LastVibrations()[0].milliseconds, 50);
  EXPECT_EQ(icone.color, MenuMain::kCorLigado);

  Press(O("Opcoes/Painel/Vibrar"));
  EXPECT_FALSE(c.vibrar);
  EXPECT_EQ(PlayerPrefs::GetInt("VIBRAR", -1), 0);
  // The list is not cleared between the two presses, so a size still at one means the second press
  // added nothing.
  EXPECT_EQ(Vibration::LastVibrations().size(), 1u) << "switching off vibrates nothing";
  EXPECT_EQ(icone.color, MenuMain::kCorDesligado);
}

TEST_F(MenuMainTest, ChoosingALanguageRelabelsTheOptionsPanelAtOnce) {
  Application::SetSystemLanguage(SystemLanguage::English);
  Mapa1();
  Press(O("Inicial/Icones/Opcoes"));
  Frame();
  EXPECT_EQ(Texto("Opcoes/Painel/Titulo"), "Options");
  EXPECT_EQ(Texto("Opcoes/Painel/VibrarTexto"), "Vibration");

  // Starting from English, each choice differs from the language shown just before it, so every
  // press has to change the title.
  const std::pair<const char*, const char*> casos[] = {
      {"ES", "Opciones"}, {"BR", "Opções"}, {"US", "Options"}};
  for (auto [codigo, titulo] : casos) {
    Press(O(std::string("Opcoes/Painel/") + codigo));  // the frame of the press ends: relabelled
    EXPECT_EQ(Texto("Opcoes/Painel/Titulo"), titulo) << codigo;
    EXPECT_TRUE(TextManager::textos().setouIdioma);
  }
  // Leaves a language other than the system's English in place, so "Jugar" on the next map can
  // only come from the choice.
  Press(O("Opcoes/Painel/ES"));
  EXPECT_EQ(Texto("Opcoes/Painel/VibrarTexto"), "Vibración");
  // The choice holds on the next map.
  ASSERT_TRUE(engine_->LoadSceneNow(2));
  Frames(2);
  EXPECT_EQ(TextManager::GetText("jogar"), "Jugar");
}

TEST_F(MenuMainTest, SoundButtonMutesAndTemplateZeroHasAPlaceInTheMenu) {
  Controle& c = Mapa1();
  Press(O("Inicial/Icones/Som"));
  EXPECT_EQ(AudioListener::volume(), 0);
  EXPECT_EQ(menu_->botaoSom->color, MenuMain::kCorDesligado);
  Press(O("Inicial/Icones/Som"));
  EXPECT_EQ(AudioListener::volume(), 1);

  // Cycling past the last character places template 0, its own character, and shows the
  // main menu again over the run.
  Press(O("Inicial/Jogar"));
  // Goes to the last index first, so that the -1 after it has to wrap round to 0 instead of
  // stepping to a further character.
  c.MudarModeloPlayer(static_cast<int>(c.modelos.size()) - 1);
  c.MudarModeloPlayer(-1);
  Frame();
  EXPECT_EQ(c.modeloAtual, 0);
  // The fallback of -1 tells a stored 0 from a value that was never written.
  EXPECT_EQ(PlayerPrefs::GetInt("Modelo", -1), 0);
  EXPECT_EQ(c.player->name, "Novato");
  EXPECT_TRUE(menu_->menuInicial->activeSelf());
  EXPECT_EQ(c.modoJogo, Controle::ModoJogo::menu);
}

// The way into the crowd run: the solo main menu opens the first crowd map of the build on
// the crowd's main menu, whose map selection lists every map of the build.
TEST_F(MenuMainTest, TheCrowdButtonOpensTheFirstCrowdMapWhoseMapListHoldsEveryMap) {
  GameManager::Reset();
  Mapa1();
  Press(O("Inicial/Corrida"));
  Frames(2);
  // Stops here if another scene opened, as the crowd objects looked up next would not be in it.
  ASSERT_EQ(engine_->activeSceneIndex(), PrimeiroMapaCorrida());
  auto* jumper = engine_->FindObjectOfType<ControleJumper>();
  auto* menus = engine_->FindObjectOfType<MenuJumper>(true);
  ASSERT_NE(jumper, nullptr);
  ASSERT_NE(menus, nullptr);
  EXPECT_EQ(jumper->mapaAtual, PrimeiroMapaCorrida());
  EXPECT_TRUE(menus->menuMain->activeSelf());
  EXPECT_NEAR(Time::timeScale(), jumper->timeScale, 1e-6);

  GameObject* botao = engine_->Find("MenusCrowd/Principal/Mapas");
  ASSERT_NE(botao, nullptr);
  Press(*botao);
  Frames(2);
  auto* mapas = engine_->FindObjectOfType<MenuMapas>();
  ASSERT_NE(mapas, nullptr) << "map selection is open";
  // A build of 22 scenes would need 21 entries in the list.
  EXPECT_EQ(static_cast<int>(mapas->content->transform().children().size()),
            engine_->sceneCount() - 1)
      << "every map of the build, the start scene aside";
}

}  // namespace
}  // namespace hop::test
