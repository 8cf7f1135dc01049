#pragma once
// Files under assets/, named by paths relative to it ("scenes/build.json"). Paths that are
// absolute or climb out with ".." are refused.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace hop {

class Assets {
 public:
  // Default: $HOP_ASSETS_DIR, else share/hoprally/assets beside an installed program, else
  // the source tree's assets/.
  static void SetRoot(std::string root);
  // Back to the default root (tests that used a folder of their own).
  static void ResetRoot();
  [[nodiscard]] static const std::string& Root();
  [[nodiscard]] static bool IsSafePath(const std::string& path);
  [[nodiscard]] static std::string FullPath(const std::string& path);
  // nullopt (and a logged reason in `why`) when the path is unsafe or unreadable.
  [[nodiscard]] static std::optional<std::string> ReadText(const std::string& path,
                                                           std::string* why = nullptr);
  // Parsed JSON, cached by path; nullopt with a reason for unsafe, missing or bad files.
  [[nodiscard]] static std::optional<nlohmann::json> LoadJson(const std::string& path,
                                                              std::string* why = nullptr);
  static void ClearCache();
};

}  // namespace hop
