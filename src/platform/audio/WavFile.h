#pragma once
// Writing clips as WAV files and measuring them, to check what the synthesiser makes.
#include <filesystem>

#include "platform/audio/AudioClip.h"

namespace hop {

// Writes 16-bit PCM WAV (samples clamped to full scale). False when the file cannot be written.
[[nodiscard]] bool WriteWav(const AudioClip& clip, const std::filesystem::path& path);

struct ClipLevels {
  double peakDb;  // highest absolute sample, dBFS (-inf for silence)
  double rmsDb;   // over all samples, dBFS
  double seam;    // largest |first frame - last frame| over the channels
  double edge;    // largest step between neighbouring frames within 32 frames of the seam
};

[[nodiscard]] ClipLevels MeasureClip(const AudioClip& clip);

}  // namespace hop
