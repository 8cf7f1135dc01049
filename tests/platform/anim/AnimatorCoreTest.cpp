/*
 * Drives AnimatorCore through small controllers built in memory and checks what each Update leaves
 * behind: current and next state, blended pose, root motion and events. The fixture supplies three
 * clips with constant spine angles, so a blend weight can be read straight off the pose, and Make
 * wraps state lists in a controller with a fixed set of parameters. Tests set parameters or call
 * Play or CrossFade, then step time with Update, which is where the change shows. A second,
 * table-driven suite covers the condition operators, each row with a controller of its own.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/core/Log.h"

namespace hop {
namespace {

using nlohmann::json;
using test::ClipSet;
using test::HoldClip;

// Folds angles above 180 into negative ones, so 350 reads as -10. Without this, a pitch a hair
// below zero could read as nearly 360 and fail a comparison with 0.
float SpinePitch(const Pose& pose) {
  const float x = ToEulerDegrees(pose[Bone::spine]).x;
  return x > 180.0f ? x - 360.0f : x;
}

// A: loop of 1 s at 1 m/s, spine 0°.  B: one shot of 2 s, spine 40°.  C: loop of 0.5 s, 80°.
class AnimatorCoreTest : public testing::Test {
 protected:
  // HoldClip takes the name, the length in seconds, the loop flag, the spine pitch in degrees and
  // the forward speed in metres per second. B passes no speed.
  AnimatorCoreTest() {
    clips.Add(HoldClip("A", 1.0f, true, 0.0f, 1.0f));
    clips.Add(HoldClip("B", 2.0f, false, 40.0f));
    clips.Add(HoldClip("C", 0.5f, true, 80.0f, 3.0f));
  }

  // The states must include one named "A", because the default state is fixed. The parameters are
  // the same for every controller, with rate starting at 1 so that a state using it as
  // speedParameter plays at normal speed. A failed load is reported with EXPECT, since ASSERT
  // cannot be used in a function that returns a value.
  AnimatorCore Make(const char* states, const char* anyState = "[]") {
    const json controller = {{"name", "Test"},
                             {"parameters",
                              {{{"name", "go"}, {"type", "trigger"}},
                               {{"name", "flag"}, {"type", "bool"}},
                               {{"name", "n"}, {"type", "int"}},
                               {{"name", "v"}, {"type", "float"}},
                               {{"name", "rate"}, {"type", "float"}, {"default", 1}}}},
                             {"defaultState", "A"},
                             {"states", json::parse(states)},
                             {"anyState", json::parse(anyState)}};
    auto c = AnimatorController::FromJson(controller, "test", clips.Resolver());
    EXPECT_TRUE(c);
    return AnimatorCore(c);
  }

  // A -go-> B (0.5 s fade), B -exit 0.75-> A (cut), C plain.
  AnimatorCore Basic() {
    // Hold plays the same one-shot clip as B but has no way out, so it can run past its end. No
    // transition leads to C or Hold; tests reach them with Play or CrossFade.
    return Make(R"([
      {"name": "A", "clip": "A", "speedParameter": "rate",
       "transitions": [{"to": "B", "conditions": [["go", "If"]], "duration": 0.5}]},
      {"name": "B", "clip": "B", "transitions": [{"to": "A", "exitTime": 0.75, "duration": 0}]},
      {"name": "C", "clip": "C"},
      {"name": "Hold", "clip": "B"}])");
  }

  ClipSet clips;
};

// Turns the events of the latest Update into text such as "enter A", in the order they were
// raised. An event that carries a clip is named after the clip, others after their state. Tests
// have to call it after each Update they care about, as the list does not pile up over several.
std::vector<std::string> Describe(const AnimatorCore& a) {
  std::vector<std::string> out;
  for (const AnimatorEvent& e : a.events()) {
    const char* kind = e.kind == AnimatorEvent::Kind::stateEnter    ? "enter "
                       : e.kind == AnimatorEvent::Kind::stateUpdate ? "update "
                       : e.kind == AnimatorEvent::Kind::stateExit   ? "exit "
                                                                    : "event ";
    out.push_back(kind + (e.clip ? e.clip->name : e.info.name));
  }
  return out;
}

using Calls = std::vector<std::string>;

TEST_F(AnimatorCoreTest, ATriggerFiresOneTransitionAndIsUsedUp) {
  AnimatorCore a = Basic();
  a.Update(0.1f);
  a.SetTrigger("go");
  a.Update(0.1f);
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_EQ(a.NextState().name, "B");
  EXPECT_FALSE(a.GetBool("go"));
  // Set again where no transition takes it: it waits, and fires when one does.
  a.SetTrigger("go");
  // B had already played 0.1 s when the fade began, so after these ten updates it stands at 1.1 s,
  // or 0.55 of its 2 s. That is short of the exit time, and nothing leaving B uses the trigger, so
  // it stays set.
  for (int i = 0; i < 10; ++i) a.Update(0.1f);  // B plays to its exit time, back to A
  EXPECT_EQ(a.CurrentState().name, "B");
  EXPECT_TRUE(a.GetBool("go"));
  // The next ten updates carry B past 1.5 s and back to A. Were the trigger still set, A would
  // take it at once and fade to B again.
  a.ResetTrigger("go");
  for (int i = 0; i < 10; ++i) a.Update(0.1f);
  EXPECT_EQ(a.CurrentState().name, "A");
  EXPECT_FALSE(a.IsInTransition());
}

TEST_F(AnimatorCoreTest, ExitTimeLeavesOnTheFirstUpdateAfterReachingIt) {
  AnimatorCore a = Basic();
  a.Play("B");
  // The zero-length update puts B in place without playing any of it, so the count below starts
  // from 0.
  a.Update(0.0f);
  // B lasts 2 s, so its exit time 0.75 is at 1.5 s.
  float played = 0.0f;
  // Steps of 0.125 s are exact in binary, so twelve of them make 1.5 s and a normalized time of
  // 0.75 with no rounding. The state is still B at that point and leaves one update later.
  while (a.CurrentState().normalizedTime < 0.75f) {
    ASSERT_EQ(a.CurrentState().name, "B") << "left early at " << played << " s";
    a.Update(0.125f);
    played += 0.125f;
  }
  EXPECT_NEAR(played, 1.5f, 1e-4f);
  EXPECT_EQ(a.CurrentState().name, "B");
  a.Update(0.125f);
  EXPECT_EQ(a.CurrentState().name, "A");
}

TEST_F(AnimatorCoreTest, LoopingExitTimeIsTakenInALaterCycleWhenTheConditionArrives) {
  AnimatorCore a = Make(R"([
      {"name": "A", "clip": "A",
       "transitions": [{"to": "C", "exitTime": 0.9, "duration": 0, "conditions": [["flag", "If"]]}]},
      {"name": "C", "clip": "C"}])");
  a.Update(0.0f);
  for (int i = 0; i < 12; ++i) a.Update(0.1f);  // 1.2 cycles: past 0.9 once, flag off
  // The flag turns on at 1.2 cycles, after 0.9 of the first cycle has gone by. That earlier
  // passing must not count, or the state would leave here; the next chance is at 1.9.
  a.SetBool("flag", true);
  a.Update(0.1f);  // at 1.2..1.3: not past 0.9 of this cycle
  EXPECT_EQ(a.CurrentState().name, "A");
  for (int i = 0; i < 6; ++i) a.Update(0.1f);  // reaches 1.9
  a.Update(0.1f);
  EXPECT_EQ(a.CurrentState().name, "C");
}

TEST_F(AnimatorCoreTest, NormalizedTimeCountsCyclesAtTheStateSpeed) {
  AnimatorCore a = Basic();
  a.SetFloat("rate", 2.0f);
  // Seven updates of 0.1 s at speed 2 on a clip of 1 s give 1.4 cycles; the whole cycle is not
  // dropped from the count.
  for (int i = 0; i < 7; ++i) a.Update(0.1f);  // the first update enters at 0 and plays 0.1
  const AnimatorStateInfo info = a.CurrentState();
  EXPECT_TRUE(info.IsName("A"));
  EXPECT_NEAR(info.normalizedTime, 1.4f, 1e-4f);
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  EXPECT_FLOAT_EQ(info.speed, 2.0f);
  // A one-shot keeps counting past its end while it holds its last pose.
  a.Play("Hold");
  // 3 s of a 2 s clip is 1.5. The rate of 2 has no effect here, since only A names it as its speed
  // parameter.
  for (int i = 0; i < 30; ++i) a.Update(0.1f);
  EXPECT_NEAR(a.CurrentState().normalizedTime, 1.5f, 1e-4f);
  EXPECT_NEAR(SpinePitch(a.pose()), 40.0f, 0.01f);
}

TEST_F(AnimatorCoreTest, CrossFadeBlendsThePosesOverItsDuration) {
  AnimatorCore a = Basic();
  a.Update(0.1f);
  a.SetTrigger("go");
  // The update that takes the trigger also spends its whole 0.25 s on the fade: half of 0.5 s, so
  // the pitch is midway between 0° and 40°. B advances by the same 0.25 s, which is 0.125 of its 2
  // s.
  a.Update(0.25f);
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_FLOAT_EQ(a.TransitionProgress(), 0.5f);
  EXPECT_EQ(a.CurrentState().name, "A");  // the source, until the fade ends
  EXPECT_NEAR(SpinePitch(a.pose()), 20.0f, 0.01f);
  EXPECT_NEAR(a.NextState().normalizedTime, 0.125f, 1e-5f);  // B plays while fading in
  a.Update(0.25f);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.CurrentState().name, "B");
  EXPECT_NEAR(SpinePitch(a.pose()), 40.0f, 0.01f);
}

TEST_F(AnimatorCoreTest, HooksRunEnterOnStartExitOnEndAndUpdateBetween) {
  AnimatorCore a = Basic();
  a.Update(0.1f);
  EXPECT_EQ(Describe(a), (Calls{"enter A"}));
  a.Update(0.1f);
  EXPECT_EQ(Describe(a), (Calls{"update A"}));
  a.SetTrigger("go");
  // The entering state gets no update event in the frame it starts, and the one leaving gets none
  // in the frame it ends. The three steps of 0.25, 0.1 and 0.15 s add up to the 0.5 s fade.
  a.Update(0.25f);
  EXPECT_EQ(Describe(a), (Calls{"enter B", "update A"}));
  a.Update(0.1f);
  EXPECT_EQ(Describe(a), (Calls{"update A", "update B"}));
  a.Update(0.15f);
  EXPECT_EQ(Describe(a), (Calls{"exit A", "update B"}));
  // Stops as soon as the state changes, because the following update would replace the events
  // being checked. The bound of 20 ends the loop even if B never leaves.
  for (int i = 0; i < 20 && a.CurrentState().name == "B"; ++i) a.Update(0.1f);
  // The cut back to A at B's exit time: the new state enters before the old one leaves.
  EXPECT_EQ(Describe(a), (Calls{"enter A", "exit B"}));
}

TEST_F(AnimatorCoreTest, AnyStateComesFirstAndMayReenterOnlyWhenAllowed) {
  AnimatorCore a = Make(R"([
      {"name": "A", "clip": "A",
       "transitions": [{"to": "B", "conditions": [["n", "Equals", 3]], "duration": 0}]},
      {"name": "B", "clip": "B"},
      {"name": "C", "clip": "C"}])",
                        R"([
      {"to": "C", "conditions": [["n", "Equals", 3]], "duration": 0, "canTransitionToSelf": false},
      {"to": "A", "conditions": [["go", "If"]], "duration": 0}])");
  a.Update(0.1f);
  // With n at 3, both A's own transition to B and the any-state one to C could fire. Arriving in C
  // shows that the any-state list wins.
  a.SetInt("n", 3);
  a.Update(0.1f);
  EXPECT_EQ(a.CurrentState().name, "C");
  a.Update(0.1f);
  EXPECT_EQ(Describe(a), (Calls{"update C"}));  // no re-entry while n stays 3
  // With n back at 0, the trigger is the only condition that can be met.
  a.SetInt("n", 0);
  a.SetTrigger("go");
  a.Update(0.1f);
  a.SetTrigger("go");  // A into A again: allowed by default, and it restarts the state
  a.Update(0.1f);
  EXPECT_EQ(Describe(a), (Calls{"enter A", "exit A"}));
  // The restarted A has played only this update's 0.1 s; carrying on from before would have given
  // 0.2.
  EXPECT_NEAR(a.CurrentState().normalizedTime, 0.1f, 1e-5f);
}

TEST_F(AnimatorCoreTest, CrossFadeInterruptingAFadeStartsFromTheBlendedPose) {
  AnimatorCore a = Basic();
  a.Update(0.1f);
  a.SetTrigger("go");
  a.Update(0.25f);  // half way from A (0°) to B (40°)
  // The fade to C takes 0.2 s, starts from the 20° reached so far and ends at 80°, so after 0.1 s
  // the pitch is 50°. Both states of the interrupted fade exit in the update that enters C.
  a.CrossFade("C", 0.2f);
  a.Update(0.1f);
  EXPECT_EQ(Describe(a), (Calls{"enter C", "exit A", "exit B"}));
  EXPECT_NEAR(SpinePitch(a.pose()), 20.0f + 0.5f * (80.0f - 20.0f), 0.05f);
  a.Update(0.1f);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.CurrentState().name, "C");
}

TEST_F(AnimatorCoreTest, RootMotionOfEveryFrameAddsUpWhateverTheFrameRate) {
  // Frame rates as uneven as a stuttering game; A moves 1 m/s, C 3 m/s.
  for (const float dt : {1.0f / 60.0f, 1.0f / 7.0f, 0.3f}) {
    AnimatorCore a = Basic();
    float moved = 0.0f;
    float played = 0.0f;
    // The last step is shortened so that exactly 3 s are played, and the small margin keeps
    // rounding from adding a sliver of a step. Steps of 0.3 s straddle the end of A's 1 s loop, so
    // motion on both sides of the wrap has to be counted for the sum to reach 3 m.
    while (played < 3.0f - 1e-4f) {
      const float step = std::min(dt, 3.0f - played);
      a.Update(step);
      moved += a.rootMotion().position.z;
      played += step;
    }
    EXPECT_NEAR(moved, 3.0f, 1e-3f) << "at dt " << dt;
  }
  // A one-shot's root motion ends with the clip.
  clips.Add({{"name", "Step"},
             {"length", 1},
             {"rootMotion", {{"times", {0, 1}}, {"position", {{0, 0, 0}, {0, 0.5, 0.4}}}}}});
  AnimatorCore b = Make(R"([{"name": "A", "clip": "Step"}])");
  glm::vec3 sum(0.0f);
  // Plays 1.3 s of a 1 s clip; the frames after its end must add nothing to the sum.
  for (int i = 0; i < 13; ++i) {
    b.Update(0.1f);
    sum += b.rootMotion().position;
  }
  EXPECT_NEAR(sum.y, 0.5f, 1e-4f);
  EXPECT_NEAR(sum.z, 0.4f, 1e-4f);
}

TEST_F(AnimatorCoreTest, BlendStateMixesPoseAndSpeedByItsParameter) {
  AnimatorCore a = Make(R"([{"name": "A", "blend": {"parameter": "v", "motions": [
      {"clip": "A", "threshold": 0}, {"clip": "C", "threshold": 1}]}}])");
  a.SetFloat("v", 0.25f);
  a.Update(0.1f);
  EXPECT_NEAR(SpinePitch(a.pose()), 20.0f, 0.05f);  // 0.75·0° + 0.25·80°
  // The motions keep step in normalized time: one cycle lasts the mixed length and covers
  // the mixed distance (A: 1 m in 1 s, C: 1.5 m in 0.5 s).
  const float length = 0.75f * 1.0f + 0.25f * 0.5f;
  EXPECT_NEAR(a.CurrentState().length, length, 1e-5f);
  EXPECT_NEAR(a.rootMotion().position.z, 0.1f * (0.75f * 1.0f + 0.25f * 1.5f) / length, 1e-4f);
  a.SetFloat("v", 7.0f);  // past the last threshold: the last motion alone
  a.Update(0.1f);
  EXPECT_NEAR(SpinePitch(a.pose()), 80.0f, 0.05f);
}

TEST_F(AnimatorCoreTest, ClipEventsComeOnceAsTheirTimeIsCrossed) {
  json clip = HoldClip("Steps", 1.0f, true, 0.0f);
  clip["events"] = {{{"time", 0.25}, {"name", "SomPasso"}}, {{"time", 0.75}, {"name", "SomPasso"}}};
  clips.Add(clip);
  AnimatorCore a = Make(R"([{"name": "A", "clip": "Steps"}])");
  int steps = 0;
  for (int i = 0; i < 40; ++i) {  // 2 s at 20 frames a second
    a.Update(0.05f);
    // The list also holds state events, so only those of kind clip are counted. Two events in each
    // of two cycles make 4.
    for (const AnimatorEvent& e : a.events()) steps += e.kind == AnimatorEvent::Kind::clip;
  }
  EXPECT_EQ(steps, 4);
}

// One row: parameter and type declare the controller's only parameter, condition goes into A's
// transition to B, and value is set before the first update.
struct ConditionCase {
  const char* parameter;
  const char* type;
  json condition;
  json value;
  bool fires;
};

void PrintTo(const ConditionCase& c, std::ostream* os) {
  *os << c.condition.dump() << " with " << c.value;
}

class Conditions : public testing::TestWithParam<ConditionCase> {};

TEST_P(Conditions, DecideWhetherTheTransitionFires) {
  const ConditionCase& c = GetParam();
  ClipSet clips;
  clips.Add(HoldClip("A", 1.0f, true, 0.0f));
  // B reuses clip A, as only the state's name is checked. The explicit json::array keeps the
  // single condition inside an outer list; a brace list of one element can be taken for a copy of
  // that element.
  const json controller = {
      {"name", "Cond"},
      {"parameters", {{{"name", c.parameter}, {"type", c.type}}}},
      {"defaultState", "A"},
      {"states",
       {{{"name", "A"},
         {"clip", "A"},
         {"transitions",
          {{{"to", "B"}, {"conditions", json::array({c.condition})}, {"duration", 0}}}}},
        {{"name", "B"}, {"clip", "A"}}}}};
  auto controllerData = AnimatorController::FromJson(controller, "cond", clips.Resolver());
  ASSERT_TRUE(controllerData);
  AnimatorCore a(controllerData);
  const std::string type = c.type;
  // The setter has to match the declared type, because a call of the wrong kind only warns and
  // leaves the parameter as it was.
  if (type == "float") a.SetFloat(c.parameter, c.value.get<float>());
  if (type == "int") a.SetInt(c.parameter, c.value.get<int>());
  if (type == "bool") a.SetBool(c.parameter, c.value.get<bool>());
  // One update brings up A and the second leaves room for the transition to be taken. Its duration
  // of 0 makes it a cut, so the current state is B as soon as it fires.
  a.Update(0.1f);
  a.Update(0.1f);
  EXPECT_EQ(a.CurrentState().name, c.fires ? "B" : "A");
}

// The rows at the limit itself pin Greater and Less as strict: 0.5 is not greater than 0.5, and -3
// is not less than -3.
INSTANTIATE_TEST_SUITE_P(
    AnimatorCore, Conditions,
    testing::Values(ConditionCase{"v", "float", json::array({"v", "Greater", 0.5}), 0.6, true},
                    ConditionCase{"v", "float", json::array({"v", "Greater", 0.5}), 0.5, false},
                    ConditionCase{"v", "float", json::array({"v", "Less", -3}), -3.5, true},
                    ConditionCase{"v", "float", json::array({"v", "Less", -3}), -3, false},
                    ConditionCase{"n", "int", json::array({"n", "Greater", 1}), 2, true},
                    ConditionCase{"n", "int", json::array({"n", "Equals", 2}), 2, true},
                    ConditionCase{"n", "int", json::array({"n", "Equals", 2}), 3, false},
                    ConditionCase{"n", "int", json::array({"n", "NotEqual", 2}), 3, true},
                    ConditionCase{"n", "int", json::array({"n", "NotEqual", 2}), 2, false},
                    ConditionCase{"b", "bool", json::array({"b", "If"}), true, true},
                    ConditionCase{"b", "bool", json::array({"b", "If"}), false, false},
                    ConditionCase{"b", "bool", json::array({"b", "IfNot"}), false, true},
                    ConditionCase{"b", "bool", json::array({"b", "IfNot"}), true, false}));

TEST_F(AnimatorCoreTest, UnknownParametersWarnOnceAndChangeNothing) {
  AnimatorCore a = Basic();
  LogCapture capture;
  a.SetFloat("Velocidad", 1.0f);
  a.SetFloat("Velocidad", 1.0f);
  a.SetFloat("go", 1.0f);  // a trigger, not a float
  // The repeated misspelling gives one line and the call of the wrong type another.
  EXPECT_EQ(capture.Lines().size(), 2u);
  EXPECT_TRUE(capture.Contains("Test: SetFloat(\"Velocidad\"): no such parameter"));
  EXPECT_TRUE(capture.Contains("the parameter is a trigger"));
  EXPECT_FALSE(a.GetBool("go"));
}

}  // namespace
}  // namespace hop
