#pragma once
// The ad manager: interstitials between solo-run maps through the mobile ad network, shown only
// when enough play has passed since the last one, with the engine-ad object's rewarded video as
// the fallback. One instance lives from the first scene that holds it until the program ends;
// a copy in a later scene destroys itself.
//
// Callers: the solo-run controller asks ShowInterstitial() once each time a map starts.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/services/AdNetwork.h"

namespace hop {

template <class T>
class TypeBuilder;

class GoogleAds : public Behaviour {
 public:
  float tempo_atual = 0;     // seconds of scaled play since the last attempt that passed
  float tempo_minimo = 90;   // seconds of play between two interstitials
  bool mostra_menu = false;  // development panel (with --dev only)
  // The ad network's identifiers of the build (settings/ads.json when the scene leaves them empty).
  std::string android_appId;
  std::string banner_id;
  std::string inter_id;
  std::string reward_id;  // the development panel's rewarded video
  float deltaTime = 0;    // smoothed frame time, for the panel's frame rate
  static inline std::string outputMessage;

  std::unique_ptr<ads::BannerView> bannerView;
  std::unique_ptr<ads::InterstitialAd> interstitial;
  ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The time rule: more than tempo_minimo seconds of play since the last attempt that passed.
  void ShowInterstitial();
  // Loads a new interstitial in place of the current one.
  void RequestInterstitial();
  void RequestInter() { RequestInterstitial(); }
  void DestroyInterstitial();
  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void RequestRewardBasedVideo();
  void ShowRewardBasedVideo();

  // This object is the one that lives on (not a copy that destroys itself).
  [[nodiscard]] bool principal() const { return principal_; }

  static void Reflect(TypeBuilder<GoogleAds>& t);

 private:
  void Trace(const std::string& line);
  void DevPanel();

  bool principal_ = false;
  bool falhouCarregar_ = false;  // the last interstitial failed to load: load at the next request
  Ref<GameObject> painel_;
};

}  // namespace hop
