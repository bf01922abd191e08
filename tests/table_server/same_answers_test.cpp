// The table server's model against its own recorded answers: on seeded 9 x 9 boards and
// mixed levels (holes, blocks, wires, teleports, entry squares inside chains, ingredients
// and other special pieces) it must list the same valid swaps, pick the same swap, and
// resolve every move to the same outcome and the same board, square by square, move after
// move. The answers are those of the model before its fast paths (compared answer for
// answer with a copy of it until they agreed); each board's are kept as one digest in
// model_answers.txt. A change to the rules changes them on purpose:
// write them again with DUOMATCH_WRITE_MODEL_ANSWERS=1 and say why in the commit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "table_server/bots.h"
#include "table_server/level_generator.h"
#include "table_server/move_resolution.h"

namespace duomatch {
namespace {

namespace now = server;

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

// Writes every answer the model gives on the position `board` reached.
void AnswerPosition(const now::ColourGrid& board, bool everySwap, std::ostream& out) {
  out << Dump(board) << '\n';
  for (int run : Listed(now::FindBoardRuns(board)))
    out << run << ' ';
  out << '\n';
  for (int s = 0; s < board.size(); ++s) {
    for (int square : Listed(now::TrimmedGroupAround(board, s)))
      out << square << ' ';
    out << ';';
  }
  out << '\n';
  const auto swaps = now::ValidSwaps(board);
  for (const auto& [a, b] : Pairs(swaps))
    out << a << '-' << b << ' ';
  out << '\n';
  const now::ScoreRules rules{1, 3, 2};
  for (std::uint64_t seed : {1u, 2u}) {
    now::ColourSource random(seed);
    for (now::BotKind kind : {now::BotKind::kGreedy, now::BotKind::kRandom}) {
      const now::Swap pick = now::ChooseSwap(kind, board, rules, random);
      out << "pick " << pick.a << '-' << pick.b << '\n';
    }
  }
  if (!everySwap)
    return;
  for (const now::Swap& swap : swaps) {
    now::ColourGrid trial = board;
    out << Play(trial, swap.a, swap.b, rules, static_cast<now::ColourSource*>(nullptr)) << '\n'
        << Dump(trial) << '\n';
  }
}

// Plays `moves` moves on a board, the server's refill colours drawn from one seed, and
// writes the answers at each position: greedy picks, random picks and now and then a swap
// that matches nothing.
std::string PlayAndAnswer(now::ColourGrid board, int moves) {
  std::ostringstream out;
  const now::ScoreRules rules;
  now::ColourSource colours(board.size());
  now::ColourSource bot(3);
  for (int move = 0; move < moves; ++move) {
    AnswerPosition(board, move == 0, out);
    const auto kind = move % 3 == 1 ? now::BotKind::kRandom : now::BotKind::kGreedy;
    now::Swap swap = now::ChooseSwap(kind, board, rules, bot);
    if (move % 4 == 3)
      swap = {0, board.cols() > 1 ? 1 : board.cols()};
    if (!board.Adjacent(swap.a, swap.b))
      break;
    out << "move " << move << ": " << Play(board, swap.a, swap.b, rules, &colours) << '\n';
  }
  out << Dump(board) << '\n';
  return out.str();
}

// 64-bit FNV-1a: the recorded form of one board's answers.
std::string Digest(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  std::ostringstream out;
  out << std::hex << hash;
  return out.str();
}

const std::string kAnswersFile =
    std::string(DUOMATCH_ASSETS_DIR) + "/../tests/table_server/model_answers.txt";

bool Writing() {
  return std::getenv("DUOMATCH_WRITE_MODEL_ANSWERS") != nullptr;
}

// Board name -> digest, as recorded.
const std::map<std::string, std::string>& Recorded() {
  static const std::map<std::string, std::string> recorded = [] {
    std::map<std::string, std::string> byName;
    std::ifstream file(kAnswersFile);
    std::string line;
    while (std::getline(file, line)) {
      const auto colon = line.rfind(": ");
      if (colon != std::string::npos)
        byName[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return byName;
  }();
  return recorded;
}

// Compares (or, when writing, records) the answers on one board.
void ExpectRecordedAnswers(const now::ColourGrid& board, int moves, const std::string& name) {
  const std::string digest = Digest(PlayAndAnswer(board, moves));
  if (Writing()) {
    std::ofstream(kAnswersFile, std::ios::app) << name << ": " << digest << '\n';
    return;
  }
  const auto found = Recorded().find(name);
  ASSERT_NE(found, Recorded().end()) << name << " has no recorded answers in " << kAnswersFile;
  EXPECT_EQ(digest, found->second) << "the model answers differently on " << name;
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

TEST(SameAnswers, PlainBoards) {
  for (std::uint64_t seed = 1; seed <= 12; ++seed)
    ExpectRecordedAnswers(now::GenerateColours(9, 9, seed), 6, "plain " + std::to_string(seed));
}

TEST(SameAnswers, MixedLevels) {
  for (std::uint64_t seed = 1; seed <= 120; ++seed)
    ExpectRecordedAnswers(now::GenerateMixedLevel(seed), 6, "mixed " + std::to_string(seed));
}

TEST(SameAnswers, CrowdedBoards) {
  for (std::uint64_t seed = 1; seed <= 150; ++seed)
    ExpectRecordedAnswers(Crowded(seed), 4, "crowded " + std::to_string(seed));
}

}  // namespace
}  // namespace duomatch
