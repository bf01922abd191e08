#pragma once
// Frame tasks: C++20 coroutines stepped by the scene's frame loop, for game steps that
// wait for time or a condition across frames.
//
//   Task Blink(int times) {                      // a member function of a Component
//     for (int i = 0; i < times; ++i) {
//       Toggle();
//       co_await WaitForSeconds(0.5);
//     }
//   }
//   TaskHandle h = StartCoroutine(Blink(3));     // runs at once up to the first wait
//
// Rules for writing tasks:
// - A Task is a member function of a component or a free function. It must take its
//   arguments by value and must not capture references to locals: the frame outlives the
//   call that created it. Never make a task from a lambda with captures (the lambda
//   object dies before the task runs).
// - A lambda written inside a `co_await` expression (a WaitWhile/WaitUntil condition)
//   must capture only trivially destructible values: `this`, pointers, references to
//   variables of the task frame. GCC 12 destroys such a temporary twice when the task
//   is stopped while it waits, so a captured vector or shared_ptr would be freed twice.
//   Keep lists a wait reads in the task frame and capture them by reference.
// - `co_await` is not allowed inside a `catch` block (a language rule); a try block
//   around a `co_await` works: an exception thrown while the task runs, also by a nested
//   task or by a wait's condition, is caught there as in ordinary code.
// - An exception that leaves a task ends that task only: it is logged at error level
//   through PlatformLog with its message, and the handle reads finished.
// - A task belongs to the component that started it. Deactivating the component's
//   object (no longer active in hierarchy) or destroying it stops the task; disabling
//   only the component does not. A task that stops itself (directly or by deactivating
//   its own object) runs on until its next wait and is not resumed.
//
// Waits. Each hands control back to the frame loop, even when its condition already
// holds. Frame N means the Tick that increments frameCount to N; "outside a Tick" means
// a task started from set-up code between two Ticks.
// - NextFrame(): resumes in the task phase of the next frame.
// - WaitForSeconds(s): game time. Resumes in the task phase of the first later frame whose
//   time() is at least (time() at the wait) + s (1 microsecond tolerance); s <= 0 is
//   one frame.
// - WaitForSecondsRealtime(s): the same with the clock source's real seconds.
// - WaitWhile(cond) / WaitUntil(cond): the condition is first checked in the task phase
//   of the next frame, then once per frame there; the task resumes in the first such
//   check where cond() is false / true. An exception from cond() is thrown from the
//   co_await inside the task.
// - WaitFramesWhile(cond): a frame at a time while cond() holds, as
//   `do co_await NextFrame(); while (cond());` would wait: cond is checked in the task
//   phase of each next frame, at the place where that NextFrame() would resume the task
//   (after the waits begun before it), and the task resumes at the first check where
//   cond() is false. A check that holds does not resume the task. An exception from
//   cond() is thrown from the co_await.
// - WaitFixedStepsWhile(cond): the same a fixed step at a time, as
//   `do co_await NextFixedStep(); while (cond());` would wait.
// - WaitFor(handle): like WaitUntil(handle.IsFinished()).
// - EndOfFrame(): resumes in the end-of-frame phase of the current frame when awaited
//   during a Tick before that phase; when awaited in that phase, after it, or outside a
//   Tick, in the end-of-frame phase of the next frame.
// - NextFixedStep(): resumes right after the FixedUpdate calls of the next fixed step
//   that starts after the wait. A task that waits again inside a fixed step therefore
//   runs once per fixed step, which can be several times in one Tick, or not at all in a
//   Tick too short for a step.
// - co_await SomeTask(...): not a wait but a call. The nested task runs at once as part
//   of the awaiting task; the awaiting task goes on when the nested one returns (in the
//   same frame if it never waited); its exceptions propagate into the awaiting task.
//
// Cost: resuming a task allocates nothing. Main thread only. The handles and waits are
// implemented with the scheduler that keeps the task records (task_scheduler.cpp).

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace duomatch::engine {

class Task;

// A cheap copyable reference to a started task. A default handle reads finished.
class TaskHandle {
 public:
  TaskHandle() = default;
  // True once the task has returned, thrown, been stopped, or was never started.
  bool IsFinished() const;
  // Stops the task; nothing happens when it has finished already.
  void Stop() const;
  friend bool operator==(const TaskHandle&, const TaskHandle&) = default;

 private:
  friend class detail_access;
  TaskHandle(std::uint32_t index, std::uint32_t generation)
      : index_(index), generation_(generation) {}
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

namespace detail {

enum class WaitKind : std::uint8_t {
  None,
  NextFrame,
  Seconds,
  Realtime,
  While,
  Until,
  FramesWhile,
  Handle,
  EndOfFrame,
  FixedStep,
  FixedStepsWhile
};

class TaskScheduler;

struct TaskPromise;
using TaskCoroutine = std::coroutine_handle<TaskPromise>;

// Sets up the wait of the running task whose innermost coroutine is `leaf`.
void SuspendNextFrame(TaskCoroutine leaf);
void SuspendSeconds(TaskCoroutine leaf, double seconds, bool realtime);
// `kind` is While, Until, FramesWhile or FixedStepsWhile.
void SuspendCondition(TaskCoroutine leaf, std::function<bool()>&& condition, WaitKind kind);
void SuspendHandle(TaskCoroutine leaf, TaskHandle handle);
void SuspendEndOfFrame(TaskCoroutine leaf);
void SuspendFixedStep(TaskCoroutine leaf);
// Throws the exception a wait's condition raised for this task, if any.
void RethrowConditionError(TaskCoroutine leaf);

struct TaskPromise {
  std::uint32_t record = 0;              // index of the started task this coroutine runs in
  std::coroutine_handle<> continuation;  // the awaiting coroutine of a nested call
  std::exception_ptr exception;

  Task get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(TaskCoroutine self) noexcept;
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { exception = std::current_exception(); }

  // Coroutine frames are reused: falls, waits and effects start tasks all through a
  // cascade, and each frame would otherwise be a heap allocation (task_frames.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;
};

}  // namespace detail

// The return type of a frame task. Move-only; owns the coroutine until it is started
// (StartCoroutine) or awaited as a nested call. A Task that is never started is
// destroyed without running.
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise;

  Task(Task&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  ~Task() { Reset(); }

  struct Awaiter {
    detail::TaskCoroutine child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(detail::TaskCoroutine parent) noexcept;
    void await_resume();
    ~Awaiter() {
      if (child)
        child.destroy();
    }
  };
  // Runs this task as a nested call of the awaiting task.
  Awaiter operator co_await() && noexcept { return Awaiter{std::exchange(coroutine_, {})}; }

  // Gives up ownership of the coroutine (used by the scheduler).
  detail::TaskCoroutine Release() noexcept { return std::exchange(coroutine_, {}); }

 private:
  friend struct detail::TaskPromise;
  explicit Task(detail::TaskCoroutine coroutine) noexcept : coroutine_(coroutine) {}
  void Reset() noexcept {
    if (coroutine_)
      coroutine_.destroy();
    coroutine_ = {};
  }
  detail::TaskCoroutine coroutine_;
};

inline Task detail::TaskPromise::get_return_object() noexcept {
  return Task(TaskCoroutine::from_promise(*this));
}

// Wait objects; use as `co_await NextFrame();` and so on (see the top of this file).

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::TaskCoroutine h) const { detail::SuspendNextFrame(h); }
  void await_resume() const noexcept {}
};

struct SecondsAwaiter {
  double seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::TaskCoroutine h) const {
    detail::SuspendSeconds(h, seconds, realtime);
  }
  void await_resume() const noexcept {}
};

struct ConditionAwaiter {
  std::function<bool()> condition;
  detail::WaitKind kind;
  detail::TaskCoroutine self;
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::TaskCoroutine h) {
    self = h;
    detail::SuspendCondition(h, std::move(condition), kind);
  }
  void await_resume() const { detail::RethrowConditionError(self); }
};

struct HandleAwaiter {
  TaskHandle handle;
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::TaskCoroutine h) const { detail::SuspendHandle(h, handle); }
  void await_resume() const noexcept {}
};

struct EndOfFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::TaskCoroutine h) const { detail::SuspendEndOfFrame(h); }
  void await_resume() const noexcept {}
};

struct FixedStepAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::TaskCoroutine h) const { detail::SuspendFixedStep(h); }
  void await_resume() const noexcept {}
};

inline NextFrameAwaiter NextFrame() {
  return {};
}
inline SecondsAwaiter WaitForSeconds(double seconds) {
  return {seconds, false};
}
inline SecondsAwaiter WaitForSecondsRealtime(double seconds) {
  return {seconds, true};
}
inline ConditionAwaiter WaitWhile(std::function<bool()> condition) {
  return {std::move(condition), detail::WaitKind::While, {}};
}
inline ConditionAwaiter WaitUntil(std::function<bool()> condition) {
  return {std::move(condition), detail::WaitKind::Until, {}};
}
inline ConditionAwaiter WaitFramesWhile(std::function<bool()> condition) {
  return {std::move(condition), detail::WaitKind::FramesWhile, {}};
}
inline ConditionAwaiter WaitFixedStepsWhile(std::function<bool()> condition) {
  return {std::move(condition), detail::WaitKind::FixedStepsWhile, {}};
}
inline HandleAwaiter WaitFor(TaskHandle handle) {
  return {handle};
}
inline EndOfFrameAwaiter EndOfFrame() {
  return {};
}
inline FixedStepAwaiter NextFixedStep() {
  return {};
}

}  // namespace duomatch::engine
