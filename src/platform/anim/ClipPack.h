#pragma once
// The compact form of the clips: the floats of every clip in one binary file, made by the
// build from the clips' JSON (tools/clippack) and read at start-up in one go, with no text to
// parse. The JSON stays the one form anyone edits; the pack is only ever made from it.
//
// Each clip in a pack carries the size and a hash of the JSON it was made from, and is used
// only while that file is unchanged: an edited clip is read from its JSON until the next
// build. A pack that is cut short, of another version or with a clip that breaks the rules of
// Clip.h is not used at all. LoadClip (AnimatorController.h) is the one way to get a clip; it
// asks the pack first.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Clip.h"

namespace hop {

// Where LoadClip looks for the pack: under the assets root, where an installed game keeps it.
inline constexpr std::string_view kClipPackPath = "anim/clips.pack";

struct ClipPackSource {
  std::string path;    // under assets/ ("anim/clips/Run.json")
  std::string json;    // the file's bytes, as read
  const Clip* clip{};  // what it reads as
};

class ClipPack {
 public:
  // The bytes of a pack holding the clips, in order.
  [[nodiscard]] static std::string Write(const std::vector<ClipPackSource>& clips);
  // A pack from its bytes; nullopt, with the reason in `why`, for anything but a whole pack
  // of this version whose every clip keeps the rules.
  [[nodiscard]] static std::optional<ClipPack> Read(std::string_view bytes, std::string& why);
  // The pack the game reads: the assets root's, else the one its build made. nullopt, with
  // the reason in `why` (empty when there is simply none), when there is no usable pack.
  [[nodiscard]] static std::optional<ClipPack> Load(std::string& why);

  // The clip made from the file at `path` when `json` is still that file's content.
  [[nodiscard]] std::optional<Clip> Find(const std::string& path, std::string_view json) const;
  [[nodiscard]] std::size_t size() const { return clips_.size(); }

 private:
  struct Entry {
    std::uint64_t sourceBytes = 0;
    std::uint64_t sourceHash = 0;
    Clip clip;
  };
  std::map<std::string, Entry, std::less<>> clips_;
};

}  // namespace hop
