// Kept as the table server's model stood before its fast paths, unchanged but for its
// namespace, so that tests can compare the two answer for answer. Do not speed it up.

#include "table_server/previous_model/bots.h"

namespace duomatch::previous_server {

std::optional<BotKind> ParseBotKind(const std::string& name) {
  if (name == "random")
    return BotKind::kRandom;
  if (name == "greedy")
    return BotKind::kGreedy;
  return std::nullopt;
}

std::vector<Swap> ValidSwaps(const ColourGrid& board) {
  std::vector<Swap> swaps;
  ColourGrid grid = board;
  for (int s = 0; s < grid.size(); ++s) {
    const int col = grid.Col(s);
    const int row = grid.Row(s);
    // A client drags a piece only to a neighbour it sees.
    if (col + 1 < grid.cols() && grid.Adjacent(s, s + 1) && DecideSwapInPlace(grid, s, s + 1).valid)
      swaps.push_back({s, s + 1});
    if (row + 1 < grid.rows() && grid.Adjacent(s, s + grid.cols()) &&
        DecideSwapInPlace(grid, s, s + grid.cols()).valid)
      swaps.push_back({s, s + grid.cols()});
  }
  return swaps;
}

Swap ChooseSwap(BotKind kind, const ColourGrid& grid, const ScoreRules& rules,
                ColourSource& random) {
  // Worked out once here, the grid's shape is shared by every trial copy below.
  grid.SharedChains();
  const std::vector<Swap> swaps = ValidSwaps(grid);
  if (swaps.empty())
    return grid.cols() > 1 ? Swap{0, 1} : Swap{0, grid.cols()};
  if (kind == BotKind::kRandom)
    return swaps[static_cast<std::size_t>(random.Below(swaps.size()))];
  Swap best = swaps.front();
  int bestPoints = -1;
  for (const Swap& swap : swaps) {
    ColourGrid trial = grid;
    const int points = ResolveMove(trial, swap.a, swap.b, rules, nullptr).points;
    if (points > bestPoints) {
      bestPoints = points;
      best = swap;
    }
  }
  return best;
}

}  // namespace duomatch::previous_server
