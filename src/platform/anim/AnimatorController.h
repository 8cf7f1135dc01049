#pragma once
// Animator controllers: the parameters, states and transitions of one layer, read from JSON.
//
//   {
//     "name": "Solo",
//     "parameters": [ { "name": "Velocidade", "type": "float", "default": 0 },
//                     { "name": "JumpRight", "type": "trigger" } ],      // float|int|bool|trigger
//     "defaultState": "Idle",
//     "states": [
//       { "name": "Idle", "clip": "anim/clips/Idle.json",
//         "speed": 1, "speedParameter": "Velocidade",      // optional: speed × that float
//         "loop": true,                                    // optional: overrides the clip's flag
//         "applyRootMotion": false,                        // optional: report, never move
//         "hooks": [ { "type": "SetarIdle", "fields": { "setaIdleEntrar": true } } ],
//         "transitions": [ { "to": "Run", "conditions": [ ["Velocidade", "Greater", 0.1] ],
//                            "exitTime": 0.9, "duration": 0.2, "offset": 0 } ] },
//       { "name": "Fall", "blend": { "parameter": "VelocidadeQueda",
//         "motions": [ { "clip": "anim/clips/FallFast.json", "threshold": -10 }, ... ] } }
//     ],
//     "anyState": [ { "to": "Morre", "conditions": [ ["Morre", "If"] ], "duration": 0.1 } ]
//   }
//
// A condition is [parameter, mode] or [parameter, mode, threshold] with mode Greater, Less
// (float, int), Equals, NotEqual (int), If (bool, trigger) or IfNot (bool). A transition has
// an exit time when "exitTime" is given (normalized time of the source state; "hasExitTime":
// false switches it off again); "duration" is the cross-fade in seconds (default 0.25);
// "offset" the destination's starting normalized time. A transition from "anyState" may lead
// into the state already playing unless "canTransitionToSelf" is false. Clip paths are
// relative to assets/. Hooks name behaviour types whose state callbacks run for the state;
// "fields" are given to the hook as its reflected field values.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Clip.h"

namespace hop {

enum class ParameterType { floatValue, intValue, boolValue, trigger };
enum class ConditionMode { greater, less, equals, notEqual, ifSet, ifNot };

struct ParameterDef {
  std::string name;
  ParameterType type = ParameterType::floatValue;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct Condition {
  int parameter = -1;
  ConditionMode mode = ConditionMode::ifSet;
  float threshold = 0.0f;
};

struct Transition {
  int destination = -1;
  std::vector<Condition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1.0f;            // normalized time of the source state
  float duration = 0.25f;           // cross-fade, seconds
  float offset = 0.0f;              // normalized time the destination starts at
  bool canTransitionToSelf = true;  // any-state transitions only
};

struct Motion {
  std::shared_ptr<const Clip> clip;
  float threshold = 0.0f;  // blend position along the blend parameter
};

struct StateHook {
  std::string type;  // behaviour type name, resolved by the Animator component
  std::shared_ptr<const nlohmann::json> fields;  // field values to set; null for none
};

struct StateDef {
  std::string name;
  std::vector<Motion> motions;  // one clip, or a 1D blend ordered by threshold
  int blendParameter = -1;      // float parameter of a blend, -1 for a single clip
  float speed = 1.0f;
  int speedParameter = -1;  // float parameter multiplying speed, or -1
  bool loop = false;
  std::vector<Transition> transitions;  // tried in order
  std::vector<StateHook> hooks;
  // False: the state's root motion is reported but never moves the character, for motion
  // that game code applies itself.
  bool applyRootMotion = true;
};

// Finds a clip for a state: path relative to assets/. Returns null (after logging) on failure.
using ClipResolver = std::function<std::shared_ptr<const Clip>(const std::string& path)>;

class AnimatorController {
 public:
  std::string name;
  std::vector<ParameterDef> parameters;
  std::vector<StateDef> states;
  std::vector<Transition> anyState;  // tried before the current state's own transitions
  int defaultState = 0;

  [[nodiscard]] int FindParameter(std::string_view parameter) const;
  [[nodiscard]] int FindState(std::string_view state) const;

  // Reads a controller; on bad data logs "<ANIM> file: field: problem" and returns null.
  [[nodiscard]] static std::shared_ptr<const AnimatorController> FromJson(
      const nlohmann::json& json, std::string_view file, const ClipResolver& clips);
};

// Clips and controllers from assets/, each loaded once and shared (many runners share one).
// A clip comes from the clip pack while the pack holds its current JSON (ClipPack.h).
// Failures are logged once per path and give null.
[[nodiscard]] std::shared_ptr<const Clip> LoadClip(const std::string& path);
[[nodiscard]] std::shared_ptr<const AnimatorController> LoadAnimatorController(
    const std::string& path);
// Forgets the cache and the pack, so edited files are read again.
void ClearAnimationCache();

}  // namespace hop
