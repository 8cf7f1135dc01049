// Writes the game's clips: hop_animgen [--sheets DIR] OUTPUT_DIR
// (normally assets/anim/clips). The sheets draw each clip as stick figures, for a look.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ClipText.h"
#include "Motions.h"
#include "Sheet.h"

// Builds the clip list once and sends it down two independent paths, one JSON file per clip and
// one PNG per clip. Either folder alone is enough to run. The first failed write ends the program
// with 1 and leaves the files already written in place.
int main(int argc, char** argv) {
  std::string out;
  std::string sheet;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sheets" && i + 1 < argc) {
      sheet = argv[++i];
    } else {
      out = arg;
    }
  }
  if (out.empty() && sheet.empty()) {
    std::cerr << "usage: hop_animgen [--sheets DIR] OUTPUT_DIR\n";
    return 2;
  }
  const std::vector<hop::Clip> clips = hop::animgen::MakeClips();
  if (!out.empty()) {
    std::filesystem::create_directories(out);
    for (const hop::Clip& clip : clips) {
      const std::filesystem::path path = std::filesystem::path(out) / (clip.name + ".json");
      std::ofstream file(path, std::ios::binary);
      file << hop::animgen::ClipText(clip);
      // A failed open leaves the stream in its fail state and the insertion writes nothing, so
      // this one test catches that too.
      if (!file) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
      }
    }
    std::cout << "wrote " << clips.size() << " clips to " << out << "\n";
  }
  if (!sheet.empty()) {
    std::filesystem::create_directories(sheet);
    for (const hop::Clip& clip : clips) {
      const std::string path = (std::filesystem::path(sheet) / (clip.name + ".png")).string();
      // The one-element list gives each clip its own picture, with 10 samples across it.
      if (!hop::animgen::WriteSheet({clip}, 10, path)) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
      }
    }
  }
  return 0;
}
