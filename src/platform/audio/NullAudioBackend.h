#pragma once
// The silent back end: keeps each voice's start time on a clock and says it is playing for
// exactly the clip's length (over its pitch), with the same channel count and channel
// stealing as the device, so that headless runs see what a player would hear.
#include <array>

#include "platform/audio/AudioBackend.h"

namespace hop {

class NullAudioBackend final : public AudioBackend {
 public:
  explicit NullAudioBackend(AudioOutput::Clock clock);

  [[nodiscard]] std::string_view Name() const override { return "null"; }
  VoiceId Play(const AudioClip& clip, const PlayParams& params) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
  void SetMasterVolume(float volume) override { masterVolume_ = volume; }

  [[nodiscard]] float masterVolume() const { return masterVolume_; }
  // The volume a voice was given (0 when it is not playing).
  [[nodiscard]] float VolumeOf(VoiceId voice) const;

 private:
  struct Channel {
    VoiceId voice = 0;
    double start = 0;     // clock seconds
    double duration = 0;  // seconds; ignored for loops
    bool loop = false;
    float volume = 0;
  };
  [[nodiscard]] bool Busy(const Channel& c, double now) const;
  [[nodiscard]] int IndexOf(VoiceId voice) const;  // -1 when no channel holds it

  AudioOutput::Clock clock_;
  std::array<Channel, kChannels> channels_{};
  VoiceId nextVoice_ = 1;
  float masterVolume_ = 1.0f;
};

}  // namespace hop
