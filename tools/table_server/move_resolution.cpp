#include "table_server/move_resolution.h"

#include <stdexcept>
#include <utility>

namespace duomatch::server {

namespace {
// A cascade that keeps refilling into matches forever would hang the table; real boards
// come to rest in a handful of steps.
constexpr int kMaxRefillSteps = 200;
}  // namespace

namespace {

// Lets the pieces of chain[first..last] close up towards `last`; the squares left at the
// top get placeholders when `fed`, else stay empty.
void CloseUp(ColourGrid& grid, const std::vector<int>& chain, int first, int last, bool fed) {
  int write = last;
  for (int i = last; i >= first; --i) {
    const int colour = grid.at(chain[static_cast<std::size_t>(i)]);
    if (colour == kEmpty)
      continue;
    grid.set(chain[static_cast<std::size_t>(write)], colour);
    --write;
  }
  for (; write >= first; --write)
    grid.set(chain[static_cast<std::size_t>(write)], fed ? kPlaceholder : kEmpty);
}

}  // namespace

void FallAndRefill(ColourGrid& grid) {
  const auto chains = grid.SharedChains();
  for (const std::vector<int>& chain : *chains) {
    // A wired piece never falls: the part of the chain below it closes up unfed, the part
    // above it rests on it.
    int last = static_cast<int>(chain.size()) - 1;
    for (int i = last; i >= 0; --i) {
      if (grid.wires(chain[static_cast<std::size_t>(i)]) > 0) {
        CloseUp(grid, chain, i + 1, last, false);
        last = i - 1;
      }
    }
    CloseUp(grid, chain, 0, last, grid.IsEntry(chain.front()));
  }
}

void DestroyPieces(ColourGrid& grid, const SquareSet& squares) {
  for (int s : squares) {
    // A wire keeps its piece; the square takes the damage instead.
    if (grid.wires(s) == 0)
      grid.set(s, kEmpty);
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
    DestroyPieces(grid, runs);
    DamageAround(grid, runs);
    FallAndRefill(grid);
  }
}

namespace {

// Only two pieces that can match and leave their squares are swapped; a hole, an empty
// square or a wired piece takes no part.
bool Swappable(const ColourGrid& grid, int a, int b) {
  return grid.Matchable(a) && grid.Matchable(b) && grid.wires(a) == 0 && grid.wires(b) == 0;
}

// The two colours change places on `grid` for the look and back again after it; colours
// leave the grid's shape as it is.
SquareSet MatchesOnceSwapped(ColourGrid& grid, int a, int b) {
  const int colourA = grid.at(a);
  const int colourB = grid.at(b);
  grid.set(a, colourB);
  grid.set(b, colourA);
  SquareSet destroyed = TrimmedGroupAround(grid, b);
  const SquareSet partner = TrimmedGroupAround(grid, a);
  destroyed.insert(partner.begin(), partner.end());
  grid.set(a, colourA);
  grid.set(b, colourB);
  return destroyed;
}

}  // namespace

SquareSet SwapMatches(const ColourGrid& grid, int a, int b) {
  if (!Swappable(grid, a, b))
    return {};
  ColourGrid swapped = grid;
  return MatchesOnceSwapped(swapped, a, b);
}

SquareSet SwapMatchesInPlace(ColourGrid& grid, int a, int b) {
  return Swappable(grid, a, b) ? MatchesOnceSwapped(grid, a, b) : SquareSet{};
}

MoveOutcome ResolveMove(ColourGrid& grid, int a, int b, const ScoreRules& rules,
                        ColourSource* colours) {
  if (!grid.Adjacent(a, b))
    throw std::invalid_argument("squares are not neighbours");
  MoveOutcome outcome;
  const SquareSet destroyed = SwapMatchesInPlace(grid, a, b);
  if (!destroyed.empty()) {
    outcome.matched = true;
    const int colourA = grid.at(a);
    grid.set(a, grid.at(b));
    grid.set(b, colourA);
    outcome.points =
        Points(grid, destroyed, rules.normalScore, rules.specialScore, rules.specialColour);
    DestroyPieces(grid, destroyed);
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
