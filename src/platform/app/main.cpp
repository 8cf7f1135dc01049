#include <CLI/CLI.hpp>

#include "platform/app/App.h"

int main(int argc, char** argv) {
  hop::AppOptions o;
  CLI::App cli{"Hop Rally"};
  cli.add_flag("--headless", o.headless, "no window, GL or audio device; fixed frame time");
  cli.add_option("--fps", o.fps, "frames per second of the headless clock")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--frames", o.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", o.scene, "start in this build index instead of scene 0")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--scene-file", o.sceneFile,
                 "development: run one scene file (a path under assets/)");
  cli.add_option("--data-dir", o.dataDir, "folder for saved progress and logs");
  cli.add_option("--lang", o.lang, "language code, overriding the system's (en, es, pt)");
  cli.add_option("--script", o.script, "automation script to run");
  cli.add_option("--seed", o.seed, "seed for every random draw");
  cli.add_option("--stats", o.stats, "write each frame's time and a summary to this file on exit");
  cli.add_option(
      "--size",
      [&](const CLI::results_t& r) {
        return std::sscanf(r[0].c_str(), "%dx%d", &o.width, &o.height) == 2 && o.width > 0 &&
               o.height > 0;
      },
      "window size WxH (default 540x960)");
  cli.add_flag("--dev", o.dev, "development keys and cheats (delete saved keys, add stars...)");
  CLI11_PARSE(cli, argc, argv);
  return hop::RunApp(o);
}
