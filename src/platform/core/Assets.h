#pragma once
// Files under assets/, named by paths relative to it ("scenes/build.json"). Paths that are
// absolute or climb out with "..", and paths whose symbolic links lead out of assets/, are
// refused.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hop {

// Bounds every data file read: deeper JSON is refused before it is parsed (the reader and the
// copies of a document recurse), a bigger file before it is read whole.
inline constexpr int kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{32} << 20;

// Parses a data document; nullopt with the reason in `why` for bad syntax, numbers out of
// range or nesting deeper than kMaxJsonDepth. Never throws.
[[nodiscard]] std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& why);

// Reads at most `maxBytes` of a file (a pipe or a device too); nullopt with the reason for a
// folder, an unreadable file or one larger than the bound; messages name it `shown` if given.
[[nodiscard]] std::optional<std::string> ReadFileBounded(const std::string& file,
                                                         std::size_t maxBytes, std::string& why,
                                                         std::string_view shown = {});

class Assets {
 public:
  // Default: $HOP_ASSETS_DIR, else share/hoprally/assets beside an installed program, else
  // the source tree's assets/.
  static void SetRoot(std::string root);
  // Back to the default root (tests that used a folder of their own).
  static void ResetRoot();
  [[nodiscard]] static const std::string& Root();
  // The text of the path alone: relative, no "..", no drive.
  [[nodiscard]] static bool IsSafePath(const std::string& path);
  [[nodiscard]] static std::string FullPath(const std::string& path);
  // The file's real place, its symbolic links resolved, when it exists inside assets/.
  [[nodiscard]] static std::optional<std::string> ResolvePath(const std::string& path,
                                                              std::string* why = nullptr);
  // nullopt (and a logged reason in `why`) when the path is unsafe or unreadable.
  [[nodiscard]] static std::optional<std::string> ReadText(const std::string& path,
                                                           std::string* why = nullptr);
  // Parsed JSON, cached by path for the running engine (a new engine reads the files again);
  // nullopt with a reason for unsafe, missing or bad files.
  [[nodiscard]] static std::optional<nlohmann::json> LoadJson(const std::string& path,
                                                              std::string* why = nullptr);
  // Forgets the running engine's parsed files: for files written while it runs.
  static void ClearCache();
};

}  // namespace hop
