#pragma once
// The frame report behind --stats FILE: the wall time of every frame of the loop (input,
// engine frame, script, present), and on exit the median, 95th percentile, maximum and the
// frames that took over twice the median once the first second of game time is over, and
// when the first frame was shown.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hop {

class FrameStats {
 public:
  struct Summary {
    long long frames = 0;
    double gameSeconds = 0, wallSeconds = 0;
    double medianMs = 0, p95Ms = 0, maxMs = 0;
    std::vector<long long> hitches;  // frame numbers, from 1
  };

  void Add(double wallMs, double gameSeconds);
  // When the first frame was on screen, in milliseconds of the system clock since the epoch:
  // a launcher that notes when it started the program reads the cold start from it.
  void SetFirstFrameShown(double unixMs) { firstFrameUnixMs_ = unixMs; }
  [[nodiscard]] Summary Summarise() const;
  // One line per frame ("frame ms"), then the summary as "# key value" lines; false (and a
  // logged reason) when the file cannot be written.
  bool Write(const std::filesystem::path& file) const;

 private:
  std::vector<float> frameMs_;
  std::vector<double> gameTime_;  // game seconds passed when the frame ended
  double firstFrameUnixMs_ = 0;
};

}  // namespace hop
