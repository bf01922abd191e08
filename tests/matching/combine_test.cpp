// The record's own rules: counting while pieces are added, recounting, runs of a group,
// and the colour test.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "items/combine.h"
#include "items/combine_manager.h"
#include "items/item.h"
#include "match_board.h"

namespace duomatch::testing {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Any colours will do: these rules look only at positions.
const std::vector<std::string> kFiveByFive = {"01230", "12301", "23012", "30123", "01230"};

// Keeps the order of the cells and any repeats, both of which matter to the counting tests. Each
// cell is column first, then row.
std::vector<Item*> PiecesAt(MatchBoard& board, const Cells& cells) {
  std::vector<Item*> pieces;
  for (const auto& [col, row] : cells) {
    pieces.push_back(&board.PieceAt(col, row));
  }
  return pieces;
}

struct CountCase {
  const char* name;
  Cells added;
  int hCount;
  int vCount;
  // GoogleTest finds this overload by argument lookup and prints the case name in failures instead
  // of raw bytes.
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

// These are running counts, which depend on the order of adding. In TurningIntoARow the first two
// pieces bring vCount to 2; the third stands beside the second, yet hCount stays 1.
const CountCase kAddingCases[] = {
    {"OnePiece", {{0, 0}}, 1, 1},
    {"RowLeftToRight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 4, 1},
    {"ColumnTopToBottom", {{2, 0}, {2, 1}, {2, 2}}, 1, 3},
    // A piece in another column and another row starts the row count again.
    {"LeavingTheRow", {{0, 0}, {1, 0}, {2, 1}}, 1, 1},
    {"TurningIntoARow", {{0, 0}, {0, 1}, {1, 1}}, 1, 2},
    {"SameSquareTwice", {{1, 1}, {1, 1}}, 1, 1},
};

class AddingItemTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(AddingItemTable, Counts) {
  MatchBoard board;
  board.Build(kFiveByFive);
  Combine combine;
  const std::vector<Item*> pieces = PiecesAt(board, GetParam().added);
  for (Item* piece : pieces) {
    combine.SetAddingItem(piece);
  }
  EXPECT_EQ(combine.hCount, GetParam().hCount);
  EXPECT_EQ(combine.vCount, GetParam().vCount);
  // Nothing is filtered while adding: SameSquareTwice keeps the piece twice in `items` although
  // both counts stay 1.
  EXPECT_EQ(combine.items, pieces);
  EXPECT_EQ(combine.AddingItem(), pieces.back());
  // The record takes the colour of the piece added last: RowLeftToRight ends on column 3 of row 0
  // and so gets colour 3.
  EXPECT_EQ(combine.color, pieces.back()->color());
}

INSTANTIATE_TEST_SUITE_P(Sequences, AddingItemTable, ::testing::ValuesIn(kAddingCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique within its suite.
                           return std::string(info.param.name);
                         });

// Here the counts are the longest row and the longest column of the shape, not the number of
// pieces. RowOfFourWithColumnOfThree has four pieces in row 1 and three in column 1, giving 4 and
// 3 from six pieces.
const CountCase kCorrectCases[] = {
    {"RowOfThree", {{0, 0}, {1, 0}, {2, 0}}, 3, 1},
    {"ColumnOfThree", {{0, 0}, {0, 1}, {0, 2}}, 1, 3},
    {"LOfThreeAndThree", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, 3, 3},
    {"Block2x2", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 2, 2},
    {"RowOfFourWithColumnOfThree", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 0}, {1, 2}}, 4, 3},
    {"Diagonal", {{0, 0}, {1, 1}, {2, 2}}, 1, 1},
};

class CorrectCombineTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(CorrectCombineTable, Extents) {
  MatchBoard board;
  board.Build(kFiveByFive);
  // Hands over the whole list at once, so the counts come from the finished shape and not from
  // single additions.
  const CombinePtr combine = Combine::ConvertToCombine(PiecesAt(board, GetParam().added));
  EXPECT_EQ(combine->hCount, GetParam().hCount);
  EXPECT_EQ(combine->vCount, GetParam().vCount);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CorrectCombineTable, ::testing::ValuesIn(kCorrectCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           return std::string(info.param.name);
                         });

struct RunsCase {
  const char* name;
  // Columns in the row test and rows in the column test; both tests share one table, so the two
  // directions must follow the same rules.
  std::vector<int> given;
  std::vector<int> runs;
  friend void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }
};

// A stretch needs three neighbours and counts if a gap follows it or if the list has no gap at
// all. In {0, 1, 2, 4, 5, 6, 8} the gaps before 4 and 8 close both stretches, and 8 is dropped. In
// {0, 1, 2, 4, 5, 6, 7} nothing closes the last stretch, so its four pieces are left out.
const RunsCase kRunsCases[] = {
    {"OpenStretchAfterGapIsNotTaken", {0, 1, 3, 4, 5}, {}},
    {"StretchBeforeGap", {0, 1, 2, 4}, {0, 1, 2}},
    {"WholeList", {2, 3, 4}, {2, 3, 4}},
    {"Unsorted", {4, 2, 3, 5}, {2, 3, 4, 5}},
    {"TwoStretchesBeforeGaps", {0, 1, 2, 4, 5, 6, 8}, {0, 1, 2, 4, 5, 6}},
    {"LongOpenStretchAfterGap", {0, 1, 2, 4, 5, 6, 7}, {0, 1, 2}},
    {"NoNeighbours", {0, 2, 4, 6}, {}},
    {"TwoPieces", {3, 4}, {}},
};

class RunsTable : public ::testing::TestWithParam<RunsCase> {};

// Reads only the coordinate along the run; the other one is the same for all pieces of these
// one-line boards.
std::vector<int> Positions(const std::vector<Item*>& pieces, bool vertical) {
  std::vector<int> out;
  for (const Item* piece : pieces) {
    const PieceCell cell = CellOf(*piece);
    out.push_back(vertical ? cell.row : cell.col);
  }
  return out;
}

TEST_P(RunsTable, RowGroup) {
  MatchBoard board;
  // Nine squares, because the table uses positions up to 8.
  board.Build({"012301230"});
  std::vector<Item*> group;
  for (int col : GetParam().given) {
    group.push_back(&board.PieceAt(col, 0));
  }
  EXPECT_EQ(Positions(Combine::GetContinousHorizontalItems(group), false), GetParam().runs);
}

TEST_P(RunsTable, ColumnGroup) {
  MatchBoard board;
  board.Build({"0", "1", "2", "3", "0", "1", "2", "3", "0"});
  std::vector<Item*> group;
  for (int row : GetParam().given) {
    group.push_back(&board.PieceAt(0, row));
  }
  EXPECT_EQ(Positions(Combine::GetContinousVerticalItems(group), true), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Groups, RunsTable, ::testing::ValuesIn(kRunsCases),
                         [](const ::testing::TestParamInfo<RunsCase>& info) {
                           return std::string(info.param.name);
                         });

struct ColourCase {
  const char* name;
  // Row 0 of a two-square board: the neighbour on the left, the piece on the right.
  const char* cells;
  // Runs after the board is built, to set a piece type that the cell letters of the case do not
  // give.
  std::function<void(Item& neighbour, Item& piece)> edit;
  bool matches;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
};

// Fills `edit` where nothing changes, since calling an empty std::function throws.
void None(Item&, Item&) {}

// The test is not symmetric: with both pieces of colour 2, an ingredient as neighbour gives false,
// but an ingredient as the piece itself gives true. Colour bombs behave the same way, while a
// placeholder on either side gives false.
const ColourCase kColourCases[] = {
    {"SameColour", "22", None, true},
    {"OtherColour", "12", None, false},
    {"NeighbourIsPlaceholder", "p0", None, false},
    {"PieceIsPlaceholder", "0p", None, false},
    {"NeighbourIsColourBomb", "C2", None, false},
    {"PieceIsColourBomb", "2C", None, true},
    {"NeighbourIsIngredient", "22",
     [](Item& neighbour, Item&) { neighbour.currentType = ItemsTypes::INGREDIENT; }, false},
    {"PieceIsIngredient", "22",
     [](Item&, Item& piece) { piece.currentType = ItemsTypes::INGREDIENT; }, true},
};

class ColourTestTable : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTestTable, Neighbour) {
  MatchBoard board;
  board.Build({GetParam().cells});
  Item& neighbour = board.PieceAt(0, 0);
  Item& piece = board.PieceAt(1, 0);
  GetParam().edit(neighbour, piece);
  // The piece goes first and the neighbour second; swapping them would reverse the ingredient and
  // colour bomb results.
  EXPECT_EQ(CombineManager::CheckColor(&piece, &neighbour), GetParam().matches);
  // A missing neighbour is a plain mismatch, whatever the piece is.
  EXPECT_FALSE(CombineManager::CheckColor(&piece, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Pairs, ColourTestTable, ::testing::ValuesIn(kColourCases),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CombineRecord, PieceWithoutSquareIsRefused) {
  MatchBoard board;
  board.Build({"0"});
  Item& piece = board.PieceAt(0, 0);
  piece.square = nullptr;
  Combine combine;
  // Counting needs the position, so the piece is refused before it is stored and the record stays
  // empty.
  EXPECT_THROW(combine.SetAddingItem(&piece), std::logic_error);
  EXPECT_TRUE(combine.items.empty());
}

TEST(CombineRecord, MergeCountsTheSharedPieceOnce) {
  MatchBoard board;
  board.Build(kFiveByFive);
  Combine row;
  Combine column;
  for (Item* piece : PiecesAt(board, {{0, 0}, {1, 0}, {2, 0}})) {
    row.SetAddingItem(piece);
  }
  for (Item* piece : PiecesAt(board, {{0, 0}, {0, 1}, {0, 2}})) {
    column.SetAddingItem(piece);
  }
  // Makes the row's colour differ from the column's, which is 2 from its last piece. The merged
  // record has 0, so it takes over neither.
  row.color = 3;
  const Combine& merged = *board.manager.MergeCombines(row, column);
  EXPECT_EQ(merged.hCount, 3);
  EXPECT_EQ(merged.vCount, 3);
  // Three and three pieces share (0, 0), which leaves five: the row's pieces in order, then the
  // rest of the column.
  EXPECT_EQ(merged.items, PiecesAt(board, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(merged.color, 0);
  EXPECT_EQ(merged.nextType, ItemsTypes::NONE);
}

}  // namespace
}  // namespace duomatch::testing
