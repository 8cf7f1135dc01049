/*
 * Finds the assets folder and reads text and JSON from it. A request passes a check on the path's
 * text, then a check on where it really leads, then a size-limited read, and for JSON a depth
 * check before the parse. Each stage that fails gives an empty result and a reason. Parsed
 * documents are cached in the running engine's context, while the root is shared by the whole
 * process.
 */
#include "platform/core/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Engine.h"

namespace hop {
namespace {

// An installed program keeps its assets beside it (<prefix>/bin/hoprally reads
// <prefix>/share/hoprally/assets); a program run from the build reads the source tree's.
std::optional<std::filesystem::path> InstalledRoot() {
  std::error_code ec;
  // On Linux this link names the running program, so /usr/bin/hoprally leads to
  // /usr/share/hoprally/assets.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const auto root = exe.parent_path().parent_path() / "share" / "hoprally" / "assets";
  // The folder counts only if it holds the scene list; otherwise the caller falls back to the
  // source tree.
  if (!std::filesystem::is_regular_file(root / "scenes" / "build.json", ec)) return std::nullopt;
  return root;
}

namespace fs = std::filesystem;

// The depth of the deepest array or object, counted without parsing; stops past `limit`.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    // Brackets inside a string are text, so ["[["] has depth 1. A backslash shields the next
    // character, which keeps an escaped quote from ending the string.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The environment wins, then an installed copy, then the source tree; an empty variable counts as
// unset.
std::string DefaultRoot() {
  if (const char* env = std::getenv("HOP_ASSETS_DIR"); env && *env) return env;
  if (auto installed = InstalledRoot()) return installed->string();
  return (std::filesystem::path(HOP_SOURCE_DIR) / "assets").string();
}

std::string& RootRef() {
  static std::string root = DefaultRoot();
  return root;
}

// Parsed documents of the running game by path; reads with no engine go uncached.
struct JsonCache {
  std::map<std::string, nlohmann::json> byPath;
};

// Null when no engine runs, so callers must test it. The map belongs to the engine's context, so
// fetch it afresh rather than keep the pointer.
std::map<std::string, nlohmann::json>* Cache() {
  return Engine::Exists() ? &Engine::Get().Context<JsonCache>().byPath : nullptr;
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& why) {
  if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
    why = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // syntax errors and number overflow
    why = std::string("bad JSON: ") + e.what();
    return std::nullopt;
  }
}

// The shown name replaces the real path in messages, so that errors can quote the path the caller
// asked for.
std::optional<std::string> ReadFileBounded(const std::string& file, std::size_t maxBytes,
                                           std::string& why, std::string_view shown) {
  const std::string name(shown.empty() ? std::string_view(file) : shown);
  std::error_code ec;
  if (fs::is_directory(file, ec)) {
    why = "'" + name + "' is a folder";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot read '" + name + "'";
    return std::nullopt;
  }
  std::string text;
  char chunk[1 << 16];
  // The last, partial chunk makes read fail but still has a count: 70000 bytes arrive as 65536 and
  // then 4464. The next read yields 0 and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is dropped at most one chunk past the limit;
    // a file of exactly maxBytes passes.
    if (text.size() > maxBytes) {
      why = "'" + name + "' is larger than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    why = "cannot read '" + name + "'";
    return std::nullopt;
  }
  return text;
}

void Assets::SetRoot(std::string root) {
  RootRef() = std::move(root);
  // Cache keys are paths relative to the root, so old entries would answer for files under the new
  // one.
  ClearCache();
}

void Assets::ResetRoot() { SetRoot(DefaultRoot()); }

const std::string& Assets::Root() { return RootRef(); }

// Judges the text alone, without touching the disk. Only a whole ".." segment is refused: "a/../b"
// fails and "a..b" passes.
bool Assets::IsSafePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string Assets::FullPath(const std::string& path) {
  return Root() + "/" + path;
}

std::optional<std::string> Assets::ResolvePath(const std::string& path, std::string* why) {
  if (!IsSafePath(path)) {
    if (why) *why = "path '" + path + "' leaves assets/";
    return std::nullopt;
  }
  // The text of the path stays inside; a symbolic link on the way may not.
  std::error_code ec;
  // Both sides are resolved, since the root may itself be reached through a link. canonical also
  // fails for a path that does not exist, which is reported below as unreadable.
  const fs::path root = fs::canonical(Root(), ec);
  const fs::path real = ec ? fs::path() : fs::canonical(FullPath(path), ec);
  if (ec) {
    if (why) *why = "cannot read '" + path + "'";
    return std::nullopt;
  }
  // Compares whole components, not characters: from /x/assets, /x/assets2/f becomes ../assets2/f
  // and is refused, though the strings share a prefix.
  const fs::path inside = real.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") {
    if (why) *why = "path '" + path + "' leads out of assets/";
    return std::nullopt;
  }
  return real.string();
}

std::optional<std::string> Assets::ReadText(const std::string& path, std::string* why) {
  const auto real = ResolvePath(path, why);
  if (!real) return std::nullopt;
  std::string reason;
  auto text = ReadFileBounded(*real, kMaxDataFileBytes, reason, path);
  if (!text && why) *why = reason;
  return text;
}

// A hit returns a copy without touching the disk, so a changed file shows only after ClearCache.
// Failures are not cached, and the next call tries again.
std::optional<nlohmann::json> Assets::LoadJson(const std::string& path, std::string* why) {
  auto* cache = Cache();
  if (cache)
    if (auto it = cache->find(path); it != cache->end()) return it->second;
  auto text = ReadText(path, why);
  if (!text) return std::nullopt;
  std::string reason;
  auto j = ParseJson(*text, reason);
  if (!j) {
    if (why) *why = path + ": " + reason;
    return std::nullopt;
  }
  if (cache) (*cache)[path] = *j;
  return j;
}

void Assets::ClearCache() {
  if (auto* cache = Cache()) cache->clear();
}

}  // namespace hop
