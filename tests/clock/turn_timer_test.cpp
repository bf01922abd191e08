/*
 * Drives the turn clock through the HUD and compares its text, bar, glow, warning clip and the
 * turn's status with time measured by the fixture. The parameterized tests play a 15 s turn after
 * a 3 s nudge at two frame lengths, so their bounds allow for a refresh or expiry that lands up to
 * a frame late. The other tests each pin one rule at 60 frames a second. Bar and expiry follow
 * real seconds while text refreshes follow game seconds, which is why some tests let real time
 * pass without a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "board/game_properties.h"
#include "clock/clock_fixture.h"
#include "clock/turn_timer.h"
#include "engine/animator.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::Color;

constexpr float kTolerance = 1e-4f;

// The seconds an English clock text shows, when it shows a number.
std::optional<int> ShownSeconds(const std::string& text, const std::string& caption) {
  const std::string english = caption + " ";
  // A cleared text or one in another form yields no number. The length test also keeps back() away
  // from an empty string.
  if (text.rfind(english, 0) != 0 || text.size() <= english.size() || text.back() != 's')
    return std::nullopt;
  // Takes what lies between the caption with its space and the closing "s": a caption followed by
  // " 13s" gives 13. stoi throws if no digits stand there, which fails the test.
  return std::stoi(text.substr(english.size(), text.size() - english.size() - 1));
}

// ---------------------------------------------------------------------------------------
// A 15 s turn with a 3 s nudge, run at two frame lengths.

struct FrameCase {
  const char* name;
  double dt;
  // Whether a refresh comes within every second of the countdown, so that each second
  // from 14 to 0 is shown.
  bool everySecond;
};

class CountdownTest : public testing::ClockFixture,
                      public ::testing::WithParamInterface<FrameCase> {
 protected:
  static constexpr float kNudge = 3;
  // Real seconds from StartTurn to zero: 15 + 3 = 18.
  static constexpr double kEnd = kTurnLength + kNudge;

  void SetUp() override {
    ClockFixture::SetUp();
    SeatPlayers(10);
  }
  double dt() const { return GetParam().dt; }
  // Real seconds of the countdown still to run, by the test's own clock.
  double SecondsLeft() { return kTurnLength - std::max(0.0, SinceTurnStart() - kNudge); }
};

TEST_P(CountdownTest, NudgePhaseHoldsTextAndBarAtTheGivenTime) {
  // An event two seconds old: 13 s of a 15 s table turn.
  StartTurn(0, 13, kNudge);
  const std::string setText = Caption() + " 13s";
  EXPECT_EQ(timer_->txt->text, setText);
  EXPECT_NEAR(timer_->filler->fillAmount(), 13.0f / 15, kTolerance);
  // Looks one frame ahead, so the last frame checked still ends within the nudge.
  while (SinceTurnStart() + dt() <= kNudge) {
    Frame(dt());
    ASSERT_EQ(timer_->txt->text, setText) << "at " << SinceTurnStart();
    ASSERT_NEAR(timer_->filler->fillAmount(), 13.0f / 15, kTolerance) << "at " << SinceTurnStart();
    ASSERT_EQ(status(), GameState::Playing);
  }
  // Half a second into the countdown about 12.5 s are left, which the text rounds down to 12.
  Run(0.5, dt());
  EXPECT_LT(timer_->filler->fillAmount(), 13.0f / 15);
  EXPECT_EQ(ShownSeconds(timer_->txt->text, Caption()), 12);
}

TEST_P(CountdownTest, TextShowsTheWholeSecondsLeftAtEachRefresh) {
  StartTurn(1, kTurnLength, kNudge);
  std::vector<int> shown;
  // Negative until the first change, which has no earlier one to be measured against.
  double lastChange = -1;
  std::string last = timer_->txt->text;
  // The extra 2 s leave time for the refresh that clears the text, and end the loop if it never
  // comes.
  while (SinceTurnStart() < kEnd + 2) {
    Frame(dt());
    if (timer_->txt->text == last)
      continue;
    last = timer_->txt->text;
    if (last.empty())
      break;
    const std::optional<int> seconds = ShownSeconds(last, Caption());
    ASSERT_TRUE(seconds.has_value()) << last;
    const double left = SecondsLeft();
    // The tolerance keeps a remainder such as 12.99999, meant as 13, from being floored to 12.
    EXPECT_EQ(*seconds, static_cast<int>(std::floor(left + kTolerance))) << "at " << left;
    if (lastChange >= 0) {
      EXPECT_GE(SinceTurnStart() - lastChange, 1.0 - kTolerance);
    }
    lastChange = SinceTurnStart();
    shown.push_back(*seconds);
  }
  ASSERT_FALSE(shown.empty());
  // The first refresh comes once counting has begun, when slightly less than 15 s are left, so 15
  // itself is not among the changes.
  EXPECT_EQ(shown.front(), kTurnLength - 1);
  // With long frames the refreshes can step over 0, so ending on 1 is accepted too.
  EXPECT_LE(shown.back(), 1);
  // A refresh at most a frame late skips at most one second.
  for (std::size_t i = 1; i < shown.size(); ++i)
    EXPECT_THAT(shown[i - 1] - shown[i], ::testing::AnyOf(1, 2)) << "after " << shown[i - 1];
  if (GetParam().everySecond) {
    EXPECT_EQ(shown, (std::vector<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  }
  // The opponent's clock past 0 clears its text at the next refresh.
  EXPECT_TRUE(timer_->txt->text.empty());
  EXPECT_EQ(status(), GameState::WaitingForNextTurn);
}

TEST_P(CountdownTest, BarShowsTheFractionOfTheTurnLeft) {
  StartTurn(0, kTurnLength, kNudge);
  float previous = timer_->filler->fillAmount();
  EXPECT_FLOAT_EQ(previous, 1.0f);
  // Stops before the frame that would reach 18 s, because there the local turn expires and the
  // clock is reset.
  while (SinceTurnStart() + dt() < kEnd) {
    Frame(dt());
    const float fill = timer_->filler->fillAmount();
    ASSERT_NEAR(fill, SecondsLeft() / kTurnLength, kTolerance) << "at " << SinceTurnStart();
    ASSERT_LE(fill, previous);
    previous = fill;
  }
}

TEST_P(CountdownTest, LocalTurnExpiresWhenTheCountdownReachesZero) {
  StartTurn(0, kTurnLength, kNudge);
  // The limit of one second past the end turns a clock that never expires into a failed check, not
  // an endless loop.
  while (status() == GameState::Playing && SinceTurnStart() < kEnd + 1)
    Frame(dt());
  EXPECT_EQ(status(), GameState::UserTurnTimeout);
  // Expiry belongs to the first frame at or after 18 s: with 0.25 s frames it must fall from 18 up
  // to, but not including, 18.25.
  EXPECT_GE(SinceTurnStart(), kEnd - kTolerance);
  EXPECT_LT(SinceTurnStart(), kEnd + dt());
  // Running out of time costs the local player one move and leaves the opponent's count alone.
  EXPECT_EQ(board().players.at(0).moveCount(), 1);
  EXPECT_EQ(board().players.at(1).moveCount(), 0);
  EXPECT_TRUE(timer_->txt->text.empty());
  EXPECT_FALSE(timer_->glowAnim->GetBool("glow"));

  // A cleared clock does not expire again.
  Run(3, dt());
  EXPECT_EQ(board().players.at(0).moveCount(), 1);
}

TEST_P(CountdownTest, LocalTurnWarnsOncePerRefreshInItsLastFiveSeconds) {
  StartTurn(0, kTurnLength, kNudge);
  std::vector<double> clipsAt;  // seconds left at each warning clip
  std::vector<double> clipTimes;
  while (status() == GameState::Playing) {
    Frame(dt());
    // The count is cumulative, so a clip is new when it exceeds the number recorded so far, and a
    // rise of two in one frame would mean a refresh played it twice.
    const int clips = sound_.Count("timeOut");
    if (clips > static_cast<int>(clipsAt.size())) {
      ASSERT_EQ(clips, static_cast<int>(clipsAt.size()) + 1) << "one clip per refresh";
      clipsAt.push_back(SecondsLeft());
      clipTimes.push_back(SinceTurnStart());
      // The last clip may come with the expiry, which resets the clock.
      if (status() == GameState::Playing) {
        EXPECT_EQ(timer_->targetTextColor, kSettings.dangerColor);
      }
    } else if (clipsAt.empty()) {
      ASSERT_EQ(timer_->targetTextColor, Color::White()) << "at " << SecondsLeft();
    }
  }
  ASSERT_FALSE(clipsAt.empty());
  // The first refresh at or below 5 s left warns; refreshes are 1 s plus a frame apart.
  EXPECT_LE(clipsAt.front(), 5.0 + kTolerance);
  // The refresh before may have come just above 5 s. With 0.25 s frames the next is at most 1.25 s
  // later, so more than 3.75 s must be left.
  EXPECT_GT(clipsAt.front(), 5.0 - (1.0 + dt()) - kTolerance);
  for (std::size_t i = 1; i < clipTimes.size(); ++i)
    EXPECT_GE(clipTimes[i] - clipTimes[i - 1], 1.0 - kTolerance);
  // Refreshes 1 to 1.25 s apart fit four or five times into the last five seconds.
  EXPECT_GE(clipsAt.size(), 4u);
  EXPECT_LE(clipsAt.size(), 5u);
}

TEST_P(CountdownTest, OpponentClockNeitherWarnsNorExpires) {
  StartTurn(1, kTurnLength, kNudge);
  Run(kEnd + 3, dt());
  EXPECT_EQ(sound_.Count("timeOut"), 0);
  EXPECT_EQ(status(), GameState::WaitingForNextTurn);
  EXPECT_EQ(board().players.at(0).moveCount(), 0);
  EXPECT_EQ(board().players.at(1).moveCount(), 0);
  // A limit below zero proves that the clock did run past its end, so the missing clip and expiry
  // are not due to a clock that stood still.
  EXPECT_LT(timer_->turnTimeLimit, 0);
}

// The case name becomes the suffix of the test name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    FrameLengths, CountdownTest,
    ::testing::Values(FrameCase{"Sixty", 1.0 / 60, true},
                      // Refreshes land up to 1.25 s apart, so some seconds are never shown.
                      FrameCase{"Four", 0.25, false}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

class TurnTimerTest : public testing::ClockFixture {
 protected:
  static constexpr double kDt = 1.0 / 60;
  void SetUp() override {
    ClockFixture::SetUp();
    SeatPlayers(10);
  }
};

TEST_F(TurnTimerTest, ExpiresOnlyWhileTheStatusIsPlaying) {
  struct Case {
    GameState status;
    GameState after;
    int localMoves;
  };
  // The Reconnecting row follows a finished turn. Set during a Playing turn, as in the next test,
  // the same status does not stop the expiry.
  const Case cases[] = {
      {GameState::Playing, GameState::UserTurnTimeout, 1},
      {GameState::WaitingForNextTurn, GameState::WaitingForNextTurn, 0},
      {GameState::UserTurnFinished, GameState::UserTurnFinished, 0},
      {GameState::Reconnecting, GameState::Reconnecting, 0},
      {GameState::PrepareGame, GameState::PrepareGame, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    // Seat, status and clock are set one by one because StartTurn would derive the status from the
    // seat and override the row's.
    GameProperties::currTurnIndex = 0;
    board().SetGameStatus(c.status);
    board().players.at(0).SetMoveCount(0);
    // A 2 s clock without a nudge, run for 3 s, so that each row passes zero.
    ui_->UpdateTimer(2, 0, true, true);
    Run(3, kDt);
    EXPECT_EQ(status(), c.after);
    EXPECT_EQ(board().players.at(0).moveCount(), c.localMoves);
  }
}

// The host's reconnect notice replaces the status shown, not the open local turn: its
// clock still runs out, whenever the notice lands.
TEST_F(TurnTimerTest, AReconnectNoticeDoesNotKeepTheLocalTurnFromRunningOut) {
  // The notice lands before the first frame, halfway, and after 119 frames, one short of the 120
  // that make up the 2 s turn.
  for (double noticeAt : {0.0, 1.0, 1.99}) {
    SCOPED_TRACE(noticeAt);
    board().players.at(0).SetMoveCount(0);
    StartTurn(0, 2, 0);
    Run(noticeAt, kDt);
    board().SetGameStatus(GameState::Reconnecting);
    Run(3 - noticeAt, kDt);
    // Reads the turn's own status, since the notice has replaced the one shown.
    EXPECT_EQ(board().TurnStatus(), GameState::UserTurnTimeout);
    EXPECT_EQ(board().players.at(0).moveCount(), 1);
  }
}

TEST_F(TurnTimerTest, ZeroClockOnTheLocalTurnExpiresAtTheEndOfTheNudge) {
  StartTurn(0, 0, 2);
  while (status() == GameState::Playing && SinceTurnStart() < 5)
    Frame(kDt);
  EXPECT_EQ(status(), GameState::UserTurnTimeout);
  EXPECT_GT(SinceTurnStart(), 2.0);
  // Leaves room for two frames past the 2 s nudge.
  EXPECT_LT(SinceTurnStart(), 2.0 + 2 * kDt);
}

TEST_F(TurnTimerTest, CountdownRunsOnRealSecondsAndRefreshesOnGameSeconds) {
  StartTurn(0, kTurnLength, 3);
  // 1.5 s into the countdown 13.5 s are left; the latest refresh, about half a second earlier,
  // wrote 13.
  Run(4.5, kDt);
  ASSERT_EQ(timer_->txt->text, Caption() + " 13s");

  // The app is paused for 5 s: the next frame's bar has lost them, but the text waits
  // for its refresh in game time.
  PassRealTimeOnly(5);
  Frame(kDt);
  const double left = kTurnLength - (SinceTurnStart() - 3);
  EXPECT_NEAR(timer_->filler->fillAmount(), left / kTurnLength, kTolerance);
  EXPECT_EQ(timer_->txt->text, Caption() + " 13s");
  // The next refresh is due near 5 s of game time, which is 10 s of real time after the pause.
  // About 7.9 s are left by then, so the text jumps from 13 to 7.
  Run(0.6, kDt);
  EXPECT_EQ(timer_->txt->text, Caption() + " 7s");
}

TEST_F(TurnTimerTest, NudgePhaseEndsAfterItsRealSeconds) {
  StartTurn(0, kTurnLength, 3);
  PassRealTimeOnly(3.5);
  Frame(kDt);
  // Time beyond the nudge is not lost: the 0.5 s overshoot and the frame itself both come off the
  // 15 s, which leaves the bar at about 0.966.
  EXPECT_NEAR(timer_->filler->fillAmount(), (kTurnLength - 0.5 - kDt) / kTurnLength, kTolerance);
}

TEST_F(TurnTimerTest, TextFormatsInBothLanguages) {
  struct Case {
    int languageKey;
    int turn;
    double after;      // seconds after the clock was set, no nudge
    const char* want;  // "@" stands for the caption in that language
  };
  // Setting the clock writes the full number, as in 75s, while a refresh writes the seconds within
  // the minute. A 125 s turn after 1.5 s last refreshed at 123, and 123 - 120 gives 3s. Language
  // key 1 puts the number before the caption.
  const Case cases[] = {
      {0, 15, 0, "@ 15s"},   {1, 15, 0, "15s @"},   {0, 15, 1.5, "@ 13s"}, {1, 15, 1.5, "13s @"},
      {0, 75, 0, "@ 75s"},   {1, 75, 0, "75s @"},   {0, 80, 4.5, "@ 15s"}, {0, 80, 5.5, "@ 14s"},
      {1, 80, 5.5, "14s @"}, {0, 125, 1.5, "@ 3s"}, {0, 3, 2.5, "@ 0s"},   {1, 3, 2.5, "0s @"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.languageKey) + " " + std::to_string(c.turn) + " " +
                 std::to_string(c.after));
    LanguageTranslator::Instance().languageKey.store(c.languageKey);
    GameProperties::SLOW_TABLE_TIMER.store(c.turn);
    // Seat 1 is the opponent, whose clock neither warns nor expires, so nothing but the countdown
    // changes the text.
    StartTurn(1, c.turn, 0);
    Run(c.after, kDt);
    std::string want = c.want;
    // Caption() is read after the language key is stored, so it comes in the row's language.
    want.replace(want.find('@'), 1, Caption());
    EXPECT_EQ(timer_->txt->text, want);
  }
}

TEST_F(TurnTimerTest, LabelGrowsAtTheStartAndSettlesToTheCountSize) {
  timer_->txt->fontSize = 40;
  StartTurn(0, kTurnLength, 3);
  EXPECT_FLOAT_EQ(timer_->targetSize, timer_->nudgeSize);
  Frame(kDt);
  // At this frame length one frame closes a tenth of the gap: 40 + 0.1 * 22 = 42.2.
  EXPECT_FLOAT_EQ(timer_->txt->fontSize, 40 + 0.1f * (62 - 40));
  // Together with the frame above this is 175 frames, still inside the 3 s nudge, and the
  // remaining gap has shrunk to almost nothing.
  Run(2.9, kDt);
  EXPECT_NEAR(timer_->txt->fontSize, 62, 0.01);
  // Counting has now run for about 1.4 s, long enough for the label to shrink from 62 to the count
  // size of 52.
  Run(1.5, kDt);
  EXPECT_NEAR(timer_->txt->fontSize, 52, 0.01);
  EXPECT_EQ(timer_->txt->outlineColor, Color(148 / 255.0f, 61 / 255.0f, 95 / 255.0f, 1));
}

TEST_F(TurnTimerTest, WarningTurnsTheTextToTheDangerColour) {
  timer_->txt->color = Color::White();
  // On a 5 s clock without a nudge the first refresh is already within the warning range, so 1.5 s
  // is enough for the colour to come within 0.001 of its target.
  StartTurn(0, 5, 0);
  Run(1.5, kDt);
  EXPECT_EQ(timer_->targetTextColor, kSettings.dangerColor);
  const Color c = timer_->txt->color;
  EXPECT_NEAR(c.r, kSettings.dangerColor.r, 1e-3);
  EXPECT_NEAR(c.g, kSettings.dangerColor.g, 1e-3);
  EXPECT_NEAR(c.b, kSettings.dangerColor.b, 1e-3);
  // A new turn goes back to white.
  StartTurn(1, kTurnLength, 0);
  EXPECT_EQ(timer_->targetTextColor, Color::White());
}

TEST_F(TurnTimerTest, WarningClipFollowsTheSoundSwitch) {
  // The switch silences the clip only; the warning colour must still appear.
  prefs_.SetInt("Sound", 0);
  StartTurn(0, 5, 0);
  // Ends 2 s before expiry but spans several refreshes that would play the clip.
  Run(3, kDt);
  EXPECT_EQ(sound_.Count("timeOut"), 0);
  EXPECT_EQ(timer_->targetTextColor, kSettings.dangerColor);
}

TEST_F(TurnTimerTest, BarAndGlowFollowTheSeatWhoseTurnRuns) {
  struct Case {
    int seat;
    int time;
    int origin;
    std::string picture;
    bool glowOn;
    float glowAlpha;
  };
  // The bar's origin and picture depend on the seat alone. On a local turn with no time the
  // animator's flag still goes on, but the wanted alpha is 0.
  const Case cases[] = {
      {0, 15, 0, kSettings.blueFiller, true, 1},
      {0, 0, 0, kSettings.blueFiller, true, 0},
      {1, 15, 1, kSettings.purpleFiller, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seat) + " " + std::to_string(c.time));
    ui_->UpdateTimer(0, 0, false, true);  // clears the glow
    StartTurn(c.seat, c.time, 3);
    EXPECT_EQ(timer_->filler->fillOrigin, c.origin);
    EXPECT_EQ(timer_->filler->sprite, c.picture);
    EXPECT_EQ(timer_->glowAnim->GetBool("glow"), c.glowOn);
    EXPECT_EQ(timer_->targetGlowColor.a, c.glowAlpha);
  }
}

TEST_F(TurnTimerTest, GlowIsNoLongerWantedOnceCountingStarts) {
  StartTurn(0, kTurnLength, 1);
  ASSERT_EQ(timer_->targetGlowColor.a, 1);
  // 0.2 s past the 1 s nudge, so counting has begun; the check reads the wanted alpha, not the one
  // drawn.
  Run(1.2, kDt);
  EXPECT_EQ(timer_->targetGlowColor.a, 0);
}

TEST_F(TurnTimerTest, HidingTheClockClearsTextAndGlow) {
  StartTurn(0, kTurnLength, 0);
  Run(2, kDt);
  // About 13/15 here, so a bar reset to either full or empty would be noticed below.
  const float fill = timer_->filler->fillAmount();
  // Made opaque by hand; no frame follows before the checks, so hiding must write the zero alpha
  // itself and cannot rely on a fade.
  timer_->glow->color = Color(1, 1, 1, 1);
  ui_->UpdateTimer(0, 0, false, true);
  EXPECT_TRUE(timer_->txt->text.empty());
  EXPECT_EQ(timer_->glow->color.a, 0);
  EXPECT_FALSE(timer_->glowAnim->GetBool("glow"));
  EXPECT_EQ(timer_->targetGlowColor.a, 0);
  // A zero clock keeps the bar where it was.
  EXPECT_FLOAT_EQ(timer_->filler->fillAmount(), fill);
}

TEST_F(TurnTimerTest, BarIsAFractionOfTheStoredTableTurnLength) {
  // The table's 20 s turn, not the host's 15 s, is the full bar.
  GTI gti;
  gti.data.stt = 20;
  // Has to be in place before StartTurn, since the full-bar length is checked right after the
  // clock is set, without a frame in between.
  handler_->gti = gti;
  StartTurn(1, 10, 0);
  EXPECT_FLOAT_EQ(timer_->constantTurnTime, 20);
  // 10 of 20 s gives 0.5, whereas a 15 s base would give about 0.67.
  EXPECT_FLOAT_EQ(timer_->filler->fillAmount(), 0.5f);
  EXPECT_TRUE(log_.sink().Contains(engine::LogLevel::Debug,
                                   "Setting timer 10 nudgeTime 0 constantTime 20"));
}

TEST_F(TurnTimerTest, NewClockIsBlankUntilItIsSet) {
  // SetUp has already run one frame, so the clock must stay blank through a tick and not just
  // after construction.
  EXPECT_TRUE(timer_->txt->text.empty());
  EXPECT_FALSE(timer_->turnText.has_value());
  EXPECT_EQ(timer_->targetGlowColor.a, 0);
}

}  // namespace
}  // namespace duomatch
