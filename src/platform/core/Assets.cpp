#include "platform/core/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace hop {
namespace {

// An installed program keeps its assets beside it (<prefix>/bin/hoprally reads
// <prefix>/share/hoprally/assets); a program run from the build reads the source tree's.
std::optional<std::filesystem::path> InstalledRoot() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const auto root = exe.parent_path().parent_path() / "share" / "hoprally" / "assets";
  if (!std::filesystem::is_regular_file(root / "scenes" / "build.json", ec)) return std::nullopt;
  return root;
}

std::string DefaultRoot() {
  if (const char* env = std::getenv("HOP_ASSETS_DIR"); env && *env) return env;
  if (auto installed = InstalledRoot()) return installed->string();
  return (std::filesystem::path(HOP_SOURCE_DIR) / "assets").string();
}

std::string& RootRef() {
  static std::string root = DefaultRoot();
  return root;
}

std::map<std::string, nlohmann::json>& Cache() {
  static std::map<std::string, nlohmann::json> cache;
  return cache;
}

}  // namespace

void Assets::SetRoot(std::string root) {
  RootRef() = std::move(root);
  ClearCache();
}

void Assets::ResetRoot() { SetRoot(DefaultRoot()); }

const std::string& Assets::Root() { return RootRef(); }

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

std::optional<std::string> Assets::ReadText(const std::string& path, std::string* why) {
  if (!IsSafePath(path)) {
    if (why) *why = "path '" + path + "' leaves assets/";
    return std::nullopt;
  }
  std::ifstream in(FullPath(path), std::ios::binary);
  if (!in) {
    if (why) *why = "cannot read '" + path + "'";
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<nlohmann::json> Assets::LoadJson(const std::string& path, std::string* why) {
  if (auto it = Cache().find(path); it != Cache().end()) return it->second;
  auto text = ReadText(path, why);
  if (!text) return std::nullopt;
  try {
    auto j = nlohmann::json::parse(*text);
    Cache()[path] = j;
    return j;
  } catch (const nlohmann::json::exception& e) {
    if (why) *why = "bad JSON in '" + path + "': " + e.what();
    return std::nullopt;
  }
}

void Assets::ClearCache() {
  Cache().clear();
}

}  // namespace hop
