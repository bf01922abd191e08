// Hot paths of the engine layer: an idle frame, a task resume, a tween step.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene.h"
#include "engine/task.h"
#include "engine/tween.h"

namespace duomatch::engine {
namespace {

class Idle : public Component {
 protected:
  void Update() override { benchmark::ClobberMemory(); }
};

// One frame of a scene with 20 idle components and no tasks.
void BM_IdleFrame20Components(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 20; ++i)
    scene.CreateObject("idle").AddComponent<Idle>();
  scene.Tick(1.0 / 60);
  for (auto _ : state)
    scene.Tick(1.0 / 60);
}
BENCHMARK(BM_IdleFrame20Components);

class Looper : public Component {
 public:
  long long steps = 0;
  Task Loop() {
    for (;;) {
      ++steps;
      co_await NextFrame();
    }
  }
};

// The cost of one resume: N tasks waiting for the next frame, per task and frame, minus
// nothing (the frame's fixed cost is small next to 1000 resumes).
void BM_TaskResume(benchmark::State& state) {
  Scene scene;
  auto& looper = scene.CreateObject("looper").AddComponent<Looper>();
  const int tasks = static_cast<int>(state.range(0));
  for (int i = 0; i < tasks; ++i)
    looper.StartCoroutine(looper.Loop());
  scene.Tick(1.0 / 60);
  for (auto _ : state)
    scene.Tick(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * tasks);
  benchmark::DoNotOptimize(looper.steps);
}
BENCHMARK(BM_TaskResume)->Arg(1000);

// One tween step with 800 running tweens: 400 moves of objects and 400 value tweens
// (half with eases), restarted with ping-pong loops so they never finish.
void BM_TweenStep800(benchmark::State& state) {
  Scene scene;
  TweenRunner& tweens = scene.tweens();
  float sink = 0;
  for (int i = 0; i < 400; ++i) {
    GameObject& o = scene.CreateObject("piece");
    tweens.Move(o, {static_cast<float>(i), 5, 0}, 1.0)
        .SetEase(i % 2 ? Ease::SineInOut : Ease::BounceOut)
        .SetLoops(-1, LoopType::PingPong);
    tweens
        .Value(
            0, 1, 0.7, [&sink](float v) { sink += v; }, &o)
        .SetLoops(-1, LoopType::PingPong);
  }
  for (auto _ : state)
    tweens.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 800);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TweenStep800);

}  // namespace
}  // namespace duomatch::engine
