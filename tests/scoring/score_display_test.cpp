// The flying points: the pooled labels, the flight to the scoring seat's holder, the
// displayed score after the bounce, and what happens when no label can fly.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"
#include "match/player.h"
#include "scoring_fixture.h"

namespace duomatch {
namespace {

using testing::ScoringFixture;

class ScoreDisplay : public ScoringFixture {
 protected:
  // Announces a match and then reports its pieces destroyed. The order matters, since a report
  // with no announced match before it earns nothing. A row of an ordinary colour is worth 3 points
  // here.
  std::vector<Item*> ScoreRow(std::int32_t color = 1) {
    std::vector<Item*> pieces = Pieces({color, color, color});
    ItemEvents::RaiseCombineFound(Match(pieces));
    ItemEvents::RaiseItemsDestroyed(pieces);
    return pieces;
  }
  // A label counts as flying while its background is shown; empty entries are skipped.
  int FlyingLabels() const {
    return static_cast<int>(
        std::count_if(scoring_->scoreViews.begin(), scoring_->scoreViews.end(),
                      [](const auto& view) { return view && !view->IsBackgroundHidden(); }));
  }
  std::size_t Trails() const { return scoring_->TrailHolder->children().size(); }
};

TEST_F(ScoreDisplay, FifteenLabelsWaitHiddenUnderTheScoring) {
  ASSERT_EQ(scoring_->scoreViews.size(), 15u);
  for (const auto& view : scoring_->scoreViews) {
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsBackgroundHidden());
    EXPECT_EQ(view->gameObject().parent(), &scoring_->gameObject());
  }
}

TEST_F(ScoreDisplay, PointsFlyToTheMoversHolderAndThenShowOnThePanel) {
  ScoreRow();
  ASSERT_EQ(FlyingLabels(), 1);
  // The first free label in the list is used, so a lone flight is always the front one.
  const ScoreView& label = *scoring_->scoreViews.front();
  EXPECT_EQ(label.scoreText->text, "+3");
  EXPECT_EQ(Trails(), 1u);
  // The times add up: at 0.3 s the label is in flight, at 1.1 s it has arrived and the holder
  // shows the points, and at 3.1 s they are on the panel.
  RunSeconds(0.3);
  EXPECT_EQ(me().score(), 0);  // not before the bounce
  EXPECT_EQ(myHolder_->score, 0);

  RunSeconds(0.8);  // arrived: the holder bounces with the points
  EXPECT_EQ(FlyingLabels(), 0);
  EXPECT_EQ(label.transform().position(), myHolder_->transform().position());
  EXPECT_EQ(myHolder_->score, 3);

  RunSeconds(2);
  EXPECT_EQ(me().score(), 3);
  EXPECT_EQ(opponent().score(), 0);
  EXPECT_EQ(myHolder_->score, 0);  // shrunk back
  EXPECT_EQ(Trails(), 0u);         // the trail removed itself after arriving
}

TEST_F(ScoreDisplay, TheMiddlePieceOfTheLastMatchIsWhereThePointsStart) {
  const std::vector<Item*> first = {&Piece(1, {-2, 1, 0}), &Piece(1, {-2, 0, 0}),
                                    &Piece(1, {-2, -1, 0})};
  const std::vector<Item*> second = {&Piece(2, {0, 2, 0}), &Piece(2, {1, 2, 0}),
                                     &Piece(2, {2, 2, 0})};
  ItemEvents::RaiseCombineFound(Match(first, 1, 3));
  ItemEvents::RaiseCombineFound(Match(second));
  // One report holds both matches, with the last announced one at the end. Its middle piece is at
  // (1, 2, 0), whereas the middle of the whole report would be (0, 2, 0).
  std::vector<Item*> report = first;
  report.insert(report.end(), second.begin(), second.end());
  ItemEvents::RaiseItemsDestroyed(report);
  ASSERT_EQ(Trails(), 1u);
  EXPECT_EQ(scoring_->TrailHolder->children()[0]->transform().position(), (engine::Vec3{1, 2, 0}));
}

TEST_F(ScoreDisplay, TheOpponentsPointsGoToTheOpponentsPanel) {
  // Set before the row is scored, because points go to the seat whose turn it is.
  SetTurn(1);
  ScoreRow();
  RunSeconds(3);
  EXPECT_EQ(opponent().score(), 3);
  EXPECT_EQ(me().score(), 0);
}

TEST_F(ScoreDisplay, WithEveryLabelInFlightThePointsCountButNothingMoreFlies) {
  // No time runs between the rows, so no label lands and becomes free again.
  for (int i = 0; i < 15; ++i)
    ScoreRow();
  ASSERT_EQ(FlyingLabels(), 15);
  SetTurn(1);
  ScoreRow();
  // The running score is updated at once and needs no label; the panel's score changes when a
  // flight arrives.
  EXPECT_EQ(scoring_->opponentLocalScore, 3);
  EXPECT_EQ(FlyingLabels(), 15);
  RunSeconds(4);
  // Fifteen flights of 3 points each.
  EXPECT_EQ(me().score(), 45);
  EXPECT_EQ(opponent().score(), 0);  // left to the next server score
  EXPECT_EQ(Trails(), 0u);
}

TEST_F(ScoreDisplay, ALabelOutOfViewDoesNotFly) {
  // The labels are children of the scoring object, so moving it takes them all out of view.
  scoring_->transform().SetPosition({-5000, -5000, 0});
  ScoreRow();
  EXPECT_EQ(FlyingLabels(), 0);
  EXPECT_EQ(scoring_->myLocalScore, 3);
  RunSeconds(3);
  EXPECT_EQ(me().score(), 0);
  EXPECT_EQ(Trails(), 0u);  // not left behind at the board
}

TEST_F(ScoreDisplay, ABurstMakesTheBoltPlayItsScaleEffectOnArrival) {
  scoring_->specialCandyColor = 2;
  engine::GameObject& boltBackground = bolt_->bg->gameObject();
  ScoreRow(1);
  // Long enough for the ordinary row to arrive, which shows that its arrival leaves the bolt
  // still.
  RunSeconds(1);
  EXPECT_FALSE(scene_->tweens().IsTweening(boltBackground));
  ScoreRow(2);
  RunSeconds(0.3);
  EXPECT_FALSE(scene_->tweens().IsTweening(boltBackground));
  // Now 0.9 s after the special row was scored: its points have arrived and the bolt's tween is
  // still running.
  RunSeconds(0.6);
  EXPECT_TRUE(scene_->tweens().IsTweening(boltBackground));
}

}  // namespace
}  // namespace duomatch
