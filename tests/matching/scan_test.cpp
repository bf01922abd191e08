// The board scan: boards in, returned records and announcements out.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "board/square.h"
#include "items/item.h"
#include "match_board.h"
#include "scoring/score_manager.h"

namespace duomatch::testing {
namespace {

struct ScanCase {
  const char* name;
  std::vector<std::string> rows;
  ScanReport expected;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

// Background cells alternate two colours, so only the drawn shape can form a run.
const ScanCase kScanCases[] = {
    {"RowOfThree",
     {"0101", "1010", "0101", "1010", "0101", "2220"},
     {{{{20, 21, 22}, 3, 1, 2}}, {{{20, 21, 22}, 3, 0, 0}}}},
    {"RowOfFive", {"01010", "33333"}, {{{{5, 6, 7, 8, 9}, 5, 1, 3}}, {{{5, 6, 7, 8, 9}, 5, 0, 0}}}},
    // The column run is announced first, then the row run; the merged record carries
    // both with colour 0.
    {"LShape",
     {"2221", "2010", "2101", "1010"},
     {{{{0, 1, 2, 4, 8}, 3, 3, 0}}, {{{0, 4, 8}, 1, 3, 2}, {{0, 1, 2}, 3, 1, 2}}}},
    {"TShape",
     {"2221", "1210", "0201", "1010"},
     {{{{0, 1, 2, 5, 9}, 3, 3, 0}}, {{{1, 5, 9}, 1, 3, 2}, {{0, 1, 2}, 3, 1, 2}}}},
    {"Cross",
     {"0201", "2220", "0201"},
     {{{{4, 5, 6, 1, 9}, 3, 3, 0}}, {{{1, 5, 9}, 1, 3, 2}, {{4, 5, 6}, 3, 1, 2}}}},
    {"RowOfFourCrossedByColumn",
     {"0201", "2222", "0201"},
     {{{{4, 5, 6, 7, 1, 9}, 4, 3, 0}}, {{{1, 5, 9}, 1, 3, 2}, {{4, 5, 6, 7}, 4, 1, 2}}}},
    // The second row joins the record the first merge made; extents add up.
    {"TwoRowsJoinedByColumn",
     {"2221", "2010", "2221", "1010"},
     {{{{8, 9, 10, 0, 1, 2, 4}, 5, 3, 0}},
      {{{0, 4, 8}, 1, 3, 2}, {{0, 1, 2}, 3, 1, 2}, {{8, 9, 10}, 3, 1, 2}}}},
    // Columns two long join nothing.
    {"TwoParallelRows",
     {"2221", "2220", "0101"},
     {{{{0, 1, 2}, 3, 1, 2}, {{4, 5, 6}, 3, 1, 2}}, {{{0, 1, 2}, 3, 0, 0}, {{4, 5, 6}, 3, 0, 0}}}},
    // Row runs come before column runs.
    {"RowAndApartColumn",
     {"2221", "1012", "0102", "1012"},
     {{{{0, 1, 2}, 3, 1, 2}, {{7, 11, 15}, 1, 3, 2}},
      {{{0, 1, 2}, 3, 0, 0}, {{7, 11, 15}, 0, 3, 0}}}},
    {"Block2x2", {"220", "221", "010"}, {}},
    {"PlaceholderInsideFive", {"22p22", "01010"}, {}},
    {"HoleInsideFive", {"22#22", "01010"}, {}},
    {"FallingPieceCutsRowOfFour", {"2c22", "0101"}, {}},
    {"FallingPieceLeavesRunOfThree",
     {"2c222", "01010"},
     {{{{2, 3, 4}, 3, 1, 2}}, {{{2, 3, 4}, 3, 0, 0}}}},
    // The kind test looks at the neighbour only.
    {"ColourBombAtRightEndJoins",
     {"22C1", "0101"},
     {{{{0, 1, 2}, 3, 1, 2}}, {{{0, 1, 2}, 3, 0, 0}}}},
    {"ColourBombAtLeftEndDoesNot", {"C221", "0101"}, {}},
    {"NoMatch", {"0101", "1010", "2323", "3232"}, {}},
    // Each row joining the group comes first, followed by the group's other pieces.
    {"ThreeRowsJoinedByColumn",
     {"2221", "2010", "2221", "2010", "2221"},
     {{{{16, 17, 18, 8, 9, 10, 0, 1, 2, 4, 12}, 7, 5, 0}},
      {{{0, 4, 8, 12, 16}, 1, 5, 2},
       {{0, 1, 2}, 3, 1, 2},
       {{8, 9, 10}, 3, 1, 2},
       {{16, 17, 18}, 3, 1, 2}}}},
    // The last column shares two pieces with the group it joins.
    {"RingOfTwoRowsAndTwoColumns",
     {"22222", "20102", "21012", "20102", "22222"},
     {{{{4, 9, 14, 19, 24, 20, 21, 22, 23, 0, 1, 2, 3, 5, 10, 15}, 9, 9, 0}},
      {{{0, 5, 10, 15, 20}, 1, 5, 2},
       {{0, 1, 2, 3, 4}, 5, 1, 2},
       {{20, 21, 22, 23, 24}, 5, 1, 2},
       {{4, 9, 14, 19, 24}, 1, 5, 2}}}},
    // The middle row joins the left column's run while its piece 26 is in the right
    // column's group; the right group grows later and takes piece 26 back.
    {"RowCrossingTwoJoinedGroups",
     {"0102220", "1010121", "0201020", "1222221", "0201020", "1010121", "0101222"},
     {{{{46, 47, 48, 3, 4, 5, 12, 19, 26, 33, 40}, 5, 7, 0},
       {{22, 23, 24, 25, 26, 15, 29}, 5, 3, 0}},
      {{{5, 12, 19, 26, 33, 40, 47}, 1, 7, 2},
       {{3, 4, 5}, 3, 1, 2},
       {{15, 22, 29}, 1, 3, 2},
       {{22, 23, 24, 25, 26}, 5, 1, 2},
       {{46, 47, 48}, 3, 1, 2}}}},
};

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, RecordsAndAnnouncements) {
  MatchBoard board;
  board.Build(GetParam().rows);
  EXPECT_EQ(board.Scan(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Boards, ScanTable, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Scan, AllFoundCombinesIsTheRunList) {
  MatchBoard board;
  board.Build({"2221", "2010", "2101", "1010"});
  const std::vector<Combine*>* all = nullptr;
  const std::vector<CombinePtr>& records =
      board.manager.GetCombines(board.board(), all, ItemsTypes::NONE, false);
  ASSERT_EQ(all, &board.manager.match3Combines);
  // Both runs of the L, as found: the row run, then the column run.
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ(Summarize(*(*all)[0], 4), (CombineSummary{{0, 1, 2}, 3, 1, 2}));
  EXPECT_EQ(Summarize(*(*all)[1], 4), (CombineSummary{{0, 4, 8}, 1, 3, 2}));
  // Joining points the pieces of both runs at the merged record.
  ASSERT_EQ(records.size(), 1u);
  for (const auto& [col, row] : {std::pair{1, 0}, std::pair{0, 2}}) {
    EXPECT_EQ(board.manager.RecordOf(board.PieceAt(col, row)), records[0].get());
  }
}

// The scan reads each piece's colour as the piece last stored it; changes made after the
// board was built must show in the next scan.
struct ChangedBoardCase {
  const char* name;
  std::vector<std::string> rows;
  std::function<void(MatchBoard&)> change;
  ScanReport expected;
  friend void PrintTo(const ChangedBoardCase& c, std::ostream* os) { *os << c.name; }
};

void SwapPieces(Item& a, Item& b) {
  Square* squareA = a.square;
  Square* squareB = b.square;
  squareA->SetItem(&b);
  squareB->SetItem(&a);
  a.square = squareB;
  b.square = squareA;
}

const ScanReport kTopRowOfFour = {{{{0, 1, 2, 3}, 4, 1, 0}}, {{{0, 1, 2, 3}, 4, 0, 0}}};

const ChangedBoardCase kChangedBoards[] = {
    {"Repainted",
     {"0010", "1101"},
     [](MatchBoard& b) { b.PieceAt(2, 0).SetColor(0); },
     kTopRowOfFour},
    {"RepaintedAwayFromTheRun",
     {"0000", "1101"},
     [](MatchBoard& b) { b.PieceAt(1, 0).SetColor(1); },
     {}},
    {"SyncedToTheServersColours",
     {"0010", "1101"},
     [](MatchBoard& b) {
       const std::string server = "00001101";
       b.board().CheckIfBoardIsInSync(server);
     },
     kTopRowOfFour},
    {"PlaceholderPainted",
     {"00p0", "1101"},
     [](MatchBoard& b) { b.PieceAt(2, 0).Paint(0); },
     kTopRowOfFour},
    {"PaintedBackToAPlaceholder",
     {"0000", "1101"},
     [](MatchBoard& b) { b.PieceAt(1, 0).MakePlaceholder(); },
     {}},
    {"Swapped",
     {"0010", "1101"},
     [](MatchBoard& b) { SwapPieces(b.PieceAt(2, 0), b.PieceAt(2, 1)); },
     {{{{0, 1, 2, 3}, 4, 1, 0}, {{4, 5, 6, 7}, 4, 1, 1}},
      {{{0, 1, 2, 3}, 4, 0, 0}, {{4, 5, 6, 7}, 4, 0, 0}}}},
    {"Removed",
     {"0000", "1101"},
     [](MatchBoard& b) {
       Item& piece = b.PieceAt(1, 0);
       piece.square->SetItem(nullptr);
       piece.square = nullptr;
     },
     {}},
};

class ChangedBoardTable : public ::testing::TestWithParam<ChangedBoardCase> {};

TEST_P(ChangedBoardTable, NextScanSeesTheChange) {
  MatchBoard board;
  board.Build(GetParam().rows);
  board.Scan();
  GetParam().change(board);
  EXPECT_EQ(board.Scan(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedBoardTable, ::testing::ValuesIn(kChangedBoards),
                         [](const ::testing::TestParamInfo<ChangedBoardCase>& info) {
                           return std::string(info.param.name);
                         });

// A piece two groups hold maps to the group that grew last, as when every join makes a
// new record and points all its pieces at it.
TEST(Scan, SharedPieceMapsToTheGroupThatGrewLast) {
  MatchBoard board;
  board.Build({"0102220", "1010121", "0201020", "1222221", "0201020", "1010121", "0101222"});
  const std::vector<CombinePtr>& records = board.manager.GetCombines(board.board(), false, {});
  ASSERT_EQ(records.size(), 2u);
  // Column 5 with rows 0 and 6, then row 3 with column 1; they share the piece at (5, 3).
  for (const auto& [col, row, group] :
       {std::tuple{5, 3, 0}, std::tuple{5, 0, 0}, std::tuple{4, 6, 0}, std::tuple{1, 3, 1},
        std::tuple{1, 2, 1}, std::tuple{3, 3, 1}}) {
    EXPECT_EQ(board.manager.RecordOf(board.PieceAt(col, row)),
              records[static_cast<std::size_t>(group)].get())
        << col << ", " << row;
  }
}

TEST(Scan, WithoutAnnouncingOnlyJoiningIsAnnounced) {
  MatchBoard board;
  board.Build({"2221", "2010", "2101", "1010", "3330"});
  std::vector<CombineSummary> heard;
  engine::ScopedSubscription listening(ScoreManager::OnCombineFound,
                                       [&](const Combine& c) { heard.push_back(Summarize(c, 4)); });
  const std::vector<CombinePtr>& records = board.manager.GetCombines(board.board(), false, {});
  EXPECT_EQ(records.size(), 2u);
  // The L's two runs are told while joining; the lone row's trimmed record is not.
  EXPECT_EQ(heard, (std::vector<CombineSummary>{{{0, 4, 8}, 1, 3, 2}, {{0, 1, 2}, 3, 1, 2}}));
}

TEST(Scan, SameBoardSameRecords) {
  MatchBoard board;
  board.Build({"2221", "2010", "2221", "1010", "3330", "0103"});
  const ScanReport first = board.Scan();
  ASSERT_FALSE(first.records.empty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(board.Scan(), first);
  }
}

TEST(Scan, KeptRecordsSurviveTheNextScan) {
  MatchBoard board;
  board.Build({"2221", "0101", "1010"});
  const std::vector<CombinePtr> kept = board.manager.GetCombines(board.board(), false, {});
  ASSERT_EQ(kept.size(), 1u);
  const std::vector<Item*> pieces = kept[0]->items;

  // The next scans find a different board; the record kept from the first stays as it was.
  board.PieceAt(0, 0).SetColor(0);
  board.PieceAt(3, 2).SetColor(1);
  for (int i = 0; i < 2; ++i) {
    const std::vector<CombinePtr>& now = board.manager.GetCombines(board.board(), false, {});
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(Summarize(*now[0], 4), (CombineSummary{{3, 7, 11}, 1, 3, 1}));
    EXPECT_NE(now[0].get(), kept[0].get());
  }
  EXPECT_EQ(kept[0]->items, pieces);
  EXPECT_EQ(kept[0]->hCount, 3);
  EXPECT_EQ(kept[0]->color, 2);
}

TEST(Scan, ReportPrintsKeysInOrder) {
  MatchBoard board;
  board.Build({"2221", "2010", "2101", "1010"});
  EXPECT_EQ(ToJson(board.Scan()).dump(),
            R"({"records":[{"items":[0,1,2,4,8],"hCount":3,"vCount":3,"color":0}],)"
            R"("notifications":[{"items":[0,4,8],"hCount":1,"vCount":3,"color":2},)"
            R"({"items":[0,1,2],"hCount":3,"vCount":1,"color":2}]})");
}

}  // namespace
}  // namespace duomatch::testing
