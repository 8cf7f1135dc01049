/*
 * Stores the clamped volume before Get, because a back end opened there reads it.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/audio/AudioBackend.h"

namespace hop {

void AudioListener::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  AudioOutput::Get().SetMasterVolume(volume_);
}

}  // namespace hop
