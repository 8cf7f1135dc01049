#pragma once
// The program: options, start-up, the frame loop (windowed or headless) and the script.
#include <optional>
#include <string>

namespace hop {

struct AppOptions {
  bool headless = false;
  int fps = 60;
  std::optional<long long> frames;  // stop after this many frames
  int scene = 0;
  std::string sceneFile;  // development: run this file instead of the build
  std::string dataDir;
  std::string lang;  // overrides the system language
  std::string script;
  std::optional<unsigned long long> seed;
  float jitterTaps = 0;  // a script's taps each come up to this many seconds late
  int width = 540, height = 960;
  std::string stats;  // frame report file, written on exit
  bool dev = false;  // development keys and cheats
};

// Runs the game; returns the process exit status.
int RunApp(const AppOptions& options);

}  // namespace hop
