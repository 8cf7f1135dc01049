// Writes the clip pack: hop_clippack OUTPUT ASSETS_DIR CLIP... (each clip a path under
// ASSETS_DIR, "anim/clips/Run.json"). Each clip is read as the game reads its JSON; one that
// does not read stops the tool with the loader's message, so the build fails on it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/ClipPack.h"
#include "platform/core/Assets.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: hop_clippack OUTPUT ASSETS_DIR CLIP...\n";
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const std::filesystem::path assets = argv[2];
  std::vector<hop::Clip> clips;
  std::vector<hop::ClipPackSource> sources;
  clips.reserve(static_cast<std::size_t>(argc - 3));
  for (int i = 3; i < argc; ++i) {
    const std::string path = argv[i];
    std::string why;
    std::optional<std::string> text =
        hop::ReadFileBounded((assets / path).string(), hop::kMaxDataFileBytes, why, path);
    std::optional<nlohmann::json> json = text ? hop::ParseJson(*text, why) : std::nullopt;
    if (!json) {
      std::cerr << path << ": " << why << "\n";
      return 1;
    }
    std::optional<hop::Clip> clip = hop::Clip::FromJson(*json, path);
    if (!clip) return 1;  // FromJson logged why
    clips.push_back(std::move(*clip));
    sources.push_back({path, std::move(*text), nullptr});
  }
  for (std::size_t i = 0; i < clips.size(); ++i) sources[i].clip = &clips[i];

  // Written beside and renamed, so that a build stopped halfway leaves no half pack.
  std::filesystem::create_directories(output.parent_path());
  const std::filesystem::path part = output.string() + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file << hop::ClipPack::Write(sources);
    if (!file.flush()) {
      std::cerr << "cannot write " << part << "\n";
      return 1;
    }
  }
  std::filesystem::rename(part, output);
  return 0;
}
