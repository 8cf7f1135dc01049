/*
 * Keeps one interstitial loaded ahead and shows it when enough play time has passed, with banner
 * and rewarded video calls beside it. Awake fills in the identifiers, Start lets a single instance
 * survive and connects it to the network, and Update advances the time that ShowInterstitial
 * compares. Each request replaces the old ad object, sets its events and then loads it; closing an
 * interstitial requests the next. Events report through Trace, whose last line the development
 * panel shows. Callbacks hold a Ref to the manager and test it, because the network's objects may
 * call after the manager is gone.
 */
#include "services/GoogleAds.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/services/AdSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "services/Ads.h"

namespace hop {

HOP_COMPONENT(GoogleAds)

void GoogleAds::Reflect(TypeBuilder<GoogleAds>& t) {
  t.Field("tempo_atual", &GoogleAds::tempo_atual)
      .Field("tempo_minimo", &GoogleAds::tempo_minimo)
      .Field("mostra_menu", &GoogleAds::mostra_menu)
      .Field("android_appId", &GoogleAds::android_appId)
      .Field("banner_id", &GoogleAds::banner_id)
      .Field("inter_id", &GoogleAds::inter_id)
      .Field("reward_id", &GoogleAds::reward_id)
      .Method("ShowInterstitial", &GoogleAds::ShowInterstitial)
      .Method("RequestInterstitial", &GoogleAds::RequestInterstitial)
      .Method("RequestInter", &GoogleAds::RequestInter)
      .Method("DestroyInterstitial", &GoogleAds::DestroyInterstitial)
      .Method("RequestBanner", &GoogleAds::RequestBanner)
      .Method("ShowBanner", &GoogleAds::ShowBanner)
      .Method("HideBanner", &GoogleAds::HideBanner)
      .Method("RequestRewardBasedVideo", &GoogleAds::RequestRewardBasedVideo)
      .Method("ShowRewardBasedVideo", &GoogleAds::ShowRewardBasedVideo);
}

// Values set in the scene win, and the settings fill only the empty ones. This has to come before
// Start, which hands android_appId to the network and requests an interstitial with inter_id.
void GoogleAds::Awake() {
  const ads::AdSettings settings = ads::AdSettings::Load();
  if (android_appId.empty()) android_appId = settings.android_appId;
  if (banner_id.empty()) banner_id = settings.banner_id;
  if (inter_id.empty()) inter_id = settings.inter_id;
  if (reward_id.empty()) reward_id = settings.reward_id;
}

void GoogleAds::Start() {
  Engine& engine = Engine::Get();
  // The search must find the surviving instance here. A copy leaves before it sets principal_ or
  // touches the network, so it never takes over the callbacks of the instance that lives on.
  if (engine.FindObjectOfType<GoogleAds>() != this) {
    Log("<ADS> DESTROI GoogleAds duplicado!");
    Destroy(gameObject());
    return;
  }
  principal_ = true;
  engine.DontDestroyOnLoad(gameObject());

  // Without a network the manager still lives on and counts time. Later requests ask for the
  // network again and return when there is none.
  ads::AdNetwork* network = ads::Network();
  if (!network) {
    LogWarning("<ADS> no ad network: no interstitials");
    return;
  }
  Log("<ADS> App ID: {}", android_appId);
  network->SetPauseGameWhileShowing(true);
  network->Initialize(android_appId, [] {});

  // The rewarded video belongs to the network, and this is only a pointer to it. That is why
  // OnDestroy clears its callbacks but does not destroy it.
  rewardBasedVideo = &network->RewardBasedVideo();
  Ref<GoogleAds> self(this);
  // Makes a callback that traces one fixed line. The text is copied into the inner lambda, so it
  // outlives this call to Start.
  auto trace = [self](std::string line) {
    return [self, line] {
      if (self) self->Trace(line);
    };
  };
  rewardBasedVideo->onAdLoaded = trace("HandleRewardBasedVideoLoaded event received");
  rewardBasedVideo->onAdFailedToLoad = [self](const std::string& message) {
    if (self) self->Trace("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
  };
  rewardBasedVideo->onAdOpening = trace("HandleRewardBasedVideoOpened event received");
  rewardBasedVideo->onAdStarted = trace("HandleRewardBasedVideoStarted event received");
  rewardBasedVideo->onAdRewarded = [self](const ads::Reward& reward) {
    if (self)
      self->Trace(fmt::format("HandleRewardBasedVideoRewarded event received for {} {}",
                              reward.amount, reward.type));
  };
  rewardBasedVideo->onAdClosed = trace("HandleRewardBasedVideoClosed event received");
  rewardBasedVideo->onAdLeavingApplication =
      trace("HandleRewardBasedVideoLeftApplication event received");

  // The first interstitial is requested now, long before the time rule lets one be shown.
  RequestInterstitial();
}

void GoogleAds::Update() {
  // Moves a tenth of the way to the newest frame time: from 0.020 s, a frame of 0.030 s gives
  // 0.021 s. It starts at 0, so the frame rate reads far too high during the first frames.
  deltaTime += (Time::deltaTime() - deltaTime) * 0.1f;
  tempo_atual += Time::deltaTime();
  // Switching mostra_menu off only hides the panel; it is built once and used again.
  if (mostra_menu && Application::developmentMode()) DevPanel();
  else if (painel_) painel_->SetActive(false);
}

void GoogleAds::OnDestroy() {
  // The network's objects end with the manager: their events must not reach it afterwards.
  if (interstitial) interstitial->Destroy();
  if (bannerView) bannerView->Destroy();
  // Only the surviving instance set these callbacks. A copy being destroyed must leave them alone,
  // or the survivor would lose its events.
  if (principal_ && rewardBasedVideo) {
    rewardBasedVideo->onAdLoaded = nullptr;
    rewardBasedVideo->onAdFailedToLoad = nullptr;
    rewardBasedVideo->onAdOpening = nullptr;
    rewardBasedVideo->onAdStarted = nullptr;
    rewardBasedVideo->onAdRewarded = nullptr;
    rewardBasedVideo->onAdClosed = nullptr;
    rewardBasedVideo->onAdLeavingApplication = nullptr;
  }
  if (painel_) Destroy(*painel_);
}

// outputMessage is static and holds one line, so each event replaces the one before it on the
// panel.
void GoogleAds::Trace(const std::string& line) {
  outputMessage = line;
  Log("<ADS> {}", line);
}

// ---- interstitials ----

void GoogleAds::ShowInterstitial() {
  // A failed load is tried once more here, at the next request, and not in a loop.
  if (falhouCarregar_) {
    falhouCarregar_ = false;
    Log("<ADS> the last interstitial did not load: loading another");
    RequestInterstitial();
  }
  // The limit itself does not pass: with tempo_minimo at 90, a count of 90.0 is refused and 90.1
  // is accepted.
  if (tempo_atual > tempo_minimo) {
    // The count restarts before the ad is known to be ready, so an attempt that ends in the
    // fallback also begins a new waiting time.
    tempo_atual = 0;
    Log("<ADS> Interstitial: tempo minimo passou, mostrando");
    // If a retry has just replaced the object above, this asks the new one, which may still be
    // loading.
    if (interstitial && interstitial->IsLoaded()) {
      interstitial->Show();
      return;
    }
    Log("<ADS> Interstitial is not ready yet: rewarded video instead");
    if (Ads* ads = Engine::Get().FindObjectOfType<Ads>()) ads->ShowAd();
  } else {
    Log("<ADS> Interstitial: tempo minimo nao passou: {:.1f} / {:.1f}", tempo_atual, tempo_minimo);
  }
}

void GoogleAds::RequestInterstitial() {
  Log("<ADS> Interstitial ANDROID : {}", inter_id);
  // The old ad is ended and the pointer emptied before the network is looked up, so without a
  // network interstitial is null rather than a dead ad.
  if (interstitial) interstitial->Destroy();
  interstitial.reset();
  // The flag describes the newest load only; onAdFailedToLoad sets it again if this one fails too.
  falhouCarregar_ = false;
  ads::AdNetwork* network = ads::Network();
  if (!network) return;
  interstitial = network->CreateInterstitial(inter_id);
  Ref<GoogleAds> self(this);
  // The events are set before LoadAd, so that a quick answer from the load finds its handlers in
  // place.
  ads::AdEvents& e = interstitial->events;
  e.onAdLoaded = [self] {
    if (self) self->Trace("HandleInterstitialLoaded event received");
  };
  e.onAdFailedToLoad = [self](const std::string& message) {
    if (!self) return;
    self->falhouCarregar_ = true;
    self->Trace("HandleInterstitialFailedToLoad event received with message: " + message);
  };
  e.onAdOpening = [self] {
    if (self) self->Trace("HandleInterstitialOpened event received");
  };
  // A shown interstitial is spent: load the next one now, so that it is ready in time.
  e.onAdClosed = [self] {
    if (!self) return;
    self->Trace("HandleInterstitialClosed event received");
    self->RequestInterstitial();
  };
  e.onAdLeavingApplication = [self] {
    if (self) self->Trace("HandleInterstitialLeftApplication event received");
  };
  interstitial->LoadAd({});
}

// Nothing is requested in its place. Until the next RequestInterstitial, an attempt that passes
// the time rule goes to the rewarded video.
void GoogleAds::DestroyInterstitial() {
  if (interstitial) interstitial->Destroy();
  interstitial.reset();
}

// ---- banner ----

void GoogleAds::RequestBanner() {
  Log("Banner ANDROID : {}", banner_id);
  // A second request replaces the banner, so two never exist side by side.
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  ads::AdNetwork* network = ads::Network();
  if (!network) return;
  bannerView = network->CreateBanner(banner_id, ads::AdPosition::bottom);
  Ref<GoogleAds> self(this);
  ads::AdEvents& e = bannerView->events;
  e.onAdLoaded = [self] {
    if (self) self->Trace("HandleAdLoaded event received");
  };
  e.onAdFailedToLoad = [self](const std::string& message) {
    if (self) self->Trace("HandleFailedToReceiveAd event received with message: " + message);
  };
  e.onAdOpening = [self] {
    if (self) self->Trace("HandleAdOpened event received");
  };
  e.onAdClosed = [self] {
    if (self) self->Trace("HandleAdClosed event received");
  };
  e.onAdLeavingApplication = [self] {
    if (self) self->Trace("HandleAdLeftApplication event received");
  };
  bannerView->LoadAd({});
}

void GoogleAds::ShowBanner() {
  if (bannerView) bannerView->Show();
  Log("<=> Banner SHOW");
}

// The banner is destroyed, not just hidden. ShowBanner then has nothing to show until
// RequestBanner creates another.
void GoogleAds::HideBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  Log("<=> Banner HIDE");
}

// ---- the network's rewarded video (development panel) ----

void GoogleAds::RequestRewardBasedVideo() {
  if (rewardBasedVideo) rewardBasedVideo->LoadAd({}, reward_id);
}

void GoogleAds::ShowRewardBasedVideo() {
  // Asks for readiness first; a video that is missing or still loading gives only a trace line,
  // and no load is started.
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded())
    rewardBasedVideo->Show();
  else
    Trace("Reward based video ad is not ready yet");
}

// ---- development panel ----

namespace {

constexpr vec4 kAzulEscuro{0.0f, 0.0f, 0.5f, 1.0f};

// A part placed by fractions of the screen from its top-left corner, as the panel is laid out.
GameObject& Lugar(GameObject& pai, const char* nome, float x, float y, float w, float h) {
  // Anchors count from the bottom, so y is turned over: y 0.05 with h 0.15 gives anchors from 0.80
  // to 0.95. With sizeDelta at zero the part fills exactly that area of its parent.
  GameObject& o = Engine::Get().CreateObject(nome, &pai.transform());
  auto& r = o.AddComponent<ui::UIRect>();
  r.anchorMin = vec2(x, 1 - y - h);
  r.anchorMax = vec2(x + w, 1 - y);
  r.sizeDelta = vec2(0);
  return o;
}

}  // namespace

void GoogleAds::DevPanel() {
  // Buttons 35 % of the width wide and 15 % of the height tall, labels at 3.5 % of the width;
  // the canvas is 1000 units wide, so a unit is a thousandth of the width.
  if (!painel_) {
    Engine& engine = Engine::Get();
    GameObject& raiz = engine.CreateObject("GoogleAdsPainel");
    auto& canvas = raiz.AddComponent<ui::Canvas>();
    canvas.referenceResolution = {1000, 1000};
    // Zero makes the width alone decide the scale, which the sizes in thousandths of the width
    // depend on.
    canvas.matchWidthOrHeight = 0;
    canvas.sortOrder = 1100;
    engine.DontDestroyOnLoad(raiz);
    painel_ = &raiz;
    Ref<GoogleAds> self(this);
    struct Botao {
      const char* nome;
      float x, y;
      void (GoogleAds::*acao)();
    };
    // Rows are 0.175 apart: a button's height of 0.15 plus a gap of 0.025, hence 0.05, 0.225, 0.4
    // and so on.
    const Botao botoes[] = {
        {"Request Banner", 0.1f, 0.05f, &GoogleAds::RequestBanner},
        {"Destroy Banner", 0.1f, 0.225f, &GoogleAds::HideBanner},
        {"Request Interstitial", 0.1f, 0.4f, &GoogleAds::RequestInterstitial},
        {"Show Interstitial", 0.1f, 0.575f, &GoogleAds::ShowInterstitial},
        {"Destroy Interstitial", 0.1f, 0.75f, &GoogleAds::DestroyInterstitial},
        {"Request Rewarded Video", 0.55f, 0.05f, &GoogleAds::RequestRewardBasedVideo},
        {"Show Rewarded Video", 0.55f, 0.225f, &GoogleAds::ShowRewardBasedVideo},
    };
    for (const Botao& b : botoes) {
      GameObject& o = Lugar(raiz, b.nome, b.x, b.y, 0.35f, 0.15f);
      auto& fundo = o.AddComponent<ui::Image>();
      fundo.sprite = "bar";
      fundo.slice = vec4(16);
      fundo.color = vec4(0.92f, 0.93f, 0.96f, 0.92f);
      // The member pointer is copied into the listener, because botoes is gone once the panel is
      // built.
      o.AddComponent<ui::Button>().onClick.AddListener([self, acao = b.acao] {
        if (self) ((*self).*acao)();
      });
      GameObject& rotulo = Lugar(o, "Texto", 0, 0, 1, 1);
      auto& t = rotulo.AddComponent<ui::Text>();
      t.text = b.nome;
      t.fontSize = 35;
      t.alignment = TextAnchor::middleCenter;
      // The label covers its whole button, so it must let touches through to the button beneath.
      t.raycastTarget = false;
    }
    auto& saida = Lugar(raiz, "Saida", 0.55f, 0.925f, 0.45f, 0.05f).AddComponent<ui::Text>();
    saida.fontSize = 24;
    saida.raycastTarget = false;
    auto& fps = Lugar(raiz, "Fps", 0.6f, 0.9f, 0.38f, 0.1f).AddComponent<ui::Text>();
    fps.alignment = TextAnchor::lowerRight;
    fps.color = kAzulEscuro;
    fps.bold = true;
    fps.raycastTarget = false;
  }
  painel_->SetActive(true);
  const vec2 tela = ui::Canvas::ScreenSize();
  if (Transform* s = painel_->transform().Find("Saida"))
    s->gameObject().GetComponent<ui::Text>()->SetText(outputMessage);
  if (Transform* f = painel_->transform().Find("Fps")) {
    auto* t = f->gameObject().GetComponent<ui::Text>();
    // Six percent of the screen height, turned into canvas units. On a 1080 by 1920 screen, 115.2
    // pixels become about 107 units. The lower bound of 1 avoids a division by zero.
    t->fontSize = 0.06f * tela.y * (1000.0f / std::max(tela.x, 1.0f));
    t->SetText(fmt::format("{:.0f} fps", deltaTime > 0 ? 1.0f / deltaTime : 0.0f));
  }
}

}  // namespace hop
