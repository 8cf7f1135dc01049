// One-shot effects: mono, short, starting from silence and fading to silence.
#include "platform/audio/SynthDsp.h"

namespace hop::synth {

namespace {

// A struck bell or glass: a few partials, the higher ones dying sooner.
float Bell(double t, double hz) {
  constexpr struct {
    double ratio, gain, tau;
  } kPartials[] = {{1.0, 1.0, 0.40}, {2.0, 0.35, 0.22}, {3.0, 0.14, 0.12}, {5.4, 0.06, 0.05}};
  float out = 0.0f;
  for (const auto& p : kPartials) {
    out += float(p.gain) * Sine(hz * p.ratio * t) * Decay(t, p.tau);
  }
  return out * Attack(t, 0.002);
}

// Two slightly detuned saws through a filter that opens on the attack, with a late vibrato.
struct Brass {
  double hz;
  double held;
  Phase a, b, vib;
  Svf filter;
  float operator()(double t) {
    const double depth = 0.004 * std::clamp((t - 0.18) / 0.25, 0.0, 1.0);
    const double f = hz * (1.0 + depth * Sine(vib.Advance(5.5)));
    const float raw = 0.5f * (Saw(a.Advance(f * 1.0023), f) + Saw(b.Advance(f * 0.9977), f));
    const double cutoff = 700.0 + 3800.0 * Attack(t, 0.04) * (0.45 + 0.55 * Decay(t, 0.12));
    return filter.Run(raw, cutoff, 0.8).low * Adsr(t, held, 0.03, 0.15, 0.8f, 0.12);
  }
};

float Timpani(double t, double hz) {
  return Sine(hz * t + 0.3 * t * Decay(t, 0.05)) * Attack(t, 0.002) * Decay(t, 0.25);
}

}  // namespace

AudioClip MakeClick(std::string name, double hz, double tau, double peakDb) {
  constexpr double kSeconds = 0.06;
  Mix mix(Frames(kSeconds), 1, false);
  Noise noise(7);
  OnePole hp;
  Phase phase;
  mix.Voice(0, kSeconds, 1, 0, [&](double t) {
    const double f = hz * (1.0 + 0.3 * Decay(t, 0.002));
    const float tone = Sine(phase.Advance(f)) * Decay(t, tau);
    const float tick = 0.4f * hp.High(noise.Next(), 3000) * Decay(t, 0.0015);
    return (tone + tick) * Attack(t, 0.0004);
  });
  return std::move(mix).Finish(std::move(name), peakDb, 0.005);
}

// A quick rising arpeggio of bells: root, third, fifth, octave.
AudioClip MakeStar(std::string name, int rootMidi) {
  constexpr double kSeconds = 1.0;
  Mix mix(Frames(kSeconds), 1, false);
  constexpr int kSteps[] = {0, 4, 7, 12};
  for (int i = 0; i < 4; ++i) {
    const double hz = MidiHz(rootMidi + kSteps[i]);
    mix.Voice(0.045 * i, kSeconds, 0.6f + 0.12f * i, 0, [&](double t) { return Bell(t, hz); });
  }
  return std::move(mix).Finish(std::move(name), -3, 0.05);
}

// The classic two-note square-wave coin: B5 then a ringing E6.
AudioClip MakeCoin() {
  constexpr double kSeconds = 0.5, kFirst = 0.07;
  Mix mix(Frames(kSeconds), 1, false);
  Phase phase;
  OnePole lp;
  mix.Voice(0, kSeconds, 1, 0, [&](double t) {
    const double hz = t < kFirst ? MidiHz(83) : MidiHz(88);
    const float env = Attack(t, 0.001) * (t < kFirst ? 1.0f : Decay(t - kFirst, 0.12));
    return lp.Low(Pulse(phase.Advance(hz), hz), 5000) * env;
  });
  return std::move(mix).Finish("coin", -4, 0.02);
}

// A rising chirp; the big one adds a breath of wind.
AudioClip MakeJump(std::string name, double fromHz, double toHz, double seconds, bool whoosh) {
  const double total = seconds + 0.06;
  Mix mix(Frames(total), 1, false);
  Phase phase;
  OnePole lp;
  mix.Voice(0, total, 1, 0, [&](double t) {
    const double u = std::min(t / seconds, 1.0);
    const double hz = fromHz * std::pow(toHz / fromHz, 1.0 - (1.0 - u) * (1.0 - u));
    const double p = phase.Advance(hz);
    const float raw = 0.7f * Triangle(p) + 0.25f * Pulse(p, hz, 0.25);
    return lp.Low(raw, 4000) * Adsr(t, seconds * 0.6, 0.004, 0.08, 0.7f, seconds * 0.4 + 0.05);
  });
  if (whoosh) {
    Noise noise(3);
    Svf band;
    mix.Voice(0, total, 0.6f, 0, [&](double t) {
      const double centre = 400.0 * std::pow(6.0, std::min(t / seconds, 1.0));
      return band.Run(noise.Next(), centre, 1.2).band *
             Adsr(t, seconds * 0.5, 0.1, 0.1, 0.6f, seconds * 0.5);
    });
  }
  return std::move(mix).Finish(std::move(name), -3, 0.01);
}

// A body hitting something: a falling sine thump, a burst of dull noise and, for hard hits,
// a sharp crack on top.
AudioClip MakeThump(std::string name, double fromHz, double toHz, double bodyTau, double noiseHz,
                    double crack, std::uint32_t seed, double peakDb) {
  const double total = std::max(0.25, bodyTau * 5.0 + 0.05);
  Mix mix(Frames(total), 1, false);
  Phase phase;
  mix.Voice(0, total, 1, 0, [&](double t) {
    const double hz = toHz + (fromHz - toHz) * Decay(t, 0.03);
    const double p = phase.Advance(hz);
    // The second partial gives the thump body on small speakers that lose the fundamental.
    return (0.7f * Sine(p) + 0.5f * Sine(2.3 * p) * Decay(t, 0.03)) * Attack(t, 0.002) *
           Decay(t, bodyTau);
  });
  Noise noise(seed);
  Svf low, band;
  mix.Voice(0, total, 1, 0, [&](double t) {
    const float x = noise.Next();
    const float dull = 1.4f * low.Run(x, noiseHz, 0.8).low * Decay(t, 0.025);
    const float sharp = float(crack) * band.Run(x, 3000, 1.5).band * Decay(t, 0.012);
    return (dull + sharp) * Attack(t, 0.001);
  });
  return std::move(mix).Finish(std::move(name), peakDb, 0.01);
}

// A rubber band's boing: a wobbling pitch that settles upward as it dies.
AudioClip MakeBoing() {
  constexpr double kSeconds = 0.8;
  Mix mix(Frames(kSeconds), 1, false);
  Phase phase;
  Noise noise(5);
  OnePole lp;
  mix.Voice(0, kSeconds, 1, 0, [&](double t) {
    const double wobble = 0.25 * std::sin(kTau * 11.0 * t) * Decay(t, 0.35);
    const double hz = 160.0 * (1.0 + wobble) * (1.0 + 0.4 * t);
    const double p = phase.Advance(hz);
    const float tone = Sine(p) + 0.35f * Sine(2.0 * p) + 0.15f * Triangle(p);
    const float twang = lp.Low(noise.Next(), 800) * Decay(t, 0.01);
    return (tone * Decay(t, 0.22) + twang) * Attack(t, 0.003);
  });
  return std::move(mix).Finish("boing", -3, 0.03);
}

// Water: a bright slap, a hiss that darkens, and bubbles rising.
AudioClip MakeSplash() {
  constexpr double kSeconds = 1.0;
  Mix mix(Frames(kSeconds), 1, false);
  Noise noise(9);
  Svf slap, hiss;
  mix.Voice(0, kSeconds, 1, 0, [&](double t) {
    const float x = noise.Next();
    const float a = slap.Run(x, 600.0 + 4000.0 * Decay(t, 0.05), 0.7).low * Decay(t, 0.07);
    const float b = 0.8f * hiss.Run(x, 900.0 + 500.0 * Decay(t, 0.2), 0.8).band * Attack(t, 0.01) *
                    Decay(t, 0.28);
    return (a + b) * Attack(t, 0.002);
  });
  Noise pick(10);
  for (int i = 0; i < 14; ++i) {
    const double start = pick.Range(0.04f, 0.6f);
    const double hz = pick.Range(500, 1400);
    const float gain = pick.Range(0.15f, 0.35f);
    Phase phase;
    mix.Voice(start, 0.08, gain, 0, [&](double t) {
      const double f = hz * (1.0 + 0.8 * std::min(t / 0.04, 1.0));
      return Sine(phase.Advance(f)) * Attack(t, 0.001) * Decay(t, 0.015);
    });
  }
  return std::move(mix).Finish("splash", -3, 0.05);
}

// A footstep: heel then toe, a scuff of filtered noise over a soft thud.
AudioClip MakeStep(std::string name, double noiseHz, std::uint32_t seed) {
  constexpr double kSeconds = 0.14;
  Mix mix(Frames(kSeconds), 1, false);
  Noise noise(seed);
  constexpr struct {
    double at;
    float gain;
  } kGrains[] = {{0.0, 1.0f}, {0.018, 0.6f}};
  for (const auto& grain : kGrains) {
    Svf band;
    mix.Voice(grain.at, kSeconds - grain.at, grain.gain, 0, [&](double t) {
      const float scuff = band.Run(noise.Next(), noiseHz, 0.9).band * Decay(t, 0.02);
      const float thud = 0.4f * Sine(90.0 * t) * Decay(t, 0.025);
      return (scuff + thud) * Attack(t, 0.002);
    });
  }
  return std::move(mix).Finish(std::move(name), -6, 0.01);
}

// Something opens: a bright FM arpeggio up to a shimmering chord.
AudioClip MakeUnlock() {
  constexpr double kSeconds = 1.2;
  Mix mix(Frames(kSeconds), 1, false);
  constexpr int kNotes[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
  for (int i = 0; i < 5; ++i) {
    const double hz = MidiHz(kNotes[i]);
    mix.Voice(0.06 * i, kSeconds, 0.7f, 0, [&](double t) {
      const double index = 2.0 * Decay(t, 0.15);
      return float(std::sin(kTau * hz * t + index * std::sin(kTau * 2.0 * hz * t))) *
             Attack(t, 0.002) * Decay(t, 0.4);
    });
  }
  for (int midi : {84, 91}) {  // C6 + G6, with a tremolo
    const double hz = MidiHz(midi);
    mix.Voice(0.3, kSeconds - 0.3, 0.3f, 0, [&](double t) {
      const float tremolo = 0.75f + 0.25f * Sine(7.0 * t);
      return Sine(hz * t) * tremolo * Attack(t, 0.05) * Decay(t, 0.45);
    });
  }
  return std::move(mix).Finish("unlock", -3, 0.05);
}

// Victory: a brass call G4 C5 E5 G5, E5, then a held C major chord over timpani and a cymbal.
AudioClip MakeFanfare() {
  constexpr double kSeconds = 2.6;
  Mix mix(Frames(kSeconds), 1, false);
  constexpr struct {
    int midi;
    double start, held;
    float gain;
  } kNotes[] = {{67, 0.00, 0.10, 0.8f},  {72, 0.12, 0.10, 0.8f}, {76, 0.24, 0.10, 0.8f},
                {79, 0.36, 0.28, 0.9f},  {76, 0.68, 0.11, 0.8f}, {79, 0.82, 1.30, 1.0f},
                {72, 0.82, 1.30, 0.55f}, {64, 0.82, 1.30, 0.45f}};
  for (const auto& n : kNotes) {
    Brass voice{MidiHz(n.midi), n.held};
    mix.Voice(n.start, n.held + 0.15, n.gain, 0, voice);
  }
  for (double at : {0.36, 0.82}) {
    mix.Voice(at, 1.2, 0.35f, 0, [](double t) { return Timpani(t, 98.0); });  // G2
  }
  Noise noise(13);
  Svf high;
  mix.Voice(0.82, 1.7, 0.25f, 0, [&](double t) {
    return high.Run(noise.Next(), 6000, 0.7).high * Attack(t, 0.002) * Decay(t, 0.5);
  });
  return std::move(mix).Finish("fanfare", -2, 0.1);
}

// Failure: the sad trombone, four falling notes, each with a wah, the last one long and
// wobbling down.
AudioClip MakeFail() {
  constexpr double kSeconds = 2.2;
  Mix mix(Frames(kSeconds), 1, false);
  constexpr struct {
    int midi;
    double start, held;
  } kNotes[] = {{67, 0.0, 0.32}, {66, 0.38, 0.32}, {65, 0.76, 0.32}, {64, 1.14, 0.9}};
  for (const auto& n : kNotes) {
    const bool last = n.midi == 64;
    Phase phase, vib;
    Svf wah;
    const double base = MidiHz(n.midi);
    mix.Voice(n.start, n.held + 0.1, 1, 0, [&](double t) {
      const double u = std::min(t / n.held, 1.0);
      double hz = base;
      if (last) {
        hz *= 1.0 + 0.012 * u * Sine(vib.Advance(5.0)) - 0.017 * u * u;  // sags 30 cents
      }
      const double p = phase.Advance(hz);
      const float raw = 0.6f * Pulse(p, hz, 0.35) + 0.4f * Saw(p, hz);
      const double cutoff = 400.0 + 2200.0 * std::sin(std::numbers::pi * std::min(u * 1.4, 1.0));
      return wah.Run(raw, cutoff, 2.5).low * Adsr(t, n.held, 0.02, 0.3, 0.8f, 0.08);
    });
  }
  return std::move(mix).Finish("fail", -3, 0.05);
}

}  // namespace hop::synth
