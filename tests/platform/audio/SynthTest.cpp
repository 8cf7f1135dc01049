#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/audio/Synth.h"
#include "platform/audio/SynthDsp.h"
#include "platform/audio/WavFile.h"

namespace hop::synth {
void PrintTo(const ClipInfo& info, std::ostream* os) {
  *os << info.name;
}
}  // namespace hop::synth

namespace hop::test {
namespace {

// Energy of one frequency in a clip (Goertzel), channels summed.
double EnergyAt(const AudioClip& clip, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / clip.sampleRate();
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  const auto samples = clip.samples();
  for (std::size_t f = 0; f < clip.frames(); ++f) {
    double x = 0;
    for (int c = 0; c < clip.channels(); ++c) x += samples[f * clip.channels() + c];
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

double MidiHz(double midi) {
  return 440.0 * std::exp2((midi - 69.0) / 12.0);
}

class EveryClip : public ::testing::TestWithParam<synth::ClipInfo> {};

TEST_P(EveryClip, IsAudibleUnclippedAndStartsAndEndsCleanly) {
  const synth::ClipInfo info = GetParam();
  const AudioClip* clip = AudioClip::Get(info.name);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), info.name);
  EXPECT_EQ(clip->sampleRate(), synth::kSampleRate);
  EXPECT_EQ(clip->channels(), info.loop ? 2 : 1);
  if (info.loop) {
    EXPECT_GE(clip->length(), 8.0);
  } else {
    EXPECT_GT(clip->length(), 0.03);
    EXPECT_LT(clip->length(), 3.0);
  }

  const ClipLevels levels = MeasureClip(*clip);
  EXPECT_LE(levels.peakDb, -1.0);
  EXPECT_GE(levels.peakDb, -8.0);
  EXPECT_GT(levels.rmsDb, -30.0);

  if (info.loop) {
    // The end runs into the start: the step across the seam is no bigger than the steps
    // beside it, so there is no click when the loop repeats.
    // 0.02 of full scale is a step below -34 dBFS; a loop whose tails were cut off at the
    // end steps by more than twice that.
    EXPECT_LE(levels.seam, 0.02);
    EXPECT_LE(levels.seam, 2.0 * levels.edge) << "edge " << levels.edge;
  } else {
    // An effect starts and ends in silence, so starting or cutting it off does not click.
    const auto s = clip->samples();
    EXPECT_LT(std::abs(s.front()), 1e-3 * AudioClip::kFullScale);
    EXPECT_LT(std::abs(s.back()), 1e-3 * AudioClip::kFullScale);
  }
}

TEST_P(EveryClip, IsTheSameEveryTimeItIsMade) {
  const std::optional<AudioClip> a = synth::Make(GetParam().name);
  const std::optional<AudioClip> b = synth::Make(GetParam().name);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->samples().size(), b->samples().size());
  EXPECT_EQ(a->frames(), GetParam().frames) << "the catalogue's length is what silent clips keep";
  EXPECT_TRUE(std::equal(a->samples().begin(), a->samples().end(), b->samples().begin()));
  const AudioClip* kept = AudioClip::Get(GetParam().name);
  EXPECT_TRUE(std::equal(a->samples().begin(), a->samples().end(), kept->samples().begin()));
}

INSTANTIATE_TEST_SUITE_P(Synth, EveryClip, ::testing::ValuesIn(synth::Catalogue()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a device nothing is computed, yet every clip lasts as long as the real one; with a
// device every clip is made on the worker (a music loop once asked for), and a Get before it
// is made waits for it.
TEST(Synth, ClipsAreSilentWithoutADeviceAndMadeAheadWithOne) {
  AudioClip::SetMaking(AudioClip::Making::lengthsAlone);
  const AudioClip* quiet = AudioClip::Get("music_menu");
  ASSERT_NE(quiet, nullptr);
  EXPECT_TRUE(quiet->silent());
  EXPECT_TRUE(quiet->samples().empty());
  EXPECT_NEAR(quiet->length(), 19.2, 1e-9);

  AudioClip::SetMaking(AudioClip::Making::background);
  const AudioClip* last = AudioClip::Get("music_swing");  // made only once asked for
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(last->silent());
  EXPECT_EQ(last->samples().size(), last->frames() * 2);
  for (const synth::ClipInfo& c : synth::Catalogue()) EXPECT_NE(AudioClip::Get(c.name), nullptr);
  AudioClip::SetMaking(AudioClip::Making::onFirstUse);
}

TEST(Synth, CatalogueHoldsTheGamesSounds) {
  for (const char* name :
       {"click", "star_1", "jump_1", "land_1", "impact_soft", "impact_hard", "boing", "splash",
        "step_1", "coin", "unlock", "fanfare", "fail", "music_menu", "music_run", "music_swing"}) {
    EXPECT_TRUE(AudioClip::Exists(name)) << name;
  }
  EXPECT_FALSE(synth::Make("nope").has_value());
}

TEST(Synth, StarChimeIsInTune) {
  // star_1 is an arpeggio on C6: its notes ring at their equal-tempered pitch, and a quarter
  // tone beside them there is little.
  const AudioClip* clip = AudioClip::Get("star_1");
  for (int midi : {84, 88, 91, 96}) {
    const double on = EnergyAt(*clip, MidiHz(midi));
    EXPECT_GT(on, 20.0 * EnergyAt(*clip, MidiHz(midi + 0.5))) << midi;
    EXPECT_GT(on, 20.0 * EnergyAt(*clip, MidiHz(midi - 0.5))) << midi;
  }
}

TEST(Synth, MusicLoopsStayInTheirKey) {
  // Summed over octaves 3 to 6, the notes of the loop's scale carry most of the energy.
  struct Case {
    const char* clip;
    std::vector<int> outOfKey;  // pitch classes, 0 = C
  };
  for (const Case& c : {Case{"music_menu", {1, 3, 6, 8, 10}},      // C major
                        Case{"music_run", {1, 3, 6, 10}},          // A minor (G# on the E)
                        Case{"music_swing", {1, 3, 5, 8, 10}}}) {  // G major
    const AudioClip* clip = AudioClip::Get(c.clip);
    double in = 0, out = 0;
    for (int pc = 0; pc < 12; ++pc) {
      double e = 0;
      for (int octave = 4; octave <= 7; ++octave) e += EnergyAt(*clip, MidiHz(12 * octave + pc));
      (std::count(c.outOfKey.begin(), c.outOfKey.end(), pc) ? out : in) += e;
    }
    EXPECT_GT(in, 10.0 * out) << c.clip;
  }
}

// Clips keep 16-bit samples alone: floats are rounded to the nearest step and clamped to full
// scale, so a synthesised peak over 1.0 cannot wrap round into a click.
TEST(Synth, ClipsKeepFloatsAsRoundedClamped16BitSamples) {
  const AudioClip clip("test_16_bit", 44100, 2, std::vector<float>{0.0f, 1.0f, -1.0f, 0.5f,
                                                                    1.7f, -3.0f, 1e-5f, -0.25f});
  const std::vector<std::int16_t> want{0, 32767, -32767, 16384, 32767, -32767, 0, -8192};
  EXPECT_EQ(clip.frames(), 4u);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), clip.samples().begin(), clip.samples().end()));
}

// Music loops are made a piece at a time into windows of the loop: each window must hold
// exactly the sums the whole loop holds there, with voices that wrap round the loop's end, a
// window that wraps round it too, and an echo reaching back past the window's start.
TEST(Synth, ALoopMadeInWindowsSumsWhatTheWholeLoopDoes) {
  constexpr std::size_t kLoop = 1000;
  constexpr double kDelay = 70.0 / synth::kSampleRate;
  constexpr int kRepeats = 4;
  const auto compose = [](synth::Mix& mix, synth::Mix& lead) {
    // Each voice keeps state from frame to frame, so one started late would sound different.
    for (const auto& [startFrame, frames, pan, seed] :
         {std::tuple{900, 300, -0.5f, 1u}, std::tuple{10, 120, 0.3f, 2u},
          std::tuple{420, 500, 0.0f, 3u}}) {
      synth::Phase phase;
      synth::Noise noise(seed);
      mix.Voice(startFrame * synth::kDt, frames * synth::kDt, 0.4f, pan, [&](double t) {
        return synth::Sine(phase.Advance(300 + 2000 * t)) + 0.2f * noise.Next();
      });
    }
    synth::Noise breath(9);
    lead.Voice(980 * synth::kDt, 200 * synth::kDt, 0.5f, 0.6f,
               [&](double) { return breath.Next(); });
  };
  synth::Mix whole(kLoop, 2, true), wholeLead(kLoop, 2, true);
  compose(whole, wholeLead);
  whole.AddWithEcho(wholeLead, kDelay, 0.5f, kRepeats, true);

  const std::size_t reach = synth::Frames(kDelay) * kRepeats;
  for (std::size_t size : {std::size_t{1}, std::size_t{173}, std::size_t{300}, kLoop - reach}) {
    for (std::size_t from = 0; from < kLoop; from += size) {
      const std::size_t count = std::min(size, kLoop - from);
      auto mix = synth::Mix::Window(kLoop, 2, std::ptrdiff_t(from), count);
      auto lead = synth::Mix::Window(kLoop, 2, std::ptrdiff_t(from - reach), count + reach);
      compose(mix, lead);
      mix.AddWithEcho(lead, kDelay, 0.5f, kRepeats, true);
      const auto want = whole.samples().subspan(from * 2, count * 2);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), mix.samples().begin(), mix.samples().end()))
          << "windows of " << size << " frames, the one from frame " << from;
    }
  }
}

TEST(Wav, WritesAReadableHeaderAndEverySample) {
  const auto dir =
      std::filesystem::path(::testing::TempDir()) / ("wav-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const AudioClip* clip = AudioClip::Get("music_swing");
  const auto file = dir / "music_swing.wav";
  ASSERT_TRUE(WriteWav(*clip, file));
  EXPECT_EQ(std::filesystem::file_size(file), 44 + clip->samples().size() * 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hop::test
