/*
 * Writes a clip as a 44-byte RIFF header followed by its 16-bit samples, and separately measures
 * its levels and how smoothly its end meets its start.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

namespace hop {

namespace {

// Low byte first, as WAV requires, whatever the host's byte order: 0x1234 goes out as 34 12.
void Put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {char(v & 0xff), char(v >> 8)};
  out.write(bytes, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
  Put16(out, std::uint16_t(v & 0xffff));
  Put16(out, std::uint16_t(v >> 16));
}

double Db(double linear) {
  return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace

bool WriteWav(const AudioClip& clip, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto samples = clip.samples();
  const auto dataBytes = std::uint32_t(samples.size() * 2);
  const auto channels = std::uint16_t(clip.channels());
  const auto rate = std::uint32_t(clip.sampleRate());
  out.write("RIFF", 4);
  // Counts what follows this field: 4 bytes of WAVE, 24 of format chunk, 8 of data header, then
  // the samples.
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, std::uint16_t(channels * 2));
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, std::uint16_t(s));
  return bool(out);
}

ClipLevels MeasureClip(const AudioClip& clip) {
  const auto s = clip.samples();
  const int ch = clip.channels();
  const std::size_t frames = clip.frames();
  double peak = 0, sum = 0;
  for (std::int16_t i : s) {
    const double v = i / double(AudioClip::kFullScale);
    peak = std::max(peak, std::abs(v));
    sum += v * v;
  }
  double seam = 0, edge = 0;
  // The edge windows below cover frames 0 to 32 and the last 33, and this bound keeps them apart.
  // A shorter clip reports 0 for seam and edge.
  if (frames > 66) {
    for (int c = 0; c < ch; ++c) {
      auto at = [&](std::size_t f) { return s[f * ch + c] / double(AudioClip::kFullScale); };
      seam = std::max(seam, std::abs(at(0) - at(frames - 1)));
      for (std::size_t f = 0; f < 32; ++f) {
        edge = std::max(edge, std::abs(at(f + 1) - at(f)));
        edge = std::max(edge, std::abs(at(frames - 1 - f) - at(frames - 2 - f)));
      }
    }
  }
  // An empty clip would divide 0 by 0 here; as 0 it becomes -inf dB.
  const double rms = s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
  return {Db(peak), Db(rms), seam, edge};
}

}  // namespace hop
