/*
 * Builds the character's clips from code. Each motion function fills a Motion with callbacks over
 * u from 0 to 1, and MakeClips passes each one to Bake, which samples them into curves. Poses set
 * pelvis and trunk first, and where feet or hands must stay put they solve the limbs after that,
 * often on a copy whose legs are then blended back in. IdlePose(0) and SetOff serve as shared
 * start and end poses that let clips join, so a change to either alters many clips.
 */
#include "Motions.h"

#include <cmath>

#include "Authoring.h"

namespace hop::animgen {

namespace {

using B = Bone;

// Where the ankles stand in a relaxed stance (character space).
constexpr glm::vec3 kAnkleL{0.12f, 0.05f, 0.0f};
// Ankle height 0.05 equals the sole depth that LowestPoint uses for heel and toes, so a flat foot
// on this target has its sole on y = 0.
constexpr glm::vec3 kAnkleR{-0.12f, 0.05f, 0.0f};

// Call this after the pelvis angles and offset are set, since the hips are read from them. Any
// later change to those moves the feet off their targets, and the solve has to be repeated.
void PlantFeet(Angles& a, glm::vec3 left = kAnkleL, glm::vec3 right = kAnkleR, float pitchL = 0.0f,
               float pitchR = 0.0f) {
  SolveLeg(a, true, left, pitchL);
  SolveLeg(a, false, right, pitchR);
}

// Mixes only the listed bones of b into a.
void MixBones(Angles& a, const Angles& b, float t, std::initializer_list<Bone> bones) {
  // Changes a in place: 0 leaves a bone alone and 1 replaces it. All three angles are mixed, so a
  // bone's sideways spread is blended along with its bend.
  for (Bone bone : bones) a[bone] = glm::mix(a[bone], b[bone], t);
}

constexpr std::initializer_list<Bone> kLegs = {B::thighL, B::shinL, B::footL,
                                               B::thighR, B::shinR, B::footR};
// Includes the hands, so blending the arms also takes over the wrist angles of the other pose.
constexpr std::initializer_list<Bone> kArms = {B::upperArmL, B::lowerArmL, B::handL,
                                               B::upperArmR, B::lowerArmR, B::handR};

// ---------------------------------------------------------------------------------------
// Standing

// One breath and one slow weight shift per cycle; feet stay put.
Angles IdlePose(float u) {
  // Every wave runs a whole number of cycles, so u = 0 and u = 1 give the same pose and the loop
  // closes. Other motions take u = 0 as their standing pose.
  Angles a = Neutral();
  const float breath = Wave(u, 1.0f);
  // A quarter-cycle phase makes this a cosine: at u = 0 the sway is at its full 1 while the breath
  // is at 0, so the standing pose is slightly off centre, with offset x 0.018.
  const float sway = Wave(u, 1.0f, 0.25f);
  a.offset = {0.018f * sway, -0.025f + 0.004f * breath, 0.0f};
  a[B::pelvis] = {0.0f, 2.0f * sway, -1.2f * sway};
  a[B::spine] += glm::vec3(0.5f * breath, -1.5f * sway, 1.5f * sway);
  a[B::chest] += glm::vec3(-1.5f * breath, 0.0f, 0.5f * sway);
  a[B::neck] += glm::vec3(1.0f * breath, 0.0f, 0.0f);
  a[B::head] += glm::vec3(1.5f * Wave(u, 2.0f, 0.1f), 4.0f * Wave(u, 1.0f, 0.6f), -1.0f * sway);
  a[B::upperArmL] += glm::vec3(2.0f * Wave(u, 1.0f, 0.4f), 0.0f, 1.2f * breath);
  a[B::upperArmR] += glm::vec3(2.0f * Wave(u, 1.0f, 0.45f), 0.0f, -1.2f * breath);
  a[B::lowerArmL].x -= 2.0f * Wave(u, 1.0f, 0.5f);
  a[B::lowerArmR].x -= 2.0f * Wave(u, 1.0f, 0.55f);
  a[B::thighL].z = 2.0f - 1.2f * sway;
  a[B::thighR].z = -2.0f - 1.2f * sway;
  // Comes last because the pelvis has just moved. The lowered pelvis against fixed ankles is what
  // bends the knees, and the thigh z values set above survive the solve.
  PlantFeet(a);
  return a;
}

Motion Idle() {
  Motion m{.name = "Idle", .length = 4.0f, .loop = true, .keysPerSecond = 10.0f};
  m.pose = IdlePose;
  // Bake corrects the pelvis height so that the lowest foot point is on the ground, covering the
  // small errors left by the turned pelvis.
  m.contact = Contact::feet;
  return m;
}

// Looks over one shoulder, then the other.
Motion IdleLook() {
  Motion m{.name = "IdleLook", .length = 3.2f, .keysPerSecond = 12.0f};
  m.pose = [](float u) {
    Angles a = IdlePose(u);
    // Two separate bumps: 42 degrees to the left at u = 0.26, then 38 to the right at u = 0.73,
    // with a short rest between. At the first peak the neck adds 12.6, the chest 10.5 and the
    // spine 4.2 to the head's turn.
    const float look = 42.0f * Bump(u, 0.06f, 0.46f) - 38.0f * Bump(u, 0.52f, 0.94f);
    a[B::head].y += look;
    a[B::head].x -= 0.12f * std::abs(look);  // a glance up and around
    a[B::neck].y += 0.3f * look;
    a[B::chest].y += 0.25f * look;
    a[B::spine].y += 0.1f * look;
    a[B::upperArmL].z += 0.08f * std::max(look, 0.0f);
    PlantFeet(a);
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

// Reaches both arms up, leans back, then shakes the arms loose.
Motion IdleStretch() {
  Motion m{.name = "IdleStretch", .length = 3.6f, .keysPerSecond = 14.0f};
  m.pose = [](float u) {
    Angles a = IdlePose(u);
    // Rises by 0.35, holds at 1 until 0.55 and is back to 0 at 0.75, because the product of a
    // rising and a falling ramp makes a plateau. The shake starts at 0.7, just before the arms are
    // fully down.
    const float up = Ramp(u, 0.08f, 0.35f) * (1.0f - Ramp(u, 0.55f, 0.75f));
    const float shake = Bump(u, 0.7f, 0.97f);
    a[B::upperArmL] = glm::mix(a[B::upperArmL], glm::vec3(-168, 0, 22), up);
    a[B::upperArmR] = glm::mix(a[B::upperArmR], glm::vec3(-168, 0, -22), up);
    a[B::lowerArmL].x = glm::mix(a[B::lowerArmL].x, -4.0f, up);
    a[B::lowerArmR].x = glm::mix(a[B::lowerArmR].x, -4.0f, up);
    a[B::spine].x -= 7.0f * up;
    a[B::chest].x -= 7.0f * up;
    a[B::head].x -= 14.0f * up;
    a.offset.y += 0.02f * up;  // up on the toes
    a[B::upperArmL].x += 10.0f * shake * Wave(u, 9.0f);
    a[B::upperArmR].x += 10.0f * shake * Wave(u, 9.0f, 0.3f);
    a[B::chest].y += 6.0f * shake * Wave(u, 4.5f);
    const float toes = 22.0f * up;
    // Pitching the foot 22 degrees puts the toes about 0.106 below the ankle, while the ankle
    // target is raised to just 0.08. The toes would end near -0.026, and grounding in Bake lifts
    // the whole body by that much.
    PlantFeet(a, kAnkleL + glm::vec3(0, 0.03f * up, 0), kAnkleR + glm::vec3(0, 0.03f * up, 0), toes,
              toes);
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

// ---------------------------------------------------------------------------------------
// Running

struct RunStyle {
  const char* name;
  float length;    // seconds per cycle (two steps)
  float speed;     // root motion, m/s
  float thighMid;  // hip swing centre and amplitude, degrees
  float thighAmp;
  float kneeSwing;  // knee bend at the top of the swing
  float lean;       // trunk lean
  float armSwing;   // shoulder swing per degree of hip swing
  // Elbow angle before the forward swing closes it further; more negative bends it more. Neither
  // this nor armSwing is read when cheer is set.
  float elbow;
  float flight;  // pelvis rise between steps, metres
  bool cheer;    // arms up and waving instead of pumping
};

// Legs are written directly as angles, with no foot targets, so the contact height comes from the
// grounding in Bake. Both legs share the same curves, and the arms are derived from the thighs.
Angles RunPose(float u, const RunStyle& s) {
  Angles a = Neutral();
  // Knee bend over one leg's cycle, which starts at foot strike: a small give under load at 0.13,
  // straighter at toe-off, then the large swing bend at 0.62. For the jog, kneeSwing 80 gives 80
  // there and 28 at 0.85.
  const Periodic knee{{0.0f, 20.0f},
                      {0.13f, 38.0f},
                      {0.36f, 18.0f},
                      {0.62f, s.kneeSwing},
                      {0.85f, 0.35f * s.kneeSwing},
                      {0.95f, 12.0f}};
  const Periodic foot{{0.0f, -8.0f}, {0.15f, -5.0f}, {0.36f, 28.0f},
                      {0.5f, 30.0f}, {0.75f, 5.0f},  {0.92f, -12.0f}};
  auto thigh = [&](float p) {
    // The cosine peaks at p = 0.86, where the thigh is furthest forward, and half a cycle later at
    // 0.36 it is furthest back. The jog runs from -38 to 14 degrees.
    return s.thighMid - s.thighAmp * std::cos(2.0f * 3.14159265f * (p - 0.86f));
  };
  const float pl = u;
  // The right leg is half a cycle behind, wrapped into 0 to 1: u = 0.75 gives 0.25.
  const float pr = std::fmod(u + 0.5f, 1.0f);
  a[B::thighL] = {thigh(pl), 0.0f, 3.0f};
  a[B::thighR] = {thigh(pr), 0.0f, -3.0f};
  a[B::shinL].x = knee(pl);
  a[B::shinR].x = knee(pr);
  a[B::footL].x = foot(pl);
  a[B::footR].x = foot(pr);
  // Follows the difference between the thighs, at most about 6.2 degrees for the jog. Spine and
  // chest take back 1.3 times the pelvis turn, so the shoulders go the opposite way by 0.3, and
  // the neck then cancels that.
  const float twist = 0.12f * (a[B::thighL].x - a[B::thighR].x);
  a[B::pelvis] = {3.0f, twist, 2.5f * Wave(u, 1.0f)};
  a[B::spine] = {s.lean, -0.4f * twist, -1.5f * Wave(u, 1.0f)};
  a[B::chest] = {0.4f * s.lean, -0.9f * twist, 0.0f};
  a[B::neck] = {-0.5f * s.lean, 0.3f * twist, 0.0f};
  a[B::head] = {-0.3f * s.lean + 2.0f * Wave(u, 2.0f, 0.1f), 0.4f * twist, 0.0f};
  if (s.cheer) {
    a[B::upperArmL] = {-160.0f + 8.0f * Wave(u, 2.0f), 0.0f, 24.0f + 12.0f * Wave(u, 1.0f)};
    a[B::upperArmR] = {-160.0f + 8.0f * Wave(u, 2.0f, 0.2f), 0.0f, -24.0f + 12.0f * Wave(u, 1.0f)};
    a[B::lowerArmL].x = -20.0f;
    a[B::lowerArmR].x = -20.0f;
  } else {
    // Each arm swings against the leg of its side; the elbow closes as the arm comes forward.
    const float armL = -12.0f - s.armSwing * (a[B::thighL].x - s.thighMid);
    const float armR = -12.0f - s.armSwing * (a[B::thighR].x - s.thighMid);
    a[B::upperArmL] = {armL, 0.0f, 10.0f};
    a[B::upperArmR] = {armR, 0.0f, -10.0f};
    // The min lets only a forward arm close the elbow. In the jog a thigh fully back at 14 puts
    // the arm at -32.8, so the elbow goes from -75 to about -79.2; behind the body it stays at
    // -75.
    a[B::lowerArmL].x = s.elbow + 0.2f * std::min(armL + 12.0f, 0.0f);
    a[B::lowerArmR].x = s.elbow + 0.2f * std::min(armR + 12.0f, 0.0f);
    a[B::handL].x = -10.0f;
    a[B::handR].x = -10.0f;
  }
  return a;
}

Motion Run(const RunStyle& s) {
  Motion m{.name = s.name, .length = s.length, .loop = true, .keysPerSecond = 40.0f};
  // Captures the style by value, so the callback does not depend on the caller's argument staying
  // alive.
  m.pose = [s](float u) { return RunPose(u, s); };
  m.contact = Contact::feet;
  // Both feet leave the ground between toe-off (0.36) and the other foot's strike (0.5).
  m.lift = [s](float u) { return s.flight * (Bump(u, 0.36f, 0.5f) + Bump(u, 0.86f, 1.0f)); };
  // Root motion is linear in u for constant speed: the jog covers 2.6 x 0.76 = 1.976 m per cycle.
  m.rootPosition = [s](float u) { return glm::vec3(0.0f, 0.0f, s.speed * s.length * u); };
  // Event times are in seconds, not in u. They fall on the two foot strikes, left at 0 and right
  // half a cycle later, which is 0.38 s in the jog.
  m.events = {{0.0f, "SomPasso"}, {0.5f * s.length, "SomPasso"}};
  return m;
}

// Values are matched to the RunStyle fields by position, so adding or moving a field there means
// updating every style here.
constexpr RunStyle kJog{"Jog", 0.76f, 2.6f, -12.0f, 26.0f, 80.0f, 6.0f, 0.8f, -75.0f, 0.02f, false};
constexpr RunStyle kRun{"Run", 0.70f, 4.5f,   -18.0f, 38.0f, 112.0f,
                        11.0f, 0.95f, -88.0f, 0.045f, false};
// The arms come from the cheer branch, so the 0 and -20 given for arm swing and elbow have no
// effect.
constexpr RunStyle kRunCheer{"RunCheer", 0.72f, 4.2f,   -16.0f, 34.0f, 100.0f,
                             4.0f,       0.0f,  -20.0f, 0.04f,  true};

// ---------------------------------------------------------------------------------------
// Jumping, falling, landing

// Crouch (to 0.3), launch (0.3–0.45, the push to apply in that window), tuck (to 0.65),
// open up for the fall (to 1).
Motion Jump() {
  Motion m{.name = "Jump", .length = 0.9f, .keysPerSecond = 40.0f};
  m.pose = [](float u) {
    Angles stand = IdlePose(0.0f);
    Angles crouch = Neutral();
    // No leg angles are set for the crouch: dropping the pelvis 0.30 while PlantFeet holds the
    // ankles is what folds the knees.
    crouch.offset = {0.0f, -0.30f, -0.06f};
    crouch[B::spine] = {30, 0, 0};
    crouch[B::chest] = {8, 0, 0};
    crouch[B::neck] = {-14, 0, 0};
    crouch[B::head] = {-10, 0, 0};
    crouch[B::upperArmL] = {52, 0, 12};
    crouch[B::upperArmR] = {52, 0, -12};
    crouch[B::lowerArmL] = {-22, 0, 0};
    crouch[B::lowerArmR] = {-22, 0, 0};
    Angles launch = Neutral();
    launch.offset = {0.0f, 0.04f, 0.04f};
    launch[B::spine] = {-4, 0, 0};
    launch[B::chest] = {-6, 0, 0};
    launch[B::head] = {-12, 0, 0};
    launch[B::upperArmL] = {-150, 0, 20};
    launch[B::upperArmR] = {-150, 0, -20};
    launch[B::lowerArmL] = {-18, 0, 0};
    launch[B::lowerArmR] = {-18, 0, 0};
    Angles tuck = Neutral();
    tuck[B::spine] = {22, 0, 0};
    tuck[B::head] = {6, 0, 0};
    tuck[B::upperArmL] = {-72, 0, 26};
    tuck[B::upperArmR] = {-72, 0, -26};
    tuck[B::lowerArmL] = {-55, 0, 0};
    tuck[B::lowerArmR] = {-55, 0, 0};
    tuck[B::thighL] = {-98, 0, 6};
    tuck[B::thighR] = {-92, 0, -6};
    tuck[B::shinL] = {118, 0, 0};
    tuck[B::shinR] = {112, 0, 0};
    tuck[B::footL] = {20, 0, 0};
    tuck[B::footR] = {20, 0, 0};
    // Starts from the tuck, so the head and foot angles not set below carry over unchanged.
    Angles open = tuck;
    open[B::spine] = {8, 0, 0};
    open[B::upperArmL] = {-65, 0, 55};
    open[B::upperArmR] = {-65, 0, -55};
    open[B::lowerArmL] = {-30, 0, 0};
    open[B::lowerArmR] = {-30, 0, 0};
    open[B::thighL] = {-42, 0, 8};
    open[B::thighR] = {-30, 0, -8};
    open[B::shinL] = {55, 0, 0};
    open[B::shinR] = {45, 0, 0};
    Angles a =
        Keyed(u, {{0.0f, stand}, {0.3f, crouch}, {0.43f, launch}, {0.65f, tuck}, {1.0f, open}});
    // On the ground the feet stay planted, rising onto the toes for the push.
    const float planted = 1.0f - Ramp(u, 0.42f, 0.52f);
    // Solves the legs on a copy, because PlantFeet overwrites them, and then blends them over the
    // keyed legs. The weight is 1 up to u = 0.42 and reaches 0 at 0.52, when the tuck takes over;
    // after that the solve is skipped.
    if (planted > 0.0f) {
      Angles legs = a;
      // Heels rise to 38 degrees between the crouch and the launch, and the ankle targets climb
      // 0.06 over the same span so the push ends on the toes.
      const float toes = 38.0f * Ramp(u, 0.3f, 0.43f);
      const glm::vec3 up(0.0f, 0.06f * Ramp(u, 0.3f, 0.43f), 0.0f);
      PlantFeet(legs, kAnkleL + up, kAnkleR + up, toes, toes);
      MixBones(a, legs, planted, kLegs);
    }
    return a;
  };
  m.contact = Contact::feet;
  // Grounding fades out as the feet leave. At full weight it would hold the raised feet of the
  // tuck at y = 0 by pulling the pelvis down. The clip has no root motion, so the rise itself has
  // to come from whoever plays it.
  m.groundWeight = [](float u) { return 1.0f - Ramp(u, 0.42f, 0.5f); };
  return m;
}

struct FallStyle {
  const char* name;
  float length;
  float armPitch, armPitchAmp, armSpread, armSpreadAmp;
  float thigh, thighAmp, knee, kneeAmp;
  float arch;  // trunk: − arches back
  float head;
};

// Flailing: arms wave around the shoulders and the legs pedal, each limb a little out of
// step with the others.
Motion Fall(const FallStyle& s) {
  // No contact is set, so the pelvis offset stays at zero and nothing is pulled to the ground; the
  // clip supplies no downward travel. Whole cycles throughout let it loop.
  Motion m{.name = s.name, .length = s.length, .loop = true, .keysPerSecond = 36.0f};
  m.pose = [s](float u) {
    Angles a = Neutral();
    a[B::upperArmL] = {s.armPitch + s.armPitchAmp * Wave(u, 1.0f), -15.0f * Wave(u, 1.0f, 0.1f),
                       s.armSpread + s.armSpreadAmp * Wave(u, 1.0f, 0.25f)};
    // Runs 0.55 of a cycle from the left arm, not exactly half, so the two never mirror each
    // other. The spread and the y turn change sign for the right side.
    a[B::upperArmR] = {s.armPitch + s.armPitchAmp * Wave(u, 1.0f, 0.55f),
                       15.0f * Wave(u, 1.0f, 0.65f),
                       -s.armSpread - s.armSpreadAmp * Wave(u, 1.0f, 0.8f)};
    a[B::lowerArmL].x = -35.0f + 25.0f * Wave(u, 2.0f);
    a[B::lowerArmR].x = -35.0f + 25.0f * Wave(u, 2.0f, 0.4f);
    a[B::handL].x = -20.0f * Wave(u, 2.0f, 0.2f);
    a[B::handR].x = -20.0f * Wave(u, 2.0f, 0.7f);
    a[B::thighL] = {s.thigh + s.thighAmp * Wave(u, 1.0f, 0.1f), 0.0f, 10.0f};
    a[B::thighR] = {s.thigh + s.thighAmp * Wave(u, 1.0f, 0.6f), 0.0f, -10.0f};
    a[B::shinL].x = s.knee + s.kneeAmp * Wave(u, 1.0f, 0.35f);
    a[B::shinR].x = s.knee + s.kneeAmp * Wave(u, 1.0f, 0.85f);
    a[B::footL].x = 15.0f + 10.0f * Wave(u, 1.0f, 0.5f);
    a[B::footR].x = 15.0f + 10.0f * Wave(u, 1.0f);
    a[B::spine] = {s.arch, 4.0f * Wave(u, 1.0f, 0.3f), 3.0f * Wave(u, 1.0f)};
    a[B::chest] = {0.5f * s.arch, 6.0f * Wave(u, 1.0f, 0.45f), 0.0f};
    a[B::head] = {s.head, 10.0f * Wave(u, 1.0f, 0.2f), 0.0f};
    return a;
  };
  return m;
}

// Rising (a tucked float), falling (arms and legs waving), falling fast (wild flailing).
constexpr FallStyle kFallRise{"FallRise", 1.2f,  -115.0f, 15.0f, 50.0f, 8.0f,
                              -58.0f,     10.0f, 80.0f,   10.0f, 12.0f, -8.0f};
// With these values the arm pitch swings between -150 and -40 and the spread between 48 and 92
// degrees, once every 0.9 s.
constexpr FallStyle kFall{"Fall", 0.9f,  -95.0f, 55.0f, 70.0f, 22.0f,
                          -35.0f, 28.0f, 60.0f,  28.0f, -8.0f, 10.0f};
// A shorter cycle and wider swings: the arm pitch covers -185 to -35 in 0.6 s.
constexpr FallStyle kFallFast{"FallFast", 0.6f,  -110.0f, 75.0f, 92.0f,  32.0f,
                              -30.0f,     40.0f, 55.0f,   40.0f, -16.0f, 16.0f};

// Feet strike, the knees soak it up deep, and the body rises back to standing.
Motion Land() {
  Motion m{.name = "Land", .length = 0.7f, .keysPerSecond = 40.0f};
  m.pose = [](float u) {
    Angles air = Neutral();
    air[B::upperArmL] = {-90, 0, 60};
    air[B::upperArmR] = {-90, 0, -60};
    air[B::lowerArmL] = {-30, 0, 0};
    air[B::lowerArmR] = {-30, 0, 0};
    air[B::spine] = {6, 0, 0};
    Angles absorb = Neutral();
    // Deepest point of the landing, at u = 0.2 or 0.14 s. The 0.36 drop becomes knee bend once
    // PlantFeet holds the ankles, so changing it changes how hard the landing looks.
    absorb.offset = {0.0f, -0.36f, -0.05f};
    absorb[B::spine] = {34, 0, 0};
    absorb[B::chest] = {10, 0, 0};
    absorb[B::neck] = {-12, 0, 0};
    absorb[B::head] = {-8, 0, 0};
    absorb[B::upperArmL] = {-55, 0, 45};
    absorb[B::upperArmR] = {-55, 0, -45};
    absorb[B::lowerArmL] = {-30, 0, 0};
    absorb[B::lowerArmR] = {-30, 0, 0};
    Angles rise = Neutral();
    rise.offset = {0.0f, -0.1f, 0.0f};
    rise[B::spine] = {12, 0, 0};
    rise[B::upperArmL] = {-12, 0, 22};
    rise[B::upperArmR] = {-12, 0, -22};
    Angles a = Keyed(u, {{0.0f, air}, {0.2f, absorb}, {0.55f, rise}, {1.0f, IdlePose(0.0f)}});
    // A copy, so that the planted legs can be faded in instead of replacing the keyed ones at
    // once.
    Angles legs = a;
    PlantFeet(legs);
    MixBones(a, legs, Ramp(u, 0.0f, 0.12f), kLegs);
    if (u < 0.12f) {  // legs a little bent, reaching for the ground
      Angles reach = Neutral();
      reach[B::thighL] = {-28, 0, 4};
      reach[B::thighR] = {-24, 0, -4};
      reach[B::shinL] = {36, 0, 0};
      reach[B::shinR] = {32, 0, 0};
      // Fades the other way from the planting above. At u = 0 the legs are entirely the reach
      // pose; at 0.06 they are half reach, a quarter planted and a quarter keyed; by 0.12 the
      // reach is gone, so skipping it later makes no jump.
      MixBones(a, reach, 1.0f - Ramp(u, 0.0f, 0.12f), kLegs);
    }
    return a;
  };
  // The feet are grounded from the first frame, so the clip is meant to begin at touch-down; it
  // contains no fall.
  m.contact = Contact::feet;
  return m;
}

// ---------------------------------------------------------------------------------------
// Getting up

// From lying face down (head toward +z): push up, knees under, one foot forward, stand.
Motion GetUpFront() {
  Motion m{.name = "GetUpFront", .length = 2.2f, .keysPerSecond = 24.0f};
  m.pose = [](float u) {
    // Starts from zero angles, not Neutral, because the standing bends would show on a body lying
    // down. The pelvis turn of 88 degrees lays the whole body face down.
    Angles prone;
    prone[B::pelvis] = {88, 0, 0};
    prone[B::upperArmL] = {35, 0, 40};
    prone[B::upperArmR] = {35, 0, -40};
    prone[B::lowerArmL] = {-120, 0, 0};
    prone[B::lowerArmR] = {-120, 0, 0};
    prone[B::head] = {-20, 25, 0};
    prone[B::footL] = {70, 0, 0};
    prone[B::footR] = {70, 0, 0};
    prone[B::thighL] = {0, 0, 6};
    prone[B::thighR] = {0, 0, -6};
    Angles pushed = prone;
    pushed[B::pelvis] = {78, 0, 0};
    pushed[B::spine] = {-22, 0, 0};
    pushed[B::chest] = {-10, 0, 0};
    pushed[B::head] = {-25, 0, 0};
    pushed[B::upperArmL] = {-58, 0, 14};
    pushed[B::upperArmR] = {-58, 0, -14};
    pushed[B::lowerArmL] = {-20, 0, 0};
    pushed[B::lowerArmR] = {-20, 0, 0};
    // Leg angles add up from the pelvis: 88 - 88 = 0 keeps the thighs upright, and + 92 lays the
    // shins along the floor. The arms come to about -4 and so hang almost straight down to the
    // ground.
    Angles fours;  // on hands and knees
    fours[B::pelvis] = {88, 0, 0};
    fours[B::spine] = {-4, 0, 0};
    fours[B::head] = {-30, 0, 0};
    fours[B::upperArmL] = {-88, 0, 6};
    fours[B::upperArmR] = {-88, 0, -6};
    fours[B::lowerArmL] = {-6, 0, 0};
    fours[B::lowerArmR] = {-6, 0, 0};
    fours[B::thighL] = {-88, 0, 4};
    fours[B::thighR] = {-88, 0, -4};
    fours[B::shinL] = {92, 0, 0};
    fours[B::shinR] = {92, 0, 0};
    fours[B::footL] = {60, 0, 0};
    fours[B::footR] = {60, 0, 0};
    Angles kneel = fours;  // right foot forward, trunk rising, a hand on the knee
    // The new pelvis angle forces new leg angles. Right leg: 38 - 128 = -90 puts the thigh level,
    // + 92 the shin upright, and - 2 the foot flat. Left leg: 38 - 38 = 0 keeps that thigh upright
    // with its shin still on the floor.
    kneel[B::pelvis] = {38, 0, 0};
    kneel[B::spine] = {22, 0, 0};
    kneel[B::chest] = {8, 0, 0};
    kneel[B::head] = {-20, 0, 0};
    kneel[B::thighR] = {-128, 0, -6};
    kneel[B::shinR] = {92, 0, 0};
    kneel[B::footR] = {-2, 0, 0};
    kneel[B::thighL] = {-38, 0, 4};
    kneel[B::shinL] = {92, 0, 0};
    kneel[B::footL] = {50, 0, 0};
    kneel[B::upperArmL] = {-40, 0, 18};
    kneel[B::upperArmR] = {-62, 0, -12};
    kneel[B::lowerArmL] = {-30, 0, 0};
    kneel[B::lowerArmR] = {-40, 0, 0};
    // Back to Neutral as the base now that the body is nearly upright. The right foot still sums
    // to flat, 12 - 62 + 62 - 12 = 0, while the left stays up on its toes at 98.
    Angles rising = Neutral();
    rising[B::pelvis] = {12, 0, 0};
    rising[B::spine] = {18, 0, 0};
    rising[B::thighR] = {-62, 0, -4};
    rising[B::shinR] = {62, 0, 0};
    rising[B::footR] = {-12, 0, 0};
    rising[B::thighL] = {-2, 0, 4};
    rising[B::shinL] = {48, 0, 0};
    rising[B::footL] = {40, 0, 0};
    rising[B::upperArmL] = {-25, 0, 20};
    rising[B::upperArmR] = {-35, 0, -15};
    return Keyed(u, {{0.0f, prone},
                     {0.22f, pushed},
                     {0.45f, fours},
                     {0.66f, kneel},
                     {0.84f, rising},
                     {1.0f, IdlePose(0.0f)}});
  };
  // Since any part may be touching, pelvis height is left to Bake: it rests the lowest of them on
  // y = 0 at each key. That is why the lying poses set no height.
  m.contact = Contact::body;
  return m;
}

// From lying face up (feet toward +z, the pelvis 0.5 m behind the root): sit up drawing the
// feet in under the root, rock forward over them into a crouch, stand.
Motion GetUpBack() {
  Motion m{.name = "GetUpBack", .length = 2.4f, .keysPerSecond = 24.0f};
  m.pose = [](float u) {
    Angles supine;
    // The pelvis starts half a metre behind the root and the later keys bring it to -0.12, -0.04
    // and 0. The clip has no root motion, so the body has to arrive over the root by itself.
    supine.offset.z = -0.5f;
    supine[B::pelvis] = {-88, 0, 0};
    supine[B::upperArmL] = {0, 0, 22};
    supine[B::upperArmR] = {0, 0, -22};
    supine[B::lowerArmL] = {-10, 0, 0};
    supine[B::lowerArmR] = {-10, 0, 0};
    supine[B::head] = {10, -20, 0};
    supine[B::thighL] = {-4, 0, 6};
    supine[B::thighR] = {-2, 0, -6};
    supine[B::shinL] = {6, 0, 0};
    supine[B::footL] = {25, 0, 0};
    supine[B::footR] = {25, 0, 0};
    // Copying keeps the pelvis on its back at -88 and the offset at -0.5; spine and chest add 74,
    // which brings the trunk to within about 14 degrees of upright.
    Angles sit = supine;  // trunk curled up, arms reaching forward, knees up
    sit[B::spine] = {48, 0, 0};
    sit[B::chest] = {26, 0, 0};
    sit[B::head] = {10, 0, 0};
    sit[B::upperArmL] = {-70, 0, 16};
    sit[B::upperArmR] = {-70, 0, -16};
    sit[B::lowerArmL] = {-20, 0, 0};
    sit[B::lowerArmR] = {-20, 0, 0};
    sit[B::thighL] = {-55, 0, 8};
    sit[B::thighR] = {-50, 0, -8};
    sit[B::shinL] = {105, 0, 0};
    sit[B::shinR] = {100, 0, 0};
    sit[B::footL] = {-35, 0, 0};
    sit[B::footR] = {-35, 0, 0};
    // Left leg sums to flat as the weight comes over it: -28 - 118 + 140 + 6 = 0. Changing one of
    // these angles needs a matching change in another.
    Angles rock = sit;  // weight forward over the feet
    rock.offset.z = -0.12f;
    rock[B::pelvis] = {-28, 0, 0};
    rock[B::spine] = {42, 0, 0};
    rock[B::chest] = {18, 0, 0};
    rock[B::head] = {-6, 0, 0};
    rock[B::thighL] = {-118, 0, 10};
    rock[B::thighR] = {-116, 0, -10};
    rock[B::shinL] = {140, 0, 0};
    rock[B::shinR] = {140, 0, 0};
    rock[B::footL] = {6, 0, 0};
    rock[B::footR] = {6, 0, 0};
    rock[B::upperArmL] = {-62, 0, 14};
    rock[B::upperArmR] = {-62, 0, -14};
    // Again balanced for flat feet, 8 - 100 + 125 - 33 = 0, so that rising to the stand does not
    // rock the soles.
    Angles crouch = Neutral();
    crouch.offset.z = -0.04f;
    crouch[B::pelvis] = {8, 0, 0};
    crouch[B::spine] = {34, 0, 0};
    crouch[B::chest] = {10, 0, 0};
    crouch[B::head] = {-16, 0, 0};
    crouch[B::thighL] = {-100, 0, 8};
    crouch[B::thighR] = {-100, 0, -8};
    crouch[B::shinL] = {125, 0, 0};
    crouch[B::shinR] = {125, 0, 0};
    crouch[B::footL] = {-33, 0, 0};
    crouch[B::footR] = {-33, 0, 0};
    crouch[B::upperArmL] = {-50, 0, 16};
    crouch[B::upperArmR] = {-50, 0, -16};
    crouch[B::lowerArmL] = {-25, 0, 0};
    crouch[B::lowerArmR] = {-25, 0, 0};
    return Keyed(
        u, {{0.0f, supine}, {0.3f, sit}, {0.55f, rock}, {0.72f, crouch}, {1.0f, IdlePose(0.0f)}});
  };
  m.contact = Contact::body;
  return m;
}

// ---------------------------------------------------------------------------------------
// Climbing and hanging

// Steps up onto a ledge 0.5 m high: the right foot goes up first, the body rises over it and
// the left foot follows. Root motion carries the character up 0.5 m and 0.45 m forward.
Motion Degrau() {
  Motion m{.name = "Degrau", .length = 1.1f, .keysPerSecond = 36.0f};
  // Kept as its own function because the pose needs the same path to hold the feet still. Forward
  // travel starts before the rise and ends after it, so the body moves over the edge without a
  // corner.
  auto root = [](float u) {
    return glm::vec3(0.0f, 0.5f * Ramp(u, 0.28f, 0.8f), 0.45f * Ramp(u, 0.12f, 0.9f));
  };
  m.rootPosition = root;
  m.pose = [root](float u) {
    Angles a = IdlePose(0.0f);
    const float effort = Bump(u, 0.08f, 0.95f);
    // No contact is set here, as grounding to y = 0 would fight the step, so this height is used
    // as written. It begins and ends at -0.025, the height of the standing pose.
    a.offset = {0.0f, -0.04f * Bump(u, 0.15f, 0.55f) - 0.025f, 0.06f * effort};
    a[B::spine].x += 24.0f * effort;
    a[B::chest].x += 6.0f * effort;
    a[B::head].x -= 14.0f * effort;
    a[B::upperArmL].x += -38.0f * effort;
    a[B::upperArmR].x += 28.0f * effort;
    a[B::lowerArmL].x += -30.0f * effort;
    a[B::lowerArmR].x += -15.0f * effort;
    // Feet in the world (the start's frame): each lifts in an arc and stays on the step.
    const glm::vec3 stepR(-0.12f, 0.55f, 0.43f);
    // Height 0.55 is the 0.5 ledge plus the 0.05 ankle height. Depth 0.45 matches the full root
    // travel, so this foot ends directly under the character.
    const glm::vec3 stepL(0.12f, 0.55f, 0.45f);
    // An eased path plus a bump that is zero at both ends, so the endpoints are exact. Halfway,
    // the right foot is at 0.30 + 0.12 = 0.42.
    auto arc = [](glm::vec3 from, glm::vec3 to, float t, float height) {
      glm::vec3 p = glm::mix(from, to, Smooth(t));
      p.y += height * Bump(t, 0.0f, 1.0f);
      return p;
    };
    // The right foot travels from u = 0.02 to 0.32 and the left from 0.36 to 0.84, so one foot is
    // always standing.
    const float tr = std::clamp((u - 0.02f) / 0.3f, 0.0f, 1.0f);
    const float tl = std::clamp((u - 0.36f) / 0.48f, 0.0f, 1.0f);
    const glm::vec3 footR = arc(kAnkleR, stepR, tr, 0.12f);
    const glm::vec3 footL = arc(kAnkleL, stepL, tl, 0.14f);
    // The left heel lifts to 30 degrees before its foot leaves the ground and is level again at
    // 0.7, in time for the landing.
    const float pushL = 30.0f * Ramp(u, 0.22f, 0.38f) * (1.0f - Ramp(u, 0.42f, 0.7f));
    // Subtracting the root path turns start-frame positions into character space. Without it the
    // feet would slide along with the body.
    PlantFeet(a, footL - root(u), footR - root(u), pushL, 0.0f);
    return a;
  };
  return m;
}

// Hanging from both hands, body swinging gently, legs dangling.
Angles HangPose(float u) {
  // Built from zero angles with the arms almost straight overhead. Climb takes its grip points and
  // ledge height from this pose at u = 0, so changing the arms or trunk here also changes how far
  // Climb rises.
  Angles a;
  a[B::pelvis] = {4.0f * Wave(u, 1.0f), 3.0f * Wave(u, 1.0f, 0.3f), 0.0f};
  a[B::spine] = {-4.0f + 2.0f * Wave(u, 1.0f, 0.1f), 0.0f, 0.0f};
  a[B::chest] = {-4.0f, 0.0f, 0.0f};
  a[B::neck] = {-8.0f, 0.0f, 0.0f};
  a[B::head] = {-18.0f, 6.0f * Wave(u, 1.0f, 0.5f), 0.0f};
  a[B::upperArmL] = {-172.0f, 0.0f, 10.0f};
  a[B::upperArmR] = {-172.0f, 0.0f, -10.0f};
  a[B::lowerArmL] = {-10.0f, 0.0f, 0.0f};
  a[B::lowerArmR] = {-10.0f, 0.0f, 0.0f};
  a[B::handL] = {-12.0f, 0.0f, 0.0f};
  a[B::handR] = {-12.0f, 0.0f, 0.0f};
  a[B::thighL] = {-12.0f + 9.0f * Wave(u, 1.0f, 0.1f), 0.0f, 4.0f};
  a[B::thighR] = {-8.0f + 7.0f * Wave(u, 1.0f, 0.6f), 0.0f, -4.0f};
  a[B::shinL].x = 24.0f + 10.0f * Wave(u, 1.0f, 0.3f);
  a[B::shinR].x = 18.0f + 8.0f * Wave(u, 1.0f, 0.8f);
  a[B::footL].x = 28.0f;
  a[B::footR].x = 28.0f;
  return a;
}

Motion Pendurado() {
  Motion m{.name = "Pendurado", .length = 2.4f, .loop = true, .keysPerSecond = 12.0f};
  // With no contact the pelvis offset stays at zero; grounding would drop the dangling feet to y =
  // 0.
  m.pose = HangPose;
  return m;
}

// From hanging: pull up, press over the edge, bring a knee up, stand on the ledge. The
// hands stay where they hold; root motion lifts the character to the ledge top.
Motion Climb() {
  // Reads the wrists from the hang itself, so the climb starts with the hands where hanging left
  // them.
  const JointPose hang = Joints(HangPose(0.0f));
  const glm::vec3 gripL = hang[BoneIndex(B::handL)].position;
  const glm::vec3 gripR = hang[BoneIndex(B::handR)].position;
  // The ledge top is taken as 0.04 below the average wrist height, and the whole root rise is
  // measured by it.
  const float ledge = 0.5f * (gripL.y + gripR.y) - 0.04f;
  Motion m{.name = "Climb", .length = 1.8f, .keysPerSecond = 30.0f};
  auto root = [ledge](float u) {
    // Two pulls that overlap a little at 0.4 to 0.42: first 62 percent of the height, then the
    // remaining 38. Together they add up to exactly the ledge height.
    const float up = 0.62f * Ramp(u, 0.05f, 0.42f) + 0.38f * Ramp(u, 0.4f, 0.75f);
    return glm::vec3(0.0f, ledge * up, 0.5f * Ramp(u, 0.35f, 0.95f));
  };
  m.rootPosition = root;
  // Captures by value because the grips, ledge and root path are locals that are gone when Bake
  // calls this.
  m.pose = [=](float u) {
    Angles a = HangPose(0.0f);
    const float over = Bump(u, 0.3f, 1.0f);
    a[B::pelvis] = {0.0f, 0.0f, 0.0f};
    a[B::spine].x = -4.0f + 44.0f * over;
    a[B::chest].x = -4.0f + 12.0f * over;
    a[B::neck].x = -8.0f + 4.0f * over;
    a[B::head].x = -18.0f + 10.0f * Ramp(u, 0.2f, 0.6f);
    a[B::handL].x = glm::mix(-12.0f, 40.0f, Ramp(u, 0.3f, 0.6f));  // palms flat on the top
    a[B::handR].x = a[B::handL].x;
    Angles arms = a;
    // As the root rises, the fixed grips sink in character space, and this alone makes the arms
    // bend and then press down. It follows the trunk angles above because the solve reads the
    // chest.
    SolveArm(arms, true, gripL - root(u));
    SolveArm(arms, false, gripR - root(u));
    const float release = Ramp(u, 0.78f, 1.0f);
    const Angles stand = IdlePose(0.0f);
    // Full weight puts the solved arms in, then the second blend lets go toward the standing arms
    // from u = 0.78. Reversing the two would wipe out the release.
    MixBones(a, arms, 1.0f, kArms);
    MixBones(a, stand, release, kArms);
    // Legs: dangling, the right knee up onto the edge, then both feet on the top.
    Angles knee = a;
    knee[B::thighR] = {-105, 0, -4};
    knee[B::shinR] = {125, 0, 0};
    knee[B::thighL] = {-20, 0, 4};
    knee[B::shinL] = {40, 0, 0};
    // Layered blends: the knee pose has fully replaced the dangling legs by 0.55, and the planted
    // feet start taking over from it at 0.6.
    MixBones(a, knee, Ramp(u, 0.3f, 0.55f), kLegs);
    Angles feet = a;
    const glm::vec3 top(0.0f, ledge, 0.0f);
    // The targets lie on the ledge top, 0.5 forward. At u = 1 the root has travelled exactly that
    // far, so they come down to the normal ankle positions.
    PlantFeet(feet, kAnkleL + top + glm::vec3(0, 0, 0.5f) - root(u),
              kAnkleR + top + glm::vec3(0, 0, 0.5f) - root(u));
    MixBones(a, feet, Ramp(u, 0.6f, 0.85f), kLegs);
    a.offset.z = -0.1f * over;
    return a;
  };
  return m;
}

// ---------------------------------------------------------------------------------------
// Moments

// Hops for joy with fists pumping overhead.
Motion Festa() {
  Motion m{.name = "Festa", .length = 1.0f, .loop = true, .keysPerSecond = 30.0f};
  m.pose = [](float u) {
    Angles a = Neutral();
    // The squared raised cosine is 1 at both ends of the loop and 0 in the middle, but already
    // down to 0.25 at u = 0.25, so the crouch is short and the time upright long.
    const float c = std::pow(0.5f + 0.5f * std::cos(2.0f * 3.14159265f * u), 2.0f);
    const float air = Bump(u, 0.25f, 0.75f);
    a.offset = {0.0f, -0.2f * c, 0.0f};
    a[B::spine].x = 10.0f * c - 6.0f * air;
    a[B::head].x = -14.0f * air;
    a[B::upperArmL] = {-150.0f - 20.0f * air, 0.0f, 32.0f + 8.0f * c};
    a[B::upperArmR] = {-150.0f - 20.0f * air, 0.0f, -32.0f - 8.0f * c};
    a[B::lowerArmL].x = -55.0f + 45.0f * air;
    a[B::lowerArmR].x = -55.0f + 45.0f * air;
    const float toes = 30.0f * air;
    const glm::vec3 up(0.0f, 0.04f * air, 0.0f);
    PlantFeet(a, kAnkleL + glm::vec3(0.02f, 0, 0) + up, kAnkleR - glm::vec3(0.02f, 0, 0) + up, toes,
              toes);
    return a;
  };
  m.contact = Contact::feet;
  // Grounding puts the toes on the floor at every key; the hop is added on top and reaches 0.16 m
  // at u = 0.5.
  m.lift = [](float u) { return 0.16f * Bump(u, 0.3f, 0.7f); };
  return m;
}

// Struck: jolts back, the knees give, slumps forward onto the front and lies still.
Motion Morre() {
  Motion m{.name = "Morre", .length = 1.4f, .keysPerSecond = 30.0f};
  m.pose = [](float u) {
    Angles jolt = Neutral();
    jolt[B::spine] = {-14, 0, 0};
    jolt[B::chest] = {-10, 0, 0};
    jolt[B::head] = {-22, 0, 0};
    jolt[B::upperArmL] = {-40, 0, 48};
    jolt[B::upperArmR] = {-40, 0, -48};
    jolt[B::lowerArmL] = {-35, 0, 0};
    jolt[B::lowerArmR] = {-35, 0, 0};
    jolt[B::shinL] = {12, 0, 0};
    jolt[B::shinR] = {12, 0, 0};
    // Starts from zero, not Neutral, so all bends are given here. Thigh and pelvis cancel, 10 - 10
    // = 0, and 95 at the knee puts the shins on the floor.
    Angles kneel;
    kneel[B::pelvis] = {10, 0, 0};
    kneel[B::spine] = {34, 0, 0};
    kneel[B::chest] = {16, 0, 0};
    kneel[B::neck] = {20, 0, 0};
    kneel[B::head] = {28, 0, 0};
    kneel[B::upperArmL] = {12, 0, 6};
    kneel[B::upperArmR] = {12, 0, -6};
    kneel[B::lowerArmL] = {-8, 0, 0};
    kneel[B::lowerArmR] = {-8, 0, 0};
    kneel[B::thighL] = {-10, 0, 5};
    kneel[B::thighR] = {-10, 0, -5};
    kneel[B::shinL] = {95, 0, 0};
    kneel[B::shinR] = {95, 0, 0};
    kneel[B::footL] = {60, 0, 0};
    kneel[B::footR] = {60, 0, 0};
    // Keeps the kneeling arms' elbows and the feet while the pelvis tips to 55; the knees open to
    // 70 so the shins stay near the floor at 55 - 40 + 70 = 85.
    Angles tip = kneel;
    tip[B::pelvis] = {55, 0, 0};
    tip[B::spine] = {14, 0, 0};
    tip[B::thighL] = {-40, 0, 5};
    tip[B::thighR] = {-40, 0, -5};
    tip[B::shinL] = {70, 0, 0};
    tip[B::shinR] = {70, 0, 0};
    tip[B::upperArmL] = {-60, 0, 20};
    tip[B::upperArmR] = {-60, 0, -20};
    Angles lie;
    lie[B::pelvis] = {88, 8, 0};
    lie[B::head] = {-10, 70, 0};
    lie[B::upperArmL] = {-20, 0, 55};
    lie[B::upperArmR] = {-30, 0, -45};
    lie[B::lowerArmL] = {-25, 0, 0};
    lie[B::lowerArmR] = {-15, 0, 0};
    lie[B::thighL] = {0, 0, 8};
    lie[B::thighR] = {-4, 0, -5};
    lie[B::shinL] = {12, 0, 0};
    lie[B::shinR] = {20, 0, 0};
    lie[B::footL] = {70, 0, 0};
    lie[B::footR] = {65, 0, 0};
    // The last two keys are the same pose, so the body lies still from u = 0.95 on and the clip
    // ends at rest.
    return Keyed(u, {{0.0f, IdlePose(0.0f)},
                     {0.14f, jolt},
                     {0.45f, kneel},
                     {0.72f, tip},
                     {0.95f, lie},
                     {1.0f, lie}});
  };
  m.contact = Contact::body;
  return m;
}

// A front kick with the right foot, leaning back to balance on the left.
Motion Kick() {
  Motion m{.name = "Kick", .length = 0.8f, .keysPerSecond = 40.0f};
  m.pose = [](float u) {
    Angles chamber = Neutral();
    chamber[B::thighR] = {-75, 0, -4};
    chamber[B::shinR] = {105, 0, 0};
    chamber[B::footR] = {10, 0, 0};
    chamber[B::spine] = {-6, 0, 0};
    chamber[B::upperArmL] = {-30, 0, 22};
    chamber[B::upperArmR] = {20, 0, -25};
    chamber[B::lowerArmL] = {-60, 0, 0};
    chamber[B::lowerArmR] = {-50, 0, 0};
    // The knee opens from 105 to 4 degrees between u = 0.3 and 0.45, which is 0.12 s, and that
    // snap is the kick. Arms and trunk lean further to balance it.
    Angles strike = chamber;
    strike[B::thighR] = {-88, 0, -4};
    strike[B::shinR] = {4, 0, 0};
    strike[B::footR] = {38, 0, 0};
    strike[B::spine] = {-16, 0, 0};
    strike[B::chest] = {-6, 0, 0};
    strike[B::upperArmL] = {-50, 0, 30};
    strike[B::upperArmR] = {35, 0, -35};
    Angles recoil = chamber;
    recoil[B::thighR] = {-60, 0, -4};
    recoil[B::shinR] = {90, 0, 0};
    Angles a = Keyed(u, {{0.0f, IdlePose(0.0f)},
                         {0.3f, chamber},
                         {0.45f, strike},
                         {0.65f, recoil},
                         {1.0f, IdlePose(0.0f)}});
    // Only the standing leg is solved; the right keeps its keyed kick. LowestPoint takes the lower
    // of the two feet, so the raised one does not affect the grounding.
    SolveLeg(a, true, kAnkleL + glm::vec3(0.0f, 0.0f, -0.04f * Bump(u, 0.2f, 0.8f)));
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

// ---------------------------------------------------------------------------------------
// The crowd runner

// Waiting to be woken: bouncing on the spot, arms swinging, looking about.
Motion Esperar() {
  Motion m{.name = "Esperar", .length = 2.0f, .loop = true, .keysPerSecond = 20.0f};
  m.pose = [](float u) {
    Angles a = IdlePose(u);
    // Replaces the idle height with four bounces per loop, between -0.055 and -0.015.
    a.offset.y = -0.035f + 0.02f * Wave(u, 4.0f);
    a.offset.z = 0.015f * Wave(u, 2.0f);
    a[B::upperArmL].x = 22.0f * Wave(u, 2.0f);
    a[B::upperArmR].x = 22.0f * Wave(u, 2.0f);
    a[B::lowerArmL].x = -30.0f + 10.0f * Wave(u, 2.0f, 0.25f);
    a[B::lowerArmR].x = -30.0f + 10.0f * Wave(u, 2.0f, 0.25f);
    a[B::head].y = 28.0f * Wave(u, 1.0f, 0.2f);
    a[B::chest].y = 8.0f * Wave(u, 1.0f, 0.2f);
    // IdlePose has already planted the feet, but for its own pelvis height. The offset has changed
    // since, so the knees must be solved again to absorb the bounce.
    PlantFeet(a);
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

// The ready-to-run lean both starts end in, near the run's first frame.
Angles SetOff() {
  // Takes the jog's first frame, so a start clip ends with the legs where the jog begins; only the
  // spine leans further, 14 degrees instead of 6.
  Angles a = RunPose(0.0f, kJog);
  a[B::spine].x = 14.0f;
  return a;
}

// A hop with both arms up, then off.
Motion StartA() {
  Motion m{.name = "StartA", .length = 0.9f, .keysPerSecond = 36.0f};
  m.pose = [](float u) {
    Angles crouch = Neutral();
    crouch.offset.y = -0.18f;
    crouch[B::spine] = {18, 0, 0};
    crouch[B::upperArmL] = {30, 0, 15};
    crouch[B::upperArmR] = {30, 0, -15};
    Angles hop = Neutral();
    hop[B::spine] = {-6, 0, 0};
    hop[B::head] = {-15, 0, 0};
    hop[B::upperArmL] = {-165, 0, 30};
    hop[B::upperArmR] = {-165, 0, -30};
    hop[B::lowerArmL] = {-10, 0, 0};
    hop[B::lowerArmR] = {-10, 0, 0};
    hop[B::thighL] = {-25, 0, 6};
    hop[B::thighR] = {-20, 0, -6};
    hop[B::shinL] = {50, 0, 0};
    hop[B::shinR] = {45, 0, 0};
    hop[B::footL] = {25, 0, 0};
    hop[B::footR] = {25, 0, 0};
    // Reuses the take-off crouch, including its pelvis drop of 0.18, and changes just the arms.
    Angles land = crouch;
    land[B::upperArmL] = {-40, 0, 30};
    land[B::upperArmR] = {-40, 0, -30};
    Angles a = Keyed(
        u,
        {{0.0f, IdlePose(0.0f)}, {0.18f, crouch}, {0.45f, hop}, {0.68f, land}, {1.0f, SetOff()}});
    // Falls to 0 at u = 0.45, the moment of the hop key, so the keyed legs show in the air.
    const float grounded = 1.0f - Bump(u, 0.28f, 0.62f);
    Angles legs = a;
    PlantFeet(legs);
    // The second factor releases the legs again from 0.75 to the end. Without it the planted
    // stance would cover the jog legs that SetOff supplies at the last key.
    MixBones(a, legs, grounded * (1.0f - Ramp(u, 0.75f, 1.0f)), kLegs);
    return a;
  };
  m.contact = Contact::feet;
  // Grounding stays at full weight during the hop, so this is the clearance under the lowest foot:
  // 0.22 m at u = 0.46.
  m.lift = [](float u) { return 0.22f * Bump(u, 0.3f, 0.62f); };
  return m;
}

// A fist pumped twice overhead, then off.
Motion StartB() {
  Motion m{.name = "StartB", .length = 1.0f, .keysPerSecond = 36.0f};
  m.pose = [](float u) {
    Angles a = IdlePose(0.0f);
    const float up = Ramp(u, 0.05f, 0.2f) * (1.0f - Ramp(u, 0.7f, 0.9f));
    // Runs between 0 and 1. The 2.6 cycles need not be whole, since the clip does not loop and the
    // arm blend is 0 at both ends.
    const float pump = 0.5f + 0.5f * Wave(u, 2.6f, -0.1f);
    a[B::upperArmR] = glm::mix(a[B::upperArmR], glm::vec3(-150.0f - 15.0f * pump, 0, -18), up);
    // The elbow opens from -95 to -25 as the fist goes up. Mixing by up keeps the idle arm before
    // and after the pumping.
    a[B::lowerArmR].x = glm::mix(a[B::lowerArmR].x, -95.0f + 70.0f * pump, up);
    a[B::upperArmL] = glm::mix(a[B::upperArmL], glm::vec3(-20, 0, 25), up);
    a[B::lowerArmL].x = glm::mix(a[B::lowerArmL].x, -100.0f, up);
    a[B::spine].x -= 5.0f * up;
    a[B::head].x -= 10.0f * up;
    a.offset.y = -0.03f - 0.05f * up * pump;
    PlantFeet(a);
    // Blending the whole pose after the solve lets the legs leave their planted stance too, and at
    // u = 1 the result is exactly SetOff.
    return Mix(a, SetOff(), Ramp(u, 0.75f, 1.0f));
  };
  m.contact = Contact::feet;
  return m;
}

// Landed in a final zone: arms raised high, swaying and bouncing.
Motion Completou() {
  Motion m{.name = "Completou", .length = 1.6f, .loop = true, .keysPerSecond = 24.0f};
  m.pose = [](float u) {
    Angles a = Neutral();
    const float sway = Wave(u, 1.0f);
    a.offset = {0.03f * sway, -0.04f + 0.03f * Wave(u, 2.0f, 0.25f), 0.0f};
    a[B::spine] = {-4.0f, 0.0f, -6.0f * sway};
    a[B::chest] = {-4.0f, 0.0f, -3.0f * sway};
    a[B::head] = {-14.0f, 0.0f, 6.0f * sway};
    // The sway has the same sign on both arms, so they tip to one side together: at full sway the
    // left spreads to 46 while the right closes to -22.
    a[B::upperArmL] = {-162.0f, 0.0f, 34.0f + 12.0f * sway};
    a[B::upperArmR] = {-162.0f, 0.0f, -34.0f + 12.0f * sway};
    a[B::lowerArmL].x = -15.0f + 10.0f * Wave(u, 2.0f);
    a[B::lowerArmR].x = -15.0f + 10.0f * Wave(u, 2.0f, 0.5f);
    a[B::handL].z = 20.0f * Wave(u, 4.0f);
    a[B::handR].z = 20.0f * Wave(u, 4.0f);
    PlantFeet(a, kAnkleL + glm::vec3(0.03f, 0, 0), kAnkleR - glm::vec3(0.03f, 0, 0));
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

// The leader powering up: wide stance, half squat, a double-biceps flex that pulses.
Motion Power() {
  Motion m{.name = "Power", .length = 1.2f, .loop = true, .keysPerSecond = 24.0f};
  m.pose = [](float u) {
    Angles a = Neutral();
    const float pulse = Wave(u, 2.0f);
    // The pelvis sits between -0.145 and -0.115 and pulses twice per loop. Its drop against fixed
    // ankles makes the half squat.
    a.offset = {0.0f, -0.13f + 0.015f * pulse, 0.0f};
    a[B::spine] = {6.0f, 0.0f, 0.0f};
    a[B::chest] = {-8.0f - 2.0f * pulse, 0.0f, 0.0f};
    a[B::neck] = {8.0f, 0.0f, 0.0f};
    a[B::head] = {10.0f, 0.0f, 0.0f};
    a[B::upperArmL] = {-8.0f, 0.0f, 84.0f + 3.0f * pulse};
    a[B::upperArmR] = {-8.0f, 0.0f, -84.0f - 3.0f * pulse};
    a[B::lowerArmL] = {0.0f, 0.0f, 100.0f + 8.0f * pulse};
    a[B::lowerArmR] = {0.0f, 0.0f, -100.0f - 8.0f * pulse};
    // This is what widens the stance. The leg solve ignores the sideways part of a target while
    // the pelvis is unturned, so the 0.26 passed below would not spread the legs without it.
    a[B::thighL].z = 14.0f;
    a[B::thighR].z = -14.0f;
    PlantFeet(a, {0.26f, 0.05f, 0.0f}, {-0.26f, 0.05f, 0.0f});
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

// Absorbed into the leader: a hop with arms thrown up.
Motion Join() {
  Motion m{.name = "Join", .length = 0.6f, .keysPerSecond = 40.0f};
  m.pose = [](float u) {
    Angles hop = Neutral();
    hop[B::upperArmL] = {-160, 0, 25};
    hop[B::upperArmR] = {-160, 0, -25};
    hop[B::thighL] = {-50, 0, 6};
    hop[B::thighR] = {-40, 0, -6};
    hop[B::shinL] = {80, 0, 0};
    hop[B::shinR] = {70, 0, 0};
    hop[B::footL] = {30, 0, 0};
    hop[B::footR] = {30, 0, 0};
    hop[B::head] = {-15, 0, 0};
    // The hop pose is keyed twice to hold it from u = 0.4 to the end.
    return Keyed(u, {{0.0f, Neutral()}, {0.4f, hop}, {1.0f, hop}});
  };
  m.contact = Contact::feet;
  // A ramp and not a bump: the lift stays at 0.3 m once reached, so the clip ends in the air.
  m.lift = [](float u) { return 0.3f * Ramp(u, 0.1f, 0.45f); };
  return m;
}

// "Ready": a quick crouch into a sprinter's stance, then off.
Motion Pronto() {
  Motion m{.name = "Pronto", .length = 0.6f, .keysPerSecond = 40.0f};
  m.pose = [](float u) {
    Angles set = Neutral();
    set.offset = {0.0f, -0.12f, 0.0f};
    set[B::spine] = {26, 0, 0};
    set[B::neck] = {-18, 0, 0};
    set[B::upperArmL] = {35, 0, 12};
    set[B::upperArmR] = {-45, 0, -12};
    set[B::lowerArmL] = {-60, 0, 0};
    set[B::lowerArmR] = {-80, 0, 0};
    Angles a = Keyed(u, {{0.0f, IdlePose(0.0f)}, {0.45f, set}, {1.0f, SetOff()}});
    // A step forward with the left foot, then back with the right.
    const float kl = Ramp(u, 0.05f, 0.3f);
    const float kr = Ramp(u, 0.2f, 0.45f);
    Angles legs = a;
    // The small height bumps clear the ground during each step. The left foot ends 0.22 ahead and
    // the right 0.2 behind, with its heel raised 25 degrees.
    PlantFeet(legs, kAnkleL + glm::vec3(0, 0.07f * Bump(u, 0.05f, 0.3f), 0.22f * kl),
              kAnkleR + glm::vec3(0, 0.07f * Bump(u, 0.2f, 0.45f), -0.2f * kr), 0.0f, 25.0f * kr);
    // The planted stance holds until u = 0.6 and then gives way to the jog legs.
    MixBones(a, legs, 1.0f - Ramp(u, 0.6f, 1.0f), kLegs);
    return a;
  };
  m.contact = Contact::feet;
  return m;
}

}  // namespace

// Clips come back in the order listed here, each named by its Motion. A new motion is exported
// only once it is added to this list.
std::vector<Clip> MakeClips() {
  const Motion motions[] = {
      Idle(),      IdleLook(),      IdleStretch(), Run(kJog),       Run(kRun),   Run(kRunCheer),
      Jump(),      Fall(kFallRise), Fall(kFall),   Fall(kFallFast), Land(),      GetUpFront(),
      GetUpBack(), Degrau(),        Pendurado(),   Climb(),         Festa(),     Morre(),
      Kick(),      Esperar(),       StartA(),      StartB(),        Completou(), Power(),
      Join(),      Pronto(),
  };
  std::vector<Clip> clips;
  for (const Motion& m : motions) clips.push_back(Bake(m));
  return clips;
}

}  // namespace hop::animgen
