// Loading of clips and controllers from assets/, each file once.
#include <map>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipPack.h"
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

// The clip pack, read once for the assets root in use; a pack that cannot be used is reported
// once and the clips are read from their JSON.
struct PackCache {
  std::optional<std::string> root;
  std::optional<ClipPack> pack;
};

PackCache& Packs() {
  static PackCache cache;
  return cache;
}

const ClipPack* Pack() {
  PackCache& c = Packs();
  if (c.root != Assets::Root()) {
    c.root = Assets::Root();
    std::string why;
    c.pack = ClipPack::Load(why);
    if (!why.empty()) LogWarning("<ANIM> {}: reading the clips from their JSON", why);
  }
  return c.pack ? &*c.pack : nullptr;
}

std::optional<Clip> ReadClip(const std::string& path) {
  std::string why;
  const std::optional<std::string> text = Assets::ReadText(path, &why);
  if (!text) {
    LogError("<ANIM> {}: {}", path, why);
    return std::nullopt;
  }
  if (const ClipPack* pack = Pack())
    if (std::optional<Clip> packed = pack->Find(path, *text)) return packed;
  const std::optional<nlohmann::json> json = ParseJson(*text, why);
  if (!json) {
    LogError("<ANIM> {}: {}", path, why);
    return std::nullopt;
  }
  return Clip::FromJson(*json, path);
}

}  // namespace

std::shared_ptr<const Clip> LoadClip(const std::string& path) {
  auto& cache = Cache<Clip>();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<const Clip> clip;
  if (std::optional<Clip> read = ReadClip(path))
    clip = std::make_shared<const Clip>(std::move(*read));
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
  Packs() = {};
}

}  // namespace hop
