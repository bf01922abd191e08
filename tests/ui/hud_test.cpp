/*
 * Checks the heads-up display: the moves-left label, tint, loading overlay, turn clock and
 * caption, entry slide, game-over nudge and prize panel. A test changes state through a player, a
 * raised event or a direct call, moves simulated time on with Frames or Seconds, then reads
 * labels, scales and positions. Time does not pass by itself, so a check placed before the next
 * Frames or Seconds sees only what the call did at once. Loops whose rows would disturb each other
 * call Rebuild first, and tests that need a running match start a table before they touch the
 * players.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "board/game_properties.h"
#include "clock/turn_timer.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"
#include "host/records.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "scoring/score_manager.h"
#include "support/event_test_hook.h"
#include "ui/hud_fixture.h"
#include "ui/nudge_controller.h"
#include "ui/prize_pool_view.h"
#include "ui/rect_lerper.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::HudTest;
using testing::TableInfo;

// The accessors look the objects up in the fixture on each call, so a loop that calls Rebuild
// keeps reading what the fixture holds at that moment and no reference goes stale between rows.
class HudManagerTest : public HudTest {
 protected:
  UIManager& hud() const { return *objects_.uiManager; }
  NudgeController& nudges() const { return *hud_.nudgeController; }
  // Reads the x scale alone, which is enough to tell a hidden nudge (0) from a fully grown one
  // (1).
  float LargeNudgeScale() const {
    return nudges().rectLerper->_rectTransform->transform().localScale.x;
  }
};

TEST_F(HudManagerTest, MovesLeftFollowTheLocalPlayerOnly) {
  struct Case {
    const char* name;
    std::int32_t total;
    std::int32_t mine;
    std::int32_t theirs;
    std::string shown;
  };
  // Expected values are total minus own moves, 40 - 12 = 28. In the second row the opponent's 30
  // moves would give 10 if they replaced the local count, so a wrong source shows up.
  const Case cases[] = {
      {"40 moves, 12 made", 40, 12, 0, "28"},
      {"the opponent's moves change nothing", 40, 12, 30, "28"},
      {"all made", 10, 10, 3, "0"},
  };
  for (const Case& c : cases) {
    Rebuild(1080, 1920);
    ASSERT_TRUE(StartTable(TableInfo(9, c.total))) << c.name;
    // The full total must stand before anyone has moved; otherwise a label filled in only by the
    // first move would go unnoticed.
    EXPECT_EQ(hud().moves_left, std::to_string(c.total)) << c.name;
    player(0).SetMoveCount(c.mine);
    // The opponent's count is set last, so a label that simply follows the latest notification
    // ends on the wrong number.
    player(1).SetMoveCount(c.theirs);
    EXPECT_EQ(hud().moves_left, c.shown) << c.name;
    EXPECT_EQ(hud().movesLeftLabel->text, c.shown) << c.name;
  }
}

TEST_F(HudManagerTest, TintEasesATenthOfTheWayPerFrameTowardsItsAlpha) {
  engine::Image& tint = *hud().tint;
  EXPECT_EQ(tint.color.a, 0);
  hud().ShowTint(true);
  // ShowTint sets the alpha to aim for, held in tintColor; the picture's own alpha moves only as
  // frames pass.
  EXPECT_FLOAT_EQ(hud().tintColor.a, 0.35f);
  Frames(1);
  // One frame covers a tenth of the distance from 0 to 0.35, which is 0.035. The remainder shrinks
  // by a factor of 0.9 per frame, so it takes 56 frames to come within 0.001, and the later checks
  // need a tolerance.
  EXPECT_FLOAT_EQ(tint.color.a, 0.035f);
  Seconds(2);
  EXPECT_NEAR(tint.color.a, 0.35f, 0.001f);
  hud().ShowTint(false);
  Seconds(2);
  EXPECT_NEAR(tint.color.a, 0, 0.001f);
}

TEST_F(HudManagerTest, LoadingOverlayShowsItsText) {
  hud().ShowLoadingMenu(true, "Please wait...");
  EXPECT_TRUE(hud().loadingMenu->activeSelf());
  EXPECT_EQ(hud().loadingLabel->text, "Please wait...");
  // Hiding is judged by the object and by the flag; what the label then holds is left open.
  hud().ShowLoadingMenu(false, "");
  EXPECT_FALSE(hud().loadingMenu->activeSelf());
  EXPECT_FALSE(hud().loadingMenuShown);
}

TEST_F(HudManagerTest, TheClockIsShownButNeverHiddenHereAndTheCaptionFollowsIt) {
  hud().UpdateTimer(15, 0, true, true);
  EXPECT_TRUE(objects_.turnTimer->shown);
  Seconds(0.5);
  EXPECT_NEAR(nudges().turnNudge->color.a, 1, 0.001f);
  EXPECT_FALSE(objects_.turnTimer->txt->text.empty());
  hud().ShowTurnTimer(false, true);
  // Hiding leaves the shown flag set and only empties the text, so the flag alone does not tell
  // whether a time is on display.
  EXPECT_TRUE(objects_.turnTimer->shown);
  EXPECT_TRUE(objects_.turnTimer->txt->text.empty());
  Seconds(0.3);
  EXPECT_NEAR(nudges().turnNudge->color.a, 0, 0.001f);
}

TEST_F(HudManagerTest, TheHudSlidesInAtStartAndTheBoardWaitsForIt) {
  // SetUp ran the controller's start: the panels are on their way in.
  EXPECT_FALSE(hud().isUILerpCompleted);
  RectLerper& top = *hud_.topPanel;
  EXPECT_NE(top._rectTransform->anchoredPosition(), top._target);
  // Half a second is enough for the panels to arrive, and the flag must turn true along with them.
  Seconds(0.5);
  EXPECT_TRUE(hud().isUILerpCompleted);
  EXPECT_EQ(top._rectTransform->anchoredPosition(), top._target);
  EXPECT_EQ(hud_.bottomPanel->_rectTransform->anchoredPosition(), hud_.bottomPanel->_target);
}

TEST_F(HudManagerTest, WithNoPartToSlideTheEntryMotionIsCompleteAtOnce) {
  // Cleared by hand so that the true below can only come from this call. No frame runs in between,
  // and with an empty list there is no slide whose end could set the flag.
  hud().isUILerpCompleted = false;
  hud().gameUI.clear();
  hud().LerpGameUiToNormal();
  EXPECT_TRUE(hud().isUILerpCompleted);
}

TEST_F(HudManagerTest, GameOverWaitsHalfASecondThenForAStableBoard) {
  ASSERT_TRUE(StartTable(TableInfo(9, 10)));
  ScoreManager& scoring = *objects_.scoreManager;
  scoring.areCandiesFalling = true;  // pieces still falling
  // The second seat uses up its ten moves, so the count carried by the event is 10 - 10 = 0.
  player(1).SetMoveCount(10);
  engine::EventTestHook::Raise(CandyBoard::CheckGameOver, controller().SecondSeatMovesLeft());
  // The check is logged as soon as the event arrives, before any waiting.
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Game Over Player Moves 0"));
  // Two seconds is well past the half-second wait, so only the falling pieces can still be holding
  // the nudge back.
  Seconds(2);
  EXPECT_FALSE(nudges().scaleStart);
  EXPECT_EQ(LargeNudgeScale(), 0);

  scoring.areCandiesFalling = false;
  // Two frames suffice once the board is stable: the half second has already been served and does
  // not start again.
  Frames(2);
  EXPECT_TRUE(nudges().scaleStart);
  EXPECT_EQ(LargeNudgeScale(), 0);  // the nudge grows after its 0.5 s delay
  Seconds(1);
  EXPECT_EQ(LargeNudgeScale(), 1);
  // About 5.5 s have now passed since the nudge was started. The 0.5 s delay, the growth and the 5
  // s hold together last longer than that, so it must still be at full size; one more second
  // covers the rest of the hold and the shrinking.
  Seconds(4.5);
  EXPECT_EQ(LargeNudgeScale(), 1);  // held for 5 s
  Seconds(1);
  EXPECT_EQ(LargeNudgeScale(), 0);
  EXPECT_FALSE(nudges().scaleStart);
}

TEST_F(HudManagerTest, NoGameOverWhileTheSecondSeatHasMovesLeft) {
  ASSERT_TRUE(StartTable(TableInfo(9, 10)));
  player(1).SetMoveCount(9);
  // A received move leads to the same check as CheckGameOver. Here it carries 10 - 9 = 1, which is
  // logged but starts nothing.
  engine::EventTestHook::Raise(GameEventHandler::OnMoveReceived,
                               controller().SecondSeatMovesLeft());
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Game Over Player Moves 1"));
  Seconds(2);
  EXPECT_FALSE(nudges().scaleStart);
}

TEST_F(HudManagerTest, GameOverOnAStableBoardComesAfterHalfASecond) {
  ASSERT_TRUE(StartTable(TableInfo(9, 10)));
  player(1).SetMoveCount(10);
  engine::EventTestHook::Raise(GameEventHandler::OnMoveReceived,
                               controller().SecondSeatMovesLeft());
  // The two steps bracket the wait: nothing at 0.4 s, started by 0.6 s.
  Seconds(0.4);
  EXPECT_FALSE(nudges().scaleStart);
  Seconds(0.2);
  EXPECT_TRUE(nudges().scaleStart);
}

// The HUD acts on the moves left the notification carries, not on a read of its own: a
// check raised for an unknown seat, or with moves left, shows nothing, whatever the
// controller holds at that moment.
TEST_F(HudManagerTest, GameOverFollowsTheCarriedMovesLeft) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> carried;
    const char* logged;  // nullptr: no check logged
    bool nudge;
  };
  // The nudge needs a carried value of zero or less, so -2 counts as over just like 0, while an
  // absent value does not even reach the log.
  const Case cases[] = {
      {"no second seat yet", std::nullopt, nullptr, false},
      {"one move left", 1, "Game Over Player Moves 1", false},
      {"none left", 0, "Game Over Player Moves 0", true},
      {"past the limit", -2, "Game Over Player Moves -2", true},
  };
  for (const Case& c : cases) {
    Rebuild(1080, 1920);
    // Emptied for each row, so that a line logged in an earlier row cannot satisfy or spoil the
    // log checks.
    log_.sink().Clear();
    // The controller's own count says the second seat has all its moves.
    ASSERT_TRUE(StartTable(TableInfo(9, 10))) << c.name;
    engine::EventTestHook::Raise(CandyBoard::CheckGameOver, c.carried);
    if (c.logged != nullptr)
      EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, c.logged)) << c.name;
    else
      EXPECT_FALSE(log_.sink().Contains(LogLevel::Debug, "Game Over Player Moves")) << c.name;
    Seconds(1);
    EXPECT_EQ(nudges().scaleStart, c.nudge) << c.name;
  }
}

// The label counts from the player the notification carries, clamped at none.
TEST_F(HudManagerTest, MovesLeftLabelFollowsEveryRaisedCount) {
  ASSERT_TRUE(StartTable(TableInfo(9, 10)));
  // Eleven moves out of ten would give -1 and must show 0. Going back to 3 must show 7, which
  // proves the label is worked out anew from each count and not counted down.
  for (const std::int32_t made : {1, 2, 9, 10, 11, 3}) {
    player(0).SetMoveCount(made);
    EXPECT_EQ(hud().movesLeftLabel->text, std::to_string(std::max(0, 10 - made))) << made;
  }
}

// A HUD switched off and on again follows the local seat's moves from where they stand.
TEST_F(HudManagerTest, MovesLeftFollowTheLocalPlayerAgainOnceTheHudIsBackOn) {
  ASSERT_TRUE(StartTable(TableInfo(9, 10)));
  player(0).SetMoveCount(1);
  ASSERT_EQ(hud().movesLeftLabel->text, "9");
  // In round 1 the label stays at 9 while the HUD is off, jumps to 8 when it is back on and goes
  // to 7 with the third move. Round 2 starts from that 7 and repeats the steps, so following must
  // survive more than one restart.
  for (int round = 1; round <= 2; ++round) {
    hud().SetEnabled(false);
    player(0).SetMoveCount(2 * round);
    EXPECT_EQ(hud().movesLeftLabel->text, std::to_string(11 - 2 * round)) << round;
    hud().SetEnabled(true);
    EXPECT_EQ(hud().movesLeftLabel->text, std::to_string(10 - 2 * round)) << round;
    player(0).SetMoveCount(2 * round + 1);
    // If the opponent's count were followed, the label would read 3 in both rounds.
    player(1).SetMoveCount(7);
    EXPECT_EQ(hud().movesLeftLabel->text, std::to_string(9 - 2 * round)) << round;
  }
}

// The clock calls carry whose turn it is; the caption says that, not the match's index.
TEST_F(HudManagerTest, TheCaptionSaysTheTurnTheClockCallsCarry) {
  struct Case {
    const char* name;
    bool viaShowTurnTimer;
    bool show;
    bool myTurn;
    std::string caption;
  };
  // The expected captions alternate from row to row, so from the second row on a caption left over
  // from the row before fails the check.
  const Case cases[] = {
      {"clock set for the own turn", false, true, true, "Your turn"},
      {"clock set for the opponent's", false, true, false, "Opponents turn"},
      {"clock stopped in the own turn", false, false, true, "Your turn"},
      {"clock hidden in the opponent's turn", true, false, false, "Opponents turn"},
      {"clock shown in the own turn", true, true, true, "Your turn"},
  };
  for (const Case& c : cases) {
    // The match's own index says the opposite of what the call carries.
    GameProperties::currTurnIndex = c.myTurn ? 1 : 0;
    if (c.viaShowTurnTimer)
      hud().ShowTurnTimer(c.show, c.myTurn);
    else
      hud().UpdateTimer(10, 0, c.show, c.myTurn);
    EXPECT_EQ(nudges().turnNudge->text, c.caption) << c.name;
  }
}

class PrizePanelTest : public HudTest {
 protected:
  PrizePoolView& prize() const { return *hud_.prizePool; }
  float Width(const engine::ObjectRef<engine::RectTransform>& box) const {
    return box->rect().width;
  }
  // Raises the table info directly, so the prize panel can be tested without starting a match.
  void Table(float pool, float fee, float first, float second) {
    GTI gti;
    gti.data.pv = pool;
    gti.data.bv = fee;
    gti.data.payoutDistribution.first = first;
    gti.data.payoutDistribution.second = second;
    engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, gti);
  }
};

TEST_F(PrizePanelTest, AmountsAreShownInTheirShortestDecimalForm) {
  // 0.1f is stored as roughly 0.100000001, so printing with full precision would fail here, as
  // would a fixed number of decimals for the whole amounts.
  Table(200, 10.5f, 180, 0.1f);
  EXPECT_EQ(prize().prizePool->text, "200");
  EXPECT_EQ(prize().entryFee->text, "10.5");
  EXPECT_EQ(prize().winningAmount->text, "180");
  EXPECT_EQ(prize().runnerUpAmmount->text, "0.1");
}

TEST_F(PrizePanelTest, LongAmountsWidenBothBoxesByTwentyPerExtraCharacter) {
  struct Case {
    const char* name;
    float first;
    float second;
    float widening;
  };
  // The longer of the two texts decides for both boxes: 20 for each character beyond five, with
  // the decimal point counted. "1234.5" has six characters and gives 20; "1500.25" has seven and
  // gives 40.
  const Case cases[] = {
      {"five characters fit", 12345, 50, 0},
      {"a six-character winner and a two-character runner-up", 123456, 50, 20},
      {"the runner-up is the longer", 10, 1234.5f, 20},
      {"seven characters", 1500.25f, 5, 40},
  };
  for (const Case& c : cases) {
    // Widening adds up over table infos, so each row needs fresh boxes and its own initial width.
    Rebuild(1080, 1920);
    const float initial = Width(prize().winningRect);
    Table(0, 0, c.first, c.second);
    EXPECT_EQ(Width(prize().winningRect), initial + c.widening) << c.name;
    EXPECT_EQ(Width(prize().runnerUpRect), initial + c.widening) << c.name;
    EXPECT_EQ(prize().winningRect->rect().height, prize().runnerUpRect->rect().height) << c.name;
  }
}

TEST_F(PrizePanelTest, BoxesWidenAgainOnEveryTableInfoAndNeverShrink) {
  const float initial = Width(prize().winningRect);
  Table(0, 0, 123456, 0);
  // The same six-character amount a second time adds another 20, making 40 in all.
  Table(0, 0, 123456, 0);
  EXPECT_EQ(Width(prize().winningRect), initial + 40);
  Table(0, 0, 1, 0);
  EXPECT_EQ(Width(prize().winningRect), initial + 40);
}

TEST_F(PrizePanelTest, ThePrizeButtonOpensThePanelAndAPressOutsideClosesIt) {
  RectLerper& slide = *prize().rectLerper;
  // Lets the entry slide finish first; a rest position read on the way in would be wrong for the
  // last check.
  Seconds(0.5);
  const engine::Vec2 rest = slide._rectTransform->anchoredPosition();
  prize().ExpanPanel();
  Seconds(0.5);
  EXPECT_EQ(slide._rectTransform->anchoredPosition(), slide._target);
  scene_->input().PressPointer({540, 200});  // on the board, far below the panel
  // A frame between press and release lets the press be seen as an event of its own.
  Frames(1);
  scene_->input().ReleasePointer({540, 200});
  Seconds(0.5);
  EXPECT_EQ(slide._rectTransform->anchoredPosition(), rest);
}

}  // namespace
}  // namespace duomatch
