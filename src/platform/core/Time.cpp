/*
 * Puts the game clock back to its starting values and produces the random numbers, each draw
 * advancing one shared state that Seed sets.
 */
#include "platform/core/Time.h"

namespace hop {

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  time_ = fixedTime_ = unscaledTime_ = 0;
  timeScale_ = 1;
  frameCount_ = fixedStepCount_ = 0;
  inFixedStep_ = false;
  accumulator_ = 0;
}

void Random::Seed(uint64_t seed) {
  state_ = seed * 0x9E3779B97F4A7C15ull + 1;
}

// splitmix64
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Random::value() {
  // The top 24 bits give 0 to 16777215 and are divided by 16777215, so both 0 and 1 can come up.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  return min + (max - min) * value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace hop
