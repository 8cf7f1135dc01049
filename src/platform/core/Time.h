#pragma once
// Game time. Scaled time runs at timeScale; fixed steps are 0.02 s of scaled time; a frame
// advances scaled time by at most 0.333 s, so a long stall does not replay seconds of physics.
// Inside FixedUpdate (and routines resumed at the fixed step), deltaTime() is the fixed step.
#include <cstdint>

namespace hop {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 0.333f;

  [[nodiscard]] static float deltaTime() { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  [[nodiscard]] static float fixedDeltaTime() { return kFixedDeltaTime; }
  [[nodiscard]] static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  [[nodiscard]] static double time() { return inFixedStep_ ? fixedTime_ : time_; }
  [[nodiscard]] static double fixedTime() { return fixedTime_; }
  [[nodiscard]] static double unscaledTime() { return unscaledTime_; }
  [[nodiscard]] static float timeScale() { return timeScale_; }
  static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  [[nodiscard]] static int64_t frameCount() { return frameCount_; }
  [[nodiscard]] static int64_t fixedStepCount() { return fixedStepCount_; }
  [[nodiscard]] static bool inFixedStep() { return inFixedStep_; }

  static void Reset();

 private:
  friend class Engine;
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double fixedTime_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float timeScale_ = 1;
  static inline int64_t frameCount_ = 0;
  static inline int64_t fixedStepCount_ = 0;
  static inline bool inFixedStep_ = false;
  static inline double accumulator_ = 0;
};

// The one random source; --seed makes runs repeat. Draws are computed by our own code so
// that a seed gives the same numbers with any standard library.
class Random {
 public:
  static void Seed(uint64_t seed);
  // [0, 1]
  [[nodiscard]] static float value();
  // Inclusive of both ends.
  [[nodiscard]] static float Range(float min, float max);
  // min inclusive, max exclusive (max <= min gives min).
  [[nodiscard]] static int Range(int min, int max);

 private:
  static uint64_t Next();
  static inline uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace hop
