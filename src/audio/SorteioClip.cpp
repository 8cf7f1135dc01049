/*
 * Draws a random clip from a list and plays it on a source, doing nothing when either is missing.
 */
#include "audio/SorteioClip.h"

#include <fmt/format.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace hop {

std::optional<std::string> SorteiaClip(const std::vector<std::string>& clips,
                                       std::string_view dono) {
  if (clips.empty()) {
    // The key holds dono, so each owner of an empty list gets its own warning.
    LogWarningOnce(fmt::format("clips-vazios:{}", dono),
                   fmt::format("{}: no clips in the list, nothing to play", dono));
    return std::nullopt;
  }
  // Range must leave out its upper bound here: three clips give index 0, 1 or 2.
  return clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size())))];
}

void TocaSorteado(AudioSource* som, const std::vector<std::string>& clips, std::string_view dono) {
  if (!som) return;
  if (auto clip = SorteiaClip(clips, dono)) {
    som->clip = *clip;
    som->Play();
  }
}

}  // namespace hop
