#include "engine/task.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "support/scoped_ports.h"

namespace duomatch::engine {
namespace {

enum class Wait {
  NextFrame,
  Seconds0,
  Realtime0,
  WhileFalse,
  UntilTrue,
  FramesWhileFalse,
  ForFinished,
  EndOfFrame,
  FixedStep
};

// Counts on destruction, to see that a stopped task's frame (and its locals) is freed.
struct Sentinel {
  int* destroyed;
  ~Sentinel() { ++*destroyed; }
};

class Worker : public Component {
 public:
  std::vector<std::string> log;
  int steps = 0;
  int destroyedLocals = 0;

  void Write(const std::string& what) {
    log.push_back(what + "@" + std::to_string(scene().frameCount()));
  }

  Task WaitOnce(Wait kind) {
    Write("before");
    switch (kind) {
      case Wait::NextFrame:
        co_await NextFrame();
        break;
      case Wait::Seconds0:
        co_await WaitForSeconds(0);
        break;
      case Wait::Realtime0:
        co_await WaitForSecondsRealtime(0);
        break;
      case Wait::WhileFalse:
        co_await WaitWhile([] { return false; });
        break;
      case Wait::UntilTrue:
        co_await WaitUntil([] { return true; });
        break;
      case Wait::FramesWhileFalse:
        co_await WaitFramesWhile([] { return false; });
        break;
      case Wait::ForFinished:
        co_await WaitFor(TaskHandle{});
        break;
      case Wait::EndOfFrame:
        co_await EndOfFrame();
        break;
      case Wait::FixedStep:
        co_await NextFixedStep();
        break;
    }
    Write("after");
  }

  Task Loop() {
    Sentinel sentinel{&destroyedLocals};
    for (;;) {
      ++steps;
      co_await NextFrame();
    }
  }

  Task WaitSeconds(double seconds) {
    co_await WaitForSeconds(seconds);
    Write("done");
  }

  Task ThrowAfterAFrame(std::string message) {
    co_await NextFrame();
    throw std::runtime_error(message);
  }

  Task ThrowAtOnce() {
    throw std::runtime_error("first step");
    co_return;
  }

  Task Nothing() { co_return; }

  Task Child(int frames) {
    Write("child start");
    for (int i = 0; i < frames; ++i)
      co_await NextFrame();
    Write("child end");
  }

  Task FailingChild() {
    co_await NextFrame();
    throw std::runtime_error("child failed");
  }

  Task Parent() {
    co_await Child(2);
    Write("parent after child");
    try {
      co_await FailingChild();
      Write("not reached");
    } catch (const std::runtime_error& e) {
      Write(std::string("caught ") + e.what());
    }
    try {
      co_await WaitUntil([]() -> bool { throw std::logic_error("bad condition"); });
    } catch (const std::logic_error& e) {
      Write(std::string("caught ") + e.what());
    }
    co_await NextFrame();
    Write("parent end");
  }

  Task WaitForOther(TaskHandle other) {
    co_await WaitFor(other);
    Write("other finished");
  }

  Task DeactivateSelf() {
    Sentinel sentinel{&destroyedLocals};
    co_await NextFrame();
    gameObject().SetActive(false);
    Write("after deactivate");  // runs on until the next wait
    co_await NextFrame();
    Write("not reached");
  }

  Task FixedLoop() {
    for (;;) {
      co_await NextFixedStep();
      ++steps;
    }
  }
};

class TaskTest : public ::testing::Test {
 protected:
  testing::ScopedLogCapture logs;
  testing::ScopedVirtualClock clock;
  Scene scene;
  Worker& worker = scene.CreateObject("worker").AddComponent<Worker>();
};

// Starts the task in the Update of frame 1 so that "after" shows the earliest frame it
// may resume in.
class StartInUpdate : public Component {
 public:
  Worker* worker = nullptr;
  Wait kind{};
  TaskHandle handle;

 protected:
  void Update() override {
    if (scene().frameCount() == 1)
      handle = worker->StartCoroutine(worker->WaitOnce(kind));
  }
};

struct WaitCase {
  const char* name;
  Wait kind;
  std::vector<std::string> expected;
};

class EveryWaitYieldsTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EveryWaitYieldsTest, ResumesNoEarlierThanDocumented) {
  testing::ScopedVirtualClock clock;
  Scene scene;
  auto& worker = scene.CreateObject("worker").AddComponent<Worker>();
  auto& starter = scene.CreateObject("starter").AddComponent<StartInUpdate>();
  starter.worker = &worker;
  starter.kind = GetParam().kind;
  for (int i = 0; i < 3; ++i)
    scene.Tick(0.02);
  EXPECT_EQ(worker.log, GetParam().expected);
  EXPECT_TRUE(starter.handle.IsFinished());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EveryWaitYieldsTest,
    ::testing::Values(WaitCase{"NextFrame", Wait::NextFrame, {"before@1", "after@2"}},
                      WaitCase{"Seconds0", Wait::Seconds0, {"before@1", "after@2"}},
                      WaitCase{"Realtime0", Wait::Realtime0, {"before@1", "after@2"}},
                      WaitCase{"WhileFalse", Wait::WhileFalse, {"before@1", "after@2"}},
                      WaitCase{"UntilTrue", Wait::UntilTrue, {"before@1", "after@2"}},
                      WaitCase{"FramesWhileFalse", Wait::FramesWhileFalse, {"before@1", "after@2"}},
                      WaitCase{"ForFinished", Wait::ForFinished, {"before@1", "after@2"}},
                      // End of the same frame: later in frame 1, still a yield.
                      WaitCase{"EndOfFrame", Wait::EndOfFrame, {"before@1", "after@1"}},
                      WaitCase{"FixedStep", Wait::FixedStep, {"before@1", "after@2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskTest, StartRunsToFirstWaitAndLoopRunsOncePerFrame) {
  TaskHandle h = worker.StartCoroutine(worker.Loop());
  EXPECT_EQ(worker.steps, 1);
  for (int i = 0; i < 5; ++i)
    scene.Tick(0.01);
  EXPECT_EQ(worker.steps, 6);
  EXPECT_FALSE(h.IsFinished());
  h.Stop();
  EXPECT_TRUE(h.IsFinished());
  EXPECT_EQ(worker.destroyedLocals, 1);
  scene.Tick(0.01);
  EXPECT_EQ(worker.steps, 6);
  EXPECT_EQ(scene.tasks().LiveCount(), 0u);
}

TEST_F(TaskTest, EndOfFrameAwaitedInItsPhaseWaitsForNextFrame) {
  // Started outside a Tick: end of frame 1; a loop of end-of-frame waits runs once per
  // frame.
  worker.StartCoroutine(worker.WaitOnce(Wait::EndOfFrame));
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(worker.log, (std::vector<std::string>{"before@0", "after@1"}));
}

TEST_F(TaskTest, DefaultHandleAndFirstStepFinishReadFinished) {
  EXPECT_TRUE(TaskHandle{}.IsFinished());
  TaskHandle{}.Stop();  // harmless
  TaskHandle h = worker.StartCoroutine(worker.Nothing());
  EXPECT_TRUE(h.IsFinished());
  TaskHandle thrown = worker.StartCoroutine(worker.ThrowAtOnce());
  EXPECT_TRUE(thrown.IsFinished());
  EXPECT_TRUE(logs.sink().Contains(LogLevel::Error, "first step"));
}

struct SecondsCase {
  double dt;
  double seconds;
  int expectedFrame;
};

class WaitForSecondsTest : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(WaitForSecondsTest, ResumesInFirstFrameAtOrPastTheTime) {
  Scene scene;
  auto& worker = scene.CreateObject("worker").AddComponent<Worker>();
  worker.StartCoroutine(worker.WaitSeconds(GetParam().seconds));
  for (int i = 0; i < GetParam().expectedFrame + 3; ++i)
    scene.Tick(GetParam().dt);
  EXPECT_EQ(worker.log,
            (std::vector<std::string>{"done@" + std::to_string(GetParam().expectedFrame)}));
}

INSTANTIATE_TEST_SUITE_P(Engine, WaitForSecondsTest,
                         ::testing::Values(SecondsCase{0.1, 1.0, 10},
                                           SecondsCase{1.0 / 60, 1.0, 60},
                                           SecondsCase{1.0 / 30, 1.0, 30},
                                           SecondsCase{0.05, 0.3, 6}, SecondsCase{0.016, 0.5, 32},
                                           SecondsCase{0.25, 1.0, 4},
                                           // 0.5 s frames are clamped to 0.333 s.
                                           SecondsCase{0.5, 1.0, 4}, SecondsCase{0.1, -2, 1}));

TEST_F(TaskTest, RealtimeWaitFollowsTheClockSource) {
  class Local : public Component {
   public:
    bool done = false;
    Task Run() {
      co_await WaitForSecondsRealtime(1.0);
      done = true;
    }
  };
  auto& c = scene.CreateObject("rt").AddComponent<Local>();
  c.StartCoroutine(c.Run());
  for (int i = 0; i < 100; ++i)
    scene.Tick(0.1);  // game time alone does not help
  EXPECT_FALSE(c.done);
  clock.clock().Advance(0.999);
  scene.Tick(0.01);
  EXPECT_FALSE(c.done);
  clock.clock().Advance(0.001);
  scene.Tick(0.01);
  EXPECT_TRUE(c.done);
}

TEST_F(TaskTest, DeactivationStopsTasksButDisablingDoesNot) {
  TaskHandle h = worker.StartCoroutine(worker.Loop());
  worker.SetEnabled(false);
  scene.Tick(0.01);
  EXPECT_EQ(worker.steps, 2);
  EXPECT_FALSE(h.IsFinished());
  worker.SetEnabled(true);
  GameObject& parent = scene.CreateObject("parent");
  worker.gameObject().SetParent(&parent);
  parent.SetActive(false);  // the worker is no longer active in hierarchy
  EXPECT_TRUE(h.IsFinished());
  EXPECT_EQ(worker.destroyedLocals, 1);
  parent.SetActive(true);
  scene.Tick(0.01);
  EXPECT_EQ(worker.steps, 2);  // not restarted

  // An inactive object cannot start tasks.
  parent.SetActive(false);
  TaskHandle refused = worker.StartCoroutine(worker.Loop());
  EXPECT_TRUE(refused.IsFinished());
  EXPECT_TRUE(logs.sink().Contains(LogLevel::Warning, "frame task not started"));
}

TEST_F(TaskTest, DestroyStopsTasks) {
  TaskHandle h = worker.StartCoroutine(worker.Loop());
  scene.Destroy(worker.gameObject());
  EXPECT_TRUE(h.IsFinished());
  EXPECT_EQ(worker.destroyedLocals, 1);
  scene.Tick(0.01);
  EXPECT_EQ(scene.tasks().LiveCount(), 0u);
}

TEST_F(TaskTest, TaskThatDeactivatesItsObjectRunsToItsNextWaitOnly) {
  TaskHandle h = worker.StartCoroutine(worker.DeactivateSelf());
  scene.Tick(0.01);
  EXPECT_TRUE(h.IsFinished());
  EXPECT_EQ(worker.destroyedLocals, 1);
  EXPECT_EQ(worker.log, (std::vector<std::string>{"after deactivate@1"}));
}

TEST_F(TaskTest, ExceptionEndsOnlyItsTask) {
  TaskHandle loop = worker.StartCoroutine(worker.Loop());
  TaskHandle bad = worker.StartCoroutine(worker.ThrowAfterAFrame("broken glass"));
  EXPECT_FALSE(bad.IsFinished());
  scene.Tick(0.01);
  EXPECT_TRUE(bad.IsFinished());
  EXPECT_FALSE(loop.IsFinished());
  EXPECT_EQ(logs.sink().Count(LogLevel::Error, "broken glass"), 1);
  EXPECT_TRUE(logs.sink().Contains(LogLevel::Error, "'worker'"));
  scene.Tick(0.01);
  EXPECT_EQ(worker.steps, 3);
}

TEST_F(TaskTest, NestedTasksAndTryCatchAroundAwait) {
  TaskHandle h = worker.StartCoroutine(worker.Parent());
  for (int i = 0; i < 8; ++i)
    scene.Tick(0.01);
  EXPECT_TRUE(h.IsFinished());
  EXPECT_EQ(worker.log, (std::vector<std::string>{"child start@0", "child end@2",
                                                  "parent after child@2", "caught child failed@3",
                                                  "caught bad condition@4", "parent end@5"}));
  EXPECT_FALSE(logs.sink().Contains(LogLevel::Error, ""));
}

TEST_F(TaskTest, StoppingAParentStopsItsNestedCall) {
  TaskHandle h = worker.StartCoroutine(worker.Parent());
  scene.Tick(0.01);
  h.Stop();
  for (int i = 0; i < 4; ++i)
    scene.Tick(0.01);
  EXPECT_EQ(worker.log, (std::vector<std::string>{"child start@0"}));
}

TEST_F(TaskTest, WaitForHandleAndStopAll) {
  TaskHandle child = worker.StartCoroutine(worker.Child(3));
  TaskHandle waiter = worker.StartCoroutine(worker.WaitForOther(child));
  for (int i = 0; i < 5; ++i)
    scene.Tick(0.01);
  EXPECT_EQ(worker.log,
            (std::vector<std::string>{"child start@0", "child end@3", "other finished@4"}));
  EXPECT_TRUE(waiter.IsFinished());

  TaskHandle a = worker.StartCoroutine(worker.Loop());
  TaskHandle b = worker.StartCoroutine(worker.Child(10));
  worker.StopAllCoroutines();
  EXPECT_TRUE(a.IsFinished());
  EXPECT_TRUE(b.IsFinished());
}

TEST_F(TaskTest, FixedStepWaitRunsOncePerFixedStep) {
  worker.StartCoroutine(worker.FixedLoop());
  scene.Tick(0.05);  // two fixed steps
  EXPECT_EQ(worker.steps, 2);
  scene.Tick(0.01);  // 0.06 s in total: three steps
  EXPECT_EQ(worker.steps, 3);
  scene.Tick(0.005);
  EXPECT_EQ(worker.steps, 3);
}

TEST_F(TaskTest, SceneTaskIsStoppedWithTheScene) {
  int destroyed = 0;
  struct Free {
    static Task Run(int* destroyed) {
      Sentinel s{destroyed};
      for (;;)
        co_await NextFrame();
    }
  };
  {
    Scene other;
    TaskHandle h = other.StartTask(Free::Run(&destroyed));
    other.Tick(0.01);
    EXPECT_FALSE(h.IsFinished());
  }
  EXPECT_EQ(destroyed, 1);
  scene.MakeCurrent();
}

// Timed waits not yet due are passed over without a look at their task; a task stopped
// in such a wait must still never resume, and a new task in its place must resume once,
// at its own time, also after many such stopped waits have piled up.
TEST_F(TaskTest, StoppedTimedWaitsNeverResumeAndDueWaitsKeepTheirOrder) {
  struct Timed {
    static Task Wait(std::vector<std::string>* log, std::string name, double seconds) {
      co_await WaitForSeconds(seconds);
      log->push_back(name);
    }
    static Task Frame(std::vector<std::string>* log, std::string name) {
      co_await NextFrame();
      log->push_back(name);
    }
  };
  std::vector<std::string> log;
  for (int i = 0; i < 500; ++i) {
    const TaskHandle stopped = worker.StartCoroutine(Timed::Wait(&log, "stopped", 5.0));
    scene.Tick(0.01);
    stopped.Stop();
  }
  worker.StartCoroutine(Timed::Wait(&log, "late", 0.05));
  worker.StartCoroutine(Timed::Wait(&log, "early", 0.02));
  worker.StartCoroutine(Timed::Wait(&log, "same frame as late", 0.045));
  scene.Tick(0.01);
  worker.StartCoroutine(Timed::Frame(&log, "next frame"));
  for (int i = 0; i < 600; ++i)
    scene.Tick(0.01);
  // Due in one frame, waits resume in the order they began.
  EXPECT_EQ(log, (std::vector<std::string>{"early", "next frame", "late", "same frame as late"}));
}

// One wait of a task in the ordering test: game time, the next frame, until a count of
// resumptions is reached, or a frame at a time until it is.
struct PlannedWait {
  enum Kind { Seconds, NextFrame, UntilCount, FramesUntilCount } kind;
  int value;  // milliseconds, or the count
};

struct ResumeLog {
  std::vector<std::string> lines;
  int resumed = 0;
};

Task RunPlan(ResumeLog* log, const Scene* scene, int id, std::vector<PlannedWait> plan) {
  for (std::size_t step = 0; step < plan.size(); ++step) {
    const PlannedWait wait = plan[step];
    if (wait.kind == PlannedWait::Seconds) {
      co_await WaitForSeconds(wait.value / 1000.0);
    } else if (wait.kind == PlannedWait::NextFrame) {
      co_await NextFrame();
    } else if (wait.kind == PlannedWait::FramesUntilCount) {
      co_await WaitFramesWhile([log, wait] { return log->resumed < wait.value; });
    } else {
      co_await WaitUntil([log, wait] { return log->resumed >= wait.value; });
    }
    ++log->resumed;
    log->lines.push_back(std::to_string(id) + "." + std::to_string(step) + "@" +
                         std::to_string(scene->frameCount()));
  }
}

// The frames and order in which the plans resume, by the rule of the waits: in each frame
// the waits begun in earlier frames that are due (or whose count is reached when their
// turn comes), one after another in the order they began. A wait a frame at a time that
// is not due begins again where it is looked at, as a NextFrame() there would.
std::vector<std::string> ExpectedResumes(const std::vector<std::vector<PlannedWait>>& plans,
                                         std::int64_t frameNanos, int frames) {
  struct Pending {
    std::size_t task;
    std::size_t step;
    int startFrame;
    std::int64_t dueNanos;
  };
  std::vector<Pending> pending;  // in the order the waits began
  const auto begin = [&](std::size_t task, std::size_t step, int frame) {
    if (step >= plans[task].size())
      return;
    const PlannedWait& w = plans[task][step];
    const std::int64_t due = frame * frameNanos + std::int64_t{w.value} * 1'000'000;
    pending.push_back({task, step, frame, w.kind == PlannedWait::Seconds ? due : 0});
  };
  for (std::size_t task = 0; task < plans.size(); ++task)
    begin(task, 0, 0);
  std::vector<std::string> lines;
  int resumed = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    const std::int64_t now = frame * frameNanos;
    std::vector<Pending> waiting;
    waiting.swap(pending);
    std::size_t next = 0;
    for (; next < waiting.size() && waiting[next].startFrame < frame; ++next) {
      const Pending p = waiting[next];
      const PlannedWait& w = plans[p.task][p.step];
      const bool due = w.kind == PlannedWait::Seconds     ? now + 1000 >= p.dueNanos
                       : w.kind == PlannedWait::NextFrame ? true
                                                          : resumed >= w.value;
      if (!due && w.kind == PlannedWait::FramesUntilCount) {
        pending.push_back({p.task, p.step, frame, 0});
        continue;
      }
      if (!due) {
        pending.push_back(p);
        continue;
      }
      ++resumed;
      lines.push_back(std::to_string(p.task) + "." + std::to_string(p.step) + "@" +
                      std::to_string(frame));
      begin(p.task, p.step + 1, frame);
    }
    // Waits begun in this frame go after those still waiting, as they began later.
    std::vector<Pending> begunNow(pending.begin(), pending.end());
    pending.clear();
    for (const Pending& p : begunNow) {
      if (p.startFrame < frame)
        pending.push_back(p);
    }
    for (const Pending& p : begunNow) {
      if (p.startFrame == frame)
        pending.push_back(p);
    }
  }
  return lines;
}

// Waits of many lengths (more than there are lanes for equal lengths), waits for the next
// frame and waits for a count that earlier resumptions in the same frame may reach (kept
// in place, or begun again each frame), all interleaved: each resumes in the frame and at
// the place the rule gives.
TEST_F(TaskTest, DueWaitsOfEveryKindResumeInTheOrderTheyBegan) {
  std::mt19937 random(7);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<std::uint32_t>(n));
  };
  std::vector<std::vector<PlannedWait>> plans(120);
  for (std::vector<PlannedWait>& plan : plans) {
    for (int step = 0; step < 6; ++step) {
      const int kind = pick(20);
      if (kind < 13) {
        // Lengths fall between frames, so the due frame is plain: 5, 15, ... 245 ms.
        plan.push_back({PlannedWait::Seconds, 10 * pick(25) + 5});
      } else if (kind < 16) {
        plan.push_back({PlannedWait::NextFrame, 0});
      } else if (kind < 18) {
        plan.push_back({PlannedWait::UntilCount, pick(400)});
      } else {
        plan.push_back({PlannedWait::FramesUntilCount, pick(400)});
      }
    }
  }
  ResumeLog log;
  for (std::size_t id = 0; id < plans.size(); ++id)
    worker.StartCoroutine(RunPlan(&log, &scene, static_cast<int>(id), plans[id]));
  constexpr int kFrames = 120;
  for (int i = 0; i < kFrames; ++i)
    scene.Tick(0.01);
  const std::vector<std::string> expected = ExpectedResumes(plans, 10'000'000, kFrames);
  ASSERT_GT(expected.size(), 500u);
  EXPECT_EQ(log.lines, expected);
}

// A task that waits for a count of resumptions three times, either with a wait a frame
// (or fixed step) at a time or with the loop of single waits it stands for; others count.
Task CountWaiter(ResumeLog* log, const Scene* scene, int id, int every, bool fixed, bool loop) {
  for (int round = 1; round <= 3; ++round) {
    const int until = every * round;
    const auto short_of = [log, until] { return log->resumed < until; };
    if (!loop && fixed) {
      co_await WaitFixedStepsWhile(short_of);
    } else if (!loop) {
      co_await WaitFramesWhile(short_of);
    } else {
      do {
        if (fixed)
          co_await NextFixedStep();
        else
          co_await NextFrame();
      } while (short_of());
    }
    ++log->resumed;
    log->lines.push_back(std::to_string(id) + "." + std::to_string(round) + "@" +
                         std::to_string(scene->frameCount()));
  }
}

Task Counter(ResumeLog* log, const Scene* scene, int id, int steps, bool fixed) {
  for (int i = 0; i < steps; ++i) {
    if (fixed)
      co_await NextFixedStep();
    else
      co_await NextFrame();
    ++log->resumed;
    log->lines.push_back(std::to_string(id) + "@" + std::to_string(scene->frameCount()));
  }
}

// The resumptions of a mix of counting tasks and count waiters, some started in the
// middle of a run, with the waits of the scheduler or with the loops of single waits.
std::vector<std::string> CountingRun(bool fixed, bool loop) {
  testing::ScopedVirtualClock clock;
  Scene scene;
  auto& worker = scene.CreateObject("worker").AddComponent<Worker>();
  std::mt19937 random(11);
  ResumeLog log;
  for (int frame = 0; frame < 60; ++frame) {
    for (int k = 0; k < 3; ++k) {
      const int id = frame * 3 + k;
      if (random() % 3 == 0) {
        worker.StartCoroutine(Counter(&log, &scene, id, 1 + static_cast<int>(random() % 6), fixed));
      } else {
        worker.StartCoroutine(
            CountWaiter(&log, &scene, id, 1 + static_cast<int>(random() % 40), fixed, loop));
      }
    }
    // Uneven frames: some hold no fixed step, some several.
    scene.Tick(0.004 + 0.012 * static_cast<double>(random() % 4));
  }
  for (int i = 0; i < 200; ++i)
    scene.Tick(0.02);
  return log.lines;
}

// A wait a frame or a fixed step at a time resumes its task in the same frames and at the
// same places among the others as the loop of single waits it replaces.
TEST(TaskOrder, WaitsAStepAtATimeResumeAsTheirLoopsWould) {
  for (const bool fixed : {false, true}) {
    const std::vector<std::string> looped = CountingRun(fixed, true);
    ASSERT_GT(looped.size(), 300u) << fixed;
    EXPECT_EQ(CountingRun(fixed, false), looped) << (fixed ? "fixed steps" : "frames");
  }
}

// Fills N bytes of its own frame, waits `frames` frames, then counts the bytes changed.
template <std::size_t N>
Task FillFrame(int* wrong, unsigned char pattern, int frames) {
  std::array<unsigned char, N> bytes;
  bytes.fill(pattern);
  for (int i = 0; i < frames; ++i)
    co_await NextFrame();
  for (unsigned char b : bytes)
    *wrong += b != pattern ? 1 : 0;
}

// Coroutine frames are reused by size: tasks of small, middling and large frames started
// and finished in turn must each keep their own locals.
TEST_F(TaskTest, ReusedFramesKeepEachTasksLocals) {
  int wrong = 0;
  std::vector<TaskHandle> running;
  for (int round = 0; round < 20; ++round) {
    const auto p = static_cast<unsigned char>(round);
    running.push_back(worker.StartCoroutine(FillFrame<8>(&wrong, p, 1 + round % 3)));
    running.push_back(worker.StartCoroutine(FillFrame<600>(&wrong, p ^ 0x55, 2)));
    running.push_back(worker.StartCoroutine(FillFrame<5000>(&wrong, p ^ 0xAA, 1 + round % 2)));
    if (round % 4 == 3)
      running[running.size() - 2].Stop();  // a frame freed before its task finished
    scene.Tick(0.01);
  }
  for (int i = 0; i < 5; ++i)
    scene.Tick(0.01);
  for (const TaskHandle& h : running)
    EXPECT_TRUE(h.IsFinished());
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace duomatch::engine
