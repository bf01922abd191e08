#pragma once
// Small boards for the match finder's tests, drawn as rows of one-character cells and
// built through the real board creation in a headless scene with the match's pool.
//   0-3  a resting piece of that colour      a-d  a falling piece of colour 0-3
//   A-D  a colour bomb holding colour 0-3    p    a placeholder (waits for its colour)
//   #    a hole

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/board_host.h"
#include "board/field_board.h"
#include "engine/scene.h"
#include "items/combine_manager.h"
#include "items/combine_scan_report.h"
#include "support/scoped_ports.h"

namespace duomatch::testing {

// Changes one square's level JSON before the board is built.
using SquareEdit = std::function<void(nlohmann::json& square, int col, int row)>;

// The level JSON of `rows` (every piece placed with its colour by the level).
std::string MatchLevel(const std::vector<std::string>& rows, const SquareEdit& edit = {});

// A match controller stand-in for the board: records the statuses the clean-up sets, and
// starts the clean-up at the end of board creation when asked to.
struct CleanupHost : BoardHost {
  CombineManager* manager = nullptr;
  bool runCleanup = false;
  std::vector<GameState> statuses;

  void StartDeleteMatches(FieldBoard& board) override;
};

class MatchBoard {
 public:
  MatchBoard();
  ~MatchBoard();

  // Builds the board of `rows`; throws what board creation throws.
  FieldBoard& Build(const std::vector<std::string>& rows, const SquareEdit& edit = {});
  FieldBoard& board() { return *board_; }
  Item& PieceAt(int col, int row);
  // A scan with its announcements, as the scan tool prints it.
  ScanReport Scan() { return ScanWithReport(manager, *board_); }
  // Piece colours by row ('.' no piece, '#' hole), rows separated by '/'.
  std::string Colours();
  void Frames(int count, double dt = 0.02);

  ScopedLogCapture logs;
  ScopedVirtualClock clock;
  CleanupHost host;
  CombineManager manager;
  engine::Scene scene;

 private:
  FieldBoard* board_ = nullptr;
};

}  // namespace duomatch::testing

namespace duomatch {
// Readable failure output for the tables (found by the test printer next to the types).
void PrintTo(const CombineSummary& summary, std::ostream* os);
void PrintTo(const ScanReport& report, std::ostream* os);
}  // namespace duomatch
