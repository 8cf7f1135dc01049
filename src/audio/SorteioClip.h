#pragma once
// A clip drawn uniformly from a list. An empty list gives nothing and warns once per `dono`
// (the component and field that should hold clips), so a missing list shows in the log
// without flooding it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hop {

[[nodiscard]] std::optional<std::string> SorteiaClip(const std::vector<std::string>& clips,
                                                     std::string_view dono);

class AudioSource;

// Plays a clip drawn from `clips` on `som`; nothing without a source, and nothing (warned as
// above) without clips.
void TocaSorteado(AudioSource* som, const std::vector<std::string>& clips, std::string_view dono);

}  // namespace hop
