#pragma once
// The game's own sounds: every effect and music loop is computed here from oscillators,
// envelopes, noise and filters; there are no sample files. Output is deterministic (the same
// bytes on every call and every run), peaks at or below -1 dBFS, and the music loops are
// rendered circularly so that a loop's end runs into its start without a click.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace hop::synth {

constexpr int kSampleRate = 44100;  // Hz, every clip

struct ClipInfo {
  std::string_view name;
  bool loop;           // a music loop (stereo, seamless); otherwise a one-shot effect (mono)
  std::size_t frames;  // its length, known without making it (a test holds it to the maker)
  [[nodiscard]] int channels() const { return loop ? 2 : 1; }
};

// Every clip the synthesiser makes, in catalogue order.
[[nodiscard]] std::span<const ClipInfo> Catalogue();

// Makes the named clip afresh; nothing when the name is not in the catalogue.
[[nodiscard]] std::optional<AudioClip> Make(std::string_view name);

}  // namespace hop::synth
