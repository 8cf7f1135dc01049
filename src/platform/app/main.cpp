/*
 * Turns the command line into one AppOptions value and passes it to RunApp, whose result becomes
 * the exit code. CLI11 writes straight into the fields of that value while parsing, so an option
 * that is not given leaves its field at the default. Range checks and the size reader run during
 * the parse, before anything starts.
 */
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/app/App.h"
#include "platform/core/Reflect.h"

namespace {

// Every option has a range: a value past it is refused with a message, never wrapped.
constexpr long long kMaxFrames = 1'000'000'000;  // about six months at 60 frames a second
constexpr int kMinSide = 16, kMaxSide = 8192;    // pixels of a side of the window

// The whole text must be a number: "540" passes, "540px" stops early and is refused, and an
// overflowing number sets ec. A number out of range is still stored in `out`, so use it only after
// true.
bool ReadSide(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= kMinSide &&
         out <= kMaxSide;
}

// "WxH", each side from kMinSide to kMaxSide.
bool ReadSize(const std::string& text, int& width, int& height) {
  // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" leaves "960x2", which
  // ReadSide refuses.
  const size_t x = text.find('x');
  return x != std::string::npos && ReadSide(std::string_view(text).substr(0, x), width) &&
         ReadSide(std::string_view(text).substr(x + 1), height);
}

}  // namespace

int main(int argc, char** argv) {
  hop::AppOptions o;
  CLI::App cli{"Hop Rally"};
  cli.add_flag("--headless", o.headless, "no window, GL or audio device; fixed frame time");
  cli.add_option("--fps", o.fps, "frames per second of the headless clock")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--frames", o.frames, "stop after N frames")
      ->check(CLI::Range(0LL, kMaxFrames));
  cli.add_option("--scene", o.scene, "start in this build index instead of scene 0")
      ->check(CLI::Range(0, 9999));
  cli.add_option("--scene-file", o.sceneFile,
                 "development: run one scene file (a path under assets/)");
  cli.add_option("--data-dir", o.dataDir, "folder for saved progress and logs");
  cli.add_option("--lang", o.lang, "language code, overriding the system's (en, es, pt)");
  cli.add_option("--script", o.script, "automation script to run");
  cli.add_option("--seed", o.seed, "seed for every random draw");
  cli.add_option("--jitter-taps", o.jitterTaps,
                 "each scripted tap comes a random 0..SECONDS late (drawn from --seed)")
      ->check(CLI::Range(0.0, 10.0));
  cli.add_option("--stats", o.stats, "write each frame's time and a summary to this file on exit");
  // Returning false makes CLI11 report a conversion error, so a bad size ends the run at the
  // parse.
  cli.add_option(
      "--size",
      [&](const CLI::results_t& r) { return ReadSize(r[0], o.width, o.height); },
      "window size WxH, each side 16 to 8192 (default 540x960)");
  cli.add_flag("--dev", o.dev, "development keys and cheats (delete saved keys, add stars...)");
  bool listTypes = false;
  cli.add_flag("--list-types", listTypes,
               "print the registered component types, one a line, and exit (for the map tools)");
  // Returns from main on a bad option, and also after printing --help.
  CLI11_PARSE(cli, argc, argv);
  if (listTypes) {
    for (const hop::TypeInfo* t : hop::Reflection::All()) std::printf("%s\n", t->name.c_str());
    return 0;
  }
  return hop::RunApp(o);
}
