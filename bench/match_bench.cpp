// Whole-match frame costs: a 9 x 9 board at rest, and frames while cascades run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_scene.h"
#include "board/field_board.h"
#include "board/square.h"
#include "host/custom_log.h"
#include "host/java_bridge.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "scene/match_scene.h"

namespace duomatch {
namespace {

// A 9 x 9 board without runs of three: colours cycle along the rows and shift by two.
std::string QuietLevel() {
  nlohmann::json squares = nlohmann::json::array();
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      nlohmann::json square = {{"item", {{"Color", (col + 2 * row) % 4}}}};
      if (row == 0)
        square["enterSquare"] = true;
      squares.push_back(square);
    }
  }
  return nlohmann::json{
      {"levelData", {{"fields", {{{"maxRows", 9}, {"maxCols", 9}, {"levelSquares", squares}}}}}}}
      .dump();
}

// The bench scene with a 9 x 9 table whose board is built and loaded.
struct MatchBench : bench::BenchScene {
  MatchBench() {
    CustomLog::isLogginEnabled.store(true);
    const nlohmann::json table = {
        {"data",
         {{"_id", "t"},
          {"ms", 2},
          {"tmvc", 1000000},
          {"pi", {{{"si", 0}, {"ui", {{"_id", "me"}}}}, {{"si", 1}, {"ui", {{"_id", "them"}}}}}},
          {"boardInfo", QuietLevel()}}}};
    host.listener->javaToVexelGamePlaySocketEvent(1006, table.dump());
    for (int i = 0; i < 600 && (board().field == nullptr || !board().levelLoaded); ++i)
      Frame();
    CustomLog::isLogginEnabled.store(false);
  }
  CandyBoard& board() { return *objects.candyBoard; }
  // Marks three pieces of the bottom row as matched and starts the cascade loop.
  void StartCascade() {
    FieldBoard& field = *board().field;
    for (int col = 3; col < 6; ++col) {
      Square* square = field.GetSquare(col, 8);
      if (square != nullptr && square->item() != nullptr)
        square->item()->destroyNext = true;
    }
    board().FindMatches();
  }
};

void BM_FrameAtRest(benchmark::State& state) {
  MatchBench bench;
  if (bench.board().field == nullptr)
    state.SkipWithError("no board");
  for (auto _ : state)
    bench.Frame();
}
BENCHMARK(BM_FrameAtRest);

// Average frame while cascades run back to back (placeholders pile up on top and never
// match, so each cascade is a destruction, falls and a refill).
void BM_FrameDuringCascade(benchmark::State& state) {
  MatchBench bench;
  if (bench.board().field == nullptr)
    state.SkipWithError("no board");
  std::int64_t cascades = 0;
  for (auto _ : state) {
    if (!bench.board().FindMatchesStarted) {
      bench.StartCascade();
      ++cascades;
    }
    bench.Frame();
  }
  state.counters["cascades"] = static_cast<double>(cascades);
}
BENCHMARK(BM_FrameDuringCascade);

}  // namespace
}  // namespace duomatch
