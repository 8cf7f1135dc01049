#pragma once
// Animation clips: keyframed local bone rotations, a pelvis offset curve, a root-motion curve
// and named events, read from our own JSON format.
//
//   {
//     "name": "Run", "length": 0.7, "loop": true,
//     "bones": { "thighL": { "times": [0, 0.35, 0.7], "euler": [[-40, 0, 0], [20, 0, 0], ...] } },
//     "rootOffset": { "times": [...], "values": [[x, y, z], ...] },
//     "rootMotion": { "times": [...], "position": [[x, y, z], ...], "yaw": [deg, ...] },
//     "events": [ { "time": 0.17, "name": "SomPasso" } ]
//   }
//
// Bone rotations are Euler degrees [x, y, z] applied z, then x, then y (EulerDegrees), in the
// parent's space; a bone without a track stays at rest. Angles are interpolated as numbers,
// so a turn past 180° is written 190, not -170. "rootOffset" moves the pelvis from its rest
// position (character space, metres). "rootMotion" is the cumulative displacement of the
// character since the clip's start, in the character's space at the start (+z forward), with
// the cumulative yaw in degrees; only differences matter, its value at time 0 is the origin.
// Every curve is a Catmull-Rom spline through its keys (C1); in a looping clip the bone and
// offset curves wrap around (a key at "length" repeats the key at 0) while root motion
// accumulates cycle after cycle. Times are seconds, strictly increasing, within [0, length].
#include <array>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Pose.h"

namespace hop {

template <class T>
struct Curve {
  std::vector<float> times;
  std::vector<T> values;

  [[nodiscard]] bool empty() const { return times.empty(); }
  // period > 0: the curve repeats with that period; otherwise it holds its end values.
  [[nodiscard]] T Sample(float t, float period = 0.0f) const;
};

struct ClipEvent {
  float time = 0.0f;  // seconds into the clip
  std::string name;   // the method called on the animated object's components
};

// Motion of the character root: position in metres, yaw in degrees.
struct RootMotion {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;
};

class Clip {
 public:
  std::string name;
  float length = 1.0f;  // seconds, > 0
  bool loop = false;
  std::array<Curve<glm::vec3>, kBoneCount> rotations;  // Euler degrees per bone
  Curve<glm::vec3> rootOffset;
  Curve<glm::vec3> rootPosition;  // cumulative, character space at the clip's start
  Curve<float> rootYaw;           // cumulative degrees
  std::vector<ClipEvent> events;  // ordered by time

  // The pose at a time in seconds; with loop the time wraps, otherwise it clamps.
  void Sample(float time, bool loop, Pose& out) const;

  // Root motion from time t0 to t1 (seconds of play, t1 may run many cycles past t0), in the
  // character's frame at t0. Looping clips repeat their motion each cycle, turning with its
  // yaw; others stop at their end. Summing the deltas of consecutive intervals, each turned by
  // the yaw accumulated before it, gives the delta of the whole interval.
  [[nodiscard]] RootMotion Delta(float t0, float t1, bool loop) const;
  // Root motion of one whole cycle.
  [[nodiscard]] RootMotion Total() const { return Delta(0.0f, length, false); }

  // Calls fn for each event with a time in [t0, t1) of play time (see Delta).
  void EventsIn(float t0, float t1, bool loop,
                const std::function<void(const ClipEvent&)>& fn) const;

  // Reads a clip; on bad data logs "<ANIM> file: field: problem" and returns nothing.
  [[nodiscard]] static std::optional<Clip> FromJson(const nlohmann::json& json,
                                                    std::string_view file);
  // The JSON form read by FromJson (rounded to 0.01° and 0.1 mm).
  [[nodiscard]] nlohmann::json ToJson() const;

 private:
  [[nodiscard]] RootMotion CumulativeAt(float t) const;
};

}  // namespace hop
