/*
 * Turns filled mix buffers into finished clips and keeps the table that ties each clip name to its
 * maker. A request by name scans that table and runs the matching maker, which builds a Mix, adds
 * voices to it and ends with Finish. Listing the catalogue reads a compile-time copy of the
 * table's descriptions, so it renders no audio. AddWithEcho is a separate step for wrapping
 * buffers and has to come before Finish, which gives the samples away.
 */
#include "platform/audio/Synth.h"

#include <array>
#include <cassert>

#include "platform/audio/SynthDsp.h"

namespace hop::synth {

void Mix::AddWithEcho(const Mix& dry, double delaySeconds, float feedback, int repeats,
                      bool pingPong) {
  assert(wrap_ && dry.wrap_ && dry.frames_ == frames_ && dry.channels_ == channels_);
  const auto delay = std::ptrdiff_t(Frames(delaySeconds));
  // Frame by frame, the dry sample and then its repeats in order: each sum is made in the
  // same order as when the whole loop is one buffer.
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(windowFrames_); ++i) {
    // Counted around the loop, not within the window, because the two buffers may hold windows
    // that start at different frames. Subtracting the delay can make it negative; IndexOf wraps
    // it, so frame -100 of a 1000-frame loop reads frame 900.
    const std::ptrdiff_t to = windowStart_ + i;
    for (int c = 0; c < channels_; ++c) {
      const auto at = [&](std::ptrdiff_t frame, int channel) {
        const std::ptrdiff_t j = dry.IndexOf(frame);
        assert(j >= 0);
        return dry.data_[std::size_t(j * channels_ + channel)];
      };
      float& y = data_[std::size_t(i * channels_ + c)];
      y += at(to, c);
      float gain = 1.0f;
      for (int k = 1; k <= repeats; ++k) {
        gain *= feedback;
        // With pingPong, the left output takes repeat 1 from the right, repeat 2 from the left,
        // and so on.
        const int from = channels_ == 2 && pingPong && k % 2 == 1 ? 1 - c : c;
        y += gain * at(to - delay * k, from);
      }
    }
  }
}

AudioClip Mix::Finish(std::string name, double peakDb, double fadeSeconds) && {
  // The peak must be measured over the whole buffer; a lone window would get its own scale and not
  // match its neighbours.
  assert(windowFrames_ == frames_);
  float peak = 0.0f;
  for (float s : data_) peak = std::max(peak, std::abs(s));
  // A silent buffer is left as it is, which avoids dividing by zero.
  if (peak > 0.0f) {
    // For example, -6 dB is about 0.501, so a measured peak of 2.0 gives a scale of about 0.25.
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

// The captureless lambdas convert to plain function pointers, which lets the table be constexpr. A
// maker's length and its frame count here must change together: jump_1 lasts 0.16 + 0.06 s, which
// is 9702 frames.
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

// The span views static storage, so it stays valid for the whole run.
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
