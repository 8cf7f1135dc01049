/*
 * Drives the daily prize through the real first map. A test stores an "install" moment some hours
 * back, loads the map, and then reads both the DayReward found there and the values it left in
 * PlayerPrefs. The stored moment decides which prize opens, so it has to be in place before the
 * map loads. Analytics events go to a recorder that the fixture installs before the build is
 * loaded and takes out again after the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/DayReward.h"
#include "menus/MenusFixture.h"
#include "platform/core/Application.h"
#include "platform/services/Analytics.h"
#include "solo/Controle.h"
#include "state/DataHora.h"

namespace hop::test {
namespace {

// Keeps the event names in the order they arrive and drops their values, so a test can compare the
// whole list at once.
class Eventos : public analytics::EngineAnalytics {
 public:
  void CustomEvent(const std::string& name, const analytics::Values&) override {
    nomes.push_back(name);
  }
  std::vector<std::string> nomes;
};

class DayRewardTest : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    analytics::SetEngine(eventos_);
    ASSERT_TRUE(engine_->LoadBuild());
  }
  // The analytics engine and the development flag are set through static calls and would outlast
  // the test, so both go back before the base fixture is torn down.
  void TearDown() override {
    analytics::SetEngine(nullptr);
    Application::SetDevelopmentMode(false);
    MenusFixture::TearDown();
  }
  // "install" as the game writes it, `horas` hours before now.
  static void InstaladoHa(double horas) {
    const Relogio r = Relogio::Agora();
    // A negative `horas` gives a moment in the future: -30 puts the first launch thirty hours
    // ahead of now.
    const DataHoraLocal antes{r.Local().ticks - static_cast<std::int64_t>(horas * kTicksPorHora)};
    PlayerPrefs::SetString("install", TextoDataHora(antes, r.offset));
  }
  // Two frames run after the load, so the prize has been decided by the time the reference is
  // returned. Each call looks both objects up anew.
  DayReward& Mapa1() {
    EXPECT_TRUE(engine_->LoadSceneNow(1)) << engine_->lastError();
    Frames(2);
    controle_ = engine_->FindObjectOfType<Controle>();
    auto* d = engine_->FindObjectOfType<DayReward>();
    EXPECT_NE(d, nullptr);
    return *d;
  }
  std::shared_ptr<Eventos> eventos_ = std::make_shared<Eventos>();
  Controle* controle_ = nullptr;
};

TEST_F(DayRewardTest, FirstLaunchWritesTheMomentAndGivesNothing) {
  DayReward& d = Mapa1();
  EXPECT_FALSE(d.aberto());
  const std::string instalado = PlayerPrefs::GetString("install", "");
  ASSERT_FALSE(instalado.empty());
  EXPECT_EQ(instalado[0], '-') << "local time: the top bit is set";
  const Relogio r = Relogio::Agora();
  const std::optional<DataHoraLocal> lido = LerDataHora(instalado, r.offset);
  ASSERT_TRUE(lido);
  // The clock moves on between the write and this read, so up to a minute of difference passes.
  EXPECT_LT(std::abs(lido->ticks - r.Local().ticks), 60 * kTicksPorSegundo);
  for (int dia = 0; dia < 7; ++dia)
    EXPECT_EQ(PlayerPrefs::GetInt("PR" + std::to_string(dia), 0), 0);
}

struct Caso {
  double horas;  // since the first launch
  int dia;       // the prize shown, -1 none
};
void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.horas << " h";
}

class PremioDoDia : public DayRewardTest, public testing::WithParamInterface<Caso> {};

TEST_P(PremioDoDia, ShowsTheCurrentDaysPrizeOnceEvenWhenEarlierDaysWereMissed) {
  const Caso caso = GetParam();
  InstaladoHa(caso.horas);
  DayReward& d = Mapa1();
  EXPECT_EQ(d.aberto(), caso.dia >= 0);
  // Exactly the flag of the prize shown may be set. At 30 hours PR1 is 1 while PR0 stays 0, so the
  // missed day is not marked as given.
  for (int dia = 0; dia < 7; ++dia)
    EXPECT_EQ(PlayerPrefs::GetInt("PR" + std::to_string(dia), 0), dia == caso.dia ? 1 : 0)
        << "PR" << dia;
  if (caso.dia < 0) return;
  EXPECT_EQ(d.diaAtual, caso.dia);
  EXPECT_EQ(d.valorRecebido, d.premios[static_cast<std::size_t>(caso.dia)].valorPremio);
  // The run waits behind the prize as behind the main menu; the next start offers nothing.
  EXPECT_EQ(controle_->modoJogo, Controle::ModoJogo::menu);
  ASSERT_TRUE(engine_->LoadSceneNow(1));
  Frames(2);
  EXPECT_FALSE(engine_->FindObjectOfType<DayReward>()->aberto());
}

// The day is the whole number of 24-hour spans: 30 h is day 1 and 150 h is day 6. Day 0 has a wait
// of its own, as 4.5 h shows nothing and 5.1 h does. 192 h lies past the seven prizes.
INSTANTIATE_TEST_SUITE_P(Horas, PremioDoDia,
                         testing::Values(Caso{4.5, -1}, Caso{5.1, 0}, Caso{23.9, 0}, Caso{30, 1},
                                         Caso{150, 6}, Caso{8 * 24, -1}, Caso{-30, -1}));

TEST_F(DayRewardTest, ClosingGivesTheStarsAndOnlyDaysOneThreeAndFiveSendTheirEvent) {
  const std::pair<int, std::vector<std::string>> casos[] = {
      {2, {}}, {3, {"Dia3"}}, {1, {"Dia1"}}, {0, {}}};
  for (const auto& [dia, esperados] : casos) {
    // The PR flags and balance left by the case before would otherwise decide this one.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("Estrelas", 10);
    // The 6 extra hours clear the wait of day 0 and stay inside the day: day 3 gives 78 h.
    InstaladoHa(dia * 24 + 6);
    DayReward& d = Mapa1();
    ASSERT_TRUE(d.aberto()) << "day " << dia;
    const int premio = d.premios[static_cast<std::size_t>(dia)].valorPremio;
    // Drops events sent while the map loaded, leaving those caused by closing.
    eventos_->nomes.clear();
    Press(*engine_->Find("Menus/DayReward/Premio/Painel/Coletar"));
    EXPECT_FALSE(d.aberto());
    EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", -1), 10 + premio) << "day " << dia;
    EXPECT_EQ(eventos_->nomes, esperados) << "day " << dia;
  }
}

TEST_F(DayRewardTest, TheDevelopmentKeyMovesTheFirstLaunchOneDayEarlierOnlyInDevelopment) {
  InstaladoHa(1);
  Mapa1();
  const Relogio r = Relogio::Agora();
  const auto antes = LerDataHora(PlayerPrefs::GetString("install", ""), r.offset);
  PressKey("x");
  EXPECT_EQ(LerDataHora(PlayerPrefs::GetString("install", ""), r.offset), antes);
  Application::SetDevelopmentMode(true);
  PressKey("x");
  const auto depois = LerDataHora(PlayerPrefs::GetString("install", ""), r.offset);
  ASSERT_TRUE(antes && depois);
  // One hour since the first launch becomes 25, which is why the next start lands on day 1.
  EXPECT_EQ(antes->ticks - depois->ticks, kTicksPorDia);
  // The next start sees day 1.
  ASSERT_TRUE(engine_->LoadSceneNow(1));
  Frames(2);
  EXPECT_EQ(engine_->FindObjectOfType<DayReward>()->diaAtual, 1);
}

}  // namespace
}  // namespace hop::test
