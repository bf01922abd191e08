// The per-turn sequence of matches, the per-destruction run record and the queries the
// destruction effects ask.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/game_event_handler.h"
#include "items/color_component.h"
#include "match/candy_board.h"
#include "scoring_fixture.h"
#include "support/event_test_hook.h"

namespace duomatch {
namespace {

using testing::ScoringFixture;

class Sequence : public ScoringFixture {};

// A match is known by its list of pieces: the same objects in the same order. The second report
// turns the run from 3 by 1 into 1 by 3 and still adds nothing to either list.
TEST_F(Sequence, AMatchFoundAgainWithItsPiecesInOrderIsRecordedOnce) {
  const std::vector<Item*> pieces = Pieces({1, 1, 1});
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseCombineFound(Match(pieces, 1, 3));  // extents are not compared
  EXPECT_EQ(scoring_->GetSequenceCount(), 1);
  EXPECT_EQ(scoring_->combines.size(), 1u);
  EXPECT_TRUE(log_.sink().Contains(engine::LogLevel::Debug, "Combine Existing Combine True"));
}

// Each match differs from the first in one respect: the second reverses it, the third has it as a
// prefix but is longer, and the fourth has the same size with other pieces. A comparison by set,
// by prefix or by size alone would give fewer than four.
TEST_F(Sequence, OrderSizeAndIdentityMakeAMatchNew) {
  const std::vector<Item*> pieces = Pieces({1, 1, 1, 1});
  ItemEvents::RaiseCombineFound(Match({pieces[0], pieces[1], pieces[2]}));
  ItemEvents::RaiseCombineFound(Match({pieces[2], pieces[1], pieces[0]}));
  ItemEvents::RaiseCombineFound(Match({pieces[0], pieces[1], pieces[2], pieces[3]}));
  ItemEvents::RaiseCombineFound(Match({pieces[1], pieces[2], pieces[3]}));
  EXPECT_EQ(scoring_->GetSequenceCount(), 4);
}

TEST_F(Sequence, AMatchWithoutPiecesIsIgnored) {
  ItemEvents::RaiseCombineFound(Match({}));
  EXPECT_EQ(scoring_->GetSequenceCount(), 0);
  EXPECT_TRUE(scoring_->combines.empty());
}

TEST_F(Sequence, ATurnStartEmptiesTheSequenceButNotTheUnscoredMatches) {
  // Every pass takes fresh pieces, so equal colours still make three separate matches.
  for (int i = 0; i < 3; ++i)
    ItemEvents::RaiseCombineFound(Match(Pieces({1, 1, 1})));
  engine::EventTestHook::Raise(GameEventHandler::OnNewTurnBegin);
  EXPECT_EQ(scoring_->GetSequenceCount(), 0);
  EXPECT_EQ(scoring_->combines.size(), 3u);
  // So the sequence animation needs four new matches within one turn.
  ItemEvents::RaiseCombineFound(Match(Pieces({2, 2, 2})));
  // The count restarts from the turn, not from the matches still waiting in combines: three are
  // left over from before, yet the sequence holds one.
  EXPECT_EQ(scoring_->GetSequenceCount(), 1);
}

TEST_F(Sequence, NewMatchesOfTheSpecialColourAreCounted) {
  scoring_->specialCandyColor = 3;
  const std::vector<Item*> special = Pieces({3, 3, 3});
  ItemEvents::RaiseCombineFound(Match(special));
  ItemEvents::RaiseCombineFound(Match(special));            // not new
  ItemEvents::RaiseCombineFound(Match(Pieces({1, 3, 3})));  // first piece decides
  // Of the three reports one counts: the repeat is already known, and the last match starts with
  // colour 1 although two of its pieces have colour 3.
  EXPECT_EQ(scoring_->specialCombineCount, 1);
}

struct RunCase {
  std::string name;
  std::int32_t hCount;
  std::int32_t vCount;
  bool horizontal;
  bool vertical;
};

// Lets GoogleTest print the case name in a failure instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RunCase& c) {
  return out << c.name;
}

class CheckSequencing : public ScoringFixture, public ::testing::WithParamInterface<RunCase> {};

// A direction is recorded from a run length of 3 up, and under the piece at index size / 2, here 5
// / 2 = 2. The lengths are passed in separately from the pieces, so all cases can share the same
// five.
TEST_P(CheckSequencing, RecordsTheMiddlePieceByRunDirection) {
  const RunCase& c = GetParam();
  const std::vector<Item*> pieces = Pieces({2, 2, 2, 2, 2});
  scoring_->CheckSequencing(Match(pieces, c.hCount, c.vCount));
  const Item& middle = *pieces[2];
  EXPECT_EQ(scoring_->GetHorizontalSeqID(middle), c.horizontal);
  EXPECT_EQ(scoring_->GetVerticalSeqID(middle), c.vertical);
  EXPECT_FALSE(scoring_->GetHorizontalSeqID(*pieces[1]));
  EXPECT_FALSE(scoring_->GetVerticalSeqID(*pieces[3]));
  // The colour is counted once per match, not per piece, and even in the 2 by 2 case that records
  // no direction.
  EXPECT_EQ(scoring_->combineColors[2], 1);
}

// The lambda turns each name into part of the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Runs, CheckSequencing,
                         ::testing::Values(RunCase{"Row", 3, 1, true, false},
                                           RunCase{"Column", 1, 4, false, true},
                                           RunCase{"Cross", 3, 3, true, true},
                                           RunCase{"ShortOfThree", 2, 2, false, false}),
                         [](const auto& info) { return info.param.name; });

class RunRecord : public ScoringFixture {
 protected:
  // Announces and destroys one row match of three pieces of `color`.
  std::vector<Item*> ScoreRow(std::int32_t color) {
    std::vector<Item*> pieces = Pieces({color, color, color});
    ItemEvents::RaiseCombineFound(Match(pieces));
    // Sets the number of ended effects to wait for, one for each destroyed piece, so a row leaves
    // three outstanding.
    ItemEvents::RaiseItemsDestroyed(pieces);
    return pieces;
  }
};

// isPlus goes by the colour's counter and not by the piece: first[0] was in one match only, yet
// becomes plus when other pieces of colour 1 score the second.
TEST_F(RunRecord, AColourIsPlusOnceItScoredTwoMatches) {
  const std::vector<Item*> first = ScoreRow(1);
  EXPECT_FALSE(scoring_->isPlus(*first[0]));
  ScoreRow(1);
  EXPECT_TRUE(scoring_->isPlus(*first[0]));
  EXPECT_FALSE(scoring_->isPlus(Piece(2)));
}

TEST_F(RunRecord, TheLastEndedEffectClearsIt) {
  const std::vector<Item*> pieces = ScoreRow(1);
  ASSERT_TRUE(scoring_->GetHorizontalSeqID(*pieces[1]));
  ItemEvents::RaisePostItemsDestroyed();
  ItemEvents::RaisePostItemsDestroyed();
  // Two of the three effects have ended, so the record must still stand for the one that may yet
  // ask. The third takes the count to zero and clears the run ids and colour counters together.
  EXPECT_TRUE(scoring_->GetHorizontalSeqID(*pieces[1]));
  EXPECT_EQ(scoring_->combineColors[1], 1);
  ItemEvents::RaisePostItemsDestroyed();
  EXPECT_FALSE(scoring_->GetHorizontalSeqID(*pieces[1]));
  EXPECT_EQ(scoring_->combineColors, (std::array<std::int32_t, 5>{}));
  EXPECT_TRUE(
      log_.sink().Contains(engine::LogLevel::Debug, "Post Destroy Called is FindMatches False"));
}

TEST_F(RunRecord, AnEmptyReportZeroesTheCountAndLaterEffectsTakeItBelow) {
  ScoreRow(1);
  // An empty list resets the count at once, without waiting for the effects of the row before it.
  ItemEvents::RaiseItemsDestroyed({});
  EXPECT_EQ(scoring_->destroyCount, 0);
  // A record made after the empty report is cleared again by the next ended effect.
  scoring_->CheckSequencing(Match(Pieces({2, 2, 2})));
  ItemEvents::RaisePostItemsDestroyed();
  // The count goes from 0 to -1 and the record is cleared all the same, so the condition for
  // clearing has to cover values below zero. A test for exactly zero would leave the colour 2
  // entry behind.
  EXPECT_EQ(scoring_->destroyCount, -1);
  EXPECT_EQ(scoring_->combineColors[2], 0);
  EXPECT_TRUE(scoring_->verticalIDs.empty());
  EXPECT_TRUE(scoring_->horizontalIDs.empty());
}

TEST_F(RunRecord, ColoursOutsideTheCountersAreNotCounted) {
  // The placeholder colour 4 has a counter; other values are no colour (a piece without
  // a colour component reports its object hash).
  const auto withColor = [this](std::int32_t color) {
    // Pieces start with the valid colour 0 and get the wanted one written straight into the
    // component, past SetColor.
    std::vector<Item*> pieces = Pieces({0, 0, 0});
    for (Item* piece : pieces)
      piece->colorableComponent->color = color;
    return pieces;
  };
  scoring_->CheckSequencing(Match(withColor(4)));
  const std::vector<Item*> noColor = withColor(9);
  scoring_->CheckSequencing(Match(noColor));
  // Reported twice on purpose: two matches would make a counted colour plus, so the isPlus check
  // below has something to refute.
  scoring_->CheckSequencing(Match(noColor));
  scoring_->CheckSequencing(Match(withColor(-1)));
  // Valid indices run from 0 to 4. Colour 4 fills the last slot, while 9 and -1 must neither be
  // counted nor write outside the array.
  EXPECT_EQ(scoring_->combineColors, (std::array<std::int32_t, 5>{0, 0, 0, 0, 1}));
  EXPECT_FALSE(scoring_->isPlus(*noColor[0]));
}

class Sequence5 : public ScoringFixture {};

TEST_F(Sequence5, RestartsTheParticleAndPlaysTheStar) {
  int shakes = 0;
  scoring_->shakeCamera = [&shakes] { ++shakes; };
  engine::GameObject& particle = *scoring_->sequence5Particle.get();
  int enables = 0;
  struct Probe : engine::Component {
    int* count = nullptr;
    void OnEnable() override {
      // AddComponent may enable the probe before count is assigned. The null check leaves such a
      // call out, so enables covers just what happens afterwards.
      if (count != nullptr)
        ++*count;
    }
  };
  particle.AddComponent<Probe>().count = &enables;
  scoring_->ActivateSequence5Animation();
  // One OnEnable during the call shows that the object was switched on anew and not merely left
  // active.
  EXPECT_EQ(enables, 1);
  EXPECT_TRUE(particle.activeSelf());
  EXPECT_EQ(shakes, 1);
  // Fatal, because the next check indexes the first entry.
  ASSERT_EQ(sound_.OneShots().size(), 1u);
  EXPECT_EQ(sound_.OneShots()[0],
            (engine::RecordingSoundPlayer::OneShot{"star", engine::ClipPick::First}));
}

}  // namespace
}  // namespace duomatch
