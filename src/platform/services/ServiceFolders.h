#pragma once
// Where the services keep their files: the data folder the app was given (--data-dir), else
// the user's data folder for the game (the preference store's).
#include <filesystem>

namespace hop::services {

void SetDataFolder(const std::filesystem::path& folder);
[[nodiscard]] std::filesystem::path DataFolder();
// A folder was given (the app gives one at start-up): what runs on its own, such as the
// reminders' check, waits for it rather than make the user's folder.
[[nodiscard]] bool HasDataFolder();

}  // namespace hop::services
