// The board scan reads each square once and finds a stretch's record through the grid;
// these boards check it against the scan done piece by piece through CheckMatches, in
// the order and with the steps the rules give.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/square.h"
#include "engine/event.h"
#include "items/item.h"
#include "match_board.h"
#include "scoring/score_manager.h"

namespace duomatch::testing {
namespace {

// The rules' scan: row pass and column pass through CheckMatches, then the filter.
std::vector<CombinePtr> ScanPieceByPiece(CombineManager& finder, FieldBoard& field) {
  finder.maxCols = field.maxCols();
  finder.maxRows = field.maxRows();
  finder.match3Combines.clear();
  finder.dic.Clear();
  Combine* current = nullptr;
  finder.vChecking = false;
  for (int row = 0; row < finder.maxRows; ++row) {
    for (int col = 0; col < finder.maxCols; ++col) {
      const Square* square = field.GetSquare(col, row, false);
      if (CombineManager::IsSquareNotNull(square)) {
        finder.CheckMatches(*AsItem(square->item()), square->item()->color(), current);
      }
    }
  }
  finder.vChecking = true;
  for (int col = 0; col < finder.maxCols; ++col) {
    for (int row = 0; row < finder.maxRows; ++row) {
      const Square* square = field.GetSquare(col, row, false);
      if (CombineManager::IsSquareNotNull(square) && !square->item()->falling &&
          !square->item()->destroying) {
        finder.CheckMatches(*AsItem(square->item()), square->item()->color(), current);
      }
    }
  }
  return finder.CheckCombines(finder.dic, finder.match3Combines, true);
}

ScanReport Listen(FieldBoard& field, const std::function<std::vector<CombinePtr>()>& scan) {
  ScanReport report;
  const int cols = field.maxCols();
  engine::ScopedSubscription listening(ScoreManager::OnCombineFound, [&](const Combine& c) {
    report.notifications.push_back(Summarize(c, cols));
  });
  for (const CombinePtr& record : scan()) {
    report.records.push_back(Summarize(*record, cols));
  }
  return report;
}

std::vector<std::string> LogText(MatchBoard& match) {
  std::vector<std::string> lines;
  for (const auto& line : match.logs.sink().Lines()) {
    lines.push_back(line.text);
  }
  return lines;
}

// Mostly three colours, so runs cross often, with a few pieces that break stretches.
std::vector<std::string> RandomRows(std::mt19937& rng, int cols, int rows) {
  const std::string specials = "abcABCp#";
  std::vector<std::string> out(static_cast<std::size_t>(rows), std::string());
  for (std::string& row : out) {
    for (int col = 0; col < cols; ++col) {
      const unsigned roll = rng() % 100;
      row += roll < 8 ? specials[rng() % specials.size()] : static_cast<char>('0' + rng() % 3);
    }
  }
  return out;
}

TEST(ScanEquivalence, RandomBoardsGiveTheRulesRecordsAndAnnouncements) {
  std::mt19937 rng(2024);
  int withRecords = 0;
  for (int board = 0; board < 150; ++board) {
    const std::vector<std::string> rows = RandomRows(rng, 7, 7);
    // Every third board has one column flowing up, whose sides become walls.
    const int upColumn = board % 3 == 0 ? static_cast<int>(rng() % 7) : -1;
    MatchBoard match;
    match.Build(rows, [upColumn](nlohmann::json& square, int col, int) {
      if (col == upColumn) {
        square["direction"] = {{"x", 0}, {"y", 1}};
      }
    });
    CombineManager byPiece;
    match.logs.sink().Clear();
    const ScanReport expected =
        Listen(match.board(), [&] { return ScanPieceByPiece(byPiece, match.board()); });
    const std::vector<std::string> expectedLog = LogText(match);
    match.logs.sink().Clear();
    const ScanReport got = Listen(match.board(), [&] {
      return match.manager.GetCombines(match.board(), true, ItemsTypes::NONE);
    });
    ASSERT_EQ(got, expected) << "board " << board << " up column " << upColumn << ": "
                             << ::testing::PrintToString(rows);
    // The debug lines name the same pieces with the same counts.
    ASSERT_EQ(LogText(match), expectedLog) << "board " << board;
    // A second scan of the same board by the same finder gives the same again.
    ASSERT_EQ(
        Listen(match.board(), [&] { return match.manager.GetCombines(match.board(), true, {}); }),
        expected);
    withRecords += got.records.empty() ? 0 : 1;
  }
  // The boards exercise the joining and trimming, not only empty scans.
  EXPECT_GT(withRecords, 50);
}

// Boards of other shapes, with single squares flowing up (walls on every side of them),
// ingredients, and pieces being destroyed; the scan by square numbers squares by
// column and row, so long, narrow and the largest boards are where it could mix them.
struct SizeCase {
  int cols;
  int rows;
  int boards;
  // Chance in a hundred that a square flows up.
  std::uint32_t upChance;
};

TEST(ScanEquivalence, BoardsOfEveryShapeGiveTheRulesRecordsAndAnnouncements) {
  const SizeCase sizes[] = {{1, 8, 12, 4},  {8, 1, 12, 4},  {2, 9, 12, 4},
                            {12, 5, 12, 4}, {5, 12, 12, 4}, {32, 32, 2, 1}};
  std::mt19937 rng(77);
  for (const SizeCase size : sizes) {
    int withRecords = 0;
    for (int board = 0; board < size.boards; ++board) {
      std::vector<std::string> rows;
      std::vector<std::uint32_t> rolls;
      const auto roll = [&](int col, int row) {
        return rolls[static_cast<std::size_t>(col + size.cols * row)];
      };
      // Some flows the board refuses (a square flowing back into the one before it);
      // such a board is drawn again.
      std::unique_ptr<MatchBoard> built;
      int attempts = 0;
      while (built == nullptr) {
        ASSERT_LT(++attempts, 50) << size.cols << " x " << size.rows;
        rows = RandomRows(rng, size.cols, size.rows);
        rolls.clear();
        for (int i = 0; i < size.cols * size.rows; ++i) {
          rolls.push_back(static_cast<std::uint32_t>(rng() % 100));
        }
        auto candidate = std::make_unique<MatchBoard>();
        try {
          candidate->Build(rows, [&](nlohmann::json& square, int col, int row) {
            if (roll(col, row) < size.upChance) {
              square["direction"] = {{"x", 0}, {"y", 1}};
            }
          });
          built = std::move(candidate);
        } catch (const std::logic_error&) {
        }
      }
      MatchBoard& match = *built;
      for (int row = 0; row < size.rows; ++row) {
        for (int col = 0; col < size.cols; ++col) {
          const char cell = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
          if (cell < '0' || cell > '3') {
            continue;
          }
          if (roll(col, row) >= 96) {
            match.PieceAt(col, row).currentType = ItemsTypes::INGREDIENT;
          } else if (roll(col, row) >= 93) {
            match.PieceAt(col, row).destroying = true;
          }
        }
      }
      CombineManager byPiece;
      const ScanReport expected =
          Listen(match.board(), [&] { return ScanPieceByPiece(byPiece, match.board()); });
      const ScanReport got = Listen(match.board(), [&] {
        return match.manager.GetCombines(match.board(), true, ItemsTypes::NONE);
      });
      ASSERT_EQ(got, expected) << size.cols << " x " << size.rows << " board " << board << ": "
                               << ::testing::PrintToString(rows);
      withRecords += got.records.empty() ? 0 : 1;
    }
    // Every shape has a side long enough for runs: the boards are not only empty scans.
    EXPECT_GT(withRecords, 0) << size.cols << " x " << size.rows;
  }
}

TEST(ScanEquivalence, PieceAwayFromItsSquareFollowsItsOwnSquare) {
  MatchBoard match;
  match.Build({"2221", "0101", "2210"});
  // The piece held by (3, 2) believes it stands on (3, 0): its neighbours are that
  // square's, and its position in a record is that square's.
  match.PieceAt(3, 2).square = match.board().GetSquare(3, 0);
  CombineManager byPiece;
  const ScanReport expected =
      Listen(match.board(), [&] { return ScanPieceByPiece(byPiece, match.board()); });
  const ScanReport got = Listen(match.board(), [&] {
    return match.manager.GetCombines(match.board(), true, ItemsTypes::NONE);
  });
  EXPECT_EQ(got, expected);
  ASSERT_FALSE(got.records.empty());
}

TEST(ScanEquivalence, OppositeFlowsCutRunsWithWalls) {
  const std::vector<std::string> rows = {"22222", "01012", "10102"};
  MatchBoard plain;
  plain.Build(rows);
  // Without walls the row and the column of colour 2 join at (4, 0).
  ASSERT_EQ(plain.Scan().records.size(), 1u);

  // Column 2 flows up against its neighbours, and (4, 1) against (4, 0) and (4, 2).
  MatchBoard walled;
  walled.Build(rows, [](nlohmann::json& square, int col, int row) {
    if (col == 2 || (col == 4 && row == 1)) {
      square["direction"] = {{"x", 0}, {"y", 1}};
    }
  });
  EXPECT_EQ(walled.Scan(), ScanReport{});
}

}  // namespace
}  // namespace duomatch::testing
