#pragma once
// A sound emitter on an object. It plays one clip at a time with Play (restarting it if it is
// already playing), and any number of overlapping one-shots with PlayOneShot. Disabling the
// source, deactivating its object or destroying it stops everything it plays; enabling it
// with playOnAwake set plays its clip. Sound is not positional: every source is heard at its
// own volume times the listener's master volume.
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace hop {

class AudioSource : public Behaviour {
 public:
  std::string clip;         // clip name, see AudioClip::Get; empty plays nothing
  float volume = 1.0f;      // 0..1; changes apply to what is playing
  float pitch = 1.0f;       // playback rate (> 0); applies from the next Play
  bool loop = false;        // Play repeats the clip until stopped
  bool playOnAwake = true;  // play the clip whenever the source becomes enabled

  // Plays `clip` from its start. Ignored, with a warning, while the source is disabled.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // Plays another clip once, over whatever plays, at volume × volumeScale; it does not loop
  // and does not replace `clip`.
  void PlayOneShot(const std::string& clipName, float volumeScale);
  void PlayOneShot(const std::string& clipName) { PlayOneShot(clipName, 1.0f); }
  // True while the clip or any one-shot of this source is sounding (even at volume 0), or
  // while the clip waits to start until it is made.
  [[nodiscard]] bool isPlaying() const;

  bool Validate(std::string& why) const override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(TypeBuilder<AudioSource>& t);

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  [[nodiscard]] bool CanPlay(const std::string& clipName) const;

  VoiceId voice_ = 0;
  bool waiting_ = false;  // Play was asked while the clip is still being made
  std::vector<OneShot> oneShots_;
  float appliedVolume_ = 1.0f;  // the volume Update last gave the playing voices
};

}  // namespace hop
