#pragma once
// Building blocks of the synthesiser (internal to the audio library): oscillators, envelopes,
// deterministic noise, filters and a mixing buffer that can wrap around for seamless loops.
// Time is in seconds, frequencies in Hz, gains linear.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace hop::synth {

constexpr double kTau = 6.283185307179586;
constexpr double kDt = 1.0 / kSampleRate;

// Equal temperament, A4 = 440 Hz = MIDI 69.
[[nodiscard]] inline double MidiHz(double midi) {
  return 440.0 * std::exp2((midi - 69.0) / 12.0);
}

// White noise in -1..1 from a seed; the same seed gives the same sequence.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  // Uniform in [lo, hi).
  float Range(float lo, float hi) { return lo + (Next() * 0.5f + 0.5f) * (hi - lo); }

 private:
  std::uint32_t state_;
};

// Phase accumulator in cycles (0..1); Advance returns the phase before the step.
struct Phase {
  double value = 0;
  double Advance(double hz) {
    const double before = value;
    value += hz * kDt;
    value -= std::floor(value);
    return before;
  }
};

// Band-limited step correction (polyBLEP) for a discontinuity at phase 0; dt in cycles/sample.
[[nodiscard]] inline double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

[[nodiscard]] inline float Sine(double phase) {
  return float(std::sin(kTau * phase));
}
[[nodiscard]] inline float Triangle(double phase) {
  return float(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
}
[[nodiscard]] inline float Saw(double phase, double hz) {
  const double dt = hz * kDt;
  return float(2.0 * phase - 1.0 - PolyBlep(phase, dt));
}
[[nodiscard]] inline float Pulse(double phase, double hz, double width = 0.5) {
  const double dt = hz * kDt;
  double shifted = phase + 1.0 - width;
  shifted -= std::floor(shifted);
  // Less the mean (2·width − 1), so that narrow pulses carry no offset.
  return float((phase < width ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(shifted, dt) -
               (2.0 * width - 1.0));
}

// One-pole low-pass.
struct OnePole {
  float y = 0;
  float Low(float x, double hz) {
    const float a = float(1.0 - std::exp(-kTau * hz * kDt));
    y += a * (x - y);
    return y;
  }
  float High(float x, double hz) { return x - Low(x, hz); }
};

// State-variable filter (trapezoidal, stable at any cutoff below Nyquist). q ≈ 0.7 is flat.
struct Svf {
  struct Out {
    float low, band, high;
  };
  Out Run(float x, double hz, double q) {
    if (hz != hz_ || q != q_) Tune(hz, q);
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + g_ * a1_ * v3;
    const double v2 = ic2_ + g_ * v1;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {float(v2), float(v1), float(x - k_ * v1 - v2)};
  }

 private:
  void Tune(double hz, double q) {
    hz_ = hz;
    q_ = q;
    g_ = std::tan(kTau * 0.5 * std::min(hz, 0.45 * kSampleRate) * kDt);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  }
  double ic1_ = 0, ic2_ = 0;
  double hz_ = -1, q_ = -1, g_ = 0, k_ = 0, a1_ = 0;
};

// Envelopes: t is the time since the note began.
[[nodiscard]] inline float Attack(double t, double seconds) {
  return t >= seconds ? 1.0f : float(t / seconds);
}
[[nodiscard]] inline float Decay(double t, double tau) {
  return float(std::exp(-t / tau));
}
// Attack, exponential decay to a sustain level while held for `held` seconds, then a linear
// release to silence.
[[nodiscard]] inline float Adsr(double t, double held, double attack, double decayTau,
                                float sustain, double release) {
  auto level = [&](double u) {
    if (u < attack) return float(u / attack);
    return sustain + (1.0f - sustain) * Decay(u - attack, decayTau);
  };
  if (t < held) return level(t);
  const double r = (t - held) / release;
  return r >= 1.0 ? 0.0f : level(held) * float(1.0 - r);
}

// A buffer that voices are mixed into, mono or stereo. With wrap on, whatever runs past the
// end continues from the start, so a loop's tail is heard over its beginning and the loop
// point is seamless; with wrap off, it is cut.
//
// A wrapping buffer may hold a window of its loop alone (Window): the frames outside it are
// not kept, and a voice is computed only as far as it reaches into the window, so that a long
// loop is made a piece at a time. Each frame of the window gets exactly the sums it would get
// in the whole buffer.
class Mix {
 public:
  Mix(std::size_t frames, int channels, bool wrap)
      : frames_(frames),
        channels_(channels),
        wrap_(wrap),
        windowFrames_(frames),
        data_(frames * channels, 0.0f) {}

  // The frames of a loop `loopFrames` long from `start` (any frame, counted around the loop)
  // for `frames` (at most the loop's length).
  [[nodiscard]] static Mix Window(std::size_t loopFrames, int channels, std::ptrdiff_t start,
                                  std::size_t frames) {
    return Mix(loopFrames, channels, Around(start, loopFrames), std::min(frames, loopFrames));
  }

  [[nodiscard]] std::size_t frames() const { return frames_; }
  [[nodiscard]] int channels() const { return channels_; }
  // The window's samples, interleaved, from its first frame (all of them when not a window).
  [[nodiscard]] std::span<const float> samples() const { return data_; }

  // Renders a voice: fn(t) is called once per frame, in order, for t = 0, 1/rate, ... up to
  // `seconds`, and its result is added from `start` seconds on. The last 5 ms fade out, so a
  // voice cut before it has died away does not click. pan -1 (left) .. 1 (right), equal power
  // with the centre at unit gain on both sides; mono buffers ignore it. Past the last frame
  // that falls in a window, fn is not called.
  template <class Fn>
  void Voice(double start, double seconds, float gain, float pan, Fn&& fn) {
    const auto first = std::ptrdiff_t(std::llround(start * kSampleRate));
    const auto count = std::ptrdiff_t(std::ceil(seconds * kSampleRate));
    const std::ptrdiff_t fade = std::min<std::ptrdiff_t>(count, kSampleRate / 200);
    const std::ptrdiff_t rendered = RenderedFrames(first, count);
    const Gains g = PanGains(pan);
    for (std::ptrdiff_t i = 0; i < rendered; ++i) {
      const float tail = i < count - fade ? 1.0f : float(count - i) / float(fade + 1);
      Add(first + i, gain * tail * fn(double(i) * kDt), g);
    }
  }

  // Adds `dry`, of the same loop and layout, with its echo: y += x + Σ feedback^k · x delayed
  // by k·delay, for k up to `repeats` (stereo with pingPong: odd repeats swap sides). The echo
  // is circular, so a loop stays seamless; `dry` must hold the frames `repeats` delays before
  // this window too.
  void AddWithEcho(const Mix& dry, double delaySeconds, float feedback, int repeats,
                   bool pingPong);

  // Scales to the given peak (dBFS), fades the last `fadeSeconds` out, and makes the clip.
  [[nodiscard]] AudioClip Finish(std::string name, double peakDb, double fadeSeconds) &&;

 private:
  Mix(std::size_t loopFrames, int channels, std::ptrdiff_t windowStart, std::size_t windowFrames)
      : frames_(loopFrames),
        channels_(channels),
        wrap_(true),
        windowStart_(windowStart),
        windowFrames_(windowFrames),
        data_(windowFrames * channels, 0.0f) {}

  struct Gains {
    float left, right;
  };
  [[nodiscard]] static Gains PanGains(float pan) {
    const double angle = (double(pan) + 1.0) * kTau / 8.0;
    return {float(std::cos(angle) * std::numbers::sqrt2),
            float(std::sin(angle) * std::numbers::sqrt2)};
  }
  [[nodiscard]] static std::ptrdiff_t Around(std::ptrdiff_t frame, std::size_t frames) {
    frame %= std::ptrdiff_t(frames);
    return frame < 0 ? frame + std::ptrdiff_t(frames) : frame;
  }
  // How many of a voice's `count` frames from `first` must be computed: up to the last one
  // that lands in the window.
  [[nodiscard]] std::ptrdiff_t RenderedFrames(std::ptrdiff_t first, std::ptrdiff_t count) const {
    if (windowFrames_ == frames_ || count <= 0) return count;
    const std::ptrdiff_t last = first + count - 1;
    // The last copy of the window (one per turn of the loop) that starts at or before `last`.
    const std::ptrdiff_t start = last - Around(last - windowStart_, frames_);
    const std::ptrdiff_t end = start + std::ptrdiff_t(windowFrames_);
    return end > first ? std::min(last + 1, end) - first : 0;
  }
  // The window's index of a frame of the loop, or -1 outside it.
  [[nodiscard]] std::ptrdiff_t IndexOf(std::ptrdiff_t frame) const {
    const std::ptrdiff_t i = Around(frame - windowStart_, frames_);
    return i < std::ptrdiff_t(windowFrames_) ? i : -1;
  }
  void Add(std::ptrdiff_t frame, float sample, Gains g) {
    if (wrap_) {
      frame = IndexOf(frame);
      if (frame < 0) return;
    } else if (frame < 0 || frame >= std::ptrdiff_t(frames_)) {
      return;
    }
    if (channels_ == 1) {
      data_[frame] += sample;
    } else {
      data_[frame * 2] += sample * g.left;
      data_[frame * 2 + 1] += sample * g.right;
    }
  }

  std::size_t frames_;  // of the whole buffer (the loop, for a window)
  int channels_;
  bool wrap_;
  std::ptrdiff_t windowStart_ = 0;
  std::size_t windowFrames_;
  std::vector<float> data_;
};

[[nodiscard]] inline std::size_t Frames(double seconds) {
  return std::size_t(std::llround(seconds * kSampleRate));
}

// Makers, one per clip (SynthEffects.cpp, SynthMusic.cpp).
AudioClip MakeClick(std::string name, double hz, double tau, double peakDb);
AudioClip MakeStar(std::string name, int rootMidi);
AudioClip MakeCoin();
AudioClip MakeJump(std::string name, double fromHz, double toHz, double seconds, bool whoosh);
AudioClip MakeThump(std::string name, double fromHz, double toHz, double bodyTau, double noiseHz,
                    double crack, std::uint32_t seed, double peakDb);
AudioClip MakeBoing();
AudioClip MakeSplash();
AudioClip MakeStep(std::string name, double noiseHz, std::uint32_t seed);
AudioClip MakeUnlock();
AudioClip MakeFanfare();
AudioClip MakeFail();
AudioClip MakeMenuLoop();
AudioClip MakeRunLoop();
AudioClip MakeSwingLoop();

}  // namespace hop::synth
