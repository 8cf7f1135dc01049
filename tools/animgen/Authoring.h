#pragma once
// Tools for writing the game's clips as code: poses as Euler angles per bone, smooth
// pose-to-pose keys, periodic curves, two-bone IK for legs and arms, and the baking of a
// parametric motion into a Clip (with its pelvis set on the ground where the motion asks).
//
// Angle conventions of the humanoid (bone rotations relative to the parent, degrees):
//   thigh x: − lifts the leg forward, + swings it back;  shin x: + bends the knee
//   foot x:  + points the toes down;                     z on a left limb: + lifts it outward
//   upperArm x: − raises the arm forward, + back;        lowerArm x: − bends the elbow
//   spine/chest x: + leans forward, − arches back;       spine/chest y: + turns toward +x
//   neck/head x: + looks down;  head y: + turns toward the character's left (+x)
//   pelvis: turns the whole body (legs included) — lying down, leaning with the legs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/Clip.h"

namespace hop::animgen {

struct Angles {
  std::array<glm::vec3, kBoneCount> euler{};
  glm::vec3 offset{0.0f};  // pelvis offset; its y is replaced where the motion is grounded

  glm::vec3& operator[](Bone b) { return euler[BoneIndex(b)]; }
  const glm::vec3& operator[](Bone b) const { return euler[BoneIndex(b)]; }
};

[[nodiscard]] Pose ToPose(const Angles& a);
[[nodiscard]] Angles Mix(const Angles& a, const Angles& b, float t);

// A relaxed stand: arms a little away from the body, elbows and knees soft.
[[nodiscard]] Angles Neutral();

[[nodiscard]] float Smooth(float x);                      // smoothstep on [0, 1], clamped
[[nodiscard]] float Ramp(float x, float from, float to);  // Smooth((x - from) / (to - from))
[[nodiscard]] float Wave(float u, float cycles, float phase = 0.0f);  // sin 2π(cycles·u + phase)
// Bump rising from 0 at `from` to 1 in the middle and back to 0 at `to`.
[[nodiscard]] float Bump(float u, float from, float to);

// A smooth periodic curve through (u, value) keys with u in [0, 1).
class Periodic {
 public:
  Periodic(std::initializer_list<std::pair<float, float>> keys);
  [[nodiscard]] float operator()(float u) const { return curve_.Sample(u, 1.0f); }

 private:
  Curve<float> curve_;
};

// Pose-to-pose: smoothstep from each key pose to the next (keys ordered by u).
[[nodiscard]] Angles Keyed(float u, const std::vector<std::pair<float, Angles>>& keys);

// Places an ankle at `target` (character space) by bending hip and knee in the pelvis's
// sagittal plane, then turns the foot to `footPitch` degrees in the world (0 = flat).
void SolveLeg(Angles& a, bool left, glm::vec3 target, float footPitch = 0.0f);
// Places a hand's wrist at `target` by turning shoulder and elbow in the chest's sagittal
// plane (elbow behind).
void SolveArm(Angles& a, bool left, glm::vec3 target);

// Character-space joint positions of a pose.
[[nodiscard]] JointPose Joints(const Angles& a);

enum class Contact {
  none,  // the offset is used as written (in the air)
  feet,  // the lowest point of the feet rests on y = 0
  body,  // the lowest point of any body part rests on y = 0 (lying, kneeling)
};

struct Motion {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  float keysPerSecond = 24.0f;
  std::function<Angles(float u)> pose;  // u: 0 to 1 over the clip
  Contact contact = Contact::none;
  std::function<float(float u)> groundWeight;      // 1 (default): grounded, 0: as written
  std::function<float(float u)> lift;              // metres added after grounding
  std::function<glm::vec3(float u)> rootPosition;  // cumulative root motion
  std::function<float(float u)> rootYaw;           // cumulative degrees
  std::vector<ClipEvent> events;
};

[[nodiscard]] Clip Bake(const Motion& m);

// Lowest point of the body parts named by `contact`, character space.
[[nodiscard]] float LowestPoint(const Pose& pose, Contact contact);

}  // namespace hop::animgen
