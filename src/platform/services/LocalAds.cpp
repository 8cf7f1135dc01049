/*
 * Plays the part of an ad network and of an engine ad service with the game's own adverts. A load
 * is counted and its outcome fixed at the call; a timer run by BeginFrame then gives the answer,
 * and Show opens a panel through LocalAds. Covering panels share one count, which decides when the
 * game is paused, muted and restored. Initialize has to come first, or loads and shows fail. Ad
 * objects can die before their timers or panels do, so those callbacks hold a weak token and test
 * it before they touch the ad.
 */
#include "platform/services/LocalAds.h"

#include <algorithm>
#include <cctype>

#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace hop::ads {

HOP_SYSTEM(LocalAds, 50)

namespace {

// Held in a function-local static, so it is built at first use whatever the order of static
// initialisation. It belongs to the process, not to an engine.
std::shared_ptr<AdNetwork>& NetworkOverride() {
  static std::shared_ptr<AdNetwork> n;
  return n;
}
std::shared_ptr<EngineAdService>& EngineAdsOverride() {
  static std::shared_ptr<EngineAdService> s;
  return s;
}

// Calls a copy of the handler: the ad may be destroyed from inside it.
template <class Fn, class... Args>
void Raise(const Fn& handler, Args&&... args) {
  if (Fn copy = handler) copy(std::forward<Args>(args)...);
}

// Empty text is not a number. The lambda takes unsigned char because isdigit is undefined for
// negative char values.
bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isdigit(c) != 0;
  });
}

// "<prefix>-<publisher>" of an identifier whose tail after `separator` is a number; empty when
// the identifier has not that form.
std::string Publisher(const std::string& id, char separator) {
  // With '~', "ab-12~34" has cut 5 and dash 2; "12" and "34" are both digits, so the result is
  // "ab-12". A dash at 0 is refused because the prefix would be empty.
  const size_t cut = id.find(separator);
  const size_t dash = id.rfind('-', cut);
  if (cut == std::string::npos || dash == std::string::npos || dash == 0) return {};
  if (!Digits(std::string_view(id).substr(dash + 1, cut - dash - 1)) ||
      !Digits(std::string_view(id).substr(cut + 1)))
    return {};
  return id.substr(0, cut);
}

// Liveness of an ad object for the answers and panels that outlive a call.
using Token = std::shared_ptr<int>;
using WeakToken = std::weak_ptr<int>;

// What a local interstitial and banner share: the unit they load for, a token that tells the
// answers coming later whether the ad still lives, and the panel it shows.
class LocalUnit {
 protected:
  LocalUnit(LocalAdNetwork& network, std::string unit)
      : network_(network), unit_(std::move(unit)) {}

  // Asks the network for a fill; after its load time `filled` gets the advert and onAdLoaded
  // follows, or onAdFailedToLoad gets the reason. Nothing once destroyed.
  void Load(AdEvents& events, std::function<void(const HouseAdvert&)> filled) {
    // The token is gone after Drop, so a destroyed ad neither counts a load nor starts a timer.
    if (!token_) return;
    std::string why;
    const bool fills = network_.NextLoadFills(unit_, why);
    // Read right after NextLoadFills, which raises the count, and captured by value: other loads
    // may move the count before this answer comes.
    const int load = network_.loads();
    network_.owner().After(
        network_.owner().settings().loadSeconds,
        [this, &events, filled = std::move(filled), alive = WeakToken(token_), fills, why, load] {
          // This test has to stay first: once the token has expired, `this` and `events` refer to
          // a destroyed ad.
          if (alive.expired()) return;
          if (!fills) return Raise(events.onAdFailedToLoad, why);
          // The advert is stored before the event, so a handler of onAdLoaded can call Show at
          // once.
          filled(network_.owner().HouseAdvertFor(load));
          Raise(events.onAdLoaded);
        });
  }

  // A press on the advert: the game is left for its link.
  [[nodiscard]] std::function<void()> LeaveFor(AdEvents& events, std::string link) {
    // The panel keeps this function, so it carries its own copy of the link and a weak token
    // rather than relying on the ad being alive.
    return [this, &events, alive = WeakToken(token_), link = std::move(link)] {
      if (alive.expired()) return;
      Raise(events.onAdLeavingApplication);
      if (!link.empty()) Application::OpenURL(link);
    };
  }

  // Closes the panel and silences every answer still to come; false when already done.
  bool Drop() {
    if (!token_) return false;
    // Released before the panel goes, so that any callback from here on finds the ad dead. The
    // token is not made again: a dropped ad cannot load any more.
    token_.reset();
    if (panel_) network_.owner().DestroyPanel(panel_.Get());
    panel_ = nullptr;
    return true;
  }

  LocalAdNetwork& network_;
  std::string unit_;
  Token token_ = std::make_shared<int>();
  Ref<AdPanel> panel_;
};

// One fill pays for one showing: loaded_ turns true when the answer comes and false again at Show,
// at a new load or at Destroy. panel_ is set only while the advert is on the screen.
class LocalInterstitial : public InterstitialAd, LocalUnit {
 public:
  LocalInterstitial(LocalAdNetwork& network, std::string unit)
      : LocalUnit(network, std::move(unit)) {}
  // Destroy may already have been called; Drop then finds no token and does nothing. If a panel is
  // open, the network and its owner must still be alive here.
  ~LocalInterstitial() override { Destroy(); }

  void LoadAd(const AdRequest&) override {
    // A new load gives up the advert held so far, even if the new one then fails.
    if (token_) loaded_ = false;
    Load(events, [this](const HouseAdvert& advert) {
      // The picture is asked for now, at the fill, so that Show need not wait for it to be drawn.
      advert_ = advert;
      (void)network_.owner().Picture(advert_);
      loaded_ = true;
    });
  }
  [[nodiscard]] bool IsLoaded() const override { return loaded_; }

  void Show() override {
    if (!token_) return;
    // A second Show while the panel is open is refused too; an advert loaded meanwhile stays
    // loaded for later.
    if (!loaded_ || panel_) {
      LogWarning("<ADS> interstitial {} is not loaded: nothing shown", unit_);
      return;
    }
    // Used up before any event goes out, so a handler can start the next load without its state
    // being overwritten here.
    loaded_ = false;
    panel_ = &network_.owner().OpenPanel(
        AdKind::interstitial, advert_,
        [this, alive = WeakToken(token_)](AdEnd) {
          if (alive.expired()) return;
          // Cleared before the event: a handler that destroys the ad must not reach for a panel
          // that has already ended.
          panel_ = nullptr;
          Raise(events.onAdClosed);
        },
        LeaveFor(events, advert_.link), network_.pausesGame());
    // Kept last because the handler may destroy the ad; no member is touched after it.
    Raise(events.onAdOpening);
  }

  void Destroy() override {
    if (Drop()) loaded_ = false;
  }

 private:
  bool loaded_ = false;
  HouseAdvert advert_;
};

// A banner has no separate loaded state: a fill puts it on the screen at once. hidden_ holds the
// game's wish apart from the panel, so Hide before the fill still counts when the panel comes.
class LocalBanner : public BannerView, LocalUnit {
 public:
  LocalBanner(LocalAdNetwork& network, std::string unit) : LocalUnit(network, std::move(unit)) {}
  ~LocalBanner() override { Destroy(); }

  void LoadAd(const AdRequest&) override {
    // The old panel is left alone until the fill, so a failed load keeps the earlier advert in
    // place.
    Load(events, [this](const HouseAdvert& advert) { Open(advert); });
  }
  void Show() override {
    hidden_ = false;
    if (panel_) panel_->gameObject().SetActive(true);
  }
  void Hide() override {
    hidden_ = true;
    if (panel_) panel_->gameObject().SetActive(false);
  }
  void Destroy() override { Drop(); }

 private:
  void Open(const HouseAdvert& advert) {
    // Takes down the previous advert first; otherwise two strips would be open and only the newer
    // one could be reached through panel_.
    if (panel_) network_.owner().DestroyPanel(panel_.Get());
    panel_ = &network_.owner().OpenPanel(AdKind::banner, advert, nullptr,
                                         LeaveFor(events, advert.link), false);
    if (hidden_) panel_->gameObject().SetActive(false);
  }

  bool hidden_ = false;
};

// The network owns this single object and hands it out again and again, so the unit comes with
// each load instead of the constructor. Its token is never reset and expires only with the object.
class LocalRewardedVideo : public RewardBasedVideoAd {
 public:
  explicit LocalRewardedVideo(LocalAdNetwork& network) : network_(network) {}

  void LoadAd(const AdRequest&, const std::string& adUnitId) override {
    std::string why;
    const bool fills = network_.NextLoadFills(adUnitId, why);
    const int load = network_.loads();
    // Showing is refused from here until the answer, even if an earlier video was ready.
    loaded_ = false;
    network_.owner().After(network_.owner().settings().loadSeconds,
                           [this, alive = WeakToken(token_), fills, why, load] {
                             if (alive.expired()) return;
                             if (!fills) return Raise(onAdFailedToLoad, why);
                             advert_ = network_.owner().HouseAdvertFor(load);
                             (void)network_.owner().Picture(advert_);
                             loaded_ = true;
                             Raise(onAdLoaded);
                           });
  }
  [[nodiscard]] bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_) {
      LogWarning("<ADS> the network's rewarded video is not loaded: nothing shown");
      return;
    }
    loaded_ = false;
    network_.owner().OpenPanel(
        AdKind::rewarded, advert_,
        [this, alive = WeakToken(token_)](AdEnd how) {
          if (alive.expired()) return;
          // The reward comes before onAdClosed, and only for a video watched to its end; a skipped
          // one raises onAdClosed alone.
          if (how == AdEnd::finished) Raise(onAdRewarded, Reward{"stars", 1});
          Raise(onAdClosed);
        },
        [this, alive = WeakToken(token_)] {
          if (!alive.expired()) Raise(onAdLeavingApplication);
        },
        network_.pausesGame());
    Raise(onAdOpening);
    Raise(onAdStarted);
  }

 private:
  LocalAdNetwork& network_;
  Token token_ = std::make_shared<int>();
  bool loaded_ = false;
  HouseAdvert advert_;
};

}  // namespace

// ---- where the game finds its back ends ----

AdNetwork* Network() {
  // A network that was set wins over the engine's own. The caller gets a bare pointer that it does
  // not own: ask again after SetNetwork or a change of engine rather than keeping it.
  if (NetworkOverride()) return NetworkOverride().get();
  LocalAds* local = LocalAds::Get();
  return local ? &local->network() : nullptr;
}
void SetNetwork(std::shared_ptr<AdNetwork> network) {
  // Setting null brings the local network back.
  NetworkOverride() = std::move(network);
}
EngineAdService* EngineAds() {
  if (EngineAdsOverride()) return EngineAdsOverride().get();
  LocalAds* local = LocalAds::Get();
  return local ? &local->engineAds() : nullptr;
}
void SetEngineAdService(std::shared_ptr<EngineAdService> service) {
  EngineAdsOverride() = std::move(service);
}

// ---- the local ad network ----

void LocalAdNetwork::Initialize(const std::string& appId, std::function<void()> onComplete) {
  // The part before '~' is kept to compare with every later ad unit. On a malformed identifier
  // onComplete is not called.
  publisher_ = Publisher(appId, '~');
  if (publisher_.empty()) {
    LogError("<ADS> '{}' is not an application identifier: no advert will load", appId);
    return;
  }
  initialized_ = true;
  Log("<ADS> ad network ready for {}", appId);
  // The next load has number loads_ + 1, and HouseAdvertFor picks by that same number, so this
  // draws the very advert that load will use.
  owner_.MakePictureOf(loads_ + 1);
  // A delay of 0 still waits for a BeginFrame, so the callback never runs inside Initialize.
  if (onComplete) owner_.After(0, std::move(onComplete));
}

bool LocalAdNetwork::NextLoadFills(const std::string& adUnitId, std::string& why) {
  // Counted before the checks: a refused load also takes a number, and so moves both the fill mode
  // and the turn of the adverts.
  ++loads_;
  if (!initialized_) return why = "the ad network is not initialised", false;
  // For the application "ab-12~34", the unit "ab-12/56" passes and "ab-13/56" is refused.
  if (Publisher(adUnitId, '/') != publisher_)
    return why = "'" + adUnitId + "' is not an ad unit of this application", false;
  if (!owner_.settings().networkFill.Fills(loads_)) return why = "No fill", false;
  return true;
}

std::unique_ptr<InterstitialAd> LocalAdNetwork::CreateInterstitial(const std::string& adUnitId) {
  return std::make_unique<LocalInterstitial>(*this, adUnitId);
}

std::unique_ptr<BannerView> LocalAdNetwork::CreateBanner(const std::string& adUnitId,
                                                         AdPosition) {
  // The local banner always sits at the bottom, where the game leaves room for it.
  return std::make_unique<LocalBanner>(*this, adUnitId);
}

RewardBasedVideoAd& LocalAdNetwork::RewardBasedVideo() {
  // Made at the first request; later calls return the same object, with its handlers and loaded
  // state.
  if (!video_) video_ = std::make_unique<LocalRewardedVideo>(*this);
  return *video_;
}

// ---- the local engine ad service ----

bool LocalEngineAds::isSupported() const {
  return owner_.settings().engineAdsSupported;
}

// Each refusal returns before initialized_ is set. testMode changes only the log line.
void LocalEngineAds::Initialize(const std::string& gameId, bool testMode) {
  if (!isSupported()) {
    LogWarning("<ADS> the engine ad service is not supported here");
    return;
  }
  if (!Digits(gameId)) {
    LogError("<ADS> '{}' is not a game identifier of the engine ad service", gameId);
    return;
  }
  initialized_ = true;
  // Its videos take the house adverts in their own turn, not the network's loads'.
  owner_.MakePictureOf(shows_ + 1);
  Log("<ADS> engine ad service ready for game {}{}", gameId, testMode ? " (test mode)" : "");
}

// Every refusal answers Failed before Show returns, while an opened video answers later, when its
// panel ends. Callers must cope with both.
void LocalEngineAds::Show(const std::string& placementId,
                          std::function<void(ShowResult)> onResult) {
  // Holds onResult by reference, so it may be used only before onResult is moved into the panel's
  // callback below.
  auto answer = [&onResult](ShowResult r) {
    if (onResult) onResult(r);
  };
  if (!initialized_) {
    LogWarning("<ADS> the engine ad service is not initialised: no video");
    return answer(ShowResult::Failed);
  }
  if (placementId != owner_.settings().placementId) {
    LogWarning("<ADS> no placement '{}'", placementId);
    return answer(ShowResult::Failed);
  }
  if (showing_) {
    LogWarning("<ADS> a video is already showing");
    return answer(ShowResult::Failed);
  }
  // Counted only after the checks above, so calls refused there do not use up a turn of the fill
  // mode; a show without fill does.
  ++shows_;
  if (!owner_.settings().videoFill.Fills(shows_)) {
    LogWarning("<ADS> no video to show for '{}' (no fill)", placementId);
    return answer(ShowResult::Failed);
  }
  showing_ = true;
  owner_.OpenPanel(
      AdKind::rewarded, owner_.HouseAdvertFor(shows_),
      [this, onResult = std::move(onResult)](AdEnd how) {
        // Cleared before the answer, so the game may show another video from inside its callback.
        showing_ = false;
        if (onResult) onResult(how == AdEnd::finished ? ShowResult::Finished : ShowResult::Skipped);
      },
      nullptr, true);
}

// ---- the system ----

LocalAds::LocalAds()
    : settings_(AdSettings::Load()),
      network_(std::make_shared<LocalAdNetwork>(*this)),
      engineAds_(std::make_shared<LocalEngineAds>(*this)) {}

LocalAds::~LocalAds() {
  // An engine torn down under an advert leaves the game as the advert found it.
  if (covering_ > 0) {
    // Two open adverts would need two Uncover calls; setting the count to 1 makes a single call
    // restore the game.
    covering_ = 1;
    Uncover();
  }
}

LocalAds* LocalAds::Get() {
  return Engine::Exists() ? Engine::Get().System<LocalAds>() : nullptr;
}

// Uses unscaled time because Cover sets the time scale to 0, and scaled timers would then stand
// still.
void LocalAds::After(float seconds, std::function<void()> fn) {
  timers_.push_back({Time::unscaledTime() + seconds, std::move(fn)});
}

void LocalAds::BeginFrame() {
  const double now = Time::unscaledTime();
  std::vector<Timer> due;
  // Timers still waiting move to the front and due ones to the back, each group in the order it
  // was added. Due timers thus run in that order, not by due time. The small margin absorbs
  // rounding in the sum of seconds.
  auto split = std::stable_partition(timers_.begin(), timers_.end(),
                                     [now](const Timer& t) { return t.due > now + 1e-9; });
  std::move(split, timers_.end(), std::back_inserter(due));
  timers_.erase(split, timers_.end());
  // Run from a separate list, since a callback may call After and grow timers_. A timer added here
  // waits for the next frame at least.
  for (Timer& t : due) t.fn();
}

void LocalAds::Cover() {
  // Only the first advert saves the state. A second one, taking the count from 1 to 2, would
  // otherwise save the scale 0 and volume 0 set by the first.
  if (covering_++ > 0) return;
  savedTimeScale_ = Time::timeScale();
  savedVolume_ = AudioListener::volume();
  Time::SetTimeScale(0);
  AudioListener::SetVolume(0);
  Log("<ADS> an advert covers the game: paused and muted");
}

void LocalAds::Uncover() {
  // An extra call at 0 changes nothing, so the count cannot go negative. From 2 to 1 the game
  // stays paused; from 1 to 0 the saved values return, replacing any set meanwhile.
  if (covering_ == 0 || --covering_ > 0) return;
  Time::SetTimeScale(savedTimeScale_);
  AudioListener::SetVolume(savedVolume_);
  Log("<ADS> the advert has closed: time scale {} and volume {} again", savedTimeScale_,
      savedVolume_);
}

void LocalAds::MakePictureOf(int number) {
  if (!settings_.houseAdverts.empty()) (void)Picture(HouseAdvertFor(number));
}

HouseAdvert LocalAds::HouseAdvertFor(int loadNumber) const {
  if (settings_.houseAdverts.empty()) {
    HouseAdvert plain;
    plain.titulo = Application::productName();
    return plain;
  }
  const int n = static_cast<int>(settings_.houseAdverts.size());
  // With 3 adverts, load 1 gives index 0, load 3 gives 2 and load 4 gives 0 again. Adding n keeps
  // the index in range for numbers below 1: load 0 gives (-1 + 3) % 3 = 2.
  return settings_.houseAdverts[static_cast<size_t>(((loadNumber - 1) % n + n) % n)];
}

}  // namespace hop::ads
