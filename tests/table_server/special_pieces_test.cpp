// Special pieces on the server's grid, played as both clients play them: colour bombs and
// ingredients that end runs, the swaps special pieces allow, what striped pieces and
// packages take along, ingredients leaving at their chain's end and spirals going with
// the damage beside them.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/server_grid_reads.h"
#include "table_server/level_generator.h"
#include "table_server/move_resolution.h"

namespace duomatch::server {
namespace {

// '.' a plain piece; B colour bomb, M marmalade, P package, V and H striped (vertical,
// horizontal), I ingredient, S spiral, T time bomb.
Piece KindOf(char c) {
  switch (c) {
    case 'B':
      return Piece::kColourBomb;
    case 'M':
      return Piece::kMarmalade;
    case 'P':
      return Piece::kPackage;
    case 'V':
      return Piece::kVerticalStriped;
    case 'H':
      return Piece::kHorizontalStriped;
    case 'I':
      return Piece::kIngredient;
    case 'S':
      return Piece::kSpiral;
    case 'T':
      return Piece::kTimeBomb;
    default:
      return Piece::kPlain;
  }
}

// A grid of colours with the kinds laid over it row by row.
ColourGrid Board(const std::vector<std::string>& rows, const std::vector<std::string>& kinds) {
  ColourGrid grid = ColourGrid::FromRows(rows);
  for (int row = 0; row < grid.rows(); ++row) {
    for (int col = 0; col < grid.cols(); ++col)
      grid.SetPiece(grid.Square(col, row),
                    KindOf(kinds[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]));
  }
  return grid;
}

struct ScanCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::string> kinds;
  SquareSet runs;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

const ScanCase kScanCases[] = {
    // A colour bomb (colour 0) closes the stretch of the pieces before it...
    {"BombClosesARow", {"000", "123"}, {"..B", "..."}, {0, 1, 2}},
    // ... but a stretch never goes on past it.
    {"BombOpensNoRow", {"000", "123"}, {"B..", "..."}, {}},
    {"BombInTheMiddle", {"00000", "12312"}, {"..B..", "....."}, {0, 1, 2}},
    {"IngredientClosesAColumn", {"21", "23", "21"}, {"..", "..", "I."}, {0, 2, 4}},
    {"IngredientOpensNoColumn", {"21", "23", "21"}, {"I.", "..", ".."}, {}},
    // Other kinds match like plain pieces.
    {"StripedAndPackageInARun", {"1111", "2323"}, {".VP.", "...."}, {0, 1, 2, 3}},
    {"SpiralTimeBombMarmalade", {"333", "121"}, {"STM", "..."}, {0, 1, 2}},
};

class SpecialScan : public testing::TestWithParam<ScanCase> {};

TEST_P(SpecialScan, RunsEndOnBombsAndIngredients) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(FindBoardRuns(Board(c.rows, c.kinds)), c.runs);
}

INSTANTIATE_TEST_SUITE_P(Specials, SpecialScan, testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SwapCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::string> kinds;
  int a;
  int b;
  bool valid;
  SquareSet destroyed;
  bool scores;
  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
};

// Colours: row 0 "0123", row 1 "1211"; no run anywhere, before or after swapping 0 and 1.
const std::vector<std::string> kSwapRows = {"0123", "1211"};

const SwapCase kSwapCases[] = {
    // The bomb and every piece of the partner's colour (1) go, after the exchange.
    {"BombTakesThePartnersColour", kSwapRows, {"B...", "...."}, 0, 1, true, {0, 1, 4, 6, 7}, true},
    {"BombDraggedEitherWay", kSwapRows, {"B...", "...."}, 1, 0, true, {0, 1, 4, 6, 7}, true},
    // Other bombs and ingredients of that colour stay.
    {"OtherBombsAndIngredientsStay", kSwapRows, {"B...", "..IB"}, 0, 1, true, {0, 1, 4}, true},
    // Two bombs take every piece that can match, and themselves.
    {"TwoBombs", kSwapRows, {"BB..", "...."}, 0, 1, true, {0, 1, 2, 3, 4, 5, 6, 7}, true},
    {"BombAndIngredient", kSwapRows, {"BI..", "...."}, 0, 1, false, {}, false},
    {"BombAndSpiral", kSwapRows, {"BS..", "...."}, 0, 1, false, {}, false},
    // Two special pieces swap without a match and destroy nothing.
    {"StripedAndPackage", kSwapRows, {"VP..", "...."}, 0, 1, true, {}, false},
    {"TimeBombAndMarmalade", kSwapRows, {"TM..", "...."}, 0, 1, true, {}, false},
    {"TwoTimeBombs", kSwapRows, {"TT..", "...."}, 0, 1, false, {}, false},
    {"IngredientAndStriped", kSwapRows, {"IV..", "...."}, 0, 1, false, {}, false},
    {"PlainAndStriped", kSwapRows, {".V..", "...."}, 0, 1, false, {}, false},
    // With a match, kinds that need a partner for a bonus swap like plain pieces; swapping
    // squares 1 and 5 makes row 1 "1111".
    {"TwoTimeBombsWithAMatch", kSwapRows, {".T..", ".T.."}, 1, 5, true, {4, 5, 6, 7}, true},
    {"StripedWithAMatch", kSwapRows, {".V..", "...."}, 1, 5, true, {4, 5, 6, 7}, true},
};

class SpecialSwaps : public testing::TestWithParam<SwapCase> {};

TEST_P(SpecialSwaps, CommitOrUndoAsTheClientsDo) {
  const SwapCase& c = GetParam();
  const SwapDecision decision = DecideSwap(Board(c.rows, c.kinds), c.a, c.b);
  EXPECT_EQ(decision.valid, c.valid);
  EXPECT_EQ(decision.destroyed, c.destroyed);
  EXPECT_EQ(decision.scores, c.scores);
}

INSTANTIATE_TEST_SUITE_P(Specials, SpecialSwaps, testing::ValuesIn(kSwapCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AlongCase {
  const char* name;
  std::vector<std::string> kinds;  // over a 4 x 4 board of colours
  SquareSet destroyed;
  SquareSet taken;
  friend void PrintTo(const AlongCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<std::string> kAlongRows = {"0123", "1230", "2301", "3012"};

const AlongCase kAlongCases[] = {
    {"VerticalTakesItsColumn", {"....", ".V..", "....", "...."}, {5}, {1, 5, 9, 13}},
    {"HorizontalTakesItsRow", {"....", "....", "..H.", "...."}, {10}, {8, 9, 10, 11}},
    {"PackageTakesThe3x3",
     {"....", "....", "..P.", "...."},
     {10},
     {5, 6, 7, 9, 10, 11, 13, 14, 15}},
    {"PackageInACorner", {"P...", "....", "....", "...."}, {0}, {0, 1, 4, 5}},
    // What a special piece takes may take more.
    {"StripedTakesStriped", {".V..", "....", "....", ".H.."}, {1}, {1, 5, 9, 12, 13, 14, 15}},
    // Kinds without an effect take nothing.
    {"MarmaladeAndTimeBomb", {"MT..", "....", "....", "...."}, {0, 1}, {0, 1}},
    // A package taken along takes the 3 x 3 around its own square.
    {"TakenPackageTakesItsOwn", {"H..P", "....", "....", "...."}, {0}, {0, 1, 2, 3, 6, 7}},
};

class TakenAlongTest : public testing::TestWithParam<AlongCase> {};

TEST_P(TakenAlongTest, StripedAndPackagesTakeTheirReach) {
  const AlongCase& c = GetParam();
  EXPECT_EQ(TakenAlong(Board(kAlongRows, c.kinds), c.destroyed), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Specials, TakenAlongTest, testing::ValuesIn(kAlongCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TakenAlong, AWiredStripedPieceStaysAndTakesNothing) {
  ColourGrid grid = Board(kAlongRows, {"....", ".V..", "....", "...."});
  grid.SetWires(5, 1);
  EXPECT_EQ(TakenAlong(grid, {5}), (SquareSet{5}));
  grid.SetSearched();
  DestroyWithEffects(grid, {5});
  EXPECT_EQ(grid.at(5), 2);
  EXPECT_EQ(grid.wires(5), 0);
}

TEST(TakenAlong, HolesBlocksAndEmptySquaresAreSkipped) {
  ColourGrid grid = Board(kAlongRows, {"....", "....", "..H.", "...."});
  grid.SetHole(8);
  grid.SetBlock(11);
  grid.set(9, kEmpty);
  EXPECT_EQ(TakenAlong(grid, {10}), (SquareSet{10}));
}

TEST(Ingredients, LeaveAtTheirChainsEndAndScoreNothing) {
  // Swapping squares 6 and 7 makes column 1 "2 2 2" below the ingredient, which then
  // falls to the bottom row, where its chain ends, and leaves; the pieces above follow.
  ColourGrid grid = Board({"03", "12", "02", "21"}, {".I", "..", "..", ".."});
  const MoveOutcome outcome = ResolveMove(grid, 6, 7, ScoreRules{}, nullptr);
  ASSERT_TRUE(outcome.matched);
  EXPECT_EQ(outcome.points, 3);
  EXPECT_EQ(grid.at(7), 4);
  EXPECT_EQ(grid.piece(7), Piece::kPlain);
  EXPECT_FALSE(grid.HasSpecials());
}

TEST(Ingredients, OneThatCanStillFallStaysInItsRunButScores) {
  // Row 0 "111" ends on the ingredient, which has a square below it.
  ColourGrid grid = Board({"111", "230", "302"}, {"..I", "...", "..."});
  int steps = 0;
  EXPECT_EQ(ResolveCascade(grid, ScoreRules{}, steps), 3);
  EXPECT_EQ(grid.piece(2), Piece::kIngredient);
  EXPECT_EQ(grid.at(2), 1);
  EXPECT_EQ(grid.at(0), kPlaceholder);
  // It keeps the run's mark.
  EXPECT_TRUE(grid.Marked(2));
}

TEST(Ingredients, TheMarkMovesWithThePieceUntilItsKindChanges) {
  ColourGrid grid = Board({"01", "23", "12"}, {"I.", "..", ".."});
  grid.SetMarked(0, true);
  grid.set(4, kEmpty);
  FallAndRefill(grid);
  // The column closed up by one: the ingredient and its mark are on square 2 now.
  EXPECT_TRUE(grid.Marked(2));
  EXPECT_FALSE(grid.Marked(0));
  grid.SwapPieces(2, 3);
  EXPECT_TRUE(grid.Marked(3));
  EXPECT_FALSE(grid.Marked(2));
  grid.SetPiece(3, Piece::kPlain);
  EXPECT_FALSE(grid.Marked(3));
}

struct MarkedIngredientCase {
  const char* name;
  bool marked;  // the ingredient at the bottom of column 0 closed a run before
  int points;
  friend void PrintTo(const MarkedIngredientCase& c, std::ostream* os) { *os << c.name; }
};

const MarkedIngredientCase kMarkedIngredientCases[] = {
    // Still marked, it goes as the search starts; the ingredient above comes down and is
    // collected in that first pass, whose scan of row 1 "111" is never marked: once that
    // ingredient goes too, the 1 of column 0 falls on and the run is gone.
    {"MarkedGoesBeforeTheFirstCollection", true, 0},
    // Unmarked, the first pass collects it; the next pass collects the other ingredient
    // and destroys the run it sees meanwhile.
    {"UnmarkedIsCollectedInTheFirstPass", false, 3},
};

class MarkedIngredients : public testing::TestWithParam<MarkedIngredientCase> {};

TEST_P(MarkedIngredients, GoFirstWhenTheSearchStarts) {
  const MarkedIngredientCase& c = GetParam();
  ColourGrid grid = Board({"123", "011", "320"}, {"...", "I..", "I.."});
  grid.SetMarked(6, c.marked);
  int steps = 0;
  EXPECT_EQ(ResolveCascade(grid, ScoreRules{}, steps), c.points);
  EXPECT_FALSE(grid.HasSpecials());
}

INSTANTIATE_TEST_SUITE_P(Specials, MarkedIngredients, testing::ValuesIn(kMarkedIngredientCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ingredients, TheChainsEndIsTheEdgeABorderOrATeleportOut) {
  ColourGrid grid = Board({"01", "23"}, {"..", ".."});
  EXPECT_FALSE(grid.AtChainsEnd(0));
  EXPECT_TRUE(grid.AtChainsEnd(2));
  grid.SetHole(3);  // a hole below still counts as a square after it
  EXPECT_FALSE(grid.AtChainsEnd(1));
  grid.SetTeleport(0, kOffGrid);
  EXPECT_TRUE(grid.AtChainsEnd(0));
  grid.SetDirection(2, Fall::kUp);  // square 0 now borders square 2
  EXPECT_TRUE(grid.AtChainsEnd(2));
}

struct SpiralCase {
  const char* name;
  std::vector<std::string> kinds;  // over "012", "120", "201"
  SquareSet destroyed;
  bool spiralGoes;  // the spiral on square 4
  friend void PrintTo(const SpiralCase& c, std::ostream* os) { *os << c.name; }
};

const SpiralCase kSpiralCases[] = {
    {"GoesBesideADestroyedPiece", {"...", ".S.", "..."}, {1}, true},
    {"NotDiagonally", {"...", ".S.", "..."}, {0, 2, 6, 8}, false},
    {"NotBesideADestroyedSpiral", {".S.", ".S.", "..."}, {1}, false},
};

class SpiralDamage : public testing::TestWithParam<SpiralCase> {};

TEST_P(SpiralDamage, GoesWithTheDamageOfASquareBeside) {
  const SpiralCase& c = GetParam();
  ColourGrid grid = Board({"012", "120", "201"}, c.kinds);
  grid.SetSearched();
  DestroyWithEffects(grid, c.destroyed);
  EXPECT_EQ(grid.at(4) == kEmpty, c.spiralGoes);
}

INSTANTIATE_TEST_SUITE_P(Specials, SpiralDamage, testing::ValuesIn(kSpiralCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpiralDamage, ItsSquarePassesTheDamageOnOnce) {
  ColourGrid grid = Board({"012", "120", "201"}, {"...", ".S.", "..."});
  grid.SetBlock(5, BlockKind::kSolid, 2);
  grid.SetSearched();
  DestroyWithEffects(grid, {1});
  EXPECT_EQ(grid.blockLayers(5), 1);
  // A spiral on a square damaged before stays.
  ColourGrid again = Board({"012", "120", "201"}, {"...", ".S.", "..."});
  again.SetSearched();
  again.Damage(4);
  DestroyWithEffects(again, {1});
  EXPECT_EQ(again.at(4), 2);
}

struct LandingCase {
  const char* name;
  std::vector<std::string> kinds;  // over "12", "03", "01", "02": column 0 rows 1 to 3 go
  bool searched;
  bool spiralGoes;    // the spiral on (1, 1), beside the column's top destroyed square
  SquareSet damaged;  // the squares counted as damaged afterwards
  friend void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }
};

const LandingCase kLandingCases[] = {
    {"PlainPiecesDamageTheirOwnSquares", {"..", ".S", "..", ".."}, true, true, {2, 3, 4, 6}},
    // The marmalade goes at once; the two plain pieces above it fall a square while their
    // effect plays, so the damage misses the spiral.
    {"ThoseAboveAQuickPieceFallFirst", {"..", ".S", "..", "M."}, true, false, {4, 6}},
    {"AQuickPieceOnTopDamagesAtOnce", {"..", "MS", "..", ".."}, true, true, {2, 3, 4, 6}},
    // In the match's first swap the damage before the board's first search is not
    // counted; the search starts once the falls after a quick piece have ended.
    // The spiral goes when its own effect ends, while the piece above still falls the
    // three squares: nothing counts yet.
    {"FirstSwapAllPlain", {"..", ".S", "..", ".."}, false, true, {}},
    {"FirstSwapAfterAQuickPiece", {"..", ".S", "..", "M."}, false, false, {4, 6}},
};

class DamageWhereTheyLand : public testing::TestWithParam<LandingCase> {};

TEST_P(DamageWhereTheyLand, DestroyedPiecesFallIntoSquaresEmptiedFirst) {
  const LandingCase& c = GetParam();
  ColourGrid grid = Board({"12", "03", "01", "02"}, c.kinds);
  if (c.searched)
    grid.SetSearched();
  DestroyWithEffects(grid, {2, 4, 6});
  EXPECT_EQ(grid.at(3) == kEmpty, c.spiralGoes);
  EXPECT_EQ(DamagedSquares(grid), c.damaged);
  // Whatever the order, the column's three pieces go and the piece above closes up.
  FallAndRefill(grid);
  EXPECT_EQ(grid.at(6), 1);
}

INSTANTIATE_TEST_SUITE_P(Specials, DamageWhereTheyLand, testing::ValuesIn(kLandingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamageWhereTheyLand, TheSpecialColoursEffectEndsLater) {
  // Column 0 holds a run of the special colour 0 above a run of 2; the spiral stands
  // beside the middle of the first. Played last, the 0s have fallen into the 2s' squares
  // by then, and their damage misses the spiral.
  for (const int special : {-1, 0}) {
    ColourGrid grid = Board({"13", "01", "03", "01", "23", "21", "23"},
                            {"..", "..", ".S", "..", "..", "..", ".."});
    grid.SetSearched();
    DestroyWithEffects(grid, {2, 4, 6, 8, 10, 12}, {}, special);
    EXPECT_EQ(grid.at(5) == kEmpty, special != 0) << special;
  }
}

struct EmptiedEntryCase {
  const char* name;
  int specialColour;
  SquareSet damaged;  // the squares counted as damaged afterwards
  friend void PrintTo(const EmptiedEntryCase& c, std::ostream* os) { *os << c.name; }
};

// The match's first swap takes a whole column that an entry square heads: its new pieces
// start entering in the frame the run's effect ends, and the search starts when the last
// has landed. The spiral beside it is asked then and starts its own effect a frame later;
// of the special colour it still plays when the search starts, so its square counts.
const EmptiedEntryCase kEmptiedEntryCases[] = {
    {"SpiralEndingAfterTheSearchStarts", 0, {3}},
    {"SpiralEndingBeforeTheSearchStarts", -1, {}},
};

class EmptiedEntrySquare : public testing::TestWithParam<EmptiedEntryCase> {};

TEST_P(EmptiedEntrySquare, RefillsFromTheFrameTheEffectEnds) {
  const EmptiedEntryCase& c = GetParam();
  ColourGrid grid = Board({"21", "20", "21", "23"}, {"..", ".S", "..", ".."});
  DestroyWithEffects(grid, {0, 2, 4, 6}, {}, c.specialColour);
  EXPECT_EQ(grid.at(3), kEmpty);
  EXPECT_EQ(DamagedSquares(grid), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Specials, EmptiedEntrySquare, testing::ValuesIn(kEmptiedEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayerTimingCase {
  const char* name;
  bool wired;     // square 1's piece is wired: its wire is cut when asked, at once
  bool searched;  // damage counts: the block breaks once in the match
  int layersLeft;
  friend void PrintTo(const LayerTimingCase& c, std::ostream* os) { *os << c.name; }
};

const LayerTimingCase kLayerTimingCases[] = {
    // The wire's damage strikes at once, the plain piece's when its effect ends, after the
    // first layer has left: uncounted, the block loses two.
    {"WireThenPieceUncounted", true, false, 1},
    {"WireThenPieceCounted", true, true, 2},
    // Two plain pieces strike together, while the first layer is still leaving.
    {"TwoPiecesTogether", false, false, 2},
};

class LayerTiming : public testing::TestWithParam<LayerTimingCase> {};

TEST_P(LayerTiming, ABlockLosesNoLayerWhileOneIsLeaving) {
  const LayerTimingCase& c = GetParam();
  ColourGrid grid = Board({"012", "120", "201"}, {"...", "...", "..."});
  grid.SetBlock(4, BlockKind::kSolid, 3);
  if (c.wired)
    grid.SetWires(1, 1);
  if (c.searched)
    grid.SetSearched();
  DestroyWithEffects(grid, {1, 3});
  EXPECT_EQ(grid.blockLayers(4), c.layersLeft);
}

INSTANTIATE_TEST_SUITE_P(Specials, LayerTiming, testing::ValuesIn(kLayerTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LeavingLayerCase {
  const char* name;
  Piece above;  // what falls on to square 9, beside the block, after the swap's run
  int layersLeft;
  bool damaged;
  friend void PrintTo(const LeavingLayerCase& c, std::ostream* os) { *os << c.name; }
};

const LeavingLayerCase kLeavingLayerCases[] = {
    // The ingredient falls to its chain's end and goes as the first search starts, while
    // the layer the run broke is still leaving: its damage marks the block, which keeps
    // its last layer for the rest of the match.
    {"AnIngredientCollectedWhileTheLayerLeaves", Piece::kIngredient, 1, true},
    // A plain piece stays: the block keeps its layer and can still lose it.
    {"APlainPieceStays", Piece::kPlain, 1, false},
};

class LeavingLayer : public testing::TestWithParam<LeavingLayerCase> {};

TEST_P(LeavingLayer, DamageMarksABlockWhoseLayerIsStillLeaving) {
  const LeavingLayerCase& c = GetParam();
  // Swapping squares 7 and 11 makes row 2 "B 1 1 1"; the run's damage beside the solid
  // block of two on square 8 breaks one layer before any search.
  ColourGrid grid = Board({"3023", "0031", "0112"}, {"....", ".?..", "...."});
  grid.SetPiece(5, c.above);
  grid.set(5, 2);
  grid.SetBlock(8, BlockKind::kSolid, 2);
  const MoveOutcome outcome = ResolveMove(grid, 7, 11, ScoreRules{}, nullptr);
  ASSERT_TRUE(outcome.matched);
  EXPECT_EQ(grid.blockLayers(8), c.layersLeft);
  EXPECT_EQ(grid.Damaged(8), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Specials, LeavingLayer, testing::ValuesIn(kLeavingLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TeleportedFallCase {
  const char* name;
  bool holeAtTop;  // square 4 is a hole, so one piece fewer comes through the teleport
  int layersLeft;
  bool damaged;
  friend void PrintTo(const TeleportedFallCase& c, std::ostream* os) { *os << c.name; }
};

const TeleportedFallCase kTeleportedFallCases[] = {
    // The swap's run breaks a layer of the block on square 15 as its effect ends. Column 1
    // closes up, fed through the teleport from column 4's bottom: that square comes later
    // in square order than column 1's head, so its piece starts in the same frame as the
    // one below it. The falls end 13 frames after the hit, and the ingredient collected 5
    // frames into the search strikes in the 18th, while the layer is still leaving: the
    // block is marked and keeps its last layer.
    {"TheLayerIsStillLeavingInItsLastFrame", true, 1, true},
    // One piece more up the chain ends the falls a frame later: the layer has gone and the
    // ingredient's damage breaks the next one.
    {"OnePieceMoreComesAfterTheLayerLeft", false, 0, true},
};

class TeleportedFall : public testing::TestWithParam<TeleportedFallCase> {};

TEST_P(TeleportedFall, ACollectedIngredientMeetsTheLeavingLayerByTheFallsTiming) {
  const TeleportedFallCase& c = GetParam();
  // Swapping squares 13 and 18 makes row 3 "B 1 1 1 2".
  ColourGrid grid =
      Board({"23232", "32323", "23212", "01102"}, {".....", ".....", ".I...", "....."});
  grid.SetBlock(15, BlockKind::kSolid, 2);
  grid.SetTeleport(19, 1);
  if (c.holeAtTop)
    grid.SetHole(4);
  const MoveOutcome outcome = ResolveMove(grid, 13, 18, ScoreRules{}, nullptr);
  ASSERT_TRUE(outcome.matched);
  EXPECT_EQ(grid.blockLayers(15), c.layersLeft);
  EXPECT_EQ(grid.Damaged(15), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Specials, TeleportedFall, testing::ValuesIn(kTeleportedFallCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EffectLengthCase {
  const char* name;
  MoveMatches matches;  // what the move has found, for colours 1 (square 1) and 3 (square 3)
  int layersLeft;       // of the solid block of three on square 4, beside both
  friend void PrintTo(const EffectLengthCase& c, std::ostream* os) { *os << c.name; }
};

const EffectLengthCase kEffectLengthCases[] = {
    // Both effects end together: the block loses one layer, the other leaving.
    {"OneMatchEach", {2, {0, 1, 0, 1}}, 2},
    // Colour 1 matched twice plays its line effect first and strikes 0.3 s after colour 3,
    // once the first layer has left.
    {"AColourMatchedTwicePlaysLonger", {2, {0, 2, 0, 0}}, 1},
    // From the move's third match every plain piece plays the line effect, from the
    // fourth the longer show too: both still strike together.
    {"TheThirdMatchLengthensEveryEffect", {3, {0, 2, 0, 1}}, 2},
    {"TheFourthMatchLengthensEveryEffect", {4, {0, 2, 0, 1}}, 2},
};

class EffectLengths : public testing::TestWithParam<EffectLengthCase> {};

TEST_P(EffectLengths, GrowWithTheMovesMatches) {
  const EffectLengthCase& c = GetParam();
  ColourGrid grid = Board({"012", "320", "201"}, {"...", "...", "..."});
  grid.SetBlock(4, BlockKind::kSolid, 3);
  DestroyWithEffects(grid, {1, 3}, {}, -1, c.matches);
  EXPECT_EQ(grid.blockLayers(4), c.layersLeft);
}

INSTANTIATE_TEST_SUITE_P(Specials, EffectLengths, testing::ValuesIn(kEffectLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EffectLengths, MatchesAreGroupsOfOneColour) {
  // Row 0 holds a run of 1s and a run of 2s side by side; the 1s of column 0 join the
  // first into one group.
  const ColourGrid grid = ColourGrid::FromRows({"111222", "100000", "100000"});
  const MoveMatches matches = CountMatches(grid, {0, 1, 2, 3, 4, 5, 6, 12});
  EXPECT_EQ(matches.total, 2);
  EXPECT_EQ(matches.ofColour[1], 1);
  EXPECT_EQ(matches.ofColour[2], 1);
}

struct FirstSearchCase {
  const char* name;
  SquareSet destroyed;  // in column 0 of "12", "03", "01", "02", the marmalade on square 6
  bool entry;           // square 0 is an entry square
  SquareSet damaged;    // counted afterwards
  friend void PrintTo(const FirstSearchCase& c, std::ostream* os) { *os << c.name; }
};

const FirstSearchCase kFirstSearchCases[] = {
    // The piece on square 0 is not destroyed: its fall into the marmalade's square is
    // counted, the search starts when it ends, before the plain pieces' damage.
    {"APieceThatStaysFalls", {2, 4, 6}, false, {4, 6}},
    // Every piece above the marmalade is destroyed: their falls go uncounted and the
    // search waits for the effects, so none of the damage counts.
    {"OnlyDestroyedPiecesFall", {0, 2, 4, 6}, false, {}},
    // New pieces entering the column are counted.
    {"NewPiecesEnter", {0, 2, 4, 6}, true, {2, 4, 6}},
};

class FirstSearch : public testing::TestWithParam<FirstSearchCase> {};

TEST_P(FirstSearch, StartsOnceTheCountedFallsEnd) {
  const FirstSearchCase& c = GetParam();
  ColourGrid grid = Board({"12", "03", "01", "02"}, {"..", "..", "..", "M."});
  grid.SetEntry(0, c.entry);
  DestroyWithEffects(grid, c.destroyed);
  EXPECT_EQ(DamagedSquares(grid), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Specials, FirstSearch, testing::ValuesIn(kFirstSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FallTimingCase {
  const char* name;
  Fall fall;          // of both columns of the 2 x 8 board
  SquareSet damaged;  // counted once the swap's destruction is over
  friend void PrintTo(const FallTimingCase& c, std::ostream* os) { *os << c.name; }
};

const FallTimingCase kFallTimingCases[] = {
    // Two marmalades at column 0's end go at once; the six pieces above fall two squares
    // each, each a frame after the one below it, and two new pieces follow seven frames
    // apart: the last lands in the frame column 1's plain piece ends its effect, which
    // comes first, before any search.
    {"UpAChainFlowingDownPiecesStartAFrameApart", Fall::kDown, {}},
    // Flowing up, every piece starts in the same frame and lands before that effect ends:
    // the search is on and the plain piece's damage counts.
    {"UpAChainFlowingUpPiecesStartTogether", Fall::kUp, {1}},
};

class FallTiming : public testing::TestWithParam<FallTimingCase> {};

TEST_P(FallTiming, TheSearchWaitsForTheLastCountedFall) {
  const FallTimingCase& c = GetParam();
  const bool down = c.fall == Fall::kDown;
  // Column 0's end is row 7 flowing down, row 0 flowing up; the entry is its head.
  const std::vector<std::string> kinds =
      down ? std::vector<std::string>{"..", "..", "..", "..", "..", "..", "M.", "M."}
           : std::vector<std::string>{"M.", "M.", "..", "..", "..", "..", "..", ".."};
  ColourGrid grid = Board({"01", "23", "10", "32", "01", "23", "10", "32"}, kinds);
  for (int s = 0; s < grid.size(); ++s) {
    grid.SetDirection(s, c.fall);
    grid.SetEntry(s, false);
  }
  grid.SetEntry(down ? 0 : 14, true);
  const int plain = down ? 15 : 1;
  DestroyWithEffects(grid, down ? SquareSet{12, 14, plain} : SquareSet{0, 2, plain});
  EXPECT_EQ(DamagedSquares(grid), c.damaged);
}

INSTANTIATE_TEST_SUITE_P(Specials, FallTiming, testing::ValuesIn(kFallTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FallTiming, NewPiecesEnterAtOnceWhenTheHeadItselfWasEmptied) {
  // Marmalades at both ends of column 0 go at once; the first new piece enters in the
  // next frame rather than after the six pieces between have started, and the last lands
  // before column 1's plain piece ends its effect, whose damage then counts.
  ColourGrid grid = Board({"01", "23", "10", "32", "01", "23", "10", "32"},
                          {"M.", "..", "..", "..", "..", "..", "..", "M."});
  DestroyWithEffects(grid, {0, 14, 15});
  EXPECT_EQ(DamagedSquares(grid), (SquareSet{15}));
}

TEST(SpecialMoves, WhatABombTakesCountsAsAMatch) {
  // The bomb's take is no run on the board, yet it counts as a match of the colour taken.
  ColourGrid grid = Board(kSwapRows, {"B...", "...."});
  const SwapDecision swap = DecideSwap(grid, 0, 1);
  EXPECT_EQ(swap.bombColour, 1);
  EXPECT_TRUE(swap.matched.empty());
}

struct WireRequestCase {
  const char* name;
  int wires;
  bool twice;     // asked twice: in a match and taken by a colour bomb
  bool searched;  // the board has searched once: a square's damage counts
  bool damagedBefore;
  bool goes;
  int wiresLeft;
  friend void PrintTo(const WireRequestCase& c, std::ostream* os) { *os << c.name; }
};

const WireRequestCase kWireRequestCases[] = {
    {"OneWireAskedOnce", 1, false, true, false, false, 0},
    // With its wire cut, the second request takes the piece.
    {"OneWireAskedTwice", 1, true, true, false, true, 0},
    // A counted damage stops the second wire from going in the same pass...
    {"TwoWiresAskedTwice", 2, true, true, false, false, 1},
    // ... and before the board's first search the cut wire is still leaving.
    {"TwoWiresAskedTwiceFirstSwap", 2, true, false, false, false, 1},
    {"HeldForGood", 1, true, true, true, false, 1},
};

class WireRequests : public testing::TestWithParam<WireRequestCase> {};

TEST_P(WireRequests, EachRequestCutsAWireOrTakesThePiece) {
  const WireRequestCase& c = GetParam();
  ColourGrid grid = Board({"012", "120", "201"}, {"...", "...", "..."});
  grid.SetWires(4, c.wires);
  if (c.searched)
    grid.SetSearched();
  if (c.damagedBefore) {
    grid.Damage(4);
    grid.SetWires(4, c.wires);
  }
  DestroyWithEffects(grid, {4}, c.twice ? SquareSet{4} : SquareSet{});
  EXPECT_EQ(grid.at(4) == kEmpty, c.goes);
  EXPECT_EQ(grid.wires(4), c.wiresLeft);
}

INSTANTIATE_TEST_SUITE_P(Specials, WireRequests, testing::ValuesIn(kWireRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WireRequests, AStripedPieceAsksAgain) {
  // The wired piece on square 5 is in the destroyed run and in the striped piece's row.
  ColourGrid grid = Board({"012", "120", "201"}, {"...", "H..", "..."});
  grid.SetWires(5, 1);
  grid.SetSearched();
  EXPECT_EQ(Requests(grid, {3, 5}, {}), (std::map<int, int>{{3, 1}, {4, 1}, {5, 2}}));
  DestroyWithEffects(grid, {3, 5});
  EXPECT_EQ(grid.at(5), kEmpty);
}

TEST(SpecialMoves, ABombSwapScoresWhatGoesAndTheBombAsColourZero) {
  ColourGrid grid = Board(kSwapRows, {"B...", "...."});
  const ScoreRules rules{.normalScore = 1, .specialScore = 10, .specialColour = 0};
  const MoveOutcome outcome = ResolveMove(grid, 0, 1, rules, nullptr);
  ASSERT_TRUE(outcome.matched);
  // Four pieces of colour 1 and the bomb, which counts as colour 0.
  EXPECT_EQ(outcome.points, 4 + 10);
}

TEST(SpecialMoves, ASwapThatDestroysNothingStartsNoCascade) {
  // Swapping the striped piece (square 1) and the package (square 4) makes row 0
  // "0 0 bomb", a run that only a board scan finds; with nothing destroyed no scan runs,
  // so it stays for the next move.
  ColourGrid grid = Board({"010", "203", "121"}, {".VB", ".P.", "..."});
  const MoveOutcome outcome = ResolveMove(grid, 1, 4, ScoreRules{}, nullptr);
  ASSERT_TRUE(outcome.matched);
  EXPECT_EQ(outcome.points, 0);
  EXPECT_EQ(grid.piece(1), Piece::kPackage);
  EXPECT_EQ(grid.piece(4), Piece::kVerticalStriped);
  EXPECT_EQ(FindBoardRuns(grid), (SquareSet{0, 1, 2}));
  EXPECT_FALSE(grid.searched());
}

TEST(SpecialLevels, ReadAndWrittenWithTheirKinds) {
  ColourGrid grid = Board({"012", "120", "203"}, {"BVP", "HIS", "TM."});
  const ColourGrid read = ReadLevel(LevelJson(grid)).value();
  for (int s = 0; s < grid.size(); ++s)
    EXPECT_EQ(read.piece(s), grid.piece(s)) << s;
  EXPECT_EQ(read.StateString(), grid.StateString());
  // A bomb's colour is 0 whatever the level gives it.
  grid.set(0, 3);
  EXPECT_EQ(ReadLevel(LevelJson(grid)).value().at(0), 0);
}

// The square a piece on `square` would fall on to by its direction, or -1 off the grid.
int SquareAfter(const ColourGrid& grid, int square) {
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const auto& step = kSteps[static_cast<int>(grid.Direction(square))];
  const int col = grid.Col(square) + step[0];
  const int row = grid.Row(square) + step[1];
  return grid.Inside(col, row) ? grid.Square(col, row) : -1;
}

TEST(SpecialLevels, MixedLevelsDealEveryKindAndBigBlocksWithoutARun) {
  std::vector<int> seen(kPieceKinds, 0);
  int bigBlocks = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const ColourGrid level = GenerateMixedLevel(seed);
    EXPECT_TRUE(FindBoardRuns(level).empty()) << seed;
    for (int s = 0; s < level.size(); ++s) {
      if (!level.Special(s))
        continue;
      ++seen[static_cast<std::size_t>(level.piece(s))];
      EXPECT_EQ(level.wires(s), 0) << seed;
      EXPECT_FALSE(level.Random(s)) << seed;
      if (level.piece(s) == Piece::kColourBomb) {
        EXPECT_EQ(level.at(s), 0) << seed;
      }
    }
    const ColourGrid rebuildable = GenerateMixedLevel(seed, true);
    EXPECT_FALSE(rebuildable.HasSpecials()) << seed;
    for (int s = 0; s < level.size(); ++s) {
      EXPECT_EQ(rebuildable.BigAnchor(s), -1) << seed;
      if (level.BigAnchor(s) == s)
        ++bigBlocks;
      // A big block ends the chains that run into it: what follows its squares in their
      // flow is the block itself or nothing that holds pieces.
      if (level.BigAnchor(s) >= 0) {
        const int after = SquareAfter(level, s);
        EXPECT_TRUE(after < 0 || level.BigAnchor(after) == level.BigAnchor(s) ||
                    !level.HoldsPieces(after) || level.Separated(s, after))
            << seed << " square " << s;
      }
    }
  }
  EXPECT_GT(bigBlocks, 0);
  for (int kind = 1; kind < kPieceKinds; ++kind)
    EXPECT_GT(seen[static_cast<std::size_t>(kind)], 0) << kind;
}

}  // namespace
}  // namespace duomatch::server
