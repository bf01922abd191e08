// The table server's model on the boards it deals: the greedy bot's pick (every valid swap
// played out up to the first refill) and one move resolved as the server answers it, with
// its refill steps. Each also reports the heap allocations it made per pick or per move
// ("allocs"), counted by the replacement operator new of this program (alloc_counter.h).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "alloc_counter.h"
#include "table_server/bots.h"
#include "table_server/level_generator.h"
#include "table_server/move_resolution.h"

namespace duomatch {
namespace {

using server::ColourGrid;

constexpr int kBoards = 8;

// The 9 x 9 boards `play` deals, or mixed levels (3 x 3 to 12 x 12, holes, blocks, wires,
// teleports, special pieces) with `mixed`.
std::vector<ColourGrid> Boards(bool mixed) {
  std::vector<ColourGrid> boards;
  for (std::uint64_t seed = 1; seed <= kBoards; ++seed)
    boards.push_back(mixed ? server::GenerateMixedLevel(seed)
                           : server::GenerateColours(9, 9, seed));
  return boards;
}

void ReportAllocations(benchmark::State& state, const bench::AllocationMeter& allocations) {
  state.counters["allocs"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
}

// range(0): 0 the 9 x 9 boards, 1 mixed levels.
void BM_ServerGreedyChooseSwap(benchmark::State& state) {
  const std::vector<ColourGrid> boards = Boards(state.range(0) != 0);
  server::ColourSource random(1);
  const server::ScoreRules rules;
  std::size_t which = 0;
  const bench::AllocationMeter allocations;
  for (auto _ : state) {
    const server::Swap swap =
        server::ChooseSwap(server::BotKind::kGreedy, boards[which], rules, random);
    benchmark::DoNotOptimize(swap);
    which = (which + 1) % boards.size();
  }
  ReportAllocations(state, allocations);
}
BENCHMARK(BM_ServerGreedyChooseSwap)->Arg(0)->Arg(1);

// The greedy pick on each 9 x 9 board resolved on a copy of it: range(0) 1 with the
// server's refill colours (its answer to a move), 0 without (one trial of the bot).
void BM_ServerResolveMove(benchmark::State& state) {
  const bool refills = state.range(0) != 0;
  const std::vector<ColourGrid> boards = Boards(false);
  std::vector<server::Swap> picks;
  server::ColourSource random(1);
  const server::ScoreRules rules;
  for (const ColourGrid& board : boards)
    picks.push_back(server::ChooseSwap(server::BotKind::kGreedy, board, rules, random));
  server::ColourSource colours(7);
  ColourGrid trial = boards.front();
  std::size_t which = 0;
  const bench::AllocationMeter allocations;
  for (auto _ : state) {
    trial = boards[which];
    const server::MoveOutcome outcome = server::ResolveMove(trial, picks[which].a, picks[which].b,
                                                            rules, refills ? &colours : nullptr);
    benchmark::DoNotOptimize(outcome.points);
    which = (which + 1) % boards.size();
  }
  ReportAllocations(state, allocations);
}
BENCHMARK(BM_ServerResolveMove)->Arg(0)->Arg(1);

}  // namespace
}  // namespace duomatch
