// Loading of clips and controllers from assets/, each file once.
#include <map>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

namespace {

// Failures are cached too (as null), so a broken file is reported once, not every spawn.
template <class T>
std::map<std::string, std::shared_ptr<const T>>& Cache() {
  static std::map<std::string, std::shared_ptr<const T>> cache;
  return cache;
}

std::optional<nlohmann::json> ReadJson(const std::string& path) {
  std::string why;
  std::optional<nlohmann::json> json = Assets::LoadJson(path, &why);
  if (!json) LogError("<ANIM> {}: {}", path, why);
  return json;
}

}  // namespace

std::shared_ptr<const Clip> LoadClip(const std::string& path) {
  auto& cache = Cache<Clip>();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<const Clip> clip;
  if (std::optional<nlohmann::json> json = ReadJson(path)) {
    if (std::optional<Clip> parsed = Clip::FromJson(*json, path)) {
      clip = std::make_shared<const Clip>(std::move(*parsed));
    }
  }
  cache[path] = clip;
  return clip;
}

std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::string& path) {
  auto& cache = Cache<AnimatorController>();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  if (std::optional<nlohmann::json> json = ReadJson(path)) {
    controller = AnimatorController::FromJson(*json, path, LoadClip);
  }
  cache[path] = controller;
  return controller;
}

void ClearAnimationCache() {
  Cache<Clip>().clear();
  Cache<AnimatorController>().clear();
}

}  // namespace hop
