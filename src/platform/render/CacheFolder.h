#pragma once
// The application's temporary cache folder: "cache" inside the data folder. The data folder is
// the one the app was given (--data-dir), else SDL's per-user pref path for Hop Rally. The
// folder is created on first use; nothing in it needs to survive.
#include <filesystem>

namespace hop {

// Chosen by the app at start-up; an empty path goes back to SDL's pref path.
void SetCacheDataFolder(const std::filesystem::path& dataFolder);

// The folder, created if missing. Empty, with the reason logged, when it cannot be created.
[[nodiscard]] std::filesystem::path TemporaryCacheFolder();

}  // namespace hop
