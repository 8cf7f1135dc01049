#pragma once
// The device back end on SDL2_mixer (internal to the audio library; use AudioOutput).
#include <memory>

#include "platform/audio/AudioBackend.h"

namespace hop {

// Opens the audio device with AudioBackend::kChannels mixer channels; null (after a warning,
// logged once) when SDL's audio or the mixer cannot be opened.
[[nodiscard]] std::unique_ptr<AudioBackend> OpenSdlMixerBackend();

}  // namespace hop
