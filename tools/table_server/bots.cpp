#include "table_server/bots.h"

namespace duomatch::server {

std::optional<BotKind> ParseBotKind(const std::string& name) {
  if (name == "random")
    return BotKind::kRandom;
  if (name == "greedy")
    return BotKind::kGreedy;
  return std::nullopt;
}

namespace {

// Calls `valid(swap, decision)` for every swap ValidSwaps lists, in its order; `grid` is
// looked on in place and left as it was.
template <class Valid>
void ForEachValidSwap(ColourGrid& grid, Valid valid) {
  for (int s = 0; s < grid.size(); ++s) {
    // A client drags a piece only to a neighbour it sees.
    const int right = s + 1;
    const int below = s + grid.cols();
    if (grid.Col(s) + 1 < grid.cols() && grid.Adjacent(s, right)) {
      const SwapDecision decision = DecideSwapInPlace(grid, s, right);
      if (decision.valid)
        valid(Swap{s, right}, decision);
    }
    if (grid.Row(s) + 1 < grid.rows() && grid.Adjacent(s, below)) {
      const SwapDecision decision = DecideSwapInPlace(grid, s, below);
      if (decision.valid)
        valid(Swap{s, below}, decision);
    }
  }
}

}  // namespace

std::vector<Swap> ValidSwaps(const ColourGrid& board) {
  std::vector<Swap> swaps;
  ColourGrid grid = board;
  ForEachValidSwap(grid,
                   [&swaps](const Swap& swap, const SwapDecision&) { swaps.push_back(swap); });
  return swaps;
}

Swap ChooseSwap(BotKind kind, const ColourGrid& grid, const ScoreRules& rules,
                ColourSource& random) {
  // Worked out once here, the grid's shape is shared by every trial copy below.
  grid.SharedChains();
  const Swap none = grid.cols() > 1 ? Swap{0, 1} : Swap{0, grid.cols()};
  if (kind == BotKind::kRandom) {
    const std::vector<Swap> swaps = ValidSwaps(grid);
    if (swaps.empty())
      return none;
    return swaps[static_cast<std::size_t>(random.Below(swaps.size()))];
  }
  // Each valid swap is played on the board the swaps are looked for on, which is then set
  // back to the grid (a copy into kept storage) before the look goes on; the first with the
  // most points wins.
  ColourGrid work = grid;
  std::optional<Swap> best;
  int bestPoints = -1;
  ForEachValidSwap(work, [&](const Swap& swap, const SwapDecision& decision) {
    const int points = PlayDecidedSwap(work, swap.a, swap.b, decision, rules);
    work = grid;
    if (points > bestPoints) {
      bestPoints = points;
      best = swap;
    }
  });
  return best.value_or(none);
}

}  // namespace duomatch::server
