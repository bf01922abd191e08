// `duomatch level FILE --settle`: the start-up clean-up runs to rest and the board is
// printed as the command prints it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../tools/duomatch/level_settle.h"
#include "board/field_board.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"
#include "support/board_fixture.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

// Builds the level as the level command does and settles it; the printed line, parsed.
nlohmann::json Settle(const std::vector<std::string>& rows, std::uint64_t seed) {
  // Captures log output for as long as the level is being built and settled.
  testing::ScopedLogCapture logs;
  // Seeding comes before anything is built, so every draw from this generator during building and
  // settling repeats for the same seed.
  engine::Rng().Seed(seed);
  engine::Scene scene;
  const SceneSettings settings;
  BuildPool(scene, settings);
  FieldBoard& board = *BuildBoardTemplate(scene, settings).GetComponent<FieldBoard>();
  const engine::Result<BoardData> data = ReadBoardData(testing::LevelFromRows(rows));
  board.fieldData = std::make_shared<FieldData>(data->levelData.GetField());
  board.CreateField();
  std::ostringstream out;
  tools::PrintLevelSettle(scene, board, out);
  // The parser accepts trailing whitespace or none, so the closing newline needs its own check.
  EXPECT_EQ(out.str().back(), '\n');
  return nlohmann::json::parse(out.str());
}

// Expects one character per cell, row after row, so cell (c, r) is at c + cols * r. That fails for
// boards with omitted cells.
bool HasRunOfThree(const std::string& board, int cols) {
  const int rows = static_cast<int>(board.size()) / cols;
  auto at = [&](int c, int r) { return board[static_cast<std::size_t>(c + cols * r)]; };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The bound keeps a run from wrapping into the next row: with 4 columns, runs start only at
      // columns 0 and 1.
      if (c + 2 < cols && at(c, r) == at(c + 1, r) && at(c, r) == at(c + 2, r))
        return true;
      if (r + 2 < rows && at(c, r) == at(c, r + 1) && at(c, r) == at(c, r + 2))
        return true;
    }
  }
  return false;
}

TEST(LevelSettleTest, StartUpMatchesAreClearedAndTheBoardPrintedAtRest) {
  const std::vector<std::string> rows = {"E1 E1 E1 E2", "2 3 0 3", "0 2 2 1", "3 0 3 0"};
  const nlohmann::json first = Settle(rows, 3);
  // Exactly three keys: board, currentState and status.
  ASSERT_EQ(first.size(), 3u);
  const std::string board = first.at("board");
  EXPECT_EQ(board.size(), 16u);
  EXPECT_FALSE(HasRunOfThree(board, 4)) << board;
  // Only the matched pieces were recoloured.
  EXPECT_EQ(board.substr(3),
            "2"
            "2303"
            "0221"
            "3030");
  EXPECT_EQ(first.at("currentState"), board);
  EXPECT_EQ(first.at("status"), "WaitForPopup");
  // A second run with the same seed must give the same refill as well as the same layout.
  EXPECT_EQ(Settle(rows, 3), first);
}

TEST(LevelSettleTest, BoardWithoutMatchesIsPrintedAsBuilt) {
  const nlohmann::json out = Settle({"0 1 2", "#1 2 3", "2 3 0"}, 1);
  // Eight characters for nine cells: the "#1" cell contributes none, so the rows read 012, 23 and
  // 230.
  EXPECT_EQ(out.at("board"), "01223230");
  EXPECT_EQ(out.at("status"), "WaitForPopup");
}

}  // namespace
}  // namespace duomatch
