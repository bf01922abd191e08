/*
 * Covers the events that move a match from turn to turn: 1012 starts a turn, 1014 reports one that
 * timed out, and 1009 says that a player left. Most tests call StartTable first, which gives two
 * players, a board and a local user on seat 0, then deliver an event and read the status, the
 * clock, the HUD and the calls and reports that reached the host. Cases in a loop often share one
 * table, so each starts from what the one before left. Where that would spoil the result the scene
 * is built anew, followed by the HUD parts, one frame, the parameters and StartTable, in that
 * order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "clock/turn_timer.h"
#include "engine/camera.h"
#include "engine/custom_log.h"
#include "engine/prefs_manager.h"
#include "engine/transform.h"
#include "engine/vibration.h"
#include "host/game_event_handler.h"
#include "host/kalvo_utils.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "support/event_fixture.h"
#include "ui/alpha_adjuster.h"
#include "ui/nudge_controller.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::EventTaskTest;
using testing::Report;
using testing::Seat;
using testing::ServerScores;
using testing::TableInfo;

// Builds the payload of a turn start for seat nt around optional further fields: TurnStart(0,
// {{"tbid", "t-9"}}) gives {"data": {"tbid": "t-9", "nt": 0}}. An nt already present in data is
// replaced.
nlohmann::json TurnStart(std::int32_t nt, nlohmann::json data = nlohmann::json::object()) {
  data["nt"] = nt;
  return {{"data", std::move(data)}};
}

// Counts vibrations while alive.
struct ScopedVibrator {
  // The engine is given the address of a member, so this object must stay where it is while
  // registered. The destructor withdraws the pointer before the counter goes away.
  ScopedVibrator() { engine::SetVibrator(&counter); }
  ~ScopedVibrator() { engine::SetVibrator(nullptr); }
  engine::CountingVibrator counter;
};

// Adds the HUD parts that the turn code works on and listens for game-over checks during the whole
// test. The count starts with the fixture, so tests set it to 0 just before the delivery they
// measure.
class TurnTaskTest : public EventTaskTest {
 protected:
  // The base class comes first because it creates the UI manager and the panels that are then
  // completed.
  void SetUp() override {
    EventTaskTest::SetUp();
    GiveTheHudItsParts();
  }
  // The panels' fading parts and the nudges, where the scene leaves them out.
  void GiveTheHudItsParts() {
    // Adds a part where it is absent and nothing where it is present, so it can be called again
    // after each BuildScene. The UI manager and both panels must already exist.
    UIManager& hud = *objects_.uiManager;
    for (PlayerView* panel : {hud.myPlayer, hud.opponent}) {
      if (panel->alphaAdjusters.empty())
        panel->alphaAdjusters.emplace_back(&panel->gameObject().AddComponent<AlphaAdjuster>());
    }
    if (!hud.nudgeController)
      hud.nudgeController = &hud.gameObject().AddComponent<NudgeController>();
  }
  // The alpha a seat panel fades towards.
  static float Alpha(const PlayerView* panel) { return panel->alphaAdjusters.at(0)->color.a; }
  float Tint() const { return objects_.uiManager->tintColor.a; }

  int gameOverChecks = 0;
  std::optional<std::int32_t> gameOverMovesLeft;
  // Declared after the two members its callback writes to, so it is created after them and
  // destroyed before them.
  engine::ScopedSubscription gameOverCheck{CandyBoard::CheckGameOver,
                                           [this](std::optional<std::int32_t> left) {
                                             ++gameOverChecks;
                                             gameOverMovesLeft = left;
                                           }};
};

// Three turn starts arrive with no table info stored. Each still announces the game start and
// takes the overlay away, but the two that carry a table id are the ones that send a request.
TEST_F(TurnTaskTest, TurnStartBeforeAnyTableInfoAsksForItEveryTimeAndAssignsNoTurn) {
  int starts = 0;
  engine::ScopedSubscription s(GameEventHandler::onGameStart, [&] { ++starts; });
  ASSERT_TRUE(Deliver(1012, TurnStart(0, {{"tbid", "t-9"}})));
  ASSERT_TRUE(Deliver(1012, TurnStart(0, {{"tbid", "t-9"}})));
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));  // nothing to ask with

  const auto requests = host_.CallsTo("sendGTIToServer");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(std::get<std::string>(requests[1].args.at(0)), "t-9");
  EXPECT_EQ(starts, 3);
  EXPECT_FALSE(objects_.uiManager->loadingMenuShown);
  // With no table there is no turn to give, so the status stays where it was, and no trace goes to
  // the host either.
  EXPECT_EQ(controller().gameStatus(), GameState::PrepareGame);
  EXPECT_TRUE(host_.CallsTo("logAnalyticsEventToFirebase").empty());
  // No board: each turn start says so, with nothing after the board's prefix.
  const std::vector<Report> hidden = Reports("BOARD_NOT_VISIBLE");
  ASSERT_EQ(hidden.size(), 3u);
  EXPECT_EQ(hidden[0].clientState, "camPos (0, 0, -20)");
  EXPECT_EQ(hidden[0].serverState, "boardPos ");
  EXPECT_EQ(hidden[0].metaData, "");

  // Once a table info has started, nothing is asked any more.
  StartTable();
  // The same event with the same table id now assigns the turn, and the number of requests stays
  // at 2.
  ASSERT_TRUE(Deliver(1012, TurnStart(0, {{"tbid", "t-9"}})));
  EXPECT_EQ(host_.CallsTo("sendGTIToServer").size(), 2u);
  EXPECT_EQ(controller().gameStatus(), GameState::Playing);
}

TEST_F(TurnTaskTest, TheTurnGoesToItsSeatWithTheLookOfThatSide) {
  struct Case {
    const char* name;
    std::int32_t nt;
    bool vibration;
    GameState status;
    float tint;
    float mine;
    float theirs;
    int vibrations;
  };
  // The local user sits on seat 0. The side whose turn it is shows at alpha 1 and the other at
  // 0.3, and the tint of 0.35 appears when the turn is not the local one. Seat 7 has no player and
  // is treated like an opponent's turn. Vibration needs both an own turn and the setting.
  const Case cases[] = {
      {"own turn", 0, true, GameState::Playing, 0, 1, 0.3f, 1},
      {"own turn, vibration off", 0, false, GameState::Playing, 0, 1, 0.3f, 0},
      {"opponent's turn", 1, true, GameState::WaitingForNextTurn, 0.35f, 0.3f, 1, 0},
      {"a seat nobody sits on", 7, true, GameState::WaitingForNextTurn, 0.35f, 0.3f, 1, 0},
  };
  StartTable();
  int newTurns = 0;
  engine::ScopedSubscription s(GameEventHandler::OnNewTurnBegin, [&] { ++newTurns; });
  for (const Case& c : cases) {
    // A new counter for each case, so the counts start from 0.
    ScopedVibrator vibrator;
    PrefsManager::SetBool(PrefsManager::VIBRATION_KEY, c.vibration);
    ASSERT_TRUE(Deliver(1012, TurnStart(c.nt))) << c.name;
    EXPECT_EQ(GameProperties::currTurnIndex, c.nt) << c.name;
    EXPECT_EQ(controller().gameStatus(), c.status) << c.name;
    EXPECT_EQ(Tint(), c.tint) << c.name;
    EXPECT_EQ(Alpha(objects_.myPlayer), c.mine) << c.name;
    EXPECT_EQ(Alpha(objects_.opponent), c.theirs) << c.name;
    EXPECT_EQ(vibrator.counter.count(), c.vibrations) << c.name;
    EXPECT_TRUE(objects_.turnTimer->shown) << c.name;
  }
  // One event for each of the four deliveries, the one for the empty seat included.
  EXPECT_EQ(newTurns, 4);
}

// The clock gets the turn length less the event's age, rounded up, never below 0.
TEST_F(TurnTaskTest, ClockOfANewTurnAccountsForTheTimeOnTheWay) {
  struct Case {
    const char* name;
    std::optional<double> startedAgo;
    float clock;
  };
  // With a turn length of 15: 15 - 2.3 = 12.7 is rounded up to 13, and 15 - 20 = -5 becomes 0. A
  // start 4.5 s in the future would give 19.5 and is held to 15.
  const Case cases[] = {
      {"no start time", std::nullopt, 15},
      {"2.3 s old", 2.3, 13},
      {"20 s old", 20.0, 0},
      {"started ahead of the local clock", -4.5, 15},
  };
  StartTable();
  for (const Case& c : cases) {
    // With -1 beforehand, the 0 of the 20 s case proves that the clock was set. Unlike a turn
    // restored from table info, a turn with no time left is still assigned, so the turn index is
    // checked in all cases.
    objects_.turnTimer->totalSec = -1;
    // The nudge time is handed on as sent; the age of the event does not shorten it.
    nlohmann::json data = {{"ngt", 2.5}};
    if (c.startedAgo) {
      data["turnStartTime"] =
          KalvoUtils::CurrentTimeMillis() - static_cast<std::int64_t>(*c.startedAgo * 1000);
    }
    ASSERT_TRUE(Deliver(1012, TurnStart(1, data))) << c.name;
    EXPECT_EQ(ClockSeconds(), c.clock) << c.name;
    EXPECT_EQ(objects_.turnTimer->totalNudgeSec, 2.5f) << c.name;
    EXPECT_EQ(GameProperties::currTurnIndex, 1) << c.name;
  }
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "MORVA_LOGS,Time Left 15 Time Passed "));
}

TEST_F(TurnTaskTest, TurnLengthIsTheTablesOnceATableInfoIsStored) {
  // Before a table info is stored the turn length is the 25 from the host's parameters. The
  // table's 20 then takes precedence.
  Listener()->setGamePlayParams("me", 0, 25, "en", true, true, true, 30);
  EXPECT_EQ(handler().GetTableTurnTime(), 25);
  nlohmann::json table = TableInfo();
  table["data"]["stt"] = 20;
  StartTable(table);
  EXPECT_EQ(handler().GetTableTurnTime(), 20);
}

// The nudges keep the count of matches on this device; an own turn asks for the hint.
TEST_F(TurnTaskTest, OnlyAnOwnTurnAsksForTheTutorialHint) {
  // The stored match count stands in for the hint request: it stays 0 on the opponent's turn and
  // goes to 1 on the first own turn.
  StartTable();
  ASSERT_TRUE(Deliver(1012, TurnStart(1)));
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 0);
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 1);
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));  // asked once per match
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 1);

  // A new scene is a new match for the nudges, while the stored count survives it, so the next own
  // turn brings it to 2.
  BuildScene();
  GiveTheHudItsParts();
  Frames(1);
  SendParams("me", "en");
  StartTable();
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 2);
}

TEST_F(TurnTaskTest, ServerScoresTakeOverAndADifferenceIsReportedUnlessTheAppWasAway) {
  struct Case {
    const char* name;
    bool background;
    bool reconnecting;
    std::int32_t localScore;
    bool reported;
  };
  // The server sends 45 in every case. A difference is reported only if neither flag is set, yet
  // the server's score is taken over either way.
  const Case cases[] = {
      {"differs", false, false, 30, true},
      {"equal", false, false, 45, false},
      {"differs after the background", true, false, 30, false},
      {"differs after a reconnect", false, true, 30, false},
  };
  StartTable();
  for (const Case& c : cases) {
    const std::size_t before = Reports("SCORE_MISMATCH").size();
    // The comparison uses localScore and not score(): in the "equal" case score() is 0 and still
    // nothing is reported. The 0 also makes sure that the 45 checked afterwards came from the
    // event.
    player(1)->localScore = c.localScore;
    player(1)->SetScore(0);
    handler().wasInBackground = c.background;
    handler().wasReconnecting.store(c.reconnecting);
    std::vector<std::int32_t> received;
    engine::ScopedSubscription s(GameEventHandler::onScoreReceived,
                                 [&](Player& p) { received.push_back(p.score()); });
    ASSERT_TRUE(Deliver(
        1012,
        TurnStart(0,
                  {{"tbdata",
                    ServerScores({{.si = 1, .uid = "them", .score = 45, .tc = 4, .TCount = 2}})}})))
        << c.name;
    const std::vector<Report> reports = Reports("SCORE_MISMATCH");
    ASSERT_EQ(reports.size(), before + (c.reported ? 1 : 0)) << c.name;
    if (c.reported) {
      EXPECT_EQ(reports.back().tableId, "table-1");
      EXPECT_EQ(reports.back().clientState, "30");
      EXPECT_EQ(reports.back().serverState, "45");
      EXPECT_EQ(reports.back().metaData, "UTS seat Index 1 id them");
    }
    EXPECT_EQ(player(1)->score(), 45) << c.name;
    EXPECT_EQ(player(1)->moveCount(), 4) << c.name;
    EXPECT_EQ(player(1)->skips(), 2) << c.name;
    // Raised once, for the one seat the event lists, and with the new score already in place.
    EXPECT_EQ(received, (std::vector<std::int32_t>{45})) << c.name;
    // The flags excuse a single turn start. If they stayed set, real differences on later turns
    // would go unreported.
    EXPECT_FALSE(handler().wasInBackground) << c.name;
    EXPECT_FALSE(handler().wasReconnecting.load()) << c.name;
  }
}

TEST_F(TurnTaskTest, TheTraceCarriesTheBoardAndTheScoresBeforeTheEventsScores) {
  StartTable();
  // The event brings 50 for seat 0, so finding 7 in the trace shows that it was sent before the
  // event's scores were applied.
  player(0)->SetScore(7);
  player(1)->SetScore(9);
  ASSERT_TRUE(Deliver(1012, TurnStart(0, {{"bfs", "0123123023013012"},
                                          {"tbdata", ServerScores({{.si = 0, .score = 50}})}})));
  const auto traces = host_.CallsTo("logAnalyticsEventToFirebase");
  ASSERT_EQ(traces.size(), 1u);
  // The arguments are compared as variants, which are equal only if they hold the same type, hence
  // the explicit std::string and std::int32_t.
  const std::vector<HostArg> expected = {
      std::string("table-1"),          std::string("UTS"), std::string("0123123023013012"),
      std::string("0123123023013012"), std::int32_t{7},    std::int32_t{9}};
  EXPECT_EQ(traces[0].args, expected);
}

TEST_F(TurnTaskTest, BoardIsBroughtInLineWithTheServerAndADifferenceReported) {
  struct Case {
    const char* name;
    std::string bfs;
    bool background;
    std::optional<std::string> reportedOld;
    std::string colours;
  };
  // Each case begins with the board the previous one left. The second changes the last row from
  // 3012 to 3010, and the third changes it to 3210 without a report because the app was away. The
  // fourth is too short to apply: the board keeps 3210, and the report carries an empty client
  // board.
  const Case cases[] = {
      {"in sync", "0123123023013012", false, std::nullopt, "0123/1230/2301/3012"},
      {"one square differs", "0123123023013010", false, "0123123023013012", "0123/1230/2301/3010"},
      {"differs after the background", "0123123023013210", true, std::nullopt,
       "0123/1230/2301/3210"},
      {"too short to compare", "0123", false, "", "0123/1230/2301/3210"},
  };
  StartTable();
  for (const Case& c : cases) {
    const std::size_t before = Reports("BOARD_MISMATCH").size();
    handler().wasInBackground = c.background;
    ASSERT_TRUE(Deliver(1012, TurnStart(1, {{"bfs", c.bfs}}))) << c.name;
    EXPECT_EQ(Colours(), c.colours) << c.name;
    const std::vector<Report> reports = Reports("BOARD_MISMATCH");
    ASSERT_EQ(reports.size(), before + (c.reportedOld ? 1 : 0)) << c.name;
    if (c.reportedOld) {
      EXPECT_EQ(reports.back().tableId, "table-1");
      EXPECT_EQ(reports.back().clientState, *c.reportedOld);
      EXPECT_EQ(reports.back().serverState, c.bfs);
      EXPECT_EQ(reports.back().metaData, "");
    }
  }
  // The difference that was not reported is still logged, once, together with the flags that
  // excused it.
  EXPECT_EQ(DebugLines("BOARD_MISMATCH : wasInBackground True wasReconnecting False"), 1);
}

TEST_F(TurnTaskTest, ScoresForASeatWithoutPlayerEndTheSectionAndTheQueueMovesOn) {
  StartTable();
  // Set beforehand so that the check further down shows the flag being cleared even when the
  // section fails.
  handler().wasReconnecting.store(true);
  // Seat 1 has a player and seat 5 has none. The scores are applied in list order, so seat 1 gets
  // its 3 before seat 5 stops the section.
  ASSERT_TRUE(Deliver(
      1012,
      TurnStart(0, {{"tbdata", ServerScores({{.si = 1, .score = 3}, {.si = 5, .score = 4}})}})));
  ASSERT_EQ(NonFatals().size(), 1u);
  EXPECT_NE(NonFatals()[0].find("no player at seat 5"), std::string::npos) << NonFatals()[0];
  EXPECT_EQ(player(1)->score(), 3);  // applied before the failure
  // The failure also skips assigning the turn, although the event named the local seat.
  EXPECT_NE(controller().gameStatus(), GameState::Playing);
  EXPECT_FALSE(handler().wasReconnecting.load());
  EXPECT_TRUE(handler()._utsQueue.empty());

  // Proves that the failed event neither blocks the queue nor spoils the next turn start.
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));
  EXPECT_EQ(controller().gameStatus(), GameState::Playing);
}

TEST_F(TurnTaskTest, AnOpenOwnTurnIsFinishedOnlyWhenTheEventEndsATurn) {
  struct Case {
    const char* name;
    GameState status;
    std::int32_t pt;
    int finished;
  };
  // A pt of -1 means that the event ends no turn. With pt at 0, the status decides whether the own
  // turn still has to be finished.
  const Case cases[] = {
      {"open own turn", GameState::Playing, 0, 1},
      // The host's notice replaces the status shown, but the own turn is still open.
      {"open own turn, reconnect notice", GameState::Reconnecting, 0, 1},
      {"no turn ended", GameState::Playing, -1, 0},
      {"own turn already closed", GameState::WaitingForNextTurn, 0, 0},
      {"own turn timed out", GameState::UserTurnTimeout, 0, 0},
  };
  StartTable();
  for (const Case& c : cases) {
    ASSERT_TRUE(Deliver(1012, TurnStart(0))) << c.name;  // an own turn with its clock
    // Set after the own turn was delivered, which would otherwise overwrite it. The counter is
    // cleared afterwards, so checks raised by that first delivery do not count.
    controller().SetGameStatus(c.status);
    gameOverChecks = 0;
    ASSERT_TRUE(Deliver(1012, TurnStart(1, {{"pt", c.pt}, {"si", 0}}))) << c.name;
    EXPECT_EQ(gameOverChecks, c.finished) << c.name;
  }
}

TEST_F(TurnTaskTest, TurnStartWaitsWhileTheBoardIsBusy) {
  struct Case {
    const char* name;
    bool findMatches;
    bool dragBlocked;
  };
  // Either flag alone must be enough to hold the turn start back, so they are tested one at a
  // time.
  const Case cases[] = {{"resolution loop runs", true, false}, {"drag blocked", false, true}};
  StartTable();
  for (const Case& c : cases) {
    // The first case ends in Playing. Without this reset the second could not tell a waiting turn
    // start from one that had run.
    controller().SetGameStatus(GameState::WaitingForNextTurn);
    controller().FindMatchesStarted = c.findMatches;
    controller().dragBlocked = c.dragBlocked;
    // Sent without waiting for it to finish, because it has to stay unfinished for the next 60
    // frames.
    SendEvent(1012, TurnStart(0).dump());
    Frames(60);
    EXPECT_EQ(controller().gameStatus(), GameState::WaitingForNextTurn) << c.name;
    EXPECT_EQ(handler().RunningEventCode(), 1012) << c.name;
    controller().FindMatchesStarted = false;
    controller().dragBlocked = false;
    Frames(3);
    EXPECT_EQ(controller().gameStatus(), GameState::Playing) << c.name;
    EXPECT_TRUE(QueueIdle()) << c.name;
  }
}

TEST_F(TurnTaskTest, TimeOutCountsTheMissedTurnAndClosesThatSeatsTurn) {
  struct Case {
    const char* name;
    std::int32_t seat;
    std::int32_t firstSeatMoves;
    std::int32_t movesAfter;  // of the timed-out seat
  };
  // Both seats have 10 moves. If seat 1 times out after seat 0 has used all 10, its count is
  // raised to 10 and 0 moves are left. If seat 0 is at 9, seat 1 stays at 6 and 10 - 6 = 4 are
  // left. In the last case seat 1 has made no move, so the check carries 10.
  const Case cases[] = {
      {"second seat's last turn", 1, 10, 10},
      {"second seat, first seat has moves left", 1, 9, 6},
      {"first seat", 0, 10, 10},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since skips and move counts would otherwise carry over.
    BuildScene();
    GiveTheHudItsParts();
    Frames(1);
    SendParams("me", "en");
    StartTable();  // 10 moves each
    player(0)->SetMoveCount(c.firstSeatMoves);
    if (c.seat == 1)
      player(1)->SetMoveCount(6);
    gameOverChecks = 0;
    ASSERT_TRUE(Deliver(1014, nlohmann::json{{"data", {{"si", c.seat}, {"TCount", 2}}}})) << c.name;
    EXPECT_EQ(player(c.seat)->skips(), 2) << c.name;
    EXPECT_EQ(player(c.seat)->moveCount(), c.movesAfter) << c.name;
    EXPECT_EQ(gameOverChecks, 1) << c.name;
    // The check carries the second seat's moves left out of its 10.
    EXPECT_EQ(gameOverMovesLeft, c.seat == 1 ? 10 - c.movesAfter : 10) << c.name;
  }
}

TEST_F(TurnTaskTest, TimeOutForASeatWithoutPlayerOnlySendsTheTrace) {
  // The opponent's score is set to 4 so that the trace shows the current scores, and in seat
  // order.
  StartTable();
  player(1)->SetScore(4);
  ASSERT_TRUE(Deliver(1014, nlohmann::json{{"data", {{"si", 3}, {"TCount", 1}}}}));
  // An array holds no timeout record. It has the same effect as a seat without a player: one trace
  // and no game-over check.
  ASSERT_TRUE(Deliver(1014, std::string("[]")));  // no record
  EXPECT_EQ(gameOverChecks, 0);
  const auto traces = host_.CallsTo("logAnalyticsEventToFirebase");
  ASSERT_EQ(traces.size(), 2u);
  // A timeout brings no server board, so the place that holds it in the trace of a turn start is
  // an empty string here.
  const std::vector<HostArg> expected = {
      std::string("table-1"), std::string("TUT"), std::string("0123123023013012"),
      std::string(""),        std::int32_t{0},    std::int32_t{4}};
  EXPECT_EQ(traces[0].args, expected);
  EXPECT_EQ(traces[1].args, expected);
}

TEST_F(TurnTaskTest, DisableTurnStopsTheClockOnlyForTheSeatWhoseTurnRuns) {
  StartTable();
  ASSERT_TRUE(Deliver(1012, TurnStart(1)));
  // Seat 0 does not hold the turn, so the clock keeps its 15 s and the call is merely logged with
  // the current turn index and the seat that was skipped.
  handler().DisableTurn(0);
  EXPECT_EQ(ClockSeconds(), 15.0f);
  handler().DisableTurn(1);
  EXPECT_EQ(ClockSeconds(), 0.0f);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "CURRENT TURN INDEX 1, skip for 0"));
}

TEST_F(TurnTaskTest, DummyMoveShowsTwentySecondsWithAFiveSecondNudge) {
  // Called without a table, so the 20 and 5 seconds cannot come from table info.
  handler().DummyMove();
  EXPECT_EQ(ClockSeconds(), 20.0f);
  EXPECT_EQ(objects_.turnTimer->totalNudgeSec, 5.0f);
  EXPECT_TRUE(objects_.turnTimer->shown);
}

TEST_F(TurnTaskTest, LeaveMarksTheSeatGoneAndShowsTheOverlayWhenOneIsLeft) {
  struct Case {
    const char* name;
    std::string uid;
    std::int32_t si;
    std::string tbStatus;
    bool opponentActive;
    bool overlay;
  };
  // The local user's own leave changes nothing here, even with the table finished. For the
  // opponent the seat goes inactive in both cases, but the overlay needs the "finished" status as
  // well.
  const Case cases[] = {
      {"the local user", "me", 0, "finished", true, false},
      {"opponent, table open", "them", 1, "", false, false},
      {"opponent, table closing", "them", 1, "finished", false, true},
  };
  for (const Case& c : cases) {
    BuildScene();
    GiveTheHudItsParts();
    Frames(1);
    SendParams("me", "en");
    StartTable();
    // Gives the turn to the opponent, so there is a running clock of 15 s that the leave can stop.
    ASSERT_TRUE(Deliver(1012, TurnStart(1)));
    // Hides the overlay first, so that one seen afterwards was put up by the leave event.
    objects_.uiManager->ShowLoadingMenu(false, "");
    SendEvent(
        1009,
        nlohmann::json{{"data", {{"uid", c.uid}, {"si", c.si}, {"tbStatus", c.tbStatus}}}}.dump());
    Frames(1);
    EXPECT_EQ(player(1)->isActive, c.opponentActive) << c.name;
    EXPECT_TRUE(player(0)->isActive) << c.name;
    EXPECT_EQ(objects_.uiManager->loadingMenuShown, c.overlay) << c.name;
    if (c.overlay) {
      EXPECT_EQ(objects_.uiManager->loadingText, "Leave Game");
    }
    // The leaver held the turn: its clock stops.
    EXPECT_EQ(ClockSeconds(), c.opponentActive ? 15.0f : 0.0f) << c.name;
  }
}

TEST_F(TurnTaskTest, LeaveWithoutARecordChangesNothing) {
  StartTable();
  // The first text cannot be parsed, and the second names seat 9, where nobody sits. Neither may
  // mark one of the two players as gone.
  SendEvent(1009, "not json");
  SendEvent(1009, nlohmann::json{{"data", {{"uid", "x"}, {"si", 9}}}}.dump());
  Frames(2);
  EXPECT_TRUE(player(0)->isActive);
  EXPECT_TRUE(player(1)->isActive);
}

// Without data there is no seat and no move: a default record must not pass for one
// (seat 0, the local seat, with no user id).
TEST_F(TurnTaskTest, EventsWithoutDataEndWithoutActing) {
  StartTable();
  // The turn is given to seat 1 on purpose. A default record would name seat 0 and switch the
  // status to Playing, which the checks below would notice.
  ASSERT_TRUE(Deliver(1012, TurnStart(1)));
  const std::string colours = Colours();
  // Four ways to have no data: the key is absent, or it holds null, an array or a string. The
  // array even contains an nt, which must not be picked up.
  for (const char* text : {"{}", R"({"data":null})", R"({"data":[{"nt":0}]})", R"({"data":"x"})"}) {
    // Counted anew for each text, as the turn start above has already sent a trace.
    const std::size_t traces = host_.CallsTo("logAnalyticsEventToFirebase").size();
    ASSERT_TRUE(Deliver(1012, std::string(text))) << text;
    ASSERT_TRUE(Deliver(5024, std::string(text))) << text;
    SendEvent(1009, text);
    Frames(2);
    EXPECT_EQ(controller().gameStatus(), GameState::WaitingForNextTurn) << text;
    EXPECT_EQ(GameProperties::currTurnIndex, 1) << text;
    EXPECT_TRUE(player(0)->isActive) << text;
    EXPECT_TRUE(player(1)->isActive) << text;
    EXPECT_EQ(host_.CallsTo("logAnalyticsEventToFirebase").size(), traces) << text;
    EXPECT_EQ(Colours(), colours) << text;
    EXPECT_TRUE(QueueIdle()) << text;
  }
}

TEST_F(TurnTaskTest, BoardOutOfViewIsReportedAndTheCameraAskedToFitIt) {
  StartTable();
  int resets = 0;
  engine::ScopedSubscription s(GameEventHandler::OnBoardViewResetRequested, [&] { ++resets; });
  // The counterpart with the board in view: no reset request and no report, so what follows is due
  // to the moved camera.
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(Reports("BOARD_NOT_VISIBLE").empty());

  engine::Camera::Main()->transform().localPosition = {100, 100, -20};
  // The message about the hidden board is expected once even with this logging switch off.
  CustomLog::isLogginEnabled.store(false);
  ASSERT_TRUE(Deliver(1012, TurnStart(0)));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(log_.sink().Count(LogLevel::Debug, "BOARD is not in View"), 1);
  const std::vector<Report> reports = Reports("BOARD_NOT_VISIBLE");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].tableId, "table-1");
  // The camera handler glides the camera back over the frames before the check, so the
  // report quotes a camera still far from the board.
  ASSERT_EQ(reports[0].clientState.rfind("camPos (", 0), 0u) << reports[0].clientState;
  // Skips the 8 characters of "camPos (" and reads the x value that follows; stof stops at the
  // comma. The camera was put at 100 and may have moved part of the way back, so the test asks for
  // more than 50 and not for an exact number.
  EXPECT_GT(std::stof(reports[0].clientState.substr(8)), 50.0f) << reports[0].clientState;
  EXPECT_EQ(reports[0].serverState.rfind("boardPos (x:", 0), 0u) << reports[0].serverState;
}

}  // namespace
}  // namespace duomatch
