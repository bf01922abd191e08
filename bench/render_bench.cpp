// Render cost of one frame: a full 9 x 9 board with the HUD, drawn offscreen by SDL's
// software renderer at the phone's 1080 x 1920.

#include <benchmark/benchmark.h>

#include "engine/scene.h"
#include "engine/screen.h"
#include "render/offscreen.h"
#include "render/picture_painter.h"
#include "render/sample_scene.h"

namespace {

using duomatch::engine::Scene;
using duomatch::engine::Screen;
using duomatch::render::BuildSampleScene;
using duomatch::render::OffscreenRenderer;

// Pictures and labels are painted on the first frame and reused after it.
void BM_RenderBoardWithHud(benchmark::State& state) {
  Screen::SetResolution(1080, 1920);
  Scene scene;
  BuildSampleScene(scene, {.hindi = state.range(0) != 0});
  OffscreenRenderer target(1080, 1920);
  target.Render(scene);
  for (auto _ : state) {
    target.Render(scene);
    benchmark::ClobberMemory();
  }
  state.counters["sprites"] = target.renderer().lastFrame().sprites;
  state.counters["labels"] = target.renderer().lastFrame().labels;
}
BENCHMARK(BM_RenderBoardWithHud)->Arg(0)->Arg(1)->ArgName("hindi")->Unit(benchmark::kMillisecond);

// The first frame, which paints every picture and shapes every label.
void BM_RenderFirstFrame(benchmark::State& state) {
  Screen::SetResolution(1080, 1920);
  Scene scene;
  BuildSampleScene(scene);
  for (auto _ : state) {
    OffscreenRenderer target(1080, 1920);
    target.Render(scene);
    benchmark::DoNotOptimize(target.surface());
  }
}
BENCHMARK(BM_RenderFirstFrame)->Unit(benchmark::kMillisecond);

// Painting one piece picture at the size a 9 x 9 board draws it.
void BM_PaintPiece(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(duomatch::render::PaintPicture("piece_red", 128, 128));
}
BENCHMARK(BM_PaintPiece)->Unit(benchmark::kMicrosecond);

}  // namespace
