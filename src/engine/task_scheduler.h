#pragma once
// The per-scene stepping of frame tasks. Internal to the engine: module code starts
// tasks through Component::StartCoroutine and waits with the functions of task.h.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/task.h"

namespace duomatch::engine {

namespace detail {

class TaskScheduler;

// A task's owner as the scheduler keeps it: the head of the owner's list of started tasks,
// and a name for log lines. Component is the owner of every owned task.
class TaskOwner {
 public:
  virtual ~TaskOwner() = default;
  virtual std::string TaskOwnerName() const = 0;

 private:
  friend class TaskScheduler;
  std::uint32_t firstTask_ = 0;  // list of started tasks
};

class TaskScheduler {
 public:
  // `timeNanos` is the scene's game time; it outlives the scheduler.
  explicit TaskScheduler(const std::int64_t& timeNanos) : timeNanos_(timeNanos) {}
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task at once up to its first wait. `owner` may be nullptr (a scene task,
  // stopped only with the scene or its handle).
  TaskHandle Start(Task task, TaskOwner* owner);
  // Stops every task the component started.
  void StopOwned(TaskOwner& owner);
  // Called as the component is freed: stops its tasks and hands any that is running
  // right now (it stopped itself) to the scene, so no record points at a freed owner.
  void ReleaseOwner(TaskOwner& owner);

  // Frame phases, called by the scene in this order within one Tick.
  void BeginFrame();     // waits registered before this frame become due in it
  void RunFixedStep();   // after the FixedUpdate calls of one fixed step
  void RunFramePhase();  // next frame, seconds, conditions, handles
  void RunEndOfFrame();

  // Number of started tasks that have not finished (tests, diagnostics).
  std::size_t LiveCount() const { return liveCount_; }

  // The scene's game time.
  std::int64_t timeNanos() const { return timeNanos_; }

  // Internal, used by the wait functions.
  void QueueFrameWait(std::uint32_t index, std::uint32_t generation) {
    frameIncoming_.push_back({index, generation});
  }
  // A wait for game time: the entry keeps the time it is due.
  void QueueTimedFrameWait(std::uint32_t index, std::uint32_t generation, std::int64_t dueNanos) {
    frameIncoming_.push_back({index, generation, dueNanos});
  }
  void QueueEndOfFrameWait(std::uint32_t index, std::uint32_t generation) {
    endIncoming_.push_back({index, generation});
  }
  void QueueFixedWait(std::uint32_t index, std::uint32_t generation) {
    fixedIncoming_.push_back({index, generation});
  }
  void Stop(std::uint32_t index);

 private:
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
    // For a wait for game time, when it is due, so that the many long waits are passed
    // over without a look at their records; the lowest value for every other wait.
    std::int64_t dueNanos = std::numeric_limits<std::int64_t>::min();
  };

  void Step(std::uint32_t index);
  void Finish(std::uint32_t index);
  void RunAll(std::vector<Entry>& list);

  const std::int64_t& timeNanos_;
  std::uint32_t sceneTasks_ = 0;  // head of the list of tasks without an owner
  std::size_t liveCount_ = 0;
  std::vector<Entry> frameWaiting_;   // due in this frame's task phase or later
  std::vector<Entry> frameIncoming_;  // registered during this frame: due next frame
  std::vector<Entry> endIncoming_;
  std::vector<Entry> endRunning_;
  std::vector<Entry> fixedIncoming_;
  std::vector<Entry> fixedRunning_;
};

}  // namespace detail
}  // namespace duomatch::engine
