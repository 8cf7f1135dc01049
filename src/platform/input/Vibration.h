#pragma once
// Device vibration. Every request is recorded (tests and the state dump read the last ones);
// a game controller, when one is connected, rumbles for the time asked.
#include <vector>

namespace hop {

struct VibrationRecord {
  double time;       // unscaled seconds, as counted by Input::BeginFrame
  int frame;         // Input's frame count at the request
  int milliseconds;  // as asked
};

class Vibration {
 public:
  static constexpr int kKept = 32;

  static void Vibrate(int milliseconds);
  // The last kKept requests, oldest first.
  [[nodiscard]] static std::vector<VibrationRecord> LastVibrations();
  static void Clear();
};

}  // namespace hop
