// Whole-match frame costs: a 9 x 9 board at rest, frames while cascades run, and the
// frame that takes the table info (level text read, board built, the record kept). The
// frame benchmarks report heap allocations per frame, mean and 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "alloc_counter.h"
#include "bench_scene.h"
#include "board/field_board.h"
#include "board/square.h"
#include "engine/custom_log.h"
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

// The table info of a 9 x 9 match between "me" and "them".
std::string TableInfo() {
  const nlohmann::json table = {
      {"data",
       {{"_id", "t"},
        {"ms", 2},
        {"tmvc", 1000000},
        {"pi", {{{"si", 0}, {"ui", {{"_id", "me"}}}}, {{"si", 1}, {"ui", {{"_id", "them"}}}}}},
        {"boardInfo", QuietLevel()}}}};
  return table.dump();
}

// The bench scene with a 9 x 9 table whose board is built and loaded.
struct MatchBench : bench::BenchScene {
  MatchBench() {
    CustomLog::isLogginEnabled.store(true);
    host.listener->javaToVexelGamePlaySocketEvent(1006, TableInfo());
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
        AsItem(square->item())->destroyNext = true;
    }
    board().FindMatches();
  }
};

// Allocations of each frame, for the mean and the 99th percentile.
class FrameAllocations {
 public:
  void Add(std::uint64_t count) { counts_.push_back(count); }
  void Report(benchmark::State& state) {
    if (counts_.empty())
      return;
    std::uint64_t sum = 0;
    for (std::uint64_t c : counts_)
      sum += c;
    std::sort(counts_.begin(), counts_.end());
    state.counters["allocs/frame"] = static_cast<double>(sum) / static_cast<double>(counts_.size());
    state.counters["allocs p99"] = static_cast<double>(counts_[counts_.size() * 99 / 100]);
  }

 private:
  std::vector<std::uint64_t> counts_;
};

void BM_FrameAtRest(benchmark::State& state) {
  MatchBench bench;
  if (bench.board().field == nullptr)
    state.SkipWithError("no board");
  FrameAllocations allocations;
  for (auto _ : state) {
    const bench::AllocationMeter frame;
    bench.Frame();
    allocations.Add(frame.count());
  }
  allocations.Report(state);
}
BENCHMARK(BM_FrameAtRest);

// Average frame while cascades run back to back (placeholders pile up on top and never
// match, so each cascade is a destruction, falls and a refill).
void BM_FrameDuringCascade(benchmark::State& state) {
  MatchBench bench;
  if (bench.board().field == nullptr)
    state.SkipWithError("no board");
  std::int64_t cascades = 0;
  FrameAllocations allocations;
  for (auto _ : state) {
    const bench::AllocationMeter frame;
    if (!bench.board().FindMatchesStarted) {
      bench.StartCascade();
      ++cascades;
    }
    bench.Frame();
    allocations.Add(frame.count());
  }
  state.counters["cascades"] = static_cast<double>(cascades);
  allocations.Report(state);
}
BENCHMARK(BM_FrameDuringCascade);

// The table info handed to a fresh match: the frames from the event to the built board
// (the event is queued, read, applied, and the board built from its level text).
void BM_TableInfoFrame(benchmark::State& state) {
  const std::string table = TableInfo();
  std::int64_t frames = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<bench::BenchScene>();
    CandyBoard& board = *bench->objects.candyBoard;
    state.ResumeTiming();
    const bench::AllocationMeter meter;
    bench->host.listener->javaToVexelGamePlaySocketEvent(1006, table);
    for (int i = 0; i < 60 && board.field == nullptr; ++i, ++frames)
      bench->Frame();
    allocations += meter.count();
    state.PauseTiming();
    if (board.field == nullptr)
      state.SkipWithError("no board");
    bench.reset();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["allocs"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_TableInfoFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace duomatch
