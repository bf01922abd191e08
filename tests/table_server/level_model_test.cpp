// The server's model of levels beyond the plain grid: chains along the four directions,
// holes that split them, teleports that join them, entry squares that feed them, and the
// level files it accepts.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server_grid_reads.h"
#include "table_server/level_generator.h"
#include "table_server/move_resolution.h"

namespace duomatch::server {
namespace {

// A grid from rows of digits ('.' empty, '#' hole) flowing one way, entry squares listed.
ColourGrid Grid(const std::vector<std::string>& rows, Fall fall, const std::set<int>& entries) {
  std::vector<std::string> digits = rows;
  std::set<int> holes;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c] == '#') {
        holes.insert(static_cast<int>(c + r * rows[r].size()));
        digits[r][c] = '.';
      }
    }
  }
  ColourGrid grid = ColourGrid::FromRows(digits);
  for (int s = 0; s < grid.size(); ++s) {
    grid.SetDirection(s, fall);
    grid.SetEntry(s, entries.count(s) != 0);
    if (holes.count(s) != 0)
      grid.SetHole(s);
  }
  return grid;
}

struct FallCase {
  const char* name;
  std::vector<std::string> rows;
  Fall fall;
  std::set<int> entries;
  std::string current;  // the pieces after the fall, in square order (4: placeholder)
};

class FallAlongChains : public testing::TestWithParam<FallCase> {};

TEST_P(FallAlongChains, PiecesCloseUpAndOnlyFedChainsRefill) {
  ColourGrid grid = Grid(GetParam().rows, GetParam().fall, GetParam().entries);
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, FallAlongChains,
    testing::Values(
        // Up: pieces rise to row 0; the bottom row enters.
        FallCase{"up", {"1.", ".2", "3."}, Fall::kUp, {4, 5}, "123444"},
        // Left: pieces slide to column 0; the right column enters.
        FallCase{"left", {".1.", "2.3"}, Fall::kLeft, {2, 5}, "144234"},
        // Right, and a row whose head is no entry square keeps its gaps.
        FallCase{"right unfed", {"1..", ".2."}, Fall::kRight, {0}, "4412"},
        // A hole splits a column: the part below it has no entry square and stays short.
        FallCase{"hole", {"1", "#", ".", "2"}, Fall::kDown, {0}, "12"},
        // The same part fed by its own entry square below the hole.
        FallCase{"hole fed", {"1", "#", ".", "2"}, Fall::kDown, {0, 2}, "142"},
        // An entry square inside a chain feeds the part below it; the piece above rests
        // on it and its part, headed by no entry square, keeps its gap.
        FallCase{"entry inside", {"1", ".", "2", "."}, Fall::kDown, {2}, "142"},
        FallCase{"entry inside and at the head", {"1", ".", "2", "."}, Fall::kDown, {0, 2}, "4142"},
        // At the chain's bottom it only fills itself.
        FallCase{"entry at the bottom", {"1", "2", "."}, Fall::kDown, {2}, "124"},
        FallCase{"entry inside flowing up", {".", "1", ".", "2"}, Fall::kUp, {1}, "142"},
        FallCase{"entry inside a row", {"1.2."}, Fall::kRight, {2}, "142"}),
    [](const testing::TestParamInfo<FallCase>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        c = c == ' ' ? '_' : c;
      return name;
    });

TEST(FallAlongChains, ATeleportJoinsTwoChainsEndToEnd) {
  // Column 0 leads through a teleport at its bottom into the top of column 1, whose top is
  // then no entry square: pieces close up towards (1, 1) and refill only at (0, 0).
  ColourGrid grid = ColourGrid::FromRows({"1.", ".2"});
  grid.SetTeleport(grid.Square(0, 1), grid.Square(1, 0));
  EXPECT_FALSE(grid.IsEntry(grid.Square(1, 0)));
  EXPECT_EQ(grid.Chains(), (std::vector<std::vector<int>>{{0, 2, 1, 3}}));
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), "4142");
}

TEST(RunsAcrossHoles, AHoleBreaksARunAndIsNeverSwapped) {
  const ColourGrid grid = Grid({"11#1", "2323"}, Fall::kDown, {0, 1, 2, 3});
  EXPECT_TRUE(FindBoardRuns(grid).empty());
  EXPECT_TRUE(SwapMatches(grid, 2, 6).empty());
}

// Each square's fall direction from rows of v ^ < >.
void SetFlows(ColourGrid& grid, const std::vector<std::string>& flows) {
  for (int s = 0; s < grid.size(); ++s) {
    const char c =
        flows.at(static_cast<std::size_t>(grid.Row(s))).at(static_cast<std::size_t>(grid.Col(s)));
    grid.SetDirection(s, c == '^'   ? Fall::kUp
                         : c == '<' ? Fall::kLeft
                         : c == '>' ? Fall::kRight
                                    : Fall::kDown);
  }
}

struct BorderCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::string> flows;
  std::vector<std::pair<int, int>> separated;  // every pair of neighbours with a border
  SquareSet runs;                              // what a board scan destroys
  std::vector<int> next;                       // each square's fall link
};

const BorderCase kBorderCases[] = {
    // Columns flowing opposite ways: a row of one colour across them is no run.
    {"ColumnsOppositeWays",
     {"222", "101"},
     {"v^v", "v^v"},
     {{0, 1}, {1, 2}, {3, 4}, {4, 5}},
     {},
     {3, -1, 5, -1, 1, -1}},
    {"ColumnsOneWayOnTheLeft",
     {"2221", "1010"},
     {"vv^^", "vv^^"},
     {{1, 2}, {5, 6}},
     {},
     {4, 5, -1, -1, -1, -1, 2, 3}},
    {"RowsOppositeWays",
     {"12", "10", "12"},
     {"<<", ">>", "<<"},
     {{0, 2}, {1, 3}, {2, 4}, {3, 5}},
     {},
     {-1, 0, 3, -1, -1, 4}},
    // Flows that meet head on are cut apart, and no piece falls across.
    {"FacingFlows", {"1", "1", "1"}, {"v", "^", "v"}, {{0, 1}, {1, 2}}, {}, {-1, -1, -1}},
    // A square whose right neighbour flows against it draws its border there only: the
    // column below it still runs, and links 0 and 2 into each other (a level the client refuses).
    {"RightBorderBeforeBottom",
     {"10", "10", "10"},
     {"v^", "^^", "^^"},
     {{0, 1}},
     {0, 1, 2, 3, 4, 5},
     {2, -1, 0, 1, 2, 3}},
    {"SameWayRunsAsUsual", {"222", "101"}, {"^^^", "^^^"}, {}, {0, 1, 2}, {-1, -1, -1, 0, 1, 2}},
};

class BordersOfOppositeFlows : public testing::TestWithParam<BorderCase> {};

TEST_P(BordersOfOppositeFlows, CutRunsSwapsAndLinks) {
  const BorderCase& c = GetParam();
  ColourGrid grid = ColourGrid::FromRows(c.rows);
  SetFlows(grid, c.flows);
  std::vector<std::pair<int, int>> separated;
  for (int a = 0; a < grid.size(); ++a) {
    for (int b = a + 1; b < grid.size(); ++b) {
      if (grid.Separated(a, b)) {
        separated.emplace_back(a, b);
        EXPECT_TRUE(grid.Separated(b, a)) << a << " " << b;
        EXPECT_FALSE(grid.Adjacent(a, b)) << a << " " << b;
      }
    }
  }
  EXPECT_EQ(separated, c.separated);
  EXPECT_EQ(FindBoardRuns(grid), c.runs);
  std::vector<int> next;
  for (int s = 0; s < grid.size(); ++s)
    next.push_back(grid.Next(s));
  EXPECT_EQ(next, c.next);
}

INSTANTIATE_TEST_SUITE_P(Flows, BordersOfOppositeFlows, testing::ValuesIn(kBorderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BordersOfOppositeFlows, SwapGroupsStopAtTheBorder) {
  // Swapping 1 and 5 lines up 2 2 2 in the bottom row, across the border after column 0.
  ColourGrid grid = ColourGrid::FromRows({"1210", "2021"});
  SetFlows(grid, {"v^^^", "v^^^"});
  EXPECT_TRUE(SwapMatches(grid, 1, 5).empty());
  SetFlows(grid, {"^^^^", "^^^^"});
  EXPECT_EQ(SwapMatches(grid, 1, 5), (SquareSet{4, 5, 6}));
}

TEST(BlocksAndOffGridTeleports, StopFallsAndBreakRuns) {
  // Column 0: a block at (0, 2) ends the chain fed from the top; (0, 3) below heads its own,
  // which the client counts as under the block and leaves out of its board.
  ColourGrid grid = ColourGrid::FromRows({"12", "12", "03", "11"});
  grid.SetBlock(grid.Square(0, 2));
  EXPECT_FALSE(grid.HoldsPieces(4));
  EXPECT_EQ(grid.Next(2), -1);
  EXPECT_EQ(grid.Next(4), -1);
  EXPECT_EQ(grid.Chains(), (std::vector<std::vector<int>>{{0, 2}, {1, 3, 5, 7}, {6}}));
  EXPECT_EQ(grid.CurrentState(), "121231");
  EXPECT_EQ(grid.StateString(), "12120311");
  // A block breaks a column of one colour.
  ColourGrid column = ColourGrid::FromRows({"1", "1", "0", "1", "1"});
  column.SetBlock(2);
  EXPECT_TRUE(FindBoardRuns(column).empty());
  // A teleport leading off the grid ends its square's chain.
  ColourGrid teleport = ColourGrid::FromRows({"1", "2", "3"});
  teleport.SetTeleport(1, kOffGrid);
  EXPECT_EQ(teleport.Next(1), -1);
  EXPECT_EQ(teleport.Chains(), (std::vector<std::vector<int>>{{0, 1}, {2}}));
}

TEST(BlocksAndOffGridTeleports, ReadFromLevelTextAsTheClientReadsThem) {
  // Square 5 (1, 1) is a block; square 6 (2, 1) has a teleport to (9, 9), off the 4 x 2 grid.
  nlohmann::json squares = nlohmann::json::array();
  for (int s = 0; s < 8; ++s)
    squares.push_back({{"item", {{"Color", s % 4}}}, {"enterSquare", s < 4}});
  squares[5] = {{"block", 8}, {"item", {{"Color", 0}}}};
  squares[6]["teleportCoordinatesLinked"] = {{"x", 9}, {"y", 9}};
  const std::string text =
      nlohmann::json{{"levelData",
                      {{"fields", {{{"maxRows", 2}, {"maxCols", 4}, {"levelSquares", squares}}}}}}}
          .dump();
  const ColourGrid level = ReadLevel(text).value();
  EXPECT_TRUE(level.IsBlock(5));
  EXPECT_EQ(level.Next(1), -1);
  EXPECT_EQ(level.Teleport(6), kOffGrid);
  EXPECT_EQ(level.Next(2), 6);
  // Written back, both read the same.
  const ColourGrid again = ReadLevel(LevelJson(level)).value();
  EXPECT_TRUE(again.IsBlock(5));
  EXPECT_EQ(again.Teleport(6), kOffGrid);
}

TEST(CoatsUnderPieces, ReadAsPlainSquaresAndWrittenBack) {
  // Square 5 under two sugar coats, square 6 jelly only in its last `blocks` entries; square
  // 7's last entry is a hole, so it is one whatever lies below.
  nlohmann::json squares = nlohmann::json::array();
  for (int s = 0; s < 8; ++s)
    squares.push_back({{"item", {{"Color", s % 4}}}, {"enterSquare", s < 4}});
  squares[5] = {{"block", 2}, {"blockLayer", 2}, {"item", {{"Color", 1}}}};
  squares[6] = {{"blocks", {{{"squareType", 1}}, {{"squareType", 6}}}}, {"item", {{"Color", 2}}}};
  squares[7] = {{"blocks", {{{"squareType", 6}}, {{"squareType", 0}}}}, {"item", {{"Color", 3}}}};
  const std::string text =
      nlohmann::json{{"levelData",
                      {{"fields", {{{"maxRows", 2}, {"maxCols", 4}, {"levelSquares", squares}}}}}}}
          .dump();
  const ColourGrid level = ReadLevel(text).value();
  EXPECT_EQ(level.coat(5), Coat::kSugar);
  EXPECT_EQ(level.coatLayers(5), 2);
  EXPECT_EQ(level.coat(6), Coat::kJelly);
  EXPECT_EQ(level.coatLayers(6), 1);
  EXPECT_TRUE(level.IsHole(7));
  EXPECT_EQ(level.coat(7), Coat::kNone);
  // Pieces on coats fall, match and keep their colours as on plain squares.
  EXPECT_EQ(level.Next(1), 5);
  EXPECT_EQ(level.CurrentState(), "0123012");
  const ColourGrid again = ReadLevel(LevelJson(level)).value();
  EXPECT_EQ(again.coat(5), Coat::kSugar);
  EXPECT_EQ(again.coatLayers(5), 2);
  EXPECT_EQ(again.coat(6), Coat::kJelly);
}

TEST(RandomColours, TheServerPaintsThemWithoutARun) {
  // Row 0 is 1 1 ? 2 and column 2 reads ?, 1, 1 downwards: colour 1 on the random square would
  // close two runs, colour 0 none.
  nlohmann::json squares = nlohmann::json::array();
  const int colours[12] = {1, 1, -1, 2, 2, 3, 1, 0, 0, 2, 1, 3};
  for (int colour : colours)
    squares.push_back({{"item", {{"Color", colour}}}});
  const std::string text =
      nlohmann::json{{"levelData",
                      {{"fields", {{{"maxRows", 3}, {"maxCols", 4}, {"levelSquares", squares}}}}}}}
          .dump();
  const ColourGrid level = ReadLevel(text).value();
  EXPECT_TRUE(level.Random(2));
  EXPECT_FALSE(level.Random(3));
  EXPECT_EQ(level.at(2), 0);
  // Written back, the square still asks the client for a random colour.
  const nlohmann::json written = nlohmann::json::parse(LevelJson(level));
  EXPECT_EQ(written["levelData"]["fields"][0]["levelSquares"][2]["item"]["Color"], -1);
  EXPECT_EQ(written["levelData"]["fields"][0]["levelSquares"][3]["item"]["Color"], 2);
}

struct DamageCase {
  const char* name;
  int layers;                      // of the solid block on square 4, (1, 1)
  int unmarked;                    // passes before the board's first search
  std::vector<SquareSet> passes;   // squares destroyed, pass by pass
  int layersLeft;                  // 0: broken, an empty plain square
  std::vector<std::string> flows;  // each square's fall direction, v ^ < >
};

const DamageCase kDamageCases[] = {
    {"OneLayerBreaksBesideADestroyedPiece", 1, 0, {{1}}, 0, {"vvv", "vvv", "vvv"}},
    // Both neighbours strike in one pass; the block takes damage once.
    {"OneLayerPerPass", 3, 0, {{1, 3}}, 2, {"vvv", "vvv", "vvv"}},
    // A block is damaged once in a match, however many pieces are destroyed beside it later.
    {"OnceInAMatch", 2, 0, {{1}, {3}, {5, 7}}, 1, {"vvv", "vvv", "vvv"}},
    // The match's first swap marks nothing: the block and the square stay open to damage.
    {"FirstSwapMarksNothing", 3, 1, {{1}, {1}, {1}}, 1, {"vvv", "vvv", "vvv"}},
    // Square 3 flows the other way: the border between it and the block stops the damage.
    {"NotAcrossABorder", 1, 0, {{3}}, 1, {"vvv", "^vv", "vvv"}},
    {"NotDiagonally", 1, 0, {{0, 2, 6, 8}}, 1, {"vvv", "vvv", "vvv"}},
};

class BlockDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(BlockDamage, BreaksALayerOncePerSquare) {
  const DamageCase& c = GetParam();
  ColourGrid grid = ColourGrid::FromRows({"012", "3.1", "201"});
  SetFlows(grid, c.flows);
  grid.SetBlock(4, BlockKind::kSolid, c.layers);
  for (std::size_t pass = 0; pass < c.passes.size(); ++pass) {
    if (static_cast<int>(pass) == c.unmarked)
      grid.SetSearched();
    DamageAround(grid, c.passes[pass]);
  }
  EXPECT_EQ(grid.IsBlock(4), c.layersLeft > 0);
  EXPECT_EQ(grid.IsBlock(4) ? grid.blockLayers(4) : 0, c.layersLeft);
  if (c.layersLeft == 0) {
    EXPECT_EQ(grid.at(4), kEmpty);
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockDamage, testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockDamage, ADamagedSquareNoLongerBreaksABlockBesideIt) {
  ColourGrid grid = ColourGrid::FromRows({"012", "3.1", "201"});
  grid.SetSearched();
  DamageAround(grid, {1});  // nothing beside square 1 to break yet
  grid.SetBlock(4, BlockKind::kThriving, 1);
  DamageAround(grid, {1});
  EXPECT_TRUE(grid.IsBlock(4));
  DamageAround(grid, {3});
  EXPECT_FALSE(grid.IsBlock(4));
  // Undestroyable blocks never break.
  grid.SetBlock(5, BlockKind::kUndestroyable, 1);
  DamageAround(grid, {2});
  EXPECT_TRUE(grid.IsBlock(5));
}

TEST(BlockDamage, ABrokenBlockAtAChainEndTakesThePiecesAbove) {
  // Swapping squares 1 and 4 makes row 1 a run; square 4's piece stood on the solid block
  // at (1, 2), which breaks, so column 1's last piece falls to the bottom.
  const std::vector<std::string> rows = {"312", "121", "3.0"};
  ColourGrid broken = ColourGrid::FromRows(rows);
  broken.SetBlock(7, BlockKind::kSolid, 1);
  ColourGrid lasting = ColourGrid::FromRows(rows);
  lasting.SetBlock(7, BlockKind::kUndestroyable, 1);
  ResolveMove(broken, 1, 4, ScoreRules{}, nullptr);
  ResolveMove(lasting, 1, 4, ScoreRules{}, nullptr);
  EXPECT_EQ(broken.CurrentState(), "444342320");
  EXPECT_EQ(lasting.CurrentState(), "44432230");
  EXPECT_TRUE(broken.searched());
}

struct BigBlockCase {
  const char* name;
  SquareSet destroyed;  // on a 4 x 4 board with a big block on (1, 2) to (2, 3)
  bool breaks;
  SquareSet damaged;
  friend void PrintTo(const BigBlockCase& c, std::ostream* os) { *os << c.name; }
};

const BigBlockCase kBigBlockCases[] = {
    // A piece destroyed beside any of its four squares breaks the whole block, and only
    // the square it struck counts as damaged.
    {"BesideTheAnchor", {5}, true, {5, 9}},
    {"BesideALowerSquare", {12}, true, {12, 13}},
    {"TwoSidesOnce", {5, 11}, true, {5, 9, 11}},
    {"NotDiagonally", {4, 7}, false, {4, 7}},
};

class BigBlocks : public testing::TestWithParam<BigBlockCase> {};

TEST_P(BigBlocks, BreakAllTheirSquaresAtOnce) {
  const BigBlockCase& c = GetParam();
  ColourGrid grid = ColourGrid::FromRows({"0123", "1230", "2301", "3012"});
  grid.SetBigBlock(9);
  grid.SetSearched();
  DestroyPieces(grid, c.destroyed);
  DamageAround(grid, c.destroyed);
  for (int s : {9, 10, 13, 14}) {
    EXPECT_EQ(grid.IsBlock(s), !c.breaks) << s;
    EXPECT_EQ(grid.BigAnchor(s), c.breaks ? -1 : 9) << s;
  }
  EXPECT_EQ(DamagedSquares(grid), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BigBlocks, testing::ValuesIn(kBigBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BigBlocks, ABrokenBlockLetsThePiecesAboveFallIn) {
  // Columns 1 and 2 end in the block; once it breaks, their pieces fall to the bottom and
  // the top rows refill.
  ColourGrid grid = ColourGrid::FromRows({"0123", "1230", "2301", "3012"});
  grid.SetBigBlock(9);
  EXPECT_EQ(grid.Next(5), -1);
  grid.SetSearched();
  DestroyPieces(grid, {8});
  DamageAround(grid, {8});
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), "4443044011213232");
  // The level text names the anchor on every square of the block, and reads back the same.
  ColourGrid level = ColourGrid::FromRows({"0123", "1230", "2301", "3012"});
  level.SetBigBlock(9);
  const ColourGrid read = ReadLevel(LevelJson(level)).value();
  for (int s = 0; s < read.size(); ++s)
    EXPECT_EQ(read.BigAnchor(s), level.BigAnchor(s)) << s;
}

TEST(Wires, AWiredPieceMatchesInPlaceAndCutsAWire) {
  // Swapping squares 4 and 7 makes row 2 a run ending in the wired piece on square 8.
  ColourGrid grid = ColourGrid::FromRows({"023", "310", "101"});
  grid.SetWires(8, 2);
  grid.SetSearched();
  const MoveOutcome outcome = ResolveMove(grid, 4, 7, ScoreRules{}, nullptr);
  EXPECT_TRUE(outcome.matched);
  EXPECT_EQ(grid.CurrentState(), "443020301");
  EXPECT_EQ(grid.wires(8), 1);
  // Its square is damaged now: the last wire stays and so does the piece.
  EXPECT_TRUE(grid.HeldForGood(8));
}

TEST(Wires, ARunOfHeldPiecesOnlyIsNoRun) {
  ColourGrid grid = ColourGrid::FromRows({"111", "230"});
  grid.SetSearched();
  for (int s : {0, 1, 2}) {
    grid.SetWires(s, 2);
    grid.Damage(s);
  }
  EXPECT_TRUE(FindBoardRuns(grid).empty());
  grid.SetWires(1, 0);
  EXPECT_EQ(FindBoardRuns(grid), (SquareSet{0, 1, 2}));
}

TEST(Wires, AWiredPieceIsNeverSwapped) {
  // Swapping squares 2 and 5 makes row 0 a run, unless either piece is wired.
  const ColourGrid plain = ColourGrid::FromRows({"110", "221"});
  EXPECT_FALSE(SwapMatches(plain, 2, 5).empty());
  for (int wired : {2, 5}) {
    ColourGrid grid = plain;
    grid.SetWires(wired, 1);
    EXPECT_TRUE(SwapMatches(grid, 2, 5).empty()) << wired;
  }
}

TEST(Wires, AWiredPieceNeverFalls) {
  // The part of the column below the wired piece closes up without a refill; the piece
  // above rests on it.
  ColourGrid grid = ColourGrid::FromRows({"1", "2", ".", "3"});
  grid.SetWires(1, 1);
  FallAndRefill(grid);
  EXPECT_EQ(grid.StateString(), "1203");
  EXPECT_EQ(grid.at(2), kEmpty);
  ColourGrid unwired = ColourGrid::FromRows({"1", "2", ".", "3"});
  FallAndRefill(unwired);
  EXPECT_EQ(unwired.CurrentState(), "4123");
}

struct UnderSolidCase {
  const char* name;
  // Digits, '.' empty, '#' hole, 'B' block, 'W' a wired 1, 'E' an entry square's 2.
  std::vector<std::string> rows;
  std::vector<std::string> flows;
  std::string current;  // the client's board: pieces not under a solid
  friend void PrintTo(const UnderSolidCase& c, std::ostream* os) { *os << c.name; }
};

const UnderSolidCase kUnderSolidCases[] = {
    {"BelowABlock", {"1", "B", "2", "3"}, {"v", "v", "v", "v"}, "1"},
    {"AboveABlockFlowingUp", {"1", "B", "2", "3"}, {"^", "^", "^", "^"}, "23"},
    {"AnEntrySquareNeverIs", {"1", "B", "E", "3"}, {"v", "v", "v", "v"}, "12"},
    {"BelowAWiredPieceWhichItselfCounts", {"1", "W", "2", "3"}, {"v", "v", "v", "v"}, "11"},
    // The client's chain stops at a hole and at a border of opposite flows.
    {"NotPastAHole", {"1", "B", "#", "2"}, {"v", "v", "v", "v"}, "12"},
    {"NotPastABorder", {"B1", "23"}, {"vv", "^v"}, "123"},
    {"OtherColumnsCount", {"1B", "23"}, {"vv", "vv"}, "12"},
};

class UnderSolid : public testing::TestWithParam<UnderSolidCase> {};

TEST_P(UnderSolid, LeavesOutWhatLiesBeyondABlockOrAWire) {
  const UnderSolidCase& c = GetParam();
  std::vector<std::string> digits = c.rows;
  for (std::string& row : digits) {
    for (char& ch : row)
      ch = ch == 'W' ? '1' : ch == 'E' ? '2' : (ch >= '0' && ch <= '9') ? ch : '.';
  }
  ColourGrid grid = ColourGrid::FromRows(digits);
  SetFlows(grid, c.flows);
  for (int s = 0; s < grid.size(); ++s) {
    const char ch =
        c.rows[static_cast<std::size_t>(grid.Row(s))][static_cast<std::size_t>(grid.Col(s))];
    if (ch == '#')
      grid.SetHole(s);
    if (ch == 'B')
      grid.SetBlock(s);
    if (ch == 'W')
      grid.SetWires(s, 1);
    grid.SetEntry(s, ch == 'E');
  }
  EXPECT_EQ(grid.CurrentState(), c.current);
}

INSTANTIATE_TEST_SUITE_P(Squares, UnderSolid, testing::ValuesIn(kUnderSolidCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnderSolid, ATeleportCarriesItIntoTheChainItLeadsTo) {
  // Column 0 leads through the teleport at its bottom into column 1's top.
  ColourGrid grid = ColourGrid::FromRows({"1.", ".2", "03"});
  grid.SetTeleport(grid.Square(0, 2), grid.Square(1, 0));
  grid.SetBlock(grid.Square(0, 1));
  FallAndRefill(grid);
  EXPECT_EQ(grid.StateString(), "100203");
  EXPECT_EQ(grid.CurrentState(), "1");
}

TEST(UnderSolid, NotWhereTheClientsWalkBackFindsAHeadWhoseChainMissesTheSquare) {
  // Square 0 teleports off the grid; walking back from 2 still leads through the block to
  // 0, whose chain holds only itself, so 2 lies in no chain and counts.
  ColourGrid grid = ColourGrid::FromRows({"1.2"});
  SetFlows(grid, {">>>"});
  grid.SetEntry(2, false);
  ColourGrid linked = grid;
  grid.SetTeleport(0, kOffGrid);
  grid.SetBlock(1);
  EXPECT_EQ(grid.CurrentState(), "12");
  // Without the teleport, 0 heads a chain through the block.
  linked.SetBlock(1);
  EXPECT_EQ(linked.CurrentState(), "1");
}

TEST(BlocksInsideAChain, StopTheFallAboveAndStarveThePartBelowUntilTheyBreak) {
  // Column 0 holds a solid block on square 4; the piece on square 5 beside it goes.
  ColourGrid grid = ColourGrid::FromRows({"01", "23", ".0", "12", ".0"});
  grid.SetBlock(4, BlockKind::kSolid, 1);
  grid.SetSearched();
  FallAndRefill(grid);
  // Above the block nothing falls; below it the pieces close up and nothing enters, and
  // the client leaves them out of its board.
  EXPECT_EQ(grid.StateString(), "0123000210");
  EXPECT_EQ(grid.at(6), kEmpty);
  EXPECT_EQ(grid.CurrentState(), "0123020");
  DestroyPieces(grid, {5});
  DamageAround(grid, {5});
  EXPECT_FALSE(grid.IsBlock(4));
  FallAndRefill(grid);
  // The pieces above fall through the broken block and the column refills from the top.
  EXPECT_EQ(grid.StateString(), "4441032210");
  EXPECT_EQ(grid.CurrentState(), "4441032210");
}

TEST(WiresInsideAChain, ACutLastWireLetsThePieceFallAndBringsTheSquaresBelowBack) {
  ColourGrid grid = ColourGrid::FromRows({"1", "2", ".", "3"});
  grid.SetWires(1, 1);
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), "12");
  grid.SetSearched();
  grid.Damage(1);
  EXPECT_EQ(grid.wires(1), 0);
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), "4123");
}

TEST(MixedLevels, DealEveryKindTheModelPlays) {
  int blocks = 0, offGrid = 0, borders = 0, headHoles = 0, sugar = 0, jelly = 0, coatedBlocks = 0;
  int randoms = 0, risky = 0, solids = 0, thriving = 0, doubleWires = 0, wiredInside = 0;
  int entriesInside = 0, blocksInside = 0, entriesUnder = 0, randomsUnder = 0;
  // Seed 6241 once dealt an entry square that an entry square after it put under a block.
  std::vector<std::uint64_t> seeds{6241};
  for (std::uint64_t seed = 1; seed <= 300; ++seed)
    seeds.push_back(seed);
  for (std::uint64_t seed : seeds) {
    const ColourGrid level = GenerateMixedLevel(seed);
    bool block = false, off = false, border = false, headHole = false;
    for (int s = 0; s < level.size(); ++s) {
      sugar += level.coat(s) == Coat::kSugar && level.coatLayers(s) == 3;
      jelly += level.coat(s) == Coat::kJelly && level.coatLayers(s) == 2;
      coatedBlocks += !level.HoldsPieces(s) && level.coat(s) != Coat::kNone;
      randoms += level.Random(s);
      solids +=
          level.IsBlock(s) && level.blockKind(s) == BlockKind::kSolid && level.blockLayers(s) == 3;
      thriving += level.IsBlock(s) && level.blockKind(s) == BlockKind::kThriving;
      doubleWires += level.wires(s) == 2;
      // Whatever colour the client draws for a random square, no run forms with the others.
      for (int colour = 0; level.Random(s) && colour < kColourCount; ++colour) {
        ColourGrid drawn = level;
        drawn.set(s, colour);
        risky += !FindBoardRuns(drawn).empty();
      }
      block = block || level.IsBlock(s);
      off = off || level.Teleport(s) == kOffGrid;
      border = border || (s + 1 < level.size() && level.Separated(s, s + 1)) ||
               (s + level.cols() < level.size() && level.Separated(s, s + level.cols()));
      // A hole on the border that its line flows away from: nothing falls into it.
      const int col = level.Col(s), row = level.Row(s);
      const Fall fall = level.Direction(s);
      headHole =
          headHole || (level.IsHole(s) && ((fall == Fall::kDown && row == 0) ||
                                           (fall == Fall::kUp && row == level.rows() - 1) ||
                                           (fall == Fall::kRight && col == 0) ||
                                           (fall == Fall::kLeft && col == level.cols() - 1)));
    }
    for (const std::vector<int>& chain : level.Chains()) {
      for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        wiredInside += level.wires(chain[i]) > 0;
      for (std::size_t i = 1; i < chain.size(); ++i)
        entriesInside += level.IsEntry(chain[i]);
    }
    // The client never paints what lies under a solid: no entry square feeds it and no
    // random colour is drawn there.
    const std::vector<char> under = level.UnderSolid();
    for (int s = 0; s < level.size(); ++s) {
      randomsUnder += under[static_cast<std::size_t>(s)] != 0 && level.Random(s);
      if (level.IsEntry(s)) {
        ColourGrid unfed = level;
        unfed.SetEntry(s, false);
        entriesUnder += unfed.UnderSolid()[static_cast<std::size_t>(s)] != 0;
      }
      // A block with pieces on both sides of it along the client's links.
      const int after = level.LinkThrough(s);
      bool before = false;
      for (int t = 0; t < level.size(); ++t)
        before = before || (level.LinkThrough(t) == s && level.HoldsPieces(t));
      blocksInside += level.IsBlock(s) && before && after >= 0 && level.HoldsPieces(after);
    }
    blocks += block;
    offGrid += off;
    borders += border;
    headHoles += headHole;
  }
  EXPECT_GT(blocks, 0);
  EXPECT_GT(offGrid, 0);
  EXPECT_GT(borders, 0);
  EXPECT_GT(headHoles, 0);
  // Every coat, with as many layers as it has pictures, and never one without a piece.
  EXPECT_GT(sugar, 0);
  EXPECT_GT(jelly, 0);
  EXPECT_EQ(coatedBlocks, 0);
  EXPECT_GT(randoms, 0);
  EXPECT_EQ(risky, 0);
  EXPECT_GT(solids, 0);
  EXPECT_GT(thriving, 0);
  EXPECT_GT(doubleWires, 0);
  // Blocks, wires and entry squares also inside chains.
  EXPECT_GT(wiredInside, 0);
  EXPECT_GT(entriesInside, 0);
  EXPECT_GT(blocksInside, 0);
  EXPECT_EQ(entriesUnder, 0);
  EXPECT_EQ(randomsUnder, 0);
  // A level a restarted app rebuilds holds no block that breaks.
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const ColourGrid level = GenerateMixedLevel(seed, true);
    for (int s = 0; s < level.size(); ++s)
      EXPECT_FALSE(level.Breakable(s) || level.wires(s) > 0) << seed << " square " << s;
  }
}

TEST(MixedLevels, SeededWithoutRunsAndReadBackAsDealt) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    const ColourGrid level = GenerateMixedLevel(seed);
    EXPECT_GE(level.rows(), 3);
    EXPECT_LE(level.cols(), 12);
    EXPECT_TRUE(FindBoardRuns(level).empty()) << seed;
    const ColourGrid read = ReadLevel(LevelJson(level)).value();
    EXPECT_EQ(read.CurrentState(), level.CurrentState()) << seed;
    for (int s = 0; s < level.size(); ++s) {
      EXPECT_EQ(read.IsBlock(s), level.IsBlock(s)) << seed << " square " << s;
      EXPECT_EQ(read.Teleport(s), level.Teleport(s)) << seed << " square " << s;
      EXPECT_EQ(read.IsEntry(s), level.IsEntry(s)) << seed << " square " << s;
      EXPECT_EQ(read.Next(s), level.Next(s)) << seed << " square " << s;
      EXPECT_EQ(read.coat(s), level.coat(s)) << seed << " square " << s;
      EXPECT_EQ(read.coatLayers(s), level.coatLayers(s)) << seed << " square " << s;
      EXPECT_EQ(read.Random(s), level.Random(s)) << seed << " square " << s;
      EXPECT_EQ(read.Breakable(s), level.Breakable(s)) << seed << " square " << s;
      EXPECT_EQ(read.wires(s), level.wires(s)) << seed << " square " << s;
      if (level.IsBlock(s)) {
        EXPECT_EQ(read.blockLayers(s), level.blockLayers(s)) << seed << " square " << s;
      }
    }
  }
  EXPECT_EQ(LevelJson(GenerateMixedLevel(7)), LevelJson(GenerateMixedLevel(7)));
}

// A 4 x 2 level, its top row entering, with the squares given in place of its own.
std::string LevelWithSquares(const std::map<int, nlohmann::json>& given) {
  nlohmann::json squares = nlohmann::json::array();
  for (int s = 0; s < 8; ++s)
    squares.push_back({{"item", {{"Color", s % 4}}}, {"enterSquare", s < 4}});
  for (const auto& [s, square] : given)
    squares[static_cast<std::size_t>(s)] = square;
  return nlohmann::json{
      {"levelData", {{"fields", {{{"maxRows", 2}, {"maxCols", 4}, {"levelSquares", squares}}}}}}}
      .dump();
}

// The same level whose square 5, (1, 1), is `square`.
std::string LevelWithSquare5(const nlohmann::json& square) {
  return LevelWithSquares({{5, square}});
}

struct RefusalCase {
  const char* name;
  std::string text;
  const char* reason;  // empty: the level is read
};

const RefusalCase kRefusalCases[] = {
    {"PlainSquare", LevelWithSquare5({{"item", {{"Color", 1}}}}), ""},
    {"LayerType", LevelWithSquare5({{"block", 10}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): square layer type 10"},
    // A big block needs the blocks form, which names its anchor and its other squares.
    {"BigBlockWithoutAnchor", LevelWithSquare5({{"block", 9}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): a big block that names no anchor"},
    {"BigBlockMissingSquares",
     LevelWithSquare5({{"blocks",
                        {{{"squareType", 9},
                          {"anotherSquare", true},
                          {"originalPos", {{"x", 1}, {"y", 0}}},
                          {"size", {{"x", 2}, {"y", 2}}}}}},
                       {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): a big block without its anchor"},
    {"Wires", LevelWithSquare5({{"block", 3}, {"blockLayer", 2}, {"item", {{"Color", 1}}}}), ""},
    {"TooManyWires", LevelWithSquare5({{"block", 3}, {"blockLayer", 3}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): 3 layers of a type with 2 pictures"},
    {"SpecialPiece", LevelWithSquare5({{"item", {{"Color", 1}, {"ItemType", 2}}}}), ""},
    {"SpecialPieceOfARandomColour", LevelWithSquare5({{"item", {{"Color", -1}, {"ItemType", 4}}}}),
     "square 5 (1, 1): a special piece of a random colour"},
    {"NoSuchPieceKind", LevelWithSquare5({{"item", {{"Color", 1}, {"ItemType", 9}}}}),
     "square 5 (1, 1): piece kind 9"},
    {"WireOverASpecialPiece",
     LevelWithSquare5({{"block", 3}, {"item", {{"Color", 1}, {"ItemType", 5}}}}),
     "square 5 (1, 1): a wire over a special piece"},
    // The server paints a random colour itself.
    {"RandomColour", LevelWithSquare5({{"item", {{"Color", -1}}}}), ""},
    {"NoSuchColour", LevelWithSquare5({{"item", {{"Color", 4}}}}), "square 5 (1, 1): colour 4"},
    {"UnknownField", LevelWithSquare5({{"item", {{"Color", 1}}}, {"wire", 1}}),
     "square 5 (1, 1): square field wire"},
    // Square 5 leads to square 0, an entry square.
    {"TeleportIntoEntry",
     LevelWithSquare5(
         {{"teleportCoordinatesLinked", {{"x", 0}, {"y", 0}}}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): an entry square that is a teleport target"},
    {"EntryInsideAChain", LevelWithSquare5({{"item", {{"Color", 1}}}, {"enterSquare", true}}), ""},
    // Square 1 above it is a block: the client would feed pieces below it that it never
    // paints.
    {"EntryBelowABlock",
     LevelWithSquares({{1, {{"block", 8}, {"item", {{"Color", 1}}}}},
                       {5, {{"item", {{"Color", 1}}}, {"enterSquare", true}}}}),
     "square 5 (1, 1): an entry square below a block or a wire"},
    {"EntryBelowAWire",
     LevelWithSquares({{1, {{"block", 3}, {"item", {{"Color", 1}}}}},
                       {5, {{"item", {{"Color", 1}}}, {"enterSquare", true}}}}),
     "square 5 (1, 1): an entry square below a block or a wire"},
    // Sugar and jelly lie under pieces, in either form of the layer stack.
    {"SugarCoats", LevelWithSquare5({{"block", 2}, {"blockLayer", 3}, {"item", {{"Color", 1}}}}),
     ""},
    {"JellyInAStack",
     LevelWithSquare5({{"blocks", {{{"squareType", 1}}, {{"squareType", 6}}, {{"squareType", 6}}}},
                       {"item", {{"Color", 1}}}}),
     ""},
    // The client has two jelly pictures and fails to build a third layer.
    {"TooManyJellyLayers",
     LevelWithSquare5({{"block", 6}, {"blockLayer", 3}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): 3 layers of a type with 2 pictures"},
    {"SugarUnderJelly",
     LevelWithSquare5(
         {{"blocks", {{{"squareType", 2}}, {{"squareType", 6}}}}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): layers of different types on one square"},
    {"ObstacleOnSugar", LevelWithSquare5({{"block", 2}, {"obstacle", 4}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): obstacle layers"},
    // An obstacle on a plain square is not stacked, so it changes nothing.
    {"ObstacleOnPlain", LevelWithSquare5({{"block", 1}, {"obstacle", 4}, {"item", {{"Color", 1}}}}),
     ""},
    {"SolidLayers", LevelWithSquare5({{"block", 4}, {"blockLayer", 3}, {"item", {{"Color", 1}}}}),
     ""},
    {"TooManySolidLayers",
     LevelWithSquare5({{"block", 4}, {"blockLayer", 4}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): 4 layers of a type with 3 pictures"},
    {"TooManyThrivingLayers",
     LevelWithSquare5({{"block", 5}, {"blockLayer", 2}, {"item", {{"Color", 1}}}}),
     "square 5 (1, 1): 2 layers of a type with 1 pictures"},
    {"NotJson", "{levelData", "not a level: "},
    {"NoLevelData", R"({"boardInfo": {"fields": []}})", "no key levelData"},
    {"NoRows", R"({"levelData": {"fields": [{"maxCols": 2, "levelSquares": []}]}})",
     "no key maxRows"},
    {"WrongSize",
     R"({"levelData": {"fields": [{"maxRows": 2, "maxCols": 2, "levelSquares": [{}]}]}})",
     "levelSquares: 1 squares for a grid of 4"},
};

class ReadLevelRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(ReadLevelRefusals, NameTheSquareOrKeyAndWhy) {
  const Answer<ColourGrid> level = ReadLevel(GetParam().text);
  const std::string reason = GetParam().reason;
  if (reason.empty()) {
    EXPECT_TRUE(level.ok()) << level.refusal().reason;
    return;
  }
  ASSERT_FALSE(level.ok());
  EXPECT_EQ(level.refusal().reason.substr(0, reason.size()), reason);
  EXPECT_THROW(level.value(), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Levels, ReadLevelRefusals, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duomatch::server
