// Adverts: the time rule, the single manager, the fallback, reloading, the rewarded results, and
// the game's time scale and volume under an advert.
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/services/LocalAds.h"
#include "services/Ads.h"
#include "services/GoogleAds.h"
#include "ServicosFixture.h"

namespace hop {
namespace {

using nlohmann::json;

// Each Iniciar builds a new engine, and the objects of the one before go with it. A test that
// calls it in a loop must read gerente and anuncios again after each call.
class AnunciosTest : public ServicosFixture {
 protected:
  // A manager and (unless told not to) an engine-ad object, started, with the first
  // interstitial loaded (or refused) one second later.
  void Iniciar(const json& extra = json::object(), bool comAds = true) {
    // loadSeconds is 0.5, shorter than the second that Iniciar runs, so the first load has ended,
    // well or badly, when it returns.
    json s = {{"android_appId", "hop-pub-1000000000000001~2000000001"},
              {"banner_id", "hop-pub-1000000000000001/3000000001"},
              {"inter_id", "hop-pub-1000000000000001/3000000002"},
              {"reward_id", "hop-pub-1000000000000001/3000000003"},
              {"gameId", "3141592"},
              {"loadSeconds", 0.5},
              {"houseAdverts", {{{"titulo", "Meet Pipoca!"}, {"texto", "In the shop"}}}}};
    // Keys in extra replace the ones above, so a test names only the settings it changes.
    s.update(extra);
    Escrever("settings/ads.json", s.dump());
    Motor();
    gerente = &engine_->CreateObject("GoogleAds").AddComponent<GoogleAds>();
    if (comAds) anuncios = &engine_->CreateObject("Ads").AddComponent<Ads>();
    // This second also counts on the manager's clock: tests start with tempo_atual near 1, not 0.
    Segundos(1);
  }
  [[nodiscard]] ads::AdPanel* Painel() const { return engine_->FindObjectOfType<ads::AdPanel>(); }
  [[nodiscard]] ads::LocalAdNetwork& Rede() const { return ads::LocalAds::Get()->network(); }
  // Needs an advert on the screen, so tests assert Painel() before they ask for one of its parts.
  // The path is relative to the panel.
  GameObject& Parte(const char* caminho) {
    Transform* t = Painel()->transform().Find(caminho);
    EXPECT_NE(t, nullptr) << caminho;
    return t->gameObject();
  }

  GoogleAds* gerente = nullptr;
  Ads* anuncios = nullptr;
};

TEST_F(AnunciosTest, AMapAfterSixtySecondsShowsNothingOneAfterAHundredShowsAnInterstitial) {
  Iniciar();
  ASSERT_TRUE(gerente->interstitial && gerente->interstitial->IsLoaded());
  // With the second from Iniciar this makes 60, under the 90 the rule asks for.
  Segundos(59);
  {
    LogCapture log;
    gerente->ShowInterstitial();
    EXPECT_TRUE(log.Contains("<ADS> Interstitial: tempo minimo nao passou: 60.0 / 90.0"));
    EXPECT_EQ(Painel(), nullptr);
  }
  Segundos(40);  // a refused attempt leaves the clock running
  // The clock is now at about 100, past 90, so this request shows the advert and sets the clock
  // back to 0.
  gerente->ShowInterstitial();
  ASSERT_NE(Painel(), nullptr);
  EXPECT_EQ(Painel()->kind, ads::AdKind::interstitial);
  EXPECT_EQ(gerente->tempo_atual, 0.0f);
}

TEST_F(AnunciosTest, ThePauseHoldsTheClockAndTheRuleIsStrict) {
  Iniciar();
  gerente->tempo_atual = 50;
  Time::SetTimeScale(0);
  // The clock counts scaled time: at scale 0 these 7200 frames add nothing.
  Segundos(120);
  EXPECT_EQ(gerente->tempo_atual, 50.0f);
  Time::SetTimeScale(1);

  // Exactly 90 is still refused, since the clock must be above the minimum. The refusal also
  // leaves the clock where it was.
  gerente->tempo_atual = 90;
  gerente->ShowInterstitial();
  EXPECT_EQ(Painel(), nullptr);
  EXPECT_EQ(gerente->tempo_atual, 90.0f);
}

TEST_F(AnunciosTest, ASecondManagerInANewSceneDestroysItselfAndTheFirstKeepsCounting) {
  // Both scenes carry their own manager, so each load brings in a duplicate of the one already
  // running.
  const std::string cena = R"({"objects": [{"name": "GoogleAds", "components": [{"type": "GoogleAds"}]},
                                          {"name": "Ads", "components": [{"type": "Ads"}]}]})";
  Escrever("scenes/a.json", cena);
  Escrever("scenes/b.json", cena);
  Escrever("scenes/build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
  Iniciar();
  ASSERT_TRUE(engine_->LoadBuild());
  ASSERT_TRUE(engine_->LoadSceneNow(0));
  Segundos(2);
  // The manager made by Iniciar came first: the scene's own copy went away.
  ASSERT_EQ(engine_->FindObjectsOfType<GoogleAds>().size(), 1u);
  LogCapture log;
  ASSERT_TRUE(engine_->LoadSceneNow(1));
  Segundos(1);
  const auto gerentes = engine_->FindObjectsOfType<GoogleAds>();
  ASSERT_EQ(gerentes.size(), 1u);
  // The same object, not just one of its type: the survivor is the manager from Iniciar, with its
  // clock.
  EXPECT_EQ(gerentes[0], gerente);
  EXPECT_TRUE(log.Contains("<ADS> DESTROI GoogleAds duplicado!"));
  // 1 s in Iniciar, 2 s in the first scene and 1 s in the second. A manager that started again
  // would show about 1.
  EXPECT_NEAR(gerente->tempo_atual, 4.0f, 0.05f);
}

TEST_F(AnunciosTest, ASkippedVideoRaisesNothingAFinishedOneRaisesTheEventOnce) {
  struct Caso {
    const char* nome;
    bool pular;
    ads::ShowResult resultado;
    int eventos;
    const char* linha;
  };
  const Caso casos[] = {
      {"skipped", true, ads::ShowResult::Skipped, 0,
       "<ADS> Video was skipped - Do NOT reward the player"},
      {"finished", false, ads::ShowResult::Finished, 1,
       "<ADS> Video completed - Offer a reward to the player"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Iniciar();
    int eventos = 0, respostas = 0;
    // Starts as Failed, which neither case expects, so a callback that never ran cannot pass as a
    // result.
    ads::ShowResult recebido = ads::ShowResult::Failed;
    // The listener counts separately from the callback: the callback runs for both outcomes, the
    // event only for a video seen to its end.
    anuncios->eventoCompletaReward.AddListener([&] { ++eventos; });
    LogCapture log;
    anuncios->ShowAd([&](ads::ShowResult r) {
      ++respostas;
      recebido = r;
    });
    ASSERT_NE(Painel(), nullptr);
    EXPECT_EQ(Painel()->kind, ads::AdKind::rewarded);
    Segundos(7.5f);
    EXPECT_EQ(respostas, 0);  // mid-way: still playing
    EXPECT_NEAR(Painel()->secondsShown, 7.5f, 0.05f);
    if (c.pular) Tocar(Parte("Pular"));
    // With the 7.5 s above this makes 15.5 s, enough for the video to end by itself. In the
    // skipped case it would show a second answer arriving late.
    Segundos(8);
    EXPECT_EQ(Painel(), nullptr);
    EXPECT_EQ(respostas, 1);
    EXPECT_EQ(recebido, c.resultado);
    EXPECT_EQ(eventos, c.eventos);
    EXPECT_TRUE(log.Contains(c.linha));
  }
}

TEST_F(AnunciosTest, WithoutAnInterstitialTheVideoStandsInAndWithoutAdsNothingShows) {
  for (const bool comAds : {true, false}) {
    SCOPED_TRACE(comAds ? "with Ads" : "without Ads");
    // With "never" the network refuses each load, so there is no interstitial even after the
    // second that Iniciar runs.
    Iniciar({{"networkFill", "never"}}, comAds);
    ASSERT_FALSE(gerente->interstitial->IsLoaded());
    // Past the 90 s minimum, so that the time rule does not stop the request before the fallback
    // is reached.
    gerente->tempo_atual = 100;
    LogCapture log;
    gerente->ShowInterstitial();
    EXPECT_TRUE(log.Contains("<ADS> Interstitial is not ready yet: rewarded video instead"));
    // The clock restarts even when there is no Ads object and nothing appears.
    EXPECT_EQ(gerente->tempo_atual, 0.0f);
    if (comAds) {
      ASSERT_NE(Painel(), nullptr);
      EXPECT_EQ(Painel()->kind, ads::AdKind::rewarded);
    } else {
      EXPECT_EQ(Painel(), nullptr);
    }
  }
}

TEST_F(AnunciosTest, AClosedInterstitialIsFollowedByANewLoad) {
  Iniciar();
  ASSERT_EQ(Rede().loads(), 1);
  gerente->tempo_atual = 100;
  gerente->ShowInterstitial();
  ASSERT_NE(Painel(), nullptr);
  Segundos(4);
  Tocar(Parte("Fechar"));  // not yet: the close button works after 5 s
  ASSERT_NE(Painel(), nullptr);
  EXPECT_FALSE(Painel()->closable);
  // 4 s, two frames for the tap and 1.2 s make a little over 5.2 s, past the 5 s at which the
  // button starts to work.
  Segundos(1.2f);
  EXPECT_TRUE(Painel()->closable);
  Tocar(Parte("Fechar"));
  EXPECT_EQ(Painel(), nullptr);
  // Closing starts the second load at once. It needs 0.5 s, so 0.6 s later it is ready.
  EXPECT_EQ(Rede().loads(), 2);
  Segundos(0.6f);
  EXPECT_TRUE(gerente->interstitial->IsLoaded());
}

TEST_F(AnunciosTest, AFailedLoadIsTriedOnceMoreAtTheNextRequestAndNotInALoop) {
  // Only load number 1 fails; the next one is filled.
  Iniciar({{"networkFill", {{"failOnLoad", 1}}}});
  ASSERT_FALSE(gerente->interstitial->IsLoaded());
  // Ten seconds without a request: the count stays at 1, so a failure does not start a retry by
  // itself.
  Segundos(10);
  EXPECT_EQ(Rede().loads(), 1);
  gerente->ShowInterstitial();  // too early to show, but it loads again
  EXPECT_EQ(Rede().loads(), 2);
  Segundos(0.6f);
  EXPECT_TRUE(gerente->interstitial->IsLoaded());
  // An advert is now loaded, so this request, also too early, has no reason to load: the count
  // stays at 2.
  gerente->ShowInterstitial();
  EXPECT_EQ(Rede().loads(), 2);
}

TEST_F(AnunciosTest, AnAdvertPausesAndMutesAndGivesBackTheScaleAndVolumeItFound) {
  struct Caso {
    float escala, volume;
  };
  // Scale 0 is the game already paused: closing the advert must leave it paused. Handing back a
  // fixed 1 would pass the first case and fail the other two.
  for (const Caso c : {Caso{1, 1}, Caso{0.5f, 0.3f}, Caso{0, 1}}) {
    for (const bool video : {false, true}) {
      SCOPED_TRACE(testing::Message() << (video ? "video" : "interstitial") << " at scale "
                                      << c.escala << ", volume " << c.volume);
      Iniciar();
      // Set after Iniciar, just before the advert opens, because these are the values it has to
      // find and keep.
      Time::SetTimeScale(c.escala);
      AudioListener::SetVolume(c.volume);
      if (video) {
        anuncios->ShowAd();
      } else {
        gerente->tempo_atual = 100;
        gerente->ShowInterstitial();
      }
      ASSERT_NE(Painel(), nullptr);
      Segundos(2);
      EXPECT_EQ(Time::timeScale(), 0.0f);
      EXPECT_EQ(AudioListener::volume(), 0.0f);
      // A press lands on the advert, not on the game.
      Input::BeginFrame(kFrame);
      // The centre of the 540 x 960 screen. The press is injected between BeginFrame and Frame, so
      // that this frame handles it.
      Input::InjectPointerDown(270, 480);
      engine_->Frame(kFrame);
      EXPECT_FALSE(Input::State().GetMouseButtonDown(0));
      Input::BeginFrame(kFrame);
      Input::InjectPointerUp(270, 480);
      engine_->Frame(kFrame);
      // More than 6 s in all: past the 5 s before "Fechar" works, and well before the video would
      // end by itself and take "Pular" away.
      Segundos(4);
      if (video) Tocar(Parte("Pular"));
      else Tocar(Parte("Fechar"));
      ASSERT_EQ(Painel(), nullptr);
      EXPECT_EQ(Time::timeScale(), c.escala);
      EXPECT_EQ(AudioListener::volume(), c.volume);
    }
  }
}

TEST_F(AnunciosTest, TheBannerIsAStripAtTheBottomThatDoesNotCoverTheGame) {
  Iniciar();
  gerente->RequestBanner();
  Segundos(1);
  ads::AdPanel* faixa = Painel();
  ASSERT_NE(faixa, nullptr);
  EXPECT_EQ(faixa->kind, ads::AdKind::banner);
  // Screen y grows upwards, so a y of 0 is the bottom edge. The strip is as wide as the screen and
  // lower than 15% of it, 144 of 960.
  const Rect r = Parte("Faixa").GetComponent<ui::UIRect>()->screenRect();
  EXPECT_EQ(r.position.y, 0.0f);
  EXPECT_EQ(r.size.x, 540.0f);
  EXPECT_LT(r.size.y, 960.0f * 0.15f);
  // Unlike the other two kinds, a banner neither pauses nor mutes the game.
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  LogCapture log;
  gerente->HideBanner();
  Frame();
  EXPECT_EQ(Painel(), nullptr);
  EXPECT_TRUE(log.Contains("<=> Banner HIDE"));
}

TEST_F(AnunciosTest, TheDevelopmentPanelAnswersOnlyWithDev) {
  Iniciar();
  // The flag alone opens nothing: the panel also needs development mode.
  gerente->mostra_menu = true;
  Frame();
  EXPECT_EQ(engine_->Find("GoogleAdsPainel"), nullptr);
  Application::SetDevelopmentMode(true);
  Frame();
  GameObject* painel = engine_->Find("GoogleAdsPainel");
  ASSERT_NE(painel, nullptr);
  // Its "Show Interstitial" button keeps the time rule.
  LogCapture log;
  // The clock is only a little past 1 s, so the button gets the same refusal as a call from the
  // game.
  Tocar(painel->transform().Find("Show Interstitial")->gameObject());
  // The mode is global, so it is switched off before the checks, and later tests do not inherit
  // it.
  Application::SetDevelopmentMode(false);
  EXPECT_TRUE(log.Contains("<ADS> Interstitial: tempo minimo nao passou"));
  EXPECT_EQ(Painel(), nullptr);
}

TEST(AjustesAnuncios, ABadFileIsRefusedWithTheKeyAndTheReason) {
  struct Caso {
    const char* json;
    const char* motivo;
  };
  // Each reason starts with the path of the key at fault, list positions counted from 0:
  // houseAdverts[1].cor is the second advert's colour, with three numbers where four are needed.
  const Caso casos[] = {
      {R"({"inter_idd": "x"})", "inter_idd: unknown key"},
      {R"({"loadSeconds": -1})", "loadSeconds: expected a number of seconds, 0 or more"},
      {R"({"networkFill": {"failOnLoad": 0}})", "networkFill: expected"},
      {R"({"videoFill": "sometimes"})", "videoFill: expected"},
      {R"({"houseAdverts": [{"titulo": "a"}, {"cor": [1, 0, 0]}]})",
       "houseAdverts[1].cor: expected [r, g, b, a]"},
      {R"({"houseAdverts": [{"modelo": "../../segredo.json"}]})",
       "houseAdverts[0].modelo: expected a path under assets/"},
      {R"({"engineAdsSupported": 1})", "engineAdsSupported: expected true or false"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.json);
    std::string motivo;
    EXPECT_FALSE(ads::AdSettings::FromJson(json::parse(c.json), motivo));
    // rfind from position 0 finds the text only at the very start, so this means "starts with";
    // what follows in the message is free.
    EXPECT_EQ(motivo.rfind(c.motivo, 0), 0u) << motivo;
  }
  std::string motivo;
  const auto s = ads::AdSettings::FromJson(
      json::parse(R"({"networkFill": {"failOnLoad": 3}, "rewardedSeconds": 20})"), motivo);
  ASSERT_TRUE(s) << motivo;
  EXPECT_EQ(s->rewardedSeconds, 20.0f);
  // A key left out of the file keeps its default, here 5 s.
  EXPECT_EQ(s->interstitialCloseAfter, 5.0f);
  // Loads count from 1 and only the one named fails: 2 is filled, 3 refused, 4 filled again. That
  // is also why a failOnLoad of 0 is refused above.
  EXPECT_TRUE(s->networkFill.Fills(2));
  EXPECT_FALSE(s->networkFill.Fills(3));
  EXPECT_TRUE(s->networkFill.Fills(4));
}

}  // namespace
}  // namespace hop
