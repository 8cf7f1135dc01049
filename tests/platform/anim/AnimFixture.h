#pragma once
// Small clips and controllers written inline, for state-machine tests.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/AnimatorController.h"

namespace hop::test {

// A clip holding the spine pitched by `pitch` degrees, moving forward at `speed` m/s.
inline nlohmann::json HoldClip(const std::string& name, float length, bool loop, float pitch,
                               float speed = 0.0f) {
  nlohmann::json j = {{"name", name},
                      {"length", length},
                      {"loop", loop},
                      {"bones", {{"spine", {{"times", {0}}, {"euler", {{pitch, 0, 0}}}}}}}};
  if (speed != 0.0f) {
    j["rootMotion"] = {{"times", {0, length}}, {"position", {{0, 0, 0}, {0, 0, speed * length}}}};
  }
  return j;
}

// Resolves clip paths against a map of inline clips.
struct ClipSet {
  std::map<std::string, std::shared_ptr<const Clip>> clips;

  void Add(const nlohmann::json& clip) {
    clips[clip["name"].get<std::string>()] =
        std::make_shared<const Clip>(*Clip::FromJson(clip, clip["name"].get<std::string>()));
  }
  [[nodiscard]] ClipResolver Resolver() const {
    return [this](const std::string& path) -> std::shared_ptr<const Clip> {
      auto it = clips.find(path);
      return it == clips.end() ? nullptr : it->second;
    };
  }
};

}  // namespace hop::test
