// Matches around a piece (swap validation): flood-fill groups trimmed to straight runs.

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/event.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "match_board.h"
#include "scoring/score_manager.h"

namespace duomatch::testing {
namespace {

struct AroundCase {
  const char* name;
  std::vector<std::string> rows;
  int col;
  int row;
  ScanReport expected;
  friend void PrintTo(const AroundCase& c, std::ostream* os) { *os << c.name; }
};

const CombineSummary kNoRun{{}, 0, 0, 0};

const AroundCase kAroundCases[] = {
    {"RowOfThree", {"2221", "0101"}, 1, 0, {{{{0, 1, 2}, 3, 1, 2}}, {{{0, 1, 2}, 3, 0, 0}}}},
    {"Block2x2", {"220", "221", "010"}, 0, 0, {}},
    // Each row holds two pieces: no run, so no match, though the group has four.
    {"Staircase", {"2201", "1220", "0101"}, 0, 0, {{}, {{{}, 4, 0, 0}, {{}, 4, 0, 0}}}},
    // Bar and stem are both runs; the groups without a run are told empty.
    {"TShape",
     {"2221", "1210", "0201"},
     1,
     0,
     {{{{0, 1, 2, 5, 9}, 3, 3, 2}},
      {{{0, 1, 2}, 3, 0, 0}, kNoRun, kNoRun, {{1, 5, 9}, 0, 3, 0}, kNoRun, kNoRun}}},
    // A row match announces its runs with the size of the whole group.
    {"ExtraPieceBesideRun",
     {"2221", "2010"},
     0,
     0,
     {{{{0, 1, 2}, 3, 2, 2}}, {{{0, 1, 2}, 4, 0, 0}, {{}, 4, 0, 0}}}},
    // Row 0 holds columns 0, 1, 3, 4, 5: the stretch 3..5 is open after a gap and is not
    // taken, so of row 0 only the pieces of the column runs count.
    {"OpenStretchAfterGap",
     {"220222", "201012", "222222", "010102"},
     3,
     0,
     {{{{12, 13, 14, 15, 16, 17, 5, 11, 23, 0, 6}, 6, 4, 2}},
      {{{12, 13, 14, 15, 16, 17}, 6, 0, 0},
       kNoRun,
       kNoRun,
       kNoRun,
       {{5, 11, 17, 23}, 0, 4, 0},
       {{0, 6, 12}, 0, 3, 0},
       kNoRun,
       kNoRun,
       kNoRun,
       kNoRun}}},
    {"Placeholder", {"p00", "121"}, 0, 0, {}},
    {"TooSmall", {"2p2", "010"}, 0, 0, {}},
};

class AroundTable : public ::testing::TestWithParam<AroundCase> {};

TEST_P(AroundTable, RecordsAndAnnouncements) {
  const AroundCase& c = GetParam();
  MatchBoard board;
  board.Build(c.rows);
  const int cols = board.board().maxCols();
  ScanReport got;
  engine::ScopedSubscription listening(ScoreManager::OnCombineFound, [&](const Combine& combine) {
    got.notifications.push_back(Summarize(combine, cols));
  });
  for (const CombinePtr& record : GetMatchesAround(board.PieceAt(c.col, c.row), board.manager)) {
    got.records.push_back(Summarize(*record, cols));
  }
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Groups, AroundTable, ::testing::ValuesIn(kAroundCases),
                         [](const ::testing::TestParamInfo<AroundCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Around, BothSwappedPiecesKeepTheirOwnResult) {
  MatchBoard board;
  board.Build({"2221", "0101", "3313"});
  const std::vector<CombinePtr> first = GetMatchesAround(board.PieceAt(0, 0), board.manager);
  const std::vector<CombinePtr> second = GetMatchesAround(board.PieceAt(0, 2), board.manager);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 0u);
  EXPECT_EQ(Summarize(*first[0], 4), (CombineSummary{{0, 1, 2}, 3, 1, 2}));
}

TEST(Around, PieceOffTheBoardIsRefused) {
  MatchBoard board;
  board.Build({"012"});
  engine::GameObject* loose =
      ObjectPooler::Instance()->GetPooledObject("Item", nullptr, true, false);
  ASSERT_NE(loose, nullptr);
  EXPECT_THROW(GetMatchesAround(*loose->GetComponent<Item>(), board.manager), std::logic_error);
}

}  // namespace
}  // namespace duomatch::testing
