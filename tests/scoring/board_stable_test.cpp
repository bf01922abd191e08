// Whether the board is at rest, followed over virtual time while destruction effects end
// one after the other.

#include <gtest/gtest.h>

#include <vector>

#include "board/field_board.h"
#include "engine/scene.h"
#include "engine/task.h"
#include "match/candy_board.h"
#include "scoring_fixture.h"
#include "support/event_test_hook.h"

namespace duomatch {
namespace {

using testing::ScoringFixture;

// Stands in for one piece's destruction effect: ends after `seconds` of game time.
engine::Task EffectEndingAfter(double seconds) {
  co_await engine::WaitForSeconds(seconds);
  ItemEvents::RaisePostItemsDestroyed();
}

class BoardStable : public ScoringFixture {
 protected:
  // Reports `pieces` destroyed and starts one effect per entry of `durations`.
  void Destroy(const std::vector<Item*>& pieces, const std::vector<double>& durations) {
    ItemEvents::RaiseCombineFound(Match(pieces));
    ItemEvents::RaiseItemsDestroyed(pieces);
    for (double seconds : durations)
      scene_->StartTask(EffectEndingAfter(seconds));
  }
};

TEST_F(BoardStable, OnlyOnceEveryReportedEffectHasEnded) {
  ASSERT_TRUE(scoring_->IsBoardStable());
  Destroy(Pieces({1, 1, 1, 1}), {0.35, 0.35, 0.65, 1.05});
  EXPECT_FALSE(scoring_->IsBoardStable());
  RunSeconds(0.5);
  EXPECT_FALSE(scoring_->IsBoardStable());
  EXPECT_EQ(scoring_->destroyCount, 2);
  RunSeconds(0.3);
  EXPECT_FALSE(scoring_->IsBoardStable());
  RunSeconds(0.4);
  EXPECT_TRUE(scoring_->IsBoardStable());
}

TEST_F(BoardStable, FourReportedAndThreeEndedStaysBusy) {
  Destroy(Pieces({1, 1, 1, 1}), {0.35, 0.35, 0.35});
  RunSeconds(5);
  EXPECT_FALSE(scoring_->IsBoardStable());
  EXPECT_EQ(scoring_->destroyCount, 1);
}

TEST_F(BoardStable, DuplicatesInTheReportExpectOneEffectEach) {
  const std::vector<Item*> pieces = Pieces({1, 1, 1});
  std::vector<Item*> report = pieces;
  report.push_back(pieces[1]);
  ItemEvents::RaiseItemsDestroyed(report);
  for (int i = 0; i < 3; ++i)
    scene_->StartTask(EffectEndingAfter(0.35));
  RunSeconds(0.5);
  EXPECT_TRUE(scoring_->IsBoardStable());
}

TEST_F(BoardStable, FallingPiecesAndABlockedDragKeepItBusy) {
  engine::EventTestHook::Raise(FieldBoard::OnCandiesFallingStateChanged, true);
  EXPECT_FALSE(scoring_->IsBoardStable());
  engine::EventTestHook::Raise(FieldBoard::OnCandiesFallingStateChanged, false);
  EXPECT_TRUE(scoring_->IsBoardStable());
  objects_.candyBoard->dragBlocked = true;
  EXPECT_FALSE(scoring_->IsBoardStable());
  objects_.candyBoard->dragBlocked = false;
  EXPECT_TRUE(scoring_->IsBoardStable());
}

TEST_F(BoardStable, MoreEndedEffectsThanReportedPiecesDoNotHoldTheBoard) {
  // For instance an effect of a piece destroyed outside any report; waiting for the
  // count to come back to 0 would hold every event task that waits for a quiet board.
  Destroy(Pieces({1, 1, 1}), {0.35, 0.35, 0.35, 0.4});
  RunSeconds(0.5);
  EXPECT_EQ(scoring_->destroyCount, -1);
  EXPECT_TRUE(scoring_->IsBoardStable());
  // The next report counts afresh.
  Destroy(Pieces({2, 2, 2}), {});
  EXPECT_FALSE(scoring_->IsBoardStable());
}

}  // namespace
}  // namespace duomatch
