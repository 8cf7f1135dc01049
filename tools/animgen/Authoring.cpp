/*
 * Turns poses written as Euler angles into keyed clips. Bake samples a motion's pose function at
 * even steps, converts each sample with ToPose, measures its lowest point through the skeleton,
 * shifts the pelvis to the ground and stores the result as curves. SolveLeg and SolveArm edit an
 * Angles in place and read the pelvis or chest from it, so the trunk has to be final before they
 * run. The shaping functions hold no state and depend on their arguments alone.
 */
#include "Authoring.h"

#include <algorithm>
#include <cmath>

namespace hop::animgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// A bone's length is stored as its child's offset, so the thigh is measured by passing the shin
// and the shin by passing the foot.
float BoneLength(Bone child) {
  return glm::length(kHumanoid[BoneIndex(child)].restOffset);
}

// Rounding can push a cosine just past 1, where acos gives NaN; the clamp prevents that.
float AcosDegrees(float c) {
  return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

// Hip–knee–ankle (or shoulder–elbow–wrist) in the parent's y-z plane: the angle of the
// upper bone from hanging straight down, and the bend between the two bones.
struct TwoBone {
  float line = 0.0f;   // direction from root to target, x-rotation degrees
  float upper = 0.0f;  // angle between the upper bone and that line
  float bend = 0.0f;   // 180 − the inner angle at the middle joint
};

TwoBone SolveTwoBone(glm::vec3 local, float a, float b) {
  const glm::vec2 d(local.y, local.z);
  // Out-of-reach targets are pulled in to an almost straight or almost folded limb. The lower
  // bound also keeps reach above zero when the bones are equal, as it is a divisor below.
  const float reach = std::clamp(glm::length(d), std::abs(a - b) + 1e-3f, a + b - 1e-4f);
  TwoBone s;
  s.line = glm::degrees(std::atan2(-d.y, -d.x));
  s.upper = AcosDegrees((a * a + reach * reach - b * b) / (2 * a * reach));
  s.bend = 180.0f - AcosDegrees((a * a + b * b - reach * reach) / (2 * a * b));
  return s;
}

}  // namespace

Pose ToPose(const Angles& a) {
  Pose p;
  for (std::size_t i = 0; i < kBoneCount; ++i) p.local[i] = EulerDegrees(a.euler[i]);
  p.rootOffset = a.offset;
  return p;
}

// Each Euler component is mixed linearly, with no shortest-way wrap: halfway from 170 to -170 is
// 0, not 180. Keep neighbouring poses within the same turn.
Angles Mix(const Angles& a, const Angles& b, float t) {
  Angles out;
  for (std::size_t i = 0; i < kBoneCount; ++i) out.euler[i] = glm::mix(a.euler[i], b.euler[i], t);
  out.offset = glm::mix(a.offset, b.offset, t);
  return out;
}

// Thigh -3, shin 6 and foot -3 add up to 0, so the soles stay flat; z is mirrored between left and
// right.
Angles Neutral() {
  Angles a;
  a[Bone::spine] = {2, 0, 0};
  a[Bone::neck] = {3, 0, 0};
  a[Bone::head] = {-3, 0, 0};
  a[Bone::upperArmL] = {2, 0, 7};
  a[Bone::upperArmR] = {2, 0, -7};
  a[Bone::lowerArmL] = {-12, 0, 0};
  a[Bone::lowerArmR] = {-12, 0, 0};
  a[Bone::thighL] = {-3, 0, 2};
  a[Bone::thighR] = {-3, 0, -2};
  a[Bone::shinL] = {6, 0, 0};
  a[Bone::shinR] = {6, 0, 0};
  a[Bone::footL] = {-3, 0, -2};
  a[Bone::footR] = {-3, 0, 2};
  return a;
}

float Smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// The two ends must differ, as their distance is the divisor.
float Ramp(float x, float from, float to) {
  return Smooth((x - from) / (to - from));
}

// Phase counts in cycles, so 0.25 turns the sine into a cosine. Looping clips need a whole number
// of cycles to join up.
float Wave(float u, float cycles, float phase) {
  return std::sin(2.0f * kPi * (cycles * u + phase));
}

// Squaring the half sine gives zero slope at both ends, so a bump starts and stops without a jerk.
float Bump(float u, float from, float to) {
  if (u <= from || u >= to) return 0.0f;
  const float s = std::sin(kPi * (u - from) / (to - from));
  return s * s;
}

// Keys are stored in the order given, without sorting, so list them by rising u.
Periodic::Periodic(std::initializer_list<std::pair<float, float>> keys) {
  for (const auto& [u, v] : keys) {
    curve_.times.push_back(u);
    curve_.values.push_back(v);
  }
}

// Needs at least one key. Before the first and after the last the pose holds, and motion eases to
// a stop at each key in between.
Angles Keyed(float u, const std::vector<std::pair<float, Angles>>& keys) {
  if (u <= keys.front().first) return keys.front().second;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (u <= keys[i + 1].first) {
      return Mix(keys[i].second, keys[i + 1].second, Ramp(u, keys[i].first, keys[i + 1].first));
    }
  }
  return keys.back().second;
}

JointPose Joints(const Angles& a) {
  return Skeleton().Solve(ToPose(a));
}

// Overwrites just the x angles, so a sideways spread set on thigh or foot survives. The hip
// position comes from the pelvis and offset in a, which must be set beforehand.
void SolveLeg(Angles& a, bool left, glm::vec3 target, float footPitch) {
  const Bone thigh = left ? Bone::thighL : Bone::thighR;
  const Bone shin = left ? Bone::shinL : Bone::shinR;
  const Bone foot = left ? Bone::footL : Bone::footR;
  const JointPose j = Joints(a);
  const RigidTransform& hip = j[BoneIndex(thigh)];
  const glm::quat pelvis = j[BoneIndex(Bone::pelvis)].rotation;
  const TwoBone s = SolveTwoBone(glm::inverse(pelvis) * (target - hip.position), BoneLength(shin),
                                 BoneLength(foot));
  a[thigh].x = s.line - s.upper;  // knee ahead of the line
  a[shin].x = s.bend;
  // The x angles add up along the chain, so this leaves the total at footPitch: pelvis 0, thigh
  // -45 and shin 90 give a flat foot at -45. Turns about y or z are not counted.
  a[foot].x = footPitch - a[Bone::pelvis].x - a[thigh].x - a[shin].x;
}

void SolveArm(Angles& a, bool left, glm::vec3 target) {
  const Bone upper = left ? Bone::upperArmL : Bone::upperArmR;
  const Bone lower = left ? Bone::lowerArmL : Bone::lowerArmR;
  const Bone hand = left ? Bone::handL : Bone::handR;
  const JointPose j = Joints(a);
  const glm::quat chest = j[BoneIndex(Bone::chest)].rotation;
  const TwoBone s = SolveTwoBone(glm::inverse(chest) * (target - j[BoneIndex(upper)].position),
                                 BoneLength(lower), BoneLength(hand));
  a[upper].x = s.line + s.upper;  // elbow behind the line
  a[lower].x = -s.bend;
}

// Feet are measured for every contact value, Contact::none included; the other body parts join for
// body alone, as spheres around joints.
float LowestPoint(const Pose& pose, Contact contact) {
  const JointPose j = Skeleton().Solve(pose);
  auto at = [&](Bone b) { return j[BoneIndex(b)]; };
  auto point = [&](Bone b, glm::vec3 local) {
    const RigidTransform t = at(b);
    return t.position + t.rotation * local;
  };
  float lowest = 1e9f;
  auto take = [&](glm::vec3 p, float radius) { lowest = std::min(lowest, p.y - radius); };
  for (Bone foot : {Bone::footL, Bone::footR}) {
    take(point(foot, {0, -0.05f, -0.05f}), 0.0f);  // heel
    take(point(foot, {0, -0.05f, 0.16f}), 0.0f);   // toes
  }
  if (contact != Contact::body) return lowest;
  take(at(Bone::pelvis).position, 0.11f);
  take(at(Bone::spine).position, 0.11f);
  take(at(Bone::chest).position, 0.12f);
  take(0.5f * (at(Bone::chest).position + at(Bone::neck).position), 0.12f);
  take(point(Bone::head, {0, 0.10f, 0}), 0.11f);
  for (Bone b : {Bone::lowerArmL, Bone::lowerArmR}) take(at(b).position, 0.045f);
  for (Bone b : {Bone::handL, Bone::handR}) take(point(b, {0, -0.07f, 0}), 0.04f);
  for (Bone b : {Bone::thighL, Bone::thighR}) take(at(b).position, 0.08f);
  for (Bone b : {Bone::shinL, Bone::shinR}) take(at(b).position, 0.06f);
  return lowest;
}

Clip Bake(const Motion& m) {
  Clip clip;
  clip.name = m.name;
  clip.length = m.length;
  clip.loop = m.loop;
  clip.events = m.events;
  // There are n steps and n + 1 keys, both ends included: 4 s at 10 keys per second gives 41 keys.
  const int n = std::max(2, static_cast<int>(std::lround(m.length * m.keysPerSecond)));
  std::array<Curve<glm::vec3>, kBoneCount> tracks;
  Curve<glm::vec3> offsets;
  for (int i = 0; i <= n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n);
    const float t = u * m.length;
    Angles a = m.pose(u);
    if (m.contact != Contact::none) {
      const float w = m.groundWeight ? m.groundWeight(u) : 1.0f;
      // The lowest point already includes the current offset, so subtracting it gives the height
      // that puts it on 0: offset -0.025 with lowest 0.01 becomes -0.035.
      const float grounded = a.offset.y - LowestPoint(ToPose(a), m.contact);
      a.offset.y = glm::mix(a.offset.y, grounded, w);
    }
    // Added after grounding, which would otherwise cancel the lift.
    if (m.lift) a.offset.y += m.lift(u);
    for (std::size_t b = 0; b < kBoneCount; ++b) {
      tracks[b].times.push_back(t);
      tracks[b].values.push_back(a.euler[b]);
    }
    offsets.times.push_back(t);
    offsets.values.push_back(a.offset);
    if (m.rootPosition) {
      clip.rootPosition.times.push_back(t);
      clip.rootPosition.values.push_back(m.rootPosition(u));
    }
    if (m.rootYaw) {
      clip.rootYaw.times.push_back(t);
      clip.rootYaw.values.push_back(m.rootYaw(u));
    }
  }
  // A curve that never moves needs one key; one that stays at rest needs none.
  auto prune = [](Curve<glm::vec3>& c) {
    const glm::vec3 first = c.values.front();
    // Compared with the first key and not the neighbour, so a slow drift still counts as movement.
    const bool constant = std::all_of(c.values.begin(), c.values.end(),
                                      [&](glm::vec3 v) { return glm::length(v - first) < 1e-4f; });
    if (!constant) return;
    if (glm::length(first) < 1e-4f) {
      c = {};
    } else {
      c.times.resize(1);
      c.values.resize(1);
    }
  };
  for (std::size_t b = 0; b < kBoneCount; ++b) {
    prune(tracks[b]);
    clip.rotations[b] = std::move(tracks[b]);
  }
  prune(offsets);
  clip.rootOffset = std::move(offsets);
  return clip;
}

}  // namespace hop::animgen
