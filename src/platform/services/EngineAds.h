#pragma once
// What the game asks of the engine's own ad service: a rewarded video for a placement, whose
// result comes back through a callback. The shipped back end is local (LocalAds.h).
#include <functional>
#include <memory>
#include <string>

namespace hop::ads {

enum class ShowResult { Failed, Skipped, Finished };

class EngineAdService {
 public:
  virtual ~EngineAdService() = default;
  [[nodiscard]] virtual bool isSupported() const = 0;
  [[nodiscard]] virtual bool isInitialized() const = 0;
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  // Shows the placement's video; `onResult` is called once, when it has closed (Failed at once
  // when the service is not initialised or has no video to show).
  virtual void Show(const std::string& placementId,
                    std::function<void(ShowResult)> onResult) = 0;
};

// The service the game uses: the one set with SetEngineAdService, else the running engine's
// local one. Null when neither exists.
[[nodiscard]] EngineAdService* EngineAds();
void SetEngineAdService(std::shared_ptr<EngineAdService> service);

}  // namespace hop::ads
