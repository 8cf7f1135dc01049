#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace hop {

namespace {

std::unique_ptr<AudioBackend>& Current() {
  // The device plays clips' own samples, so the clip catalogue is made before the back end
  // and, statics ending in reverse, outlives it.
  static std::unique_ptr<AudioBackend> backend = [] {
    (void)AudioClip::Exists("");
    return std::unique_ptr<AudioBackend>();
  }();
  return backend;
}

AudioBackend& Use(std::unique_ptr<AudioBackend> backend) {
  auto& current = Current();
  current.reset();  // the device closes before it may be opened again
  current = std::move(backend);
  current->SetMasterVolume(AudioListener::volume());
  return *current;
}

}  // namespace

AudioBackend& AudioOutput::Open(AudioMode mode) {
  if (mode == AudioMode::device) {
    Current().reset();
    if (auto device = OpenSdlAudioBackend()) {
      AudioClip::SetMaking(AudioClip::Making::background);
      return Use(std::move(device));
    }
  }
  // Nothing is heard, so no sample is computed: the null back end reads lengths alone.
  AudioClip::SetMaking(AudioClip::Making::lengthsAlone);
  return OpenNull([] { return Time::unscaledTime(); });
}

AudioBackend& AudioOutput::OpenNull(Clock clock) {
  return Use(std::make_unique<NullAudioBackend>(std::move(clock)));
}

void AudioOutput::Close() {
  Current().reset();
}

AudioBackend& AudioOutput::Get() {
  if (auto& current = Current()) return *current;
  const bool window = Engine::Exists() && !Engine::Get().headless();
  return Open(window ? AudioMode::device : AudioMode::headless);
}

}  // namespace hop
