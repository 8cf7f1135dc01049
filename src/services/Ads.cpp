/*
 * Requests rewarded videos from the engine's ad service and passes each result on. Both ShowAd
 * forms lead to HandleShowResult, which logs the outcome and raises the reward event only for a
 * finished video; a callback given with the request runs after it.
 */
#include "services/Ads.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/services/AdSettings.h"

namespace hop {

HOP_COMPONENT(Ads)

void Ads::Reflect(TypeBuilder<Ads>& t) {
  t.Field("gameId", &Ads::gameId)
      .Field("placementId", &Ads::placementId)
      .Event("eventoCompletaReward", &Ads::eventoCompletaReward)
      .Method("ShowAd", static_cast<void (Ads::*)()>(&Ads::ShowAd));
}

void Ads::Start() {
  // An id already set on the component wins; the settings are read only when it is empty.
  if (gameId.empty()) gameId = ads::AdSettings::Load().gameId;
  ads::EngineAdService* service = ads::EngineAds();
  if (service && service->isSupported()) service->Initialize(gameId, false);
}

void Ads::ShowAd() {
  ShowAd(nullptr);
}

void Ads::ShowAd(std::function<void(ads::ShowResult)> aoTerminar) {
  ads::EngineAdService* service = ads::EngineAds();
  // Without a service the failure is reported before ShowAd returns, so a caller must be ready for
  // its callback to run inside its own call.
  if (!service) {
    HandleShowResult(ads::ShowResult::Failed);
    if (aoTerminar) aoTerminar(ads::ShowResult::Failed);
    return;
  }
  service->Show(placementId, [self = Ref<Ads>(this), aoTerminar = std::move(aoTerminar)](
                                 ads::ShowResult result) {
    // The asker lives with this object's scene: a result after it has gone reaches no one.
    if (!self) return;
    self->HandleShowResult(result);
    if (aoTerminar) aoTerminar(result);
  });
}

void Ads::HandleShowResult(ads::ShowResult result) {
  switch (result) {
    case ads::ShowResult::Failed:
      LogError("<ADS> Video failed to show");
      break;
    case ads::ShowResult::Skipped:
      LogWarning("<ADS> Video was skipped - Do NOT reward the player");
      break;
    case ads::ShowResult::Finished:
      Log("<ADS> Video completed - Offer a reward to the player");
      eventoCompletaReward.Invoke();
      break;
  }
}

}  // namespace hop
