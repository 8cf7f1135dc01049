#pragma once
// The local back ends of the ad network and the engine's ad service: real adverts that a player
// sees, made from the game's own house adverts (settings/ads.json).
//
// - An interstitial is a full-screen panel with the advert's picture; it can be closed after
//   interstitialCloseAfter seconds.
// - A banner is a strip along the bottom of the screen; it does not cover the game.
// - A rewarded video is a full-screen panel that plays for rewardedSeconds with a progress bar
//   and a skip button: skipping gives Skipped, the end gives Finished.
// While an interstitial or a video covers the game, the game is paused (time scale 0) and muted;
// both come back to what they were when the last covering advert closes. Presses go only to the
// advert. Advert time is real time. Loads answer loadSeconds later, at the start of a frame, as
// the fill mode says.
//
// One LocalAds system per engine (it is an engine system), so each engine starts afresh.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/render/Texture.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AdSettings.h"
#include "platform/services/EngineAds.h"

namespace hop {
template <class T>
class TypeBuilder;
namespace ui {
class Button;
class Image;
class Text;
class UIRect;
}  // namespace ui
}  // namespace hop

namespace hop::ads {

class LocalAds;
class LocalAdNetwork;
class LocalEngineAds;

enum class AdKind { interstitial, banner, rewarded };
// How a panel ended: closed (interstitial, banner), skipped or finished (video).
enum class AdEnd { closed, skipped, finished };

// One advert on the screen. Its object is made by LocalAds::OpenPanel and survives scene loads.
class AdPanel : public Behaviour {
 public:
  AdKind kind = AdKind::interstitial;
  float secondsShown = 0;  // real seconds since it opened
  float closeAfter = 5;    // interstitial: the close button works from then on
  float length = 15;       // video: its length
  bool closable = false;   // interstitial: the close button works now
  std::string titulo;      // the house advert's headline

  // Interstitial: closes it once closable. Video: skips it.
  void Close();
  void Skip();
  // Pressing the advert itself.
  void Click();

  void Update() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<AdPanel>& t);

 private:
  friend class LocalAds;
  void End(AdEnd how);

  std::function<void(AdEnd)> onEnd_;
  std::function<void()> onClick_;
  bool covers_ = false;
  bool ended_ = false;
  Ref<ui::Button> closeButton_;
  Ref<ui::Text> countdown_;
  Ref<ui::Image> progress_;
  Ref<ui::UIRect> picture_;
};

class LocalAds : public EngineSystem {
 public:
  LocalAds();
  ~LocalAds() override;

  // The running engine's, or null.
  [[nodiscard]] static LocalAds* Get();

  [[nodiscard]] const AdSettings& settings() const { return settings_; }
  // Replaces the settings read from the asset (tests, tools).
  void SetSettings(AdSettings settings) { settings_ = std::move(settings); }

  [[nodiscard]] LocalAdNetwork& network() { return *network_; }
  [[nodiscard]] LocalEngineAds& engineAds() { return *engineAds_; }
  [[nodiscard]] std::shared_ptr<LocalAdNetwork> networkShared() { return network_; }
  [[nodiscard]] std::shared_ptr<LocalEngineAds> engineAdsShared() { return engineAds_; }

  // Opens an advert on the screen. `onEnd` is called once when it ends (not when it is torn
  // down with DestroyPanel); `onClick` when the advert itself is pressed.
  AdPanel& OpenPanel(AdKind kind, const HouseAdvert& advert, std::function<void(AdEnd)> onEnd,
                     std::function<void()> onClick, bool covers);
  // Removes a panel without calling its end.
  void DestroyPanel(AdPanel* panel);
  // The house advert of the n-th load (they take turns); a plain one when the settings have none.
  [[nodiscard]] HouseAdvert HouseAdvertFor(int loadNumber) const;
  // The advert's picture (its template drawn as it stands), made once; null when headless.
  [[nodiscard]] TextureRef Picture(const HouseAdvert& advert);
  // Makes the picture of the n-th advert now (when a back end starts, as its scene loads, for
  // the advert it shows next), so that the first advert is drawn before the game plays; each
  // later one is made as its load fills. Seven pictures made ahead were megabytes held for
  // adverts that a run mostly never shows.
  void MakePictureOf(int number);

  // While any covering advert is open: paused and muted.
  [[nodiscard]] bool covered() const { return covering_ > 0; }

  // Runs `fn` at the start of the first frame `seconds` of real time from now.
  void After(float seconds, std::function<void()> fn);

  void BeginFrame() override;

 private:
  friend class AdPanel;
  void Cover();
  void Uncover();

  AdSettings settings_;
  std::shared_ptr<LocalAdNetwork> network_;
  std::shared_ptr<LocalEngineAds> engineAds_;
  struct Timer {
    double due = 0;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  std::map<std::string, TextureRef> pictures_;
  int covering_ = 0;
  float savedTimeScale_ = 1;
  float savedVolume_ = 1;
};

// The local ad network. Loads are counted from 1 across interstitials, banners and the video;
// a load fills as networkFill says, and fails before Initialize or for a unit of another
// publisher than the application's.
class LocalAdNetwork : public AdNetwork {
 public:
  explicit LocalAdNetwork(LocalAds& owner) : owner_(owner) {}
  void Initialize(const std::string& appId, std::function<void()> onComplete) override;
  void SetPauseGameWhileShowing(bool pause) override { pauseWhileShowing_ = pause; }
  [[nodiscard]] std::unique_ptr<InterstitialAd> CreateInterstitial(
      const std::string& adUnitId) override;
  [[nodiscard]] std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId,
                                                         AdPosition position) override;
  [[nodiscard]] RewardBasedVideoAd& RewardBasedVideo() override;

  [[nodiscard]] bool initialized() const { return initialized_; }
  [[nodiscard]] bool pausesGame() const { return pauseWhileShowing_; }
  [[nodiscard]] int loads() const { return loads_; }
  // Counts a load and says whether it finds an advert; `why` says why not.
  bool NextLoadFills(const std::string& adUnitId, std::string& why);
  [[nodiscard]] LocalAds& owner() { return owner_; }

 private:
  LocalAds& owner_;
  bool initialized_ = false;
  bool pauseWhileShowing_ = true;
  std::string publisher_;  // "<prefix>-<publisher>" of the application
  int loads_ = 0;
  std::unique_ptr<RewardBasedVideoAd> video_;
};

// The local engine ad service. Shows are counted from 1 for its fill mode (videoFill).
class LocalEngineAds : public EngineAdService {
 public:
  explicit LocalEngineAds(LocalAds& owner) : owner_(owner) {}
  [[nodiscard]] bool isSupported() const override;
  [[nodiscard]] bool isInitialized() const override { return initialized_; }
  void Initialize(const std::string& gameId, bool testMode) override;
  void Show(const std::string& placementId, std::function<void(ShowResult)> onResult) override;
  [[nodiscard]] int shows() const { return shows_; }

 private:
  LocalAds& owner_;
  bool initialized_ = false;
  bool showing_ = false;
  int shows_ = 0;
};

}  // namespace hop::ads
