// The host link's hot paths: an idle frame of the match scene, and one event from the
// host's entry through the main-thread queue to its dispatch.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_scene.h"
#include "host/game_event_handler.h"

namespace duomatch {
namespace {

using bench::BenchScene;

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
