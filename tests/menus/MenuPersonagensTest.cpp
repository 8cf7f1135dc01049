/*
 * Drives the character shop of the shipped build the way a player does, and checks what each press
 * leaves behind. A test writes its saved values first, then calls Loja, which loads map 1, stores
 * the controller and opens the shop; rows are then pressed through Item. Video results and
 * analytics events pass through two fakes installed in SetUp, so a test decides when and how a
 * video ends. Outcomes are read from PlayerPrefs, the controller, the message box and the recorded
 * event names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/ItemComprar.h"
#include "menus/MenuMain.h"
#include "menus/MenuPersonagens.h"
#include "menus/MenusFixture.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/EngineAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "solo/Controle.h"
#include "state/Personagens.h"

namespace hop::test {
namespace {

// The engine's ad service as the test answers it: each video waits for the test's result.
class VideoFalso : public ads::EngineAdService {
 public:
  [[nodiscard]] bool isSupported() const override { return true; }
  [[nodiscard]] bool isInitialized() const override { return true; }
  void Initialize(const std::string&, bool) override {}
  void Show(const std::string&, std::function<void(ads::ShowResult)> onResult) override {
    pendentes.push_back(std::move(onResult));
  }
  // Answers the oldest video still waiting. With none waiting, the ASSERT records a failure and
  // returns before front() could touch an empty vector.
  void Termina(ads::ShowResult r) {
    ASSERT_FALSE(pendentes.empty()) << "no video was asked for";
    // The callback leaves the queue before it runs, so one that asks for another video can push to
    // the vector without disturbing the function being executed.
    auto fn = std::move(pendentes.front());
    pendentes.erase(pendentes.begin());
    fn(r);
  }
  std::vector<std::function<void(ads::ShowResult)>> pendentes;
};

class AnaliseFalsa : public analytics::EngineAnalytics {
 public:
  // Keeps the name alone, so tests compare which events were sent and in what order, not their
  // values.
  void CustomEvent(const std::string& name, const analytics::Values&) override {
    eventos.push_back(name);
  }
  std::vector<std::string> eventos;
};

class MenuPersonagensTest : public MenusFixture {
 protected:
  // The base goes first because it creates the engine that LoadBuild needs. Both fakes are in
  // place before a scene is loaded.
  void SetUp() override {
    MenusFixture::SetUp();
    ads::SetEngineAdService(video_);
    analytics::SetEngine(analise_);
    ASSERT_TRUE(engine_->LoadBuild());
    // The catalogue is one shared asset: start from its shipped flags.
    if (Personagens* c = Personagens::Compartilhado())
      for (std::size_t i = 0; i < c->personagens.size(); ++i) c->personagens[i].liberado = i == 0;
  }
  // The services are process-wide, so they are unset here; otherwise the next test would start
  // with this one's fakes.
  void TearDown() override {
    ads::SetEngineAdService(nullptr);
    analytics::SetEngine(nullptr);
    MenusFixture::TearDown();
  }
  // Map 1 with the shop open.
  MenuPersonagens& Loja() {
    // EXPECT is used here because ASSERT can only be used in a function returning void, and this
    // one returns a reference.
    EXPECT_TRUE(engine_->LoadSceneNow(1)) << engine_->lastError();
    Frames(2);
    // Belongs to the scene just loaded. Mensagem and the tests may read controle_ only after this
    // call.
    controle_ = engine_->FindObjectOfType<Controle>();
    Press(*engine_->Find("Menus/MenuMain/Inicial/Personagens"));
    auto* loja = engine_->FindObjectOfType<MenuPersonagens>();
    EXPECT_TRUE(loja && loja->aberto());
    return *loja;
  }
  // The index counts active rows only, in child order, so hidden children do not shift it. The
  // list is rebuilt on each call, which keeps it right after the shop is closed and opened again.
  ItemComprar& Item(const MenuPersonagens& loja, int i) {
    std::vector<ItemComprar*> itens;
    for (Transform* t : loja.content->transform().children())
      if (t->gameObject().activeSelf())
        itens.push_back(t->gameObject().GetComponent<ItemComprar>());
    EXPECT_LT(i, static_cast<int>(itens.size()));
    return *itens[static_cast<std::size_t>(i)];
  }
  // The text is looked up even under an inactive object, but a hidden box counts as no message, so
  // stale text is not reported.
  std::string Mensagem() const {
    auto* t = controle_->mensagemObj->GetComponentInChildren<ui::Text>(true);
    return controle_->mensagemObj->activeSelf() ? t->text : "";
  }

  std::shared_ptr<VideoFalso> video_ = std::make_shared<VideoFalso>();
  std::shared_ptr<AnaliseFalsa> analise_ = std::make_shared<AnaliseFalsa>();
  Controle* controle_ = nullptr;
};

TEST_F(MenuPersonagensTest, ListsOwnedAndLockedCharacters) {
  // One digit per character in catalogue order: "100100" owns rows 0 and 3, the same two that dono
  // picks below.
  PlayerPrefs::SetString("MODELOS", "100100");
  MenuPersonagens& loja = Loja();
  const Personagens& c = *loja.catalogo();
  ASSERT_EQ(c.personagens.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    ItemComprar& item = Item(loja, i);
    const bool dono = i == 0 || i == 3;
    EXPECT_EQ(item.menuComprar->activeSelf(), !dono) << i;
    EXPECT_EQ(item.imagemItem->grayscale, dono ? 0.0f : 1.0f) << i;
    EXPECT_EQ(item.tituloItem->text, c.personagens[static_cast<std::size_t>(i)].tituloItem);
    EXPECT_EQ(item.textoPreco->text,
              std::to_string(c.personagens[static_cast<std::size_t>(i)].preco));
  }
  // An owned character is chosen by pressing it: placed, stored, back to the main menu.
  Press(Item(loja, 3).imagemItem->gameObject());
  EXPECT_FALSE(loja.aberto());
  // Models are numbered from 1 while rows start at 0, so row 3 is model 4.
  EXPECT_EQ(controle_->modeloAtual, 4);
  EXPECT_EQ(PlayerPrefs::GetInt("Modelo", -1), 4);
  EXPECT_TRUE(engine_->FindObjectOfType<MenuMain>()->menuInicial->activeSelf());
  // A locked one does nothing when pressed itself.
  Press(*engine_->Find("Menus/MenuMain/Inicial/Personagens"));
  Press(Item(loja, 1).imagemItem->gameObject());
  EXPECT_TRUE(loja.aberto());
  EXPECT_EQ(controle_->modeloAtual, 4);
}

struct CasoCompra {
  int saldo;
  bool compra;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CasoCompra. A
// failing case then prints its balance instead of raw bytes.
void PrintTo(const CasoCompra& c, std::ostream* os) {
  *os << "balance " << c.saldo;
}

class Compra : public MenuPersonagensTest, public testing::WithParamInterface<CasoCompra> {};

TEST_P(Compra, ABalanceEqualToThePriceBuysOneBelowShowsNoMoney) {
  const CasoCompra caso = GetParam();
  // Saved before the scene loads, so the shop opens with this balance.
  PlayerPrefs::SetInt("Estrelas", caso.saldo);
  MenuPersonagens& loja = Loja();
  // The cases are built around a price of 100. If the catalogue's price changes, the test stops
  // here instead of failing on the sums below.
  ASSERT_EQ(loja.catalogo()->personagens[1].preco, 100);  // Pipoca
  Press(Item(loja, 1).botaoComprar->gameObject());
  if (caso.compra) {
    EXPECT_EQ(controle_->estrelas, caso.saldo - 100);
    EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", -1), caso.saldo - 100);
    // Nothing was stored beforehand: the first digit comes from the character unlocked at the
    // start, the second from this purchase.
    EXPECT_EQ(PlayerPrefs::GetString("MODELOS", ""), "110000");
    EXPECT_EQ(controle_->modeloAtual, 2);
    EXPECT_EQ(Mensagem(), "Pipoca\n" + TextManager::GetText("LIBERADO"));
    EXPECT_EQ(analise_->eventos, std::vector<std::string>{"CompraModelo"});
    EXPECT_FALSE(loja.aberto());
  } else {
    EXPECT_EQ(Mensagem(), TextManager::GetText("NOMONEY"));
    EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", -1), caso.saldo);
    // The default "absent" tells a key that was never written from one holding an empty string.
    EXPECT_EQ(PlayerPrefs::GetString("MODELOS", "absent"), "absent") << "nothing is stored";
    EXPECT_EQ(controle_->modeloAtual, 1);
    EXPECT_TRUE(analise_->eventos.empty());
    EXPECT_TRUE(loja.aberto());
  }
}

// The edge of the price: 100 - 100 leaves 0 and still buys, 99 is one short, and 0 is an empty
// purse.
INSTANTIATE_TEST_SUITE_P(Precos, Compra,
                         testing::Values(CasoCompra{100, true}, CasoCompra{99, false},
                                         CasoCompra{0, false}));

TEST_F(MenuPersonagensTest, EachFinishedVideoUnlocksItsCharacterOnceAndLeavesTheBalance) {
  PlayerPrefs::SetInt("Estrelas", 40);
  MenuPersonagens& loja = Loja();
  LogCapture log;

  Press(Item(loja, 2).botaoAdsComprar->gameObject());
  video_->Termina(ads::ShowResult::Finished);
  EXPECT_EQ(PlayerPrefs::GetString("MODELOS", ""), "101000");
  EXPECT_EQ(controle_->modeloAtual, 3);

  Press(*engine_->Find("Menus/MenuMain/Inicial/Personagens"));
  Press(Item(loja, 3).botaoAdsComprar->gameObject());
  video_->Termina(ads::ShowResult::Finished);
  // The second unlock adds its digit to the first one: row 2 gave "101000", row 3 makes it
  // "101100".
  EXPECT_EQ(PlayerPrefs::GetString("MODELOS", ""), "101100");

  // Skipped and failed videos unlock nothing.
  for (auto r : {ads::ShowResult::Skipped, ads::ShowResult::Failed}) {
    Press(*engine_->Find("Menus/MenuMain/Inicial/Personagens"));
    Press(Item(loja, 4).botaoAdsComprar->gameObject());
    video_->Termina(r);
    EXPECT_EQ(PlayerPrefs::GetString("MODELOS", ""), "101100");
  }
  int completas = 0;
  // rfind with position 0 can match only at the start of the line, so this is a prefix test; each
  // match adds 1.
  for (const std::string& l : log.Lines()) completas += l.rfind("<MENUPER> Completou ADS!", 0) == 0;
  EXPECT_EQ(completas, 2) << "one unlock per finished video";
  // Four videos were shown but only the two finished ones send an event.
  EXPECT_EQ(analise_->eventos, (std::vector<std::string>{"AdsPorModelo", "AdsPorModelo"}));
  EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", -1), 40);
  EXPECT_EQ(controle_->estrelas, 40);
}

}  // namespace
}  // namespace hop::test
