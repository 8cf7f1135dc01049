#pragma once
// The device back end on SDL's audio (internal to the audio library; use AudioOutput).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/AudioBackend.h"

namespace hop {

// Opens the audio device with AudioBackend::kChannels mixer channels; null (after a warning,
// logged once) when SDL's audio or the device cannot be opened.
[[nodiscard]] std::unique_ptr<AudioBackend> OpenSdlAudioBackend();

// One voice of the device's mixer: adds the bytes of `data` from `at` on into `out` at
// `volume` (0..128, SDL's mixing, which saturates), going round to its start when it loops.
// Returns where the voice goes on next time, or data.size() once a voice that does not loop
// has ended.
std::size_t MixVoice(std::span<std::uint8_t> out, std::span<const std::uint8_t> data,
                     std::size_t at, bool loop, int volume, std::uint16_t format);

}  // namespace hop
