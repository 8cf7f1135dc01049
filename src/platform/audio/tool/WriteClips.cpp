// hop_audio_clips DIR: writes every synthesised clip to DIR/<name>.wav and prints its length
// and levels, so that the sounds can be listened to and checked by ear.
#include <cstdio>
#include <filesystem>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/audio/WavFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  std::printf("%-12s %7s %3s %8s %8s %8s\n", "clip", "seconds", "ch", "peak dB", "rms dB", "seam");
  for (const hop::synth::ClipInfo& info : hop::synth::Catalogue()) {
    const hop::AudioClip* clip = hop::AudioClip::Get(info.name);
    const std::filesystem::path file = dir / (clip->name() + ".wav");
    if (!hop::WriteWav(*clip, file)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    const hop::ClipLevels levels = hop::MeasureClip(*clip);
    std::printf("%-12s %7.3f %3d %8.2f %8.2f %8.4f\n", clip->name().c_str(), clip->length(),
                clip->channels(), levels.peakDb, levels.rmsDb, info.loop ? levels.seam : 0.0);
  }
  std::printf("written to %s\n", dir.c_str());
  return 0;
}
