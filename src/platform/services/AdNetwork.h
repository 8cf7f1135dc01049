#pragma once
// What the game asks of a mobile ad network: interstitials, banners and the rewarded video, each
// for an ad-unit identifier, with their events. A real network's SDK can stand behind this
// interface; the shipped back end is the local ad network (LocalAds.h), which shows the game's
// own house adverts.
//
// Events are called on the main thread, from the frame's start or from inside the call that
// causes them (Show raises opening at once). An ad may be destroyed from inside its own event.
// Identifiers: an application "<prefix>-<publisher>~<application>", an ad unit
// "<prefix>-<publisher>/<unit>"; a unit of another publisher than the application's fails to load.
#include <functional>
#include <memory>
#include <string>

namespace hop::ads {

// The network's ad request: the game sends the default, empty one.
struct AdRequest {};

struct AdEvents {
  std::function<void()> onAdLoaded;
  std::function<void(const std::string& message)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;
};

// A full-screen advert for one ad unit. Loaded once; shown once; then load it again (or make a
// new one) for the next showing.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  AdEvents events;
  virtual void LoadAd(const AdRequest& request) = 0;
  [[nodiscard]] virtual bool IsLoaded() const = 0;
  // Nothing (and a warning) when it is not loaded.
  virtual void Show() = 0;
  // Closes it if it is showing and drops it; its events are not called any more.
  virtual void Destroy() = 0;
};

enum class AdPosition { bottom, top };

// A strip of the screen's width (the network's smart size) at the bottom or top. It shows once
// loaded, until hidden or destroyed; it does not cover the game.
class BannerView {
 public:
  virtual ~BannerView() = default;
  AdEvents events;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// The network's one rewarded-video object.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  std::function<void()> onAdLoaded;
  std::function<void(const std::string& message)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdStarted;
  std::function<void(const Reward&)> onAdRewarded;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;

  virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  [[nodiscard]] virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // Starts the SDK for the application; `onComplete` is called once it is ready.
  virtual void Initialize(const std::string& appId, std::function<void()> onComplete) = 0;
  // Whether the game is paused while an advert covers it (the network's iOS setting).
  virtual void SetPauseGameWhileShowing(bool pause) = 0;
  [[nodiscard]] virtual std::unique_ptr<InterstitialAd> CreateInterstitial(
      const std::string& adUnitId) = 0;
  [[nodiscard]] virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId,
                                                                 AdPosition position) = 0;
  [[nodiscard]] virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

// The network the game uses: the one set with SetNetwork, else the running engine's local ad
// network. Null when neither exists.
[[nodiscard]] AdNetwork* Network();
// Replaces the back end (a port's SDK, a test's fake); null goes back to the local one.
void SetNetwork(std::shared_ptr<AdNetwork> network);

}  // namespace hop::ads
