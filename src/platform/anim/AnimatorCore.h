#pragma once
// The animator's state machine, free of the engine: parameters, one layer of states with
// cross-fades, root motion and the callbacks owed to state hooks. The Animator component
// wraps one of these; tests drive it directly.
//
// One Update(dt), in this order:
//   1. The first update enters the default state (an enter event).
//   2. A pending Play/CrossFade is applied; otherwise, when no cross-fade is running, the
//      first transition whose conditions hold fires: any-state transitions first, then the
//      current state's, each list in order. Exit times are read against the normalized time
//      reached by the previous update. The triggers a transition tests are consumed when it
//      fires; a trigger that no transition takes stays set until reset.
//      The destination's enter event comes now (Unity's order); a zero-length cross-fade also
//      exits the source at once, after that enter.
//   3. The playing states advance by dt × speed; the frame's root motion is the motion of
//      the source and destination mixed by the cross-fade weight at the frame's end; clip
//      events of the motion with the largest weight are reported.
//   4. A cross-fade that has run its duration ends: the source's exit event.
//   5. Every state that plays this frame and neither entered nor left it gets an update
//      event (source first, then destination).
//   6. The pose is sampled.
// A running cross-fade is not interrupted by transitions (their conditions wait for it to
// end); Play and CrossFade do interrupt it, freezing the blended pose as the new source.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"

namespace hop {

struct AnimatorStateInfo {
  std::string name;
  int state = -1;               // index into the controller's states
  float normalizedTime = 0.0f;  // cycles played: 0.5 half way, 2.25 a quarter into the third
  float length = 0.0f;          // seconds of one cycle at speed 1
  float speed = 1.0f;           // effective speed (state speed × its multiplier)
  bool loop = false;

  [[nodiscard]] bool IsName(std::string_view n) const { return name == n; }
};

struct AnimatorEvent {
  enum class Kind { stateEnter, stateUpdate, stateExit, clip };
  Kind kind = Kind::stateEnter;
  AnimatorStateInfo info;           // the state concerned (for a clip event: the playing one)
  const ClipEvent* clip = nullptr;  // for Kind::clip
};

class AnimatorCore {
 public:
  explicit AnimatorCore(std::shared_ptr<const AnimatorController> controller);

  [[nodiscard]] const AnimatorController& controller() const { return *controller_; }

  // Unknown names and type mismatches log a warning once and change nothing.
  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  [[nodiscard]] float GetFloat(std::string_view name) const;
  [[nodiscard]] int GetInt(std::string_view name) const;
  [[nodiscard]] bool GetBool(std::string_view name) const;  // a trigger reads true while set

  // Switch to a state at the next Update: at once, or with a cross-fade of duration seconds.
  void Play(std::string_view state, float normalizedTime = 0.0f);
  void CrossFade(std::string_view state, float duration, float normalizedTime = 0.0f);
  // Back to the default state and parameter values, as if new.
  void Reset();

  void Update(float dt);

  [[nodiscard]] bool IsInTransition() const { return next_.state >= 0; }
  // The source state while a cross-fade runs, as in Unity.
  [[nodiscard]] AnimatorStateInfo CurrentState() const;
  // The destination while a cross-fade runs, else an empty info (state -1).
  [[nodiscard]] AnimatorStateInfo NextState() const;
  // Cross-fade weight of the destination, 0 to 1; 0 when not in a transition.
  [[nodiscard]] float TransitionProgress() const;

  [[nodiscard]] const Pose& pose() const { return pose_; }
  // Root motion of the last Update in the character's frame at the frame's start.
  [[nodiscard]] const RootMotion& rootMotion() const { return rootMotion_; }
  // The part of it from states that let the animator move the character (see
  // StateDef::applyRootMotion).
  [[nodiscard]] const RootMotion& appliedRootMotion() const { return appliedRootMotion_; }
  // Events of the last Update in the order they happened.
  [[nodiscard]] const std::vector<AnimatorEvent>& events() const { return events_; }

 private:
  struct Value {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  struct Playback {
    int state = -1;  // -1: nothing, or a frozen pose (see frozen)
    float time = 0.0f;
    float prevTime = 0.0f;
    bool frozen = false;  // a snapshot left by an interrupted cross-fade
    bool fresh = false;   // entered during this update
    Pose snapshot;
    AnimatorStateInfo frozenInfo;
  };
  struct Pending {
    int state = -1;
    float duration = 0.0f;
    float time = 0.0f;
  };

  int Param(std::string_view name, ParameterType type, const char* call) const;
  [[nodiscard]] bool Holds(const Condition& c) const;
  [[nodiscard]] bool ExitTimeReached(const Transition& t) const;
  [[nodiscard]] const Transition* FindTransition() const;
  void StartTransition(int destination, float duration, float offset);
  void ApplyPending();
  void FinishTransition();
  RootMotion AdvancePlayback(Playback& p, float dt);
  void EmitClipEvents(const Playback& p);
  [[nodiscard]] bool Applies(const Playback& p) const;
  [[nodiscard]] float StateLength(int state) const;
  [[nodiscard]] float StateSpeed(int state) const;
  [[nodiscard]] std::vector<float> Weights(int state) const;
  [[nodiscard]] AnimatorStateInfo Info(const Playback& p) const;
  [[nodiscard]] Pose SamplePlayback(const Playback& p) const;
  void Emit(AnimatorEvent::Kind kind, const Playback& p);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  Playback current_;
  Playback next_;
  float fadeElapsed_ = 0.0f;
  float fadeDuration_ = 0.0f;
  bool started_ = false;
  Pending pending_;
  Pose pose_;
  RootMotion rootMotion_;
  RootMotion appliedRootMotion_;
  std::vector<AnimatorEvent> events_;
};

}  // namespace hop
