/*
 * Collects a wall time and a game time per frame in two vectors that grow together, so one index
 * means the same frame in both. Add is called once a frame; Write lists the frames and appends
 * what Summarise works out from them. The time of the first frame goes straight into the report
 * and stays 0 if it was not set.
 */
#include "platform/app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/core/Log.h"

namespace hop {

void FrameStats::Add(double wallMs, double gameSeconds) {
  frameMs_.push_back(static_cast<float>(wallMs));
  gameTime_.push_back(gameSeconds);
}

FrameStats::Summary FrameStats::Summarise() const {
  Summary s;
  s.frames = static_cast<long long>(frameMs_.size());
  // With no frames all stays zero; back() needs at least one.
  if (frameMs_.empty()) return s;
  s.gameSeconds = gameTime_.back();
  for (float ms : frameMs_) s.wallSeconds += ms / 1000.0;
  std::vector<float> sorted = frameMs_;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    // Nearest rank: of 10 frames the median is index ceil(5) - 1 = 4, the 95th percentile index
    // ceil(9.5) - 1 = 9.
    const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
    return static_cast<double>(sorted[std::min(i, sorted.size() - 1)]);
  };
  s.medianMs = at(0.5);
  s.p95Ms = at(0.95);
  s.maxMs = sorted.back();
  // With a median of 16 ms, only frames above 32 ms count.
  for (size_t i = 0; i < frameMs_.size(); ++i)
    if (gameTime_[i] > 1.0 && frameMs_[i] > 2.0 * s.medianMs)
      s.hitches.push_back(static_cast<long long>(i) + 1);
  return s;
}

bool FrameStats::Write(const std::filesystem::path& file) const {
  std::ofstream out(file);
  if (!out) {
    LogError("[Stats] cannot write the frame report to '{}'", file.string());
    return false;
  }
  char line[64];
  for (size_t i = 0; i < frameMs_.size(); ++i) {
    std::snprintf(line, sizeof line, "%zu %.3f\n", i + 1, static_cast<double>(frameMs_[i]));
    out << line;
  }
  const Summary s = Summarise();
  std::snprintf(line, sizeof line, "# frames %lld\n", s.frames);
  out << line;
  std::snprintf(line, sizeof line, "# game_s %.3f\n# wall_s %.3f\n", s.gameSeconds, s.wallSeconds);
  out << line;
  std::snprintf(line, sizeof line, "# median_ms %.3f\n# p95_ms %.3f\n# max_ms %.3f\n", s.medianMs,
                s.p95Ms, s.maxMs);
  out << line;
  std::snprintf(line, sizeof line, "# first_frame_unix_ms %.3f\n", firstFrameUnixMs_);
  out << line;
  out << "# hitches";
  for (long long f : s.hitches) out << ' ' << f;
  out << '\n';
  // Buffered output can still fail here, so the result is taken after the flush.
  return static_cast<bool>(out.flush());
}

}  // namespace hop
