#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Controle::ForcaPular() {
//     co_await NextFixedStep();
//     co_await WaitSeconds(0.5f);
//     co_await OutraRotina();   // runs the child to its end
//   }
//   StartRoutine(ForcaPular());   // the first step runs inside this call
//
// Time waits use scaled game time and resume after the frame's Update calls; NextFrame also
// resumes there, one frame later; NextFixedStep resumes after the next fixed step's
// FixedUpdate calls; EndOfFrame resumes after rendering. A routine ends when it returns,
// when its behaviour stops all its routines, or when its object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace hop {

class Behaviour;

enum class WaitKind { none, seconds, realtimeSeconds, nextFrame, fixedStep, endOfFrame };

struct RoutineTask;

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<promise_type> parent;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Awaiting a routine runs it as a child: the parent resumes when the child returns.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent);
  void await_resume() const noexcept {}

  Handle Release() { return std::exchange(handle_, nullptr); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

// A running top-level routine and where it waits.
struct RoutineTask {
  Routine::Handle root;
  Routine::Handle current;  // innermost running child
  Ref<Behaviour> owner;
  WaitKind wait = WaitKind::none;
  double until = 0;     // for seconds waits
  int64_t armedAt = 0;  // frame or fixed step at which the wait was set
  bool done = false;
  bool stopped = false;
};

struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits in unscaled time: for pauses that stop the game clock.
struct WaitSecondsRealtime {
  float seconds;
  explicit WaitSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct SimpleWait {
  WaitKind kind;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
[[nodiscard]] inline SimpleWait NextFrame() {
  return {WaitKind::nextFrame};
}
[[nodiscard]] inline SimpleWait NextFixedStep() {
  return {WaitKind::fixedStep};
}
[[nodiscard]] inline SimpleWait EndOfFrame() {
  return {WaitKind::endOfFrame};
}

// Owns every running routine of one engine and resumes them at the frame's points.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler() { Clear(); }
  void Start(Behaviour& owner, Routine routine);
  // Resumes every routine whose wait of this kind is due.
  void Resume(WaitKind kind);
  void StopAll(const Behaviour& owner);
  // Stops routines whose owner is gone, inactive or being destroyed.
  void StopOrphans();
  void Clear();
  [[nodiscard]] int Count(const Behaviour& owner) const;
  [[nodiscard]] size_t size() const { return tasks_.size(); }

 private:
  void Step(RoutineTask& task);
  void Sweep();
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
};

}  // namespace hop
