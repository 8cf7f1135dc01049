// Music loops: short tracker-style songs on a step grid (drums, bass, chords, melody), stereo,
// rendered into a wrapping buffer so that each loop runs seamlessly into its own start. Every
// grid step is a whole number of frames, so the loop length is exact.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/SynthDsp.h"

namespace hop::synth {

namespace {

struct Note {
  double step;  // grid steps from the bar's start
  double len;   // grid steps
  int midi;
};

struct Chord {
  int bass;      // root of the bass line (MIDI)
  int tones[3];  // the chord as voiced for pads, stabs and arpeggios (MIDI)
  bool minor;
};

struct Grid {
  std::size_t framesPerStep;
  int stepsPerBar;
  int bars;

  [[nodiscard]] std::size_t Frames() const { return framesPerStep * stepsPerBar * bars; }
  [[nodiscard]] double Seconds(double bar, double step) const {
    return (bar * stepsPerBar + step) * double(framesPerStep) / kSampleRate;
  }
  [[nodiscard]] double Length(double steps) const {
    return steps * double(framesPerStep) / kSampleRate;
  }
};

// --- Drums. Each hit has its own noise seed, so a hit sounds the same wherever it lands. ---

void Kick(Mix& mix, double at, float gain) {
  Phase phase;
  Noise noise(1);
  OnePole lp;
  mix.Voice(at, 0.45, gain, 0, [&](double t) {
    const double hz = 50.0 + 110.0 * Decay(t, 0.035);
    const float body = Sine(phase.Advance(hz)) * Decay(t, 0.16);
    const float click = 0.3f * lp.Low(noise.Next(), 2500) * Decay(t, 0.004);
    return (body + click) * Attack(t, 0.001);
  });
}

void Snare(Mix& mix, double at, float gain, std::uint32_t seed) {
  Noise noise(seed);
  Svf band;
  mix.Voice(at, 0.3, gain, 0.05f, [&](double t) {
    const float tone = 0.5f * Sine(185.0 * t) * Decay(t, 0.05);
    const float rattle = 1.2f * band.Run(noise.Next(), 3500, 0.6).band * Decay(t, 0.09);
    return (tone + rattle) * Attack(t, 0.001);
  });
}

void Clap(Mix& mix, double at, float gain, std::uint32_t seed) {
  Noise noise(seed);
  Svf band;
  mix.Voice(at, 0.3, gain, -0.05f, [&](double t) {
    // Three quick bursts, then the room.
    const double burst = std::fmod(t, 0.011);
    const float env = t < 0.033 ? Decay(burst, 0.003) : Decay(t - 0.033, 0.06);
    return 1.5f * band.Run(noise.Next(), 1700, 1.2).band * env * Attack(t, 0.0005);
  });
}

void Hat(Mix& mix, double at, float gain, bool open, std::uint32_t seed, float pan) {
  Noise noise(seed);
  Svf high;
  mix.Voice(at, open ? 0.4 : 0.1, gain, pan, [&](double t) {
    return high.Run(noise.Next(), 7500, 0.7).high * Attack(t, 0.0005) *
           Decay(t, open ? 0.12 : 0.022);
  });
}

void Tom(Mix& mix, double at, float gain, double hz, float pan) {
  Phase phase;
  mix.Voice(at, 0.5, gain, pan, [&](double t) {
    return Sine(phase.Advance(hz * (1.0 + 0.5 * Decay(t, 0.05)))) * Attack(t, 0.001) *
           Decay(t, 0.18);
  });
}

// --- Pitched voices; `held` is the note's length in seconds before its release. ---

// Saw bass through a filter that closes after each pluck.
void SawBass(Mix& mix, double at, double held, int midi, float gain) {
  const double hz = MidiHz(midi);
  Phase phase;
  Svf filter;
  mix.Voice(at, held + 0.06, gain, 0, [&](double t) {
    const double p = phase.Advance(hz);
    const float raw = 0.7f * Saw(p, hz) + 0.3f * Sine(p);
    const double cutoff = 250.0 + 1400.0 * Decay(t, 0.08);
    return filter.Run(raw, cutoff, 0.9).low * Adsr(t, held, 0.004, 0.15, 0.6f, 0.05);
  });
}

// Round sine-and-triangle bass, like a soft upright.
void RoundBass(Mix& mix, double at, double held, int midi, float gain) {
  const double hz = MidiHz(midi);
  Phase phase;
  mix.Voice(at, held + 0.08, gain, 0, [&](double t) {
    const double p = phase.Advance(hz);
    return (Sine(p) + 0.25f * Triangle(p)) * Adsr(t, held, 0.006, 0.25, 0.5f, 0.07);
  });
}

// Three detuned saws, filtered dark, slow attack.
void Pad(Mix& mix, double at, double held, int midi, float gain, float pan) {
  const double hz = MidiHz(midi);
  Phase phases[3];
  Svf filter;
  constexpr double kDetune[3] = {0.996, 1.0, 1.004};
  mix.Voice(at, held + 0.5, gain, pan, [&](double t) {
    float raw = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const double f = hz * kDetune[i];
      raw += Saw(phases[i].Advance(f), f);
    }
    return filter.Run(raw / 3.0f, 1100, 0.7).low * Adsr(t, held, 0.25, 1.0, 1.0f, 0.45);
  });
}

// FM pluck, bell-like: a bright attack that mellows.
void Pluck(Mix& mix, double at, int midi, float gain, float pan) {
  const double hz = MidiHz(midi);
  mix.Voice(at, 0.9, gain, pan, [&](double t) {
    const double index = 1.6 * Decay(t, 0.08);
    return float(std::sin(kTau * hz * t + index * std::sin(kTau * hz * t))) * Attack(t, 0.002) *
           Decay(t, 0.25);
  });
}

// Marimba: a wooden bar's fundamental with its fourth and tenth partials struck bright.
void Marimba(Mix& mix, double at, int midi, float gain, float pan) {
  const double hz = MidiHz(midi);
  mix.Voice(at, 1.0, gain, pan, [&](double t) {
    const float bar = Sine(hz * t) * Decay(t, 0.3) + 0.4f * Sine(4.0 * hz * t) * Decay(t, 0.05) +
                      0.1f * Sine(10.0 * hz * t) * Decay(t, 0.015);
    return bar * Attack(t, 0.001);
  });
}

// A soft flute-like lead: triangle and sine with a delayed vibrato and a breath of noise.
void Flute(Mix& mix, double at, double held, int midi, float gain, float pan) {
  const double hz = MidiHz(midi);
  Phase phase, vib;
  Noise breath{std::uint32_t(midi)};
  Svf band;
  mix.Voice(at, held + 0.15, gain, pan, [&](double t) {
    const double depth = 0.005 * std::clamp((t - 0.15) / 0.2, 0.0, 1.0);
    const double p = phase.Advance(hz * (1.0 + depth * Sine(vib.Advance(5.2))));
    const float tone = 0.6f * Triangle(p) + 0.4f * Sine(p);
    const float air = 0.06f * band.Run(breath.Next(), hz * 2.0, 2.0).band;
    return (tone + air) * Adsr(t, held, 0.03, 0.3, 0.75f, 0.12);
  });
}

// A square lead, slightly filtered, with vibrato on long notes.
void SquareLead(Mix& mix, double at, double held, int midi, float gain, float pan) {
  const double hz = MidiHz(midi);
  Phase phase, vib;
  OnePole lp;
  mix.Voice(at, held + 0.08, gain, pan, [&](double t) {
    const double depth = 0.004 * std::clamp((t - 0.2) / 0.2, 0.0, 1.0);
    const double f = hz * (1.0 + depth * Sine(vib.Advance(6.0)));
    return lp.Low(Pulse(phase.Advance(f), f, 0.5), 3500) * Adsr(t, held, 0.006, 0.2, 0.7f, 0.06);
  });
}

// A drawbar organ stab: the first three harmonics.
void Organ(Mix& mix, double at, double held, int midi, float gain, float pan) {
  const double hz = MidiHz(midi);
  mix.Voice(at, held + 0.06, gain, pan, [&](double t) {
    const float tone = Sine(hz * t) + 0.5f * Sine(2.0 * hz * t) + 0.25f * Sine(3.0 * hz * t);
    return tone * Adsr(t, held, 0.005, 0.08, 0.4f, 0.05);
  });
}

// The echo on a loop's lead: `repeats` copies, each `delay` later and `feedback` softer.
struct Echo {
  double delay;  // seconds
  float feedback;
  int repeats;
  bool pingPong;  // odd repeats on the other side
};

// Makes a loop of the grid's length a bar at a time, straight into 16 bits: `compose`
// adds every voice to a mix and a lead (which gets the echo), and is called once for each
// piece with windows of the loop that hold that piece alone (the lead's reaches back as far as
// the echo does). The loudest sample of the whole loop sets the gain, so the pieces are made
// twice: once to find it, once to round them. A loop made whole in floats took tens of
// megabytes; the samples come out the same.
template <class Compose>
AudioClip RenderLoop(std::string name, const Grid& grid, const Echo& echo, double peakDb,
                     Compose&& compose) {
  constexpr int kBarsPerPiece = 1;
  const std::size_t frames = grid.Frames();
  const std::size_t piece = grid.framesPerStep * grid.stepsPerBar * kBarsPerPiece;
  const std::size_t reach = Frames(echo.delay) * std::size_t(echo.repeats);
  const auto eachPiece = [&](auto&& use) {
    for (std::size_t from = 0; from < frames; from += piece) {
      const std::size_t count = std::min(piece, frames - from);
      Mix mix = Mix::Window(frames, 2, std::ptrdiff_t(from), count);
      Mix lead = Mix::Window(frames, 2, std::ptrdiff_t(from) - std::ptrdiff_t(reach), count + reach);
      compose(mix, lead);
      mix.AddWithEcho(lead, echo.delay, echo.feedback, echo.repeats, echo.pingPong);
      use(from, mix.samples());
    }
  };
  float peak = 0.0f;
  eachPiece([&](std::size_t, std::span<const float> samples) {
    for (float s : samples) peak = std::max(peak, std::abs(s));
  });
  const float scale = peak > 0.0f ? float(std::pow(10.0, peakDb / 20.0)) / peak : 1.0f;
  std::vector<std::int16_t> out(frames * 2);
  eachPiece([&](std::size_t from, std::span<const float> samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
      out[from * 2 + i] = AudioClip::To16(samples[i] * scale);
  });
  return AudioClip(std::move(name), kSampleRate, 2, std::move(out));
}

}  // namespace

// Menu: 100 BPM, C major, relaxed. C Am F G C Am Dm G, eight bars of 16ths.
AudioClip MakeMenuLoop() {
  const Grid grid{6615, 16, 8};  // 16ths at 100 BPM
  const Chord chords[8] = {{36, {60, 64, 67}, false}, {45, {57, 60, 64}, true},
                           {41, {53, 57, 60}, false}, {43, {55, 59, 62}, false},
                           {36, {60, 64, 67}, false}, {45, {57, 60, 64}, true},
                           {38, {50, 53, 57}, true},  {43, {55, 59, 62}, false}};
  const std::vector<Note> melody[8] = {
      {{0, 4, 76}, {4, 4, 79}, {8, 2, 76}, {10, 2, 74}, {12, 4, 72}},
      {{0, 4, 72}, {4, 4, 76}, {8, 8, 81}},
      {{0, 2, 81}, {2, 2, 79}, {4, 4, 77}, {8, 4, 81}, {12, 4, 84}},
      {{0, 6, 83}, {6, 2, 81}, {8, 8, 79}},
      {{0, 4, 79}, {4, 2, 76}, {6, 2, 79}, {8, 8, 84}},
      {{0, 2, 83}, {2, 2, 81}, {4, 4, 76}, {8, 4, 81}, {12, 4, 84}},
      {{0, 4, 81}, {4, 4, 77}, {8, 4, 74}, {12, 4, 77}},
      {{0, 4, 79}, {4, 2, 77}, {6, 2, 76}, {8, 8, 74}}};

  return RenderLoop("music_menu", grid, {grid.Length(3), 0.3f, 6, true}, -3, [&](Mix& mix, Mix& lead) {
    std::uint32_t seed = 100;
    for (int bar = 0; bar < grid.bars; ++bar) {
      const Chord& c = chords[bar];
      for (int i = 0; i < 3; ++i) {
        Pad(mix, grid.Seconds(bar, 0), grid.Length(15.5), c.tones[i], 0.10f, -0.5f + 0.5f * i);
      }
      const Note bass[] = {{0, 6, c.bass},
                           {6, 2, c.bass},
                           {8, 4, c.bass + 7},
                           {12, 2, c.bass + 12},
                           {14, 2, c.bass + 7}};
      for (const Note& n : bass) {
        RoundBass(mix, grid.Seconds(bar, n.step), grid.Length(n.len) * 0.9, n.midi, 0.4f);
      }
      const int arp[4] = {c.tones[0], c.tones[1], c.tones[2], c.tones[0] + 12};
      constexpr int kArpOrder[8] = {0, 1, 2, 3, 2, 1, 2, 1};
      for (int i = 0; i < 8; ++i) {
        Pluck(mix, grid.Seconds(bar, 2 * i), arp[kArpOrder[i]], i % 2 ? 0.12f : 0.16f,
              i % 2 ? 0.45f : 0.25f);
      }
      for (const Note& n : melody[bar]) {
        Flute(lead, grid.Seconds(bar, n.step), grid.Length(n.len) * 0.92, n.midi, 0.28f, -0.1f);
      }
      Kick(mix, grid.Seconds(bar, 0), 0.7f);
      Kick(mix, grid.Seconds(bar, 8), 0.55f);
      if (bar % 2 == 1) Kick(mix, grid.Seconds(bar, 10), 0.4f);
      Snare(mix, grid.Seconds(bar, 4), 0.22f, seed++);
      Snare(mix, grid.Seconds(bar, 12), 0.22f, seed++);
      for (int s = 0; s < 16; s += 2) {
        Hat(mix, grid.Seconds(bar, s), s % 4 ? 0.14f : 0.08f, false, seed++, 0.3f);
      }
    }
  });
}

// Run: 140 BPM, A minor, driving. Am F C G Am F C E, eight bars of 16ths.
AudioClip MakeRunLoop() {
  const Grid grid{4725, 16, 8};  // 16ths at 140 BPM
  const Chord chords[8] = {{45, {57, 60, 64}, true},  {41, {53, 57, 60}, false},
                           {48, {55, 60, 64}, false}, {43, {55, 59, 62}, false},
                           {45, {57, 60, 64}, true},  {41, {53, 57, 60}, false},
                           {48, {55, 60, 64}, false}, {40, {56, 59, 64}, false}};
  const std::vector<Note> melody[8] = {
      {{0, 2, 69}, {2, 2, 72}, {4, 2, 76}, {6, 4, 81}, {10, 2, 79}, {12, 4, 76}},
      {{0, 3, 77}, {3, 1, 76}, {4, 4, 72}, {8, 2, 69}, {10, 2, 72}, {12, 4, 77}},
      {{0, 2, 76}, {2, 2, 79}, {4, 4, 84}, {8, 2, 83}, {10, 2, 79}, {12, 4, 76}},
      {{0, 4, 74}, {4, 4, 79}, {8, 4, 83}, {12, 2, 86}, {14, 2, 83}},
      {{0, 4, 84}, {4, 2, 83}, {6, 2, 81}, {8, 4, 76}, {12, 4, 81}},
      {{0, 2, 81}, {2, 2, 79}, {4, 4, 77}, {8, 4, 72}, {12, 4, 81}},
      {{0, 2, 79}, {2, 2, 76}, {4, 2, 72}, {6, 2, 76}, {8, 4, 79}, {12, 4, 84}},
      {{0, 4, 83}, {4, 4, 80}, {8, 4, 76}, {12, 2, 71}, {14, 2, 68}}};

  return RenderLoop("music_run", grid, {grid.Length(3), 0.25f, 5, true}, -3, [&](Mix& mix, Mix& lead) {
    std::uint32_t seed = 200;
    for (int bar = 0; bar < grid.bars; ++bar) {
      const Chord& c = chords[bar];
      for (int i = 0; i < 3; ++i) {
        Pad(mix, grid.Seconds(bar, 0), grid.Length(15.5), c.tones[i] + 12, 0.05f, -0.6f + 0.6f * i);
      }
      for (int s = 0; s < 16; s += 2) {
        SawBass(mix, grid.Seconds(bar, s), grid.Length(1.6), c.bass + (s % 4 ? 12 : 0), 0.32f);
      }
      const int arp[4] = {c.tones[0], c.tones[2], c.tones[0] + 12, c.tones[1] + 12};
      for (int s = 0; s < 16; ++s) {
        SquareLead(mix, grid.Seconds(bar, s), grid.Length(0.6), arp[s % 4], 0.045f, -0.55f);
      }
      for (const Note& n : melody[bar]) {
        SquareLead(lead, grid.Seconds(bar, n.step), grid.Length(n.len) * 0.85, n.midi, 0.17f, 0.15f);
      }
      for (int s = 0; s < 16; s += 4) Kick(mix, grid.Seconds(bar, s), 0.7f);
      Snare(mix, grid.Seconds(bar, 4), 0.45f, seed++);
      Snare(mix, grid.Seconds(bar, 12), 0.45f, seed++);
      if (bar == grid.bars - 1) {  // fill into the top
        Snare(mix, grid.Seconds(bar, 14), 0.3f, seed++);
        Snare(mix, grid.Seconds(bar, 15), 0.38f, seed++);
      }
      for (int s = 0; s < 16; ++s) {
        const bool open = s == 14 && bar % 4 == 3;
        Hat(mix, grid.Seconds(bar, s), s % 4 == 2 ? 0.2f : 0.1f, open, seed++, 0.35f);
      }
    }
  });
}

// Swing: 126 BPM shuffle in G major, jungle flavoured. G Em C D G Em Am D, eight bars of
// eighth-note triplets (a swung eighth pair takes triplet steps 2 + 1).
AudioClip MakeSwingLoop() {
  const Grid grid{7000, 12, 8};  // triplet eighths at 126 BPM
  const Chord chords[8] = {{43, {55, 59, 62}, false}, {40, {52, 55, 59}, true},
                           {48, {52, 55, 60}, false}, {50, {54, 57, 62}, false},
                           {43, {55, 59, 62}, false}, {40, {52, 55, 59}, true},
                           {45, {52, 57, 60}, true},  {50, {54, 57, 62}, false}};
  const std::vector<Note> melody[8] = {
      {{0, 2, 79}, {2, 1, 83}, {3, 3, 86}, {6, 2, 83}, {8, 1, 81}, {9, 3, 79}},
      {{0, 2, 76}, {2, 1, 79}, {3, 3, 83}, {6, 2, 81}, {8, 1, 79}, {9, 3, 76}},
      {{0, 2, 76}, {2, 1, 79}, {3, 3, 84}, {6, 2, 83}, {8, 1, 84}, {9, 3, 88}},
      {{0, 3, 86}, {3, 3, 81}, {6, 2, 78}, {8, 1, 76}, {9, 3, 74}},
      {{0, 2, 83}, {2, 1, 81}, {3, 3, 79}, {6, 2, 83}, {8, 1, 86}, {9, 3, 83}},
      {{0, 2, 79}, {2, 1, 78}, {3, 3, 76}, {6, 2, 79}, {8, 1, 83}, {9, 3, 88}},
      {{0, 2, 84}, {2, 1, 83}, {3, 3, 81}, {6, 2, 76}, {8, 1, 81}, {9, 3, 84}},
      {{0, 2, 86}, {2, 1, 84}, {3, 3, 81}, {6, 2, 78}, {8, 1, 81}, {9, 3, 78}}};

  return RenderLoop("music_swing", grid, {grid.Length(4), 0.3f, 6, true}, -3, [&](Mix& mix, Mix& lead) {
    std::uint32_t seed = 300;
    for (int bar = 0; bar < grid.bars; ++bar) {
      const Chord& c = chords[bar];
      // Boogie bass on the beats: root, third, fifth, sixth (minor: seventh).
      const int walk[4] = {0, c.minor ? 3 : 4, 7, c.minor ? 10 : 9};
      for (int beat = 0; beat < 4; ++beat) {
        RoundBass(mix, grid.Seconds(bar, 3 * beat), grid.Length(2.6), c.bass + walk[beat], 0.45f);
      }
      for (int step : {3, 9}) {  // backbeat stabs
        for (int i = 0; i < 3; ++i) {
          Organ(mix, grid.Seconds(bar, step), grid.Length(1.6), c.tones[i], 0.07f, 0.3f);
        }
      }
      for (const Note& n : melody[bar]) {
        Marimba(lead, grid.Seconds(bar, n.step), n.midi, 0.3f, -0.15f);
      }
      Kick(mix, grid.Seconds(bar, 0), 0.75f);
      Kick(mix, grid.Seconds(bar, 6), 0.65f);
      if (bar % 2 == 1) Kick(mix, grid.Seconds(bar, 11), 0.35f);
      Clap(mix, grid.Seconds(bar, 3), 0.35f, seed++);
      Clap(mix, grid.Seconds(bar, 9), 0.35f, seed++);
      for (int step : {0, 2, 3, 5, 6, 8, 9, 11}) {
        Hat(mix, grid.Seconds(bar, step), step % 3 ? 0.07f : 0.12f, false, seed++, 0.4f);
      }
      if (bar == grid.bars - 1) {  // a tom run down into the top
        const double toms[] = {220, 196, 165, 147, 131};
        int i = 0;
        for (int step : {6, 8, 9, 10, 11}) {
          Tom(mix, grid.Seconds(bar, step), 0.4f, toms[i], -0.4f + 0.2f * i);
          ++i;
        }
      } else {
        Tom(mix, grid.Seconds(bar, 5), 0.2f, 110, -0.4f);
        Tom(mix, grid.Seconds(bar, 11), 0.15f, 147, 0.4f);
      }
    }
  });
}

}  // namespace hop::synth
