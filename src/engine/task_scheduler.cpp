#include "engine/task_scheduler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/task.h"

namespace duomatch::engine {

class detail_access {
 public:
  static TaskHandle Make(std::uint32_t index, std::uint32_t generation) {
    return TaskHandle(index, generation);
  }
  static std::uint32_t Index(const TaskHandle& h) { return h.index_; }
  static std::uint32_t Generation(const TaskHandle& h) { return h.generation_; }
};

namespace detail {
namespace {

// One started task. Records live in a process-wide table of fixed-size chunks, so a
// reference to a record stays valid while other tasks start (the table grows) and a
// handle is an index plus a generation.
struct TaskRecord {
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
  bool live = false;
  bool running = false;
  bool stopRequested = false;
  WaitKind wait = WaitKind::None;
  TaskScheduler* scheduler = nullptr;
  TaskOwner* owner = nullptr;
  std::uint32_t ownerPrev = 0;
  std::uint32_t ownerNext = 0;
  TaskCoroutine root;
  std::coroutine_handle<> leaf;
  std::int64_t untilNanos = 0;
  double untilReal = 0;
  std::function<bool()> condition;
  TaskHandle waitee;
  std::exception_ptr conditionError;
};

constexpr std::uint32_t kChunkBits = 6;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

class RecordTable {
 public:
  RecordTable() { Grow(); }  // index 0 is never handed out

  TaskRecord& operator[](std::uint32_t index) {
    return (*chunks_[index >> kChunkBits])[index & (kChunkSize - 1)];
  }
  bool Contains(std::uint32_t index) const { return index != 0 && index < size_; }

  std::uint32_t Allocate() {
    if (freeHead_ == 0)
      Grow();
    const std::uint32_t index = freeHead_;
    freeHead_ = (*this)[index].nextFree;
    return index;
  }
  void Free(std::uint32_t index) {
    TaskRecord& r = (*this)[index];
    r.nextFree = freeHead_;
    freeHead_ = index;
  }

 private:
  void Grow() {
    chunks_.push_back(std::make_unique<std::array<TaskRecord, kChunkSize>>());
    const std::uint32_t first = size_ == 0 ? 1 : size_;
    size_ += kChunkSize;
    for (std::uint32_t i = size_ - 1; i >= first; --i) {
      (*this)[i].nextFree = freeHead_;
      freeHead_ = i;
    }
  }

  std::vector<std::unique_ptr<std::array<TaskRecord, kChunkSize>>> chunks_;
  std::uint32_t size_ = 0;
  std::uint32_t freeHead_ = 0;
};

// Inlined: every wait and every check of a handle looks a record up.
[[gnu::always_inline]] inline RecordTable& Records() {
  static RecordTable table;
  return table;
}

std::string DescribeOwner(const TaskRecord& r) {
  if (r.owner == nullptr)
    return "scene task";
  return "task of '" + r.owner->TaskOwnerName() + "'";
}

// The record of the task whose coroutine is suspending; nullptr if it is not running
// in a started task (a programming error) or is being stopped.
TaskRecord* Suspending(TaskCoroutine leaf) {
  const std::uint32_t index = leaf.promise().record;
  if (!Records().Contains(index)) {
    PlatformLog(LogLevel::Error, "frame task waits outside a started task; it never resumes");
    return nullptr;
  }
  TaskRecord& r = Records()[index];
  r.leaf = leaf;
  return r.stopRequested ? nullptr : &r;
}

}  // namespace

void SuspendNextFrame(TaskCoroutine leaf) {
  TaskRecord* r = Suspending(leaf);
  if (r == nullptr)
    return;
  r->wait = WaitKind::NextFrame;
  r->scheduler->QueueFrameWait(leaf.promise().record, r->generation);
}

void SuspendSeconds(TaskCoroutine leaf, double seconds, bool realtime) {
  TaskRecord* r = Suspending(leaf);
  if (r == nullptr)
    return;
  if (!(seconds > 0))
    seconds = 0;
  if (realtime) {
    r->wait = WaitKind::Realtime;
    r->untilReal = Clock().RealSeconds() + seconds;
  } else {
    r->wait = WaitKind::Seconds;
    // Clamped so that a huge wait cannot overflow; 1e11 s is "forever" here.
    const auto nanos = static_cast<std::int64_t>(std::min(seconds, 1e11) * 1e9 + 0.5);
    r->untilNanos = r->scheduler->timeNanos() + nanos;
    r->scheduler->QueueTimedFrameWait(leaf.promise().record, r->generation, r->untilNanos, nanos);
    return;
  }
  r->scheduler->QueueFrameWait(leaf.promise().record, r->generation);
}

void SuspendCondition(TaskCoroutine leaf, std::function<bool()>&& condition, WaitKind kind) {
  TaskRecord* r = Suspending(leaf);
  if (r == nullptr)
    return;
  r->wait = kind;
  r->condition = std::move(condition);
  if (kind == WaitKind::FixedStepsWhile) {
    r->scheduler->QueueFixedWait(leaf.promise().record, r->generation);
    return;
  }
  r->scheduler->QueueFrameWait(leaf.promise().record, r->generation);
}

void SuspendHandle(TaskCoroutine leaf, TaskHandle handle) {
  TaskRecord* r = Suspending(leaf);
  if (r == nullptr)
    return;
  r->wait = WaitKind::Handle;
  r->waitee = handle;
  r->scheduler->QueueFrameWait(leaf.promise().record, r->generation);
}

void SuspendEndOfFrame(TaskCoroutine leaf) {
  TaskRecord* r = Suspending(leaf);
  if (r == nullptr)
    return;
  r->wait = WaitKind::EndOfFrame;
  r->scheduler->QueueEndOfFrameWait(leaf.promise().record, r->generation);
}

void SuspendFixedStep(TaskCoroutine leaf) {
  TaskRecord* r = Suspending(leaf);
  if (r == nullptr)
    return;
  r->wait = WaitKind::FixedStep;
  r->scheduler->QueueFixedWait(leaf.promise().record, r->generation);
}

void RethrowConditionError(TaskCoroutine leaf) {
  const std::uint32_t index = leaf.promise().record;
  if (!Records().Contains(index))
    return;
  TaskRecord& r = Records()[index];
  if (r.conditionError)
    std::rethrow_exception(std::exchange(r.conditionError, nullptr));
}

std::coroutine_handle<> TaskPromise::FinalAwaiter::await_suspend(TaskCoroutine self) noexcept {
  // A nested call returns into the awaiting coroutine; a started task's root stops
  // here and the scheduler sees it done.
  if (std::coroutine_handle<> parent = self.promise().continuation)
    return parent;
  return std::noop_coroutine();
}

TaskScheduler::~TaskScheduler() {
  // Scene tasks first; the scene has already freed every component (and so its tasks).
  while (sceneTasks_ != 0) {
    const std::uint32_t index = sceneTasks_;
    TaskRecord& r = Records()[index];
    if (r.running) {
      // Cannot happen: a scene is not destroyed from inside one of its tasks.
      r.owner = nullptr;
      sceneTasks_ = r.ownerNext;
      continue;
    }
    Finish(index);
  }
}

TaskHandle TaskScheduler::Start(Task task, TaskOwner* owner) {
  TaskCoroutine coroutine = task.Release();
  if (!coroutine)
    return {};
  RecordTable& table = Records();
  const std::uint32_t index = table.Allocate();
  TaskRecord& r = table[index];
  r.live = true;
  r.running = false;
  r.stopRequested = false;
  r.wait = WaitKind::None;
  r.scheduler = this;
  r.owner = owner;
  r.root = coroutine;
  r.leaf = coroutine;
  coroutine.promise().record = index;
  std::uint32_t& head = owner != nullptr ? owner->firstTask_ : sceneTasks_;
  r.ownerPrev = 0;
  r.ownerNext = head;
  if (head != 0)
    table[head].ownerPrev = index;
  head = index;
  ++liveCount_;
  const TaskHandle handle = detail_access::Make(index, r.generation);
  Step(index);
  return handle;
}

void TaskScheduler::Step(std::uint32_t index) {
  TaskRecord& r = Records()[index];
  r.wait = WaitKind::None;
  r.running = true;
  r.leaf.resume();
  r.running = false;
  if (r.root.done() || r.stopRequested)
    Finish(index);
}

void TaskScheduler::Stop(std::uint32_t index) {
  TaskRecord& r = Records()[index];
  if (!r.live)
    return;
  if (r.running) {
    r.stopRequested = true;
    return;
  }
  Finish(index);
}

void TaskScheduler::Finish(std::uint32_t index) {
  RecordTable& table = Records();
  TaskRecord& r = table[index];
  std::exception_ptr error;
  if (r.root.done())
    error = std::exchange(r.root.promise().exception, nullptr);
  std::string who;
  if (error)
    who = DescribeOwner(r);

  // From here on handles read finished, and a second Stop does nothing.
  if (++r.generation == 0)
    r.generation = 1;
  r.live = false;
  r.wait = WaitKind::None;
  std::uint32_t& head = r.owner != nullptr ? r.owner->firstTask_ : sceneTasks_;
  if (r.ownerPrev != 0) {
    table[r.ownerPrev].ownerNext = r.ownerNext;
  } else {
    head = r.ownerNext;
  }
  if (r.ownerNext != 0)
    table[r.ownerNext].ownerPrev = r.ownerPrev;
  r.owner = nullptr;
  r.ownerPrev = r.ownerNext = 0;
  TaskCoroutine root = std::exchange(r.root, {});
  r.leaf = {};
  std::function<bool()> condition = std::move(r.condition);
  r.condition = nullptr;
  r.conditionError = nullptr;
  r.waitee = {};
  --liveCount_;

  // Destroying the frames runs destructors of the task's locals (and of nested calls),
  // which may start or stop other tasks; the record is already out of every list.
  root.destroy();
  condition = nullptr;
  table.Free(index);

  if (error) {
    std::string message;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "unknown exception";
    }
    PlatformLog(LogLevel::Error, "frame task ended by exception (" + who + "): " + message);
  }
}

void TaskScheduler::StopOwned(TaskOwner& owner) {
  // Restart from the head each time: a stopped task's destructors may stop others.
  for (;;) {
    std::uint32_t index = owner.firstTask_;
    while (index != 0 && Records()[index].stopRequested)
      index = Records()[index].ownerNext;
    if (index == 0)
      return;
    Stop(index);
  }
}

void TaskScheduler::ReleaseOwner(TaskOwner& owner) {
  StopOwned(owner);
  // What is left is running (it stopped itself); move it to the scene's list.
  RecordTable& table = Records();
  while (owner.firstTask_ != 0) {
    const std::uint32_t index = owner.firstTask_;
    TaskRecord& r = table[index];
    owner.firstTask_ = r.ownerNext;
    if (r.ownerNext != 0)
      table[r.ownerNext].ownerPrev = 0;
    r.owner = nullptr;
    r.ownerPrev = 0;
    r.ownerNext = sceneTasks_;
    if (sceneTasks_ != 0)
      table[sceneTasks_].ownerPrev = index;
    sceneTasks_ = index;
  }
}

namespace {

constexpr std::int64_t kToleranceNanos = 1000;

// Orders the timed heap by due time, earliest on top.
constexpr auto kDueLater = [](const auto& a, const auto& b) { return a.dueNanos > b.dueNanos; };
constexpr auto kStartedEarlier = [](const auto& a, const auto& b) { return a.seq < b.seq; };

}  // namespace

void TaskScheduler::BeginFrame() {
  frameWaiting_.insert(frameWaiting_.end(), frameIncoming_.begin(), frameIncoming_.end());
  frameIncoming_.clear();
  for (const TimedEntry& e : timedIncoming_)
    AddTimedWait(e);
#ifndef NDEBUG
  timedCheck_.insert(timedCheck_.end(), timedIncoming_.begin(), timedIncoming_.end());
#endif
  timedIncoming_.clear();
  // The entry of a task stopped in a long wait stays until its time; when such entries
  // could outnumber the live tasks, they are dropped.
  if (timedCount_ > 2 * liveCount_ + 64)
    DropStoppedTimedWaits();
}

namespace {

// A wait a frame or a fixed step at a time: true while its condition holds (the task
// waits on) or its condition stopped the task. An exception from the condition ends the
// wait; the task sees it thrown.
bool KeepsWaiting(TaskRecord& r, std::uint32_t generation) {
  bool holds = false;
  try {
    holds = r.condition();
  } catch (...) {
    r.conditionError = std::current_exception();
  }
  if (r.generation != generation || !r.live)
    return true;
  if (!holds)
    r.condition = nullptr;
  return holds;
}

}  // namespace

void TaskScheduler::RunAll(std::vector<Entry>& list) {
  RecordTable& table = Records();
  for (const Entry& e : list) {
    TaskRecord& r = table[e.index];
    if (r.generation != e.generation || !r.live)
      continue;
    if (r.wait == WaitKind::FixedStepsWhile && KeepsWaiting(r, e.generation)) {
      // Queued again where the task's own NextFixedStep() would have put it.
      if (r.generation == e.generation && r.live)
        QueueFixedWait(e.index, e.generation);
      continue;
    }
    Step(e.index);
  }
  list.clear();
}

void TaskScheduler::RunFixedStep() {
  fixedRunning_.swap(fixedIncoming_);
  RunAll(fixedRunning_);
}

void TaskScheduler::RunEndOfFrame() {
  endRunning_.swap(endIncoming_);
  RunAll(endRunning_);
}

bool TaskScheduler::IsWaitingFor(const TimedEntry& e) const {
  const TaskRecord& r = Records()[e.index];
  return r.generation == e.generation && r.live && r.wait == WaitKind::Seconds;
}

void TaskScheduler::AddTimedWait(const TimedEntry& e) {
  ++timedCount_;
  nextDueNanos_ = std::min(nextDueNanos_, e.dueNanos);
  // Most waits are of a few lengths (a piece's tick, a pause after a fall); a wait of
  // another length, or one due before the last of its lane, goes to the heap.
  constexpr std::size_t kMaxLanes = 16;
  auto lane = std::find_if(lanes_.begin(), lanes_.end(),
                           [&e](const TimedLane& l) { return l.durationNanos == e.durationNanos; });
  if (lane == lanes_.end() && lanes_.size() < kMaxLanes) {
    lanes_.push_back({e.durationNanos, 0, {}});
    lane = lanes_.end() - 1;
  } else if (lane == lanes_.end()) {
    // Lengths come and go over a match: an empty lane takes the new one.
    lane = std::find_if(lanes_.begin(), lanes_.end(),
                        [](const TimedLane& l) { return l.entries.empty(); });
    if (lane != lanes_.end())
      lane->durationNanos = e.durationNanos;
  }
  if (lane != lanes_.end() &&
      (lane->entries.empty() || lane->entries.back().dueNanos <= e.dueNanos)) {
    lane->entries.push_back(e);
    return;
  }
  timed_.push_back(e);
  std::push_heap(timed_.begin(), timed_.end(), kDueLater);
}

void TaskScheduler::DropStoppedTimedWaits() {
  const auto stopped = [this](const TimedEntry& e) { return !IsWaitingFor(e); };
  timedCount_ = 0;
  for (TimedLane& lane : lanes_) {
    lane.entries.erase(lane.entries.begin(),
                       lane.entries.begin() + static_cast<std::ptrdiff_t>(lane.head));
    lane.head = 0;
    std::erase_if(lane.entries, stopped);
    timedCount_ += lane.entries.size();
  }
  std::erase_if(timed_, stopped);
  std::make_heap(timed_.begin(), timed_.end(), kDueLater);
  timedCount_ += timed_.size();
  std::erase_if(timedCheck_, stopped);
  FindNextDue();
}

void TaskScheduler::FindNextDue() {
  nextDueNanos_ = timed_.empty() ? INT64_MAX : timed_.front().dueNanos;
  for (const TimedLane& lane : lanes_) {
    if (lane.head < lane.entries.size())
      nextDueNanos_ = std::min(nextDueNanos_, lane.entries[lane.head].dueNanos);
  }
}

void TaskScheduler::TakeDueTimedWaits(std::int64_t limitNanos) {
  dueTimed_.clear();
  if (limitNanos < nextDueNanos_)
    return;
  for (TimedLane& lane : lanes_) {
    std::vector<TimedEntry>& entries = lane.entries;
    while (lane.head < entries.size() && entries[lane.head].dueNanos <= limitNanos)
      dueTimed_.push_back(entries[lane.head++]);
    if (lane.head == entries.size()) {
      entries.clear();
      lane.head = 0;
    } else if (lane.head > 32 && lane.head * 2 > entries.size()) {
      entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(lane.head));
      lane.head = 0;
    }
  }
  while (!timed_.empty() && timed_.front().dueNanos <= limitNanos) {
    std::pop_heap(timed_.begin(), timed_.end(), kDueLater);
    dueTimed_.push_back(timed_.back());
    timed_.pop_back();
  }
  timedCount_ -= dueTimed_.size();
  FindNextDue();
  if (!std::is_sorted(dueTimed_.begin(), dueTimed_.end(), kStartedEarlier))
    std::sort(dueTimed_.begin(), dueTimed_.end(), kStartedEarlier);
}

// Debug builds keep every timed wait in a plain list as well and abort when the lanes
// and the heap hand out another set of due waits than a look at each wait finds.
void TaskScheduler::CheckDueTimedWaits(std::int64_t limitNanos) {
  std::vector<std::uint64_t> expected;
  std::erase_if(timedCheck_, [&](const TimedEntry& e) {
    if (e.dueNanos > limitNanos)
      return false;
    if (IsWaitingFor(e))
      expected.push_back(e.seq);
    return true;
  });
  std::sort(expected.begin(), expected.end());
  std::vector<std::uint64_t> taken;
  for (const TimedEntry& e : dueTimed_) {
    if (IsWaitingFor(e))
      taken.push_back(e.seq);
  }
  if (taken != expected) {
    PlatformLog(LogLevel::Error, "frame tasks: the timed waits due in this frame were lost");
    std::abort();
  }
}

bool TaskScheduler::PollFrameWait(const Entry& e, double& realNow) {
  TaskRecord& r = Records()[e.index];
  if (r.generation != e.generation || !r.live)
    return true;
  bool ready = false;
  switch (r.wait) {
    case WaitKind::NextFrame:
      ready = true;
      break;
    case WaitKind::Realtime:
      if (realNow < 0)
        realNow = Clock().RealSeconds();
      ready = realNow + 1e-6 >= r.untilReal;
      break;
    case WaitKind::While:
    case WaitKind::Until:
      try {
        ready = r.condition() == (r.wait == WaitKind::Until);
      } catch (...) {
        r.conditionError = std::current_exception();
        ready = true;
      }
      // The condition may have stopped this very task.
      if (r.generation != e.generation || !r.live)
        return true;
      if (ready)
        r.condition = nullptr;
      break;
    case WaitKind::FramesWhile:
      if (KeepsWaiting(r, e.generation)) {
        // Queued again where the task's own NextFrame() would have put it: behind every
        // wait begun so far. This entry is dropped.
        if (r.generation == e.generation && r.live)
          QueueFrameWait(e.index, e.generation);
        return true;
      }
      ready = true;
      break;
    case WaitKind::Handle:
      ready = r.waitee.IsFinished();
      break;
    default:
      return true;  // not a polled wait any more: drop the entry
  }
  if (!ready)
    return false;
  Step(e.index);
  return true;
}

void TaskScheduler::RunFramePhase() {
  const std::int64_t limit = timeNanos_ + kToleranceNanos;
  TakeDueTimedWaits(limit);
#ifndef NDEBUG
  CheckDueTimedWaits(limit);
#endif
  double realNow = -1;
  std::size_t kept = 0;
  std::size_t timedNext = 0;
  // Polled and due timed waits are resumed together in the order they started waiting;
  // the polled waits that go on waiting keep their order. Waits registered meanwhile go
  // to the incoming lists (due next frame at the earliest).
  for (std::size_t i = 0; i < frameWaiting_.size(); ++i) {
    const Entry e = frameWaiting_[i];
    for (; timedNext < dueTimed_.size() && dueTimed_[timedNext].seq < e.seq; ++timedNext) {
      if (IsWaitingFor(dueTimed_[timedNext]))
        Step(dueTimed_[timedNext].index);
    }
    if (!PollFrameWait(e, realNow))
      frameWaiting_[kept++] = e;
  }
  for (; timedNext < dueTimed_.size(); ++timedNext) {
    if (IsWaitingFor(dueTimed_[timedNext]))
      Step(dueTimed_[timedNext].index);
  }
  frameWaiting_.resize(kept);
}

}  // namespace detail

bool TaskHandle::IsFinished() const {
  if (!detail::Records().Contains(index_))
    return true;
  const detail::TaskRecord& r = detail::Records()[index_];
  return r.generation != generation_ || !r.live;
}

void TaskHandle::Stop() const {
  if (IsFinished())
    return;
  detail::TaskRecord& r = detail::Records()[index_];
  r.scheduler->Stop(index_);
}

std::coroutine_handle<> Task::Awaiter::await_suspend(detail::TaskCoroutine parent) noexcept {
  child.promise().record = parent.promise().record;
  child.promise().continuation = parent;
  return child;
}

void Task::Awaiter::await_resume() {
  if (!child)
    return;
  if (std::exception_ptr e = std::exchange(child.promise().exception, nullptr)) {
    std::rethrow_exception(e);
  }
}

}  // namespace duomatch::engine
