#pragma once
// The match scene with a small board from rows of colour digits, a recording sound player
// and frames of a chosen length: the fixture of the swap and the touch-input tests.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/sound.h"
#include "support/event_fixture.h"

namespace duomatch {
class Square;
}

namespace duomatch::testing {

// Rows from the top, one colour digit per square; no run of three, so the start-up
// clean-up leaves it alone. Swapping (2, 1) and (3, 1) makes 0 0 0 in row 1; swapping
// (0, 2) and (1, 2) makes nothing.
inline const std::vector<std::string> kSwapBoard = {"1231", "0010", "2323", "3132"};

// One "sendUserMovedEventToServer" call: dragged square number, then the swapped one.
using MoveReport = std::pair<std::int32_t, std::int32_t>;

class SwapFixture : public EventTaskTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new match scene (with the presentation), parameters sent, no table yet.
  void NewScene();
  // A new scene with `rows` on the turn of seat `nt`.
  void FreshBoard(std::int32_t nt = 0, const std::vector<std::string>& rows = kSwapBoard);

  // Table info with `rows` as the level, then the turn to seat `nt` (0 is the local one).
  void StartBoard(const std::vector<std::string>& rows = kSwapBoard, std::int32_t nt = 0);
  void TurnTo(std::int32_t nt);

  // Frames of `dt` seconds with the virtual clock moving along.
  void Run(int count, double dt);
  // Frames of `dt` until `done` holds, at most `maxFrames`; false when it never did.
  bool RunUntil(const std::function<bool()>& done, double dt = 1.0 / 60, int maxFrames = 600);

  Square& SquareAt(int col, int row) const;
  std::int32_t Number(int col, int row) const;
  std::vector<MoveReport> MoveReports() const;
  // Where a piece on (col, row) rests: the square's position at the resting depth.
  engine::Vec3 RestOn(int col, int row) const;

  engine::RecordingSoundPlayer sounds_;
};

}  // namespace duomatch::testing
