// The game's clips and controllers under assets/anim.
#include <gtest/gtest.h>

#include <filesystem>

#include "Authoring.h"
#include "Motions.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {
namespace {

// Takes the bare clip name and builds the path under the asset root. Callers test the pointer
// before reading it where a missing file should fail by name.
std::shared_ptr<const Clip> Shipped(const std::string& name) {
  return LoadClip("anim/clips/" + name + ".json");
}

// Makes every clip afresh in memory and compares it with its file: length, loop flag, each bone's
// keys, then the root motion over the whole clip. A change to the generator therefore fails here
// until the files are written again.
TEST(ShippedClips, AreWhatTheGeneratorMakes) {
  // Rounding in the files allows one step of difference.
  const std::vector<Clip> made = animgen::MakeClips();
  for (const Clip& clip : made) {
    SCOPED_TRACE(clip.name + " (regenerate with: hop_animgen assets/anim/clips)");
    const std::shared_ptr<const Clip> file = Shipped(clip.name);
    ASSERT_TRUE(file);
    EXPECT_NEAR(file->length, clip.length, 1e-4f);
    EXPECT_EQ(file->loop, clip.loop);
    for (std::size_t b = 0; b < kBoneCount; ++b) {
      // This has to stop the test on a mismatch, because the loop below indexes the file's keys by
      // the generator's count.
      ASSERT_EQ(file->rotations[b].values.size(), clip.rotations[b].values.size());
      for (std::size_t k = 0; k < clip.rotations[b].values.size(); ++k) {
        ASSERT_LT(glm::length(file->rotations[b].values[k] - clip.rotations[b].values[k]), 0.02f)
            << kHumanoid[b].name << " key " << k;
      }
    }
    const RootMotion a = file->Total();
    const RootMotion b = clip.Total();
    EXPECT_LT(glm::distance(a.position, b.position), 1e-3f);
  }
  // The loop above proved that each generated clip has a file. An equal count then shows that no
  // further .json file is left in the folder, such as one whose clip was renamed or dropped. The
  // comparison adds 1 for a .json file and 0 for anything else.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Assets::FullPath("anim/clips"))) {
    files += entry.path().extension() == ".json";
  }
  EXPECT_EQ(files, made.size()) << "a clip file the generator does not make";
}

// Height of the lowest foot point at t seconds, with the floor at 0. The clip's own loop flag goes
// to Sample, so looping and one-shot clips are each read the way they are marked.
float LowestFoot(const Clip& clip, float t) {
  Pose pose;
  clip.Sample(t, clip.loop, pose);
  return animgen::LowestPoint(pose, animgen::Contact::feet);
}

TEST(ShippedClips, StandingClipsKeepTheFeetOnTheFloor) {
  // Feet on the floor throughout: never sinking in, never floating.
  for (const char* name :
       {"Idle", "IdleLook", "IdleStretch", "Land", "Kick", "Esperar", "Completou", "Power"}) {
    const std::shared_ptr<const Clip> clip = Shipped(name);
    ASSERT_TRUE(clip) << name;
    for (int i = 0; i <= 60; ++i) {
      // The float length comes first in the product, so i / 60 is never an integer division. The
      // 61 samples include both ends of the clip.
      const float low = LowestFoot(*clip, clip->length * i / 60.0f);
      ASSERT_NEAR(low, 0.0f, 0.015f) << name << " at " << i << "/60";
    }
  }
  // Hops and runs leave the floor but never go through it.
  for (const char* name : {"Run", "Jog", "RunCheer", "Festa", "StartA", "StartB", "Pronto"}) {
    const std::shared_ptr<const Clip> clip = Shipped(name);
    ASSERT_TRUE(clip) << name;
    // Starts well above the floor so that any grounded sample replaces it. Only the minimum over
    // the clip is checked, which demands two things at once: some sample touches the floor, and
    // none sinks more than 1.5 cm below it.
    float lowest = 1.0f;
    for (int i = 0; i <= 60; ++i)
      lowest = std::min(lowest, LowestFoot(*clip, clip->length * i / 60.0f));
    EXPECT_NEAR(lowest, 0.0f, 0.015f) << name;
  }
}

// The first frame of Idle is the reference for the end of both clips. Joints are compared after
// solving, so what counts is where the body ends up and not how its bone rotations are written.
TEST(ShippedClips, GetUpsStartLyingAndEndStandingAsIdleBegins) {
  Pose idle;
  Shipped("Idle")->Sample(0.0f, true, idle);
  const JointPose standing = Skeleton().Solve(idle);
  for (const char* name : {"GetUpFront", "GetUpBack"}) {
    const std::shared_ptr<const Clip> clip = Shipped(name);
    Pose first, last;
    clip->Sample(0.0f, false, first);
    clip->Sample(clip->length, false, last);
    const JointPose lying = Skeleton().Solve(first);
    // For scale, the rest pose has its head joint at 1.55 and its pelvis at 0.95.
    EXPECT_LT(lying[BoneIndex(Bone::head)].position.y, 0.35f) << name;
    EXPECT_LT(lying[BoneIndex(Bone::pelvis)].position.y, 0.3f) << name;
    const JointPose end = Skeleton().Solve(last);
    for (std::size_t b = 0; b < kBoneCount; ++b) {
      // Every joint must end within 1 cm of Idle's first frame, so the body does not jump when
      // Idle takes over.
      EXPECT_LT(glm::distance(end[b].position, standing[b].position), 0.01f)
          << name << " " << kHumanoid[b].name;
    }
    for (int i = 0; i <= 40; ++i) {
      Pose p;
      clip->Sample(clip->length * i / 40.0f, false, p);
      // The whole body is measured here, not just the feet, since a lying body can meet the floor
      // with any part. It may sink up to 3 cm.
      EXPECT_GT(animgen::LowestPoint(p, animgen::Contact::body), -0.03f) << name << " " << i;
    }
  }
  // Face down with the head toward +z; face up with the feet toward +z.
  Pose prone, supine;
  Shipped("GetUpFront")->Sample(0.0f, false, prone);
  Shipped("GetUpBack")->Sample(0.0f, false, supine);
  const JointPose front = Skeleton().Solve(prone);
  const JointPose back = Skeleton().Solve(supine);
  EXPECT_GT(front[BoneIndex(Bone::head)].position.z, front[BoneIndex(Bone::pelvis)].position.z);
  EXPECT_GT(back[BoneIndex(Bone::footL)].position.z, back[BoneIndex(Bone::pelvis)].position.z);
}

TEST(ShippedClips, HangingHoldsTheHandsOverhead) {
  const std::shared_ptr<const Clip> clip = Shipped("Pendurado");
  // Samples at eighths of the clip, from 0 to 7/8. The end is left out because in a loop it falls
  // on the start again.
  for (int i = 0; i < 8; ++i) {
    Pose p;
    clip->Sample(clip->length * i / 8.0f, true, p);
    const JointPose j = Skeleton().Solve(p);
    EXPECT_GT(j[BoneIndex(Bone::handL)].position.y, j[BoneIndex(Bone::head)].position.y + 0.2f);
    EXPECT_GT(j[BoneIndex(Bone::handR)].position.y, j[BoneIndex(Bone::head)].position.y + 0.2f);
  }
}

// Loads a controller and turns each line logged meanwhile into a test failure, so one that loads
// with complaints does not pass. The capture must exist before the load to see its messages.
// ADD_FAILURE does not stop the test, so the caller still gets the result and checks it.
std::shared_ptr<const AnimatorController> Controller(const char* name) {
  LogCapture capture;
  auto c = LoadAnimatorController(std::string("anim/controllers/") + name + ".json");
  for (const std::string& line : capture.Lines()) ADD_FAILURE() << line;
  return c;
}

TEST(ShippedControllers, CarryTheParametersAndStatesTheGameUses) {
  struct Param {
    const char* controller;
    const char* name;
    ParameterType type;
  };
  using T = ParameterType;
  // Parameters are looked up by name at run time, so a renamed one would otherwise show up only in
  // play. The type is checked as well as the name.
  const Param params[] = {
      {"Solo", "Idle", T::boolValue},        {"Solo", "Random", T::intValue},
      {"Solo", "Velocidade", T::floatValue}, {"Solo", "VelocidadeQueda", T::floatValue},
      {"Solo", "JumpRight", T::trigger},     {"Solo", "Ground", T::trigger},
      {"Solo", "Reset", T::trigger},         {"Solo", "SubirDegrau", T::trigger},
      {"Solo", "Pendurado", T::trigger},     {"Solo", "Climb", T::trigger},
      {"Solo", "Festa", T::trigger},         {"Solo", "Morre", T::trigger},
      {"Solo", "Kick", T::trigger},          {"Crowd", "Esperar", T::trigger},
      {"Crowd", "Start", T::trigger},        {"Crowd", "Fim", T::trigger},
      {"Crowd", "Completou", T::trigger},    {"Crowd", "Power", T::trigger},
      {"Crowd", "Join", T::trigger},         {"Crowd", "Pronto", T::trigger},
      {"Crowd", "Random", T::intValue},
  };
  for (const Param& p : params) {
    auto c = Controller(p.controller);
    ASSERT_TRUE(c);
    const int i = c->FindParameter(p.name);
    // Stops the test for a missing name, since i indexes the parameter list on the next line.
    ASSERT_GE(i, 0) << p.controller << " " << p.name;
    EXPECT_EQ(c->parameters[i].type, p.type) << p.controller << " " << p.name;
  }
  auto solo = Controller("Solo");
  for (const char* state : {"Idle", "Jump", "Degrau", "Fall", "Land", "GetUpFront", "GetUpBack",
                            "Pendurado", "Climb", "Festa", "Morre", "Kick"}) {
    EXPECT_GE(solo->FindState(state), 0) << state;
  }
  // Every idle state raises "Idle" through its hook; every other state lowers it.
  for (const StateDef& s : solo->states) {
    // Exactly one hook is required, and the test stops otherwise because hooks[0] is read below.
    ASSERT_EQ(s.hooks.size(), 1u) << s.name;
    EXPECT_EQ(s.hooks[0].type, "SetarIdle");
    // Goes by prefix, so a state such as "IdleLook" counts as idle too.
    const bool idle = s.name.starts_with("Idle");
    // A field absent from the file reads as false. An idle state must therefore spell out
    // setaIdleEntrar as true, while the flag that does not apply may be left out.
    EXPECT_EQ(s.hooks[0].fields->value("setaIdleEntrar", false), idle) << s.name;
    EXPECT_EQ(s.hooks[0].fields->value("sairIdleEntrar", false), !idle) << s.name;
  }
}

// Runs the core for `seconds` at 50 frames a second; returns the root motion gathered.
glm::vec3 Play(AnimatorCore& a, float seconds) {
  glm::vec3 moved(0.0f);
  float yaw = 0.0f;
  // Rounds to whole frames instead of cutting off, so a product just under an integer does not
  // lose one. A time of 0.15 s gives about 7.5 and runs 8 frames.
  for (int i = 0; i < static_cast<int>(std::lround(seconds * 50)); ++i) {
    a.Update(0.02f);
    // Root motion is relative to the way the body faces, so each step is turned by the yaw
    // gathered before it; only then is the frame's own turn added. After 90 degrees of yaw, a step
    // along +z counts as +x.
    moved += glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) * a.rootMotion().position;
    yaw += a.rootMotion().yaw;
  }
  return moved;
}

// One animator goes through the whole story, so each part begins in the state and with the
// parameters the previous part left. Moving or removing a part changes what the later ones start
// from.
TEST(ShippedControllers, SoloRunsJumpsFallsLandsAndClimbs) {
  AnimatorCore a(Controller("Solo"));
  Play(a, 0.5f);
  EXPECT_EQ(a.CurrentState().name, "Idle");
  a.SetFloat("Velocidade", 1.0f);
  Play(a, 0.5f);
  EXPECT_EQ(a.CurrentState().name, "Run");
  // The half second before this lets the run settle. The two seconds measured must then cover 8 to
  // 10 units along z with no sideways drift.
  const glm::vec3 run = Play(a, 2.0f);
  EXPECT_GT(run.z / 2.0f, 4.0f);  // a believable sprint for a small person
  EXPECT_LT(run.z / 2.0f, 5.0f);
  EXPECT_NEAR(run.x, 0.0f, 1e-3f);

  // The speed stays 0 from here on, so the body comes to rest in Idle after landing and not in
  // Run.
  a.SetFloat("Velocidade", 0.0f);
  a.SetTrigger("JumpRight");
  Play(a, 0.2f);
  EXPECT_TRUE(a.CurrentState().IsName("Jump"));
  a.SetFloat("VelocidadeQueda", -6.0f);
  Play(a, 1.0f);
  EXPECT_EQ(a.CurrentState().name, "Fall");
  a.SetTrigger("Ground");
  Play(a, 0.3f);
  EXPECT_EQ(a.CurrentState().name, "Land");
  a.SetFloat("VelocidadeQueda", 0.0f);
  Play(a, 1.0f);
  EXPECT_EQ(a.CurrentState().name, "Idle");

  a.SetTrigger("SubirDegrau");
  Play(a, 0.15f);
  // Stops here if the step did not begin, as the movement measured next would belong to another
  // state.
  ASSERT_EQ(a.CurrentState().name, "Degrau");
  glm::vec3 step = a.rootMotion().position + Play(a, 1.2f);
  EXPECT_NEAR(step.y, 0.5f, 0.05f);
  EXPECT_GT(step.z, 0.3f);

  a.SetTrigger("Pendurado");
  Play(a, 0.5f);
  EXPECT_EQ(a.CurrentState().name, "Pendurado");
  a.SetTrigger("Climb");
  const glm::vec3 climb = Play(a, 2.2f);
  EXPECT_GT(climb.y, 1.6f);  // up onto the ledge it hung from
  EXPECT_EQ(a.CurrentState().name, "Idle");

  a.SetTrigger("Morre");
  Play(a, 2.0f);
  // Still there after two seconds: the state is held until Reset releases it.
  EXPECT_EQ(a.CurrentState().name, "Morre");
  a.SetTrigger("Reset");
  Play(a, 0.5f);
  EXPECT_EQ(a.CurrentState().name, "Idle");
}

TEST(ShippedControllers, CrowdRunnerWaitsStartsRunsAndFinishes) {
  AnimatorCore a(Controller("Crowd"));
  a.SetTrigger("Esperar");
  Play(a, 0.5f);
  EXPECT_EQ(a.CurrentState().name, "Esperar");
  // The second pass starts from Run with the speed still at 1, not from Esperar, so Start has to
  // work while running as well.
  for (int variant : {0, 1}) {
    a.SetInt("Random", variant);
    a.SetTrigger("Start");
    Play(a, 0.3f);
    EXPECT_EQ(a.CurrentState().name, variant == 0 ? "StartA" : "StartB");
    a.SetFloat("Velocidade", 1.0f);
    Play(a, 1.5f);
    EXPECT_EQ(a.CurrentState().name, "Run");
  }
  a.SetBool("OnGround", false);
  Play(a, 0.3f);
  EXPECT_EQ(a.CurrentState().name, "Air");
  a.SetBool("OnGround", true);
  Play(a, 0.3f);
  EXPECT_EQ(a.CurrentState().name, "Run");
  // Each trigger shares its name with the state it leads to, so one string serves for both. They
  // fire in a row, each from the state the one before it reached.
  for (const char* trigger : {"Fim", "Power", "Join", "Completou"}) {
    a.SetTrigger(trigger);
    Play(a, 0.5f);
    EXPECT_EQ(a.CurrentState().name, trigger);
  }
  // The speed is still 1 from the loop over the variants, and the runner must be back in Run
  // within 1.2 s without another trigger.
  a.SetTrigger("Pronto");
  Play(a, 1.2f);
  EXPECT_EQ(a.CurrentState().name, "Run");
}

}  // namespace
}  // namespace hop
