/*
 * Runs coroutines as tasks that a scheduler steps from one wait to the next. Start runs a routine
 * to its first suspension; a wait then records its kind and due point in the shared task, and a
 * later Resume of that kind steps the task again. Nested routines share one task, whose current
 * handle follows the innermost one. Ended tasks are only flagged, and Sweep later destroys their
 * frames.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace hop {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    p.task->current = p.parent;
    return p.parent;
  }
  // The outermost routine has returned: the noop handle gives control back to the resume() call in
  // Step, and the frame stays suspended until Sweep destroys it.
  p.task->done = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight, the way to reach its type and text here.
    throw;
  } catch (const std::exception& e) {
    LogError("routine failed: {}", e.what());
  } catch (...) {
    LogError("routine failed");
  }
  // The routine ends; its task is swept.
  if (task) task->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
  RoutineTask* task = parent.promise().task;
  // The child takes over the parent's task, so a wait inside it, at any depth, arms that same
  // task.
  handle_.promise().task = task;
  handle_.promise().parent = parent;
  task->current = handle_;
  return handle_;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  RoutineTask* t = h.promise().task;
  t->wait = WaitKind::seconds;
  t->until = Time::time() + seconds;
  // With 0 seconds armed in frame 10, the deadline is already met, but 10 > 10 fails, so the
  // routine resumes in frame 11 at the earliest.
  t->armedAt = Time::frameCount();
}

void WaitSecondsRealtime::await_suspend(Routine::Handle h) const {
  RoutineTask* t = h.promise().task;
  t->wait = WaitKind::realtimeSeconds;
  t->until = Time::unscaledTime() + seconds;
  t->armedAt = Time::frameCount();
}

void SimpleWait::await_suspend(Routine::Handle h) const {
  RoutineTask* t = h.promise().task;
  t->wait = kind;
  t->armedAt = kind == WaitKind::fixedStep ? Time::fixedStepCount() : Time::frameCount();
}

void RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!owner.gameObject().activeInHierarchy() || owner.destroyed()) {
    LogWarning("routine not started: '{}' is inactive", owner.gameObject().name);
    h.destroy();
    return;
  }
  auto task = std::make_unique<RoutineTask>();
  task->root = h;
  task->current = h;
  task->owner = &owner;
  // Must precede Step: the first co_await reads the task from the promise.
  h.promise().task = task.get();
  RoutineTask& t = *task;
  tasks_.push_back(std::move(task));
  Step(t);
}

void RoutineScheduler::Step(RoutineTask& task) {
  // Cleared before resuming, because the routine's next wait sets it during resume().
  task.wait = WaitKind::none;
  task.current.resume();
}

void RoutineScheduler::Resume(WaitKind kind) {
  // Routines started while resuming wait for the next due point.
  const size_t count = tasks_.size();
  // By index, since a resumed routine may call Start and grow the vector.
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.done || t.stopped || t.wait != kind) continue;
    Behaviour* owner = t.owner.Get();
    if (!owner || owner->destroyed() || !owner->gameObject().activeInHierarchy()) {
      t.stopped = true;
      continue;
    }
    bool due = false;
    switch (kind) {
      case WaitKind::seconds:
        due = Time::time() >= t.until && Time::frameCount() > t.armedAt;
        break;
      case WaitKind::realtimeSeconds:
        due = Time::unscaledTime() >= t.until && Time::frameCount() > t.armedAt;
        break;
      case WaitKind::nextFrame:
        due = Time::frameCount() > t.armedAt;
        break;
      case WaitKind::fixedStep:
        due = Time::fixedStepCount() > t.armedAt;
        break;
      case WaitKind::endOfFrame:
        due = true;
        break;
      case WaitKind::none:
        break;
    }
    if (due) Step(t);
  }
  Sweep();
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
  for (auto& t : tasks_)
    if (t->owner.Get() == &owner) t->stopped = true;
  // Not swept here: the caller may be one of these routines.
}

void RoutineScheduler::StopOrphans() {
  for (auto& t : tasks_) {
    Behaviour* owner = t->owner.Get();
    if (!owner || owner->destroyed() || !owner->gameObject().activeInHierarchy()) t->stopped = true;
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  // Dead tasks leave the list before their frames are destroyed, so destructors run there see only
  // live tasks. The stable partition keeps the resume order.
  std::vector<std::unique_ptr<RoutineTask>> dead;
  auto it = std::stable_partition(tasks_.begin(), tasks_.end(),
                                  [](const auto& t) { return !t->done && !t->stopped; });
  std::move(it, tasks_.end(), std::back_inserter(dead));
  tasks_.erase(it, tasks_.end());
  // Destroying a root frame destroys its awaited children with it.
  for (auto& t : dead) t->root.destroy();
}

void RoutineScheduler::Clear() {
  for (auto& t : tasks_) t->stopped = true;
  Sweep();
}

// Skips ended tasks not yet swept, which size() still includes.
int RoutineScheduler::Count(const Behaviour& owner) const {
  int n = 0;
  for (auto& t : tasks_)
    if (!t->done && !t->stopped && t->owner.Get() == &owner) ++n;
  return n;
}

}  // namespace hop
