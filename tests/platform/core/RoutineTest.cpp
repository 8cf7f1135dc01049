/*
 * Checks when a coroutine-style Routine resumes within the engine's frame. The Steps behaviour
 * appends stamped entries to its log as its routines advance, and its LateUpdate adds a "late"
 * entry that serves as a time marker. Each test starts routines, drives frames by hand, then reads
 * the order of the log. The fixture gives every test its own engine and one Steps component.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace hop::test {
namespace {

class Steps : public Behaviour {
 public:
  std::vector<std::string> log;
  // Joins the label to the frame count, with a trailing "f" inside a fixed step, so "fixed1@1f"
  // means frame 1 during a fixed step.
  std::string Stamp(const char* what) {
    return std::string(what) + "@" + std::to_string(Time::frameCount()) +
           (Time::inFixedStep() ? "f" : "");
  }
  Routine Seconds() {
    log.push_back(Stamp("begin"));
    co_await WaitSeconds(0.05f);
    log.push_back(Stamp("after0.05"));
  }
  Routine Fixed() {
    co_await NextFixedStep();
    log.push_back(Stamp("fixed1"));
    co_await NextFixedStep();
    log.push_back(Stamp("fixed2"));
  }
  Routine FrameAndEnd() {
    co_await NextFrame();
    log.push_back(Stamp("next"));
    co_await EndOfFrame();
    log.push_back(Stamp("end"));
  }
  Routine Child() {
    log.push_back("child-begin");
    co_await WaitSeconds(0.02f);
    log.push_back("child-end");
  }
  Routine Parent() {
    co_await Child();
    log.push_back("parent-after-child");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      log.push_back("tick");
    }
  }
  void LateUpdate() override { log.push_back(Stamp("late")); }
};

struct RoutineFixture : ::testing::Test {
  Engine engine;
  // Built after engine because members initialise in declaration order; the pointer is dead once
  // its object is destroyed.
  Steps* s = &engine.CreateObject("s").AddComponent<Steps>();
};

TEST_F(RoutineFixture, FirstStepRunsInsideStart) {
  s->StartRoutine(s->Seconds());
  EXPECT_EQ(s->log, std::vector<std::string>{"begin@0"});
}

TEST_F(RoutineFixture, SecondsWaitScaledTimeAndResumeAfterUpdate) {
  s->StartRoutine(s->Seconds());
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "after0.05@3"), 0);
  // Two full-speed frames give 0.04 s and the half-speed one adds 0.01, so the wait counts scaled
  // time.
  Time::SetTimeScale(0.5f);
  engine.Frame(0.02f);  // 0.05 s of game time now
  engine.Frame(0.02f);
  // Resumed in frame 4, before that frame's LateUpdate.
  auto at = std::find(s->log.begin(), s->log.end(), "after0.05@4");
  ASSERT_NE(at, s->log.end());
  EXPECT_EQ(*(at + 1), "late@4");
}

TEST_F(RoutineFixture, FixedStepWaitsResumeOnePerStep) {
  s->StartRoutine(s->Fixed());
  engine.Frame(0.04f);  // two fixed steps in one frame
  EXPECT_EQ(s->log[0], "fixed1@1f");
  EXPECT_EQ(s->log[1], "fixed2@1f");
}

TEST_F(RoutineFixture, NextFrameAndEndOfFrame) {
  s->StartRoutine(s->FrameAndEnd());
  engine.Frame(0.016f);
  engine.Frame(0.016f);
  // next frame: before LateUpdate of frame 1; end of frame: after it.
  EXPECT_EQ(s->log, (std::vector<std::string>{"next@1", "late@1", "end@1", "late@2"}));
}

TEST_F(RoutineFixture, AwaitingAChildRunsItToTheEnd) {
  s->StartRoutine(s->Parent());
  EXPECT_EQ(s->log, std::vector<std::string>{"child-begin"});
  engine.RunFrames(3);
  EXPECT_EQ(s->log[1].rfind("late", 0), 0u);
  EXPECT_NE(std::find(s->log.begin(), s->log.end(), "parent-after-child"), s->log.end());
  auto child = std::find(s->log.begin(), s->log.end(), "child-end");
  // No "late" entry may sit between the two, so the parent resumes as soon as its child ends.
  EXPECT_EQ(*(child + 1), "parent-after-child");
}

TEST_F(RoutineFixture, StopAllEndsRoutines) {
  s->StartRoutine(s->Forever());
  s->StartRoutine(s->Parent());
  // Parent is waiting on Child, yet the pair counts as one running routine.
  EXPECT_EQ(s->runningRoutines(), 2);
  engine.Frame(0.016f);
  s->StopAllRoutines();
  engine.Frame(0.016f);
  const auto ticks = std::count(s->log.begin(), s->log.end(), "tick");
  engine.RunFrames(5);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "tick"), ticks);
  EXPECT_EQ(s->runningRoutines(), 0);
}

TEST_F(RoutineFixture, OwnerDestroyedOrDeactivatedMidWaitEndsTheRoutine) {
  s->StartRoutine(s->Forever());
  engine.Frame(0.016f);
  s->gameObject().SetActive(false);
  engine.RunFrames(3);
  s->gameObject().SetActive(true);
  engine.RunFrames(3);
  // The single tick comes from the frame before deactivation; activating the object again does not
  // revive the routine.
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "tick"), 1);

  s->StartRoutine(s->Seconds());
  Destroy(s->gameObject());
  engine.RunFrames(10);  // a destroyed owner: the routine's frame is freed, nothing resumes
  // Asks the engine rather than s, whose object has been destroyed by now.
  EXPECT_EQ(Engine::Get().routines().size(), 0u);
}

}  // namespace
}  // namespace hop::test
