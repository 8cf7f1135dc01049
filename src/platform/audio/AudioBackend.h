#pragma once
// Where sound goes. A back end plays clips on a fixed set of mixer channels and answers
// whether a voice is still playing. Two exist: the SDL audio one for a real device, and the
// null one for --headless (and for any machine where the device fails to open), which plays
// nothing but keeps time exactly as the device would, so that "is playing" tells the truth.
//
// AudioOutput holds the back end in use. The program may open one early (the device takes a
// moment to open); otherwise the first Get() picks one for the running engine, so headless
// code and tests need no set-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace hop {

class AudioClip;

// A started sound. 0 is "nothing"; ids are never reused within a run.
using VoiceId = std::uint64_t;

struct PlayParams {
  float volume = 1.0f;  // 0..1, linear gain of this voice
  float pitch = 1.0f;   // playback rate: 2 is an octave up and half as long
  bool loop = false;    // plays until stopped
};

class AudioBackend {
 public:
  static constexpr int kChannels = 32;

  virtual ~AudioBackend() = default;

  [[nodiscard]] virtual std::string_view Name() const = 0;
  // Starts the clip on a free channel. When every channel is busy, the oldest voice that does
  // not loop gives way (the oldest loop, if all of them loop). Returns 0 if nothing plays.
  virtual VoiceId Play(const AudioClip& clip, const PlayParams& params) = 0;
  // Stops a voice; an unknown or finished voice is ignored.
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // True from Play until the clip's length (divided by its pitch) has passed, forever for a
  // loop, false after Stop or once a newer voice took its channel.
  [[nodiscard]] virtual bool IsPlaying(VoiceId voice) const = 0;
  // The listener's master volume, 0..1. At 0 voices still play, silently.
  virtual void SetMasterVolume(float volume) = 0;
};

enum class AudioMode {
  device,    // SDL's audio; the null back end if the device cannot be opened
  headless,  // the null back end
};

class AudioOutput {
 public:
  // Seconds for the null back end's sense of time; by default the engine's unscaled time,
  // which runs on the fixed frame time when headless (sound is not slowed by the time scale).
  using Clock = std::function<double()>;

  // Replaces the back end in use (voices of the old one end). The master volume carries over.
  static AudioBackend& Open(AudioMode mode);
  // Opens the null back end on the given clock; for tests that step time by hand.
  static AudioBackend& OpenNull(Clock clock);
  // Closes the device, if one is open; Get() afterwards gives a fresh null back end.
  static void Close();
  // The back end in use. If none is open, opens one: the device when an engine runs with a
  // window, the null back end when it runs headless or none runs.
  [[nodiscard]] static AudioBackend& Get();
};

}  // namespace hop
