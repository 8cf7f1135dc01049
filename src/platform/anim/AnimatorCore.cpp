/*
 * Runs the state machine of one controller: each Update picks a transition, advances the playing
 * states, gathers root motion and events, and samples the pose. At most two playbacks are active,
 * current_ and, during a cross-fade, next_, which becomes current_ when the fade ends. Play and
 * CrossFade only record a request that the next Update carries out, while parameter setters write
 * values_ at once. Events and root motion cover a single update and are cleared at the start of
 * the next, so they must be read in between.
 */
#include "platform/anim/AnimatorCore.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"

namespace hop {

namespace {

const char* TypeName(ParameterType t) {
  switch (t) {
    case ParameterType::floatValue:
      return "float";
    case ParameterType::intValue:
      return "int";
    case ParameterType::boolValue:
      return "bool";
    case ParameterType::trigger:
      return "trigger";
  }
  return "?";
}

}  // namespace

// No state is entered here; the first Update enters the default state, so that its enter event
// lands in a list the caller can read.
AnimatorCore::AnimatorCore(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
  assert(controller_ && !controller_->states.empty());
  Reset();
}

// Returns to the moment before the first Update. States that were playing get no exit event, and
// events not yet read are lost.
void AnimatorCore::Reset() {
  values_.assign(controller_->parameters.size(), Value{});
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const ParameterDef& p = controller_->parameters[i];
    values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  current_ = {};
  next_ = {};
  fadeElapsed_ = 0.0f;
  fadeDuration_ = 0.0f;
  started_ = false;
  pending_ = {};
  pose_ = Pose();
  rootMotion_ = {};
  appliedRootMotion_ = {};
  events_.clear();
}

// Gives the parameter's index, or -1 after a warning when the name is unknown or the type does not
// match the call. The setters then do nothing and the getters return 0 or false.
int AnimatorCore::Param(std::string_view name, ParameterType type, const char* call) const {
  const int index = controller_->FindParameter(name);
  if (index < 0) {
    LogWarningOnce(
        fmt::format("anim-param:{}:{}", controller_->name, name),
        fmt::format("<ANIM> {}: {}(\"{}\"): no such parameter", controller_->name, call, name));
    return -1;
  }
  const ParameterType actual = controller_->parameters[static_cast<std::size_t>(index)].type;
  // Types must match exactly, with one exception: GetBool may read a trigger, which keeps its flag
  // in the same bool. SetBool on a trigger is refused.
  const bool fits =
      actual == type || (type == ParameterType::boolValue && actual == ParameterType::trigger &&
                         std::string_view(call) == "GetBool");
  if (!fits) {
    LogWarningOnce(fmt::format("anim-type:{}:{}:{}", controller_->name, name, call),
                   fmt::format("<ANIM> {}: {}(\"{}\"): the parameter is a {}", controller_->name,
                               call, name, TypeName(actual)));
    return -1;
  }
  return index;
}

void AnimatorCore::SetFloat(std::string_view name, float value) {
  if (int i = Param(name, ParameterType::floatValue, "SetFloat"); i >= 0) values_[i].f = value;
}
void AnimatorCore::SetInt(std::string_view name, int value) {
  if (int i = Param(name, ParameterType::intValue, "SetInt"); i >= 0) values_[i].i = value;
}
void AnimatorCore::SetBool(std::string_view name, bool value) {
  if (int i = Param(name, ParameterType::boolValue, "SetBool"); i >= 0) values_[i].b = value;
}
void AnimatorCore::SetTrigger(std::string_view name) {
  if (int i = Param(name, ParameterType::trigger, "SetTrigger"); i >= 0) values_[i].b = true;
}
void AnimatorCore::ResetTrigger(std::string_view name) {
  if (int i = Param(name, ParameterType::trigger, "ResetTrigger"); i >= 0) values_[i].b = false;
}
float AnimatorCore::GetFloat(std::string_view name) const {
  const int i = Param(name, ParameterType::floatValue, "GetFloat");
  return i >= 0 ? values_[i].f : 0.0f;
}
int AnimatorCore::GetInt(std::string_view name) const {
  const int i = Param(name, ParameterType::intValue, "GetInt");
  return i >= 0 ? values_[i].i : 0;
}
bool AnimatorCore::GetBool(std::string_view name) const {
  const int i = Param(name, ParameterType::boolValue, "GetBool");
  return i >= 0 && values_[i].b;
}

void AnimatorCore::Play(std::string_view state, float normalizedTime) {
  CrossFade(state, 0.0f, normalizedTime);
}

// Keeps only the latest request: a second call before the next Update replaces the first. Negative
// durations and times become 0, and an unknown state leaves an earlier request in place.
void AnimatorCore::CrossFade(std::string_view state, float duration, float normalizedTime) {
  const int index = controller_->FindState(state);
  if (index < 0) {
    LogWarningOnce(fmt::format("anim-state:{}:{}", controller_->name, state),
                   fmt::format("<ANIM> {}: no state \"{}\"", controller_->name, state));
    return;
  }
  pending_ = {index, std::max(duration, 0.0f), std::max(normalizedTime, 0.0f)};
}

bool AnimatorCore::Holds(const Condition& c) const {
  const Value& v = values_[static_cast<std::size_t>(c.parameter)];
  const bool isInt = controller_->parameters[static_cast<std::size_t>(c.parameter)].type ==
                     ParameterType::intValue;
  const float number = isInt ? static_cast<float>(v.i) : v.f;
  switch (c.mode) {
    case ConditionMode::greater:
      return number > c.threshold;
    case ConditionMode::less:
      return number < c.threshold;
    case ConditionMode::equals:
      // Thresholds are stored as float, so the int is recovered by a cast. The reader allows this
      // mode for int parameters only.
      return v.i == static_cast<int>(c.threshold);
    case ConditionMode::notEqual:
      return v.i != static_cast<int>(c.threshold);
    case ConditionMode::ifSet:
      return v.b;
    case ConditionMode::ifNot:
      return !v.b;
  }
  return false;
}

// Uses the times left by the previous update, because transitions are looked for before the
// playbacks advance.
bool AnimatorCore::ExitTimeReached(const Transition& t) const {
  const bool loop = controller_->states[static_cast<std::size_t>(current_.state)].loop;
  // Normalized time keeps counting over the loops, so an exit time of 2.5 means halfway through
  // the third pass and is compared with the whole time, not its fraction.
  if (!loop || t.exitTime >= 1.0f) return current_.time >= t.exitTime;
  // A looping state may leave in any cycle once past the exit time, or when the last update
  // ran over it into the next cycle.
  if (current_.time - std::floor(current_.time) >= t.exitTime) return true;
  // Catches an exit time jumped over at the wrap. With exit time 0.9 and a step from 0.85 to 1.05
  // the fraction is only 0.05, but floor(0.15) = 0 exceeds floor(-0.05) = -1, so it counts as
  // reached.
  return std::floor(current_.time - t.exitTime) > std::floor(current_.prevTime - t.exitTime);
}

// The first match wins, so the order in the controller is the priority. The caller must make sure
// that current_ holds a real state, since its index is used unchecked.
const Transition* AnimatorCore::FindTransition() const {
  auto holds = [this](const Transition& t) {
    return std::all_of(t.conditions.begin(), t.conditions.end(),
                       [this](const Condition& c) { return Holds(c); });
  };
  for (const Transition& t : controller_->anyState) {
    if (t.destination == current_.state && !t.canTransitionToSelf) continue;
    if (holds(t)) return &t;
  }
  for (const Transition& t :
       controller_->states[static_cast<std::size_t>(current_.state)].transitions) {
    if (t.hasExitTime && !ExitTimeReached(t)) continue;
    if (holds(t)) return &t;
  }
  return nullptr;
}

// Without a duration the switch is immediate, and the new state's enter event comes before the old
// one's exit. With a duration the old state plays on, and its exit event waits for
// FinishTransition.
void AnimatorCore::StartTransition(int destination, float duration, float offset) {
  Playback p;
  p.state = destination;
  p.time = p.prevTime = offset;
  p.fresh = true;
  if (duration <= 0.0f) {
    const Playback old = current_;
    current_ = p;
    Emit(AnimatorEvent::Kind::stateEnter, current_);
    // At the very first start there is no old state and so no exit event.
    if (old.state >= 0) Emit(AnimatorEvent::Kind::stateExit, old);
    return;
  }
  next_ = p;
  fadeElapsed_ = 0.0f;
  fadeDuration_ = duration;
  Emit(AnimatorEvent::Kind::stateEnter, next_);
}

// Carries out a Play or CrossFade request, which unlike a controller transition may interrupt a
// running fade. The old playbacks are copied first because their exit events are sent after they
// have been overwritten.
void AnimatorCore::ApplyPending() {
  const Pending pending = pending_;
  pending_ = {};
  Playback p;
  p.state = pending.state;
  p.time = p.prevTime = pending.time;
  p.fresh = true;
  const Playback oldCurrent = current_;
  const Playback oldNext = next_;
  // A cross-fade from a state that plays on keeps that state until the fade ends; otherwise
  // the states playing so far leave now.
  const bool keepsCurrent = pending.duration > 0.0f && !IsInTransition();
  if (pending.duration <= 0.0f) {
    current_ = p;
    next_ = {};
  } else {
    if (IsInTransition()) {
      // Three states cannot be mixed, so the new fade starts from the last computed pose. Blending
      // from only one of the two old states would make the body jump.
      Playback snapshot;  // the interrupted fade's pose, held still
      snapshot.frozen = true;
      snapshot.snapshot = pose_;
      // Info must be taken before next_ is overwritten; the held pose reports the state that had
      // the larger share, or current_ at exactly half.
      snapshot.frozenInfo = TransitionProgress() > 0.5f ? Info(next_) : Info(current_);
      current_ = snapshot;
    }
    next_ = p;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = pending.duration;
  }
  Emit(AnimatorEvent::Kind::stateEnter, p);
  if (!keepsCurrent && oldCurrent.state >= 0) Emit(AnimatorEvent::Kind::stateExit, oldCurrent);
  if (oldNext.state >= 0) Emit(AnimatorEvent::Kind::stateExit, oldNext);
}

// Promotes next_ once the fade time has run out. A held pose has no state, so its end sends no
// exit event; those of the interrupted states were sent by ApplyPending.
void AnimatorCore::FinishTransition() {
  if (!IsInTransition() || fadeElapsed_ < fadeDuration_) return;
  const Playback old = current_;
  current_ = next_;
  next_ = {};
  if (old.state >= 0) Emit(AnimatorEvent::Kind::stateExit, old);
}

// A blend's length is the weighted mean of its clips' lengths: weights 0.25 and 0.75 on clips of 1
// s and 2 s give 1.75 s. It therefore changes with the blend parameter.
float AnimatorCore::StateLength(int state) const {
  const StateDef& s = controller_->states[static_cast<std::size_t>(state)];
  const std::vector<float> w = Weights(state);
  float length = 0.0f;
  for (std::size_t i = 0; i < w.size(); ++i) length += w[i] * s.motions[i].clip->length;
  return length;
}

// A negative speed parameter stops the state instead of playing it backwards.
float AnimatorCore::StateSpeed(int state) const {
  const StateDef& s = controller_->states[static_cast<std::size_t>(state)];
  float speed = s.speed;
  if (s.speedParameter >= 0) speed *= values_[static_cast<std::size_t>(s.speedParameter)].f;
  return std::max(speed, 0.0f);
}

// The weights add up to 1, and at most two neighbours are above zero. Outside the threshold range
// the nearest end motion gets everything.
std::vector<float> AnimatorCore::Weights(int state) const {
  const StateDef& s = controller_->states[static_cast<std::size_t>(state)];
  std::vector<float> w(s.motions.size(), 0.0f);
  if (s.motions.size() == 1 || s.blendParameter < 0) {
    w[0] = 1.0f;
    return w;
  }
  const float x = values_[static_cast<std::size_t>(s.blendParameter)].f;
  if (x <= s.motions.front().threshold) {
    w.front() = 1.0f;
  } else if (x >= s.motions.back().threshold) {
    w.back() = 1.0f;
  } else {
    for (std::size_t i = 0; i + 1 < s.motions.size(); ++i) {
      const float a = s.motions[i].threshold;
      const float b = s.motions[i + 1].threshold;
      if (x >= a && x < b) {
        // With thresholds -10 and 0 and a value of -2.5, t is 7.5 / 10 = 0.75, giving weights 0.25
        // and 0.75.
        const float t = (x - a) / (b - a);
        w[i] = 1.0f - t;
        w[i + 1] = t;
        break;
      }
    }
  }
  return w;
}

AnimatorStateInfo AnimatorCore::Info(const Playback& p) const {
  // Tested before the state index, so a held pose reports the info saved when its fade was
  // interrupted.
  if (p.frozen) return p.frozenInfo;
  AnimatorStateInfo info;
  if (p.state < 0) return info;
  const StateDef& s = controller_->states[static_cast<std::size_t>(p.state)];
  info.name = s.name;
  info.state = p.state;
  info.normalizedTime = p.time;
  info.length = StateLength(p.state);
  info.speed = StateSpeed(p.state);
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo AnimatorCore::CurrentState() const {
  return Info(current_);
}

AnimatorStateInfo AnimatorCore::NextState() const {
  return IsInTransition() ? Info(next_) : AnimatorStateInfo{};
}

float AnimatorCore::TransitionProgress() const {
  if (!IsInTransition()) return 0.0f;
  // No division by zero: next_ is only filled together with a duration above zero.
  return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

// Moves one playback forward and returns its root motion for the step. prevTime is set even when
// nothing plays, so the interval read later for events and exit times is always this update's.
RootMotion AnimatorCore::AdvancePlayback(Playback& p, float dt) {
  RootMotion motion;
  p.prevTime = p.time;
  if (p.state < 0 || p.frozen) return motion;
  const StateDef& s = controller_->states[static_cast<std::size_t>(p.state)];
  const float length = StateLength(p.state);
  // Time is normalized: 0.1 s at speed 2 in a state 0.5 s long adds 0.4. A state of length zero
  // stays where it is.
  if (length > 0.0f) p.time += dt * StateSpeed(p.state) / length;
  const std::vector<float> w = Weights(p.state);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] <= 0.0f) continue;
    const Clip& clip = *s.motions[i].clip;
    // The clips of a blend share one normalized time, scaled by each clip's own length, which
    // keeps them in step although their lengths differ.
    const RootMotion d = clip.Delta(p.prevTime * clip.length, p.time * clip.length, s.loop);
    motion.position += w[i] * d.position;
    motion.yaw += w[i] * d.yaw;
  }
  return motion;
}

bool AnimatorCore::Applies(const Playback& p) const {
  return p.state >= 0 && controller_->states[static_cast<std::size_t>(p.state)].applyRootMotion;
}

void AnimatorCore::EmitClipEvents(const Playback& p) {
  if (p.state < 0 || p.frozen) return;
  const StateDef& s = controller_->states[static_cast<std::size_t>(p.state)];
  const std::vector<float> w = Weights(p.state);
  // Only the clip with the largest weight sends events, so blended clips do not send theirs twice;
  // on a tie the first one is used.
  const std::size_t strongest =
      static_cast<std::size_t>(std::max_element(w.begin(), w.end()) - w.begin());
  const Clip& clip = *s.motions[strongest].clip;
  clip.EventsIn(p.prevTime * clip.length, p.time * clip.length, s.loop, [&](const ClipEvent& e) {
    AnimatorEvent event;
    event.kind = AnimatorEvent::Kind::clip;
    event.info = Info(p);
    event.clip = &e;
    events_.push_back(std::move(event));
  });
}

// The order of the steps matters: switch states, advance, send clip events, end the fade, send
// state updates, sample the pose. Negative time steps count as zero.
void AnimatorCore::Update(float dt) {
  events_.clear();
  rootMotion_ = {};
  appliedRootMotion_ = {};
  dt = std::max(dt, 0.0f);
  if (!started_) {
    started_ = true;
    StartTransition(controller_->defaultState, 0.0f, 0.0f);
  }
  // A request by Play or CrossFade goes before the controller's transitions, which are not looked
  // at in that update or while a fade runs. A trigger set meanwhile stays set until a transition
  // uses it.
  if (pending_.state >= 0) {
    ApplyPending();
  } else if (!IsInTransition()) {
    if (const Transition* t = FindTransition()) {
      // Only the triggers of the chosen transition are used up. They are cleared before the
      // switch, so they cannot fire it again in the next update.
      for (const Condition& c : t->conditions) {
        if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type ==
            ParameterType::trigger) {
          values_[static_cast<std::size_t>(c.parameter)].b = false;
        }
      }
      StartTransition(t->destination, t->duration, t->offset);
    }
  }

  // The fade advances before the weight is taken, so a new fade of 0.25 s with a step of 0.05 s
  // already shows the new state at 0.2.
  if (IsInTransition()) fadeElapsed_ += dt;
  const float w = TransitionProgress();
  const RootMotion a = AdvancePlayback(current_, dt);
  const RootMotion b = AdvancePlayback(next_, dt);
  rootMotion_.position = (1.0f - w) * a.position + w * b.position;
  rootMotion_.yaw = (1.0f - w) * a.yaw + w * b.yaw;
  // A state that does not apply root motion counts as standing still: its share is dropped, not
  // given to the other state, so the applied motion shrinks as such a state fades in.
  const float wa = Applies(current_) ? 1.0f - w : 0.0f;
  const float wb = Applies(next_) ? w : 0.0f;
  appliedRootMotion_.position = wa * a.position + wb * b.position;
  appliedRootMotion_.yaw = wa * a.yaw + wb * b.yaw;
  // Must run before FinishTransition, which moves next_ into current_ and clears it.
  EmitClipEvents(w > 0.5f ? next_ : current_);

  FinishTransition();

  // A state entered in this update gets no update event until the next one. The fresh flag moves
  // along with next_, so this also holds when a fade starts and ends within one step.
  for (Playback* p : {&current_, &next_}) {
    if (p->state >= 0 && !p->fresh) Emit(AnimatorEvent::Kind::stateUpdate, *p);
  }
  current_.fresh = false;
  next_.fresh = false;

  if (IsInTransition()) {
    pose_ = Blend(SamplePlayback(current_), SamplePlayback(next_), TransitionProgress());
  } else {
    pose_ = SamplePlayback(current_);
  }
}

Pose AnimatorCore::SamplePlayback(const Playback& p) const {
  if (p.frozen) return p.snapshot;
  if (p.state < 0) return Pose();
  const StateDef& s = controller_->states[static_cast<std::size_t>(p.state)];
  const std::vector<float> w = Weights(p.state);
  Pose out;
  float gathered = 0.0f;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] <= 0.0f) continue;
    const Clip& clip = *s.motions[i].clip;
    Pose sample;
    clip.Sample(p.time * clip.length, s.loop, sample);
    gathered += w[i];
    // Folds the samples into a running weighted mean. With weights 0.25 and 0.75 the first sample
    // is taken whole, then the second is blended in by 0.75 / 1.0.
    out = gathered == w[i] ? sample : Blend(out, sample, w[i] / gathered);
  }
  return out;
}

// The info is captured now, so the event keeps the time and speed of this moment even if the
// playback is replaced later in the same update.
void AnimatorCore::Emit(AnimatorEvent::Kind kind, const Playback& p) {
  AnimatorEvent e;
  e.kind = kind;
  e.info = Info(p);
  events_.push_back(std::move(e));
}

}  // namespace hop
