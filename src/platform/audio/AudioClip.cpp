#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <memory>

#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

namespace hop {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)) {
  assert(sampleRate_ > 0 && (channels_ == 1 || channels_ == 2));
  assert(samples_.size() % channels_ == 0);
}

namespace {

// Clips by name. Made clips are held by unique_ptr so that their addresses never move.
std::map<std::string, std::unique_ptr<const AudioClip>, std::less<>>& Made() {
  static std::map<std::string, std::unique_ptr<const AudioClip>, std::less<>> clips;
  return clips;
}

bool InSynth(std::string_view name) {
  const auto catalogue = synth::Catalogue();
  return std::any_of(catalogue.begin(), catalogue.end(),
                     [&](const synth::ClipInfo& c) { return c.name == name; });
}

}  // namespace

const AudioClip* AudioClip::Get(std::string_view name) {
  auto& made = Made();
  if (auto it = made.find(name); it != made.end()) return it->second.get();
  if (std::optional<AudioClip> clip = synth::Make(name)) {
    auto owned = std::make_unique<const AudioClip>(std::move(*clip));
    const AudioClip* out = owned.get();
    made.emplace(std::string(name), std::move(owned));
    return out;
  }
  LogWarningOnce(fmt::format("audio-clip-{}", name),
                 fmt::format("<AUDIO> no audio clip named \"{}\"", name));
  return nullptr;
}

bool AudioClip::Exists(std::string_view name) {
  return Made().contains(name) || InSynth(name);
}

const AudioClip& AudioClip::Register(AudioClip clip) {
  if (Exists(clip.name())) {
    LogError("<AUDIO> an audio clip named \"{}\" already exists; the new one is ignored",
             clip.name());
    return *Get(clip.name());
  }
  std::string name = clip.name();
  auto owned = std::make_unique<const AudioClip>(std::move(clip));
  const AudioClip& out = *owned;
  Made().emplace(std::move(name), std::move(owned));
  return out;
}

std::vector<std::string> AudioClip::Names() {
  std::vector<std::string> names;
  for (const auto& [name, clip] : Made()) names.push_back(name);
  for (const synth::ClipInfo& c : synth::Catalogue()) {
    if (!Made().contains(c.name)) names.emplace_back(c.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hop
