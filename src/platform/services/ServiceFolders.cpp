/*
 * Keeps one folder path for the whole process; the first DataFolder call without one stores the
 * fallback, after which HasDataFolder is true as well.
 */
#include "platform/services/ServiceFolders.h"

#include "platform/prefs/PrefStore.h"

namespace hop::services {
namespace {
std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

void SetDataFolder(const std::filesystem::path& folder) {
  Folder() = folder;
}

bool HasDataFolder() {
  return !Folder().empty();
}

std::filesystem::path DataFolder() {
  if (Folder().empty()) Folder() = hop::DataFolder();
  return Folder();
}

}  // namespace hop::services
