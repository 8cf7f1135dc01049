#pragma once
// The engine-ad object: the engine's ad service's rewarded video, for the character shop and as
// the ad manager's fallback. One per scene that uses it; found by type.
//
//   Ads* ads = FindObjectOfType<Ads>();
//   ads->eventoCompletaReward.AddListener([this] { PropagandaCompleta(); });  // once
//   ads->ShowAd();
//
// or, for one request only, ads->ShowAd([this](ads::ShowResult r) { ... }).
// A skipped or failed video raises nothing; a finished one raises eventoCompletaReward once.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/services/EngineAds.h"

namespace hop {

template <class T>
class TypeBuilder;

class Ads : public Behaviour {
 public:
  std::string gameId;                       // the game at the engine's ad service; settings
  std::string placementId = "rewardedVideo";
  Event eventoCompletaReward;               // a video was watched to the end

  // Initialises the engine's ad service when it is supported.
  void Start() override;
  // Shows the rewarded video; the result arrives later through HandleShowResult.
  void ShowAd();
  // The same, and `aoTerminar` hears this video's result (after HandleShowResult).
  void ShowAd(std::function<void(ads::ShowResult)> aoTerminar);
  void HandleShowResult(ads::ShowResult result);

  static void Reflect(TypeBuilder<Ads>& t);
};

}  // namespace hop
