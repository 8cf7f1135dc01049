#include "platform/audio/Synth.h"

#include <array>

#include "platform/audio/SynthDsp.h"

namespace hop::synth {

void Mix::AddWithEcho(Mix source, double delaySeconds, float feedback, int repeats,
                      bool pingPong) {
  AddMix(source);
  const std::vector<float>& dry = source.data_;
  const auto delay = std::ptrdiff_t(Frames(delaySeconds));
  float gain = 1.0f;
  for (int k = 1; k <= repeats; ++k) {
    gain *= feedback;
    const std::ptrdiff_t shift = delay * k;
    for (std::ptrdiff_t f = 0; f < std::ptrdiff_t(frames_); ++f) {
      std::ptrdiff_t to = f + shift;
      if (wrap_) {
        to %= std::ptrdiff_t(frames_);
      } else if (to >= std::ptrdiff_t(frames_)) {
        break;
      }
      if (channels_ == 1) {
        data_[to] += gain * dry[f];
      } else if (pingPong) {
        // Odd repeats swap sides.
        const int swap = k % 2;
        data_[to * 2] += gain * dry[f * 2 + swap];
        data_[to * 2 + 1] += gain * dry[f * 2 + 1 - swap];
      } else {
        data_[to * 2] += gain * dry[f * 2];
        data_[to * 2 + 1] += gain * dry[f * 2 + 1];
      }
    }
  }
}

AudioClip Mix::Finish(std::string name, double peakDb, double fadeSeconds) && {
  float peak = 0.0f;
  for (float s : data_) peak = std::max(peak, std::abs(s));
  if (peak > 0.0f) {
    const float scale = float(std::pow(10.0, peakDb / 20.0)) / peak;
    for (float& s : data_) s *= scale;
  }
  const std::size_t fade = std::min(frames_, Frames(fadeSeconds));
  for (std::size_t i = 0; i < fade; ++i) {
    const float g = float(i) / float(fade);  // 0 at the very last frame
    for (int c = 0; c < channels_; ++c) data_[(frames_ - 1 - i) * channels_ + c] *= g;
  }
  return AudioClip(std::move(name), kSampleRate, channels_, std::move(data_));
}

namespace {

struct Entry {
  ClipInfo info;
  AudioClip (*make)();
};

// Variants of one sound differ a little so that a random pick does not repeat itself.
constexpr std::array kEntries{
    Entry{{"click", false, 2646}, [] { return MakeClick("click", 2200, 0.006, -4); }},
    Entry{{"click_soft", false, 2646}, [] { return MakeClick("click_soft", 1300, 0.012, -6); }},
    Entry{{"star_1", false, 44100}, [] { return MakeStar("star_1", 84); }},  // C6
    Entry{{"star_2", false, 44100}, [] { return MakeStar("star_2", 86); }},  // D6
    Entry{{"star_3", false, 44100}, [] { return MakeStar("star_3", 88); }},  // E6
    Entry{{"coin", false, 22050}, [] { return MakeCoin(); }},
    Entry{{"jump_1", false, 9702}, [] { return MakeJump("jump_1", 300, 820, 0.16, false); }},
    Entry{{"jump_2", false, 10584}, [] { return MakeJump("jump_2", 260, 700, 0.18, false); }},
    Entry{{"jump_big", false, 18522}, [] { return MakeJump("jump_big", 180, 900, 0.36, true); }},
    Entry{{"land_1", false, 19845}, [] { return MakeThump("land_1", 150, 60, 0.08, 900, 0.0, 11, -3); }},
    Entry{{"land_2", false, 22050}, [] { return MakeThump("land_2", 135, 55, 0.09, 750, 0.0, 12, -3); }},
    Entry{{"impact_soft", false, 13230},
          [] { return MakeThump("impact_soft", 200, 80, 0.05, 1500, 0.15, 21, -5); }},
    Entry{{"impact_hard", false, 22050},
          [] { return MakeThump("impact_hard", 240, 70, 0.09, 2000, 0.7, 22, -2); }},
    Entry{{"boing", false, 35280}, [] { return MakeBoing(); }},
    Entry{{"splash", false, 44100}, [] { return MakeSplash(); }},
    Entry{{"step_1", false, 6174}, [] { return MakeStep("step_1", 700, 31); }},
    Entry{{"step_2", false, 6174}, [] { return MakeStep("step_2", 850, 32); }},
    Entry{{"step_3", false, 6174}, [] { return MakeStep("step_3", 600, 33); }},
    Entry{{"step_4", false, 6174}, [] { return MakeStep("step_4", 950, 34); }},
    Entry{{"unlock", false, 52920}, [] { return MakeUnlock(); }},
    Entry{{"fanfare", false, 114660}, [] { return MakeFanfare(); }},
    Entry{{"fail", false, 97020}, [] { return MakeFail(); }},
    Entry{{"music_menu", true, 846720}, [] { return MakeMenuLoop(); }},
    Entry{{"music_run", true, 604800}, [] { return MakeRunLoop(); }},
    Entry{{"music_swing", true, 672000}, [] { return MakeSwingLoop(); }},
};

constexpr auto kInfos = [] {
  std::array<ClipInfo, kEntries.size()> infos{};
  for (std::size_t i = 0; i < kEntries.size(); ++i) infos[i] = kEntries[i].info;
  return infos;
}();

}  // namespace

std::span<const ClipInfo> Catalogue() {
  return kInfos;
}

std::optional<AudioClip> Make(std::string_view name) {
  for (const Entry& e : kEntries) {
    if (e.info.name == name) return e.make();
  }
  return std::nullopt;
}

}  // namespace hop::synth
