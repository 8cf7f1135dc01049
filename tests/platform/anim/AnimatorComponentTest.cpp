/*
 * Runs the Animator component inside a live engine, with one controller and two clips written to a
 * throwaway assets folder for each test. The controller creates its state hooks as components on
 * the animated object, and these log their calls to a shared list that the test compares line by
 * line. The other tests step whole frames and check how far the object moved, which clip events
 * fired and where the bones are. The last one loads a faulty controller and reads the reports from
 * the log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AnimFixture.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "support/TempAssets.h"

namespace hop::test {

// One list for all recorders, since the animator creates them and a test holds no reference. Built
// on first use and cleared in SetUp.
std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

// A state hook that records its calls, labelled by a field the controller sets.
class HookRecorder : public Behaviour {
 public:
  std::string label;
  void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { Add("enter", s); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override { Add("update", s); }
  void OnStateExit(Animator&, const AnimatorStateInfo& s) override { Add("exit", s); }
  // Makes label settable from the "fields" of a hook entry; a name not registered here is reported
  // instead, as the last test shows.
  static void Reflect(TypeBuilder<HookRecorder>& t) { t.Field("label", &HookRecorder::label); }

 private:
  // Gives lines such as "w enter Walk": the label says which hook was called, the end says for
  // which state.
  void Add(const char* what, const AnimatorStateInfo& s) {
    HookLog().push_back(label + " " + what + " " + s.name);
  }
};
HOP_COMPONENT(HookRecorder)

// Takes the clip event "SomPasso".
class Passos : public Behaviour {
 public:
  int passos = 0;
  void SomPasso() { ++passos; }
  // The clip event finds the method by this registered name, so it must equal the event's name in
  // the clip.
  static void Reflect(TypeBuilder<Passos>& t) { t.Method("SomPasso", &Passos::SomPasso); }
};
HOP_COMPONENT(Passos)

namespace {

// A throwaway assets/ folder with one controller: Idle -Go-> Walk (0.1 s fade) -exit-> Idle.
class AnimatorComponentTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test writes its files again under the same paths, so a cached clip or controller from
    // an earlier test must not be served.
    ClearAnimationCache();
    HookLog().clear();
    // Holds the spine pitched by 30 degrees and moves 2 m/s forward, so one loop of 1 s covers 2 m
    // along z.
    nlohmann::json walk = HoldClip("Walk", 1.0f, true, 30.0f, 2.0f);
    walk["events"] = {{{"time", 0.5}, {"name", "SomPasso"}}};
    Write("anim/Idle.json", HoldClip("Idle", 1.0f, true, 0.0f).dump());
    Write("anim/Walk.json", walk.dump());
    // "Reported" plays the same clip as "Walk" with its root motion switched off, so any
    // difference between the two comes from the state and not the clip.
    Write("anim/Test.json", R"({
      "name": "Test", "defaultState": "Idle",
      "parameters": [{"name": "Go", "type": "trigger"}],
      "states": [
        {"name": "Idle", "clip": "anim/Idle.json",
         "hooks": [{"type": "HookRecorder", "fields": {"label": "i"}}],
         "transitions": [{"to": "Walk", "conditions": [["Go", "If"]], "duration": 0.1}]},
        {"name": "Walk", "clip": "anim/Walk.json",
         "hooks": [{"type": "HookRecorder", "fields": {"label": "w"}}]},
        {"name": "Reported", "clip": "anim/Walk.json", "applyRootMotion": false}]})");
  }
  void TearDown() override {
    ClearAnimationCache();
  }
  void Write(const std::string& path, const std::string& text) { assets_.Write(path, text); }
  Animator& AddAnimator(GameObject& o) {
    Animator& a = o.AddComponent<Animator>();
    EXPECT_TRUE(a.SetController("anim/Test.json"));
    return a;
  }

  test::TempAssets assets_;
};

using Lines = std::vector<std::string>;

TEST_F(AnimatorComponentTest, HooksOnTheObjectGetTheirStateCallsInOrder) {
  Engine engine;
  GameObject& o = engine.CreateObject("Boneco");
  Animator& a = AddAnimator(o);
  EXPECT_EQ(o.GetComponents<HookRecorder>().size(), 2u);  // one per hook entry
  engine.Frame(0.05f);
  engine.Frame(0.05f);
  // The reflected method, as event bindings and scripts call it.
  const MethodInfo* setTrigger = Reflection::Of(a)->FindMethod("SetTrigger");
  ASSERT_NE(setTrigger, nullptr);
  MethodArg go;
  go.kind = MethodArg::Kind::text;
  go.s = "Go";
  setTrigger->call(a, go);
  engine.Frame(0.05f);
  // One frame of 0.05 s is half of the 0.1 s fade, so both states are still active.
  EXPECT_TRUE(a.IsInTransition(0));
  engine.Frame(0.05f);
  engine.Frame(0.05f);
  // During the fade Walk is already entered while Idle still gets its update; Idle's exit comes
  // only once the fade is over, and Walk's own updates follow it.
  EXPECT_EQ(HookLog(), (Lines{"i enter Idle", "i update Idle", "w enter Walk", "i update Idle",
                              "i exit Idle", "w update Walk", "w update Walk"}));
  EXPECT_EQ(a.state, "Walk");
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
}

TEST_F(AnimatorComponentTest, RootMotionMovesTheObjectAlongItsFacingWhenApplied) {
  Engine engine;
  GameObject& mover = engine.CreateObject("Mover");
  // Turned by 90 degrees about y, the clip's forward z becomes the world's x, which is why the
  // distance shows up in x and z stays 0.
  mover.transform().SetRotation(EulerDegrees(0, 90, 0));  // facing +x
  Animator& a = AddAnimator(mover);
  a.applyRootMotion = true;
  GameObject& still = engine.CreateObject("Still");
  Animator& b = AddAnimator(still);
  a.Play("Walk");
  b.Play("Walk");
  engine.RunFrames(30, 60);  // 0.5 s at 2 m/s
  EXPECT_NEAR(mover.transform().position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(mover.transform().position().z, 0.0f, 1e-4f);
  EXPECT_NEAR(still.transform().position().z, 0.0f, 1e-6f);
  // The delta covers the last frame only: 2 m/s over 1/60 s, about 0.033 m.
  EXPECT_NEAR(b.deltaPosition().z, 2.0f / 60.0f, 1e-4f);  // reported all the same
  // A state that leaves its motion to game code reports it and does not move.
  a.Play("Reported");
  // Another 0.5 s would have taken the object to x = 2; it stays at 1, while the delta is still
  // reported, turned to its facing.
  engine.RunFrames(30, 60);
  EXPECT_NEAR(mover.transform().position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(a.deltaPosition().x, 2.0f / 60.0f, 1e-4f);
}

TEST_F(AnimatorComponentTest, PoseFollowsTheStateAndClipEventsCallTheObject) {
  Engine engine;
  GameObject& o = engine.CreateObject("Boneco");
  Passos& passos = o.AddComponent<Passos>();
  Animator& a = AddAnimator(o);
  a.Play("Walk");
  engine.RunFrames(70, 50);  // 1.4 s: the step at 0.5 s
  EXPECT_EQ(passos.passos, 1);
  // 80 frames at 50 per second make 1.6 s, so the looping clip has passed its 0.5 s mark a second
  // time.
  engine.RunFrames(10, 50);  // and the one at 1.5 s
  EXPECT_EQ(passos.passos, 2);
  // Moved after the last frame: the bones must follow the object's present position without
  // another step.
  o.transform().SetPosition({1, 0, 2});
  const JointPose bones = a.BonesInWorld();
  EXPECT_NEAR(bones[BoneIndex(Bone::pelvis)].position.y, 0.95f, 1e-5f);
  EXPECT_NEAR(bones[BoneIndex(Bone::pelvis)].position.x, 1.0f, 1e-5f);
  EXPECT_GT(bones[BoneIndex(Bone::chest)].position.z, 2.0f);  // the walk leans the spine forward
}

TEST_F(AnimatorComponentTest, HooksThatCannotBeMadeAreReportedWithTheirState) {
  // Two different faults: a component type that is not registered, and a known type given a field
  // it does not have.
  Write("anim/Broken.json", R"({
    "name": "Broken", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "anim/Idle.json",
                "hooks": [{"type": "SetarIdel"},
                          {"type": "HookRecorder", "fields": {"rotulo": "x"}}]}]})");
  Engine engine;
  GameObject& o = engine.CreateObject("Boneco");
  LogCapture capture;
  Animator& a = o.AddComponent<Animator>();
  // A bad hook does not reject the controller; it is reported with file, state and hook, and
  // loading goes on.
  EXPECT_TRUE(a.SetController("anim/Broken.json"));
  EXPECT_TRUE(capture.Contains("anim/Broken.json: state Idle: hook SetarIdel: no component type"));
  EXPECT_TRUE(capture.Contains("anim/Broken.json: state Idle: hook HookRecorder: field rotulo"));
  // A missing file does fail, and the controller set before is no longer held afterwards.
  EXPECT_FALSE(a.SetController("anim/Nada.json"));
  EXPECT_TRUE(capture.Contains("anim/Nada.json"));
  EXPECT_FALSE(a.hasController());
}

}  // namespace
}  // namespace hop::test
