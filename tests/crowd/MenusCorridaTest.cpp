// Map selection and the options panel in a crowd scene: the shipped crowd menus and map
// buttons, the real catalogue, a fresh in-memory store.
#include <gtest/gtest.h>

#include "CrowdFixture.h"
#include "menus/ItemComprar.h"
#include "menus/MenuMapas.h"
#include "menus/MenuOptions.h"
#include "menus/MenusCorrida.h"
#include "platform/core/Assets.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "state/InfoSave.h"
#include "state/Mapas.h"

namespace hop::test {
namespace {

// Puts the shipped crowd menus into the fixture's level and presses them as a player would.
// Carrega builds the level and finds the map and options panels; AbreMapas then opens map
// selection and returns its buttons in map order, so index 0 is map 1. The tests follow a press to
// its effects in PlayerPrefs, GameManager, the runners and the panels shown. Call Carrega first,
// since AbreMapas relies on the panels it finds.
struct MenusCorrida : CrowdFixture {
  MenuMapas* mapas = nullptr;
  MenuOptions* opcoes = nullptr;

  void Carrega(int corredores = 2) {
    // The shipped crowd menus replace the fixture's bare panels.
    usarMenusDoJogo = true;
    CrowdFixture::Carrega(Bloco(corredores));
    mapas = engine->FindObjectOfType<MenuMapas>(true);
    opcoes = engine->FindObjectOfType<MenuOptions>(true);
    ASSERT_NE(mapas, nullptr);
    ASSERT_NE(opcoes, nullptr);
  }
  // Opens map selection and lets its end-of-frame routine build the list.
  std::vector<ItemComprar*> AbreMapas() {
    menus->BotaoMapas();
    Frames(2);
    std::vector<ItemComprar*> itens;
    for (Transform* t : mapas->content->transform().children())
      itens.push_back(t->gameObject().GetComponent<ItemComprar>());
    return itens;
  }
};

TEST_F(MenusCorrida, AFreshInstallOpensOnlyMapOneAndALockedPressDoesNothing) {
  Carrega();
  const auto itens = AbreMapas();
  ASSERT_EQ(itens.size(), Mapas::Compartilhado()->mapas.size()) << "every map of the build";
  EXPECT_FALSE(itens[0]->menuComprar->activeSelf());
  EXPECT_FLOAT_EQ(itens[0]->imagemEstrelas->fillAmount, 0.0f);
  for (size_t i = 1; i < itens.size(); ++i) {
    EXPECT_TRUE(itens[i]->menuComprar->activeSelf()) << i;
    EXPECT_FLOAT_EQ(itens[i]->imagemItem->grayscale, 1.0f) << i;
  }
  // The locked press comes first: the open one below writes both values, and would hide a locked
  // button that wrote them too.
  itens[2]->botao()->Click();
  Frames(1);
  // The default -1 comes back only while nothing has been stored.
  EXPECT_EQ(PlayerPrefs::GetInt("UltimoMapa", -1), -1);
  EXPECT_TRUE(GameManager::startWithMainMenu);
  itens[0]->botao()->Click();
  EXPECT_EQ(PlayerPrefs::GetInt("UltimoMapa", -1), 1);
  EXPECT_FALSE(GameManager::startWithMainMenu) << "the chosen map starts without its main menu";
}

TEST_F(MenusCorrida, AMapWonWithTwoStarsShowsTwoThirdsNextTime) {
  Carrega();
  // Opened once before the win, so the second opening shows that the list takes up new results and
  // does not keep its first state.
  AbreMapas();
  engine->FindObjectOfType<InfoSave>()->CompletaMapa(1, 7);
  menus->MainMenu();
  const auto itens = AbreMapas();
  EXPECT_FLOAT_EQ(itens[0]->imagemEstrelas->fillAmount, 0.66f);
  EXPECT_FALSE(itens[1]->menuComprar->activeSelf()) << "the next map is open";
  EXPECT_FLOAT_EQ(itens[1]->imagemEstrelas->fillAmount, 0.0f);
}

TEST_F(MenusCorrida, TheListScalesWithTheScreensShape) {
  struct Caso {
    int w, h;
    float escala;
  };
  // The scale is height over width, divided by 16/9: 2160 / 1080 = 2 gives 2 / 1.7778 = 1.125, and
  // a 1920 x 1080 screen gives 0.5625 / 1.7778 = 0.3164.
  for (const Caso c : {Caso{1080, 2160, 1.125f}, Caso{1080, 1920, 1.0f}, Caso{1920, 1080, 0.3164f}})
    EXPECT_NEAR(MenuMapas::EscalaPara(static_cast<float>(c.w), static_cast<float>(c.h)), c.escala,
                1e-4)
        << c.w << "x" << c.h;
  Input::SetScreenSize(1080, 2160);
  Carrega();
  AbreMapas();
  EXPECT_FLOAT_EQ(mapas->content->transform().localScale.x, 1.125f);
  // The screen size is not reset by TearDown, and the button test below measures against a width
  // of 540.
  Input::SetScreenSize(540, 960);
}

// Every map of the build must be on the screen to be pressed: more maps, more columns and
// smaller buttons, never a list running off the screen.
TEST_F(MenusCorrida, EveryMapButtonFitsOnTheScreenBetweenTheTitleAndBack) {
  struct Caso {
    int quantos;
    int colunas;
    float escala;
  };
  // The column count is the one that allows the largest buttons, never above full size. For 17
  // maps, 4 columns make 5 rows: the width allows 1000 / 1320 = 0.7576 and the height 1500 / 2100
  // = 0.7143, so the height decides. Five columns would fall to 1000 / 1650 = 0.606.
  for (const Caso c : {Caso{1, 1, 1.0f}, Caso{9, 3, 1.0f}, Caso{17, 4, 0.7143f},
                       Caso{30, 5, 0.5952f}}) {
    const MenuMapas::Grade g = MenuMapas::GradePara(c.quantos, {1000, 1500}, {330, 420});
    EXPECT_EQ(g.colunas, c.colunas) << c.quantos;
    EXPECT_NEAR(g.escala, c.escala, 1e-3) << c.quantos;
  }

  Carrega();
  const auto itens = AbreMapas();
  ASSERT_EQ(itens.size(), Mapas::Compartilhado()->mapas.size());
  const Rect titulo =
      engine->Find("MenusCrowd/Mapas/Titulo")->GetComponent<ui::UIRect>()->screenRect();
  const Rect voltar =
      engine->Find("MenusCrowd/Mapas/Voltar")->GetComponent<ui::UIRect>()->screenRect();
  for (size_t i = 0; i < itens.size(); ++i) {
    const Rect r = itens[i]->gameObject().GetComponent<ui::UIRect>()->screenRect();
    EXPECT_GE(r.position.x, 0.0f) << i;
    EXPECT_LE(r.position.x + r.size.x, 540.0f) << i;
    // Screen y grows upward: a button's top is position.y + size.y, and the title's position.y is
    // its lower edge. One pixel is allowed for rounding.
    EXPECT_LE(r.position.y + r.size.y, titulo.position.y + 1) << "map " << i + 1 << " under the title";
    EXPECT_GE(r.position.y, voltar.position.y + voltar.size.y - 1) << "map " << i + 1 << " above Back";
    // Without a lower bound, shrinking the buttons to nothing would pass the checks above.
    EXPECT_GT(r.size.x, 80.0f) << "readable on a 540 x 960 screen";
  }
}

TEST_F(MenusCorrida, OptionsGoBackToWhereTheyWereOpenedFrom) {
  Carrega();
  menus->ButtonOptionsMainMenu();
  EXPECT_TRUE(menus->menuOptions->activeSelf());
  opcoes->ButtonCloseOptions();
  EXPECT_TRUE(menus->menuMain->activeSelf());
  EXPECT_FALSE(menus->menuOptions->activeSelf());
  // The flag that sends Options back to the main menu must be cleared on closing, or the next
  // visit from the pause panel would end there too.
  EXPECT_FALSE(GameManager::backToMainMenu);

  controle->IniciaJogo();
  menus->ButtonPause();
  menus->ButtonOptions();
  opcoes->ButtonCloseOptions();
  EXPECT_TRUE(menus->menuPause->activeSelf());
  EXPECT_FALSE(menus->menuMain->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f) << "back on the pause panel, still paused";
}

TEST_F(MenusCorrida, ShadowsSwitchedInTheOptionsReachEveryRunnerAtOnce) {
  Carrega(6);
  menus->ButtonOptionsMainMenu();
  Frames(1);
  EXPECT_FALSE(opcoes->toggleShadows->isOn);
  // Called directly in place of a click, so the method itself has to bring the setting, the toggle
  // and the runners into step.
  opcoes->ChangeShadows();
  EXPECT_TRUE(GameManager::useBlobShadow);
  EXPECT_TRUE(opcoes->toggleShadows->isOn);
  for (auto* c : corredores) EXPECT_TRUE(c->blobShadow->activeSelf()) << c->raiz().name;
  opcoes->ChangeShaders();
  for (auto* c : corredores) EXPECT_EQ(c->mesh.front()->material()->look, Look::simple);
  opcoes->ChangeVibrate();
  EXPECT_FALSE(GameManager::vibrate);
  EXPECT_FALSE(opcoes->toggleVibrate->isOn);
}

TEST(CaminhoParaCorrida, TheFirstCrowdMapComesAfterTheSoloMapsOfTheBuild) {
  const auto build = Assets::LoadJson("scenes/build.json");
  ASSERT_TRUE(build);
  const int primeiro = PrimeiroMapaCorrida();
  // Index 1 must hold a solo map, or the loop below would check nothing.
  ASSERT_GT(primeiro, 1);
  EXPECT_EQ((*build)["scenes"][static_cast<size_t>(primeiro)], "scenes/crowd/crowd1.json");
  // Starts at 1 because scene 0 of the build is not held to the solo map folder.
  for (int i = 1; i < primeiro; ++i)
    EXPECT_TRUE((*build)["scenes"][static_cast<size_t>(i)].get<std::string>().starts_with(
        "scenes/maps/"));
}

}  // namespace
}  // namespace hop::test
