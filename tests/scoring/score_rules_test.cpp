// Points for destroyed pieces, the running scores of the two seats and the special-colour
// burst.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs_manager.h"
#include "host/game_event_handler.h"
#include "host/records.h"
#include "match/player.h"
#include "scoring_fixture.h"
#include "support/event_test_hook.h"

namespace duomatch {
namespace {

using testing::ScoringFixture;

// One table row: point values, pieces on the board, announced matches and the destruction report,
// followed by the expected results.
struct BatchCase {
  std::string name;
  // Points for a piece whose colour differs from scc.
  std::int32_t nlsc;
  // Points for a piece whose colour equals scc.
  std::int32_t spsc;
  // The special colour; destroying matched pieces of this colour also sets off the burst.
  std::int32_t scc;
  std::vector<std::int32_t> colors;  // the board's pieces
  // Announced matches, each as indices into the pieces.
  std::vector<std::vector<int>> matches;
  std::vector<int> destroyed;  // the report, as indices (repeats allowed)
  std::int32_t points;
  // Distinct pieces in the report, so a repeated index counts once.
  std::int32_t destroyCount;
  bool burst;
  // Announced matches still waiting for a batch to score them.
  std::size_t unscored = 0;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name on a failure
// instead of the raw bytes.
std::ostream& operator<<(std::ostream& out, const BatchCase& c) {
  return out << c.name;
}

class BatchScoring : public ScoringFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchScoring, EarnsThePieceValuesOfTheDistinctPieces) {
  const BatchCase& c = GetParam();
  GTI gti;
  gti.data.nlsc = c.nlsc;
  gti.data.spsc = c.spsc;
  gti.data.scc = c.scc;
  // The values reach the scoring through this event, so it has to be raised before the batch is
  // reported.
  engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, gti);

  std::vector<Item*> pieces;
  for (std::size_t i = 0; i < c.colors.size(); ++i)
    pieces.push_back(&Piece(c.colors[i], {0.5f * static_cast<float>(i), 0, 0}));
  for (const auto& indices : c.matches) {
    std::vector<Item*> items;
    for (int i : indices)
      items.push_back(pieces.at(i));
    ItemEvents::RaiseCombineFound(Match(items));
  }
  std::vector<Item*> report;
  for (int i : c.destroyed)
    report.push_back(pieces.at(i));
  ItemEvents::RaiseItemsDestroyed(report);

  EXPECT_EQ(scoring_->myLocalScore, c.points);
  // The player object carries the same running score and must agree with the scoring object.
  EXPECT_EQ(me().localScore, c.points);
  EXPECT_EQ(scoring_->opponentLocalScore, 0);
  EXPECT_EQ(scoring_->destroyCount, c.destroyCount);
  // A scored batch clears the announced matches, so what is left here was never scored.
  EXPECT_EQ(scoring_->combines.size(), c.unscored);
  // The burst's sound starts a frame after the report, so it cannot be counted at once.
  RunSeconds(0.1);
  EXPECT_EQ(sound_.Count("strippedExplosion"), c.burst ? 1 : 0);
}

// In CrossingMatchesShareAPiece, piece 1 is in both matches and twice in the report but scores
// once: 5 pieces * 2 = 10. MixedColours gives 3 * 4 + 3 * 2 = 18. In
// EveryListedPieceScoresNotOnlyMatchedOnes, the fourth piece is in no match, yet it adds its
// special value: 3 * 1 + 3 = 6, and it sets off the burst. EmptyReport leaves its match waiting,
// so one stays unscored. An announced empty match is not recorded at all, so the pieces reported
// after it earn nothing but still count as destroyed.
INSTANTIATE_TEST_SUITE_P(
    Batches, BatchScoring,
    ::testing::Values(
        BatchCase{"ThreeOrdinary", 1, 3, 0, {1, 1, 1}, {{0, 1, 2}}, {0, 1, 2}, 3, 3, false},
        BatchCase{"ThreeSpecial", 1, 5, 2, {2, 2, 2}, {{0, 1, 2}}, {0, 1, 2}, 15, 3, true},
        BatchCase{"CrossingMatchesShareAPiece",
                  2,
                  3,
                  0,
                  {1, 1, 1, 1, 1},
                  {{0, 1, 2}, {3, 1, 4}},
                  {0, 1, 2, 3, 1, 4},
                  10,
                  5,
                  false},
        BatchCase{"MixedColours",
                  2,
                  4,
                  3,
                  {3, 3, 3, 1, 1, 1},
                  {{0, 1, 2}, {3, 4, 5}},
                  {0, 1, 2, 3, 4, 5},
                  18,
                  6,
                  true},
        BatchCase{"EveryListedPieceScoresNotOnlyMatchedOnes",
                  1,
                  3,
                  0,
                  {2, 2, 2, 0},
                  {{0, 1, 2}},
                  {0, 1, 2, 3},
                  6,
                  4,
                  true},
        BatchCase{"NoAnnouncedMatchEarnsNothing", 1, 3, 0, {1, 1, 1}, {}, {0, 1, 2}, 0, 3, false},
        BatchCase{"EmptyReport", 1, 3, 0, {1, 1, 1}, {{0, 1, 2}}, {}, 0, 0, false, 1},
        BatchCase{
            "AnnouncedEmptyMatchIsIgnored", 1, 3, 0, {1, 1, 1}, {{}}, {0, 1, 2}, 0, 3, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScoringFixture, TheOpponentsReplayedMoveScoresForTheOpponent) {
  SetTurn(1);
  const std::vector<Item*> pieces = Pieces({1, 1, 1});
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  EXPECT_EQ(scoring_->opponentLocalScore, 3);
  EXPECT_EQ(opponent().localScore, 3);
  EXPECT_EQ(scoring_->myLocalScore, 0);
  EXPECT_EQ(me().localScore, 0);
}

TEST_F(ScoringFixture, TheServerScoreIsTheBaseOfTheNextPoints) {
  me().SetScore(40);
  opponent().SetScore(25);
  // The event makes the scoring take over the player's score as its running score, replacing what
  // it had counted itself.
  engine::EventTestHook::Raise(GameEventHandler::onScoreReceived, me());
  engine::EventTestHook::Raise(GameEventHandler::onScoreReceived, opponent());
  EXPECT_EQ(scoring_->myLocalScore, 40);
  EXPECT_EQ(scoring_->opponentLocalScore, 25);
  EXPECT_EQ(me().localScore, 40);
  EXPECT_EQ(opponent().localScore, 25);

  const std::vector<Item*> pieces = Pieces({1, 1, 1});
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  // 40 from the server plus three ordinary pieces at 1 point each.
  EXPECT_EQ(scoring_->myLocalScore, 43);
  EXPECT_EQ(me().localScore, 43);
}

TEST_F(ScoringFixture, ABatchScoresTheMatchesAnnouncedSinceTheLastBatchOnly) {
  const std::vector<Item*> first = Pieces({1, 1, 1});
  ItemEvents::RaiseCombineFound(Match(first));
  ItemEvents::RaiseItemsDestroyed(first);
  // Reported again without a new announcement: counted for the effects, not scored.
  ItemEvents::RaiseItemsDestroyed(first);
  EXPECT_EQ(scoring_->myLocalScore, 3);
  // Each report sets the count anew instead of adding to it, so two reports of three pieces leave
  // 3 and not 6.
  EXPECT_EQ(scoring_->destroyCount, 3);
}

TEST_F(ScoringFixture, AMatchFoundAgainScoresOnceButTheSamePooledPiecesMatchingAfreshScoreAgain) {
  const std::vector<Item*> pieces = Pieces({2, 2, 2});
  // Found on two passes before it is destroyed: recorded and scored once.
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  EXPECT_EQ(scoring_->myLocalScore, 3);
  // The same pieces come back from the pool (same ids, same order) and match again in a
  // later refill step of the turn: a new match, scored again.
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  // A repeat is recognised only among matches still waiting for a batch. The first batch cleared
  // that record, so the same pieces add another 3.
  EXPECT_EQ(scoring_->myLocalScore, 6);
}

class SpecialBurst : public ScoringFixture {};

TEST_F(SpecialBurst, PlaysAtTheMiddleSpecialPieceAndResetsTheBurstRecord) {
  scoring_->specialCandyColor = 2;
  // Piece 1 has an ordinary colour and lies between the special ones; it is reported destroyed but
  // belongs to no match.
  std::vector<Item*> pieces = {&Piece(2, {0, 0, 5}), &Piece(1, {1, 0, 5}), &Piece(2, {2, 0, 5}),
                               &Piece(2, {3, 3, 5})};
  ItemEvents::RaiseCombineFound(Match({pieces[0], pieces[2], pieces[3]}));
  // Matches of the special colour are counted when they are announced, before any piece is
  // reported destroyed.
  EXPECT_EQ(scoring_->specialCombineCount, 1);
  ItemEvents::RaiseItemsDestroyed(pieces);

  // The special pieces are 0, 2 and 3; the middle one of those is piece 2.
  engine::GameObject* burst = nullptr;
  // The burst comes from the object pool, so it is found as the active pooled object with that
  // key.
  for (const auto& entry : pool_->pooledObjects) {
    if (entry.key == "SpecialCandyBurst" && entry.object && entry.object->activeSelf())
      burst = entry.object.get();
  }
  ASSERT_NE(burst, nullptr);
  // x and y come from the piece, but z is 1 and not the piece's own 5.
  EXPECT_EQ(burst->transform().position(), (engine::Vec3{2, 0, 1}));
  // Both records must be empty again, or the next batch would place its burst using pieces from
  // this one.
  EXPECT_TRUE(scoring_->specialCandies.empty());
  EXPECT_EQ(scoring_->specialCombineCount, 0);
  // The sound follows after a frame.
  EXPECT_EQ(sound_.Count("strippedExplosion"), 0);
  Frames(2);
  EXPECT_EQ(sound_.Count("strippedExplosion"), 1);
}

TEST_F(SpecialBurst, WithTheSoundSwitchedOffNoClipPlays) {
  PrefsManager::SetBool(PrefsManager::SOUND_KEY, false);
  scoring_->specialCandyColor = 2;
  const std::vector<Item*> pieces = Pieces({2, 2, 2});
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  // One frame more than the test above needs to hear the clip, so a count of 0 means it was
  // suppressed and is not merely late.
  Frames(3);
  EXPECT_EQ(sound_.Count("strippedExplosion"), 0);
  // Three special pieces at 3 points each; the sound setting has no effect on the score.
  EXPECT_EQ(scoring_->myLocalScore, 9);
}

TEST_F(SpecialBurst, StillScoresWhenThePoolHasNoBurstLeft) {
  // Growth is switched off first, since a pool that could expand would keep handing out objects
  // and the loop below would not end.
  for (ObjectPoolItem& entry : pool_->itemsToPool) {
    if (entry.objectToPool.name == "SpecialCandyBurst")
      entry.shouldExpand = false;
  }
  // Takes bursts out of the pool until it has none left to give.
  while (pool_->GetPooledObject("SpecialCandyBurst", nullptr, true, false) != nullptr) {
  }
  scoring_->specialCandyColor = 2;
  const std::vector<Item*> pieces = Pieces({2, 2, 2});
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  // Points, the reset of the record and the sound must not depend on getting a burst object.
  EXPECT_EQ(scoring_->myLocalScore, 9);
  EXPECT_TRUE(scoring_->specialCandies.empty());
  Frames(2);
  EXPECT_EQ(sound_.Count("strippedExplosion"), 1);
}

}  // namespace
}  // namespace duomatch
