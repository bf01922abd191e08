#pragma once
// The per-scene stepping of frame tasks. Internal to the engine: module code starts
// tasks through Component::StartCoroutine and waits with the functions of task.h.

#include <cstdint>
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
    frameIncoming_.push_back({index, generation, nextSeq_++});
  }
  // A wait for game time: kept apart by the time it is due, so that it costs nothing in
  // the frames before that time.
  void QueueTimedFrameWait(std::uint32_t index, std::uint32_t generation, std::int64_t dueNanos,
                           std::int64_t durationNanos) {
    timedIncoming_.push_back({dueNanos, nextSeq_++, index, generation, durationNanos});
  }
  void QueueEndOfFrameWait(std::uint32_t index, std::uint32_t generation) {
    endIncoming_.push_back({index, generation, 0});
  }
  void QueueFixedWait(std::uint32_t index, std::uint32_t generation) {
    fixedIncoming_.push_back({index, generation, 0});
  }
  void Stop(std::uint32_t index);

 private:
  // `seq` numbers the frame waits in the order they began: due waits resume in that order,
  // whether they are timed or polled.
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
    std::uint64_t seq;
  };
  struct TimedEntry {
    std::int64_t dueNanos;
    std::uint64_t seq;
    std::uint32_t index;
    std::uint32_t generation;
    std::int64_t durationNanos;
  };
  // The waits of one length, which come due in the order they began as long as game
  // time does not go back; the first `head` entries have been taken.
  struct TimedLane {
    std::int64_t durationNanos = 0;
    std::size_t head = 0;
    std::vector<TimedEntry> entries;
  };

  void Step(std::uint32_t index);
  void Finish(std::uint32_t index);
  void RunAll(std::vector<Entry>& list);
  bool IsWaitingFor(const TimedEntry& e) const;
  void AddTimedWait(const TimedEntry& e);
  void TakeDueTimedWaits(std::int64_t limitNanos);
  void DropStoppedTimedWaits();
  void FindNextDue();
  void CheckDueTimedWaits(std::int64_t limitNanos);
  // Returns false when the entry's task waits on (the entry is kept).
  bool PollFrameWait(const Entry& e, double& realNow);

  const std::int64_t& timeNanos_;
  std::uint32_t sceneTasks_ = 0;  // head of the list of tasks without an owner
  std::size_t liveCount_ = 0;
  std::uint64_t nextSeq_ = 0;
  std::vector<Entry> frameWaiting_;   // polled waits due in this frame's task phase or later
  std::vector<Entry> frameIncoming_;  // registered during this frame: due next frame
  std::vector<TimedLane> lanes_;      // timed waits of the common lengths
  std::vector<TimedEntry> timed_;     // the others: a min-heap by due time
  std::size_t timedCount_ = 0;        // entries in lanes_ and timed_
  // No entry of lanes_ and timed_ is due before this time: a frame before it takes none.
  std::int64_t nextDueNanos_ = INT64_MAX;
  std::vector<TimedEntry> timedIncoming_;
  std::vector<TimedEntry> dueTimed_;    // this frame's due timed waits, in start order
  std::vector<TimedEntry> timedCheck_;  // debug builds: every timed wait, unordered by time
  std::vector<Entry> endIncoming_;
  std::vector<Entry> endRunning_;
  std::vector<Entry> fixedIncoming_;
  std::vector<Entry> fixedRunning_;
};

}  // namespace detail
}  // namespace duomatch::engine
