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
  for (int col = 0; col < grid.cols(); ++col) {
    int write = grid.rows() - 1;
    for (int row = grid.rows() - 1; row >= 0; --row) {
      const int colour = grid.at(grid.Square(col, row));
      if (colour == kEmpty)
        continue;
      grid.set(grid.Square(col, write), colour);
      --write;
    }
    for (; write >= 0; --write)
      grid.set(grid.Square(col, write), kPlaceholder);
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
    FallAndRefill(grid);
  }
}

SquareSet SwapMatches(const ColourGrid& grid, int a, int b) {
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
