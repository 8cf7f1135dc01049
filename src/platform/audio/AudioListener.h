#pragma once
// The listener's master volume: 0..1, applied to every voice on top of its own volume. It is
// not stored anywhere and lasts while the program runs, across scene loads. At 0 everything
// still plays, silently: sources report that they are playing as usual.

namespace hop {

class AudioListener {
 public:
  [[nodiscard]] static float volume() { return volume_; }
  // Clamped to 0..1.
  static void SetVolume(float volume);

 private:
  static inline float volume_ = 1.0f;
};

}  // namespace hop
