/*
 * Resolves the cache folder from a stored data folder, or SDL's pref path when that is empty, and
 * creates it on every request.
 */
#include "platform/render/CacheFolder.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace hop {
namespace {
std::filesystem::path& DataFolder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

void SetCacheDataFolder(const std::filesystem::path& dataFolder) {
  DataFolder() = dataFolder;
}

std::filesystem::path TemporaryCacheFolder() {
  std::filesystem::path base = DataFolder();
  if (base.empty()) {
    char* pref = SDL_GetPrefPath("HopRally", "Hop Rally");
    if (pref == nullptr) {
      LogError("[Render] no data folder for the cache: {}", SDL_GetError());
      return {};
    }
    base = pref;
    // SDL allocated the string, so it is freed here, once base holds its own copy.
    SDL_free(pref);
  }
  const std::filesystem::path folder = base / "cache";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    LogError("[Render] cannot create the cache folder {}: {}", folder.string(), error.message());
    return {};
  }
  return folder;
}

}  // namespace hop
