// The solo-run controller's calls into the services on real map loads: an interstitial asked
// for at every map start, and "FinishMap" when a map is completed.
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "crowd/ControleJumper.h"
#include "platform/services/LocalAds.h"
#include "services/AnalyticsCentral.h"
#include "services/GoogleAds.h"
#include "solo/Controle.h"
#include "ServicosFixture.h"

namespace hop {
namespace {

using ordered = nlohmann::ordered_json;

class ControleServicosTest : public ServicosFixture {
 protected:
  void SetUp() override {
    // The base creates the temporary assets folder that the copies below go into.
    ServicosFixture::SetUp();
    namespace fs = std::filesystem;
    const fs::path real = fs::path(HOP_SOURCE_DIR) / "assets";
    // The project's own catalogues and advert settings are used, so these tests also depend on the
    // values in them, such as the 90 s minimum.
    fs::copy(real / "catalogues", pasta_ / "assets" / "catalogues", fs::copy_options::recursive);
    fs::create_directories(pasta_ / "assets" / "settings");
    fs::copy(real / "settings" / "ads.json", pasta_ / "assets" / "settings" / "ads.json");
    // Each map: the ad manager, the engine-ad object, analytics and a controller without a body.
    const std::string mapa = R"({"objects": [
      {"name": "GoogleAds", "components": [{"type": "GoogleAds"}]},
      {"name": "Servicos", "components": [{"type": "Ads"}, {"type": "AnalyticsCentral"}]},
      {"name": "Controle", "components": [{"type": "Controle"}, {"type": "InfoSave"}]}]})";
    std::string build = R"({"scenes": ["scenes/s0.json")";
    // An empty scene takes index 0, so that scene n in the build list is map n.
    Escrever("scenes/s0.json", R"({"objects": []})");
    for (int i = 1; i <= 4; ++i) {
      Escrever("scenes/m" + std::to_string(i) + ".json", mapa);
      build += ", \"scenes/m" + std::to_string(i) + ".json\"";
    }
    // The list is closed only here, after the loop has added the four maps, and it is written
    // before Motor() and LoadBuild() need it.
    Escrever("scenes/build.json", build + "]}");
    Motor();
    ASSERT_TRUE(engine_->LoadBuild());
  }
  // Loads map n and runs one frame, in which the controller starts and makes its calls. The
  // reference belongs to this map: after another load, use the new one.
  Controle& Mapa(int n) {
    EXPECT_TRUE(engine_->LoadSceneNow(n));
    Frame();
    return *engine_->FindObjectOfType<Controle>();
  }
  [[nodiscard]] ads::AdPanel* Painel() const { return engine_->FindObjectOfType<ads::AdPanel>(); }
};

TEST_F(ControleServicosTest, EveryMapStartAsksForAnInterstitialUnderTheTimeRule) {
  Mapa(1);
  Segundos(60);
  {
    LogCapture log;
    // Map 2 has its own manager, yet the log says 60.0: the one from map 1 stayed and its clock
    // went on through the load.
    Mapa(2);
    EXPECT_TRUE(log.Contains("<ADS> Interstitial: tempo minimo nao passou: 60.0 / 90.0"));
    EXPECT_EQ(Painel(), nullptr);
  }
  Segundos(40);
  // 60 and 40 make about 100 s, above the minimum, so this map start shows the advert.
  Mapa(3);
  ASSERT_NE(Painel(), nullptr);
  EXPECT_EQ(Painel()->kind, ads::AdKind::interstitial);
  // Restarted, and held while the advert pauses the game.
  Segundos(2);
  // Showing it set the clock to 0, and the advert's pause stops scaled time. Had the clock kept
  // running, it would be near 2.
  EXPECT_LT(engine_->FindObjectOfType<GoogleAds>()->tempo_atual, 0.05f);
}

TEST_F(ControleServicosTest, CompletingMapFourWithTwoFallsInSeventyFiveSecondsSendsFinishMap) {
  Controle& c = Mapa(4);
  // The falls and seconds are set by hand, so the test does not have to play the map. They come
  // back as Count and Time, and the falls also as the publisher's score.
  c.totalQuedas = 2;
  c.segundosTotal = 75;
  LogCapture log;
  c.CompletaMapa();
  EXPECT_TRUE(log.Contains("<ANALY> Evento: FinishMap 4 Guys: 2 Seconds: 75"));
  const auto eventos = Linhas("analytics.jsonl");
  // FinishMap is the only event in the file: the start of a solo map writes none.
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(ordered::parse(eventos[0])["values"].dump(), R"({"Map":4,"Count":2,"Time":75})");
  const auto pub = Linhas("publisher.jsonl");
  ASSERT_EQ(pub.size(), 1u);
  const ordered p = ordered::parse(pub[0]);
  EXPECT_EQ(p["call"], "gameFinished");
  EXPECT_EQ(p["score"], 2.0);
  EXPECT_EQ(p["level"], "4");
  EXPECT_EQ(p["levelCompleted"], true);
}

class CorridaServicosTest : public ServicosFixture {};

TEST_F(CorridaServicosTest, TheCrowdRunSendsStartMapAndFinishMapWithTheRunnersThatArrived) {
  Motor();
  engine_->CreateObject("Servicos").AddComponent<AnalyticsCentral>();
  auto& controle = engine_->CreateObject("ControleJumper").AddComponent<ControleJumper>();
  Frame();
  // Set after the first frame and before IniciaJogo, which sends this number with StartMap.
  controle.mapaAtual = 14;
  LogCapture log;
  controle.IniciaJogo();
  controle.quantosChegaram = 9;
  controle.secondsPlaying = 41;
  // The 3 passed here appears in neither event: Guys is quantosChegaram, 9, and Seconds is
  // secondsPlaying, 41.
  controle.CompletaParteFinal(3);
  EXPECT_TRUE(log.Contains("<ANALY> Evento: StartMap : 14"));
  EXPECT_TRUE(log.Contains("<ANALY> Evento: FinishMap 14 Guys: 9 Seconds: 41"));
  const auto eventos = Linhas("analytics.jsonl");
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(ordered::parse(eventos[1])["values"].dump(), R"({"Map":14,"Count":9,"Time":41})");
  const auto pub = Linhas("publisher.jsonl");
  ASSERT_EQ(pub.size(), 2u);
  // The publisher gets the level as text, "14", while the engine's event has the number 14.
  EXPECT_EQ(ordered::parse(pub[0])["level"], "14");
  // The score is the count of runners that arrived, sent as a float.
  EXPECT_EQ(ordered::parse(pub[1])["score"], 9.0);
}

}  // namespace
}  // namespace hop
