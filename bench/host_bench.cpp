// The host link's hot paths: an idle frame of the match scene, and one event from the
// host's entry through the main-thread queue to its dispatch.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "host/custom_log.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "match/candy_board.h"
#include "scene/match_scene.h"

namespace duomatch {
namespace {

class NullSink final : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override {}
};

class NullHost final : public HostActivity {
 public:
  void Call(std::string_view, std::span<const HostArg>) override {}
};

// A started match scene with a user id, logging off, on a virtual clock.
struct BenchScene {
  BenchScene() {
    engine::SetLogSink(&sink);
    engine::SetClockSource(&clock);
    engine::SetPrefStore(&prefs);
    SetCurrentHostActivity(&host);
    scene = std::make_unique<engine::Scene>();
    objects = BuildMatchScene(*scene);
    Frame();
    objects.candyBoard->javaBridge->setGamePlayParams("me", 0, 15, "en", true, true, false, 30);
    Frame();
    CustomLog::isLogginEnabled.store(false);
  }
  ~BenchScene() {
    scene.reset();
    SetCurrentHostActivity(nullptr);
    engine::SetPrefStore(nullptr);
    engine::SetClockSource(nullptr);
    engine::SetLogSink(nullptr);
    CustomLog::isLogginEnabled.store(true);
  }
  void Frame() {
    clock.Advance(1.0 / 60);
    scene->Tick(1.0 / 60);
  }

  NullSink sink;
  engine::VirtualClock clock;
  engine::MemoryPrefStore prefs;
  NullHost host;
  std::unique_ptr<engine::Scene> scene;
  MatchSceneObjects objects;
};

void BM_IdleMatchSceneFrame(benchmark::State& state) {
  BenchScene bench;
  for (auto _ : state)
    bench.Frame();
}
BENCHMARK(BM_IdleMatchSceneFrame);

// Host's thread side only: the checks of the entry and the append to the queue. The
// queue is drained outside the timing.
void BM_EventEntry(benchmark::State& state) {
  BenchScene bench;
  GameEventHandler& handler = *bench.objects.gameEventHandler;
  int n = 0;
  for (auto _ : state) {
    handler.handleGameplayEventsRecieved(1013, "{}");
    if (++n == 256) {
      state.PauseTiming();
      bench.Frame();
      n = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EventEntry);

// Entry plus one frame that drains and dispatches it; subtract the idle frame for the
// event's share.
void BM_EventEntryAndDispatchFrame(benchmark::State& state) {
  BenchScene bench;
  GameEventHandler& handler = *bench.objects.gameEventHandler;
  for (auto _ : state) {
    handler.handleGameplayEventsRecieved(1013, "{}");
    bench.Frame();
  }
}
BENCHMARK(BM_EventEntryAndDispatchFrame);

}  // namespace
}  // namespace duomatch
