#include "table_server/move_resolution.h"

#include <stdexcept>
#include <utility>

namespace duomatch::server {

namespace {
// A cascade that keeps refilling into matches forever would hang the table; real boards
// come to rest in a handful of steps.
constexpr int kMaxRefillSteps = 200;
}  // namespace

void FallAndRefill(ColourGrid& grid) {
  for (const std::vector<int>& chain : grid.Chains()) {
    // Pieces close up towards the chain's bottom in their order; the squares left at the
    // head get placeholders when an entry square feeds the chain, else stay empty.
    int write = static_cast<int>(chain.size()) - 1;
    for (int i = write; i >= 0; --i) {
      const int colour = grid.at(chain[static_cast<std::size_t>(i)]);
      if (colour == kEmpty)
        continue;
      grid.set(chain[static_cast<std::size_t>(write)], colour);
      --write;
    }
    const bool fed = grid.IsEntry(chain.front());
    for (; write >= 0; --write)
      grid.set(chain[static_cast<std::size_t>(write)], fed ? kPlaceholder : kEmpty);
  }
}

void DamageAround(ColourGrid& grid, const SquareSet& squares) {
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const bool mark = grid.searched();
  // Unmarked, a block could be hit again by the next destroyed piece; it is not, since the
  // layer it lost is still on its way off the board.
  SquareSet hit;
  for (int s : squares) {
    if (grid.Damaged(s))
      continue;
    grid.Damage(s, mark);
    for (const auto& step : kSteps) {
      const int col = grid.Col(s) + step[0];
      const int row = grid.Row(s) + step[1];
      if (!grid.Inside(col, row))
        continue;
      const int n = grid.Square(col, row);
      if (grid.Breakable(n) && !grid.Separated(s, n) && hit.insert(n).second)
        grid.Damage(n, mark);
    }
  }
}

int ResolveCascade(ColourGrid& grid, const ScoreRules& rules, int& steps) {
  int points = 0;
  for (;;) {
    const SquareSet runs = FindBoardRuns(grid);
    if (runs.empty())
      return points;
    points += Points(grid, runs, rules.normalScore, rules.specialScore, rules.specialColour);
    ++steps;
    for (int s : runs)
      grid.set(s, kEmpty);
    DamageAround(grid, runs);
    FallAndRefill(grid);
  }
}

SquareSet SwapMatches(const ColourGrid& grid, int a, int b) {
  // Only two pieces that can match are swapped; a hole or an empty square takes no part.
  if (!grid.Matchable(a) || !grid.Matchable(b))
    return {};
  ColourGrid swapped = grid;
  swapped.set(a, grid.at(b));
  swapped.set(b, grid.at(a));
  SquareSet destroyed = TrimmedGroupAround(swapped, b);
  const SquareSet partner = TrimmedGroupAround(swapped, a);
  destroyed.insert(partner.begin(), partner.end());
  return destroyed;
}

MoveOutcome ResolveMove(ColourGrid& grid, int a, int b, const ScoreRules& rules,
                        ColourSource* colours) {
  if (!grid.Adjacent(a, b))
    throw std::invalid_argument("squares are not neighbours");
  MoveOutcome outcome;
  const SquareSet destroyed = SwapMatches(grid, a, b);
  if (!destroyed.empty()) {
    outcome.matched = true;
    const int colourA = grid.at(a);
    grid.set(a, grid.at(b));
    grid.set(b, colourA);
    outcome.points =
        Points(grid, destroyed, rules.normalScore, rules.specialScore, rules.specialColour);
    for (int s : destroyed)
      grid.set(s, kEmpty);
    DamageAround(grid, destroyed);
    grid.SetSearched();
    FallAndRefill(grid);
    outcome.points += ResolveCascade(grid, rules, outcome.cascadeSteps);
    ++outcome.cascadeSteps;
    for (int step = 0; colours != nullptr && grid.HasPlaceholders(); ++step) {
      if (step == kMaxRefillSteps)
        throw std::runtime_error("cascade does not come to rest");
      for (int s = 0; s < grid.size(); ++s) {
        if (grid.at(s) == kPlaceholder)
          grid.set(s, colours->Next());
      }
      outcome.refillSteps.push_back(grid.StateString());
      outcome.points += ResolveCascade(grid, rules, outcome.cascadeSteps);
    }
  }
  outcome.finalBoard = grid.StateString();
  return outcome;
}

}  // namespace duomatch::server
