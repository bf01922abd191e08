// The table server's model against the model as it stood before its fast paths
// (previous_model/): on seeded 9 x 9 boards and mixed levels (holes, blocks, wires,
// teleports, entry squares inside chains, ingredients and other special pieces) both must
// list the same valid swaps, pick the same swap, and resolve every move to the same
// outcome and the same board, square by square, move after move.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "table_server/bots.h"
#include "table_server/level_generator.h"
#include "table_server/move_resolution.h"
#include "table_server/previous_model/bots.h"
#include "table_server/previous_model/move_resolution.h"

namespace duomatch {
namespace {

namespace now = server;
namespace before = previous_server;

template <class Enum, class Other>
Enum As(Other value) {
  return static_cast<Enum>(static_cast<int>(value));
}

// The same board in the previous model, built through its setters: shape first (a
// teleport clears its target's entry flag, a block resets its square), then what lies on
// each square.
before::ColourGrid Previous(const now::ColourGrid& from) {
  before::ColourGrid to(from.rows(), from.cols());
  for (int s = 0; s < from.size(); ++s) {
    to.SetDirection(s, As<before::Fall>(from.Direction(s)));
    if (from.Teleport(s) != -1)
      to.SetTeleport(s, from.Teleport(s));
  }
  for (int s = 0; s < from.size(); ++s) {
    if (from.IsHole(s))
      to.SetHole(s);
    else if (from.IsBlock(s) && from.BigAnchor(s) == s)
      to.SetBigBlock(s);
    else if (from.IsBlock(s) && from.BigAnchor(s) < 0)
      to.SetBlock(s, As<before::BlockKind>(from.blockKind(s)), from.blockLayers(s));
  }
  for (int s = 0; s < from.size(); ++s) {
    to.SetEntry(s, from.IsEntry(s));
    to.SetCoat(s, As<before::Coat>(from.coat(s)), from.coatLayers(s));
    to.SetRandom(s, from.Random(s));
    to.SetWires(s, from.wires(s));
    if (from.HoldsPieces(s))
      to.set(s, from.at(s));
    to.SetPiece(s, As<before::Piece>(from.piece(s)));
    to.SetMarked(s, from.Marked(s));
    if (from.Damaged(s))
      to.MarkDamaged(s);
  }
  if (from.searched())
    to.SetSearched();
  return to;
}

// Everything the model keeps per square, and what it derives from it.
template <class Grid>
std::string Dump(const Grid& grid) {
  std::ostringstream out;
  out << grid.rows() << 'x' << grid.cols() << (grid.searched() ? " searched" : "") << '\n';
  for (int s = 0; s < grid.size(); ++s) {
    out << s << ':' << grid.at(s) << ' ' << static_cast<int>(grid.piece(s)) << grid.Marked(s) << ' '
        << static_cast<int>(grid.Direction(s)) << grid.IsEntry(s) << ' ' << grid.Teleport(s) << ' '
        << static_cast<int>(grid.coat(s)) << grid.coatLayers(s) << grid.Random(s) << ' '
        << static_cast<int>(grid.blockKind(s)) << grid.blockLayers(s) << ' ' << grid.BigAnchor(s)
        << grid.Damaged(s) << grid.wires(s) << ' ' << grid.Next(s) << '\n';
  }
  out << grid.StateString() << '\n' << grid.CurrentState() << '\n';
  for (char under : grid.UnderSolid())
    out << static_cast<int>(under);
  return out.str();
}

template <class Set>
std::vector<int> Listed(const Set& squares) {
  return {squares.begin(), squares.end()};
}

template <class Outcome>
std::string Describe(const Outcome& outcome) {
  std::ostringstream out;
  out << outcome.matched << ' ' << outcome.points << ' ' << outcome.cascadeSteps << ' '
      << outcome.finalBoard;
  for (const std::string& step : outcome.refillSteps)
    out << ' ' << step;
  return out.str();
}

template <class Swaps>
std::vector<std::pair<int, int>> Pairs(const Swaps& swaps) {
  std::vector<std::pair<int, int>> pairs;
  for (const auto& swap : swaps)
    pairs.emplace_back(swap.a, swap.b);
  return pairs;
}

// Plays the swap of a and b on both grids; the outcome, or the refusal's text.
template <class Grid, class Rules, class Source>
std::string Play(Grid& grid, int a, int b, const Rules& rules, Source* colours) {
  try {
    return Describe(ResolveMove(grid, a, b, rules, colours));
  } catch (const std::exception& error) {
    return std::string("refused: ") + error.what();
  }
}

// Compares the two models on the position `board` reached; every difference fails.
void ComparePosition(const now::ColourGrid& board, const before::ColourGrid& previous,
                     bool everySwap, const std::string& where) {
  ASSERT_EQ(Dump(board), Dump(previous)) << where;
  EXPECT_EQ(Listed(now::FindBoardRuns(board)), Listed(before::FindBoardRuns(previous))) << where;
  for (int s = 0; s < board.size(); ++s) {
    EXPECT_EQ(Listed(now::TrimmedGroupAround(board, s)),
              Listed(before::TrimmedGroupAround(previous, s)))
        << where << " square " << s;
  }
  const auto swaps = now::ValidSwaps(board);
  ASSERT_EQ(Pairs(swaps), Pairs(before::ValidSwaps(previous))) << where;
  const now::ScoreRules rules{1, 3, 2};
  const before::ScoreRules previousRules{1, 3, 2};
  for (std::uint64_t seed : {1u, 2u}) {
    now::ColourSource random(seed);
    before::ColourSource previousRandom(seed);
    for (now::BotKind kind : {now::BotKind::kGreedy, now::BotKind::kRandom}) {
      const now::Swap pick = now::ChooseSwap(kind, board, rules, random);
      const before::Swap previousPick =
          before::ChooseSwap(As<before::BotKind>(kind), previous, previousRules, previousRandom);
      EXPECT_EQ(std::make_pair(pick.a, pick.b), std::make_pair(previousPick.a, previousPick.b))
          << where << " bot " << static_cast<int>(kind);
    }
  }
  if (!everySwap)
    return;
  for (const now::Swap& swap : swaps) {
    now::ColourGrid trial = board;
    before::ColourGrid previousTrial = previous;
    EXPECT_EQ(Play(trial, swap.a, swap.b, rules, static_cast<now::ColourSource*>(nullptr)),
              Play(previousTrial, swap.a, swap.b, previousRules,
                   static_cast<before::ColourSource*>(nullptr)))
        << where << " swap " << swap.a << '-' << swap.b;
    EXPECT_EQ(Dump(trial), Dump(previousTrial)) << where << " swap " << swap.a << '-' << swap.b;
  }
}

// Plays `moves` moves on a board in both models, the server's refill colours drawn from
// one seed on each side: greedy picks, random picks and now and then a swap that matches
// nothing.
void PlayAlongside(now::ColourGrid board, int moves, const std::string& name) {
  before::ColourGrid previous = Previous(board);
  const now::ScoreRules rules;
  const before::ScoreRules previousRules;
  now::ColourSource colours(board.size());
  before::ColourSource previousColours(static_cast<std::uint64_t>(board.size()));
  now::ColourSource bot(3);
  for (int move = 0; move < moves; ++move) {
    const std::string where = name + " move " + std::to_string(move);
    ComparePosition(board, previous, move == 0, where);
    if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure())
      return;
    const auto kind = move % 3 == 1 ? now::BotKind::kRandom : now::BotKind::kGreedy;
    now::Swap swap = now::ChooseSwap(kind, board, rules, bot);
    if (move % 4 == 3)
      swap = {0, board.cols() > 1 ? 1 : board.cols()};
    if (!board.Adjacent(swap.a, swap.b))
      return;
    EXPECT_EQ(Play(board, swap.a, swap.b, rules, &colours),
              Play(previous, swap.a, swap.b, previousRules, &previousColours))
        << where;
  }
  EXPECT_EQ(Dump(board), Dump(previous)) << name << " at the end";
}

// A mixed level crowded with what the model plays rarely: pieces of two or three colours
// only (long runs, groups with gaps, cascades), special pieces of every kind and wires.
now::ColourGrid Crowded(std::uint64_t seed) {
  now::ColourGrid grid = now::GenerateMixedLevel(seed);
  now::ColourSource source(seed * 7919);
  const int colours = 2 + static_cast<int>(source.Below(2));
  for (int s = 0; s < grid.size(); ++s) {
    if (!grid.HoldsPieces(s) || grid.at(s) < 0)
      continue;
    grid.set(s, static_cast<int>(source.Below(static_cast<std::uint64_t>(colours))));
    if (source.Below(6) == 0)
      grid.SetPiece(s, static_cast<now::Piece>(1 + source.Below(now::kPieceKinds - 1)));
    if (source.Below(10) == 0)
      grid.SetWires(s, 1 + static_cast<int>(source.Below(2)));
  }
  return grid;
}

TEST(SameAnswers, BoardsConvertWholly) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const now::ColourGrid level = now::GenerateMixedLevel(seed);
    EXPECT_EQ(Dump(level), Dump(Previous(level))) << seed;
  }
}

TEST(SameAnswers, PlainBoards) {
  for (std::uint64_t seed = 1; seed <= 12; ++seed)
    PlayAlongside(now::GenerateColours(9, 9, seed), 6, "plain " + std::to_string(seed));
}

TEST(SameAnswers, MixedLevels) {
  for (std::uint64_t seed = 1; seed <= 120; ++seed)
    PlayAlongside(now::GenerateMixedLevel(seed), 6, "mixed " + std::to_string(seed));
}

TEST(SameAnswers, CrowdedBoards) {
  for (std::uint64_t seed = 1; seed <= 150; ++seed)
    PlayAlongside(Crowded(seed), 4, "crowded " + std::to_string(seed));
}

}  // namespace
}  // namespace duomatch
