// Piece pool and preparation costs: a cascade hands out and takes back pieces every
// frame, and every hand-out prepares the piece.

#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/scene.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch {
namespace {

// The shipped pool, with a few pieces already out so that the search walks past them.
struct MatchPool {
  MatchPool() : pool(BuildPool(scene, SceneSettings{})) {
    for (int i = 0; i < 81; ++i)
      pool.GetPooledObject("Item", nullptr, true, false);
  }
  engine::Scene scene;
  ObjectPooler& pool;
};

void BM_PoolHandOutAndTakeBack(benchmark::State& state) {
  MatchPool match;
  for (auto _ : state) {
    engine::GameObject* piece = match.pool.GetPooledObject("Item", nullptr, true, false);
    benchmark::DoNotOptimize(piece);
    match.pool.PutBack(*piece);
  }
}
BENCHMARK(BM_PoolHandOutAndTakeBack);

void BM_EffectHandOutAndTakeBack(benchmark::State& state) {
  MatchPool match;
  for (auto _ : state) {
    engine::GameObject* effect =
        match.pool.GetPooledObject("ShockwaveCandies", nullptr, true, false);
    benchmark::DoNotOptimize(effect);
    match.pool.PutBack(*effect);
  }
}
BENCHMARK(BM_EffectHandOutAndTakeBack);

void BM_InitItem(benchmark::State& state) {
  MatchPool match;
  Item* piece = match.pool.GetPooledObject("Item", nullptr, true, false)->GetComponent<Item>();
  for (auto _ : state) {
    piece->InitItem();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InitItem);

}  // namespace
}  // namespace duomatch
