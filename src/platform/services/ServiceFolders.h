#pragma once
// Where the services keep their files: the data folder the app was given (--data-dir), else
// the user's data folder for the game (the preference store's).
#include <filesystem>

namespace hop::services {

void SetDataFolder(const std::filesystem::path& folder);
[[nodiscard]] std::filesystem::path DataFolder();

}  // namespace hop::services
